#pragma once

#include "route/screen_context.h"

namespace pos {

class AppRouter;

// "/terminal/customer/action/buyback": the busy page until the session holds its store, terminal and staff member.
void addBuybackPurchaseRoutes(AppRouter &router, const ScreenContext &context);

} // namespace pos
