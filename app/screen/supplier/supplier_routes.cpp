#include "screen/supplier/supplier_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/supplier/supplier_form_screens.h"
#include "widget/session/session_guard.h"

#include <QPointer>

namespace pos {

void addSupplierRoutes(AppRouter &router, const ScreenContext &context)
{
    const ScreenContext shared = context;
    router.setRoute(paths::supplierCreate, [shared](const RouteMatch &match) -> QWidget * {
        const QString name = match.extra.toString();
        QPointer<AuthenticationProvider> session(shared.session);
        return whenSessionHolds(shared.session, sessionNeeds::storeAndTerminal, [shared, session, name]() -> QWidget * {
            if (!session)
                return nullptr;
            return new CreateSupplierScreen(*session->store(), name, shared);
        });
    });
}

} // namespace pos
