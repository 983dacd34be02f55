#include "screen/store/store_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/store/edit_store_screen.h"
#include "widget/session/session_guard.h"

namespace pos {

void addStoreRoutes(AppRouter &router, const ScreenContext &context)
{
    providePage(context, pages::storeSettingsScreen, storeSettingsScreenFactory(context));
    router.setRoute(paths::terminalStoreSettings, [context = &context](const RouteMatch &) -> QWidget * {
        // The busy page only until the session holds its store and terminal: the router keeps the page it shows.
        AuthenticationProvider *session = context->session;
        return whenSessionHolds(session, sessionNeeds::storeAndTerminal, [context, session]() -> QWidget * {
            return new EditStoreScreen(*session->store(), *context);
        });
    });
}

StorePageFactory storeSettingsScreenFactory(const ScreenContext &context)
{
    return [context = &context](const StoreModel &store, QWidget *parent) -> QWidget * {
        return new EditStoreScreen(store, *context, parent);
    };
}

} // namespace pos
