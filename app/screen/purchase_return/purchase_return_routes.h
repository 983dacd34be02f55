#pragma once

#include "route/screen_context.h"

namespace pos {

class AppRouter;

// "/terminal/supplier/action/purchase-return": the supplier return screen for the session's store, staff member and
// terminal, once the session holds its store and terminal.
void addPurchaseReturnRoutes(AppRouter &router, const ScreenContext &context);

} // namespace pos
