// The figures of a cart: subtotals per flow, discount and fee totals, the balance to pay, line values, the VAT held
// in cost prices and the price texts. Each is computed from the cart value it is given, nothing is kept.

#include "bloc/cart_bloc.h"

#include "bloc/cart_bloc_checkout.h"

#include "bloc/cart_controllers/cart_totals_rules.h"
#include "bloc/cart_flow_rules.h"
#include "model/store.h"
#include "util/helper.h"
#include "util/money.h"

namespace pos {

// ---- By the flow's row ----

double cart_flow_rules::subTotal(const CartFlow &flow, const CartModel &cart)
{
    // The flow's lineValue decides which value of a line is summed, so the same cart can give
    // different subtotals under different flows.
    return cart_totals::subTotal(cart, flow.lineValue);
}

double cart_flow_rules::fixedDiscount(const CartFlow &flow, const CartModel &cart)
{
    // Only the last case adds the products' own discounts to the entries. A flow without charges
    // gives 0 even when the cart still holds entries.
    switch (flow.charges) {
    case CartFlow::Charges::none:
        return 0;
    case CartFlow::Charges::entries:
        return cart_totals::fixedEntries(cart, DiscountFeeType::discount);
    case CartFlow::Charges::entriesAndProductDiscount:
        return cart_totals::fixedEntries(cart, DiscountFeeType::discount) + cart_totals::productDiscount(cart);
    }
    // Reached only by a value outside the cases above; each of them returns.
    return 0;
}

double cart_flow_rules::percentageDiscount(const CartFlow &flow, const CartModel &cart)
{
    if (flow.charges == CartFlow::Charges::none)
        return 0;
    // Takes the same lineValue as subTotal. Passing another one would work out the percentage on
    // values the subtotal does not show.
    return cart_totals::percentageEntries(cart, DiscountFeeType::discount, flow.lineValue);
}

double cart_flow_rules::totalDiscount(const CartFlow &flow, const CartModel &cart)
{
    return fixedDiscount(flow, cart) + percentageDiscount(flow, cart);
}

double cart_flow_rules::fixedFee(const CartFlow &flow, const CartModel &cart)
{
    if (flow.charges == CartFlow::Charges::none)
        return 0;
    // No switch is needed as in fixedDiscount: product discounts do not touch the fees, so both
    // charging kinds read the same entries.
    return cart_totals::fixedEntries(cart, DiscountFeeType::fee);
}

double cart_flow_rules::percentageFee(const CartFlow &flow, const CartModel &cart)
{
    if (flow.charges == CartFlow::Charges::none)
        return 0;
    return cart_totals::percentageEntries(cart, DiscountFeeType::fee, flow.lineValue);
}

double cart_flow_rules::totalFee(const CartFlow &flow, const CartModel &cart)
{
    return fixedFee(flow, cart) + percentageFee(flow, cart);
}

// A subtotal of 200 with discounts of 20, offers of 10 and a fee of 5 gives 175. Nothing holds the
// result at zero, so discounts and offers above the subtotal plus fee make it negative.
double cart_flow_rules::paymentDue(const CartFlow &flow, const CartModel &cart)
{
    switch (flow.due) {
    case CartFlow::PaymentDue::chargesAndOffers:
        return ((subTotal(flow, cart) - totalDiscount(flow, cart)) - CartBloc::sumAppliedOffersAmount(cart)) +
               totalFee(flow, cart);
    // Charges and offers do not count for these flows, even if the cart holds some.
    case CartFlow::PaymentDue::subtotal:
        return subTotal(flow, cart);
    case CartFlow::PaymentDue::ownRules:
        return 0;
    }
    return 0;
}

// ---- CartBloc ----

double CartBloc::getCartSubTotal(const CartModel &cart, CartType cartType)
{
    return cart_flow_rules::subTotal(cartFlow(cartType), cart);
}

double CartBloc::getCartTotalDiscount(const CartModel &cart, CartType cartType)
{
    return cart_flow_rules::totalDiscount(cartFlow(cartType), cart);
}

double CartBloc::getCartTotalFee(const CartModel &cart, CartType cartType)
{
    return cart_flow_rules::totalFee(cartFlow(cartType), cart);
}

double getCartPaymentTotal(const CartModel &cart, CartType cartType)
{
    return cart_flow_rules::paymentDue(cartFlow(cartType), cart);
}

double CartBloc::calculateBalaceToPay(const CartModel &cart, CartType cartType)
{
    // The returns and saleback settle through their own figures: nothing is due here whatever is entered.
    if (cartFlow(cartType).due == CartFlow::PaymentDue::ownRules)
        return 0;
    // Payments are summed with their sign here. With 175 due and 200 entered the balance is -25,
    // which is the amount overpaid. Without the return above, a flow with its own rules would show
    // its payments as a negative balance, since its payment due is 0.
    return getCartPaymentTotal(cart, cartType) - getTotalOfAllPaymentMethods(cart);
}

double CartBloc::getCartFinalTotal(const CartModel &cart)
{
    // The status is not shown here, but reading it checks that the cart holds its buyback invoice.
    (void)getBuybackStatus(cart);
    return getCartSubTotal(cart, CartType::saleback) + getBuybackCommission(cart, false);
}

namespace {

// The first record present wins, so the order of the checks matters: a line with both a batch and
// a product takes the batch's cost. getProductSellPrice goes through the records in the same
// order, which keeps cost and price on the same record.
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

// The product is not asked for a rate, so a line that holds only a product gets 0 and its whole
// cost counts as before tax.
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
    // A posted sale gives its sold value instead of a list price. It is used as the value of one
    // unit, because getProductTotalSellPrice multiplies it by the quantity.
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
    // The cost price includes the VAT, so the tax is divided out, not subtracted as a percentage:
    // 120 at a rate of 20 gives 120 / 1.2 = 100. A rate of zero or below leaves the cost as it is.
    return rate > 0 ? cost / (rate / 100 + 1) : cost;
}

double CartBloc::getProductVatAmount(const CartItemModel &line)
{
    // Taken as the difference, so that both parts add up to the cost again: 120 - 100 = 20.
    // Without a rate it is 0.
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

// Sums unrounded line figures; rounding belongs to the price functions below. Three units costing
// 120 at a rate of 20 add 60 here and 300 in getCartTotalBeforeTax, together the full cost of 360.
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
    // Gives a number for further use, while the two functions below give text for display.
    return roundMoney(amount, store.decimal);
}

QString CartBloc::getPriceWithCurrencySymbolAndFloatDigit(double amount, const StoreModel &store)
{
    // The symbol goes straight in front of the amount, with no space added here.
    return store.currencySymbol + moneyText(amount, store.decimal);
}

QString CartBloc::getPriceWithWesternNumberingCurrencySymbolFloatingDigit(double amount, const StoreModel &store)
{
    // The formatter wants a count of decimals, so the store's setting goes through moneyDecimals
    // first.
    return store.currencySymbol + westerNumberFormat(moneyDecimals(store.decimal), amount);
}

} // namespace pos
