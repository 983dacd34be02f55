/*
 * Registers the administrator's area and the store screen opened from the terminal. Both factories
 * copy the service pointers out of the context now and build a new screen when called, so later
 * changes to the context do not reach them, and the objects pointed to must outlive the routes.
 */
#include "screen/admin_area/admin_area_routes.h"

#include "route/app_router.h"
#include "route/route_paths.h"
#include "route/screen_context.h"
#include "screen/admin_area/admin_area_screen.h"
#include "screen/admin_area/admin_services.h"
#include "screen/admin_area/create_profile.h"
#include "screen/admin_area/store_screen.h"

#include <QPointer>

namespace pos {

void addAdminAreaRoutes(AppRouter &router, const ScreenContext &context)
{
    const AdminServices admin = AdminServices::fromContext(context);
    MessagingTokenSource *messaging = context.messaging;
    // The screens' callbacks can run long after this call; the guarded pointer turns null if the
    // router is destroyed, and each callback tests it. The context's router takes precedence over
    // the one registered with.
    QPointer<AppRouter> routes(&router);
    if (context.router)
        routes = context.router;

    router.setRoute(paths::admin, [admin, messaging, routes](const RouteMatch &) -> QWidget * {
        AdminAreaServices area;
        area.auth = admin.auth;
        area.database = admin.database;
        area.listener = admin.listener;
        // The root keeps the source; the area only borrows it.
        area.messaging = std::shared_ptr<MessagingTokenSource>(std::shared_ptr<MessagingTokenSource>(), messaging);
        // The signed-out page is the sign-in route's screen.
        return new AdminAreaScreen(
            [routes]() -> QWidget * { return routes ? routes->makeScreen(paths::login) : nullptr; },
            [admin](const UserModel &user) { return new CreateProfile(user, admin); },
            [admin] { return new StoreScreen(admin); }, area);
    });

    router.setRoute(paths::adminFromTerminal, [admin, routes](const RouteMatch &) -> QWidget * {
        // Only this store screen gets a callback, which leads back to the terminal shell.
        return new StoreScreen(admin, [routes] {
            if (routes)
                routes->go(paths::terminal);
        });
    });
}

} // namespace pos
