#pragma once

namespace pos {

class AppRouter;
struct ScreenContext;

// The paused carts of the terminal's store: customer carts and supplier carts.
void addResumeCartRoutes(AppRouter &router, const ScreenContext &context);

} // namespace pos
