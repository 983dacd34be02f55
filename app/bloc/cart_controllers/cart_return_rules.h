#pragma once

// What the return flows decide beyond the general totals: whether one more unit of a sold or purchased line may be
// returned, whether its reason is still to be asked, whether the exchange lines are ready, their value, and the
// discount a returned sale carries over onto its return.

#include "model/cart.h"

#include <QString>

#include <functional>
#include <optional>

namespace pos {

namespace cart_returns {

inline constexpr char kNoQuantityLeft[] = "No quantity left to return";
inline constexpr char kMaximumReturned[] = "You added maximum no.of product into your cart";
inline constexpr char kExchangeWithoutBatch[] = "Assign an inventory batch to every exchange item before checkout.";
inline constexpr char kExchangeWithoutSerials[] = "Link the required serial numbers for each exchange item.";

// A line's unit selling price.
using UnitPrice = std::function<double(const CartItemModel &)>;

// True when the cart may hold one more unit of the line filed under `lineId`, of which `quantitySold` were sold (or
// bought) and `quantityReturned` have gone back already; a refusal is an error toast.
bool canReturnOneMore(const CartModel &cart, const QString &lineId, double quantitySold, double quantityReturned);
// True while the line under `lineId` is missing or has no return note.
bool collectReturnNote(const CartModel &cart, const QString &lineId);
// The first exchange line that is not ready: no batch, or fewer serial numbers than units of a serial-numbered
// product.
std::optional<QString> validateExchangeLines(const CartModel &cart);
// Quantity x unit price of the exchange lines.
double exchangeTotal(const CartModel &cart);
// Whether some line is not an exchange line.
bool hasReturnItems(const CartModel &cart);

// The returned sale's fixed and percentage discount entries (fees do not count).
double originalFixedDiscount(const SalesModelAPI &invoice);
double originalPercentageDiscount(const SalesModelAPI &invoice);
// Both together; 0 without a source invoice.
double originalDiscount(const std::optional<SalesModelAPI> &source);
// The part of the returned sale's discount that falls on the line, by its price against the sale's value before
// adjustments; 0 for an exchange line, without a source invoice and when that value is 0.
double carriedLineDiscount(const CartItemModel &line, const std::optional<SalesModelAPI> &source,
                           const UnitPrice &unitPrice);
// Over the cart's returned lines; 0 without a source invoice, entries or lines.
double carriedCartDiscount(const CartModel &cart, const std::optional<SalesModelAPI> &source,
                           const UnitPrice &unitPrice);

} // namespace cart_returns

} // namespace pos
