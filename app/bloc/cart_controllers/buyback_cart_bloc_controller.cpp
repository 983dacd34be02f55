#include "bloc/cart_controllers/buyback_cart_bloc_controller.h"

namespace pos {

const CartLineRules &BuybackCartBlocController::rules()
{
    static const CartLineRules flowRules = [] {
        CartLineRules rules;
        rules.wholeNumbers = true;
        return rules;
    }();
    return flowRules;
}

void BuybackCartBlocController::addToCart(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                                          bool quantityOverRight)
{
    cart_lines::addToCart(rules(), item, cart, commit, quantityOverRight);
}

void BuybackCartBlocController::removeFromCart(const CartItemModel &item, const CartModel &cart,
                                               const CartCommit &commit, bool quantityOverRight)
{
    cart_lines::removeFromCart(rules(), item, cart, commit, quantityOverRight);
}

} // namespace pos
