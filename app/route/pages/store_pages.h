#pragma once

// The pages the store module gives to others.

#include "route/pages/page_signatures.h"

namespace pos::pages {

// The settings of a store, for the administration home.
inline constexpr PageKey<StorePageFactory> storeSettingsScreen{"store/storeSettingsScreen"};
inline constexpr PageKeyName storePageKeys[] = {storeSettingsScreen};

} // namespace pos::pages
