/*
 * Works out how much of a customer's point balance may become a discount on the sales cart, and
 * builds that discount or the text that refuses it. The number of points starts at the balance and
 * is only ever lowered: by the points offers' share and the per-order maximum, then by the money
 * left to discount. Nothing here changes the cart; the caller adds the returned entry.
 */
#include "screen/sales/reward_points.h"

#include "bloc/cart_bloc.h"
#include "util/money.h"

#include <algorithm>
#include <cmath>

namespace pos {

namespace {

// Slack for quotients of doubles: 3.0000000000000004 must round up to 3 points and
// 2.9999999999999996 must round down to 3.
constexpr double kTolerance = 1e-9;

} // namespace

QString recordNumberText(double value)
{
    // Testing for finite first and bounding at 1e15 keeps the cast within qint64.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 reads 0.3.
    return QString::number(value, 'g', 15);
}

double pointsUsedByPointsOffers(const CartBloc &cartBloc, const CartModel &cart, double valuePerPoint,
                                const CustomerModel *customer, const QString &exceptOfferId)
{
    // Written negated so that NaN also returns here, before the division below.
    if (!(valuePerPoint > 0))
        return 0;
    double used = 0;
    for (const OfferModel &offer : cartBloc.getAppliedOffers()) {
        if (!offer.redemption || !offer.redemption->modes.contains(RedemptionMode::points))
            continue;
        if (!exceptOfferId.isEmpty() && offer.id == exceptOfferId)
            continue;
        std::optional<double> amount;
        if (cart.appliedOffers && offer.id) {
            for (const AppliedOfferModel &applied : *cart.appliedOffers) {
                if (applied.id == *offer.id) {
                    amount = applied.amount.toDouble();
                    break;
                }
            }
        }
        // A recorded amount of 0 still counts as recorded; the engine is asked only when the cart
        // holds no entry for the offer.
        if (!amount)
            amount = cartBloc.offerEngine().evaluate(cart, offer, customer).amount();
        // Rounded up per offer, not on the sum: at 0.5 a point, two savings of 1.2 take 3 points
        // each, 6 in all, where their sum would take 5.
        if (*amount > 0)
            used += std::ceil(*amount / valuePerPoint - kTolerance);
    }
    return used;
}

double rewardOrderTotal(const CartModel &cart, const StoreModel &store)
{
    const double total = CartBloc::getCartSubTotal(cart, CartType::sales) -
                         CartBloc::getCartTotalDiscount(cart, CartType::sales) +
                         CartBloc::getCartTotalFee(cart, CartType::sales);
    return roundMoney(total, moneyDecimals(store.decimal));
}

RewardRedemption redeemRewardPoints(const CartBloc &cartBloc, const CartModel &cart, const CustomerModel &customer,
                                    const StoreModel &store)
{
    RewardRedemption result;
    if (!store.rewardPointConfiguration || !store.rewardPointConfiguration->enableRewardPoint) {
        result.refusal = QStringLiteral("Reward Point system is not enabled for your store, contact admin !");
        return result;
    }
    const RedeemPointsSettings &settings = store.rewardPointConfiguration->redeemPointsSettings;
    if (cart.items.isEmpty()) {
        result.refusal = QStringLiteral("Please add an item to the cart first !");
        return result;
    }
    const double minimumOrder = settings.minimumOrderTotalToRedeemPoints.toDouble();
    // A total equal to the minimum passes.
    if (minimumOrder > rewardOrderTotal(cart, store)) {
        result.refusal = QStringLiteral("Minimum order of ") + store.currencySymbol +
                         settings.minimumOrderTotalToRedeemPoints.toString() +
                         QStringLiteral(" points required to redeem points !");
        return result;
    }
    const QString minimumRefusal = QStringLiteral("Minimum of ") + settings.minimumRedeemPoint.toString() +
                                   QStringLiteral(" required before redeeming rewards !");
    const double balance = customer.rewardPoints.toDouble();
    const double minimumPoints = settings.minimumRedeemPoint.toDouble();
    const double maximumPoints = settings.maximumRedeemPointPerOrder.toDouble();
    const double valuePerPoint = settings.redeemAmountPerUnitPoint.toDouble();
    if (balance < minimumPoints) {
        result.refusal = minimumRefusal;
        return result;
    }
    double redeemable = balance;
    try {
        const double consumed = pointsUsedByPointsOffers(cartBloc, cart, valuePerPoint, &customer);
        // With a balance of 500, a maximum of 200 and 50 points consumed, this gives min(150, 450)
        // = 150.
        redeemable = std::min(std::max(maximumPoints - consumed, 0.0), std::max(balance - consumed, 0.0));
    } catch (const std::exception &) {
        redeemable = balance;
    }
    // Needed after the catch, which falls back to the uncapped balance.
    redeemable = std::min(redeemable, maximumPoints);
    // The discount replaces every discount entry; what stays is the products' own discounts and the offers. The
    // points used are lowered so their value fits what is left.
    CartModel withoutDiscounts = cart;
    withoutDiscounts.feeOrDiscount.erase(
        std::remove_if(withoutDiscounts.feeOrDiscount.begin(), withoutDiscounts.feeOrDiscount.end(),
                       [](const FeeOrDiscountModel &entry) { return entry.discountType == DiscountFeeType::discount; }),
        withoutDiscounts.feeOrDiscount.end());
    // Fees are left out, so points pay for goods only.
    const double rawRoom = std::max(CartBloc::getCartSubTotal(withoutDiscounts, CartType::sales) -
                                        CartBloc::calculateProductDiscount(withoutDiscounts) -
                                        CartBloc::sumAppliedOffersAmount(withoutDiscounts),
                                    0.0);
    // The room in whole units of the store's last decimal, rounded down: the discount is money as the store writes
    // it, and rounding up would take it past the order.
    const int decimals = moneyDecimals(store.decimal);
    const double scale = std::pow(10.0, decimals);
    // The 1e-6 absorbs noise: 19.99 * 100 comes out just under 1999 and would otherwise floor to
    // 19.98.
    const double room = std::floor(rawRoom * scale + 1e-6) / scale;
    // A room of 9.99 at 0.5 a point allows 19.98, so 19 whole points worth 9.50.
    if (valuePerPoint > 0 && redeemable * valuePerPoint > room + kTolerance)
        redeemable = std::floor(room / valuePerPoint + kTolerance);
    // Checked again because the caps may have pushed the points below the minimum; the second test
    // matters when that minimum is 0.
    if (!(redeemable >= minimumPoints) || !(redeemable > 0)) {
        result.refusal = minimumRefusal;
        return result;
    }
    FeeOrDiscountModel entry;
    entry.discountType = DiscountFeeType::discount;
    entry.amountType = DiscountFeeAmountType::fixed;
    entry.amount = std::min(roundMoney(redeemable * valuePerPoint, decimals), room);
    entry.rewardDiscount = true;
    // The backend settles the points from the customer's balance at redeeming.
    entry.rewardPoints = customer.rewardPoints;
    result.entry = entry;
    result.points = redeemable;
    return result;
}

} // namespace pos
