/*
 * Makes the two party ledgers available as pages that other screens can open. Each factory builds
 * a new screen per call from the party's id, the store and the optional terminal and staff,
 * passing no parent, and addLedgerRoutes registers both factories under their page keys.
 */
#include "screen/ledger/ledger_routes.h"

#include "screen/ledger/party_ledger.h"

namespace pos {

PartyLedgerFactory customerLedgerScreenFactory()
{
    return [](const QString &partyId, const StoreModel &store, const std::optional<TerminalModel> &terminal,
              const std::optional<StaffModel> &staff) -> QWidget * {
        return new CustomerLedgerScreen(partyId, store, terminal, staff);
    };
}

PartyLedgerFactory supplierLedgerScreenFactory()
{
    return [](const QString &partyId, const StoreModel &store, const std::optional<TerminalModel> &terminal,
              const std::optional<StaffModel> &staff) -> QWidget * {
        return new SupplierLedgerScreen(partyId, store, terminal, staff);
    };
}

void addLedgerRoutes(AppRouter &, const ScreenContext &context)
{
    providePage(context, pages::customerLedgerScreen, customerLedgerScreenFactory());
    providePage(context, pages::supplierLedgerScreen, supplierLedgerScreenFactory());
}

} // namespace pos
