#pragma once

#include "route/pages/product_pages.h"
#include "route/screen_context.h"

namespace pos {

class AppRouter;

// "/terminal/inventory/products": the products of the session's store, the busy page until the session holds its
// store and terminal.
void addProductRoutes(AppRouter &router, const ScreenContext &context);

// The product list of a given store, for the administration home.
StorePageFactory productListScreenFactory(const ScreenContext &context);
// The dashboard of a product without its buy-in action, for the create-batch page.
ProductPageFactory productDashboardScreenFactory(const ScreenContext &context);
// The create page of a product, for the buying screens.
AddProductScreenFactory addProductScreenFactory(const ScreenContext &context);

} // namespace pos
