#pragma once

#include "route/screen_context.h"

namespace pos {

class AppRouter;

// "/terminal/customer/action/buyback-list" and "/terminal/customer/action/saleback": the busy page until the session
// holds what each screen needs (the store, the terminal and the current customer; the saleback also its staff
// member).
void addBuybackSalesRoutes(AppRouter &router, const ScreenContext &context);

} // namespace pos
