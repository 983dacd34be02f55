#pragma once

// The one place where a screen asks for a view, dialog or screen that another module makes (the invoice and return
// pages, the buyback pages and cancel dialog, the buyback extension history, the staff dashboard): each comes from
// the screen context's page registry; one no module gives opens the shared busy page as a stand-in (named
// "standInScreen", its `standsFor` property naming the screen), so the user can still go back.

#include "model/invoice.h"
#include "model/invoice_return.h"
#include "model/sales_model_api.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"

#include <QString>

#include <optional>

class QWidget;

namespace pos {

class StaffCardComponent;

// The pages, never null: the module's page, or the stand-in for it.
QWidget *salesInvoiceViewPage(const ScreenContext &context, const InvoiceModel &invoice, const StoreModel &store);
QWidget *purchaseInvoiceViewPage(const ScreenContext &context, const InvoiceModel &invoice, const StoreModel &store);
QWidget *buyBackPurchaseViewPage(const ScreenContext &context, const InvoiceModel &invoice, const SalesModelAPI &bundle,
                                 const std::optional<TerminalModel> &terminal, const StoreModel &store);
QWidget *buyBackSalesViewPage(const ScreenContext &context, const InvoiceModel &invoice, const StoreModel &store);
// The pledge's page for an opener that has only the invoice (a batch's timeline): the page fetches the document when
// it needs it (its "Reprint Label").
QWidget *buyBackPurchaseViewPage(const ScreenContext &context, const InvoiceModel &invoice,
                                 const std::optional<TerminalModel> &terminal, const StoreModel &store);
// The page of one buyback document by its kind ("BuyBackPurchase" or "BuyBackSales"), or null for any other kind.
QWidget *buyBackViewPageOf(const ScreenContext &context, const SalesModelAPI &bundle,
                           const std::optional<TerminalModel> &terminal, const StoreModel &store);
QWidget *purchaseReturnViewPage(const ScreenContext &context, const InvoiceReturnModel &invoiceReturn,
                                const StoreModel &store);
QWidget *salesReturnViewPage(const ScreenContext &context, const InvoiceReturnModel &invoiceReturn,
                             const StoreModel &store);
QWidget *buyBackExtendHistoryPage(const ScreenContext &context, const StoreModel &store, QWidget *parent = nullptr);
QWidget *staffDashboardPage(const ScreenContext &context, const StaffModel &staff, const StoreModel &store);
// The staff card of a document or notification: a tap, once the record has come, opens that member's dashboard
// with the card's store over the card's page.
StaffCardComponent *staffCardOpeningDashboard(const ScreenContext &context, const QString &staffId,
                                              const StoreModel &store, QWidget *parent = nullptr);
// The "AI Assistant" button of the terminal's title bar, or null when no module makes one.
QWidget *assistantButton(const ScreenContext &context, QWidget *parent);

// Shows the pledge-cancel dialog over `parent`'s window (a modal stand-in with the busy page and "Close" while the
// buyback module has none) and returns it.
QWidget *showBuyBackPurchaseCancelDialog(const ScreenContext &context, const StoreModel &store,
                                         const TerminalModel &terminal, const InvoiceModel &invoice,
                                         const StaffModel &staff, QWidget *parent);
// The same with the session's store, terminal and staff member; without all three it shows the toast "Please login to
// terminal to cancel BuyBack Purchase !" instead (and null), unless only the stand-in is there to show.
QWidget *showBuyBackPurchaseCancelDialog(const ScreenContext &context, const InvoiceModel &invoice, QWidget *parent);

} // namespace pos
