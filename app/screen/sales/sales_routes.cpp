#include "screen/sales/sales_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "route/screen_context.h"
#include "screen/sales/sales_home_screen.h"
#include "widget/session/session_guard.h"

#include <QPointer>

namespace pos {

void addSalesRoutes(AppRouter &router, const ScreenContext &context)
{
    const ScreenContext shared = context;
    for (const CartType cartType : {CartType::sales, CartType::guest_sales}) {
        router.setRoute(cartType == CartType::sales ? paths::customerCreateSale : paths::customerGuest,
                        [shared, cartType](const RouteMatch &) -> QWidget * {
                            // Until the session holds its store, terminal and staff member, the busy page, which
                            // becomes the screen once it does.
                            QPointer<AuthenticationProvider> session(shared.session);
                            return whenSessionHolds(shared.session,
                                                    sessionNeeds::storeAndTerminal | sessionNeeds::staff,
                                                    [shared, cartType, session]() -> QWidget * {
                                                        if (!session || !shared.cartBloc)
                                                            return nullptr;
                                                        return new SalesHomeScreen(
                                                            *session->store(), *session->staff(), *session->terminal(),
                                                            InvoiceType::Sales, cartType, shared);
                                                    });
                        });
    }
}

} // namespace pos
