#pragma once

namespace pos {

class AppRouter;
struct ScreenContext;

// The terminal's notifications page of the session's store.
void addNotificationRoutes(AppRouter &router, const ScreenContext &context);

} // namespace pos
