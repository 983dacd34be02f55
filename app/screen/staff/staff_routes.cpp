#include "screen/staff/staff_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "route/shell_loading_page.h"
#include "screen/staff/staff_dashboard_screen.h"

#include <QPointer>

namespace pos {

void addStaffRoutes(AppRouter &router, const ScreenContext &context)
{
    const ScreenContext copy = context;
    QPointer<AuthenticationProvider> session(context.session);
    // The terminal's home: the logged-in staff member's dashboard, once the store and the terminal are known.
    router.setRoute(paths::terminal, [copy, session](const RouteMatch &) -> QWidget * {
        if (!session || !session->store() || !session->terminal() || !session->staff())
            return buildShellLoadingPage();
        return new StaffDashboardScreen(*session->staff(), *session->store(), copy);
    });
}

} // namespace pos
