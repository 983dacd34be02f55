#pragma once

#include "route/screen_context.h"

namespace pos {

// The customer and supplier ledgers, which the party lists open over themselves. The ledgers have no route of
// their own.
PartyLedgerFactory customerLedgerScreenFactory();
PartyLedgerFactory supplierLedgerScreenFactory();

} // namespace pos
