/*
 * Works out the money of a sales return from the cart and the sale behind it, keeping no state
 * between calls. salesReturnFigures combines returns, exchange, fee and discount into a net, and
 * netSettlementText turns a net into a refund, a collection or no balance. The discount has two
 * possible sources, and hasStaffDiscount chooses between them for the totals and for each line's
 * share alike, so the two views agree on the source. The remaining functions decide on the
 * reservation entry, the Exchange tab and room for one more unit.
 */
#include "screen/sales_return/sales_return_settlement.h"

#include "bloc/cart_bloc.h"
#include "screen/sales_return/sales_return_lines.h"
#include "util/money.h"

#include <algorithm>
#include <cmath>

namespace pos {

namespace {

// An empty reason still counts as one; only an absent reason rules the entry out.
bool isStaffDiscountEntry(const FeeOrDiscountModel &entry)
{
    return entry.discountType == DiscountFeeType::discount && !entry.original && entry.reason.has_value();
}

std::optional<FeeOrDiscountModel> firstOfKind(const QList<FeeOrDiscountModel> &entries, DiscountFeeType kind)
{
    for (const FeeOrDiscountModel &entry : entries) {
        if (entry.discountType == kind)
            return entry;
    }
    return std::nullopt;
}

} // namespace

bool hasStaffDiscount(const CartModel &cart)
{
    return std::any_of(cart.feeOrDiscount.cbegin(), cart.feeOrDiscount.cend(), isStaffDiscountEntry);
}

double carriedReturnDiscount(const CartBloc &cartBloc, const CartModel &cart, CartType cartType)
{
    if (!isSalesReturnFlow(cartType))
        return 0;
    double total = 0;
    for (const auto &[key, line] : cart.items) {
        if (line.lineType == CartItemType::exchange)
            continue;
        total += cartType == CartType::guest_sales_return
                     ? cartBloc.getGuestSalesReturnSingleCartItemDiscountUsingSalesModelAPI(line)
                     : cartBloc.getSalesReturnSingleCartItemDiscountUsingSalesModelAPI(line);
    }
    // A single line that yields NaN or infinity spoils the whole sum, so it falls back to 0 and
    // keeps the net usable.
    return std::isfinite(total) ? total : 0;
}

double lineDiscountShare(const CartBloc &cartBloc, const CartItemModel &line, const CartModel &cart, CartType cartType)
{
    if (!isSalesReturnFlow(cartType))
        return 0;
    if (!hasStaffDiscount(cart)) {
        if (line.lineType == CartItemType::exchange)
            return 0;
        return cartType == CartType::guest_sales_return
                   ? cartBloc.getGuestSalesReturnSingleCartItemDiscountUsingSalesModelAPI(line)
                   : cartBloc.getSalesReturnSingleCartItemDiscountUsingSalesModelAPI(line);
    }
    // Exchange lines are not left out on this path: a staff discount is shared by price over
    // whichever line is asked for.
    return CartBloc::getDiscountBasedOnCartItemPriceWeightage(line, cart, cartType);
}

SalesReturnFigures salesReturnFigures(const CartBloc &cartBloc, const CartModel &cart, CartType cartType)
{
    SalesReturnFigures figures;
    figures.returns = CartBloc::getCartSubTotal(cart, cartType);
    figures.exchange = CartBloc::getCartExchangeTotal(cart, cartType);
    figures.fee = CartBloc::getCartTotalFee(cart, cartType);
    figures.staffDiscount = hasStaffDiscount(cart);
    figures.discount = figures.staffDiscount ? CartBloc::getCartTotalDiscount(cart, cartType)
                                             : carriedReturnDiscount(cartBloc, cart, cartType);
    // Returns of 100, a discount of 10, an exchange of 60 and a fee of 5 give 35 to refund; with
    // an exchange of 120 the net is -25, to collect.
    figures.net = ((figures.returns - figures.discount) - figures.exchange) + figures.fee;
    std::optional<FeeOrDiscountModel> discount = firstOfKind(cart.feeOrDiscount, DiscountFeeType::discount);
    if (!discount && !figures.staffDiscount) {
        // A cart emptied of its entries still carries the sale's discount: its kind names the row.
        if (const std::optional<SalesModelAPI> source = sourceInvoiceOf(cartBloc, cartType))
            discount = firstOfKind(source->invoice.feeOrDiscount, DiscountFeeType::discount);
    }
    figures.discountPercentage = discount && discount->amountType == DiscountFeeAmountType::percentage;
    const std::optional<FeeOrDiscountModel> fee = firstOfKind(cart.feeOrDiscount, DiscountFeeType::fee);
    figures.feePercentage = fee && fee->amountType == DiscountFeeAmountType::percentage;
    return figures;
}

NetSettlementText netSettlementText(double net, int decimals)
{
    // Rounding comes before the choice, so a net of 0.004 at two decimals reads as no balance and
    // not as a refund of 0.00.
    const double rounded = roundMoney(net, moneyDecimals(decimals));
    // NaN is caught here because it fails the test below zero and would otherwise end up as a
    // refund.
    if (rounded == 0 || !std::isfinite(rounded))
        return {NetKind::noBalance, QStringLiteral("No balance due"), 0};
    if (rounded < 0)
        return {NetKind::collect, QStringLiteral("Collect from customer"), std::abs(rounded)};
    return {NetKind::refund, QStringLiteral("Refund to customer"), rounded};
}

std::optional<double> reservationCancelAmount(const InvoiceModel &source, double returns)
{
    // Written as a negation so that a NaN balance also gives no entry.
    if (!(source.totalBalance > 0))
        return std::nullopt;
    // A balance of 30 against returns of 50 books 30; against returns of 20 it books 20.
    return std::min(source.totalBalance, returns);
}

std::optional<QString> exchangeGateRefusal(const CartModel &cart, CartType cartType)
{
    // Tested first, so a sale that owes gets this message even while the cart has no return line.
    if (cart.invoice && cart.invoice->invoice.totalBalance > 0)
        return QStringLiteral("Cannot add exchange items when there is a balance on the invoice.");
    if (!CartBloc::cartHasReturnItems(cart, cartType))
        return QStringLiteral("Add a return item before selecting exchange.");
    return std::nullopt;
}

bool exchangeLineHasRoom(const CartItemModel &line)
{
    if (!line.productBatch || !line.product || !line.product->enableStock)
        return true;
    // One more unit must fit whole: 2 of a stock of 2.5 may not become 3.
    return line.quantity.toDouble() + 1 <= line.productBatch->getAvailableToSale().toDouble();
}

} // namespace pos
