#pragma once

#include "route/pages/category_pages.h"
#include "route/screen_context.h"

namespace pos {

class AppRouter;

// "/terminal/inventory/categories": the categories of the session's store, the busy page until the session holds
// its store.
void addCategoryRoutes(AppRouter &router, const ScreenContext &context);

// The category list of a given store, for the administration home.
StorePageFactory categoryListScreenFactory(const ScreenContext &context);
// The create page of a category for a given store, with no first name (the product forms open it).
StorePageFactory createCategoryScreenFactory(const ScreenContext &context);
// The same page with a first name.
NamedStorePageFactory createNamedCategoryScreenFactory(const ScreenContext &context);

} // namespace pos
