/*
 * Runs the shared cart_lines routines for purchases, passing every argument on unchanged.
 */
#include "bloc/cart_controllers/purchase_cart_bloc_controller.h"

namespace pos {

const CartLineRules &PurchaseCartBlocController::rules()
{
    static const CartLineRules flowRules = [] {
        CartLineRules rules;
        // The one field this flow sets; all others keep the CartLineRules defaults, so a changed
        // default alters purchases directly. The lambda lets the rule set be const and still be
        // filled field by field.
        rules.wholeNumbers = true;
        return rules;
    }();
    return flowRules;
}

bool PurchaseCartBlocController::addToCart(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                                           bool quantityOverRight)
{
    return cart_lines::addToCart(rules(), item, cart, commit, quantityOverRight);
}

bool PurchaseCartBlocController::removeFromCart(const CartItemModel &item, const CartModel &cart,
                                                const CartCommit &commit, bool quantityOverRight)
{
    return cart_lines::removeFromCart(rules(), item, cart, commit, quantityOverRight);
}

} // namespace pos
