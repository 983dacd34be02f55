#pragma once

#include "route/pages/transaction_logs_pages.h"
#include "route/screen_context.h"

namespace pos {

class AppRouter;

// The terminal's "Activity" report: the item-level transaction logs of the session's store.
void addTransactionLogsRoutes(AppRouter &router, const ScreenContext &context);

// The logs of a store for the administration home; `context` must outlive it.
StorePageFactory transactionLogsScreenFactory(const ScreenContext &context);

} // namespace pos
