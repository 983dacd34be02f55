#pragma once

#include "route/screen_context.h"

namespace pos {

class AppRouter;

// "/terminal/reports/invoices/buyback-extend": the busy page until the session holds its store and terminal.
void addTransactionHistoryRoutes(AppRouter &router, const ScreenContext &context);

} // namespace pos
