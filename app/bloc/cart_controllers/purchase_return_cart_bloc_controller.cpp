/*
 * Runs the shared cart_lines routines under the rules for stock sent back to its supplier, with no
 * logic of its own around them.
 */
#include "bloc/cart_controllers/purchase_return_cart_bloc_controller.h"

namespace pos {

const CartLineRules &PurchaseReturnCartBlocController::rules()
{
    static const CartLineRules flowRules = [] {
        CartLineRules rules;
        // These are the same two settings as in the return of goods bought from a customer, but
        // held separately: changing one flow leaves the other as it was.
        rules.wholeNumbers = true;
        rules.mergedLineKeepsReturnNote = true;
        return rules;
    }();
    return flowRules;
}

bool PurchaseReturnCartBlocController::addToCart(const CartItemModel &item, const CartModel &cart,
                                                 const CartCommit &commit, bool quantityOverRight)
{
    return cart_lines::addToCart(rules(), item, cart, commit, quantityOverRight);
}

bool PurchaseReturnCartBlocController::removeFromCart(const CartItemModel &item, const CartModel &cart,
                                                      const CartCommit &commit, bool quantityOverRight)
{
    return cart_lines::removeFromCart(rules(), item, cart, commit, quantityOverRight);
}

} // namespace pos
