#pragma once

// The pages the dashboard module gives to others.

#include "route/page_registry.h"

#include <functional>

class QWidget;

namespace pos {

class StoreModel;

// The main dashboard of a store for the administration home, whose count cards switch the home to the entry they
// name with `switchPage`.
using DashboardPageFactory =
    std::function<QWidget *(const StoreModel &store, std::function<void(int)> switchPage, QWidget *parent)>;

namespace pages {
inline constexpr PageKey<DashboardPageFactory> dashboardScreen{"dashboard/dashboardScreen"};
inline constexpr PageKeyName dashboardPageKeys[] = {dashboardScreen};
} // namespace pages

} // namespace pos
