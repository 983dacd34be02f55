#pragma once

#include "route/screen_context.h"

namespace pos {

class AppRouter;

// "/terminal/reports/buyback": the busy page until the session holds its store and terminal.
void addBuybackPurchaseReportsRoutes(AppRouter &router, const ScreenContext &context);

// The buyback reports of a store, for the administration home.
StorePageFactory buybackReportsScreenFactory(const ScreenContext &context);
// The pledge's detail page, for the invoice openers.
BuybackPurchaseInvoiceViewFactory buybackPurchaseInvoiceViewFactory(const ScreenContext &context);
// The pledge's cancel dialog, for the "Buyback expired" question.
BuybackPurchaseCancelDialogFactory buybackPurchaseCancelDialogFactory(const ScreenContext &context);

} // namespace pos
