#pragma once

#include "route/pages/buyback_purchase_reports_pages.h"
#include "route/screen_context.h"

namespace pos {

class AppRouter;

// "/terminal/reports/buyback": the busy page until the session holds its store and terminal.
void addBuybackPurchaseReportsRoutes(AppRouter &router, const ScreenContext &context);

// The buyback reports of a store, for the administration home; `context` must outlive it.
StorePageFactory buybackReportsScreenFactory(const ScreenContext &context);
// The pledge's detail page, for the page registry; `context` must outlive it.
BuyBackPurchaseViewFactory buybackPurchaseInvoiceViewFactory(const ScreenContext &context);
// The pledge's cancel dialog, for the page registry (the "Buyback expired" question opens it).
BuyBackPurchaseCancelDialogFactory buybackPurchaseCancelDialogFactory(const ScreenContext &context);

} // namespace pos
