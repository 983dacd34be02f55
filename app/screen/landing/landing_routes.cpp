/*
 * Registers the builder of the landing page, holding the session through a weak pointer so that a
 * match after the session is gone yields null, not a dangling reference.
 */
#include "screen/landing/landing_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "route/screen_context.h"
#include "screen/landing/landing_screen.h"

#include <QPointer>

namespace pos {

void addLandingRoutes(AppRouter &router, const ScreenContext &context)
{
    QPointer<AuthenticationProvider> session(context.session);
    router.setRoute(paths::landing, [session](const RouteMatch &) -> QWidget * {
        return session ? new LandingScreen(*session) : nullptr;
    });
}

} // namespace pos
