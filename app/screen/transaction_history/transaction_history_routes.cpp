#include "screen/transaction_history/transaction_history_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/transaction_history/buyback_extend.h"
#include "widget/session/session_guard.h"

#include <QPointer>

namespace pos {

void addTransactionHistoryRoutes(AppRouter &router, const ScreenContext &context)
{
    const ScreenContext shared = context;
    router.setRoute(paths::reportsInvoicesBuybackExtend, [shared](const RouteMatch &) -> QWidget * {
        QPointer<AuthenticationProvider> session(shared.session);
        return whenSessionHolds(shared.session, sessionNeeds::storeAndTerminal, [shared, session]() -> QWidget * {
            if (!session)
                return nullptr;
            return new BuyBackExtendTransactionHistoryHomeScreen(*session->store(), shared);
        });
    });
}

} // namespace pos
