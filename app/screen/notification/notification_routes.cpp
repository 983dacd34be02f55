/*
 * Registers the notifications route, giving the session guard a builder that makes the page from
 * the session's store.
 */
#include "screen/notification/notification_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "route/screen_context.h"
#include "screen/notification/store_notification_screen.h"
#include "widget/session/session_guard.h"

#include <QPointer>

namespace pos {

void addNotificationRoutes(AppRouter &router, const ScreenContext &context)
{
    // The route keeps this address, so the context must outlive it.
    const ScreenContext *shared = &context;
    router.setRoute(paths::terminalNotifications, [shared](const RouteMatch &) -> QWidget * {
        QPointer<AuthenticationProvider> session(shared->session);
        return whenSessionHolds(shared->session, sessionNeeds::store, [shared, session]() -> QWidget * {
            // A session destroyed before the builder runs yields no page.
            if (!session)
                return nullptr;
            return new StoreNotificationScreen(*session->store(), *shared);
        });
    });
}

} // namespace pos
