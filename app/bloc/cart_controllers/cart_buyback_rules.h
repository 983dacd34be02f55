#pragma once

// Reading a saleback cart's pledge: the source buyback invoice, its terms and the pledged lines.

#include "model/cart.h"

#include <QString>

namespace pos::cart_buyback {

inline constexpr qint64 kDayMs = 86'400'000;
inline constexpr qint64 kHourMs = 3'600'000;

inline constexpr char kNoQuantityLeft[] = "No quantity left to return";
inline constexpr char kMaximumInCart[] = "You added maximum no.of product into your cart";

// The cart's source invoice; throws CartBloc::BuybackTermsMissing when the cart has none.
const SalesModelAPI &sourceInvoice(const CartModel &cart);
// A term of the invoice the figure needs; throws CartBloc::BuybackTermsMissing naming it when absent.
double requiredTerm(const std::optional<double> &term, const char *name);
// The pledged purchase of a saleback line; throws CartBloc::BuybackTermsMissing when the line lacks it.
const PurchaseModel &pledgedPurchase(const CartItemModel &line);

} // namespace pos::cart_buyback
