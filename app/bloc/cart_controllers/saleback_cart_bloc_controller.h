#pragma once

#include "bloc/cart_controllers/cart_line_rules.h"

namespace pos {

// Pledged goods sold back to their customer, in whole units, never more than is left of the pledge.
class SalebackCartBlocController
{
public:
    static const CartLineRules &rules();

    static void addToCart(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                          bool quantityOverRight);
    static void removeFromCart(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                               bool quantityOverRight);
};

} // namespace pos
