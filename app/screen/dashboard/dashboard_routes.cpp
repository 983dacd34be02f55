/*
 * Provides the dashboard as a page factory rather than a route, which leaves the router parameter
 * unnamed.
 */
#include "screen/dashboard/dashboard_routes.h"

#include "screen/dashboard/dashboard_screen.h"

namespace pos {

DashboardPageFactory dashboardScreenFactory(const ScreenContext &context)
{
    // The factory keeps this address, so the context must outlive it.
    const ScreenContext *shared = &context;
    return [shared](const StoreModel &store, std::function<void(int)> switchPage, QWidget *parent) -> QWidget * {
        return new DashboardScreen(store, std::move(switchPage), *shared, parent);
    };
}

void addDashboardRoutes(AppRouter &, const ScreenContext &context)
{
    providePage(context, pages::dashboardScreen, dashboardScreenFactory(context));
}

} // namespace pos
