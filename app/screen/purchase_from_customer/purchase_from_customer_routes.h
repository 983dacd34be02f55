#pragma once

#include "route/screen_context.h"

namespace pos {

class AppRouter;

// "/terminal/customer/action/create-purchase": the busy page until the session holds its store, terminal and staff
// member.
void addPurchaseFromCustomerRoutes(AppRouter &router, const ScreenContext &context);

} // namespace pos
