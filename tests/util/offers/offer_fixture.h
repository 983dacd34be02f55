/*
 * Builds the products, batches, customers, carts and offers that the offer engine tests run on,
 * and pins the clock while a test runs. The builders nest: a product and an optional batch go into
 * a line, lines go into a cart, and buy and reward items go into an offer that starts from the
 * plain automatic one. Each builder fills just the fields shown and leaves the others at the
 * model's own defaults. Offer times are set around the pinned time, so a test that depends on an
 * offer being live needs the clock fixed first.
 */
#pragma once

// Small carts and offers built in code for the offer engine tests. "Now" is fixed at kNow while a test runs.

#include "model/cart.h"
#include "model/customer.h"
#include "model/product/offer.h"
#include "util/clock.h"
#include "util/offers/offer_engine.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pos::test {

inline constexpr qint64 kNow = 1'700'000'000'000;

// Base for tests that depend on the time. Teardown passes std::nullopt to drop the override,
// otherwise the fixed time would leak into later tests of the same process.
class FixedNow : public ::testing::Test
{
protected:
    void SetUp() override { Clock::setNowMsForTesting(kNow); }
    void TearDown() override { Clock::setNowMsForTesting(std::nullopt); }
};

inline ProductModel product(const QString &id, double price, const QStringList &categories = {},
                            const QString &condition = QStringLiteral("new"))
{
    ProductModel p;
    p.id = id;
    p.name = id;
    p.price = price;
    p.categories = categories;
    p.condition = condition;
    return p;
}

// An omitted condition stays absent here, whereas a product's defaults to "new".
inline ProductBatchModel batch(const QString &id, double price, std::optional<QString> condition = std::nullopt)
{
    ProductBatchModel b;
    b.id = id;
    b.price = price;
    b.condition = std::move(condition);
    return b;
}

// Product and batch are both optional, so a test can build a line that has lost its product by
// passing std::nullopt.
inline CartItemModel line(const QString &id, std::optional<ProductModel> p, double quantity,
                          std::optional<ProductBatchModel> b = std::nullopt)
{
    CartItemModel item;
    item.id = id;
    item.product = std::move(p);
    item.productBatch = std::move(b);
    item.quantity = quantity;
    return item;
}

inline CartModel cart(const QList<CartItemModel> &lines, std::optional<CustomerModel> customer = std::nullopt)
{
    CartModel c;
    c.type = QStringLiteral("Sales");
    // Lines are keyed by their own id, not the product's. The same product can fill two lines as
    // long as their ids differ, such as A#1 and A#2.
    for (const CartItemModel &item : lines)
        c.items.insert(item.id, item);
    c.customerData = std::move(customer);
    return c;
}

inline CustomerModel customer(const QString &id, CustomerAccountType accountType = CustomerAccountType::BASIC)
{
    CustomerModel c;
    c.id = id;
    c.accountType = accountType;
    return c;
}

// An active automatic offer running from an hour before now to an hour after.
inline OfferModel offer(const QString &id, OfferType type, std::optional<Number> value = std::nullopt)
{
    OfferModel o;
    o.id = id;
    o.title = id;
    o.type = type;
    o.status = OfferStatus::active;
    // Milliseconds, like kNow: the window runs from 1'699'996'400'000 to 1'700'003'600'000.
    o.startsAt = kNow - 3'600'000;
    o.endsAt = kNow + 3'600'000;
    o.value = value;
    OfferRedemptionModel redemption;
    redemption.modes = {RedemptionMode::automatic};
    o.redemption = redemption;
    return o;
}

// An omitted id list stays absent, which is not the same as passing an empty list.
inline OfferTargetModel target(TargetScope scope, std::optional<QStringList> productIds = std::nullopt,
                               std::optional<QStringList> categoryIds = std::nullopt)
{
    OfferTargetModel t;
    t.scope = scope;
    t.productIds = std::move(productIds);
    t.categoryIds = std::move(categoryIds);
    return t;
}

inline BxgyBuyItemModel buyProduct(const QString &productId, double quantity)
{
    BxgyBuyItemModel item;
    item.productId = productId;
    item.quantity = quantity;
    return item;
}

// The discount type decides how discountValue reads: with percentage, 100 takes the whole price
// off.
inline BxgyRewardItemModel rewardProduct(const QString &productId, double quantity, BxgyRewardDiscountType discountType,
                                         double discountValue)
{
    BxgyRewardItemModel item;
    item.productId = productId;
    item.quantity = quantity;
    item.discountType = discountType;
    item.discountValue = discountValue;
    return item;
}

inline OfferModel bxgyOffer(const QString &id, QList<BxgyBuyItemModel> buy, QList<BxgyRewardItemModel> rewards,
                            bool repeatPerMultiple = false, std::optional<Number> maxApplications = std::nullopt)
{
    // No value is passed on, so the offer's own value stays absent and the discount comes from the
    // reward items.
    OfferModel o = offer(id, OfferType::bxgy);
    BxgyBundleModel bundle;
    bundle.buy = std::move(buy);
    bundle.rewards = std::move(rewards);
    BxgyModel bxgy;
    bxgy.bundles = {bundle};
    bxgy.repeatPerMultiple = repeatPerMultiple;
    bxgy.maxApplicationsPerOrder = maxApplications;
    o.bxgy = bxgy;
    return o;
}

// Buy 2 A get 1 A free, A at 10.
inline OfferModel buyTwoAGetOneA(bool repeatPerMultiple = false)
{
    // Buy and reward both name A, so a single cart line can hold the paid and the free units.
    return bxgyOffer(QStringLiteral("b2g1"), {buyProduct(QStringLiteral("A"), 2)},
                     {rewardProduct(QStringLiteral("A"), 1, BxgyRewardDiscountType::percentage, 100)},
                     repeatPerMultiple);
}

// Uses the same product id as buyTwoAGetOneA, so the two go together: a quantity of 3 is worth 30
// before any discount.
inline CartModel cartOfA(double quantity)
{
    return cart({line(QStringLiteral("A#1"), product(QStringLiteral("A"), 10), quantity)});
}

// Adds up the amounts and ignores the keys they belong to. An empty allocation gives 0.
inline double sumOf(const OfferAllocation &allocation)
{
    double sum = 0;
    for (const auto &entry : allocation)
        sum += entry.second;
    return sum;
}

} // namespace pos::test
