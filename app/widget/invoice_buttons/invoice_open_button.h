#pragma once

// The invoice-number cell of the invoice grids: the number as a text button that looks the invoice up again by
// number and opens its detail page by the document's kind (a purchase's, a buyback pledge's or buyback sale's, else
// the sales invoice page). The pages come from the modules that make them, through the screen context.

#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "widget/invoice_buttons/busy_button_cell.h"

#include <QString>

#include <QCoroTask>

#include <optional>

namespace pos {

enum class InvoiceViewKind { purchase, buybackPurchase, buybackSales, sales };
// The page an invoice of `type` opens: a purchase's for "Purchase", "PurchaseCustomer" and any transfer.
InvoiceViewKind invoiceViewKindOf(const QString &type);

class InvoiceOpenButton : public BusyButtonCell
{
public:
    InvoiceOpenButton(QString invoiceNumber, StoreModel store, std::optional<TerminalModel> terminal,
                      ScreenContext context, QWidget *parent = nullptr);

    // The press; a failure is toasted and the button is ready again.
    QCoro::Task<void> press();

private:
    QString m_invoiceNumber;
    StoreModel m_store;
    std::optional<TerminalModel> m_terminal;
    ScreenContext m_context;
};

} // namespace pos
