#pragma once

#include "route/pages/customer_pages.h"
#include "route/screen_context.h"

namespace pos {

class AppRouter;

// "/terminal/customer/create-customer": the create form for the session's store, the navigation's text as the first
// name; "/terminal/customer/listing": the store's customers with the session's terminal and staff member, and
// "/terminal/users/customers" the same list without "Select".
void addCustomerRoutes(AppRouter &router, const ScreenContext &context);

// The create form over any screen, for the pickers of other modules and the administration home. `context` is kept
// by address: it must be the root's, which outlives the factory.
NamedStorePageFactory createCustomerScreenFactory(const ScreenContext &context);
// The customer list of a store for the administration home (no terminal, no staff member); `context` as above.
StorePageFactory customerListScreenFactory(const ScreenContext &context);

} // namespace pos
