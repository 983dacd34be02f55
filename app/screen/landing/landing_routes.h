#pragma once

namespace pos {

class AppRouter;
struct ScreenContext;

// "/" and the staff login's waiting page: what shows while the session loads or fills in.
void addLandingRoutes(AppRouter &router, const ScreenContext &context);

} // namespace pos
