#pragma once

#include "bloc/cart_controllers/cart_line_rules.h"

namespace pos {

// Stock sent back to its supplier, in whole units; lines keyed by the purchase line's id.
class PurchaseReturnCartBlocController
{
public:
    static const CartLineRules &rules();

    static void addToCart(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                          bool quantityOverRight);
    static void removeFromCart(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                               bool quantityOverRight);
};

} // namespace pos
