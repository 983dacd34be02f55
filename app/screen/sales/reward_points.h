#pragma once

// Turning a customer's reward points into money off the sales cart, within the store's redemption rules and after
// the points that the cart's points offers already take. A redemption never takes the cart below zero: the points
// used are lowered until their value fits what the cart comes to after its other discounts and offers, so no point
// is ever paid out as change.

#include "model/cart.h"
#include "model/customer.h"
#include "model/fee_or_discount.h"
#include "model/store.h"

#include <QString>

#include <optional>

namespace pos {

class CartBloc;

// The points that the offers held as applied and redeemed with points take from the cart: each offer's saving (the
// cart's applied amount, else the engine's evaluation) over the value of one point, rounded up. 0 with no value per
// point. `customer` is the one the offers are evaluated for; `exceptOfferId` leaves that offer out (the one being
// applied again).
double pointsUsedByPointsOffers(const CartBloc &cartBloc, const CartModel &cart, double valuePerPoint,
                                const CustomerModel *customer, const QString &exceptOfferId = QString());

// What "Redeem Points" gives the cart: the reward discount entry to add, or the refusal to show (the dialog stays
// open on a refusal).
struct RewardRedemption
{
    std::optional<FeeOrDiscountModel> entry;
    QString refusal;
    // The points whose value the entry carries.
    double points = 0;
};

// The order total the redemption dialog compares with the store's minimum: sub-total less discounts plus fees, to
// the store's decimals (offers are not taken off).
double rewardOrderTotal(const CartModel &cart, const StoreModel &store);

// The redemption for the sales cart. The store must have its reward points enabled.
RewardRedemption redeemRewardPoints(const CartBloc &cartBloc, const CartModel &cart, const CustomerModel &customer,
                                    const StoreModel &store);

// A record's number as it came: 5 for a whole number, 2.5 otherwise.
QString recordNumberText(double value);

} // namespace pos
