#pragma once

#include "bloc/cart_controllers/cart_line_rules.h"

namespace pos {

// A walk-in customer's return against a posted sale; lines keyed by the sold line's id.
class GuestSalesReturnCartBlocController
{
public:
    static const CartLineRules &rules();

    static void addToCart(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                          bool quantityOverRight);
    static void removeFromCart(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                               bool quantityOverRight);
};

} // namespace pos
