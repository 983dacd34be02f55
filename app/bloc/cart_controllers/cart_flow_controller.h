#pragma once

// A flow's controller as a view of its row: the figures and entry operations of CartBloc for one flow, under the
// names the flow's callers use. CartBloc itself reads the row; these serve code that holds one flow's cart and
// nothing else (a slip, a flow's own panels).

#include "bloc/cart_flow_rules.h"

namespace pos {

template<CartType Type>
class CartFlowController
{
public:
    static const CartFlow &flow() { return cartFlow(Type); }
    static const CartLineRules &rules() { return flow().lines; }

    static double getCartSubTotal(const CartModel &cart) { return cart_flow_rules::subTotal(flow(), cart); }
    static double getCartTotalDiscount(const CartModel &cart) { return cart_flow_rules::totalDiscount(flow(), cart); }
    static double getCartTotalFixedDiscount(const CartModel &cart)
    {
        return cart_flow_rules::fixedDiscount(flow(), cart);
    }
    static double getCartTotalPercentageDiscount(const CartModel &cart)
    {
        return cart_flow_rules::percentageDiscount(flow(), cart);
    }
    static double getCartTotalFee(const CartModel &cart) { return cart_flow_rules::totalFee(flow(), cart); }
    static double getCartTotalPercentageFee(const CartModel &cart)
    {
        return cart_flow_rules::percentageFee(flow(), cart);
    }

    // The entry replaces every entry of its kind; confirmed as the flow confirms entries.
    static void addDiscountFee(const CartModel &cart, const CartCommit &commit, const FeeOrDiscountModel &entry,
                               bool showToast = true)
    {
        cart_flow_rules::addEntry(flow(), cart, commit, entry, showToast);
    }
};

} // namespace pos
