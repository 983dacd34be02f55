#pragma once

// The pages the business module gives to others.

#include "route/page_registry.h"

#include <functional>

class QWidget;

namespace pos {

class StoreModel;

// The administrator's businesses: a store chosen on one of them goes to `onStoreSelected`, then
// `afterStoreSelected` runs.
using BusinessListFactory = std::function<QWidget *(std::function<void(StoreModel)> onStoreSelected,
                                                    std::function<void()> afterStoreSelected, QWidget *parent)>;

namespace pages {
// The administration home's "My Businesses" page.
inline constexpr PageKey<BusinessListFactory> businessListScreen{"business/businessListScreen"};
inline constexpr PageKeyName businessPageKeys[] = {businessListScreen};
} // namespace pages

} // namespace pos
