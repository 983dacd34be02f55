// Manual discount and fee entries: one entry per kind, the newest last; the test that a discount fits the cart; the
// products' own discounts as one sum; the share of the cart discount that falls on one line.

#include "bloc/cart_bloc.h"

#include "bloc/cart_controllers/cart_totals_rules.h"
#include "bloc/cart_controllers/guest_sales_cart_bloc_controller.h"
#include "bloc/cart_controllers/guest_sales_return_cart_bloc_controller.h"
#include "bloc/cart_controllers/job_cart_bloc_controller.h"
#include "bloc/cart_controllers/saleback_cart_bloc_controller.h"
#include "bloc/cart_controllers/sales_cart_bloc_controller.h"
#include "bloc/cart_controllers/sales_return_cart_bloc_controller.h"
#include "util/toast.h"

#include <algorithm>
#include <cmath>

namespace pos {

namespace {

constexpr char kFeeAdded[] = "Fee added successfully";
constexpr char kDiscountAdded[] = "Discount added successfully";

// Which header fields the next cart of an entry change keeps, by flow family.
enum class EntryFlow {
    sales,       // location and channel kept, populated records dropped
    salesReturn, // back in store, populated records dropped
    job          // everything kept
};

CartModel withEntries(const CartModel &cart, QList<FeeOrDiscountModel> entries, EntryFlow flow)
{
    CartModel next = cart;
    next.feeOrDiscount = std::move(entries);
    next.couponCodes.clear();
    next.appliedOffers.reset();
    if (flow == EntryFlow::salesReturn) {
        next.location = QStringLiteral("inStore");
        next.channel = QStringLiteral("direct");
    }
    if (flow != EntryFlow::job) {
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

void addEntry(const CartModel &cart, const CartCommit &commit, const FeeOrDiscountModel &entry, EntryFlow flow,
              bool showToast)
{
    QList<FeeOrDiscountModel> entries = withoutKind(cart.feeOrDiscount, entry.discountType);
    entries.append(entry);
    commit(withEntries(cart, std::move(entries), flow));
    if (showToast) {
        toast(QString::fromLatin1(entry.discountType == DiscountFeeType::fee ? kFeeAdded : kDiscountAdded), 3, true);
    }
}

void removeKind(const CartModel &cart, const CartCommit &commit, DiscountFeeType kind, EntryFlow flow)
{
    commit(withEntries(cart, withoutKind(cart.feeOrDiscount, kind), flow));
}

} // namespace

// ---- Controllers ----

void GuestSalesCartBlocController::addDiscountFee(const CartModel &cart, const CartCommit &commit,
                                                  const FeeOrDiscountModel &entry)
{
    addEntry(cart, commit, entry, EntryFlow::sales, true);
}

void SalesCartBlocController::addDiscountFee(const CartModel &cart, const CartCommit &commit,
                                             const FeeOrDiscountModel &entry)
{
    addEntry(cart, commit, entry, EntryFlow::sales, true);
}

void JobCartBlocController::addDiscountFee(const CartModel &cart, const CartCommit &commit,
                                           const FeeOrDiscountModel &entry)
{
    addEntry(cart, commit, entry, EntryFlow::job, true);
}

void GuestSalesReturnCartBlocController::addDiscountFee(const CartModel &cart, const CartCommit &commit,
                                                        const FeeOrDiscountModel &entry, bool showToast)
{
    addEntry(cart, commit, entry, EntryFlow::salesReturn, showToast);
}

void SalesReturnCartBlocController::addDiscountFee(const CartModel &cart, const CartCommit &commit,
                                                   const FeeOrDiscountModel &entry, bool showToast)
{
    addEntry(cart, commit, entry, EntryFlow::salesReturn, showToast);
}

void GuestSalesCartBlocController::removeAllDiscounts(const CartModel &cart, const CartCommit &commit)
{
    removeKind(cart, commit, DiscountFeeType::discount, EntryFlow::sales);
}

void GuestSalesCartBlocController::removeAllFees(const CartModel &cart, const CartCommit &commit)
{
    removeKind(cart, commit, DiscountFeeType::fee, EntryFlow::sales);
}

void SalesCartBlocController::removeAllDiscounts(const CartModel &cart, const CartCommit &commit)
{
    removeKind(cart, commit, DiscountFeeType::discount, EntryFlow::sales);
}

void SalesCartBlocController::removeAllFees(const CartModel &cart, const CartCommit &commit)
{
    removeKind(cart, commit, DiscountFeeType::fee, EntryFlow::sales);
}

void GuestSalesReturnCartBlocController::removeAllDiscounts(const CartModel &cart, const CartCommit &commit)
{
    removeKind(cart, commit, DiscountFeeType::discount, EntryFlow::salesReturn);
}

void GuestSalesReturnCartBlocController::removeAllFees(const CartModel &cart, const CartCommit &commit)
{
    removeKind(cart, commit, DiscountFeeType::fee, EntryFlow::salesReturn);
}

void SalesReturnCartBlocController::removeAllDiscounts(const CartModel &cart, const CartCommit &commit)
{
    removeKind(cart, commit, DiscountFeeType::discount, EntryFlow::salesReturn);
}

void SalesReturnCartBlocController::removeAllFees(const CartModel &cart, const CartCommit &commit)
{
    removeKind(cart, commit, DiscountFeeType::fee, EntryFlow::salesReturn);
}

void JobCartBlocController::removeAllDiscounts(const CartModel &cart, const CartCommit &commit)
{
    removeKind(cart, commit, DiscountFeeType::discount, EntryFlow::job);
}

void JobCartBlocController::removeAllFees(const CartModel &cart, const CartCommit &commit)
{
    removeKind(cart, commit, DiscountFeeType::fee, EntryFlow::job);
}

// ---- CartBloc ----

void CartBloc::addDiscountFee(const CartModel &cart, CartType cartType, const FeeOrDiscountModel &entry, bool showToast)
{
    switch (cartType) {
    case CartType::guest_sales:
        GuestSalesCartBlocController::addDiscountFee(cart, commitFor(cartType), entry);
        return;
    case CartType::guest_sales_return:
        GuestSalesReturnCartBlocController::addDiscountFee(cart, commitFor(cartType), entry, showToast);
        return;
    case CartType::sales:
        SalesCartBlocController::addDiscountFee(cart, commitFor(cartType), entry);
        return;
    case CartType::sales_return:
        SalesReturnCartBlocController::addDiscountFee(cart, commitFor(cartType), entry, showToast);
        return;
    case CartType::saleback:
        SalebackCartBlocController::addDiscountFee(cart, commitFor(cartType), entry);
        return;
    case CartType::job:
        JobCartBlocController::addDiscountFee(cart, commitFor(cartType), entry);
        return;
    case CartType::customer_purchase:
    case CartType::customer_purchase_return:
    case CartType::purchase:
    case CartType::purchase_return:
    case CartType::buyback:
        return;
    }
}

void CartBloc::removeAllDiscount(CartType cartType)
{
    switch (cartType) {
    case CartType::guest_sales:
        GuestSalesCartBlocController::removeAllDiscounts(*cartPointer(cartType), commitFor(cartType));
        return;
    case CartType::guest_sales_return:
        GuestSalesReturnCartBlocController::removeAllDiscounts(*cartPointer(cartType), commitFor(cartType));
        return;
    case CartType::sales:
        SalesCartBlocController::removeAllDiscounts(*cartPointer(cartType), commitFor(cartType));
        return;
    case CartType::sales_return:
        SalesReturnCartBlocController::removeAllDiscounts(*cartPointer(cartType), commitFor(cartType));
        return;
    case CartType::job:
        JobCartBlocController::removeAllDiscounts(*cartPointer(cartType), commitFor(cartType));
        return;
    default:
        return;
    }
}

void CartBloc::removeAllFee(CartType cartType)
{
    switch (cartType) {
    case CartType::guest_sales:
        GuestSalesCartBlocController::removeAllFees(*cartPointer(cartType), commitFor(cartType));
        return;
    case CartType::guest_sales_return:
        GuestSalesReturnCartBlocController::removeAllFees(*cartPointer(cartType), commitFor(cartType));
        return;
    case CartType::sales:
        SalesCartBlocController::removeAllFees(*cartPointer(cartType), commitFor(cartType));
        return;
    case CartType::sales_return:
        SalesReturnCartBlocController::removeAllFees(*cartPointer(cartType), commitFor(cartType));
        return;
    case CartType::job:
        JobCartBlocController::removeAllFees(*cartPointer(cartType), commitFor(cartType));
        return;
    default:
        return;
    }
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
    if (cartType == CartType::sales || cartType == CartType::guest_sales)
        before -= calculateProductDiscount(cart) + sumAppliedOffersAmount(cart);
    // Differences of sums carry rounding noise; a discount equal to the figure shown passes.
    constexpr double kTolerance = 1e-9;
    return amount <= std::max(before, 0.0) + kTolerance;
}

double CartBloc::getDiscountBasedOnCartItemPriceWeightage(const CartItemModel &line, const CartModel &cart,
                                                          CartType cartType)
{
    switch (cartType) {
    case CartType::guest_sales:
    case CartType::guest_sales_return:
    case CartType::sales:
    case CartType::sales_return:
    case CartType::job:
        break;
    default:
        return 0;
    }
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
