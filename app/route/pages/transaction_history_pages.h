#pragma once

// The pages the transaction history module gives to others.

#include "route/pages/page_signatures.h"

namespace pos::pages {

// The administration home's transaction history of a store.
inline constexpr PageKey<StorePageFactory> transactionHistoryScreen{"transaction_history/transactionHistoryScreen"};
// The buyback extension history of a store (the buyback pages open it).
inline constexpr PageKey<StorePageFactory> buyBackExtendHistory{"transaction_history/buyBackExtendHistory"};
inline constexpr PageKeyName transactionHistoryPageKeys[] = {transactionHistoryScreen, buyBackExtendHistory};

} // namespace pos::pages
