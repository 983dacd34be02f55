#pragma once

// The pages the report module gives to others.

#include "route/pages/page_signatures.h"

namespace pos::pages {

// The administration home's reports hub of a store.
inline constexpr PageKey<StorePageFactory> reportHomeScreen{"report/reportHomeScreen"};
inline constexpr PageKeyName reportPageKeys[] = {reportHomeScreen};

} // namespace pos::pages
