#pragma once

// The pages the category module gives to others.

#include "route/pages/page_signatures.h"

namespace pos::pages {

// The administration home's category list of a store, and the create page of a category for a store (the product
// forms open it).
inline constexpr PageKey<StorePageFactory> categoryListScreen{"category/categoryListScreen"};
inline constexpr PageKey<StorePageFactory> createCategoryScreen{"category/createCategoryScreen"};
// The create page of a category with a first name (the product form's category search offers it).
inline constexpr PageKey<NamedStorePageFactory> createNamedCategoryScreen{"category/createNamedCategoryScreen"};
inline constexpr PageKeyName categoryPageKeys[] = {categoryListScreen, createCategoryScreen, createNamedCategoryScreen};

} // namespace pos::pages
