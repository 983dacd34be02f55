/*
 * Registers the buyback page with the router, behind a guard that builds it once the session holds
 * a store, a terminal and a staff member.
 */
#include "screen/buyback_purchase/buyback_purchase_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/buyback_purchase/buyback_purchase_home_screen.h"
#include "widget/session/session_guard.h"

#include <QPointer>

namespace pos {

void addBuybackPurchaseRoutes(AppRouter &router, const ScreenContext &context)
{
    // The route keeps a pointer, not a copy, so the context must outlive it.
    const ScreenContext *shared = &context;
    router.setRoute(paths::customerBuyback, [shared](const RouteMatch &) -> QWidget * {
        QPointer<AuthenticationProvider> session(shared->session);
        return whenSessionHolds(shared->session, sessionNeeds::storeAndTerminal | sessionNeeds::staff,
                                [shared, session]() -> QWidget * {
                                    // Runs later than the route call, so the session and cart are
                                    // checked again; the dereferences below rely on the guard's
                                    // needs.
                                    if (!session || !shared->cartBloc)
                                        return nullptr;
                                    return new BuyBackPurchaseHomeScreen(*session->store(), *session->staff(),
                                                                         *session->terminal(), *shared);
                                });
    });
}

} // namespace pos
