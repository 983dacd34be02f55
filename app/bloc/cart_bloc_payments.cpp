// Payment entries of every flow: add, remove, remove all and their total.

#include "bloc/cart_bloc.h"

#include "bloc/cart_controllers/cart_totals_rules.h"
#include "bloc/cart_flow.h"

#include <cmath>

namespace pos {

// The entries' next cart follows the flow's line rules for its header.
void CartBloc::addPaymentMethord(const CartModel &cart, CartType cartType, const QString &name, double amount)
{
    // The cart passed in is only read. The rule builds the next cart and hands it to the commit
    // made for this flow, so the result lands in the stream of cartType.
    cart_payments::addPaymentMethod(cartFlow(cartType).lines, cart, commitFor(cartType), name, amount);
}

void CartBloc::removePaymentMethord(const CartModel &cart, CartType cartType, const QString &name)
{
    const CartFlow &flow = cartFlow(cartType);
    cart_payments::removePaymentMethod(flow.lines, cart, commitFor(cartType), name, flow.keepsDeposits);
}

// Commits to the saleback cart whatever cart it is given, so callers must pass that one. A cart
// without entries returns early and nothing is committed.
void CartBloc::removeAllPaymentMethods(const CartModel &cart)
{
    if (cart.paymentMethods.isEmpty())
        return;
    CartModel next = cart;
    next.paymentMethods = {};
    next.couponCodes.clear();
    next.appliedOffers.reset();
    next.invoiceData.reset();
    next.jobData.reset();
    next.customerData.reset();
    next.supplierData.reset();
    next.staffData.reset();
    next.terminalData.reset();
    commit(CartType::saleback, std::move(next));
}

double CartBloc::getTotalOfAllPaymentMethods(const CartModel &cart, bool absolute)
{
    double sum = 0;
    // With entries of 50 and -20 the signed total is 30 and the absolute one 70. The absolute form
    // serves the sales returns, where only the size of an entry counts.
    for (const auto &[name, amount] : cart.paymentMethods)
        sum += absolute ? std::fabs(amount.toDouble()) : amount.toDouble();
    return sum;
}

} // namespace pos
