#include "bloc/cart_controllers/sales_cart_bloc_controller.h"

namespace pos {

const CartLineRules &SalesCartBlocController::rules()
{
    static const CartLineRules flowRules = [] {
        CartLineRules rules;
        rules.limit = CartLineRules::GrowthLimit::batchStock;
        rules.keepsLocationAndChannel = true;
        rules.removalKeepsPopulatedRecords = true;
        rules.resetsChargesWhenEmpty = true;
        return rules;
    }();
    return flowRules;
}

void SalesCartBlocController::addToCart(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                                        bool quantityOverRight)
{
    cart_lines::addToCart(rules(), item, cart, commit, quantityOverRight);
}

void SalesCartBlocController::addToCartV2(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                                          bool isSerialised)
{
    cart_lines::addToCartV2(rules(), item, cart, commit, isSerialised);
}

void SalesCartBlocController::removeFromCart(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                                             bool quantityOverRight)
{
    cart_lines::removeFromCart(rules(), item, cart, commit, quantityOverRight);
}

} // namespace pos
