#pragma once

#include "route/pages/reconciliation_reports_pages.h"
#include "route/screen_context.h"

namespace pos {

class AppRouter;

// The task report has no route of its own: the administration home shows it.
void addReconciliationReportsRoutes(AppRouter &router, const ScreenContext &context);

// The task report of a store for the administration home.
StorePageFactory reconciliationReportsScreenFactory(const ScreenContext &context);

} // namespace pos
