/*
 * Builds the cart line for one unit taken back and picks the cart and source invoice that belong
 * to a cart type, without keeping any state.
 */
#include "screen/sales_return/sales_return_lines.h"

#include "bloc/cart_bloc.h"

namespace pos {

CartItemModel returnLineFor(const SaleModel &sold, const QString &returnNote, qint64 nowMs)
{
    CartItemModel line;
    // A sold line without an id gives an empty key, the same fallback the listing uses to look the
    // line up.
    line.id = sold.id.value_or(QString());
    line.quantity = Number(1);
    line.productUnitType = sold.productUnitType;
    line.createdOn = sold.createdOn.value_or(nowMs);
    line.notes = QString();
    line.lineType = CartItemType::returnItem;
    line.sales = sold;
    line.returnNote = returnNote;
    return line;
}

ValueStreamView<CartModel> salesReturnCartStream(const CartBloc &cartBloc, CartType cartType)
{
    return cartType == CartType::guest_sales_return ? cartBloc.guestSalesReturnCart() : cartBloc.salesReturnCart();
}

std::optional<SalesModelAPI> sourceInvoiceOf(const CartBloc &cartBloc, CartType cartType)
{
    // Falls back as the cart stream does, so both describe the same flow.
    return cartType == CartType::guest_sales_return ? cartBloc.getSalesModelApiGuestSalesReturnCart()
                                                    : cartBloc.getSalesModelApiSalesReturnCart();
}

bool isSalesReturnFlow(CartType cartType)
{
    return cartType == CartType::sales_return || cartType == CartType::guest_sales_return;
}

} // namespace pos
