#pragma once

#include "route/pages/store_pages.h"
#include "route/screen_context.h"

namespace pos {

class AppRouter;

// "/terminal/settings/store-settings": the session's store settings, the busy page until the session holds its
// store and terminal.
void addStoreRoutes(AppRouter &router, const ScreenContext &context);

// The store settings of a given store, for the administration home.
StorePageFactory storeSettingsScreenFactory(const ScreenContext &context);

} // namespace pos
