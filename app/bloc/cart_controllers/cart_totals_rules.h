#pragma once

// The figures and payment entries every flow controller shares. A flow differs only in which value a line counts
// at and whether its discounts include the products' own; each controller passes its choice.

#include "bloc/cart_controllers/cart_line_rules.h"

#include <QString>

namespace pos {

namespace cart_totals {

// What one line of a flow counts at in the subtotal.
enum class LineValue {
    sellPrice,    // the batch's price, else the product's (sales, walk-in sales, jobs)
    costPrice,    // the batch's cost price, else the product's (purchases, buy-ins, buybacks)
    purchaseCost, // the cost price of the purchased line it refers to (purchase returns, saleback)
    soldValue     // the sold value of the sold line it returns; exchange lines count nothing (sales returns)
};

// Quantity x unit value over the lines that count, in line order.
double subTotal(const CartModel &cart, LineValue value);

// The fixed discount or fee entries' sum; 0 for a cart without lines.
double fixedEntries(const CartModel &cart, DiscountFeeType kind);
// Each percentage entry of the kind taken of the whole subtotal (entries do not compound); 0 for a cart without
// lines.
double percentageEntries(const CartModel &cart, DiscountFeeType kind, LineValue value);

// The products' own discounts on their batches' conditions, while they have not expired. A line that cannot be
// valued (no product, no batch, a percentage outside 0 to 100) is passed over and logged, so the sum never depends
// on the order of the lines.
double productDiscount(const CartModel &cart);

} // namespace cart_totals

namespace cart_payments {

inline constexpr char kPaymentNotFound[] = "Selected payment not found";
inline constexpr char kDepositNotDeletable[] = "Deposit amount cannot be deleted.";

// Adds the amount to the name's entry (a new name goes last) and commits the next cart, whose header follows the
// flow's line rules: location and channel kept or reset, populated records kept or dropped.
void addPaymentMethod(const CartLineRules &rules, const CartModel &cart, const CartCommit &commit, const QString &name,
                      double amount);
// Removes the name's entry and commits; "Selected payment not found" when there is none. With `keepsDeposits` an
// entry whose name contains "deposit" (any letter case) stays: "Deposit amount cannot be deleted.".
void removePaymentMethod(const CartLineRules &rules, const CartModel &cart, const CartCommit &commit,
                         const QString &name, bool keepsDeposits = false);

} // namespace cart_payments

} // namespace pos
