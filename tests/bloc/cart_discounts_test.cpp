/*
 * Checks how manual discounts and fees get onto a cart, how they are removed, how large a discount
 * may be and how it is spread over the lines. Adding works on the cart that the caller passes and
 * commits the result to the flow, while removing works on the flow's current cart. The limit and
 * the share per line are static calculations on a cart, so those tests build carts by hand and
 * commit nothing. The remaining tests put their carts into the bloc first and then read back the
 * entries, the header fields and the toasts.
 */
#include "cart_party_fixture.h"

#include <cmath>

using namespace pos;
using namespace pos::test;

namespace {

const QString kDiscountAdded = QStringLiteral("Discount added successfully");
const QString kFeeAdded = QStringLiteral("Fee added successfully");

} // namespace

class CartDiscountsTest : public CartTest
{
protected:
    void SetUp() override
    {
        CartTest::SetUp();
        initCarts();
    }

    // The flow's cart with the given lines and entries, put there through the flow's commit.
    CartModel hold(CartType type, const QList<CartItemModel> &lines, const QList<FeeOrDiscountModel> &entries)
    {
        // Starts from the flow's current cart. Lines are added to those already there, but the
        // entries are replaced as a whole, so a second hold with no lines keeps the earlier line
        // and sets new entries.
        CartModel cart = bloc.currentCart(type);
        for (const CartItemModel &item : lines)
            cart.items.insert(item.id, item);
        cart.feeOrDiscount = entries;
        bloc.commitCartUpdate(cart, type);
        // Clears whatever the setup has shown, so that a test sees only the toasts of the call it
        // makes.
        toasts.clear();
        return bloc.currentCart(type);
    }

    const CartModel &current(CartType type) const { return bloc.currentCart(type); }

    ProductModel phone = product(QStringLiteral("phone"), 100);
    ProductBatchModel phoneBatch = batch(QStringLiteral("b1"), 100);
};

// The kind is discount or fee, whether the amount is fixed or a percentage. Adding 10 % to a
// discount of 5 and a fee of 2 therefore drops the 5 and gives fee 2, then 10 %.
TEST_F(CartDiscountsTest, ANewEntryReplacesEveryEntryOfItsKindAndGoesLast)
{
    const CartModel held = hold(CartType::sales, {line(phone, phoneBatch, 1)}, {fixedDiscount(5), fixedFee(2)});

    bloc.addDiscountFee(held, CartType::sales, percentDiscount(10));
    EXPECT_EQ(sales().feeOrDiscount, (QList<FeeOrDiscountModel>{fixedFee(2), percentDiscount(10)}));
    EXPECT_EQ(toasts.messages(), QStringList{kDiscountAdded});
    EXPECT_EQ(toasts.shown().constFirst().toast.type, CustomToastType::success);

    toasts.clear();
    // held is passed again and still has the discount of 5 and the fee of 2. The result is
    // discount 5, then fee 3, without the 10 % committed in between: the entries come from the
    // argument and not from the current cart.
    bloc.addDiscountFee(held, CartType::sales, fixedFee(3));
    EXPECT_EQ(sales().feeOrDiscount, (QList<FeeOrDiscountModel>{fixedDiscount(5), fixedFee(3)}));
    EXPECT_EQ(toasts.messages(), QStringList{kFeeAdded});

    // Entries from elsewhere may hold several of a kind: all of them go.
    const CartModel many =
        hold(CartType::sales, {}, {fixedDiscount(1), fixedFee(1), percentDiscount(2), fixedDiscount(3)});
    // From 1, fee 1, 2 % and 3, all three discounts go and only the fee stays, followed by the new
    // discount of 4.
    bloc.addDiscountFee(many, CartType::sales, fixedDiscount(4));
    EXPECT_EQ(sales().feeOrDiscount, (QList<FeeOrDiscountModel>{fixedFee(1), fixedDiscount(4)}));
}

// The passed cart has no offers although its phone line qualifies for o1. Finding o1 afterwards
// shows that the commit works the offers out again instead of storing the cart as given.
TEST_F(CartDiscountsTest, AnEntryOnTheSalesCartRunsTheAutomaticOffersAgain)
{
    serveOffers({autoOffer(QStringLiteral("o1"), 10, {QStringLiteral("phone")})});
    bloc.addToCart(line(phone, phoneBatch, 1), CartType::sales);
    CartModel held = sales();
    // A cart whose offers a screen dropped: the commit decides them again.
    held.appliedOffers.reset();
    bloc.addDiscountFee(held, CartType::sales, fixedDiscount(5));
    ASSERT_TRUE(sales().appliedOffers.has_value());
    ASSERT_EQ(sales().appliedOffers->size(), 1);
    EXPECT_EQ(sales().appliedOffers->first().id, QStringLiteral("o1"));
}

// showToast matters only for the two return flows; the sales, walk-in and job rows show the toast
// even with false. The returns also fall back to the default location and channel, and only the
// job keeps the attached records.
TEST_F(CartDiscountsTest, EachFlowKeepsTheHeaderItsRowSaysAndShowsItsToast)
{
    struct Row
    {
        CartType flow;
        bool showToast;
        bool toastShown;
        bool keepsLocation;
        bool keepsRecords;
    };
    const QList<Row> rows = {
        {CartType::sales, false, true, true, false},
        {CartType::guest_sales, false, true, true, false},
        {CartType::job, false, true, true, true},
        {CartType::sales_return, false, false, false, false},
        {CartType::sales_return, true, true, false, false},
        {CartType::guest_sales_return, false, false, false, false},
        {CartType::guest_sales_return, true, true, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(enumName(row.flow).toStdString() + (row.showToast ? " with toast" : ""));
        // The cart is filled again in every round, because the return flows appear twice and the
        // first round has already reset their location and channel.
        CartModel cart = fullCart(current(row.flow));
        bloc.commitCartUpdate(cart, row.flow);
        cart = current(row.flow);
        // The code is put on the passed cart only, after the commit. As the call builds its result
        // from that cart, an empty list below means that it drops the codes itself.
        cart.couponCodes = {QStringLiteral("SAVE10")};
        toasts.clear();

        bloc.addDiscountFee(cart, row.flow, fixedDiscount(1), row.showToast);
        const CartModel &next = current(row.flow);
        // The fee of the filled cart stays in front, and the new discount is the only one and
        // comes last.
        EXPECT_EQ(next.feeOrDiscount, (QList<FeeOrDiscountModel>{fixedFee(2), fixedDiscount(1)}));
        EXPECT_EQ(toasts.messages(), row.toastShown ? QStringList{kDiscountAdded} : QStringList{});
        EXPECT_TRUE(next.couponCodes.isEmpty());
        EXPECT_EQ(next.items, cart.items);
        EXPECT_EQ(next.paymentMethods, cart.paymentMethods);
        EXPECT_EQ(next.customer, cart.customer);
        EXPECT_EQ(next.reference, cart.reference);
        EXPECT_EQ(next.location, row.keepsLocation ? QStringLiteral("online") : QStringLiteral("inStore"));
        EXPECT_EQ(next.channel, row.keepsLocation ? QStringLiteral("marketplace") : QStringLiteral("direct"));
        EXPECT_EQ(next.customerData.has_value(), row.keepsRecords);
        EXPECT_EQ(next.jobData.has_value(), row.keepsRecords);
        EXPECT_EQ(next.terminalData.has_value(), row.keepsRecords);
    }
}

// For these flows, adding and removing entries must do nothing at all: no publish, no toast and no
// change to the entries, even though the cart holds one of each kind that could be replaced or
// removed.
TEST_F(CartDiscountsTest, ThePurchaseSideFlowsTakeNoEntries)
{
    for (CartType flow : {CartType::customer_purchase, CartType::customer_purchase_return, CartType::purchase,
                          CartType::purchase_return, CartType::buyback}) {
        SCOPED_TRACE(enumName(flow).toStdString());
        const CartModel held = hold(flow, {line(phone, phoneBatch, 1)}, {fixedDiscount(5), fixedFee(2)});
        // Created after hold, whose commit would otherwise be counted as a publish.
        const PublishCounter published(bloc);
        bloc.addDiscountFee(held, flow, fixedDiscount(1));
        bloc.removeAllDiscount(flow);
        bloc.removeAllFee(flow);
        EXPECT_EQ(published.total(), 0);
        EXPECT_TRUE(toasts.messages().isEmpty());
        EXPECT_EQ(current(flow).feeOrDiscount, held.feeOrDiscount);
    }
}

// Removal goes by kind alone. A fixed discount, a reward discount and a percentage all go in one
// call, and only the fee of 2 is left. The fee call mirrors this: both fees go and the discount of
// 5 stays. Neither call shows a toast.
TEST_F(CartDiscountsTest, RemovingAllOfAKindTakesEveryEntryOfItFromTheCurrentCart)
{
    FeeOrDiscountModel reward = fixedDiscount(3);
    reward.rewardDiscount = true;
    for (CartType flow : {CartType::guest_sales, CartType::guest_sales_return, CartType::sales, CartType::sales_return,
                          CartType::job}) {
        SCOPED_TRACE(enumName(flow).toStdString());
        hold(flow, {line(phone, phoneBatch, 1)}, {fixedDiscount(5, true), fixedFee(2), reward, percentDiscount(4)});
        bloc.removeAllDiscount(flow);
        EXPECT_EQ(current(flow).feeOrDiscount, QList<FeeOrDiscountModel>{fixedFee(2)});

        hold(flow, {}, {fixedDiscount(5), fixedFee(2), fixedFee(1)});
        bloc.removeAllFee(flow);
        EXPECT_EQ(current(flow).feeOrDiscount, QList<FeeOrDiscountModel>{fixedDiscount(5)});
        EXPECT_TRUE(toasts.messages().isEmpty());
    }
}

TEST_F(CartDiscountsTest, ADiscountFitsWhenItIsNotAboveWhatTheCartComesTo)
{
    // Worth 100, one phone at 100, so a percentage and a fixed amount of the same figure meet the
    // same bound.
    CartModel hundred;
    const CartItemModel item = line(phone, phoneBatch, 1);
    hundred.items.insert(item.id, item);
    const CartModel empty;
    struct Row
    {
        const char *name;
        // A reference, so the two carts above must outlive the rows.
        const CartModel &cart;
        FeeOrDiscountModel entry;
        bool fits;
    };
    // The bound itself still fits, and fees have no bound. An empty cart comes to 0: a discount of
    // 0 fits, 1 does not, and 50 % of nothing is 0 and fits. The last row is NaN, which compares
    // false with everything. A check for "above the bound" would let it pass, so it has to be
    // turned down by the way the comparison is written.
    const QList<Row> rows = {
        {"fixed 100 of 100", hundred, fixedDiscount(100), true},
        {"fixed 100.01 of 100", hundred, fixedDiscount(100.01), false},
        {"100 % of 100", hundred, percentDiscount(100), true},
        {"101 % of 100", hundred, percentDiscount(101), false},
        {"a fee of any amount", hundred, fixedFee(1e6), true},
        {"a percentage fee of any amount", hundred,
         entryOf(DiscountFeeType::fee, DiscountFeeAmountType::percentage, 500), true},
        {"fixed 0 on an empty cart", empty, fixedDiscount(0), true},
        {"fixed 1 on an empty cart", empty, fixedDiscount(1), false},
        {"50 % on an empty cart", empty, percentDiscount(50), true},
        {"a fee on an empty cart", empty, fixedFee(10), true},
        {"no amount at all", hundred, fixedDiscount(std::nan("")), false},
    };
    for (CartType flow : {CartType::sales, CartType::guest_sales, CartType::sales_return, CartType::job}) {
        for (const Row &row : rows) {
            SCOPED_TRACE(enumName(flow).toStdString() + ": " + row.name);
            CartModel cart = row.cart;
            // A sales return needs returned lines in place of plain ones. The loop runs over the
            // row's cart while it replaces the lines of the copy, so it does not change what it
            // iterates. The empty cart has no lines and stays empty.
            if (flow == CartType::sales_return) {
                // A returned line counts at its sold value.
                for (const auto &[key, held] : row.cart.items) {
                    // Built to be worth 100 again, which lets the same table hold for the returns.
                    CartItemModel returned = returnedLine(soldLine(key, 1, 0, 100), 1);
                    cart.items = {};
                    cart.items.insert(returned.id, returned);
                }
            }
            EXPECT_EQ(CartBloc::canAddDiscount(cart, flow, row.entry), row.fits);
        }
    }
}

TEST_F(CartDiscountsTest, TheProductsOwnDiscountsAndTheAppliedOffersLowerTheBound)
{
    // Subtotal 100 (2 x 50); the product takes 10 off, an applied offer 20: the sale comes to 70 before a manual
    // discount.
    ProductModel onSale = product(QStringLiteral("case"), 50, true);
    // The discount is active, filed under the condition that the batch below has, and expires
    // 86'400'000 ms, one day, after the test clock.
    onSale.discountActive = true;
    ProductDiscountModel productDiscount;
    productDiscount.type = QStringLiteral("fixed");
    productDiscount.value = Number(5);
    productDiscount.expireOn = kNow + 86'400'000;
    onSale.discount = {{QStringLiteral("new"), productDiscount}};
    ProductBatchModel caseBatch = batch(QStringLiteral("c1"), 50);
    caseBatch.condition = QStringLiteral("new");
    CartModel cart;
    const CartItemModel item = line(onSale, caseBatch, 2);
    cart.items.insert(item.id, item);
    AppliedOfferModel offer;
    offer.id = QStringLiteral("o1");
    offer.amount = Number(20.0);
    cart.appliedOffers = QList<AppliedOfferModel>{offer};
    // 2 pieces at 5 off each. If this did not hold, the bound of 70 below would rest on a wrong
    // figure.
    ASSERT_DOUBLE_EQ(CartBloc::calculateProductDiscount(cart), 10);

    for (CartType flow : {CartType::sales, CartType::guest_sales}) {
        SCOPED_TRACE(enumName(flow).toStdString());
        EXPECT_TRUE(CartBloc::canAddDiscount(cart, flow, fixedDiscount(70)));
        EXPECT_FALSE(CartBloc::canAddDiscount(cart, flow, fixedDiscount(70.01)));
        // A percentage is taken of the subtotal of 100 and not of the 70 that remain: 70 % is 70
        // and fits, 71 % is 71 and does not. Taken of 70, both would fit.
        EXPECT_TRUE(CartBloc::canAddDiscount(cart, flow, percentDiscount(70)));
        EXPECT_FALSE(CartBloc::canAddDiscount(cart, flow, percentDiscount(71)));
    }
    // A job counts neither the products' discounts nor offers.
    EXPECT_TRUE(CartBloc::canAddDiscount(cart, CartType::job, fixedDiscount(100)));

    // Offers above the subtotal leave room for nothing but a zero discount.
    cart.appliedOffers->first().amount = Number(150.0);
    // 100 less 10 less 150 is -60. A discount of 0 still fits, so the bound stops at zero and does
    // not go negative.
    EXPECT_TRUE(CartBloc::canAddDiscount(cart, CartType::sales, fixedDiscount(0)));
    EXPECT_FALSE(CartBloc::canAddDiscount(cart, CartType::sales, fixedDiscount(1)));
}

// The lines are worth 150 and 50, together 200, and the discount is 20. The phone takes 20 x 150 /
// 200 = 15 and the cable 20 x 50 / 200 = 5, which adds up to the whole discount again.
TEST_F(CartDiscountsTest, TheCartDiscountFallsOnEachLineByItsShareOfTheSubtotal)
{
    const ProductModel cable = product(QStringLiteral("cable"), 50);
    CartModel cart;
    const CartItemModel big = line(product(QStringLiteral("phone"), 150), batch(QStringLiteral("b1"), 150), 1);
    const CartItemModel small = line(cable, batch(QStringLiteral("b2"), 50), 1);
    cart.items.insert(big.id, big);
    cart.items.insert(small.id, small);
    cart.feeOrDiscount = {fixedDiscount(20)};

    EXPECT_DOUBLE_EQ(CartBloc::getDiscountBasedOnCartItemPriceWeightage(big, cart, CartType::sales), 15);
    EXPECT_DOUBLE_EQ(CartBloc::getDiscountBasedOnCartItemPriceWeightage(small, cart, CartType::sales), 5);
    // The purchase flow has no cart discount to share out, so the same line and cart give 0.
    EXPECT_DOUBLE_EQ(CartBloc::getDiscountBasedOnCartItemPriceWeightage(big, cart, CartType::purchase), 0);

    // Lines of no value with a discount on them: nothing to share by, and never a figure that is not a number.
    CartModel free;
    const CartItemModel gift = line(product(QStringLiteral("gift"), 0), batch(QStringLiteral("g"), 0), 1);
    free.items.insert(gift.id, gift);
    free.feeOrDiscount = {fixedDiscount(10)};
    // Makes sure that there is a discount of 10 to share, so the zero below comes from the
    // worthless line and not from a missing discount.
    ASSERT_DOUBLE_EQ(CartBloc::getCartTotalDiscount(free, CartType::sales), 10);
    // The subtotal is 0, and dividing by it would give NaN. NaN is not equal to anything, so this
    // comparison would fail on it.
    EXPECT_EQ(CartBloc::getDiscountBasedOnCartItemPriceWeightage(gift, free, CartType::sales), 0.0);
}

// The saleback replaces by kind like the sales flows: fee 2 goes, discount 5 stays and fee 4 comes
// last. The call leaves out the toast argument, and no message may appear.
TEST_F(CartDiscountsTest, TheSalebackTakesItsEntryWithoutAToast)
{
    const CartModel held = hold(CartType::saleback, {}, {fixedFee(2), fixedDiscount(5)});
    bloc.addDiscountFee(held, CartType::saleback, fixedFee(4));
    EXPECT_EQ(current(CartType::saleback).feeOrDiscount, (QList<FeeOrDiscountModel>{fixedDiscount(5), fixedFee(4)}));
    EXPECT_TRUE(toasts.messages().isEmpty());
}
