#pragma once

// The pages the sales module gives to others.

#include "route/page_registry.h"

#include <functional>
#include <optional>

class QString;
class QWidget;

namespace QCoro {
template<typename T>
class Task;
} // namespace QCoro

namespace pos {

class CartItemModel;
class ProductBatchModel;
class StaffModel;
class StoreModel;
class TerminalModel;
enum class CartType;

// Rewrites a picked line before it enters the cart, or vetoes it with none.
using PickedLinePreparation = std::function<QCoro::Task<std::optional<CartItemModel>>(
    CartItemModel line, std::optional<ProductBatchModel> batch)>;
// The sales module's product listing picking into another flow's cart (the sales return's Exchange tab): every
// picked line passes `prepare`; scanned codes reach it only while `scanEnabled` says so.
using SalesProductListingFactory =
    std::function<QWidget *(const StoreModel &store, CartType cartType, std::function<bool()> scanEnabled,
                            PickedLinePreparation prepare, QWidget *parent)>;

// The sales module's pieces that the self-checkout kiosk shows on the guest-sales flow: the cart lines, the product
// listing in kiosk mode (a read-only field typed into by the on-screen keyboard, no scanner, its own search text,
// empty when made) and the scan handling of one code, as if it had been scanned with the kiosk shown.
struct KioskSalesParts
{
    std::function<QWidget *(const StoreModel &store, const StaffModel &staff, const TerminalModel &terminal,
                            QWidget *parent)>
        cartLines;
    std::function<QWidget *(const StoreModel &store, QWidget *parent)> productListing;
    std::function<QCoro::Task<void>(QString barcode, StoreModel store, QWidget *context)> scanBarcode;
};

namespace pages {
inline constexpr PageKey<SalesProductListingFactory> salesProductListing{"sales/salesProductListing"};
inline constexpr PageKey<KioskSalesParts> kioskSales{"sales/kioskSales"};
inline constexpr PageKeyName salesPageKeys[] = {salesProductListing, kioskSales};
} // namespace pages

} // namespace pos
