#pragma once

#include "route/pages/supplier_pages.h"
#include "route/screen_context.h"

namespace pos {

class AppRouter;

// "/terminal/supplier/create-supplier": the create form for the session's store, the navigation's text as the name;
// "/terminal/supplier/listing": the store's suppliers with the session's terminal and staff member, and
// "/terminal/users/suppliers" the same list without "Select".
void addSupplierRoutes(AppRouter &router, const ScreenContext &context);

// The supplier list of a store for the administration home (no terminal, no staff member). `context` is kept by
// address: it must be the root's, which outlives the factory.
StorePageFactory supplierListScreenFactory(const ScreenContext &context);

} // namespace pos
