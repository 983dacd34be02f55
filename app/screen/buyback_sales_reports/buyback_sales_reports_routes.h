#pragma once

#include "route/pages/buyback_sales_reports_pages.h"
#include "route/screen_context.h"

namespace pos {

class AppRouter;

// Gives the module's pages to the context's registry; the module has no route of its own.
void addBuybackSalesReportsRoutes(AppRouter &router, const ScreenContext &context);

// The buyback sale's detail page, for the page registry; `context` must outlive it.
BuyBackSalesViewFactory buybackSalesInvoiceViewFactory(const ScreenContext &context);

} // namespace pos
