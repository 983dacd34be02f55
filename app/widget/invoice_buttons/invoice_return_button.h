#pragma once

// The return action of a transaction history row whose invoice has no return yet: it looks the invoice up again by
// number in the grid's store and starts the return flow the document belongs to (the router's go, replacing the
// location), or asks what to do with a pledge whose buyback period has run out. Unlike the invoice lists' "Return"
// it never makes the document's party the session's current one and needs no customer or supplier area.

#include "model/invoice.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "widget/invoice_buttons/busy_button_cell.h"

#include <QString>

#include <QCoroTask>

namespace pos {

class InvoiceReturnButton : public BusyButtonCell
{
public:
    InvoiceReturnButton(InvoiceModel invoice, StoreModel store, const ScreenContext &context,
                        QWidget *parent = nullptr);

    // "Saleback", "Return purchase", "Return sales" or "Return" by the invoice's type.
    static QString labelFor(const QString &type);

    // `_getInvoice`: ignored while busy. Busy stays on while a navigation takes the screen away.
    QCoro::Task<void> press();

private:
    InvoiceModel m_invoice;
    StoreModel m_store;
    const ScreenContext *m_context = nullptr;
};

} // namespace pos
