#pragma once

#include "route/pages/product_batch_pages.h"
#include "route/screen_context.h"

namespace pos {

class AppRouter;

// "/terminal/inventory/product-batches": the batches of the session's store, the busy page until the session holds
// its store and terminal.
void addProductBatchRoutes(AppRouter &router, const ScreenContext &context);

// The administration home's lost stock page of a store: the lost stock screen under a counter holder of its own.
StorePageFactory lostStockScreenFactory(const ScreenContext &context);
// The batch viewer's mark-as-found dialogs: a quantity of a batch without serial numbers, a choice of lost serials.
BatchDialogFactory markAsFoundQuantityDialogFactory();
BatchDialogFactory markAsFoundSerialsDialogFactory();

} // namespace pos
