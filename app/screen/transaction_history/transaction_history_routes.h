#pragma once

#include "route/pages/transaction_history_pages.h"
#include "route/screen_context.h"

namespace pos {

class AppRouter;

// "/terminal/reports/invoices/transactions": the session's store's history with a back control (the shell's loading
// page while the session has no store or terminal).
void addTransactionHistoryRoutes(AppRouter &router, const ScreenContext &context);

// The administration home's history of a store, without a back control; `context` must outlive it.
StorePageFactory transactionHistoryScreenFactory(const ScreenContext &context);
// The buyback extensions of a store ("/terminal/reports/invoices/buyback-extend" opens it through the openers);
// `context` must outlive it.
StorePageFactory buybackExtendHistoryScreenFactory(const ScreenContext &context);
// The count tiles' history of one party, with a back control, and the dashboards' compact grid of one party;
// `context` must outlive them.
PartyTransactionHistoryFactory partyTransactionHistoryFactory(const ScreenContext &context);
PartyTransactionLogsFactory partyTransactionLogsFactory(const ScreenContext &context);

} // namespace pos
