#pragma once

// The reserves module's routes and the screens other modules open from it.

#include "route/pages/reserves_pages.h"
#include "route/screen_context.h"

namespace pos {

class AppRouter;

void addReservesRoutes(AppRouter &router, const ScreenContext &context);

// The open purchase reserves of a store with ticks, and the bulk settle page, for the supplier's unpaid invoices.
PurchaseReserveGridFactory purchaseReserveGridFactory(const ScreenContext &context);
BulkSettleScreenFactory bulkSettleScreenFactory(const ScreenContext &context);
// The sales or the supplier purchase reserve report of a store (the reserve report tabs show them).
ReserveReportFactory reserveReportScreenFactory(const ScreenContext &context);

} // namespace pos
