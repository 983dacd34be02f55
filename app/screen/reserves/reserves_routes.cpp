#include "screen/reserves/reserves_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/loading_widget.h"
#include "route/route_paths.h"
#include "screen/reserves/customer_unpaid_invoices_screen.h"

#include <QPointer>

namespace pos {

void addReservesRoutes(AppRouter &router, const ScreenContext &context)
{
    const ScreenContext copy = context;
    // Until the session holds what the list needs, the busy page.
    router.setRoute(paths::customerSettleDue, [copy](const RouteMatch &) -> QWidget * {
        const AuthenticationProvider *session = copy.session;
        if (!session || !session->store() || !session->terminal() || !session->staff() || !session->customer())
            return new LoadingWidget;
        return new CustomerUnpaidInvoicesScreen(copy);
    });
}

} // namespace pos
