/*
 * Keeps the purchase, sell, tax and margin texts of a batch in step. initialFill sets the
 * decimals, commission and flow that the later reactions depend on, so it comes first. Each
 * reaction stores the typed text, reads it as a number and rewrites the values that follow from it
 * through fmt.
 */
#include "widget/create_product_batch/batch_price_calculator.h"

#include "model/product/product_model.h"
#include "model/store.h"
#include "util/helper.h"
#include "util/money.h"

#include <cmath>

namespace pos {

QString BatchPriceCalculator::fmt(double x) const
{
    // A rounding that lands on -0 shows as 0.
    QString text = moneyText(x, m_decimals);
    // Reading the rounded text back tells -0.00, which loses its sign, from -0.01, which keeps it.
    if (text.startsWith(QLatin1Char('-')) && convertToDouble(text) == 0)
        text.remove(0, 1);
    return text;
}

double BatchPriceCalculator::rate() const
{
    return convertToDouble(taxRate);
}

double BatchPriceCalculator::net(double x) const
{
    const double r = rate();
    // Takes the tax out of an after-tax amount: 121 at a rate of 21 gives 100.
    return r != 0 ? x / (1 + r / 100) : x;
}

double BatchPriceCalculator::gross(double x) const
{
    return x * (rate() / 100 + 1);
}

void BatchPriceCalculator::initialFill(const ProductModel &product, const StoreModel &store, CartType cartType)
{
    // Set before the first fmt call, which rounds to it; a negative setting counts as 0 decimals.
    m_decimals = std::max(0, store.decimal);
    m_commission = store.buyBackCommissionRate;
    m_cartType = cartType;
    const double cost = product.costPrice;
    const double price = product.price;
    const double r0 = isBuyback() ? 0.0 : product.vat;
    // The commission is a percentage of the cost: 200 at 10 gives a saleback of 220.
    const double saleBack = cost + m_commission * cost / 100;
    purchaseAfterTax = fmt(cost);
    purchaseBeforeTax = fmt(r0 != 0 ? cost / (1 + r0 / 100) : cost);
    taxRate = fmt(r0);
    buyBackPrice = fmt(cost);
    saleBackPrice = fmt(saleBack);
    marginCost = fmt(cost);
    // What the page would send is what it shows: the saleback in buyback, the product's price elsewhere.
    sellAfterTax = isBuyback() ? fmt(saleBack) : fmt(price);
    marginSell = sellAfterTax;
}

void BatchPriceCalculator::_recalculatePurchaseFromBefore(double x, bool updateBeforeText)
{
    purchaseAfterTax = fmt(gross(x));
    marginCost = purchaseAfterTax;
    // The before-tax text is left alone while the user types in it, since rewriting 1. as 1.00
    // would disturb the typing.
    if (updateBeforeText)
        purchaseBeforeTax = fmt(x);
}

void BatchPriceCalculator::_recalculatePurchaseFromAfter(double x)
{
    purchaseAfterTax = fmt(x);
    purchaseBeforeTax = fmt(net(x));
    marginCost = fmt(x);
}

void BatchPriceCalculator::_recalculateSalesFromAfter(double x, bool updateAfterText, bool updateSellingPrice)
{
    if (updateAfterText)
        sellAfterTax = fmt(x);
    if (updateSellingPrice)
        marginSell = fmt(x);
}

void BatchPriceCalculator::_handleVatChange()
{
    // A new rate keeps the before-tax price and moves the after-tax one: 100 goes from 121 to 110
    // when the rate drops from 21 to 10. The sell price is already after tax and stays.
    _recalculatePurchaseFromBefore(convertToDouble(purchaseBeforeTax), true);
    _recalculateSalesFromAfter(convertToDouble(sellAfterTax), false, true);
}

void BatchPriceCalculator::purchaseBeforeTaxChanged(const QString &text)
{
    purchaseBeforeTax = text;
    _recalculatePurchaseFromBefore(convertToDouble(text));
}

void BatchPriceCalculator::sellAfterTaxChanged(const QString &text)
{
    sellAfterTax = text;
    _recalculateSalesFromAfter(convertToDouble(text), false, true);
}

void BatchPriceCalculator::taxRateChanged(const QString &text)
{
    taxRate = text;
    _handleVatChange();
}

void BatchPriceCalculator::buyBackChanged(const QString &text)
{
    buyBackPrice = text;
    const double a = convertToDouble(text);
    const double s = m_commission * a / 100 + a;
    saleBackPrice = fmt(s);
    _recalculatePurchaseFromAfter(a);
    // The saleback also becomes the sell price: a buyback of 100 at a commission of 10 gives a
    // cost of 100 and a sell price of 110.
    _recalculateSalesFromAfter(s, true);
}

void BatchPriceCalculator::fillFromInsights(double averageBuyingPrice, double averageSellingPrice)
{
    const double b = averageBuyingPrice;
    const double s = isBuyback() ? b + b * m_commission / 100 : averageSellingPrice;
    purchaseAfterTax = fmt(b);
    // Uses the rate now in the tax text, which this fill leaves unchanged.
    purchaseBeforeTax = fmt(net(b));
    sellAfterTax = fmt(s);
    marginCost = fmt(b);
    marginSell = fmt(s);
    buyBackPrice = fmt(b);
    saleBackPrice = fmt(s);
}

} // namespace pos
