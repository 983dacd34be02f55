/*
 * Builds the small pieces that report grids put into their cells: a control wrapped in a padded
 * cell widget, and a coloured label for how far an invoice is paid. The status is worked out first
 * as plain text and colours, and the pill is drawn from that value alone, so the rule and the
 * drawing can change separately.
 */
#include "widget/invoice_buttons/report_grid_cells.h"

#include "model/invoice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace pos {

QWidget *controlInCell(QWidget *control, QWidget *parent, QMargins margins, bool opaque)
{
    auto *cell = new QWidget(parent);
    if (opaque) {
        cell->setAutoFillBackground(true);
        QPalette palette = cell->palette();
        palette.setColor(QPalette::Window, Qt::white);
        cell->setPalette(palette);
    }
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(margins);
    control->setParent(cell);
    layout->addWidget(control);
    return cell;
}

InvoicePaymentStatus invoicePaymentStatus(const InvoiceModel &invoice)
{
    const InvoicePaymentStatus notPaid{QStringLiteral("Not Paid"), QColor(0xFF, 0xCD, 0xD2), QColor(0xB7, 0x1C, 0x1C)};
    const InvoicePaymentStatus paid{QStringLiteral("Paid"), QColor(0xC8, 0xE6, 0xC9), QColor(0x1B, 0x5E, 0x20)};
    const InvoicePaymentStatus partial{QStringLiteral("Partially Paid"), QColor(0xFF, 0xF9, 0xC4),
                                       QColor(0xF5, 0x7F, 0x17)};
    // A sale whose every item came back owes nothing and was paid back: it reads as returned, not as paid.
    if (invoice.returned.value_or(false))
        return {QStringLiteral("Returned"), QColor(0xEC, 0xEF, 0xF1), QColor(0x37, 0x47, 0x4F)};
    InvoicePaymentStatus status = invoice.totalPaid == 0 ? notPaid : paid;
    // A balance of zero or less wins over a missing payment, so an invoice with 0 paid and 0 owed
    // reads as paid. With 40 paid and 60 owed the next test makes it partially paid.
    if (invoice.totalBalance <= 0)
        status = paid;
    if (invoice.totalPaid > 0 && invoice.totalBalance > 0)
        status = partial;
    return status;
}

QLabel *paymentStatusPill(const InvoicePaymentStatus &status, const QString &objectName)
{
    auto *pill = new QLabel(status.text);
    pill->setObjectName(objectName);
    pill->setAlignment(Qt::AlignCenter);
    pill->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 11px; padding: 2px 12px;"
                                       " font-weight: 600; }")
                            .arg(status.background.name(), status.foreground.name()));
    return pill;
}

QString invoiceTypeActionText(const QString &type)
{
    QString text = type;
    // Both replacements are case-sensitive, and a type that holds neither word comes back
    // unchanged.
    text.replace(QStringLiteral("Customer"), QStringLiteral(" Customer"));
    text.replace(QStringLiteral("BuyBack"), QStringLiteral("BuyBack "));
    return text;
}

} // namespace pos
