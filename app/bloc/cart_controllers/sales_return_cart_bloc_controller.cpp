/*
 * Runs the shared cart_lines routines under the rules for a customer's return against a posted
 * sale; the controller only supplies the rule set.
 */
#include "bloc/cart_controllers/sales_return_cart_bloc_controller.h"

namespace pos {

const CartLineRules &SalesReturnCartBlocController::rules()
{
    static const CartLineRules flowRules = [] {
        CartLineRules rules;
        // Merging and lowering are both set apart from the sale's rules, which leave these two
        // fields at their defaults, so rules cannot be copied from one flow to the other
        // unchecked.
        rules.merge = CartLineRules::Merge::fallback;
        rules.resetsChargesWhenEmpty = true;
        rules.lowersByMerge = true;
        return rules;
    }();
    return flowRules;
}

bool SalesReturnCartBlocController::addToCart(const CartItemModel &item, const CartModel &cart,
                                              const CartCommit &commit, bool quantityOverRight)
{
    return cart_lines::addToCart(rules(), item, cart, commit, quantityOverRight);
}

bool SalesReturnCartBlocController::removeFromCart(const CartItemModel &item, const CartModel &cart,
                                                   const CartCommit &commit, bool quantityOverRight)
{
    return cart_lines::removeFromCart(rules(), item, cart, commit, quantityOverRight);
}

} // namespace pos
