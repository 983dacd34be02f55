/*
 * Both entry points build the same logs screen: the route for the store of the running session,
 * the factory for the store its caller passes. Each lambda keeps the address of the context, so
 * the context must outlive the router and the factory.
 */
#include "screen/transaction_logs/transaction_logs_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/transaction_logs/transaction_logs_home_screen.h"
#include "widget/session/session_guard.h"

#include <QPointer>

namespace pos {

void addTransactionLogsRoutes(AppRouter &router, const ScreenContext &context)
{
    providePage(context, pages::transactionLogsScreen, transactionLogsScreenFactory(context));
    const ScreenContext *shared = &context;
    router.setRoute(paths::reportsActivity, [shared](const RouteMatch &) -> QWidget * {
        QPointer<AuthenticationProvider> session(shared->session);
        // The page is built in a callback, so the session is watched through a QPointer and a
        // vanished one gives no page.
        return whenSessionHolds(shared->session, sessionNeeds::storeAndTerminal, [shared, session]() -> QWidget * {
            if (!session)
                return nullptr;
            return new TransactionLogsHomeScreen(*session->store(), *shared);
        });
    });
}

StorePageFactory transactionLogsScreenFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const StoreModel &store, QWidget *parent) -> QWidget * {
        return new TransactionLogsHomeScreen(store, *shared, parent);
    };
}

} // namespace pos
