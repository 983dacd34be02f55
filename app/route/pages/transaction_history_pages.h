#pragma once

// The pages the transaction history module gives to others.

#include "route/pages/page_signatures.h"

#include <QtGlobal>

namespace pos {

class CustomerModel;
class SupplierModel;

// The history of one party of a store (a customer or a supplier; the other null), with a type preset (the type
// drop-down's index), pushed as a page with a back button.
using PartyTransactionHistoryFactory = std::function<QWidget *(
    const StoreModel &store, int typeIndex, const CustomerModel *customer, const SupplierModel *supplier)>;
// The compact grid of one party's transactions from `from` to `to` (ms since the epoch; a customer or a supplier,
// the other null), made into `parent`.
using PartyTransactionLogsFactory =
    std::function<QWidget *(const StoreModel &store, qint64 from, qint64 to, const CustomerModel *customer,
                            const SupplierModel *supplier, QWidget *parent)>;

namespace pages {
// The administration home's transaction history of a store.
inline constexpr PageKey<StorePageFactory> transactionHistoryScreen{"transaction_history/transactionHistoryScreen"};
// The buyback extension history of a store (the buyback pages open it).
inline constexpr PageKey<StorePageFactory> buyBackExtendHistory{"transaction_history/buyBackExtendHistory"};
// The count tiles of the customer and supplier dashboards.
inline constexpr PageKey<PartyTransactionHistoryFactory> partyTransactionHistory{
    "transaction_history/partyTransactionHistory"};
// The transactions card of the customer and supplier dashboards.
inline constexpr PageKey<PartyTransactionLogsFactory> partyTransactionLogs{"transaction_history/partyTransactionLogs"};
inline constexpr PageKeyName transactionHistoryPageKeys[] = {transactionHistoryScreen, buyBackExtendHistory,
                                                             partyTransactionHistory, partyTransactionLogs};
} // namespace pages

} // namespace pos
