#pragma once

// The pages the transaction logs module gives to others.

#include "route/pages/page_signatures.h"

namespace pos::pages {

// The administration home's item-level transaction logs of a store.
inline constexpr PageKey<StorePageFactory> transactionLogsScreen{"transaction_logs/transactionLogsScreen"};
inline constexpr PageKeyName transactionLogsPageKeys[] = {transactionLogsScreen};

} // namespace pos::pages
