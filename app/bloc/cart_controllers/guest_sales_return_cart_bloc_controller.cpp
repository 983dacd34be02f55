/*
 * Runs the shared cart_lines routines under the rules for a walk-in customer's return. Adding and
 * removing pass the cart, the commit callback and the quantity flag on untouched.
 */
#include "bloc/cart_controllers/guest_sales_return_cart_bloc_controller.h"

namespace pos {

const CartLineRules &GuestSalesReturnCartBlocController::rules()
{
    static const CartLineRules flowRules = [] {
        CartLineRules rules;
        // The customer sales return sets the same three fields in its own rule set, so a change
        // meant for both returns has to be made twice.
        rules.merge = CartLineRules::Merge::fallback;
        rules.resetsChargesWhenEmpty = true;
        rules.lowersByMerge = true;
        return rules;
    }();
    return flowRules;
}

bool GuestSalesReturnCartBlocController::addToCart(const CartItemModel &item, const CartModel &cart,
                                                   const CartCommit &commit, bool quantityOverRight)
{
    return cart_lines::addToCart(rules(), item, cart, commit, quantityOverRight);
}

bool GuestSalesReturnCartBlocController::removeFromCart(const CartItemModel &item, const CartModel &cart,
                                                        const CartCommit &commit, bool quantityOverRight)
{
    return cart_lines::removeFromCart(rules(), item, cart, commit, quantityOverRight);
}

} // namespace pos
