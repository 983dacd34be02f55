// The rules of the return flows: what may still be returned, the return reasons, the exchange lines, the discount a
// returned sale carries over and the net amount that settles a sales return.

#include "bloc/cart_bloc.h"

#include "bloc/cart_controllers/cart_return_rules.h"
#include "bloc/cart_controllers/guest_sales_return_cart_bloc_controller.h"
#include "bloc/cart_controllers/sales_return_cart_bloc_controller.h"

#include <cmath>

namespace pos {

namespace {

bool isSalesReturn(CartType cartType)
{
    return cartType == CartType::sales_return || cartType == CartType::guest_sales_return;
}

// The discount of a sales return comes from the returned sale when its first entry says so.
bool takesOriginalDiscount(const CartModel &cart)
{
    return !cart.feeOrDiscount.isEmpty() && cart.feeOrDiscount.first().original;
}

cart_returns::UnitPrice unitPrice(const std::function<double(const CartItemModel &)> &getProductSellPrice)
{
    if (getProductSellPrice)
        return getProductSellPrice;
    return [](const CartItemModel &line) { return CartBloc::getProductSellPrice(line); };
}

} // namespace

// ---- Controllers ----

double SalesReturnCartBlocController::getTotalSalesReturnDiscountUsingSalesModelAPI(
    const CartModel &cart, const std::optional<SalesModelAPI> &source,
    const std::function<double(const CartItemModel &)> &getProductSellPrice)
{
    return cart_returns::carriedCartDiscount(cart, source, unitPrice(getProductSellPrice));
}

double SalesReturnCartBlocController::getSalesReturnSingleCartItemDiscountUsingSalesModelAPI(
    const CartItemModel &line, const std::optional<SalesModelAPI> &source,
    const std::function<double(const CartItemModel &)> &getProductSellPrice)
{
    return cart_returns::carriedLineDiscount(line, source, unitPrice(getProductSellPrice));
}

double SalesReturnCartBlocController::getTotalDiscountAppliedOnOriginalSales(const std::optional<SalesModelAPI> &source)
{
    return cart_returns::originalDiscount(source);
}

bool SalesReturnCartBlocController::hasReturnItems(const CartModel &cart)
{
    return cart_returns::hasReturnItems(cart);
}

double GuestSalesReturnCartBlocController::getTotalGuestSalesReturnDiscountUsingSalesModelAPI(
    const CartModel &cart, const std::optional<SalesModelAPI> &source,
    const std::function<double(const CartItemModel &)> &getProductSellPrice)
{
    return cart_returns::carriedCartDiscount(cart, source, unitPrice(getProductSellPrice));
}

double GuestSalesReturnCartBlocController::getGuestSalesReturnSingleCartItemDiscountUsingSalesModelAPI(
    const CartItemModel &line, const std::optional<SalesModelAPI> &source,
    const std::function<double(const CartItemModel &)> &getProductSellPrice)
{
    return cart_returns::carriedLineDiscount(line, source, unitPrice(getProductSellPrice));
}

double
GuestSalesReturnCartBlocController::getTotalDiscountAppliedOnOriginalSales(const std::optional<SalesModelAPI> &source)
{
    return cart_returns::originalDiscount(source);
}

double GuestSalesReturnCartBlocController::getOriginalGuestSalesFixedDiscount(const SalesModelAPI &invoice)
{
    return cart_returns::originalFixedDiscount(invoice);
}

double GuestSalesReturnCartBlocController::getOriginalGuestSalesPercentageDiscount(const SalesModelAPI &invoice)
{
    return cart_returns::originalPercentageDiscount(invoice);
}

double GuestSalesReturnCartBlocController::getCartExchangeTotal(const CartModel &cart)
{
    return cart_returns::exchangeTotal(cart);
}

bool GuestSalesReturnCartBlocController::hasReturnItems(const CartModel &cart)
{
    return cart_returns::hasReturnItems(cart);
}

// ---- CartBloc ----

std::optional<SalesModelAPI> CartBloc::getSalesModelApiPurchaseReturnCart() const
{
    if (!m_purchaseReturnCart.hasValue())
        return std::nullopt;
    return m_purchaseReturnCart.value().invoice;
}

std::optional<SalesModelAPI> CartBloc::getSalesModelApiCustomerPurchaseReturnCart() const
{
    if (!m_customerPurchaseReturnCart.hasValue())
        return std::nullopt;
    return m_customerPurchaseReturnCart.value().invoice;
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
    if (!isSalesReturn(cartType))
        return std::nullopt;
    return cart_returns::validateExchangeLines(cart);
}

double CartBloc::getCartExchangeTotal(const CartModel &cart, CartType cartType)
{
    if (!isSalesReturn(cartType))
        return 0;
    return GuestSalesReturnCartBlocController::getCartExchangeTotal(cart);
}

bool CartBloc::cartHasReturnItems(const CartModel &cart, CartType cartType)
{
    switch (cartType) {
    case CartType::sales_return:
        return SalesReturnCartBlocController::hasReturnItems(cart);
    case CartType::guest_sales_return:
        return GuestSalesReturnCartBlocController::hasReturnItems(cart);
    default:
        return !cart.items.isEmpty();
    }
}

double CartBloc::getTotalSalesReturnDiscountUsingSalesModelAPI(const CartModel &cart) const
{
    return SalesReturnCartBlocController::getTotalSalesReturnDiscountUsingSalesModelAPI(
        cart, _getSalesModelApiFromSharedPref(), &CartBloc::getProductSellPrice);
}

double CartBloc::getTotalGuestSalesReturnDiscountUsingSalesModelAPI(const CartModel &cart) const
{
    return GuestSalesReturnCartBlocController::getTotalGuestSalesReturnDiscountUsingSalesModelAPI(
        cart, _getGuestSalesModelApiFromSharedPref(), &CartBloc::getProductSellPrice);
}

double CartBloc::getSalesReturnSingleCartItemDiscountUsingSalesModelAPI(const CartItemModel &line) const
{
    return SalesReturnCartBlocController::getSalesReturnSingleCartItemDiscountUsingSalesModelAPI(
        line, _getSalesModelApiFromSharedPref(), &CartBloc::getProductSellPrice);
}

double CartBloc::getGuestSalesReturnSingleCartItemDiscountUsingSalesModelAPI(const CartItemModel &line) const
{
    return GuestSalesReturnCartBlocController::getGuestSalesReturnSingleCartItemDiscountUsingSalesModelAPI(
        line, _getGuestSalesModelApiFromSharedPref(), &CartBloc::getProductSellPrice);
}

double CartBloc::getSalesReturnNetAmount(const CartModel &cart, CartType cartType) const
{
    if (!isSalesReturn(cartType))
        return getCartSubTotal(cart, cartType);
    const double subtotal = getCartSubTotal(cart, cartType);
    const double exchange = getCartExchangeTotal(cart, cartType);
    const double fee = getCartTotalFee(cart, cartType);
    double discount = 0;
    if (takesOriginalDiscount(cart)) {
        discount = cartType == CartType::sales_return ? getTotalSalesReturnDiscountUsingSalesModelAPI(cart)
                                                      : getTotalGuestSalesReturnDiscountUsingSalesModelAPI(cart);
    } else {
        discount = getCartTotalDiscount(cart, cartType);
    }
    return ((subtotal - discount) - exchange) + fee;
}

double CartBloc::calculateBalanceToPayOnlyForSalesReturn(const CartModel &cart) const
{
    return std::abs(getSalesReturnNetAmount(cart, CartType::sales_return)) - getTotalOfAllPaymentMethods(cart, true);
}

double CartBloc::calculateBalanceToPayOnlyForGuestSalesReturn(const CartModel &cart) const
{
    return std::abs(getSalesReturnNetAmount(cart, CartType::guest_sales_return)) -
           getTotalOfAllPaymentMethods(cart, true);
}

} // namespace pos
