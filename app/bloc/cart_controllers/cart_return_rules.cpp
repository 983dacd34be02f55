/*
 * Answers questions about a return or exchange cart from its lines and the sale it came from:
 * whether one more unit may come back, whether exchange lines are complete, what they cost, and
 * how much of the sale's discount goes back with the returned lines. The cart is only read, and
 * messages are toasted or returned. The discount figures build on each other: the invoice's
 * entries are totalled, offer savings are split off to the lines that carry them, and the rest is
 * shared by value. Exchange lines take no part in that sharing.
 */
#include "bloc/cart_controllers/cart_return_rules.h"

#include "model/json.h"
#include "util/toast.h"

#include <algorithm>
#include <cmath>

namespace pos::cart_returns {

bool canReturnOneMore(const CartModel &cart, const QString &lineId, double quantitySold, double quantityReturned)
{
    const double remaining = quantitySold - quantityReturned;
    // The negated test also refuses when the difference is NaN, which `remaining <= 0` would let
    // through.
    if (!(remaining > 0)) {
        toast(QString::fromLatin1(kNoQuantityLeft));
        return false;
    }
    const CartItemModel *held = cart.items.find(lineId);
    // With 5 sold and 2 returned, 3 remain: a cart line of 2 may grow, a line of 3 may not.
    if (held == nullptr || remaining > held->quantity.toDouble())
        return true;
    toast(QString::fromLatin1(kMaximumReturned));
    return false;
}

bool collectReturnNote(const CartModel &cart, const QString &lineId)
{
    const CartItemModel *held = cart.items.find(lineId);
    // True while no usable note is held: a missing line, an absent note and an empty one all
    // count.
    return held == nullptr || !held->returnNote || held->returnNote->isEmpty();
}

std::optional<QString> validateExchangeLines(const CartModel &cart)
{
    for (const auto &[key, line] : cart.items) {
        if (line.lineType != CartItemType::exchange)
            continue;
        if (!line.productBatch)
            return QString::fromLatin1(kExchangeWithoutBatch);
        // Extra serial numbers pass; only fewer than the quantity fail. The first faulty line
        // decides the message.
        if (line.product && line.product->enableSerialNumber && double(line.sn.size()) < line.quantity.toDouble())
            return QString::fromLatin1(kExchangeWithoutSerials);
    }
    return std::nullopt;
}

double exchangeTotal(const CartModel &cart)
{
    double total = 0;
    for (const auto &[key, line] : cart.items) {
        if (line.lineType != CartItemType::exchange)
            continue;
        // The first source present sets the price, even if its price is 0; a line with none of the
        // four adds nothing.
        double price = 0;
        if (line.productBatch)
            price = line.productBatch->price;
        else if (line.product)
            price = line.product->price;
        else if (line.sales)
            price = line.sales->soldValue;
        else if (line.purchase)
            price = line.purchase->price;
        total += line.quantity.toDouble() * price;
    }
    return total;
}

bool hasReturnItems(const CartModel &cart)
{
    for (const auto &[key, line] : cart.items) {
        // Any line that is not an exchange counts as a return, so an empty cart gives false.
        if (line.lineType != CartItemType::exchange)
            return true;
    }
    return false;
}

double originalFixedDiscount(const SalesModelAPI &invoice)
{
    double sum = 0;
    for (const FeeOrDiscountModel &entry : invoice.invoice.feeOrDiscount) {
        if (entry.discountType == DiscountFeeType::discount && entry.amountType == DiscountFeeAmountType::fixed)
            sum += entry.amount;
    }
    return sum;
}

double originalPercentageDiscount(const SalesModelAPI &invoice)
{
    double sum = 0;
    for (const FeeOrDiscountModel &entry : invoice.invoice.feeOrDiscount) {
        if (entry.discountType == DiscountFeeType::discount && entry.amountType == DiscountFeeAmountType::percentage)
            sum += (entry.amount / 100) * invoice.invoice.totalPriceBeforeAdjustments;
    }
    return sum;
}

double originalDiscount(const std::optional<SalesModelAPI> &source)
{
    if (!source)
        return 0;
    return originalFixedDiscount(*source) + originalPercentageDiscount(*source);
}

namespace {

// The offer saving a sold line carries itself (its metadata's "offer" perUnitDiscount), per unit; 0 without one.
double lineOfferPerUnit(const SaleModel &sold)
{
    if (!sold.metadata || !sold.metadata->get().is_object())
        return 0;
    const Json &metadata = sold.metadata->get();
    const auto offer = metadata.find("offer");
    if (offer == metadata.end() || !offer->is_object())
        return 0;
    const auto perUnit = offer->find("perUnitDiscount");
    if (perUnit == offer->end() || !perUnit->is_number())
        return 0;
    const double value = perUnit->get<double>();
    // A negative or non-finite saving reads as none, so it cannot raise the refund or spoil the
    // sums.
    return std::isfinite(value) && value > 0 ? value : 0;
}

// The sale's offer savings booked as fixed discount entries.
double offerEntries(const SalesModelAPI &invoice)
{
    double sum = 0;
    for (const FeeOrDiscountModel &entry : invoice.invoice.feeOrDiscount) {
        // Upper-casing makes the match ignore case. The second spelling below starts with the
        // digit zero and is matched as well.
        const QString reason = entry.reason.value_or(QString()).toUpper();
        const bool offer = reason == QLatin1String("OFFER_WISE_DISCOUNT") ||
                           reason == QLatin1String("0FFER_WISE_DISCOUNT") ||
                           reason == QLatin1String("DISCOUNT (OFFER)");
        if (offer && entry.discountType == DiscountFeeType::discount &&
            entry.amountType == DiscountFeeAmountType::fixed && std::isfinite(entry.amount))
            sum += entry.amount;
    }
    return sum;
}

} // namespace

double carriedLineDiscount(const CartItemModel &line, const std::optional<SalesModelAPI> &source,
                           const UnitPrice &unitPrice)
{
    if (line.lineType == CartItemType::exchange || !source)
        return 0;
    const double saleValue = source->invoice.totalPriceBeforeAdjustments;
    // A sale of no value has nothing to share its discount by.
    if (saleValue == 0 || !std::isfinite(saleValue))
        return 0;
    // The offer savings the sold lines carry stay with their own lines; the rest of the sale's discount (the
    // invoice-wide entries) is shared by value. Only as much moves to the lines as the sale booked as offer entries.
    double carriedByLines = 0;
    for (const SaleModel &sold : source->sales)
        carriedByLines += lineOfferPerUnit(sold) * sold.quantitySold;
    // With offer entries of 10 and lines carrying 2 x 4 = 8, 8 moves to the lines. Out of a total
    // discount of 30, 22 is left to share.
    const double moved = std::min(offerEntries(*source), carriedByLines);
    const double shared = std::max(0.0, originalDiscount(source) - moved);
    const double quantity = line.quantity.toDouble();
    double own = 0;
    // A positive `moved` implies a positive `carriedByLines`, so the division has a nonzero
    // divisor. When the sale booked less than the lines carry, each line's saving is scaled down:
    // 4 booked against 8 carried halves it.
    if (moved > 0 && line.sales)
        own = lineOfferPerUnit(*line.sales) * quantity * (moved / carriedByLines);
    // Continuing with 22 shared and a sale of 200, two units at 50 take 22 x 50 / 200 x 2 = 11,
    // plus their own 2 x 2 = 4, making 15.
    return (shared * (unitPrice(line) / saleValue)) * quantity + own;
}

double carriedCartDiscount(const CartModel &cart, const std::optional<SalesModelAPI> &source,
                           const UnitPrice &unitPrice)
{
    // A cart with no discount or fee entries carries nothing over, even if the source sale had a
    // discount.
    if (!source || cart.feeOrDiscount.isEmpty() || cart.items.isEmpty())
        return 0;
    double total = 0;
    for (const auto &[key, line] : cart.items) {
        if (line.lineType == CartItemType::exchange)
            continue;
        total += carriedLineDiscount(line, source, unitPrice);
    }
    return total;
}

} // namespace pos::cart_returns
