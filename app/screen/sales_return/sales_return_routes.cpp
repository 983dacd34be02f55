/*
 * Registers the two sales return paths with one builder that differs only in the cart type.
 * Opening either goes through whenSessionHolds, whose inner builder makes the home screen from the
 * session's store, staff member and terminal.
 */
#include "screen/sales_return/sales_return_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/sales_return/sales_return_home_screen.h"
#include "widget/session/session_guard.h"

#include <QPointer>

namespace pos {

void addSalesReturnRoutes(AppRouter &router, const ScreenContext &context)
{
    // The builders run after this call has returned and keep only this address, so the context
    // must outlive the routes.
    const ScreenContext *shared = &context;
    for (const CartType cartType : {CartType::sales_return, CartType::guest_sales_return}) {
        router.setRoute(cartType == CartType::sales_return ? paths::customerSalesReturn : paths::customerGuestReturn,
                        [shared, cartType](const RouteMatch &) -> QWidget * {
                            // Until the session holds its store, terminal and staff member, the busy page, which
                            // becomes the screen once it does.
                            QPointer<AuthenticationProvider> session(shared->session);
                            return whenSessionHolds(
                                shared->session, sessionNeeds::storeAndTerminal | sessionNeeds::staff,
                                [shared, cartType, session]() -> QWidget * {
                                    // This may run well after the route was opened, so the session
                                    // and the cart owner are checked again before they are used.
                                    if (!session || !shared->cartBloc)
                                        return nullptr;
                                    return new SalesReturnHomeScreen(*session->store(), *session->staff(),
                                                                     *session->terminal(), cartType, *shared);
                                });
                        });
    }
}

} // namespace pos
