#pragma once

#include "route/screen_context.h"

namespace pos {

class AppRouter;

// "/terminal/supplier/action/create-purchase" and "/terminal/supplier/action/settle-due": the busy page until the
// session holds its store, terminal and staff member.
void addPurchaseRoutes(AppRouter &router, const ScreenContext &context);

} // namespace pos
