#pragma once

// What the invoice report, invoice return table and transaction history grids draw alike: a control in an opaque
// cell over the cell's own text, an invoice's payment status as a coloured pill, and the action text of an invoice's
// type.

#include <QColor>
#include <QMargins>
#include <QString>

class QLabel;
class QWidget;

namespace pos {

class InvoiceModel;

// Takes `control` into a cell widget under `parent` with `margins` around it; `opaque` paints it white so the
// cell's text under it does not show through.
QWidget *controlInCell(QWidget *control, QWidget *parent, QMargins margins = QMargins(6, 2, 6, 2), bool opaque = true);

struct InvoicePaymentStatus
{
    QString text;
    QColor background;
    QColor foreground;
};
// "Not Paid" without a payment, "Paid" once nothing is owed, "Partially Paid" in between.
InvoicePaymentStatus invoicePaymentStatus(const InvoiceModel &invoice);
// The status as a rounded pill named `objectName`.
QLabel *paymentStatusPill(const InvoicePaymentStatus &status, const QString &objectName);

// An invoice type as the Action cell writes it: "PurchaseCustomer" as "Purchase Customer", "BuyBackPurchase" as
// "BuyBack Purchase".
QString invoiceTypeActionText(const QString &type);

} // namespace pos
