// The figures of a cart: subtotals per flow, discount and fee totals, the balance to pay, line values, the VAT held
// in cost prices and the price texts. Each is computed from the cart value it is given, nothing is kept.

#include "bloc/cart_bloc.h"

#include "bloc/cart_bloc_checkout.h"

#include "bloc/cart_controllers/buyback_cart_bloc_controller.h"
#include "bloc/cart_controllers/cart_totals_rules.h"
#include "bloc/cart_controllers/customer_purchase_cart_bloc_controller.h"
#include "bloc/cart_controllers/customer_purchase_return_cart_bloc_controller.h"
#include "bloc/cart_controllers/guest_sales_cart_bloc_controller.h"
#include "bloc/cart_controllers/guest_sales_return_cart_bloc_controller.h"
#include "bloc/cart_controllers/job_cart_bloc_controller.h"
#include "bloc/cart_controllers/purchase_cart_bloc_controller.h"
#include "bloc/cart_controllers/purchase_return_cart_bloc_controller.h"
#include "bloc/cart_controllers/saleback_cart_bloc_controller.h"
#include "bloc/cart_controllers/sales_cart_bloc_controller.h"
#include "bloc/cart_controllers/sales_return_cart_bloc_controller.h"
#include "model/store.h"
#include "util/helper.h"
#include "util/money.h"

namespace pos {

using cart_totals::LineValue;

// ---- Controllers ----

double GuestSalesCartBlocController::getCartSubTotal(const CartModel &cart)
{
    return cart_totals::subTotal(cart, LineValue::sellPrice);
}

double SalesCartBlocController::getCartSubTotal(const CartModel &cart)
{
    return cart_totals::subTotal(cart, LineValue::sellPrice);
}

double JobCartBlocController::getCartSubTotal(const CartModel &cart)
{
    return cart_totals::subTotal(cart, LineValue::sellPrice);
}

double CustomerPurchaseCartBlocController::getCartSubTotal(const CartModel &cart)
{
    return cart_totals::subTotal(cart, LineValue::costPrice);
}

double PurchaseCartBlocController::getCartSubTotal(const CartModel &cart)
{
    return cart_totals::subTotal(cart, LineValue::costPrice);
}

double BuybackCartBlocController::getCartSubTotal(const CartModel &cart)
{
    return cart_totals::subTotal(cart, LineValue::costPrice);
}

double CustomerPurchaseReturnCartBlocController::getCartSubTotal(const CartModel &cart)
{
    return cart_totals::subTotal(cart, LineValue::purchaseCost);
}

double PurchaseReturnCartBlocController::getCartSubTotal(const CartModel &cart)
{
    return cart_totals::subTotal(cart, LineValue::purchaseCost);
}

double SalebackCartBlocController::getCartSubTotal(const CartModel &cart)
{
    return cart_totals::subTotal(cart, LineValue::purchaseCost);
}

double GuestSalesReturnCartBlocController::getCartSubTotal(const CartModel &cart)
{
    return cart_totals::subTotal(cart, LineValue::soldValue);
}

double SalesReturnCartBlocController::getCartSubTotal(const CartModel &cart)
{
    return cart_totals::subTotal(cart, LineValue::soldValue);
}

// The sales flows count the products' own discounts with the fixed entries.
double GuestSalesCartBlocController::getCartTotalFixedDiscount(const CartModel &cart)
{
    return cart_totals::fixedEntries(cart, DiscountFeeType::discount) + cart_totals::productDiscount(cart);
}

double SalesCartBlocController::getCartTotalFixedDiscount(const CartModel &cart)
{
    return cart_totals::fixedEntries(cart, DiscountFeeType::discount) + cart_totals::productDiscount(cart);
}

double GuestSalesReturnCartBlocController::getCartTotalFixedDiscount(const CartModel &cart)
{
    return cart_totals::fixedEntries(cart, DiscountFeeType::discount);
}

double GuestSalesCartBlocController::getCartTotalFixedFee(const CartModel &cart)
{
    return cart_totals::fixedEntries(cart, DiscountFeeType::fee);
}

#define POS_CHARGE_TOTALS(Controller, value, fixedDiscount)                                                            \
    double Controller::getCartTotalPercentageDiscount(const CartModel &cart)                                           \
    {                                                                                                                  \
        return cart_totals::percentageEntries(cart, DiscountFeeType::discount, value);                                 \
    }                                                                                                                  \
    double Controller::getCartTotalDiscount(const CartModel &cart)                                                     \
    {                                                                                                                  \
        return fixedDiscount(cart) + getCartTotalPercentageDiscount(cart);                                             \
    }                                                                                                                  \
    double Controller::getCartTotalPercentageFee(const CartModel &cart)                                                \
    {                                                                                                                  \
        return cart_totals::percentageEntries(cart, DiscountFeeType::fee, value);                                      \
    }                                                                                                                  \
    double Controller::getCartTotalFee(const CartModel &cart)                                                          \
    {                                                                                                                  \
        return GuestSalesCartBlocController::getCartTotalFixedFee(cart) + getCartTotalPercentageFee(cart);             \
    }

POS_CHARGE_TOTALS(GuestSalesCartBlocController, LineValue::sellPrice, getCartTotalFixedDiscount)
POS_CHARGE_TOTALS(SalesCartBlocController, LineValue::sellPrice, getCartTotalFixedDiscount)
POS_CHARGE_TOTALS(JobCartBlocController, LineValue::sellPrice,
                  GuestSalesReturnCartBlocController::getCartTotalFixedDiscount)
POS_CHARGE_TOTALS(GuestSalesReturnCartBlocController, LineValue::soldValue, getCartTotalFixedDiscount)
POS_CHARGE_TOTALS(SalesReturnCartBlocController, LineValue::soldValue,
                  GuestSalesReturnCartBlocController::getCartTotalFixedDiscount)

#undef POS_CHARGE_TOTALS

// ---- CartBloc ----

double CartBloc::getCartSubTotal(const CartModel &cart, CartType cartType)
{
    switch (cartType) {
    case CartType::guest_sales:
        return GuestSalesCartBlocController::getCartSubTotal(cart);
    case CartType::guest_sales_return:
        return GuestSalesReturnCartBlocController::getCartSubTotal(cart);
    case CartType::sales:
        return SalesCartBlocController::getCartSubTotal(cart);
    case CartType::sales_return:
        return SalesReturnCartBlocController::getCartSubTotal(cart);
    case CartType::customer_purchase:
        return CustomerPurchaseCartBlocController::getCartSubTotal(cart);
    case CartType::customer_purchase_return:
        return CustomerPurchaseReturnCartBlocController::getCartSubTotal(cart);
    case CartType::purchase:
        return PurchaseCartBlocController::getCartSubTotal(cart);
    case CartType::purchase_return:
        return PurchaseReturnCartBlocController::getCartSubTotal(cart);
    case CartType::buyback:
        return BuybackCartBlocController::getCartSubTotal(cart);
    case CartType::saleback:
        return SalebackCartBlocController::getCartSubTotal(cart);
    case CartType::job:
        return JobCartBlocController::getCartSubTotal(cart);
    }
    return 0;
}

double CartBloc::getCartTotalDiscount(const CartModel &cart, CartType cartType)
{
    switch (cartType) {
    case CartType::guest_sales:
        return GuestSalesCartBlocController::getCartTotalDiscount(cart);
    case CartType::guest_sales_return:
        return GuestSalesReturnCartBlocController::getCartTotalDiscount(cart);
    case CartType::sales:
        return SalesCartBlocController::getCartTotalDiscount(cart);
    case CartType::sales_return:
        return SalesReturnCartBlocController::getCartTotalDiscount(cart);
    case CartType::job:
        return JobCartBlocController::getCartTotalDiscount(cart);
    default:
        return 0;
    }
}

double CartBloc::getCartTotalFee(const CartModel &cart, CartType cartType)
{
    switch (cartType) {
    case CartType::guest_sales:
        return GuestSalesCartBlocController::getCartTotalFee(cart);
    case CartType::guest_sales_return:
        return GuestSalesReturnCartBlocController::getCartTotalFee(cart);
    case CartType::sales:
        return SalesCartBlocController::getCartTotalFee(cart);
    case CartType::sales_return:
        return SalesReturnCartBlocController::getCartTotalFee(cart);
    case CartType::job:
        return JobCartBlocController::getCartTotalFee(cart);
    default:
        return 0;
    }
}

double getCartPaymentTotal(const CartModel &cart, CartType cartType)
{
    switch (cartType) {
    case CartType::guest_sales:
    case CartType::sales:
    case CartType::job:
        // The job takes its offers too: the customer pays the total the billing panel showed.
        return ((CartBloc::getCartSubTotal(cart, cartType) - CartBloc::getCartTotalDiscount(cart, cartType)) -
                CartBloc::sumAppliedOffersAmount(cart)) +
               CartBloc::getCartTotalFee(cart, cartType);
    case CartType::customer_purchase:
    case CartType::customer_purchase_return:
    case CartType::purchase:
    case CartType::purchase_return:
    case CartType::buyback:
        return CartBloc::getCartSubTotal(cart, cartType);
    case CartType::guest_sales_return:
    case CartType::sales_return:
    case CartType::saleback:
        return 0;
    }
    return 0;
}

double CartBloc::calculateBalaceToPay(const CartModel &cart, CartType cartType)
{
    // The returns and saleback settle through their own figures: nothing is due here whatever is entered.
    if (cartType == CartType::sales_return || cartType == CartType::guest_sales_return ||
        cartType == CartType::saleback)
        return 0;
    return getCartPaymentTotal(cart, cartType) - getTotalOfAllPaymentMethods(cart);
}

double CartBloc::getCartFinalTotal(const CartModel &cart)
{
    // The status is not shown here, but reading it checks that the cart holds its buyback invoice.
    (void)getBuybackStatus(cart);
    return SalebackCartBlocController::getCartSubTotal(cart) + getBuybackCommission(cart, false);
}

namespace {

double unitCost(const CartItemModel &line)
{
    if (line.productBatch)
        return line.productBatch->costPrice;
    if (line.product)
        return line.product->costPrice;
    if (line.purchase)
        return line.purchase->costPrice;
    if (line.sales)
        return line.sales->costPrice;
    return 0;
}

double vatRate(const CartItemModel &line)
{
    if (line.productBatch)
        return line.productBatch->vat;
    if (line.purchase)
        return line.purchase->vat;
    if (line.sales)
        return line.sales->vat;
    return 0;
}

} // namespace

double CartBloc::getProductSellPrice(const CartItemModel &cartItemModel)
{
    if (cartItemModel.productBatch)
        return cartItemModel.productBatch->price;
    if (cartItemModel.product)
        return cartItemModel.product->price;
    if (cartItemModel.purchase)
        return cartItemModel.purchase->price;
    if (cartItemModel.sales)
        return cartItemModel.sales->soldValue;
    return 0;
}

double CartBloc::getProductTotalSellPrice(const CartItemModel &line)
{
    return getProductSellPrice(line) * line.quantity.toDouble();
}

double CartBloc::getProductCostPriceBeforeTax(const CartItemModel &line)
{
    const double cost = unitCost(line);
    const double rate = vatRate(line);
    return rate > 0 ? cost / (rate / 100 + 1) : cost;
}

double CartBloc::getProductVatAmount(const CartItemModel &line)
{
    return unitCost(line) - getProductCostPriceBeforeTax(line);
}

double CartBloc::getProductTotalVatAmount(const CartItemModel &line)
{
    return getProductVatAmount(line) * line.quantity.toDouble();
}

double CartBloc::getProductTotalCostPriceBeforeTax(const CartItemModel &line)
{
    return getProductCostPriceBeforeTax(line) * line.quantity.toDouble();
}

double CartBloc::getCartTotalVat(const CartModel &cart)
{
    double sum = 0;
    for (const auto &[key, line] : cart.items)
        sum += getProductTotalVatAmount(line);
    return sum;
}

double CartBloc::getCartTotalBeforeTax(const CartModel &cart)
{
    double sum = 0;
    for (const auto &[key, line] : cart.items)
        sum += getProductTotalCostPriceBeforeTax(line);
    return sum;
}

double CartBloc::getPriceWithStoreDecimal(double amount, const StoreModel &store)
{
    return roundMoney(amount, store.decimal);
}

QString CartBloc::getPriceWithCurrencySymbolAndFloatDigit(double amount, const StoreModel &store)
{
    return store.currencySymbol + moneyText(amount, store.decimal);
}

QString CartBloc::getPriceWithWesternNumberingCurrencySymbolFloatingDigit(double amount, const StoreModel &store)
{
    return store.currencySymbol + westerNumberFormat(moneyDecimals(store.decimal), amount);
}

} // namespace pos
