#pragma once

// The pages the product trends module gives to others.

#include "route/pages/page_signatures.h"

namespace pos::pages {

// The administration home's product trends of a store.
inline constexpr PageKey<StorePageFactory> productTrendsScreen{"product_trends/productTrendsScreen"};
inline constexpr PageKeyName productTrendsPageKeys[] = {productTrendsScreen};

} // namespace pos::pages
