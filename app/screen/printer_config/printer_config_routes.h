#pragma once

#include "route/pages/printer_config_pages.h"
#include "route/screen_context.h"

namespace pos {

class AppRouter;
struct ScreenContext;

// The printer configuration of the terminal linked to this computer.
void addPrinterConfigRoutes(AppRouter &router, const ScreenContext &context);

// The same page opened over another screen (the kiosk's printer settings); `context` must outlive it.
TerminalPageFactory printerConfigScreenFactory(const ScreenContext &context);

} // namespace pos
