#pragma once

// The pages the supplier module gives to others.

#include "route/pages/page_signatures.h"

namespace pos::pages {

// The administration home's supplier list of a store.
inline constexpr PageKey<StorePageFactory> supplierListScreen{"supplier/supplierListScreen"};
inline constexpr PageKeyName supplierPageKeys[] = {supplierListScreen};

} // namespace pos::pages
