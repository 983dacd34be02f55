/*
 * Registers the buyback list and the saleback screen with the router. Each visit runs
 * whenSessionHolds with the session needs of that screen and a function that builds it.
 */
#include "screen/buyback_sales/buyback_sales_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/buyback_sales/buyback_list.h"
#include "screen/buyback_sales/buyback_sales.h"
#include "widget/session/session_guard.h"

#include <QPointer>

namespace pos {

void addBuybackSalesRoutes(AppRouter &router, const ScreenContext &context)
{
    // The handlers keep this pointer, not a copy, so the context must outlive the routes.
    const ScreenContext *shared = &context;
    router.setRoute(paths::customerBuybackList, [shared](const RouteMatch &) -> QWidget * {
        // Turns null if the session object is destroyed before the builder runs, which the builder
        // then tests.
        QPointer<AuthenticationProvider> session(shared->session);
        return whenSessionHolds(shared->session, sessionNeeds::storeAndTerminal | sessionNeeds::customer,
                                [shared, session]() -> QWidget * {
                                    if (!session)
                                        return nullptr;
                                    return new BuybackListForSaleBack(*shared);
                                });
    });
    router.setRoute(paths::customerSaleback, [shared](const RouteMatch &) -> QWidget * {
        QPointer<AuthenticationProvider> session(shared->session);
        return whenSessionHolds(
            shared->session, sessionNeeds::storeAndTerminal | sessionNeeds::staff, [shared, session]() -> QWidget * {
                if (!session || !shared->cartBloc)
                    return nullptr;
                // Dereferencing store, staff member and terminal relies on the session needs named
                // above.
                return new BuyBackSalesScreen(*session->store(), *session->staff(), *session->terminal(), *shared);
            });
    });
}

} // namespace pos
