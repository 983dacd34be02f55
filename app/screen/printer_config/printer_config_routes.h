#pragma once

namespace pos {

class AppRouter;
struct ScreenContext;

// The printer configuration of the terminal linked to this computer.
void addPrinterConfigRoutes(AppRouter &router, const ScreenContext &context);

} // namespace pos
