/*
 * Adds lines to and takes lines from a buyback cart through the shared line operations, passing
 * one rule set that demands whole quantities and leaves every other setting at its default, so no
 * growth limit applies.
 */
#include "bloc/cart_controllers/buyback_cart_bloc_controller.h"

namespace pos {

const CartLineRules &BuybackCartBlocController::rules()
{
    // Built on the first call only; both operations then share this instance.
    static const CartLineRules flowRules = [] {
        CartLineRules rules;
        rules.wholeNumbers = true;
        return rules;
    }();
    return flowRules;
}

bool BuybackCartBlocController::addToCart(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                                          bool quantityOverRight)
{
    return cart_lines::addToCart(rules(), item, cart, commit, quantityOverRight);
}

bool BuybackCartBlocController::removeFromCart(const CartItemModel &item, const CartModel &cart,
                                               const CartCommit &commit, bool quantityOverRight)
{
    return cart_lines::removeFromCart(rules(), item, cart, commit, quantityOverRight);
}

} // namespace pos
