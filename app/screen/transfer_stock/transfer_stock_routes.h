#pragma once

#include "route/screen_context.h"

namespace pos {

class AppRouter;

// The eight pages under "/terminal/inventory/stock-transfer", each the busy page until the session holds its store
// and terminal. The three transfer blocs are made here once and live as long as the route table.
void addTransferStockRoutes(AppRouter &router, const ScreenContext &context);

} // namespace pos
