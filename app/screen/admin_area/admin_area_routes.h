#pragma once

namespace pos {

class AppRouter;
struct ScreenContext;

// "/admin" (the area that follows the sign-in state) and "/admin-from-terminal" (the stores with an exit back to
// the terminal).
void addAdminAreaRoutes(AppRouter &router, const ScreenContext &context);

} // namespace pos
