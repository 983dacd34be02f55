#pragma once

// The pages the reconciliation reports module gives to others.

#include "route/pages/page_signatures.h"

namespace pos::pages {

// The administration home's stock-take task report of a store.
inline constexpr PageKey<StorePageFactory> reconciliationReportsScreen{
    "reconciliation_reports/reconciliationReportsScreen"};
inline constexpr PageKeyName reconciliationReportsPageKeys[] = {reconciliationReportsScreen};

} // namespace pos::pages
