#pragma once

// The line operations every flow controller shares. A flow differs only in how it counts quantities, what limits a
// line, how a merged line is built and which header fields its next cart keeps; each controller passes its rules.

#include "model/cart.h"

#include <QString>

#include <functional>
#include <optional>

namespace pos {

// Publishes a flow's next cart on its stream.
using CartCommit = std::function<void(CartModel)>;

namespace cart_text {
inline constexpr char kQuantityNotPositive[] = "Product quantity must be greater than zero in order to go forward";
inline constexpr char kUnrecognizedUnitType[] = "Unrecognized product Unit Type";
inline constexpr char kUnrecognizedCartType[] = "Unrecognized cart type";
inline constexpr char kItemAdded[] = "Item added to cart.";
inline constexpr char kItemRemoved[] = "Item removed from cart.";
inline constexpr char kMaximumItems[] = "Maximum items added to cart !";
inline constexpr char kAlreadyInCart[] = "Item already added to cart";
inline constexpr char kLineMissing[] = "Cart doesnt have the selected item";
inline constexpr char kWholeQuantity[] = "Quantity must be a whole number";
inline constexpr char kQuantityTooLarge[] = "Quantity is too large";
} // namespace cart_text

struct CartLineRules
{
    enum class GrowthLimit {
        none,
        batchStock,      // the batch's available stock, for products that keep stock
        buybackRemaining // what is left of the pledged buyback line; refused without a word
    };
    enum class Merge {
        incoming, // the merged line is the incoming item with the new quantity
        fallback  // the incoming item's parts where it has them, else the held line's; the held line's kind stays
    };

    // Quantities are whole units: held quantities are cut to whole numbers and a fractional quantity is refused.
    bool wholeNumbers = false;
    GrowthLimit limit = GrowthLimit::none;
    Merge merge = Merge::incoming;
    // An incoming merge keeps the item's return note (the flows whose lines carry one).
    bool mergedLineKeepsReturnNote = false;
    // The next cart keeps the held cart's location and channel; else they go back to "inStore" and "direct".
    bool keepsLocationAndChannel = false;
    // Whether the populated records (invoiceData ... terminalData) survive an addition and a removal.
    bool additionKeepsPopulatedRecords = false;
    bool removalKeepsPopulatedRecords = false;
    // Removing the last line also drops the cart's discounts and fees.
    bool resetsChargesWhenEmpty = false;
    // Lowering a line merges the passed line into the held one, as the fallback merge does.
    bool lowersByMerge = false;
};

namespace cart_lines {

// The item's quantity replaces the held line's with `quantityOverRight`, else it adds to it; a replacement by a
// quantity of 0 or less removes the line. False when the line was refused (with its toast).
bool addToCart(const CartLineRules &rules, const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
               bool quantityOverRight);

// The scan path: a serial-numbered item joins the line of its batch with its serial numbers.
void addToCartV2(const CartLineRules &rules, const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                 bool isSerialised);

// Why addToCart would refuse the item, without toasting or changing anything; none when it would take it. An empty
// text is a refusal without a word.
std::optional<QString> addRefusal(const CartLineRules &rules, const CartItemModel &item, const CartModel &cart,
                                  bool quantityOverRight);

// Subtracts the item's quantity from the line under its id, or with `quantityOverRight` sets the line to it; a line
// left with nothing goes. False when refused.
bool removeFromCart(const CartLineRules &rules, const CartItemModel &item, const CartModel &cart,
                    const CartCommit &commit, bool quantityOverRight);

} // namespace cart_lines

} // namespace pos
