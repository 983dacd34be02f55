/*
 * Binds the login path to a factory that builds a fresh AuthenticationScreen per call, capturing
 * only the CloudAuth pointer, not the context.
 */
#include "screen/sign_in/sign_in_routes.h"

#include "route/app_router.h"
#include "route/route_paths.h"
#include "route/screen_context.h"
#include "screen/sign_in/authentication_screen.h"

namespace pos {

void addSignInRoutes(AppRouter &router, const ScreenContext &context)
{
    CloudAuth *auth = context.cloudAuth;
    router.setRoute(paths::login, [auth](const RouteMatch &) -> QWidget * { return new AuthenticationScreen(auth); });
}

} // namespace pos
