#pragma once

// The pages the buyback sales reports module gives to others.

#include "route/page_registry.h"

#include <functional>

class QWidget;

namespace pos {

class InvoiceModel;
class StoreModel;

// The page of a buyback sale.
using BuyBackSalesViewFactory = std::function<QWidget *(const InvoiceModel &invoice, const StoreModel &store)>;

namespace pages {
inline constexpr PageKey<BuyBackSalesViewFactory> buyBackSalesView{"buyback_sales_reports/buyBackSalesView"};
inline constexpr PageKeyName buybackSalesReportsPageKeys[] = {buyBackSalesView};
} // namespace pages

} // namespace pos
