#pragma once

#include "route/screen_context.h"

namespace pos {

class AppRouter;

// The lists a return starts from: "/terminal/customer/action/sales-list" (the current customer's sales),
// "/terminal/customer/guest-sales-list" (walk-in sales), "/terminal/supplier/action/purchase-list" (the current
// supplier's purchases) and "/terminal/customer/action/purchase-list" (purchases from customers).
void addInvoiceReturnTableRoutes(AppRouter &router, const ScreenContext &context);

} // namespace pos
