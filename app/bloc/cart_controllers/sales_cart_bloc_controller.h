#pragma once

#include "bloc/cart_controllers/cart_line_rules.h"

namespace pos {

// The sale to a customer: the store's automatic offers apply.
class SalesCartBlocController
{
public:
    static const CartLineRules &rules();

    static void addToCart(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                          bool quantityOverRight);
    static void addToCartV2(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                            bool isSerialised);
    static void removeFromCart(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                               bool quantityOverRight);
};

} // namespace pos
