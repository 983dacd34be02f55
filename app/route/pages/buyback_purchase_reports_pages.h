#pragma once

// The pages the buyback purchase reports module gives to others.

#include "route/pages/page_signatures.h"

#include <optional>

namespace pos {

class InvoiceModel;
class SalesModelAPI;
class StaffModel;
class TerminalModel;

// The page of a buyback pledge: the invoice, its whole bundle and the terminal (none outside a terminal session).
using BuyBackPurchaseViewFactory =
    std::function<QWidget *(const InvoiceModel &invoice, const SalesModelAPI &bundle,
                            const std::optional<TerminalModel> &terminal, const StoreModel &store)>;
// The dialog that cancels pledged items, shown over `parent`'s window; it reports its failures itself.
using BuyBackPurchaseCancelDialogFactory =
    std::function<QWidget *(const StoreModel &store, const TerminalModel &terminal, const InvoiceModel &invoice,
                            const StaffModel &staff, QWidget *parent)>;

namespace pages {
// The administration home's buyback reports of a store.
inline constexpr PageKey<StorePageFactory> buybackReportsScreen{"buyback_purchase_reports/buybackReportsScreen"};
inline constexpr PageKey<BuyBackPurchaseViewFactory> buyBackPurchaseView{
    "buyback_purchase_reports/buyBackPurchaseView"};
inline constexpr PageKey<BuyBackPurchaseCancelDialogFactory> buyBackPurchaseCancelDialog{
    "buyback_purchase_reports/buyBackPurchaseCancelDialog"};
inline constexpr PageKeyName buybackPurchaseReportsPageKeys[] = {buybackReportsScreen, buyBackPurchaseView,
                                                                 buyBackPurchaseCancelDialog};
} // namespace pages

} // namespace pos
