/*
 * Runs the shared cart_lines routines under the rules for a customer buying a pledge back. Adding
 * and removing share one rule set, built on first use.
 */
#include "bloc/cart_controllers/saleback_cart_bloc_controller.h"

namespace pos {

const CartLineRules &SalebackCartBlocController::rules()
{
    static const CartLineRules flowRules = [] {
        CartLineRules rules;
        rules.wholeNumbers = true;
        // Growth is limited by what remains of the buyback, where the sale and the walk-in sale
        // use batchStock. The other two settings match the purchase returns.
        rules.limit = CartLineRules::GrowthLimit::buybackRemaining;
        rules.mergedLineKeepsReturnNote = true;
        return rules;
    }();
    return flowRules;
}

bool SalebackCartBlocController::addToCart(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                                           bool quantityOverRight)
{
    return cart_lines::addToCart(rules(), item, cart, commit, quantityOverRight);
}

bool SalebackCartBlocController::removeFromCart(const CartItemModel &item, const CartModel &cart,
                                                const CartCommit &commit, bool quantityOverRight)
{
    return cart_lines::removeFromCart(rules(), item, cart, commit, quantityOverRight);
}

} // namespace pos
