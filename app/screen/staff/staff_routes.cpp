/*
 * Connects the staff list and the staff dashboard to the router and to the page registry, through
 * which other screens open them. The route handlers and factories keep a pointer to the context,
 * so it must outlive them all.
 */
#include "screen/staff/staff_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "route/shell_loading_page.h"
#include "screen/staff/staff_dashboard_screen.h"
#include "screen/staff/staff_screen.h"
#include "widget/session/session_guard.h"

#include <QPointer>

namespace pos {

void addStaffRoutes(AppRouter &router, const ScreenContext &context)
{
    providePage(context, pages::staffListScreen, staffListScreenFactory(context));
    providePage(context, pages::staffDashboard, staffDashboardScreenFactory(context));
    const ScreenContext *shared = &context;
    router.setRoute(paths::usersStaff, [shared](const RouteMatch &) -> QWidget * {
        // The session is looked up each time the route opens. The guarded pointer turns null if
        // the session is destroyed before the page is built.
        QPointer<AuthenticationProvider> session(shared->session);
        return whenSessionHolds(shared->session, sessionNeeds::storeAndTerminal, [shared, session]() -> QWidget * {
            if (!session)
                return nullptr;
            // The store is read without a check, relying on the storeAndTerminal condition above.
            return new StaffScreen(*session->store(), *shared);
        });
    });
    QPointer<AuthenticationProvider> session(context.session);
    // The terminal's home: the logged-in staff member's dashboard, once the store and the terminal are known.
    router.setRoute(paths::terminal, [shared, session](const RouteMatch &) -> QWidget * {
        // The session is tested first because the other tests read through it. If anything is
        // missing, the loading page is shown.
        if (!session || !session->store() || !session->terminal() || !session->staff())
            return buildShellLoadingPage();
        return new StaffDashboardScreen(*session->staff(), *session->store(), *shared);
    });
}

StorePageFactory staffListScreenFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const StoreModel &store, QWidget *parent) -> QWidget * {
        return new StaffScreen(store, *shared, parent);
    };
}

StaffPageFactory staffDashboardScreenFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const StaffModel &staff, const StoreModel &store) -> QWidget * {
        return new StaffDashboardScreen(staff, store, *shared);
    };
}

} // namespace pos
