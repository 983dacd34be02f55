#pragma once

#include "route/screen_context.h"

namespace pos {

// The store set-up wizard, which a business's store list opens. `context` must outlive the pages.
OnboardScreenFactory onboardScreenFactory(const ScreenContext &context);

} // namespace pos
