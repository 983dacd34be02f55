/*
 * Checks the money, status and date figures that CartBloc derives for pledged goods, and what the
 * saleback controller commits. A test builds a Pledge, adjusts its terms and calls cart() with
 * pairs of purchase index and quantity; the resulting cart holds the terms in its invoice and the
 * chosen purchases in its items. The figures are static functions of that cart and the current
 * time, so no bloc or stream is involved. The clock has to be pinned for them, because many cases
 * turn on a single millisecond.
 */
#include "cart_totals_fixture.h"

#include "bloc/cart_controllers/saleback_cart_bloc_controller.h"

#include <QDateTime>

#include <limits>

using namespace pos;
using namespace pos::test;
using namespace pos::test::figures;

namespace {

class CartBuybackTest : public ::testing::Test
{
protected:
    void SetUp() override { Clock::setNowMsForTesting(kNow); }
    // Clearing the override keeps the pinned time from leaking into tests that run later in the
    // same process.
    void TearDown() override { Clock::setNowMsForTesting(std::nullopt); }

    // One pledged line of cost 100 and one of cost 40, created `ago` ms before now, expiring at `expireOn`.
    static Pledge pledge(qint64 ago, std::optional<qint64> expireOn = kNow + 20 * kDay)
    {
        Pledge p;
        p.createdAgo = ago;
        p.purchases = {purchase("p1", 100, 3), purchase("p2", 40, 2)};
        // Expiries run parallel to the purchases, one entry for each line.
        p.expireOn = {expireOn, expireOn};
        return p;
    }

    RecordingToastSink toasts;
};

} // namespace

TEST_F(CartBuybackTest, ExpiryIsTheLatestPledgedLineAndDecidesTheStatus)
{
    // The carts here take no lines, so expiry and status must come from the invoice and not from
    // the cart's items.
    Pledge p = pledge(10 * kDay);
    p.expireOn = {kNow + 3 * kDay, std::nullopt}; // an absent expiry counts as 0
    EXPECT_EQ(CartBloc::getBuybackExpireOnInMilliSec(p.cart({})), kNow + 3 * kDay);
    EXPECT_EQ(CartBloc::getBuybackStatus(p.cart({})), BuybackStatus::Active);

    struct Case
    {
        const char *name;
        qint64 createdAgo;
        QList<std::optional<qint64>> expireOn;
        BuybackStatus status;
    };
    // Expiry is tested first, and the current millisecond still counts as valid. After that the
    // whole term is compared with the 30 day duration: 10 days gone plus 20 to go is 30 and
    // Active, 10 plus 35 is 45 and Extended. The last case had a 49 day term, yet it is Expired
    // because its end has passed.
    const QList<Case> cases = {
        {"expiring this millisecond", 10 * kDay, {kNow, kNow}, BuybackStatus::Active},
        {"expired a millisecond ago", 10 * kDay, {kNow - 1, kNow - 1}, BuybackStatus::Expired},
        {"within the duration", 10 * kDay, {kNow + 20 * kDay, kNow}, BuybackStatus::Active},
        {"extended to 45 days", 10 * kDay, {kNow + 35 * kDay, kNow}, BuybackStatus::Extended},
        {"extended but over", 50 * kDay, {kNow - kDay, kNow - kDay}, BuybackStatus::Expired},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Pledge q = pledge(c.createdAgo);
        q.expireOn = c.expireOn;
        EXPECT_EQ(CartBloc::getBuybackStatus(q.cart({})), c.status);
    }

    // With no purchases the latest expiry falls back to 0, which lies before now and so reads as
    // Expired.
    Pledge none = pledge(kDay);
    none.purchases.clear();
    EXPECT_EQ(CartBloc::getBuybackExpireOnInMilliSec(none.cart({})), 0);
    EXPECT_EQ(CartBloc::getBuybackStatus(none.cart({})), BuybackStatus::Expired);
}

TEST_F(CartBuybackTest, SubtotalCommissionAndFinalTotalOfTheLinesTaken)
{
    const Pledge p = pledge(10 * kDay); // commission 10 %, extension 5 % per period
    CartModel cart = p.cart({{0, 2}, {1, 1}});
    CartItemModel loose = batchLine("loose", 1, 999, 999); // no pledged purchase: no part of a saleback subtotal
    // 2 x 100 + 1 x 40 = 240. The regular rate of 10 % gives 24, the flag switches to the
    // extension rate of 5 % and gives 12, and the final total adds the regular commission: 240 +
    // 24 = 264.
    EXPECT_DOUBLE_EQ(CartBloc::getCartSubTotal(cart, CartType::saleback), 240);
    EXPECT_DOUBLE_EQ(CartBloc::getBuybackCommission(cart), 24);
    EXPECT_DOUBLE_EQ(CartBloc::getBuybackCommission(cart, true), 12);
    EXPECT_DOUBLE_EQ(CartBloc::getCartFinalTotal(cart), 264);
    EXPECT_EQ(CartBloc::getBuybackCommission(p.cart({})), 0);

    // A buyback cart is valued at the cost of its batches.
    const CartModel buyback = cartWith({batchLine("a", 2, 80, 50), loose});
    // Two units at cost 50 make 100; the selling price of 80 plays no part. The loose line counts
    // here, unlike in a saleback.
    EXPECT_DOUBLE_EQ(CartBloc::getCartSubTotal(buyback, CartType::buyback), 100 + 999);
    cart.items.insert(loose.id, loose);
    EXPECT_DOUBLE_EQ(CartBloc::getCartSubTotal(cart, CartType::saleback), 240);
}

TEST_F(CartBuybackTest, ExtensionCommissionCountsEveryStartedPeriodPastTheDuration)
{
    struct Case
    {
        const char *name;
        qint64 createdAgo;
        double periods;
    };
    // Periods are 7 days long and rounded up from the end of day 30. At 40.5 days, 10.5 / 7 = 1.5
    // becomes 2; at 44 days, 14 / 7 is exactly 2, and one millisecond more starts the third.
    const QList<Case> cases = {
        {"exactly the duration", 30 * kDay, 0}, {"a millisecond over", 30 * kDay + 1, 1},
        {"40.5 days", 40 * kDay + kDay / 2, 2}, {"a whole second period", 44 * kDay, 2},
        {"into a third", 44 * kDay + 1, 3},     {"before the duration", 3 * kDay, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CartModel cart = pledge(c.createdAgo).cart({{0, 1}, {1, 2}});
        // One period: 5 % of 100 x 1 + 5 % of 40 x 2 = 9.
        EXPECT_DOUBLE_EQ(CartBloc::getExtensionCommission(cart), 9 * c.periods);
    }
    EXPECT_EQ(CartBloc::getExtensionCommission(pledge(40 * kDay).cart({})), 0);

    // An invoice stamped near the start of the integer range is long past its term, whatever the difference of the
    // two stamps would be as an integer.
    Clock::setNowMsForTesting(kNow + kDay);
    // Only the sign is checked. A difference that wrapped round to a negative number would look
    // like a pledge not yet due and give 0.
    EXPECT_GT(CartBloc::getExtensionCommission(pledge(std::numeric_limits<qint64>::max()).cart({{0, 1}})), 0);
}

TEST_F(CartBuybackTest, WhatIsLeftToCollectAtCheckout)
{
    Pledge p = pledge(40 * kDay + kDay / 2); // owes 2 periods: 2 x 5 % of 100 = 10
    SalesModelAPI invoice = p.invoice();
    invoice.invoice.buyBackCommissionPaidTillNow = 4;
    invoice.invoice.totalDiscountAppliedSoFar = 1.5;
    invoice.invoice.totalFeeAppliedSoFar = 2;
    CartModel cart = p.cart({{0, 1}});
    cart.invoice = invoice;
    EXPECT_DOUBLE_EQ(CartBloc::getCommissionPaidTillNow(cart), 4);
    EXPECT_DOUBLE_EQ(CartBloc::getDiscountAppliedTillNow(cart), 1.5);
    // Commission owed, less what was paid and discounted, plus fees already applied: 6.5 here.
    EXPECT_DOUBLE_EQ(CartBloc::getBuybackFeeToBeCollectedForCheckout(cart), 10 - 4 - 1.5 + 2);

    // Without lines nothing has been paid or discounted on this cart; the fee already laid on still counts.
    cart.items.clear();
    EXPECT_EQ(CartBloc::getCommissionPaidTillNow(cart), 0);
    EXPECT_EQ(CartBloc::getDiscountAppliedTillNow(cart), 0);
    EXPECT_DOUBLE_EQ(CartBloc::getBuybackFeeToBeCollectedForCheckout(cart), 2);
    // A cart with neither lines nor invoice yields 0, whereas one with lines but no invoice
    // throws, as the next test shows.
    EXPECT_EQ(CartBloc::getBuybackFeeToBeCollectedForCheckout(CartModel{}), 0);
}

TEST_F(CartBuybackTest, ACartWithoutTheTermsAFigureNeedsIsRefusedNeverPricedAtInfinity)
{
    using Missing = CartBloc::BuybackTermsMissing;
    // At 40 days the pledge is 10 days past its duration, so the period length is really needed.
    // The change must run before cart(), which builds the invoice from the pledge.
    const auto overdue = [](auto change) {
        Pledge p = pledge(40 * kDay);
        change(p);
        return p.cart({{0, 1}});
    };
    // Dividing the 10 overdue days by a period of 0 would give infinity, and a negative length
    // would give a negative number of periods. Both are refused, also when the figure is reached
    // through the checkout fee.
    EXPECT_THROW(CartBloc::getExtensionCommission(overdue([](Pledge &p) { p.extensionDuration = 0; })), Missing);
    EXPECT_THROW(CartBloc::getBuybackFeeToBeCollectedForCheckout(overdue([](Pledge &p) { p.extensionDuration = -7; })),
                 Missing);

    CartModel noTerms = pledge(40 * kDay).cart({{0, 1}});
    // The resets on this cart add up, so each later check runs with the earlier terms still
    // absent.
    noTerms.invoice->invoice.extensionCommissionRate.reset();
    EXPECT_THROW(CartBloc::getExtensionCommission(noTerms), Missing);
    EXPECT_THROW(CartBloc::getBuybackCommission(noTerms, true), Missing);
    EXPECT_DOUBLE_EQ(CartBloc::getBuybackCommission(noTerms), 10); // the regular rate is there
    noTerms.invoice->invoice.buyBackCommissionRate.reset();
    EXPECT_THROW(CartBloc::getCartFinalTotal(noTerms), Missing);
    noTerms.invoice->invoice.buyBackDuration.reset();
    EXPECT_THROW(CartBloc::getExtensionCommission(noTerms), Missing);

    CartModel noInvoice = pledge(kDay).cart({{0, 1}});
    noInvoice.invoice.reset();
    EXPECT_THROW(CartBloc::getCartFinalTotal(noInvoice), Missing);
    EXPECT_THROW(CartBloc::getBuybackStatus(noInvoice), Missing);
    EXPECT_THROW(CartBloc::getBuybackFeeToBeCollectedForCheckout(noInvoice), Missing);

    CartModel noPurchase = pledge(kDay).cart({});
    // A line without a pledged purchase is skipped by the saleback subtotal but makes the
    // commission throw.
    noPurchase.items.insert(QStringLiteral("x"), batchLine("x", 1, 10));
    EXPECT_THROW(CartBloc::getBuybackCommission(noPurchase), Missing);

    // A pledge not yet over its duration owes no extension, whatever the period's length.
    EXPECT_EQ(CartBloc::getExtensionCommission([] {
                  Pledge p = pledge(10 * kDay);
                  // Only 10 of the 30 days have passed, so the length of 0 is never used and must
                  // not be refused.
                  p.extensionDuration = 0;
                  return p.cart({{0, 1}});
              }()),
              0);
}

TEST_F(CartBuybackTest, DatesAndDistancesAsTheCounterShowsThem)
{
    // Noon leaves room for a clock change between the two dates, which could otherwise move the
    // printed day. 5 March plus 30 days is 4 April.
    const qint64 march5 = QDateTime(QDate(2024, 3, 5), QTime(12, 0)).toMSecsSinceEpoch();
    Pledge dated = pledge(kNow - march5, march5 + 30 * kDay);
    EXPECT_EQ(CartBloc::getBuybackCreationDate(dated.cart({})), "05/03/2024");
    EXPECT_EQ(CartBloc::getBuybackExpireOn(dated.cart({})), "04/04/2024");

    // Only whole days count, so 7 days and 5 hours is still 07. Less than one day, or a creation
    // time in the future, gives an empty text.
    const QList<std::pair<qint64, QString>> sinceCreation = {
        {0, ""},
        {kDay - 1, ""},
        {kDay, "(01 day ago)"},
        {7 * kDay + 5 * kHour, "(07 days ago)"},
        {12 * kDay, "(12 days ago)"},
        {-3 * kDay, ""}, // stamped ahead of this till's clock
    };
    for (const auto &[ago, text] : sinceCreation) {
        SCOPED_TRACE(ago);
        EXPECT_EQ(CartBloc::getDaysAfterBuybackCreationTillNow(pledge(ago).cart({})), text);
    }

    // Below one day the distance is shown in whole hours without padding, from one day on in days
    // padded to two digits. Both are cut towards zero, so 25 hours past expiry is "01 day ago" and
    // not two. An offset of 0 still counts as ahead.
    const QList<std::pair<qint64, QString>> toExpiry = {
        {5 * kHour + 59 * 60'000, "(5hr from now)"},
        {0, "(0hr from now)"},
        {kDay, "(01 day from now)"},
        {3 * kDay + kHour, "(03 days from now)"},
        {12 * kDay, "(12 days from now)"},
        {-5 * kHour, "(5hr ago)"},
        {-kDay - kHour, "(01 day ago)"},
        {-7 * kDay, "(07 days ago)"},
        {-10 * kDay, "(10 days ago)"},
    };
    for (const auto &[offset, text] : toExpiry) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(CartBloc::getBuybackExpireOnInDays(pledge(kDay, kNow + offset).cart({})), text);
    }
}

TEST_F(CartBuybackTest, APledgedUnitGoesInWhileSomeOfTheLineIsLeft)
{
    const PurchaseModel line = purchase("p1", 100, 3, 1); // 2 left
    const CartModel none = cartWith({});
    const CartModel one = cartWith({purchasedLine(line, 1)});
    const CartModel two = cartWith({purchasedLine(line, 2)});
    EXPECT_TRUE(CartBloc::canReturnThisBuyback(none, line));
    // One unit in the cart is below the 2 left, so another may go in; with two the limit is
    // reached.
    EXPECT_TRUE(CartBloc::canReturnThisBuyback(one, line));
    EXPECT_TRUE(toasts.messages().isEmpty());
    EXPECT_FALSE(CartBloc::canReturnThisBuyback(two, line));
    EXPECT_EQ(toasts.messages(), QStringList{"You added maximum no.of product into your cart"});

    // The checks compare the whole list of messages, so the earlier toast has to go first.
    toasts.clear();
    // Zero in the cart against zero left would also meet the maximum rule. The different message
    // shows that an exhausted line is recognised before that rule applies.
    EXPECT_FALSE(CartBloc::canReturnThisBuyback(none, purchase("p2", 100, 2, 2)));
    EXPECT_EQ(toasts.messages(), QStringList{"No quantity left to return"});
    EXPECT_EQ(toasts.shown().constFirst().toast.type, CustomToastType::error);
}

TEST_F(CartBuybackTest, ASalebackTakesOneFeeAndOneDiscountEachReplacingTheLast)
{
    CartModel cart = pledge(kDay).cart({{0, 1}});
    cart.feeOrDiscount = {fixedFee(3), fixedDiscount(2)};
    cart.location = QStringLiteral("online");
    cart.couponCodes = {QStringLiteral("SAVE")};
    cart.paymentMethods.insert(QStringLiteral("Cash"), Number(5));
    QList<CartModel> committed;
    // Collects the carts the controller hands over, in place of publishing them on a stream.
    const CartCommit commit = [&](CartModel next) { committed.append(std::move(next)); };

    SalebackCartBlocController::addDiscountFee(cart, commit, percentFee(4));
    ASSERT_EQ(committed.size(), 1);
    const CartModel &next = committed.constFirst();
    // The percentage fee replaces the fixed one, since only fee or discount matters and not how it
    // is calculated. The newcomer goes to the end, so the untouched discount now comes first.
    EXPECT_EQ(next.feeOrDiscount, (QList<FeeOrDiscountModel>{fixedDiscount(2), percentFee(4)}));
    // Location, channel and coupons are reset on commit, while lines, invoice and payments carry
    // over.
    EXPECT_EQ(next.location, "inStore");
    EXPECT_EQ(next.channel, "direct");
    EXPECT_TRUE(next.couponCodes.isEmpty());
    EXPECT_EQ(next.items, cart.items);
    EXPECT_EQ(next.invoice, cart.invoice);
    EXPECT_EQ(next.paymentMethods, cart.paymentMethods);
    EXPECT_TRUE(toasts.messages().isEmpty());

    // Starting from the first result, the discount of 9 replaces that of 2 and the fee of 4 stays.
    SalebackCartBlocController::addDiscountFee(next, commit, fixedDiscount(9));
    EXPECT_EQ(committed.constLast().feeOrDiscount, (QList<FeeOrDiscountModel>{percentFee(4), fixedDiscount(9)}));
}
