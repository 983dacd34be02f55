#pragma once

namespace pos {

class AppRouter;
struct ScreenContext;

// "/login": the administrator sign-in.
void addSignInRoutes(AppRouter &router, const ScreenContext &context);

} // namespace pos
