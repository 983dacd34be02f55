#pragma once

#include "route/screen_context.h"

namespace pos {

class AppRouter;

// "/terminal/customer/action/sales-return" and "/terminal/customer/guest-return": the sales return screen of the
// customer's and of the walk-in return, for the session's store, terminal and staff member.
void addSalesReturnRoutes(AppRouter &router, const ScreenContext &context);

} // namespace pos
