#pragma once

#include "route/pages/insights_pages.h"
#include "route/screen_context.h"

namespace pos {

class AppRouter;

// The store insights have no route of their own: the administration home shows them as a page.
void addInsightsRoutes(AppRouter &router, const ScreenContext &context);
StorePageFactory insightsScreenFactory(const ScreenContext &context);

} // namespace pos
