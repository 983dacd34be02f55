/*
 * Runs the shared cart_lines routines under the rules for giving back goods bought from a
 * customer. Both calls pass their arguments on unchanged, so the flow's own behaviour lies in the
 * rule set alone.
 */
#include "bloc/cart_controllers/customer_purchase_return_cart_bloc_controller.h"

namespace pos {

const CartLineRules &CustomerPurchaseReturnCartBlocController::rules()
{
    // Built on the first call and const from then on; fields not set here keep the CartLineRules
    // defaults, so a changed default reaches this flow too.
    static const CartLineRules flowRules = [] {
        CartLineRules rules;
        rules.wholeNumbers = true;
        rules.mergedLineKeepsReturnNote = true;
        return rules;
    }();
    return flowRules;
}

bool CustomerPurchaseReturnCartBlocController::addToCart(const CartItemModel &item, const CartModel &cart,
                                                         const CartCommit &commit, bool quantityOverRight)
{
    return cart_lines::addToCart(rules(), item, cart, commit, quantityOverRight);
}

bool CustomerPurchaseReturnCartBlocController::removeFromCart(const CartItemModel &item, const CartModel &cart,
                                                              const CartCommit &commit, bool quantityOverRight)
{
    return cart_lines::removeFromCart(rules(), item, cart, commit, quantityOverRight);
}

} // namespace pos
