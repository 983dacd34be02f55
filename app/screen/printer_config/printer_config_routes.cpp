/*
 * Offers the printer configuration page both as a provided page and as a route of its own, each
 * built on demand and giving a busy page instead while the session lacks a store or a terminal.
 */
#include "screen/printer_config/printer_config_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/loading_widget.h"
#include "route/route_paths.h"
#include "route/screen_context.h"
#include "screen/printer_config/terminal_printer_configuration_screen.h"

namespace pos {

void addPrinterConfigRoutes(AppRouter &router, const ScreenContext &context)
{
    providePage(context, pages::printerConfigScreen, printerConfigScreenFactory(context));
    AuthenticationProvider *session = context.session;
    router.setRoute(paths::terminalPrinterConfig, [session](const RouteMatch &) -> QWidget * {
        // Until the session holds the store and the terminal, the busy page.
        if (!session || !session->store() || !session->terminal())
            return new LoadingWidget;
        return new TerminalPrinterConfigurationScreen(*session);
    });
}

TerminalPageFactory printerConfigScreenFactory(const ScreenContext &context)
{
    // Only this pointer is captured, not context, so the session itself must still exist whenever
    // the returned factory runs.
    AuthenticationProvider *session = context.session;
    return [session]() -> QWidget * {
        if (!session || !session->store() || !session->terminal())
            return new LoadingWidget;
        return new TerminalPrinterConfigurationScreen(*session);
    };
}

} // namespace pos
