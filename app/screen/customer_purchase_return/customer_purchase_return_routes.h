#pragma once

#include "route/screen_context.h"

namespace pos {

class AppRouter;

// "/terminal/customer/action/purchase-return": the customer purchase return screen, once the session holds its
// store and terminal.
void addCustomerPurchaseReturnRoutes(AppRouter &router, const ScreenContext &context);

} // namespace pos
