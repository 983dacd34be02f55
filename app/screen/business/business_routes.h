#pragma once

#include "route/screen_context.h"

namespace pos {

// The administrator's businesses for the administration home's "My Businesses" page and the store set-up wizard.
// `context` must outlive the pages.
BusinessListFactory businessListScreenFactory(const ScreenContext &context);

} // namespace pos
