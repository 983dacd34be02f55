#pragma once

#include "bloc/cart_controllers/cart_line_rules.h"

namespace pos {

// Goods pledged by a customer for a buyback, in whole units.
class BuybackCartBlocController
{
public:
    static const CartLineRules &rules();

    static void addToCart(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                          bool quantityOverRight);
    static void removeFromCart(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                               bool quantityOverRight);
};

} // namespace pos
