#include "screen/staff/staff_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/staff/staff_screen.h"
#include "widget/session/session_guard.h"

#include <QPointer>

namespace pos {

void addStaffRoutes(AppRouter &router, const ScreenContext &context)
{
    const ScreenContext shared = context;
    router.setRoute(paths::usersStaff, [shared](const RouteMatch &) -> QWidget * {
        QPointer<AuthenticationProvider> session(shared.session);
        return whenSessionHolds(shared.session, sessionNeeds::storeAndTerminal, [shared, session]() -> QWidget * {
            if (!session)
                return nullptr;
            return new StaffScreen(*session->store(), shared);
        });
    });
}

StorePageFactory staffListScreenFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const StoreModel &store, QWidget *parent) -> QWidget * {
        return new StaffScreen(store, *shared, parent);
    };
}

} // namespace pos
