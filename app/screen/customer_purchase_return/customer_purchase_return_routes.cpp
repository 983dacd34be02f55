/*
 * Registers the customer purchase return path with a builder that hands the session guard a second
 * builder, which makes the screen once store and terminal are there.
 */
#include "screen/customer_purchase_return/customer_purchase_return_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/customer_purchase_return/customer_purchase_return_home_screen.h"
#include "widget/session/session_guard.h"

#include <QPointer>

namespace pos {

void addCustomerPurchaseReturnRoutes(AppRouter &router, const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    router.setRoute(paths::customerPurchaseReturn, [shared](const RouteMatch &) -> QWidget * {
        QPointer<AuthenticationProvider> session(shared->session);
        return whenSessionHolds(shared->session, sessionNeeds::storeAndTerminal, [shared, session]() -> QWidget * {
            // Checked again because the guard may call this after the route was matched; the
            // QPointer turns null if the session died meanwhile.
            if (!session || !shared->cartBloc)
                return nullptr;
            return new CustomerPurchaseReturnHomeScreen(*shared);
        });
    });
}

} // namespace pos
