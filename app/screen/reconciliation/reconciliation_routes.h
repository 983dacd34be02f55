#pragma once

#include "route/pages/reconciliation_pages.h"
#include "route/screen_context.h"

namespace pos {

class AppRouter;

// "/terminal/inventory/reconciliation": the stock-takes of the linked terminal's store.
void addReconciliationRoutes(AppRouter &router, const ScreenContext &context);

// The stock-takes of a store for the administration home. `context` is kept by address: it must be the root's.
StorePageFactory reconciliationHomeScreenFactory(const ScreenContext &context);

} // namespace pos
