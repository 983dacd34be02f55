// Manual discount and fee entries: one entry per kind, the newest last; the test that a discount fits the cart; the
// products' own discounts as one sum; the share of the cart discount that falls on one line.

#include "bloc/cart_bloc.h"

#include "bloc/cart_controllers/cart_totals_rules.h"
#include "bloc/cart_flow_rules.h"
#include "util/toast.h"

#include <algorithm>
#include <cmath>

namespace pos {

namespace {

constexpr char kFeeAdded[] = "Fee added successfully";
constexpr char kDiscountAdded[] = "Discount added successfully";

// The next cart of an entry change: its header as the flow's line rules keep it after an addition.
CartModel withEntries(const CartModel &cart, QList<FeeOrDiscountModel> entries, const CartFlow &flow)
{
    CartModel next = cart;
    next.feeOrDiscount = std::move(entries);
    next.couponCodes.clear();
    next.appliedOffers.reset();
    if (!flow.lines.keepsLocationAndChannel) {
        next.location = QStringLiteral("inStore");
        next.channel = QStringLiteral("direct");
    }
    if (!flow.lines.additionKeepsPopulatedRecords) {
        next.invoiceData.reset();
        next.jobData.reset();
        next.customerData.reset();
        next.supplierData.reset();
        next.staffData.reset();
        next.terminalData.reset();
    }
    return next;
}

QList<FeeOrDiscountModel> withoutKind(const QList<FeeOrDiscountModel> &entries, DiscountFeeType kind)
{
    QList<FeeOrDiscountModel> kept;
    kept.reserve(entries.size());
    for (const FeeOrDiscountModel &entry : entries) {
        if (entry.discountType != kind)
            kept.append(entry);
    }
    return kept;
}

} // namespace

void cart_flow_rules::addEntry(const CartFlow &flow, const CartModel &cart, const CartCommit &commit,
                               const FeeOrDiscountModel &entry, bool showToast)
{
    QList<FeeOrDiscountModel> entries = withoutKind(cart.feeOrDiscount, entry.discountType);
    entries.append(entry);
    commit(withEntries(cart, std::move(entries), flow));
    const bool confirm = flow.entryToast == CartFlow::EntryToast::always ||
                         (flow.entryToast == CartFlow::EntryToast::whenAsked && showToast);
    if (confirm)
        toast(QString::fromLatin1(entry.discountType == DiscountFeeType::fee ? kFeeAdded : kDiscountAdded), 3, true);
}

void cart_flow_rules::removeEntries(const CartFlow &flow, const CartModel &cart, const CartCommit &commit,
                                    DiscountFeeType kind)
{
    commit(withEntries(cart, withoutKind(cart.feeOrDiscount, kind), flow));
}

// ---- CartBloc ----

void CartBloc::addDiscountFee(const CartModel &cart, CartType cartType, const FeeOrDiscountModel &entry, bool showToast)
{
    const CartFlow &flow = cartFlow(cartType);
    if (flow.takesEntries)
        cart_flow_rules::addEntry(flow, cart, commitFor(cartType), entry, showToast);
}

void CartBloc::removeAllDiscount(CartType cartType)
{
    const CartFlow &flow = cartFlow(cartType);
    if (flow.charges != CartFlow::Charges::none)
        cart_flow_rules::removeEntries(flow, *cartPointer(cartType), commitFor(cartType), DiscountFeeType::discount);
}

void CartBloc::removeAllFee(CartType cartType)
{
    const CartFlow &flow = cartFlow(cartType);
    if (flow.charges != CartFlow::Charges::none)
        cart_flow_rules::removeEntries(flow, *cartPointer(cartType), commitFor(cartType), DiscountFeeType::fee);
}

bool CartBloc::canAddDiscount(const CartModel &cart, CartType cartType, const FeeOrDiscountModel &entry)
{
    if (entry.discountType == DiscountFeeType::fee)
        return true;
    const double subtotal = getCartSubTotal(cart, cartType);
    const double amount =
        entry.amountType == DiscountFeeAmountType::fixed ? entry.amount : subtotal * (entry.amount / 100);
    // What the sale comes to before the manual discount: the discount takes the place of any held one, but the
    // products' own discounts and the applied offers stay, and the total must not go below zero.
    double before = subtotal;
    if (cartFlow(cartType).charges == CartFlow::Charges::entriesAndProductDiscount)
        before -= calculateProductDiscount(cart) + sumAppliedOffersAmount(cart);
    // Differences of sums carry rounding noise; a discount equal to the figure shown passes.
    constexpr double kTolerance = 1e-9;
    return amount <= std::max(before, 0.0) + kTolerance;
}

double CartBloc::getDiscountBasedOnCartItemPriceWeightage(const CartItemModel &line, const CartModel &cart,
                                                          CartType cartType)
{
    if (cartFlow(cartType).charges == CartFlow::Charges::none)
        return 0;
    const double subtotal = getCartSubTotal(cart, cartType);
    // Nothing to share a discount by.
    if (subtotal == 0 || !std::isfinite(subtotal))
        return 0;
    const double discount = getCartTotalDiscount(cart, cartType);
    const double unitPrice = getProductSellPrice(line);
    return (discount * (unitPrice / subtotal)) * line.quantity.toDouble();
}

double CartBloc::calculateProductDiscount(const CartModel &cart)
{
    return cart_totals::productDiscount(cart);
}

} // namespace pos
