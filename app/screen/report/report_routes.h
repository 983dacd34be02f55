#pragma once

#include "route/pages/report_pages.h"
#include "route/screen_context.h"

namespace pos {

class AppRouter;

// "/terminal/reports/invoices" (the tiles), its "view" (the report of the type handed as the navigation's extra; the
// tiles again without one) and "buyback-extend" (the extension history), and "/terminal/reports/reserves" (the
// reserve report tabs). Each shows the shell's loading page while the session has no store or terminal.
void addReportRoutes(AppRouter &router, const ScreenContext &context);

// The administration home's reports hub of a store; `context` must outlive it.
StorePageFactory reportHomeScreenFactory(const ScreenContext &context);

} // namespace pos
