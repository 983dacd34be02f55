#pragma once

#include "route/pages/ledger_pages.h"
#include "route/screen_context.h"

namespace pos {

class AppRouter;

// Gives the module's pages to the context's registry; the module has no route of its own.
void addLedgerRoutes(AppRouter &router, const ScreenContext &context);

// The customer and supplier ledgers, which the party lists open over themselves. The ledgers have no route of
// their own.
PartyLedgerFactory customerLedgerScreenFactory();
PartyLedgerFactory supplierLedgerScreenFactory();

} // namespace pos
