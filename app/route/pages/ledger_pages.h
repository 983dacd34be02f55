#pragma once

// The pages the ledger module gives to others.

#include "route/page_registry.h"

#include <functional>
#include <optional>

class QString;
class QWidget;

namespace pos {

class StaffModel;
class StoreModel;
class TerminalModel;

// The wallet ledger of one customer or supplier (by id) in a store; the terminal and staff member are none in the
// administration home.
using PartyLedgerFactory =
    std::function<QWidget *(const QString &partyId, const StoreModel &store,
                            const std::optional<TerminalModel> &terminal, const std::optional<StaffModel> &staff)>;

namespace pages {
// The ledgers the party lists and dashboards open.
inline constexpr PageKey<PartyLedgerFactory> customerLedgerScreen{"ledger/customerLedgerScreen"};
inline constexpr PageKey<PartyLedgerFactory> supplierLedgerScreen{"ledger/supplierLedgerScreen"};
inline constexpr PageKeyName ledgerPageKeys[] = {customerLedgerScreen, supplierLedgerScreen};
} // namespace pages

} // namespace pos
