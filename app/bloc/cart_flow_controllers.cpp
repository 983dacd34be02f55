/*
 * Binds the shared cart rules to one cart type at compile time. flow() looks up the row for the
 * template argument, and the figures and addDiscountFee() pass that row, with the caller's cart,
 * to cart_flow_rules, where the work is done. Nothing is stored between calls here, so a result
 * follows from the row and the cart passed in.
 */
#include "bloc/cart_controllers/cart_flow_controller.h"

#include "bloc/cart_flow_rules.h"

namespace pos {

template<CartType Type>
const CartFlow &CartFlowController<Type>::flow()
{
    return cartFlow(Type);
}

template<CartType Type>
const CartLineRules &CartFlowController<Type>::rules()
{
    // Read from the same row the figures use, so line rules and totals can't follow different cart
    // types.
    return flow().lines;
}

template<CartType Type>
double CartFlowController<Type>::getCartSubTotal(const CartModel &cart)
{
    return cart_flow_rules::subTotal(flow(), cart);
}

template<CartType Type>
double CartFlowController<Type>::getCartTotalDiscount(const CartModel &cart)
{
    return cart_flow_rules::totalDiscount(flow(), cart);
}

template<CartType Type>
double CartFlowController<Type>::getCartTotalFixedDiscount(const CartModel &cart)
{
    return cart_flow_rules::fixedDiscount(flow(), cart);
}

template<CartType Type>
double CartFlowController<Type>::getCartTotalPercentageDiscount(const CartModel &cart)
{
    return cart_flow_rules::percentageDiscount(flow(), cart);
}

template<CartType Type>
double CartFlowController<Type>::getCartTotalFee(const CartModel &cart)
{
    return cart_flow_rules::totalFee(flow(), cart);
}

template<CartType Type>
double CartFlowController<Type>::getCartTotalPercentageFee(const CartModel &cart)
{
    return cart_flow_rules::percentageFee(flow(), cart);
}

template<CartType Type>
void CartFlowController<Type>::addDiscountFee(const CartModel &cart, const CartCommit &commit,
                                              const FeeOrDiscountModel &entry, bool showToast)
{
    cart_flow_rules::addEntry(flow(), cart, commit, entry, showToast);
}

// The member definitions live in this source file, so other sources can link only the types
// instantiated here. A further cart type needs its own line, or calls to its controller end in
// undefined symbols.
template class CartFlowController<CartType::guest_sales>;
template class CartFlowController<CartType::guest_sales_return>;
template class CartFlowController<CartType::sales>;
template class CartFlowController<CartType::sales_return>;
template class CartFlowController<CartType::saleback>;

} // namespace pos
