#pragma once

// The pages the reconciliation module gives to others.

#include "route/pages/page_signatures.h"

namespace pos::pages {

// The administration home's stock-takes of a store.
inline constexpr PageKey<StorePageFactory> reconciliationScreen{"reconciliation/reconciliationScreen"};
inline constexpr PageKeyName reconciliationPageKeys[] = {reconciliationScreen};

} // namespace pos::pages
