/*
 * Runs the shared cart_lines routines under the rules for a sale to a customer. Both ways of
 * adding and the removal read one rule set and pass their arguments on unchanged.
 */
#include "bloc/cart_controllers/sales_cart_bloc_controller.h"

namespace pos {

const CartLineRules &SalesCartBlocController::rules()
{
    static const CartLineRules flowRules = [] {
        CartLineRules rules;
        rules.limit = CartLineRules::GrowthLimit::batchStock;
        rules.keepsLocationAndChannel = true;
        // Set for removals only, where the job sets the addition flag as well; that one stays at
        // its default here, and it is the one a payment change reads.
        rules.removalKeepsPopulatedRecords = true;
        rules.resetsChargesWhenEmpty = true;
        return rules;
    }();
    return flowRules;
}

bool SalesCartBlocController::addToCart(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                                        bool quantityOverRight)
{
    return cart_lines::addToCart(rules(), item, cart, commit, quantityOverRight);
}

void SalesCartBlocController::addToCartV2(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                                          bool isSerialised)
{
    cart_lines::addToCartV2(rules(), item, cart, commit, isSerialised);
}

bool SalesCartBlocController::removeFromCart(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                                             bool quantityOverRight)
{
    return cart_lines::removeFromCart(rules(), item, cart, commit, quantityOverRight);
}

} // namespace pos
