/*
 * Offers the stock-take list in two ways: as a page that is handed its store, and as an inventory
 * route that reads the store from the session. Both build the same screen.
 */
#include "screen/reconciliation/reconciliation_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/reconciliation/reconciliation_home.h"
#include "widget/session/session_guard.h"

namespace pos {

void addReconciliationRoutes(AppRouter &router, const ScreenContext &context)
{
    providePage(context, pages::reconciliationScreen, reconciliationHomeScreenFactory(context));
    const ScreenContext *shared = &context;
    router.setRoute(paths::inventoryReconciliation, [shared](const RouteMatch &) -> QWidget * {
        // The inner lambda reads the session's store, so it is dereferenced only if
        // whenSessionHolds calls that lambda for its store and terminal check.
        return whenSessionHolds(shared->session, sessionNeeds::storeAndTerminal,
                                [shared] { return new ReconciliationHomeScreen(*shared->session->store(), *shared); });
    });
}

StorePageFactory reconciliationHomeScreenFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const StoreModel &store, QWidget *parent) -> QWidget * {
        return new ReconciliationHomeScreen(store, *shared, parent);
    };
}

} // namespace pos
