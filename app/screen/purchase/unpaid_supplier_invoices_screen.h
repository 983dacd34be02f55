#pragma once

// The current supplier's purchase invoices still to pay (the open purchase reserves), all at once with a tick box
// per row: "Settle Due" settles the ticked ones together on the bulk settle page, and this list closes with it, so
// the next visit starts afresh.

#include "model/invoice.h"
#include "route/screen_context.h"

#include <QWidget>

#include <QCoroTask>

#include <functional>

class QPushButton;

namespace pos {

class UnpaidSupplierInvoicesScreen : public QWidget
{
    Q_OBJECT
public:
    // The session must hold the store and the terminal; the grid lists the current supplier's reserves.
    explicit UnpaidSupplierInvoicesScreen(const ScreenContext &context, QWidget *parent = nullptr);

    QWidget *grid() const { return m_grid; }
    QPushButton *settleDueButton() const { return m_settle; }
    // The grid's ticked invoices, in the order the grid lists them.
    QList<InvoiceModel> tickedInvoices() const;

    QCoro::Task<void> settleDue();

private:
    const ScreenContext *m_context = nullptr;
    QWidget *m_grid = nullptr;
    std::function<QList<InvoiceModel>()> m_ticked;
    QPushButton *m_settle = nullptr;
};

} // namespace pos
