#pragma once

// The till reports' places: the terminal shell's "/terminal/reports/terminal-history" (the history of the set-up
// terminal's store, without the confirmation columns) and the administration home's pages of a store (the history
// with them, and the discrepancy list).

#include "route/pages/terminal_pages.h"
#include "route/screen_context.h"

namespace pos {

class AppRouter;

void addTillReportRoutes(AppRouter &router, const ScreenContext &context);

// The administration home's pages, made with what `context` holds when a page is made; the context must outlive
// them.
StorePageFactory terminalHistoryScreenFactory(const ScreenContext &context);
StorePageFactory terminalDiscrepancyScreenFactory(const ScreenContext &context);

} // namespace pos
