#include "screen/reserves/reserves_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/reserves/customer_unpaid_invoices_screen.h"
#include "widget/session/session_guard.h"

namespace pos {

void addReservesRoutes(AppRouter &router, const ScreenContext &context)
{
    const ScreenContext copy = context;
    // Until the session holds what the list needs, the busy page, which becomes the screen once it does.
    router.setRoute(paths::customerSettleDue, [copy](const RouteMatch &) -> QWidget * {
        return whenSessionHolds(copy.session,
                                sessionNeeds::storeAndTerminal | sessionNeeds::staff | sessionNeeds::customer,
                                [copy] { return new CustomerUnpaidInvoicesScreen(copy); });
    });
}

} // namespace pos
