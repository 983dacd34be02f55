#pragma once

// The pages the product batch module gives to others.

#include "route/pages/page_signatures.h"

namespace pos::pages {

// The administration home's lost stock (the batch viewer opens it too) of a store.
inline constexpr PageKey<StorePageFactory> lostStockScreen{"product_batch/lostStockScreen"};
inline constexpr PageKeyName productBatchPageKeys[] = {lostStockScreen};

} // namespace pos::pages
