/*
 * Registers two store pages and one route, all of which build their screens on demand. The page
 * factories and the route handler borrow the same context, while the store comes either from the
 * caller of the factory or, on the route, from the session at the moment of the match.
 */
#include "screen/terminal/till_report_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "route/shell_loading_page.h"
#include "screen/terminal/till_report_screens.h"

#include <QPointer>

namespace pos {

void addTillReportRoutes(AppRouter &router, const ScreenContext &context)
{
    providePage(context, pages::terminalHistoryScreen, terminalHistoryScreenFactory(context));
    providePage(context, pages::terminalDiscrepancyScreen, terminalDiscrepancyScreenFactory(context));
    // The handler outlives this call and keeps only the address of the context, so the context
    // must live as long as the route.
    const ScreenContext *shared = &context;
    // Turns null once the session object is destroyed, which the handler tests before it reads the
    // store.
    QPointer<AuthenticationProvider> session(context.session);
    router.setRoute(paths::reportsTerminalHistory, [shared, session](const RouteMatch &) -> QWidget * {
        // The shell's rule for its pages: "Loading ..." while the session's store or terminal is missing.
        if (!session || !session->store() || !session->terminal())
            return buildShellLoadingPage();
        return new TerminalHistoryDetailedScreen(*session->store(), /*fromTerminal=*/true, *shared);
    });
}

StorePageFactory terminalHistoryScreenFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const StoreModel &store, QWidget *parent) -> QWidget * {
        return new TerminalHistoryDetailedScreen(store, /*fromTerminal=*/false, *shared, parent);
    };
}

StorePageFactory terminalDiscrepancyScreenFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const StoreModel &store, QWidget *parent) -> QWidget * {
        return new TerminalDiscrepancyScreen(store, *shared, parent);
    };
}

} // namespace pos
