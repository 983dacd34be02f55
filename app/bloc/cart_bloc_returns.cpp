// The rules of the return flows: what may still be returned, the return reasons, the exchange lines, the discount a
// returned sale carries over and the net amount that settles a sales return.

#include "bloc/cart_bloc.h"

#include "bloc/cart_controllers/cart_return_rules.h"
#include "bloc/cart_flow.h"

#include <cmath>

namespace pos {

namespace {

// The discount of a sales return comes from the returned sale when its first entry says so.
bool takesOriginalDiscount(const CartModel &cart)
{
    // The empty check must come first, since first() needs at least one entry. Later entries are
    // not asked, so the first one decides for the whole cart.
    return !cart.feeOrDiscount.isEmpty() && cart.feeOrDiscount.first().original;
}

} // namespace

// ---- CartBloc ----

std::optional<SalesModelAPI> CartBloc::sourceInvoice(CartType cartType) const
{
    // The two sales return flows keep their source invoice in streams of their own, while flows
    // marked cart carry it inside the cart and go on below the switch. A new kind of source needs
    // its own case here, or it would be read from the cart.
    switch (cartFlow(cartType).source) {
    case CartFlow::SourceInvoice::none:
        return std::nullopt;
    case CartFlow::SourceInvoice::salesReturnStream:
        return _getSalesModelApiFromSharedPref();
    case CartFlow::SourceInvoice::guestSalesReturnStream:
        return _getGuestSalesModelApiFromSharedPref();
    case CartFlow::SourceInvoice::cart:
        break;
    }
    // A stream that has not yet received a cart has no value to read, so this guard must stay
    // ahead of the value() call.
    if (!stream(cartType).hasValue())
        return std::nullopt;
    return stream(cartType).value().invoice;
}

std::optional<SalesModelAPI> CartBloc::getSalesModelApiPurchaseReturnCart() const
{
    return sourceInvoice(CartType::purchase_return);
}

std::optional<SalesModelAPI> CartBloc::getSalesModelApiCustomerPurchaseReturnCart() const
{
    return sourceInvoice(CartType::customer_purchase_return);
}

std::optional<SalesModelAPI> CartBloc::_getSalesModelApiFromSharedPref() const
{
    if (!m_salesModelApiSalesReturnCart.hasValue())
        return std::nullopt;
    return m_salesModelApiSalesReturnCart.value();
}

std::optional<SalesModelAPI> CartBloc::_getGuestSalesModelApiFromSharedPref() const
{
    if (!m_salesModelApiGuestSalesReturnCart.hasValue())
        return std::nullopt;
    return m_salesModelApiGuestSalesReturnCart.value();
}

bool CartBloc::canReturnThisSales(const CartModel &cart, const SaleModel &line)
{
    // A line without an id is asked for under an empty string, so the optional is not read while
    // empty. The quantities sold and already returned come from the posted line, the cart supplies
    // what is being returned now.
    return cart_returns::canReturnOneMore(cart, line.id.value_or(QString()), line.quantitySold, line.quantityReturned);
}

bool CartBloc::canReturnThisPurchase(const CartModel &cart, const PurchaseModel &line)
{
    return cart_returns::canReturnOneMore(cart, line.id.value_or(QString()), line.quantitySold, line.quantityReturned);
}

bool CartBloc::collectSalesReturnNote(const CartModel &cart, const SaleModel &line)
{
    return cart_returns::collectReturnNote(cart, line.id.value_or(QString()));
}

bool CartBloc::collectPurchaseReturnNote(const CartModel &cart, const PurchaseModel &line)
{
    return cart_returns::collectReturnNote(cart, line.id.value_or(QString()));
}

std::optional<QString> CartBloc::validateSalesReturnCart(const CartModel &cart, CartType cartType)
{
    // Other flows get no message and their lines are not looked at, so a caller may ask for any
    // cart type without testing the flow first.
    if (!cartFlow(cartType).isSalesReturn())
        return std::nullopt;
    return cart_returns::validateExchangeLines(cart);
}

double CartBloc::getCartExchangeTotal(const CartModel &cart, CartType cartType)
{
    if (!cartFlow(cartType).isSalesReturn())
        return 0;
    return cart_returns::exchangeTotal(cart);
}

bool CartBloc::cartHasReturnItems(const CartModel &cart, CartType cartType)
{
    // Outside the sales returns every line counts, so a filled cart is enough. A sales return can
    // also hold exchange lines, which is why its lines go through the rule instead.
    if (!cartFlow(cartType).isSalesReturn())
        return !cart.items.isEmpty();
    return cart_returns::hasReturnItems(cart);
}

double CartBloc::carriedReturnDiscount(const CartModel &cart, CartType cartType) const
{
    // The cart type picks the source invoice, so asking with the wrong one would measure the cart
    // against another sale. The price function is handed over so that the rule prices lines the
    // same way as the rest of the bloc.
    return cart_returns::carriedCartDiscount(cart, sourceInvoice(cartType), &CartBloc::getProductSellPrice);
}

double CartBloc::getTotalSalesReturnDiscountUsingSalesModelAPI(const CartModel &cart) const
{
    return carriedReturnDiscount(cart, CartType::sales_return);
}

double CartBloc::getTotalGuestSalesReturnDiscountUsingSalesModelAPI(const CartModel &cart) const
{
    return carriedReturnDiscount(cart, CartType::guest_sales_return);
}

double CartBloc::getSalesReturnSingleCartItemDiscountUsingSalesModelAPI(const CartItemModel &line) const
{
    return cart_returns::carriedLineDiscount(line, sourceInvoice(CartType::sales_return),
                                             &CartBloc::getProductSellPrice);
}

double CartBloc::getGuestSalesReturnSingleCartItemDiscountUsingSalesModelAPI(const CartItemModel &line) const
{
    return cart_returns::carriedLineDiscount(line, sourceInvoice(CartType::guest_sales_return),
                                             &CartBloc::getProductSellPrice);
}

// Positive when the returned goods outweigh the exchange, negative when the customer takes more
// than is brought back. A subtotal of 100 with a discount of 10, an exchange of 30 and a fee of 5
// gives 65; with an exchange of 120 it gives -25. Flows other than the sales returns get their
// plain subtotal, without charges.
double CartBloc::getSalesReturnNetAmount(const CartModel &cart, CartType cartType) const
{
    if (!cartFlow(cartType).isSalesReturn())
        return getCartSubTotal(cart, cartType);
    const double subtotal = getCartSubTotal(cart, cartType);
    const double exchange = getCartExchangeTotal(cart, cartType);
    const double fee = getCartTotalFee(cart, cartType);
    // One source or the other, not both: adding the cart's own discount to the one carried from
    // the sale would reduce the return twice.
    const double discount =
        takesOriginalDiscount(cart) ? carriedReturnDiscount(cart, cartType) : getCartTotalDiscount(cart, cartType);
    return ((subtotal - discount) - exchange) + fee;
}

// Works on sizes, not signs, so the same figure serves money going out and money coming in. A net
// of -25 with an entry of 20 leaves 5, and so does a net of 25. The result turns negative once the
// entries exceed the net amount. Other flows get 0 here and settle through calculateBalaceToPay.
double CartBloc::calculateBalanceToPayForSalesReturn(const CartModel &cart, CartType cartType) const
{
    if (!cartFlow(cartType).isSalesReturn())
        return 0;
    return std::abs(getSalesReturnNetAmount(cart, cartType)) - getTotalOfAllPaymentMethods(cart, true);
}

double CartBloc::calculateBalanceToPayOnlyForSalesReturn(const CartModel &cart) const
{
    return calculateBalanceToPayForSalesReturn(cart, CartType::sales_return);
}

double CartBloc::calculateBalanceToPayOnlyForGuestSalesReturn(const CartModel &cart) const
{
    return calculateBalanceToPayForSalesReturn(cart, CartType::guest_sales_return);
}

} // namespace pos
