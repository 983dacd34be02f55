#pragma once

// Each feature module's routes and pages, one line a module; routes no module registers keep the shared loading page.

namespace pos {

class AppRouter;
struct ScreenContext;

void addAppRoutes(AppRouter &router, const ScreenContext &context);

} // namespace pos
