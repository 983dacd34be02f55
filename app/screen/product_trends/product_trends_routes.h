#pragma once

#include "route/pages/product_trends_pages.h"
#include "route/screen_context.h"

namespace pos {

class AppRouter;

// The product trends have no route of their own: the administration home shows them as a page.
void addProductTrendsRoutes(AppRouter &router, const ScreenContext &context);
StorePageFactory productTrendsScreenFactory(const ScreenContext &context);

} // namespace pos
