/*
 * Runs the shared cart_lines routines under the walk-in sale's rules. Additions, in either form,
 * and removals read the same rule set, so a changed rule affects them all.
 */
#include "bloc/cart_controllers/guest_sales_cart_bloc_controller.h"

namespace pos {

const CartLineRules &GuestSalesCartBlocController::rules()
{
    static const CartLineRules flowRules = [] {
        CartLineRules rules;
        rules.limit = CartLineRules::GrowthLimit::batchStock;
        // With this set, a payment change settled under these rules leaves location and channel
        // alone instead of resetting them to inStore and direct.
        rules.keepsLocationAndChannel = true;
        rules.resetsChargesWhenEmpty = true;
        return rules;
    }();
    return flowRules;
}

bool GuestSalesCartBlocController::addToCart(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                                             bool quantityOverRight)
{
    return cart_lines::addToCart(rules(), item, cart, commit, quantityOverRight);
}

// Takes isSerialised in place of quantityOverRight and, unlike addToCart, gives no result back.
void GuestSalesCartBlocController::addToCartV2(const CartItemModel &item, const CartModel &cart,
                                               const CartCommit &commit, bool isSerialised)
{
    cart_lines::addToCartV2(rules(), item, cart, commit, isSerialised);
}

bool GuestSalesCartBlocController::removeFromCart(const CartItemModel &item, const CartModel &cart,
                                                  const CartCommit &commit, bool quantityOverRight)
{
    return cart_lines::removeFromCart(rules(), item, cart, commit, quantityOverRight);
}

} // namespace pos
