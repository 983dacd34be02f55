/*
 * Checks which offers a cart carries after its lines, its customer or the manual choices change,
 * and what each offer saves. Store offers come from the scripted backend through a fetch, and
 * manual ones through addAppliedOffer; the offer pass that runs when a sales cart changes or is
 * committed turns both into the cart's appliedOffers, which the tests read. Suppressed ids and
 * coupon codes live in the bloc beside the carts, so after clearing the suppressions a test
 * commits the cart again before reading it. A test that starts a fetch itself raises
 * expectedFetches first.
 */
#include "cart_fixture.h"

using namespace pos;
using namespace pos::test;

namespace {

QStringList appliedIds(const CartModel &cart)
{
    QStringList ids;
    for (const AppliedOfferModel &offer : cart.appliedOffers.value_or(QList<AppliedOfferModel>{}))
        ids.append(offer.id);
    return ids;
}

// Differs from the automatic offer in its redemption mode, which keeps the automatic pass from
// picking it by itself. Leaving combinable or stops out is a third state, neither true nor false.
OfferModel manualOffer(const QString &id, double percent, const QStringList &productIds,
                       std::optional<bool> combinable = std::nullopt, std::optional<bool> stops = std::nullopt)
{
    OfferModel offer = autoOffer(id, percent, productIds);
    offer.redemption->modes = {RedemptionMode::coupon};
    offer.combinable = combinable;
    offer.stopsOtherDiscounts = stops;
    return offer;
}

// Type, value and scope are overwritten after manualOffer has filled them, so the zero percentage
// does not count and the amount is taken off the whole order.
OfferModel orderOffer(const QString &id, double amount)
{
    OfferModel offer = manualOffer(id, 0, {}, true);
    offer.type = OfferType::fixed_amount;
    offer.value = Number(amount);
    offer.target->scope = TargetScope::order;
    return offer;
}

FeeOrDiscountModel offerDiscount(const QString &reason)
{
    FeeOrDiscountModel entry;
    entry.reason = reason;
    entry.amount = 3;
    return entry;
}

} // namespace

class CartOffersTest : public CartTest
{
protected:
    void SetUp() override
    {
        CartTest::SetUp();
        initCarts();
    }

    // Round prices let the savings be read off: 10 percent of two phones is 20, and 10 percent of
    // two cables is 1.
    ProductModel phone = product("phone", 100);
    ProductBatchModel phoneBatch = batch("b1", 100);
    ProductModel cable = product("cable", 5);
    ProductBatchModel cableBatch = batch("b2", 5);
};

TEST_F(CartOffersTest, TheStoreOffersComeFromTheBackendAndAFailureKeepsTheLastGoodOnes)
{
    serveOffers({autoOffer("o1", 10, {"phone"})});
    ASSERT_EQ(bloc.getActiveOffersInStore().size(), 1);
    EXPECT_EQ(bloc.getActiveOffersInStore().constFirst().id, "o1");
    EXPECT_EQ(apiServer.requests().constLast().path, "/products/offer/available/T");

    // The slash in the store id must go out as %2F, otherwise T/2 would read as two path segments
    // and the scripted reply would not match.
    apiServer.on("GET", "/products/offer/available/T%2F2", ScriptedReply::json(404, R"({"result":"Store not found"})"));
    ++expectedFetches;
    runTask(bloc.fetchOfferActiveOffers(QStringLiteral("T/2")));
    EXPECT_EQ(apiServer.requests().constLast().path, "/products/offer/available/T%2F2");
    EXPECT_EQ(toasts.messages(), QStringList{"Store not found"});
    EXPECT_EQ(toasts.shown().constFirst().toast.type, CustomToastType::error);
    EXPECT_EQ(bloc.getActiveOffersInStore().size(), 1);

    // A reply that is no list of offers is an error too, never a crash.
    toasts.clear();
    // The status is 200 and the JSON is valid, but offers is a number where a list belongs, so the
    // failure arises only in reading the reply.
    apiServer.on("GET", "/products/offer/available/T", ScriptedReply::json(200, R"({"result":{"offers":1}})"));
    ++expectedFetches;
    runTask(bloc.fetchOfferActiveOffers(QStringLiteral("T")));
    EXPECT_EQ(toasts.messages().size(), 1);
    EXPECT_EQ(bloc.getActiveOffersInStore().size(), 1);
}

TEST_F(CartOffersTest, AnAutomaticOfferFollowsTheLinesItQualifiesOn)
{
    serveOffers({autoOffer("o1", 10, {"phone"})});
    bloc.addToCart(line(cable, cableBatch, 1), CartType::sales);
    EXPECT_TRUE(appliedIds(sales()).isEmpty());

    bloc.addToCart(line(phone, phoneBatch, 2), CartType::sales);
    ASSERT_EQ(appliedIds(sales()), QStringList{"o1"});
    const AppliedOfferModel &applied = sales().appliedOffers->constFirst();
    // 10 percent of 2 x 100. The cable in the same cart saves nothing and has no entry in perItem.
    EXPECT_DOUBLE_EQ(applied.amount.toDouble(), 20.0);
    EXPECT_EQ(applied.type, "percentage");
    ASSERT_TRUE(applied.perItem);
    EXPECT_DOUBLE_EQ(applied.perItem->value("phone#b1").toDouble(), 20.0);
    EXPECT_FALSE(applied.perItem->contains("cable#b2"));
    EXPECT_DOUBLE_EQ(CartBloc::sumAppliedOffersAmount(sales()), 20.0);

    bloc.removeFromCart(line(phone, phoneBatch, 0), CartType::sales, true);
    // With no offer left the list is unset, not merely empty, and the sum has to treat that as 0.
    EXPECT_FALSE(sales().appliedOffers);
    EXPECT_EQ(CartBloc::sumAppliedOffersAmount(sales()), 0.0);

    // The guest sale runs the same pass; other flows never do.
    bloc.addToCart(line(phone, phoneBatch, 1), CartType::guest_sales);
    EXPECT_EQ(appliedIds(bloc.guestSalesCart().value()), QStringList{"o1"});
    bloc.addToCart(line(phone, phoneBatch, 1), CartType::job);
    bloc.addToCart(line(phone, phoneBatch, 1), CartType::sales_return);
    EXPECT_FALSE(bloc.jobCart().value().appliedOffers);
    EXPECT_FALSE(bloc.salesReturnCart().value().appliedOffers);
}

TEST_F(CartOffersTest, ACommitCanSkipTheOfferPassOfTheWalkInSale)
{
    serveOffers({autoOffer("o1", 10, {"phone"})});
    bloc.addToCart(line(phone, phoneBatch, 1), CartType::guest_sales);
    CartModel resumed = bloc.guestSalesCart().value();
    // Taken off first so that a pass, had it run, would show by putting o1 back.
    resumed.appliedOffers.reset();
    bloc.commitCartUpdate(resumed, CartType::guest_sales, true);
    EXPECT_FALSE(bloc.guestSalesCart().value().appliedOffers);
    // Without the flag the pass runs as on every other change.
    bloc.commitCartUpdate(resumed, CartType::guest_sales);
    EXPECT_EQ(appliedIds(bloc.guestSalesCart().value()), QStringList{"o1"});
}

TEST_F(CartOffersTest, OffersArrivingLaterApplyToTheCartsAlreadyFilled)
{
    bloc.addToCart(line(phone, phoneBatch, 1), CartType::sales);
    EXPECT_FALSE(sales().appliedOffers);
    serveOffers({autoOffer("o1", 10, {"phone"})});
    EXPECT_EQ(appliedIds(sales()), QStringList{"o1"});
}

TEST_F(CartOffersTest, AnOfferTheCashierRemovedStaysAwayUntilTheSuppressionsAreCleared)
{
    serveOffers({autoOffer("o1", 10, {"phone"})});
    bloc.addToCart(line(phone, phoneBatch, 1), CartType::sales);
    ASSERT_EQ(appliedIds(sales()), QStringList{"o1"});

    bloc.removeAppliedOfferAndRecalculate(CartType::sales, "o1");
    EXPECT_TRUE(appliedIds(sales()).isEmpty());
    EXPECT_EQ(bloc.suppressedOfferIds(), QStringList{"o1"});
    // The changed line still qualifies for the offer; only the suppressed id keeps it out of the
    // cart.
    bloc.addToCart(line(phone, phoneBatch, 1), CartType::sales);
    EXPECT_TRUE(appliedIds(sales()).isEmpty());

    // What clearing the sale does.
    bloc.clearSuppressedOffers();
    // Clearing the ids is followed by a commit of the cart as it is, which lets the pass choose o1
    // again.
    bloc.commitCartUpdate(sales(), CartType::sales);
    EXPECT_EQ(appliedIds(sales()), QStringList{"o1"});

    // And a new staff session starts without suppressions.
    bloc.removeAppliedOfferAndRecalculate(CartType::sales, "o1");
    initCarts();
    bloc.addToCart(line(phone, phoneBatch, 1), CartType::sales);
    EXPECT_EQ(appliedIds(sales()), QStringList{"o1"});
}

TEST_F(CartOffersTest, AManualOfferShutsOutTheAutomaticOnes)
{
    serveOffers({autoOffer("auto", 50, {"phone"})});
    // The automatic offer would save 50 and this one saves 5, so it is not the larger saving that
    // wins.
    bloc.addAppliedOffer(manualOffer("manual", 5, {"phone"}));
    bloc.addToCart(line(phone, phoneBatch, 1), CartType::sales);
    ASSERT_EQ(appliedIds(sales()), QStringList{"manual"});
    EXPECT_DOUBLE_EQ(sales().appliedOffers->constFirst().amount.toDouble(), 5.0);

    // Removing it lets the automatic pass choose again.
    bloc.removeAppliedOfferAndRecalculate(CartType::sales, "manual");
    EXPECT_EQ(appliedIds(sales()), QStringList{"auto"});
}

TEST_F(CartOffersTest, OnlyTheLastExclusiveManualOfferCounts)
{
    bloc.addToCart(line(phone, phoneBatch, 1), CartType::sales);
    bloc.addAppliedOffer(manualOffer("A", 10, {"phone"}, true));
    bloc.addAppliedOffer(manualOffer("B", 20, {"phone"}, false));
    bloc.addAppliedOffer(manualOffer("C", 30, {"phone"}, false));
    bloc.commitCartUpdate(sales(), CartType::sales);
    // B and C are both not combinable. The later one stands, and A goes with B although A itself
    // could be combined.
    EXPECT_EQ(appliedIds(sales()), QStringList{"C"});

    bloc.clearAppliedOffers();
    bloc.addAppliedOffer(manualOffer("A", 10, {"phone"}, true));
    // D stops other discounts, and that outranks the order of adding: C comes later and is not
    // combinable, yet D alone remains.
    bloc.addAppliedOffer(manualOffer("D", 40, {"phone"}, true, true));
    bloc.addAppliedOffer(manualOffer("C", 30, {"phone"}, false));
    bloc.commitCartUpdate(sales(), CartType::sales);
    EXPECT_EQ(appliedIds(sales()), QStringList{"D"});
}

TEST_F(CartOffersTest, ALineSavingGoesToTheLaterOfTwoCombinableOffers)
{
    bloc.addToCart(line(phone, phoneBatch, 1), CartType::sales);
    bloc.addToCart(line(cable, cableBatch, 2), CartType::sales);
    bloc.addAppliedOffer(manualOffer("first", 10, {"phone", "cable"}, true));
    bloc.addAppliedOffer(manualOffer("second", 20, {"phone"}, true));
    bloc.addAppliedOffer(orderOffer("order", 3));
    bloc.commitCartUpdate(sales(), CartType::sales);
    ASSERT_EQ(appliedIds(sales()), (QStringList{"first", "second", "order"}));
    const AppliedOfferModel &first = (*sales().appliedOffers)[0];
    // Both product offers cover the phone. Its saving of 20 goes to second, so first is left with
    // 10 percent of the two cables, which is 1.
    EXPECT_EQ(first.perItem->keys(), QList<QString>{"cable#b2"});
    EXPECT_DOUBLE_EQ(first.amount.toDouble(), 1.0);
    EXPECT_DOUBLE_EQ((*sales().appliedOffers)[1].amount.toDouble(), 20.0);
    EXPECT_FALSE((*sales().appliedOffers)[2].perItem);

    // The earlier offer owning no line is dropped.
    bloc.removeFromCart(line(cable, cableBatch, 0), CartType::sales, true);
    EXPECT_EQ(appliedIds(sales()), (QStringList{"second", "order"}));
}

TEST_F(CartOffersTest, AppliedOffersKeepOneOrderOfferAndNoDuplicates)
{
    bloc.addAppliedOffer(orderOffer("o1", 5));
    bloc.addAppliedOffer(manualOffer("p", 5, {"phone"}));
    bloc.addAppliedOffer(orderOffer("o2", 7));
    bloc.addAppliedOffer(manualOffer("p", 9, {"phone"}));
    QStringList ids;
    for (const OfferModel &offer : bloc.getAppliedOffers())
        ids.append(*offer.id);
    // o2 pushes o1 out, as only one order-wide offer may stand. The second p neither adds an entry
    // nor moves p behind o2.
    EXPECT_EQ(ids, (QStringList{"p", "o2"}));
}

TEST_F(CartOffersTest, RemovingACouponOfferTakesItsCodesWhateverTheirCase)
{
    EXPECT_FALSE(bloc.getAppliedCouponCodes());
    OfferModel coupon = manualOffer("cp", 10, {"phone"});
    CouponCodeModel code;
    code.code = QStringLiteral("save10");
    coupon.couponCodesData = QList<CouponCodeModel>{code};
    bloc.addToCart(line(phone, phoneBatch, 1), CartType::sales);
    bloc.addAppliedOffer(coupon);
    // changeAppliedCouponCodes hands back the setter, which is called at once. The code differs in
    // case from the offer's save10, so the removal must ignore case to find it, while OTHER has to
    // stay.
    bloc.changeAppliedCouponCodes()({"Save10", "OTHER"});
    // The cap is looked up by offer id in the engine, so removing the offer has to take it along,
    // or it would still be found for that id.
    bloc.offerEngine().setPointsCurrencyCap("cp", 4);
    bloc.commitCartUpdate(sales(), CartType::sales);
    ASSERT_EQ(appliedIds(sales()), QStringList{"cp"});

    // The coupon offer is not among the store's offers: it is found among the applied ones.
    bloc.removeAppliedOfferAndRecalculate(CartType::sales, "cp");
    EXPECT_EQ(bloc.getAppliedCouponCodes(), QStringList{"OTHER"});
    EXPECT_FALSE(bloc.offerEngine().pointsCurrencyCap("cp"));
    EXPECT_TRUE(bloc.suppressedOfferIds().isEmpty()); // not automatic
    EXPECT_TRUE(appliedIds(sales()).isEmpty());
}

TEST_F(CartOffersTest, WithoutAnyOfferTheOfferSavingsStoredAsDiscountsGo)
{
    CartModel cart = sales();
    cart.items.insert("phone#b1", line(phone, phoneBatch, 1));
    // Both entries carry the same amount and differ in the reason only, so that alone decides
    // which one goes.
    cart.feeOrDiscount = {offerDiscount("Discount (Offer)"), offerDiscount("loyal")};
    bloc.commitCartUpdate(cart, CartType::sales);
    ASSERT_EQ(sales().feeOrDiscount.size(), 1);
    EXPECT_EQ(sales().feeOrDiscount.constFirst().reason, "loyal");

    // removeOfferDiscount suppresses what was applied and empties the codes.
    serveOffers({autoOffer("o1", 10, {"phone"})});
    bloc.addAppliedCouponCode("abc");
    ASSERT_EQ(appliedIds(sales()), QStringList{"o1"});
    bloc.removeOfferDiscount(CartType::sales);
    EXPECT_TRUE(appliedIds(sales()).isEmpty());
    EXPECT_EQ(bloc.suppressedOfferIds(), QStringList{"o1"});
    EXPECT_EQ(bloc.getAppliedCouponCodes(), QStringList{});
}

TEST_F(CartOffersTest, TheSessionCustomerIsCheckedBeforeTheCartsOwn)
{
    OfferModel premium = autoOffer("vip", 10, {"phone"});
    OfferCustomerEligibilityModel eligibility;
    eligibility.type = CustomerEligibilityType::segment;
    eligibility.segmentTags = QStringList{"premium"};
    premium.customerEligibility = eligibility;
    serveOffers({premium});
    bloc.addToCart(line(phone, phoneBatch, 1), CartType::sales);
    EXPECT_TRUE(appliedIds(sales()).isEmpty());

    CustomerModel customer;
    customer.id = QStringLiteral("c1");
    customer.accountType = CustomerAccountType::PREMIUM;
    // The source is only a callback; the commit below runs the pass that asks it. The test puts no
    // customer on the cart itself, so the match of the PREMIUM account with the tag premium comes
    // from here.
    bloc.setActiveCustomerSource([&] { return &customer; });
    bloc.commitCartUpdate(sales(), CartType::sales);
    EXPECT_EQ(appliedIds(sales()), QStringList{"vip"});
}

namespace {

// Offers of every kind on a cart of twelve lines in three categories: product and category percentages, a fixed
// amount spread over a category, an order-wide amount and a buy-two-get-one bundle.
QList<OfferModel> mixedOffers()
{
    // p1, p4 and p7 also belong to category c1, so this offer meets the spread amount on the same
    // lines.
    OfferModel byProduct = autoOffer("by-product", 10, {"p1", "p4", "p7"});
    byProduct.combinable = true;
    OfferModel byCategory = autoOffer("by-category", 5, {});
    byCategory.target->scope = TargetScope::category;
    byCategory.target->categoryIds = QStringList{"c0"};
    byCategory.combinable = true;
    OfferModel spread = autoOffer("spread", 0, {});
    spread.type = OfferType::fixed_amount;
    spread.value = Number(7);
    spread.target->scope = TargetScope::category;
    spread.target->categoryIds = QStringList{"c1"};
    spread.combinable = true;
    OfferModel order = autoOffer("order", 0, {});
    order.type = OfferType::fixed_amount;
    order.value = Number(3);
    order.target->scope = TargetScope::order;
    order.combinable = true;
    OfferModel bundle = autoOffer("bundle", 0, {});
    bundle.type = OfferType::bxgy;
    // The bundle has no value of its own: what it saves comes from the reward, one unit at 50
    // percent for two bought.
    bundle.value.reset();
    bundle.target->scope = TargetScope::category;
    bundle.target->categoryIds = QStringList{"c2"};
    BxgyBuyItemModel buy;
    buy.categoryId = QStringLiteral("c2");
    buy.quantity = Number(2);
    BxgyRewardItemModel reward;
    reward.categoryId = QStringLiteral("c2");
    reward.quantity = Number(1);
    reward.discountType = BxgyRewardDiscountType::percentage;
    reward.discountValue = Number(50);
    BxgyBundleModel bundleItems;
    bundleItems.buy = {buy};
    bundleItems.rewards = {reward};
    BxgyModel bxgy;
    bxgy.bundles = {bundleItems};
    bxgy.repeatPerMultiple = true;
    bundle.bxgy = bxgy;
    bundle.combinable = true;
    return {byProduct, byCategory, spread, order, bundle};
}

} // namespace

// Every change makes a new cart that shares the lines it left alone. The cart published before stays as it was, and
// the offer pass, which reads again only the changed lines and keeps the offers that came out the same, gives what a
// pass over the whole cart gives.
TEST_F(CartOffersTest, AnEarlierCartStaysAsItWasAndEachPassGivesTheOffersOfAFreshOne)
{
    serveOffers(mixedOffers());
    QList<CartItemModel> lines;
    for (int i = 0; i < 12; ++i) {
        // The category is i modulo 3, so c0, c1 and c2 get four lines each and every category
        // offer has lines to work on. Prices run from 4 to 15, so no two lines cost the same.
        const ProductModel p = product(QStringLiteral("p%1").arg(i), 4 + i, false, {QStringLiteral("c%1").arg(i % 3)});
        lines.append(line(p, batch(QStringLiteral("b%1").arg(i), 4 + i), 1));
    }
    for (const CartItemModel &item : lines)
        ASSERT_TRUE(bloc.addToCart(item, CartType::sales));

    // The steps run in order on one cart and build on each other: p7 is set to 5 before one unit
    // is taken off, and p1 has to be out before it can come back at the end.
    const std::vector<std::function<void()>> changes = {
        [&] { bloc.addToCart(lines[4], CartType::sales); },      // one more of a line
        [&] { bloc.addToCart(lines[2], CartType::sales); },      // of a line in the bundle
        [&] { bloc.removeFromCart(lines[1], CartType::sales); }, // a line taken out
        [&] { bloc.addToCart(lines[1], CartType::sales); },      // and back, last
        [&] {
            CartItemModel set = lines[7];
            set.quantity = Number(5);
            bloc.addToCart(set, CartType::sales, true); // a quantity set
        },
        [&] { bloc.removeFromCart(lines[7], CartType::sales); },  // one fewer
        [&] { bloc.commitCartUpdate(sales(), CartType::sales); }, // nothing changed
    };
    for (std::size_t step = 0; step < changes.size(); ++step) {
        SCOPED_TRACE(step);
        // The copy shares its lines with the published cart, so its text is taken before the
        // change: a line altered in place would show up in it afterwards.
        const CartModel before = sales();
        const std::string beforeText = before.toJson().dump();
        changes[step]();
        const CartModel &after = sales();
        EXPECT_EQ(before.toJson().dump(), beforeText);
        if (step + 1 < changes.size()) {
            EXPECT_NE(after.toJson().dump(), beforeText);
        }

        // Lines that the change did not touch are the very same objects in both carts.
        qsizetype shared = 0;
        for (const auto &[key, item] : after.items) {
            const CartItemModel *earlier = before.items.find(key);
            if (earlier == &item) {
                ++shared;
            } else if (earlier != nullptr) {
                // A line that has a new object must really have changed, so a needless copy fails
                // too.
                EXPECT_NE(*earlier, item) << key.toStdString();
            }
        }
        // A step touches at most one line. When p1 is taken out, 11 lines remain and at least 10
        // must be shared; when it comes back, 11 of the 12.
        EXPECT_GE(shared, after.items.size() - 1);

        // A bloc that has never read the cart.
        CartBloc fresh;
        fresh.changeActiveOffersInStore()(bloc.getActiveOffersInStore());
        CartModel unread = after;
        // Without this the offers worked out by the first bloc would come along and could hide a
        // pass that did nothing.
        unread.appliedOffers.reset();
        fresh.commitCartUpdate(unread, CartType::sales);
        // The text covers the whole cart, so an amount or a perItem share wrongly kept from an
        // earlier pass shows here even when the offer ids agree.
        EXPECT_EQ(after.toJson().dump(), fresh.salesCart().value().toJson().dump());
        EXPECT_EQ(appliedIds(after), (QStringList{"by-product", "by-category", "spread", "order", "bundle"}));
    }
}
