#pragma once

// The pages the insights module gives to others.

#include "route/pages/page_signatures.h"

namespace pos::pages {

// The administration home's store insights of a store.
inline constexpr PageKey<StorePageFactory> insightsScreen{"insights/insightsScreen"};
inline constexpr PageKeyName insightsPageKeys[] = {insightsScreen};

} // namespace pos::pages
