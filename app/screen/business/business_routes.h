#pragma once

#include "route/pages/business_pages.h"
#include "route/screen_context.h"

namespace pos {

class AppRouter;

// Gives the module's pages to the context's registry; the module has no route of its own.
void addBusinessRoutes(AppRouter &router, const ScreenContext &context);

// The administrator's businesses for the administration home's "My Businesses" page and the store set-up wizard.
// `context` must outlive the pages.
BusinessListFactory businessListScreenFactory(const ScreenContext &context);

} // namespace pos
