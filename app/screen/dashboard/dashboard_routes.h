#pragma once

#include "route/pages/dashboard_pages.h"
#include "route/screen_context.h"

namespace pos {

class AppRouter;

// The main dashboard has no route of its own: the administration home shows it as its first page.
void addDashboardRoutes(AppRouter &router, const ScreenContext &context);
// The dashboard of a store; its count cards call `switchPage` with the home's entry to show.
DashboardPageFactory dashboardScreenFactory(const ScreenContext &context);

} // namespace pos
