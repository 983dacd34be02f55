#include "screen/purchase_return/purchase_return_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/purchase_return/purchase_return_home_screen.h"
#include "widget/session/session_guard.h"

#include <QPointer>

namespace pos {

void addPurchaseReturnRoutes(AppRouter &router, const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    router.setRoute(paths::supplierPurchaseReturn, [shared](const RouteMatch &) -> QWidget * {
        // Until the session holds its store and terminal, the busy page, which becomes the screen once it does.
        QPointer<AuthenticationProvider> session(shared->session);
        return whenSessionHolds(shared->session, sessionNeeds::storeAndTerminal, [shared, session]() -> QWidget * {
            if (!session || !shared->cartBloc)
                return nullptr;
            return new PurchaseReturnHomeScreen(*session->store(), session->staff() ? *session->staff() : StaffModel(),
                                                *session->terminal(), *shared);
        });
    });
}

} // namespace pos
