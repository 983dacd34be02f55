#pragma once

// The reserves module's routes and the screens other modules open from it.

#include "route/screen_context.h"

namespace pos {

class AppRouter;

void addReservesRoutes(AppRouter &router, const ScreenContext &context);

} // namespace pos
