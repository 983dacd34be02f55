#pragma once

namespace pos {

class AppRouter;
struct ScreenContext;

// "/": what shows while the session loads.
void addLandingRoutes(AppRouter &router, const ScreenContext &context);

} // namespace pos
