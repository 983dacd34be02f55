#pragma once

// The current customer's open sales reserves, all at once with a tick box per row: "Settle Due" settles the ticked
// ones together, unless stock sold on them was reported lost while reserved; then it names the units to mark as
// found first.

#include "model/invoice.h"
#include "route/screen_context.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

class QPushButton;

namespace pos {

class ReserveReportDataGrid;

// The codes of stock lost while reserved on the invoices' sold lines, in order: "<SUFFIX><batchId>SN<index>" for
// each lost serial number, else "<SUFFIX><batchId>" when units of the batch are lost. Throws when a sold line has
// no batch record.
QStringList lostReserveCodes(const QList<InvoiceModel> &invoices, const QString &barcodeSuffix);

class CustomerUnpaidInvoicesScreen : public QWidget
{
    Q_OBJECT
public:
    // The session must hold the store, the terminal, the staff member and the current customer.
    explicit CustomerUnpaidInvoicesScreen(const ScreenContext &context, QWidget *parent = nullptr);

    ReserveReportDataGrid *grid() const { return m_grid; }
    QPushButton *settleDueButton() const { return m_settle; }
    // The lost-stock dialog while it is open.
    QDialog *lostStockDialog() const { return m_lostDialog; }

    QCoro::Task<void> settleDue();

private:
    void showLostStock(const QStringList &codes);

    const ScreenContext *m_context = nullptr;
    ReserveReportDataGrid *m_grid = nullptr;
    QPushButton *m_settle = nullptr;
    QPointer<QDialog> m_lostDialog;
};

} // namespace pos
