#pragma once

#include "route/pages/onboard_pages.h"
#include "route/screen_context.h"

namespace pos {

class AppRouter;

// Gives the module's pages to the context's registry; the module has no route of its own.
void addOnboardRoutes(AppRouter &router, const ScreenContext &context);

// The store set-up wizard, which a business's store list opens. `context` must outlive the pages.
OnboardScreenFactory onboardScreenFactory(const ScreenContext &context);

} // namespace pos
