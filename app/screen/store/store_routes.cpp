#include "screen/store/store_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/loading_widget.h"
#include "route/route_paths.h"
#include "screen/store/edit_store_screen.h"

namespace pos {

void addStoreRoutes(AppRouter &router, const ScreenContext &context)
{
    router.setRoute(paths::terminalStoreSettings, [context](const RouteMatch &) -> QWidget * {
        AuthenticationProvider *session = context.session;
        if (!session || !session->store() || !session->terminal())
            return new LoadingWidget;
        return new EditStoreScreen(*session->store(), context);
    });
}

StorePageFactory storeSettingsScreenFactory(const ScreenContext &context)
{
    return [context](const StoreModel &store, QWidget *parent) -> QWidget * {
        return new EditStoreScreen(store, context, parent);
    };
}

} // namespace pos
