#pragma once

// A flow's controller as a view of its row: the figures and entry operation of CartBloc for one flow, under the
// names the flow's callers use. CartBloc itself reads the row; these serve code that holds one flow's cart and
// nothing else (a slip, a flow's own tests). Defined in bloc/cart_flow_controllers.cpp for the flows that have one.

#include "bloc/cart_controllers/cart_line_rules.h"
#include "util/enum/enums.h"

namespace pos {

struct CartFlow;

template<CartType Type>
class CartFlowController
{
public:
    static const CartFlow &flow();
    static const CartLineRules &rules();

    static double getCartSubTotal(const CartModel &cart);
    static double getCartTotalDiscount(const CartModel &cart);
    // The fixed entries, with the products' own discounts where the flow counts them.
    static double getCartTotalFixedDiscount(const CartModel &cart);
    static double getCartTotalPercentageDiscount(const CartModel &cart);
    static double getCartTotalFee(const CartModel &cart);
    static double getCartTotalPercentageFee(const CartModel &cart);

    // The entry replaces every entry of its kind; confirmed as the flow confirms entries.
    static void addDiscountFee(const CartModel &cart, const CartCommit &commit, const FeeOrDiscountModel &entry,
                               bool showToast = true);
};

extern template class CartFlowController<CartType::guest_sales>;
extern template class CartFlowController<CartType::guest_sales_return>;
extern template class CartFlowController<CartType::sales>;
extern template class CartFlowController<CartType::sales_return>;
extern template class CartFlowController<CartType::saleback>;

} // namespace pos
