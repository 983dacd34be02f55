#pragma once

// The pages the staff module gives to others.

#include "route/pages/page_signatures.h"

namespace pos {

class StaffModel;

// A page about one staff member of a store (the staff dashboard).
using StaffPageFactory = std::function<QWidget *(const StaffModel &staff, const StoreModel &store)>;

namespace pages {
// The administration home's staff list of a store.
inline constexpr PageKey<StorePageFactory> staffListScreen{"staff/staffListScreen"};
// The staff dashboard the staff cards of documents and notifications open.
inline constexpr PageKey<StaffPageFactory> staffDashboard{"staff/staffDashboard"};
inline constexpr PageKeyName staffPageKeys[] = {staffListScreen, staffDashboard};
} // namespace pages

} // namespace pos
