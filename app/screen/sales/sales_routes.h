#pragma once

// The factory's lines and batches are complete where it is made and kept.
#include "model/cart_item_model.h"
#include "model/product_batch_model.h"
#include "route/pages/sales_pages.h"
#include "route/screen_context.h"

#include <QCoroTask>

namespace pos {

class AppRouter;

// The sales screen on the customer branch: the sale to the chosen customer and the walk-in sale.
void addSalesRoutes(AppRouter &router, const ScreenContext &context);

// Makes the product listing for another module's cart (the return's Exchange tab) with what `context` holds when it
// is called; `context` must outlive it.
SalesProductListingFactory salesProductListingFactory(const ScreenContext &context);

// The self-checkout kiosk's cart lines, kiosk-mode listing and scan handling on the guest-sales flow; `context` must
// outlive them.
KioskSalesParts kioskSalesParts(const ScreenContext &context);

} // namespace pos
