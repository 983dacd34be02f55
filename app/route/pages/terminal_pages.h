#pragma once

// The pages the terminal module gives to others.

#include "route/pages/page_signatures.h"

namespace pos {

// The store's terminals.
using TerminalListFactory = StorePageFactory;

namespace pages {
// The administration home's "Point of Sales" page, and its till reports of a store.
inline constexpr PageKey<TerminalListFactory> terminalScreen{"terminal/terminalScreen"};
inline constexpr PageKey<StorePageFactory> terminalHistoryScreen{"terminal/terminalHistoryScreen"};
inline constexpr PageKey<StorePageFactory> terminalDiscrepancyScreen{"terminal/terminalDiscrepancyScreen"};
inline constexpr PageKeyName terminalPageKeys[] = {terminalScreen, terminalHistoryScreen, terminalDiscrepancyScreen};
} // namespace pages

} // namespace pos
