#pragma once

// The pages the customer module gives to others.

#include "route/pages/page_signatures.h"

namespace pos::pages {

// The administration home's customer list of a store.
inline constexpr PageKey<StorePageFactory> customerListScreen{"customer/customerListScreen"};
// The create page of a customer for a store with a first name (the customer pickers offer it).
inline constexpr PageKey<NamedStorePageFactory> createCustomerScreen{"customer/createCustomerScreen"};
inline constexpr PageKeyName customerPageKeys[] = {customerListScreen, createCustomerScreen};

} // namespace pos::pages
