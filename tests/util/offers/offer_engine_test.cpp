/*
 * Pins what the offer engine makes of an offer against a cart: whether it applies, what it saves,
 * the message when it is refused, and how the saving is spread over the lines. Tables of named
 * cases run through expectEvaluations, while the allocation tests call allocatePerItem directly,
 * because it does not always pick the lines that evaluate counts. Caps on the saving are state of
 * one engine, kept by offer id, so the tests that set them use an engine of their own. The last
 * two tests turn to OfferCart, the reading of a cart that both calls can share: its speed over
 * many offers and its update after a change.
 */
#include "offer_fixture.h"

#include "util/offers/offer_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <functional>
#include <limits>

namespace pos::test {
namespace {

// One row of an evaluation table. The name goes into the failure trace, since the rows share the
// same expectations.
struct EvalCase
{
    const char *name;
    // Cart and offer come from functions, so each call builds a fresh value and nothing carries
    // over from one row to the next.
    std::function<CartModel()> cart;
    std::function<OfferModel()> offer;
    // The selected customer, handed to evaluate apart from the cart. It goes before a customer
    // stored in the cart, which counts when this one is absent.
    std::optional<CustomerModel> activeCustomer;
    bool ok;
    double amount;
    QString message; // empty when ok
};

// The default engine has no points caps, so the amounts in the tables are the plain savings.
void expectEvaluations(const QList<EvalCase> &cases, const OfferEngine &engine = OfferEngine())
{
    for (const EvalCase &c : cases) {
        SCOPED_TRACE(c.name);
        // With no selected customer evaluate gets a null pointer. Otherwise the pointer leads into
        // the row itself, which outlives the call.
        const OfferEvaluation evaluation =
            engine.evaluate(c.cart(), c.offer(), c.activeCustomer ? &*c.activeCustomer : nullptr);
        EXPECT_EQ(evaluation.ok(), c.ok);
        EXPECT_DOUBLE_EQ(evaluation.amount(), c.amount);
        EXPECT_TRUE(std::isfinite(evaluation.amount()));
        if (c.ok)
            EXPECT_FALSE(evaluation.message().has_value());
        else
            EXPECT_EQ(evaluation.message().value_or(QStringLiteral("<none>")), c.message);
        // The offer is built a second time and compared by value, so the evaluation has to hand it
        // back unchanged. A target worked out from the target products, for instance, must not be
        // written into it.
        EXPECT_EQ(evaluation.offer(), c.offer());
    }
}

// One line of 100 for the checks that come before the saving itself; an order-wide 10 % saves 10.
CartModel hundredCart(std::optional<CustomerModel> cartCustomer = std::nullopt)
{
    return cart({line(QStringLiteral("P#1"), product(QStringLiteral("P"), 100), 1)}, std::move(cartCustomer));
}

OfferModel tenPercent()
{
    return offer(QStringLiteral("o1"), OfferType::percentage, 10);
}

// Tags and customer ids stay optional on the way through, so a row can tell an absent list from
// one with entries. The offer underneath is the 10 % one, which makes 10 the saving of each row
// that passes.
OfferModel withEligibility(CustomerEligibilityType type, std::optional<QStringList> tags = std::nullopt,
                           std::optional<QStringList> customerIds = std::nullopt)
{
    OfferModel o = tenPercent();
    OfferCustomerEligibilityModel eligibility;
    eligibility.type = type;
    eligibility.segmentTags = std::move(tags);
    eligibility.customerIds = std::move(customerIds);
    o.customerEligibility = eligibility;
    return o;
}

using OfferEngineTest = FixedNow;

// A row that breaks two rules shows which is tested first: the draft offer on an empty cart
// reports the empty cart. The other rows change the plain offer in one respect, so the message can
// be traced to that change.
TEST_F(OfferEngineTest, ChecksBeforeTheSavingRunInOrder)
{
    // Wraps an edit into an offer factory. The edit is captured by value because the returned
    // function runs later, inside expectEvaluations, when the argument is gone.
    const auto change = [](std::function<void(OfferModel &)> edit) {
        return [edit] {
            OfferModel o = tenPercent();
            edit(o);
            return o;
        };
    };
    const QString notActive = QStringLiteral("Offer not active");
    // Both ends of the validity period are inclusive: an offer starting or ending exactly at kNow
    // applies, and one millisecond outside refuses it. A usage limit needs both numbers, so a
    // limit of 0 without a count, or a count of 99 without a limit, refuses nothing. Points offers
    // are refused either way, but the message depends on whether a customer is found, selected or
    // in the cart.
    expectEvaluations({
        {"an empty cart comes first, even for an inactive offer", [] { return cart({}); },
         change([](OfferModel &o) { o.status = OfferStatus::draft; }), std::nullopt, false, 0,
         QStringLiteral("Cart is empty")},
        {"starts this millisecond",
         [] { return hundredCart(); },
         change([](OfferModel &o) { o.startsAt = kNow; }),
         std::nullopt,
         true,
         10,
         {}},
        {"ends this millisecond",
         [] { return hundredCart(); },
         change([](OfferModel &o) { o.endsAt = kNow; }),
         std::nullopt,
         true,
         10,
         {}},
        {"starts a millisecond later", [] { return hundredCart(); },
         change([](OfferModel &o) { o.startsAt = kNow + 1; }), std::nullopt, false, 0, notActive},
        {"ended a millisecond ago", [] { return hundredCart(); }, change([](OfferModel &o) { o.endsAt = kNow - 1; }),
         std::nullopt, false, 0, notActive},
        {"draft", [] { return hundredCart(); }, change([](OfferModel &o) { o.status = OfferStatus::draft; }),
         std::nullopt, false, 0, notActive},
        {"archived", [] { return hundredCart(); }, change([](OfferModel &o) { o.status = OfferStatus::archived; }),
         std::nullopt, false, 0, notActive},
        {"deleted", [] { return hundredCart(); }, change([](OfferModel &o) { o.deleted = true; }), std::nullopt, false,
         0, notActive},
        {"blocked", [] { return hundredCart(); }, change([](OfferModel &o) { o.blocked = true; }), std::nullopt, false,
         0, notActive},
        {"deleted and blocked false",
         [] { return hundredCart(); },
         change([](OfferModel &o) { o.deleted = o.blocked = false; }),
         std::nullopt,
         true,
         10,
         {}},
        {"usage count reached the limit", [] { return hundredCart(); }, change([](OfferModel &o) {
             // A count equal to the limit already refuses: after five uses of five there is no
             // sixth.
             o.totalUsageLimit = 5;
             o.usageCount = 5;
         }),
         std::nullopt, false, 0, QStringLiteral("Offer usage limit reached")},
        {"usage counts compared as whole numbers", [] { return hundredCart(); }, change([](OfferModel &o) {
             // Both numbers are truncated before they are compared, so 5.9 becomes 5 and is
             // reached by 5. Compared as reals, 5.0 would still lie below 5.9 and the offer would
             // apply.
             o.totalUsageLimit = 5.9;
             o.usageCount = 5.0;
         }),
         std::nullopt, false, 0, QStringLiteral("Offer usage limit reached")},
        {"usage count below the limit",
         [] { return hundredCart(); },
         change([](OfferModel &o) {
             // 4.9 truncates to 4, which is below 5. Rounding would have made it 5 and refused the
             // offer.
             o.totalUsageLimit = 5;
             o.usageCount = 4.9;
         }),
         std::nullopt,
         true,
         10,
         {}},
        {"no limit without a usage count",
         [] { return hundredCart(); },
         change([](OfferModel &o) { o.totalUsageLimit = 0; }),
         std::nullopt,
         true,
         10,
         {}},
        {"no limit without a total",
         [] { return hundredCart(); },
         change([](OfferModel &o) { o.usageCount = 99; }),
         std::nullopt,
         true,
         10,
         {}},
        {"points offer without a customer", [] { return hundredCart(); },
         change([](OfferModel &o) { o.type = OfferType::points_redeem; }), std::nullopt, false, 0,
         QStringLiteral("Select customer to redeem points")},
        {"points offer with a customer", [] { return hundredCart(); },
         change([](OfferModel &o) { o.type = OfferType::points_redeem; }), customer(QStringLiteral("c1")), false, 0,
         QStringLiteral("Points redeem not supported at POS checkout yet")},
        {"points offer with the cart's customer", [] { return hundredCart(customer(QStringLiteral("c1"))); },
         change([](OfferModel &o) { o.type = OfferType::points_redeem; }), std::nullopt, false, 0,
         QStringLiteral("Points redeem not supported at POS checkout yet")},
        {"redeemed with points without a customer", [] { return hundredCart(); }, change([](OfferModel &o) {
             // The type is still a percentage here. One points entry among the redemption modes is
             // enough to ask for a customer.
             o.redemption->modes = {RedemptionMode::coupon, RedemptionMode::points};
         }),
         std::nullopt, false, 0, QStringLiteral("Select customer to redeem points")},
    });
}

TEST_F(OfferEngineTest, CustomerEligibility)
{
    const CustomerModel basic = customer(QStringLiteral("c1"), CustomerAccountType::BASIC);
    const CustomerModel premium = customer(QStringLiteral("c2"), CustomerAccountType::PREMIUM);
    const QString selectCustomer = QStringLiteral("Select customer to apply this offer");
    // The type is checked first and the tags after it, whatever the type. A tag is compared with
    // the customer's account type after trimming and lower-casing, so "  Premium " matches a
    // PREMIUM customer. Tags need a customer even when the type is all, and a segment without tags
    // accepts any customer but still needs one.
    expectEvaluations({
        {"all without tags needs no customer",
         [] { return hundredCart(); },
         [] { return withEligibility(CustomerEligibilityType::all); },
         std::nullopt,
         true,
         10,
         {}},
        {"all with tags needs a customer", [] { return hundredCart(); },
         [] { return withEligibility(CustomerEligibilityType::all, QStringList{QStringLiteral("premium")}); },
         std::nullopt, false, 0, selectCustomer},
        {"segment without a customer", [] { return hundredCart(); },
         [] { return withEligibility(CustomerEligibilityType::segment); }, std::nullopt, false, 0, selectCustomer},
        {"segment with a customer and no tags",
         [] { return hundredCart(); },
         [] { return withEligibility(CustomerEligibilityType::segment); },
         basic,
         true,
         10,
         {}},
        {"premium matches a padded tag in any case",
         [] { return hundredCart(); },
         [] { return withEligibility(CustomerEligibilityType::segment, QStringList{QStringLiteral("  Premium ")}); },
         premium,
         true,
         10,
         {}},
        {"basic against vip and gold", [] { return hundredCart(); },
         [] {
             // The message lists the tags in the offer's order and in lower case, so "VIP" and
             // "Gold" are reported as "vip, gold".
             return withEligibility(CustomerEligibilityType::segment,
                                    QStringList{QStringLiteral("VIP"), QStringLiteral("Gold")});
         },
         basic, false, 0, QStringLiteral("Offer only applicable to vip, gold customers")},
        {"tags apply to type all too", [] { return hundredCart(); },
         [] { return withEligibility(CustomerEligibilityType::all, QStringList{QStringLiteral("Premium")}); }, basic,
         false, 0, QStringLiteral("Offer only applicable to premium customers")},
        {"specific customers without this one", [] { return hundredCart(); },
         [] {
             // The list names c9 while the selected customer is c1. The row after this one has no
             // list at all and is refused with the same message, so an absent list admits nobody.
             return withEligibility(CustomerEligibilityType::specific_customers, std::nullopt,
                                    QStringList{QStringLiteral("c9")});
         },
         basic, false, 0, QStringLiteral("Customer not eligible")},
        {"specific customers without a list", [] { return hundredCart(); },
         [] { return withEligibility(CustomerEligibilityType::specific_customers); }, basic, false, 0,
         QStringLiteral("Customer not eligible")},
        {"specific customer listed, then tags checked", [] { return hundredCart(); },
         [] {
             // c1 is on the list, so the id check passes and the refusal comes from the tag. Being
             // listed by name does not excuse a customer from the tags.
             return withEligibility(CustomerEligibilityType::specific_customers, QStringList{QStringLiteral("vip")},
                                    QStringList{QStringLiteral("c1")});
         },
         basic, false, 0, QStringLiteral("Offer only applicable to vip customers")},
        {"specific customer listed",
         [] { return hundredCart(); },
         [] {
             return withEligibility(CustomerEligibilityType::specific_customers, std::nullopt,
                                    QStringList{QStringLiteral("c1")});
         },
         basic,
         true,
         10,
         {}},
        {"the cart's customer when none is selected",
         [] { return hundredCart(customer(QStringLiteral("c2"), CustomerAccountType::PREMIUM)); },
         [] { return withEligibility(CustomerEligibilityType::segment, QStringList{QStringLiteral("premium")}); },
         std::nullopt,
         true,
         10,
         {}},
        {"the selected customer before the cart's",
         [] { return hundredCart(customer(QStringLiteral("c2"), CustomerAccountType::PREMIUM)); },
         [] { return withEligibility(CustomerEligibilityType::segment, QStringList{QStringLiteral("premium")}); },
         basic, false, 0, QStringLiteral("Offer only applicable to premium customers")},
    });
}

// Lines: A (cat X) 2 x 10, B (cat Y) 1 x 30 with a used batch, C (cat X, Y) 1 x 50, a batch-only line of 40, and
// a line with neither product nor batch. Subtotal 140, quantity 6.
CartModel mixedCart()
{
    // The values are 2 x 10, 30, 50 and 40, which make 140. B's product price of 99 is there to be
    // overruled by its batch price of 30; counted, it would raise the subtotal to 209. The bare
    // line is worth nothing but its one unit still counts in the quantity of 6.
    return cart({
        line(QStringLiteral("A#1"), product(QStringLiteral("A"), 10, {QStringLiteral("X")}), 2),
        line(QStringLiteral("B#1"), product(QStringLiteral("B"), 99, {QStringLiteral("Y")}), 1,
             batch(QStringLiteral("b1"), 30, QStringLiteral("used"))),
        line(QStringLiteral("C#1"), product(QStringLiteral("C"), 50, {QStringLiteral("X"), QStringLiteral("Y")}), 1),
        line(QStringLiteral("batch-only"), std::nullopt, 1, batch(QStringLiteral("b2"), 40, QStringLiteral("new"))),
        line(QStringLiteral("bare"), std::nullopt, 1),
    });
}

// A 10 and B 20 beside Z 100.
CartModel thirtyOfAAndB()
{
    // Z stands between the two target lines and is worth more than both. If it were counted, a
    // fixed 50 would save 50 instead of the 30 that A and B are worth.
    return cart({line(QStringLiteral("A#1"), product(QStringLiteral("A"), 10), 1),
                 line(QStringLiteral("Z#1"), product(QStringLiteral("Z"), 100), 1),
                 line(QStringLiteral("B#1"), product(QStringLiteral("B"), 20), 1)});
}

// Without a target the offer covers the whole order, which is what the rows leaving out the third
// argument rely on.
OfferModel amountOff(OfferType type, double value, std::optional<OfferTargetModel> t = std::nullopt)
{
    OfferModel o = offer(QStringLiteral("o1"), type, value);
    o.target = std::move(t);
    return o;
}

TEST_F(OfferEngineTest, AmountOff)
{
    const auto productTarget = [](QStringList ids, std::optional<QStringList> categories = std::nullopt) {
        return target(TargetScope::product, ids, categories);
    };
    // The saving is worked out on the eligible lines and never exceeds their worth: 150 % of 90
    // would be 135 and stops at 90, 250 % of 140 would be 350 and stops at 140. A line with a
    // batch but no product counts under any product or category target, which is why 40 keeps
    // appearing in the sums; only a condition it does not meet keeps it out.
    expectEvaluations({
        {"fixed 50 on lines worth 30 saves 30",
         [] { return thirtyOfAAndB(); },
         [=] {
             // A and B are worth 10 + 20 = 30, so the fixed 50 is cut to 30.
             return amountOff(OfferType::fixed_amount, 50, productTarget({QStringLiteral("A"), QStringLiteral("B")}));
         },
         std::nullopt,
         true,
         30,
         {}},
        {"fixed amount below the eligible subtotal",
         [] { return mixedCart(); },
         [=] { return amountOff(OfferType::fixed_amount, 5, productTarget({QStringLiteral("A")})); },
         std::nullopt,
         true,
         5,
         {}},
        {"order scope takes the cart subtotal, skipping lines with neither product nor batch",
         [] { return mixedCart(); },
         [] { return amountOff(OfferType::percentage, 10); },
         std::nullopt,
         true,
         14,
         {}},
        {"a percentage above 100 saves no more than the eligible lines",
         [] { return mixedCart(); },
         [=] { return amountOff(OfferType::percentage, 150, productTarget({QStringLiteral("C")})); },
         std::nullopt,
         true,
         90,
         {}}, // C 50 + batch-only 40
        {"a percentage above 100 on the whole order",
         [] { return mixedCart(); },
         [] { return amountOff(OfferType::percentage, 250); },
         std::nullopt,
         true,
         140,
         {}},
        {"category match counts in product scope, batch-only line always",
         [] { return mixedCart(); },
         [=] {
             // A comes in by product id, B and C by category Y. With the batch-only line that
             // makes 140, and 10 % of it is 14.
             return amountOff(OfferType::percentage, 10,
                              productTarget({QStringLiteral("A")}, QStringList{QStringLiteral("Y")}));
         },
         std::nullopt,
         true,
         14,
         {}}, // A 20 + B 30 + C 50 + batch-only 40
        {"conditions: the batch's condition before the product's",
         [] { return mixedCart(); },
         [=] {
             // C is in Y as well but not used. B's product is given no condition here, so the
             // match can only come from its batch, and the saving is 10 % of 30.
             OfferModel o = amountOff(OfferType::percentage, 10,
                                      target(TargetScope::category, std::nullopt, QStringList{QStringLiteral("Y")}));
             o.productConditions = QStringList{QStringLiteral("used")};
             return o;
         },
         std::nullopt,
         true,
         3,
         {}}, // only B's used batch; C and the batch-only line are new
        {"target from the target products",
         [] { return mixedCart(); },
         [] {
             // With no target set, the ids of the listed products serve as one. The price of 0 on
             // the listed C does not matter: the cart line's 50 is what counts, so the saving is
             // 10 % of 90.
             OfferModel o = amountOff(OfferType::percentage, 10);
             o.targetProducts = QList<ProductModel>{product(QStringLiteral("C"), 0)};
             return o;
         },
         std::nullopt,
         true,
         9,
         {}}, // C 50 + batch-only 40
        {"target from the target categories",
         [] { return mixedCart(); },
         [] {
             // The empty product list must not count as a target, or nothing but the batch-only
             // line would be eligible. The categories are used instead: 20 + 50 + 40 = 110, and 10
             // % is 11.
             OfferModel o = amountOff(OfferType::percentage, 10);
             o.targetProducts = QList<ProductModel>{};
             CategoryModel x;
             x.id = QStringLiteral("X");
             o.targetCategories = QList<CategoryModel>{x};
             return o;
         },
         std::nullopt,
         true,
         11,
         {}}, // A 20 + C 50 + batch-only 40
        {"no discount value", [] { return mixedCart(); },
         [] {
             OfferModel o = amountOff(OfferType::fixed_amount, 0);
             // The value is absent here, not 0. An absent value and a negative one are refused
             // with the same message.
             o.value.reset();
             return o;
         },
         std::nullopt, false, 0, QStringLiteral("Offer has no discount value")},
        {"negative discount value", [] { return mixedCart(); }, [] { return amountOff(OfferType::percentage, -5); },
         std::nullopt, false, 0, QStringLiteral("Offer has no discount value")},
        {"no eligible line", [] { return cart({line(QStringLiteral("A#1"), product(QStringLiteral("A"), 10), 1)}); },
         [=] { return amountOff(OfferType::percentage, 10, productTarget({QStringLiteral("Z")})); }, std::nullopt,
         false, 0, QStringLiteral("No eligible items in cart")},
        {"minimum items against the eligible quantity", [] { return mixedCart(); },
         [=] {
             // The eligible units are 3, short of 4, although the whole cart holds 6. Counting the
             // cart would let the offer pass.
             OfferModel o = amountOff(OfferType::percentage, 10, productTarget({QStringLiteral("A")}));
             o.minItems = 4; // A 2 + batch-only 1
             return o;
         },
         std::nullopt, false, 0, QStringLiteral("Minimum items not met")},
        {"minimum items against the cart quantity in order scope",
         [] { return mixedCart(); },
         [] {
             // The minimum is met exactly, and only because the bare line's unit counts too.
             OfferModel o = amountOff(OfferType::percentage, 10);
             o.minItems = 6;
             return o;
         },
         std::nullopt,
         true,
         14,
         {}},
        {"minimum items above the cart quantity", [] { return mixedCart(); },
         [] {
             OfferModel o = amountOff(OfferType::percentage, 10);
             o.minItems = 7;
             return o;
         },
         std::nullopt, false, 0, QStringLiteral("Minimum items not met")},
        {"minimum subtotal against the eligible subtotal", [] { return mixedCart(); },
         [=] {
             // The eligible lines come to 90, so a minimum of 100 refuses the offer even though
             // the cart as a whole is worth 140.
             OfferModel o = amountOff(OfferType::fixed_amount, 5, productTarget({QStringLiteral("C")}));
             o.minSubtotal = 100; // C 50 + batch-only 40
             return o;
         },
         std::nullopt, false, 0, QStringLiteral("Minimum subtotal not met")},
        {"minimum subtotal met exactly",
         [] { return mixedCart(); },
         [=] {
             // Reaching the minimum is enough; it need not be exceeded.
             OfferModel o = amountOff(OfferType::fixed_amount, 5, productTarget({QStringLiteral("C")}));
             o.minSubtotal = 90;
             return o;
         },
         std::nullopt,
         true,
         5,
         {}},
        {"a zero subtotal saves nothing",
         [] { return cart({line(QStringLiteral("F#1"), product(QStringLiteral("F"), 0), 3)}); },
         [] { return amountOff(OfferType::percentage, 10); }, std::nullopt, false, 0,
         QStringLiteral("No savings for current cart")},
        {"a zero subtotal against a fixed amount",
         [] { return cart({line(QStringLiteral("F#1"), product(QStringLiteral("F"), 0), 3)}); },
         [] { return amountOff(OfferType::fixed_amount, 10); }, std::nullopt, false, 0,
         QStringLiteral("No savings for current cart")},
    });
}

TEST_F(OfferEngineTest, PointsCapLimitsSavingAndAllocation)
{
    // Percentage 10 on product lines worth 200 with a cap of 15.
    const CartModel c = cart({line(QStringLiteral("A#1"), product(QStringLiteral("A"), 50), 2),
                              line(QStringLiteral("B#1"), product(QStringLiteral("B"), 100), 1),
                              line(QStringLiteral("Z#1"), product(QStringLiteral("Z"), 1000), 1)});
    // A is worth 2 x 50 = 100 and B 100, so the uncapped saving is 20. Z at 1000 lies outside the
    // target; if it were counted the saving would be 120.
    const OfferModel o = amountOff(OfferType::percentage, 10,
                                   target(TargetScope::product, QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    OfferEngine engine;
    EXPECT_DOUBLE_EQ(engine.evaluate(c, o).amount(), 20);
    EXPECT_DOUBLE_EQ(sumOf(engine.allocatePerItem(c, o)), 20);

    // The cap is looked up by offer id, so it reaches both calls without being passed to them. It
    // has to match the id of the offer under test.
    engine.setPointsCurrencyCap(QStringLiteral("o1"), 15);
    EXPECT_DOUBLE_EQ(engine.evaluate(c, o).amount(), 15);
    // The capped 15 is spread by value, and A and B are worth 100 each, so each gets 7.5 where it
    // had 10 before. Z has no entry at all, not an entry of 0.
    const OfferAllocation allocation = engine.allocatePerItem(c, o);
    EXPECT_EQ(allocation.keys(), (QList<QString>{QStringLiteral("A#1"), QStringLiteral("B#1")}));
    EXPECT_DOUBLE_EQ(allocation.value(QStringLiteral("A#1")), 7.5);
    EXPECT_DOUBLE_EQ(allocation.value(QStringLiteral("B#1")), 7.5);

    // The caps belong to this engine only.
    EXPECT_DOUBLE_EQ(OfferEngine().evaluate(c, o).amount(), 20);

    // A cap of 0 removes the cap; it does not hold the saving to nothing. The saving is back at
    // 20.
    engine.setPointsCurrencyCap(QStringLiteral("o1"), 0);
    EXPECT_FALSE(engine.pointsCurrencyCap(QStringLiteral("o1")).has_value());
    EXPECT_DOUBLE_EQ(engine.evaluate(c, o).amount(), 20);

    // Two caps are set so that clearing one by its id can be seen to leave the other alone.
    engine.setPointsCurrencyCap(QStringLiteral("o1"), 5);
    engine.setPointsCurrencyCap(QStringLiteral("o2"), 7);
    engine.clearPointsCurrencyCap(QStringLiteral("o1"));
    EXPECT_FALSE(engine.pointsCurrencyCap(QStringLiteral("o1")).has_value());
    EXPECT_EQ(engine.pointsCurrencyCap(QStringLiteral("o2")), 7.0);
    // The first cap is set again so that clearing them all has two to remove.
    engine.setPointsCurrencyCap(QStringLiteral("o1"), 5);
    engine.clearAllPointsCurrencyCaps();
    EXPECT_FALSE(engine.pointsCurrencyCap(QStringLiteral("o1")).has_value());
    EXPECT_FALSE(engine.pointsCurrencyCap(QStringLiteral("o2")).has_value());

    // A cap also limits buy-X-get-Y savings.
    engine.setPointsCurrencyCap(QStringLiteral("b2g1"), 4);
    // One free A is worth 10 and the cap brings it down to 4. This cap too is found by the offer's
    // id.
    EXPECT_DOUBLE_EQ(engine.evaluate(cartOfA(3), buyTwoAGetOneA()).amount(), 4);
}

TEST_F(OfferEngineTest, BuyXGetY)
{
    // A is worth 2 x 10 in category X, B is worth 5 x 5 in category Y and used. The subtotal of 45
    // is well above the savings in the rows that use this cart, so none of them is held down by
    // it.
    const auto aAndB = [] {
        return cart({line(QStringLiteral("A#1"), product(QStringLiteral("A"), 10, {QStringLiteral("X")}), 2),
                     line(QStringLiteral("B#1"),
                          product(QStringLiteral("B"), 5, {QStringLiteral("Y")}, QStringLiteral("used")), 5)});
    };
    // Buying two A and one B makes one B free. The cart holds A once over and B five times over,
    // so the scarcer A decides: one application and a saving of 5, not 25.
    const auto aAndBOffer = [](bool repeat, std::optional<Number> max = std::nullopt) {
        return bxgyOffer(QStringLiteral("ab"), {buyProduct(QStringLiteral("A"), 2), buyProduct(QStringLiteral("B"), 1)},
                         {rewardProduct(QStringLiteral("B"), 1, BxgyRewardDiscountType::percentage, 100)}, repeat, max);
    };
    const QString noCombos = QStringLiteral("No qualifying combos in cart");
    // A bundle applies as often as its scarcest buy item allows, and once at most without repeat.
    // Four A at two per application give two applications and save 20 with repeat, or 10 without.
    // Rewards are not taken off the bought units, so two A are enough to get one of them free. A
    // bundle that qualifies but saves nothing is reported like one that does not qualify.
    expectEvaluations({
        {"three A: one free", [] { return cartOfA(3); }, [] { return buyTwoAGetOneA(); }, std::nullopt, true, 10, {}},
        {"four A with repeat: two free",
         [] { return cartOfA(4); },
         [] { return buyTwoAGetOneA(true); },
         std::nullopt,
         true,
         20,
         {}},
        {"four A without repeat: one free",
         [] { return cartOfA(4); },
         [] { return buyTwoAGetOneA(); },
         std::nullopt,
         true,
         10,
         {}},
        {"two A: the bought units are also the reward",
         [] { return cartOfA(2); },
         [] { return buyTwoAGetOneA(); },
         std::nullopt,
         true,
         10,
         {}},
        {"one A", [] { return cartOfA(1); }, [] { return buyTwoAGetOneA(); }, std::nullopt, false, 0, noCombos},
        {"the fewest multiples of all buy items", aAndB, [=] { return aAndBOffer(true); }, std::nullopt, true, 5, {}},
        {"applications capped per order",
         [] { return cartOfA(9); },
         [] {
             // Nine A allow four applications. The cap of 2.7 is truncated to 2, so two units at
             // 10 are free; rounding it to 3 would save 30.
             OfferModel o = buyTwoAGetOneA(true);
             o.bxgy->maxApplicationsPerOrder = 2.7;
             return o;
         },
         std::nullopt,
         true,
         20,
         {}},
        {"a negative cap per order gives nothing", [] { return cartOfA(9); },
         [] {
             // A negative cap leaves no application. It is not read as "no cap", which would save
             // 40.
             OfferModel o = buyTwoAGetOneA(true);
             o.bxgy->maxApplicationsPerOrder = -1;
             return o;
         },
         std::nullopt, false, 0, noCombos},
        {"a buy item asking for no units is never met", [] { return cartOfA(9); },
         [] {
             // No number of applications follows from a required quantity of 0, so the bundle
             // counts as not met instead of applying without limit.
             return bxgyOffer(QStringLiteral("zero"), {buyProduct(QStringLiteral("A"), 0)},
                              {rewardProduct(QStringLiteral("A"), 1, BxgyRewardDiscountType::percentage, 100)}, true);
         },
         std::nullopt, false, 0, noCombos},
        {"a missing buy product ends the bundle", aAndB,
         [] {
             // There are enough A for the second buy item, but the buy items must all be met, and
             // Z is not in the cart.
             return bxgyOffer(QStringLiteral("zb"),
                              {buyProduct(QStringLiteral("Z"), 1), buyProduct(QStringLiteral("A"), 1)},
                              {rewardProduct(QStringLiteral("A"), 1, BxgyRewardDiscountType::percentage, 100)});
         },
         std::nullopt, false, 0, noCombos},
        {"fixed reward per unit",
         [] { return cartOfA(4); },
         [] {
             // Two applications of one unit each at 3 off make 6. The fixed amount counts per
             // rewarded unit, not once per order.
             return bxgyOffer(QStringLiteral("fx"), {buyProduct(QStringLiteral("A"), 2)},
                              {rewardProduct(QStringLiteral("A"), 1, BxgyRewardDiscountType::fixed_amount, 3)}, true);
         },
         std::nullopt,
         true,
         6,
         {}},
        {"rewards limited to the units in the cart",
         [] { return cartOfA(2); },
         [] {
             // Five units are offered but the cart holds two, so the saving is 2 x 10 at half
             // price, which is 10.
             return bxgyOffer(QStringLiteral("r5"), {buyProduct(QStringLiteral("A"), 1)},
                              {rewardProduct(QStringLiteral("A"), 5, BxgyRewardDiscountType::percentage, 50)});
         },
         std::nullopt,
         true,
         10,
         {}},
        {"saving limited to the cart subtotal",
         [] { return cartOfA(2); },
         [] {
             // Two units at 100 off would ask for 200 from a cart worth 20, so the saving stops at
             // 20.
             return bxgyOffer(QStringLiteral("big"), {buyProduct(QStringLiteral("A"), 1)},
                              {rewardProduct(QStringLiteral("A"), 2, BxgyRewardDiscountType::fixed_amount, 100)});
         },
         std::nullopt,
         true,
         20,
         {}},
        {"a reward not in the cart", [] { return cartOfA(3); },
         [] {
             // The buy side is met here. A reward absent from the cart gives the same message as a
             // buy item that is missing.
             return bxgyOffer(QStringLiteral("rz"), {buyProduct(QStringLiteral("A"), 2)},
                              {rewardProduct(QStringLiteral("Z"), 1, BxgyRewardDiscountType::percentage, 100)});
         },
         std::nullopt, false, 0, noCombos},
        {"items by category and condition",
         aAndB,
         [] {
             // Two units in X at one per application give two applications. Each rewards two used
             // units of Y, so 4 of the 5 B at price 5 are half off: 4 x 5 x 0.5 = 10.
             BxgyBuyItemModel buy;
             buy.categoryId = QStringLiteral("X");
             buy.quantity = 1;
             BxgyRewardItemModel reward;
             reward.categoryId = QStringLiteral("Y");
             reward.conditions = QStringList{QStringLiteral("used")};
             reward.quantity = 2;
             reward.discountType = BxgyRewardDiscountType::percentage;
             reward.discountValue = 50;
             return bxgyOffer(QStringLiteral("cat"), {buy}, {reward}, true);
         },
         std::nullopt,
         true,
         10,
         {}}, // two applications, 4 used B at 5, half off
        {"a condition the reward lines do not have", aAndB,
         [] {
             BxgyBuyItemModel buy = buyProduct(QStringLiteral("A"), 1);
             BxgyRewardItemModel reward =
                 rewardProduct(QStringLiteral("B"), 1, BxgyRewardDiscountType::percentage, 100);
             // The B lines are used, so a reward asking for new ones finds no line even though the
             // product id matches.
             reward.conditions = QStringList{QStringLiteral("new")};
             return bxgyOffer(QStringLiteral("cond"), {buy}, {reward});
         },
         std::nullopt, false, 0, noCombos},
        {"an item with neither product nor category matches nothing", [] { return cartOfA(3); },
         [] {
             // An item that names nothing must match nothing. If it matched everything, an offer
             // left half filled in would apply to each cart.
             BxgyBuyItemModel buy;
             buy.quantity = 1;
             return bxgyOffer(QStringLiteral("none"), {buy},
                              {rewardProduct(QStringLiteral("A"), 1, BxgyRewardDiscountType::percentage, 100)});
         },
         std::nullopt, false, 0, noCombos},
        {"no bundles", [] { return cartOfA(3); },
         [] {
             OfferModel o = buyTwoAGetOneA();
             // The terms are present but hold no bundle. The next row drops the terms altogether
             // and expects the same message.
             o.bxgy->bundles.clear();
             return o;
         },
         std::nullopt, false, 0, QStringLiteral("No bundles defined")},
        {"no buy-X-get-Y terms", [] { return cartOfA(3); },
         [] {
             OfferModel o = buyTwoAGetOneA();
             o.bxgy.reset();
             return o;
         },
         std::nullopt, false, 0, QStringLiteral("No bundles defined")},
        {"minimum subtotal is tested before minimum items", [] { return cartOfA(3); },
         [] {
             OfferModel o = buyTwoAGetOneA();
             // Three A are worth 30 and count 3, so both minimums are missed by one. The message
             // tells which of them is tested first.
             o.minSubtotal = 31;
             o.minItems = 4;
             return o;
         },
         std::nullopt, false, 0, QStringLiteral("Minimum subtotal not met")},
        {"minimum items against the whole cart", [] { return cartOfA(3); },
         [] {
             OfferModel o = buyTwoAGetOneA();
             // 30 is met exactly, so the refusal can only come from the item minimum.
             o.minSubtotal = 30;
             o.minItems = 4;
             return o;
         },
         std::nullopt, false, 0, QStringLiteral("Minimum items not met")},
        {"a free reward at price 0",
         [] { return cart({line(QStringLiteral("F#1"), product(QStringLiteral("F"), 0), 3)}); },
         [] {
             // The bundle qualifies, yet the free unit is worth 0. An offer that saves nothing
             // must not count as applied.
             return bxgyOffer(QStringLiteral("free"), {buyProduct(QStringLiteral("F"), 1)},
                              {rewardProduct(QStringLiteral("F"), 1, BxgyRewardDiscountType::percentage, 100)});
         },
         std::nullopt, false, 0, noCombos},
    });
}

TEST_F(OfferEngineTest, AllocationFollowsTheScope)
{
    const OfferEngine engine;
    const CartModel c = mixedCart();

    // Fixed 50 on lines worth 30: the 30 in proportion to their values.
    const OfferAllocation thirty = engine.allocatePerItem(
        thirtyOfAAndB(),
        amountOff(OfferType::fixed_amount, 50,
                  target(TargetScope::product, QStringList{QStringLiteral("A"), QStringLiteral("B")})));
    // Z is in the cart but outside the target, so it has no entry. Callers see a missing key, not
    // a zero, for a line that gets nothing.
    EXPECT_EQ(thirty.keys(), (QList<QString>{QStringLiteral("A#1"), QStringLiteral("B#1")}));
    EXPECT_DOUBLE_EQ(thirty.value(QStringLiteral("A#1")), 10);
    EXPECT_DOUBLE_EQ(thirty.value(QStringLiteral("B#1")), 20);

    // Fixed 50 on A (20) and C (50): 50 in proportion to the values, the batch-only line included.
    OfferAllocation fixed = engine.allocatePerItem(
        c, amountOff(OfferType::fixed_amount, 50,
                     target(TargetScope::product, QStringList{QStringLiteral("A"), QStringLiteral("C")})));
    // B and the bare line have no entry. The batch-only line is in although the target does not
    // name it, just as in the evaluation.
    EXPECT_EQ(fixed.keys(),
              (QList<QString>{QStringLiteral("A#1"), QStringLiteral("C#1"), QStringLiteral("batch-only")}));
    // The eligible values are 20 + 50 + 40 = 110, so A gets about 9.09 and C about 22.73, with the
    // rest of the 50 on the batch-only line.
    EXPECT_DOUBLE_EQ(fixed.value(QStringLiteral("A#1")), 50.0 * 20 / 110);
    EXPECT_DOUBLE_EQ(fixed.value(QStringLiteral("C#1")), 50.0 * 50 / 110);
    EXPECT_DOUBLE_EQ(sumOf(fixed), 50);

    // Fixed 500 on A alone: no more than the lines are worth.
    fixed = engine.allocatePerItem(
        c, amountOff(OfferType::fixed_amount, 500, target(TargetScope::product, QStringList{QStringLiteral("A")})));
    // The eligible lines, A and the batch-only one, are worth 20 + 40 = 60. The 500 is cut to
    // that, so each line gets exactly its own value.
    EXPECT_DOUBLE_EQ(fixed.value(QStringLiteral("A#1")), 20);
    EXPECT_DOUBLE_EQ(sumOf(fixed), 60);

    // Product scope listing a category: the line matching only by category gets nothing here, though the
    // evaluation counted it.
    const OfferModel productWithCategory =
        amountOff(OfferType::percentage, 10,
                  target(TargetScope::product, QStringList{QStringLiteral("A")}, QStringList{QStringLiteral("Y")}));
    // The evaluation saves 14 while the spread adds up to 2 + 4 = 6. A caller must not take the
    // sum of an allocation for the amount of the offer.
    const OfferAllocation byProduct = engine.allocatePerItem(c, productWithCategory);
    EXPECT_EQ(byProduct.keys(), (QList<QString>{QStringLiteral("A#1"), QStringLiteral("batch-only")}));
    EXPECT_DOUBLE_EQ(byProduct.value(QStringLiteral("A#1")), 2);
    EXPECT_DOUBLE_EQ(byProduct.value(QStringLiteral("batch-only")), 4);
    EXPECT_DOUBLE_EQ(engine.evaluate(c, productWithCategory).amount(), 14);

    // Category scope by category ids only; conditions on the line condition.
    OfferModel usedInY =
        amountOff(OfferType::percentage, 10,
                  target(TargetScope::category, QStringList{QStringLiteral("A")}, QStringList{QStringLiteral("Y")}));
    // The product id A in the target is ignored under category scope, so A#1 is missing, although
    // the same id would bring it in under product scope.
    EXPECT_EQ(engine.allocatePerItem(c, usedInY).keys(),
              (QList<QString>{QStringLiteral("B#1"), QStringLiteral("C#1"), QStringLiteral("batch-only")}));
    // With the condition added, C drops out and so does the batch-only line. B stays through its
    // used batch and gets 10 % of 30.
    usedInY.productConditions = QStringList{QStringLiteral("used")};
    const OfferAllocation used = engine.allocatePerItem(c, usedInY);
    EXPECT_EQ(used.keys(), (QList<QString>{QStringLiteral("B#1")}));
    EXPECT_DOUBLE_EQ(used.value(QStringLiteral("B#1")), 3);

    // A percentage above 100 gives no line more than its value.
    const OfferAllocation over = engine.allocatePerItem(
        c, amountOff(OfferType::percentage, 150, target(TargetScope::product, QStringList{QStringLiteral("C")})));
    // 150 % of 50 would be 75, but the line is held to its 50. The limit works per line, so one
    // line's excess does not move to another.
    EXPECT_DOUBLE_EQ(over.value(QStringLiteral("C#1")), 50);
    EXPECT_DOUBLE_EQ(over.value(QStringLiteral("batch-only")), 40);

    // Nothing spread: order scope, points offers, no qualifying line, no value.
    EXPECT_TRUE(engine.allocatePerItem(c, amountOff(OfferType::percentage, 10)).isEmpty());
    // The scope decides, not the list: a product id beside order scope does not make the offer
    // spread.
    EXPECT_TRUE(engine
                    .allocatePerItem(c, amountOff(OfferType::percentage, 10,
                                                  target(TargetScope::order, QStringList{QStringLiteral("A")})))
                    .isEmpty());
    EXPECT_TRUE(engine
                    .allocatePerItem(c, amountOff(OfferType::points_redeem, 10,
                                                  target(TargetScope::product, QStringList{QStringLiteral("A")})))
                    .isEmpty());
    // The mixed cart would not do here, because its batch-only line matches whatever product a
    // target names. With A alone, a target of Z really leaves no line.
    const CartModel productsOnly = cart({line(QStringLiteral("A#1"), product(QStringLiteral("A"), 10), 1)});
    EXPECT_TRUE(
        engine
            .allocatePerItem(productsOnly, amountOff(OfferType::percentage, 10,
                                                     target(TargetScope::product, QStringList{QStringLiteral("Z")})))
            .isEmpty());
    EXPECT_TRUE(
        engine
            .allocatePerItem(productsOnly, amountOff(OfferType::fixed_amount, 0,
                                                     target(TargetScope::product, QStringList{QStringLiteral("A")})))
            .isEmpty());

    // The line with neither product nor batch never receives an amount.
    for (const OfferModel &o :
         {amountOff(OfferType::percentage, 10, target(TargetScope::product, QStringList{QStringLiteral("A")})),
          amountOff(OfferType::fixed_amount, 10,
                    target(TargetScope::category, std::nullopt, QStringList{QStringLiteral("X")}))})
        EXPECT_FALSE(engine.allocatePerItem(c, o).contains(QStringLiteral("bare")));
}

TEST_F(OfferEngineTest, BuyXGetYAllocation)
{
    const OfferEngine engine;
    // Reward A over two lines of A (1 and 3 units), a free unit worth 10 shared by quantity.
    const CartModel twoLines =
        cart({line(QStringLiteral("A#1"), product(QStringLiteral("A"), 10), 1),
              line(QStringLiteral("A#2"), product(QStringLiteral("A"), 10), 3, batch(QStringLiteral("b"), 20))});
    OfferModel o = buyTwoAGetOneA();
    // Without a target the saving is not spread.
    EXPECT_TRUE(engine.allocatePerItem(twoLines, o).isEmpty());

    // The target switches spreading on. Which lines receive an amount still follows from the
    // bundle's reward, A here.
    o.target = target(TargetScope::product, QStringList{QStringLiteral("A")});
    OfferAllocation allocation = engine.allocatePerItem(twoLines, o);
    // The free unit is split by quantity, 1 and 3 of 4 units, and each part is valued at its own
    // line's unit price: a quarter of 10 is 2.5, three quarters of the batch price 20 are 15.
    EXPECT_DOUBLE_EQ(allocation.value(QStringLiteral("A#1")), 10 * 0.25);
    EXPECT_DOUBLE_EQ(allocation.value(QStringLiteral("A#2")), 20 * 0.75);

    // Two bundles on the same line add up, then are scaled down to the cart subtotal.
    o = bxgyOffer(QStringLiteral("big"), {buyProduct(QStringLiteral("A"), 1)},
                  {rewardProduct(QStringLiteral("A"), 4, BxgyRewardDiscountType::fixed_amount, 30)});
    // Each of the two equal bundles rewards 4 units at 30 off, which is 120.
    o.bxgy->bundles.append(o.bxgy->bundles.first());
    o.target = target(TargetScope::product, QStringList{QStringLiteral("A")});
    allocation = engine.allocatePerItem(twoLines, o);
    EXPECT_DOUBLE_EQ(sumOf(allocation), 70); // 240 asked, subtotal 10 + 60
    // Scaling by 70 / 240 keeps the split by quantity: the 60 on A#1 becomes 17.5 and the 180 on
    // A#2 becomes 52.5.
    EXPECT_DOUBLE_EQ(allocation.value(QStringLiteral("A#1")), 70 * 0.25);
    // Here the evaluation arrives at the same total as the spread, both held to the subtotal.
    EXPECT_DOUBLE_EQ(engine.evaluate(twoLines, o).amount(), 70);

    // A minimum subtotal not met spreads nothing.
    o.minSubtotal = 71;
    // The subtotal is 70, so a minimum of 71 is missed by one. The minimums bind the spread as
    // well as the evaluation.
    EXPECT_TRUE(engine.allocatePerItem(twoLines, o).isEmpty());
}

// A store's worth of automatic offers against a long cart, as the cart does on every added line: the pass must stay
// well inside a frame.
TEST_F(OfferEngineTest, FiftyOffersOnTwoHundredLinesStayFast)
{
    QList<CartItemModel> lines;
    // The 200 products fall into ten categories of 20 lines each, with prices from 5 to 11 and
    // quantities from 1 to 3. No price is 0, so an offer that finds its lines also saves
    // something.
    for (int i = 0; i < 200; ++i) {
        const QString id = QStringLiteral("P%1").arg(i);
        lines.append(
            line(id + QStringLiteral("#b"), product(id, 5 + i % 7, {QStringLiteral("C%1").arg(i % 10)}), 1 + i % 3));
    }
    const CartModel c = cart(lines);
    QList<OfferModel> offers;
    // Three kinds of offer alternate: a percentage on a category, a fixed amount on two products,
    // and a bundle. The ids run no further than P99, so each target is in the cart and each offer
    // should apply.
    for (int i = 0; i < 50; ++i) {
        const QString id = QStringLiteral("o%1").arg(i);
        OfferModel o;
        switch (i % 3) {
        case 0:
            o = amountOff(OfferType::percentage, 5,
                          target(TargetScope::category, std::nullopt, QStringList{QStringLiteral("C%1").arg(i % 10)}));
            break;
        case 1:
            o = amountOff(OfferType::fixed_amount, 3,
                          target(TargetScope::product,
                                 QStringList{QStringLiteral("P%1").arg(i), QStringLiteral("P%1").arg(i + 50)}));
            break;
        default:
            o = bxgyOffer(id, {buyProduct(QStringLiteral("P%1").arg(i), 1)},
                          {rewardProduct(QStringLiteral("P%1").arg(i + 1), 1, BxgyRewardDiscountType::percentage, 50)});
            // Without this target the bundle's saving would not be spread, and the check on its
            // allocation further down would fail.
            o.target = target(TargetScope::product, QStringList{QStringLiteral("P%1").arg(i + 1)});
        }
        // Set after the switch because amountOff gives its offers the same id, o1.
        o.id = id;
        o.combinable = true;
        offers.append(o);
    }

    const OfferEngine engine;
    // The thread's own processor time, so other work on a busy machine does not count.
    const auto cpuNs = [] {
        // clock_gettime is a POSIX call, and this clock counts the time the calling thread has
        // run, not the time that has passed.
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    };
    // The fastest of five runs is judged. Disturbance such as cold caches can only add time, so
    // the minimum is the steadiest measure.
    qint64 best = std::numeric_limits<qint64>::max();
    int applied = 0;
    for (int run = 0; run < 5; ++run) {
        const qint64 start = cpuNs();
        // Made inside the timed part, since preparing the cart is part of a pass, but made once
        // and shared by the 50 offers. Handing over the plain cart instead would hide that sharing
        // from the measurement.
        const OfferCart prepared(c);
        // Counted afresh in each run, so the check after the loop sees the number of one pass, not
        // the sum of five.
        applied = 0;
        for (const OfferModel &o : offers) {
            const OfferEvaluation evaluation = engine.evaluate(prepared, o);
            if (evaluation.ok()) {
                ++applied;
                EXPECT_FALSE(engine.allocatePerItem(prepared, o).isEmpty());
            }
        }
        best = std::min(best, cpuNs() - start);
    }
    // A refused offer is cheap to evaluate and is not spread, so a pass with refusals would look
    // fast for the wrong reason. The time means something only if all 50 applied.
    EXPECT_EQ(applied, 50);
    // Generous against slow build machines; a pass that walks every line per target id is several times slower.
    // The sanitizer build's checks make every pass several times slower (about 1 ms in Debug, 7 ms there): its
    // bound leaves a like margin over a healthy pass.
#if defined(__SANITIZE_ADDRESS__)
    constexpr qint64 kBoundNs = 20'000'000;
#else
    constexpr qint64 kBoundNs = 5'000'000;
#endif
    EXPECT_LT(best, kBoundNs) << best << " ns";
    // Google Test writes the property into its XML report, so the time can be followed from run to
    // run even while the test passes.
    RecordProperty("bestPassNs", QString::number(best).toStdString());
}

namespace {

// Everything an offer rule reads of a cart reading.
std::string readingOf(const OfferCart &reading, const QStringList &products, const QStringList &categories)
{
    // Seventeen significant digits tell any two different doubles apart, so a subtotal that has
    // drifted by a single bit through updating still shows as a difference.
    QString out = QStringLiteral("subtotal %1 quantity %2 customer %3\n")
                      .arg(reading.subtotal(), 0, 'g', 17)
                      .arg(reading.totalQuantity(), 0, 'g', 17)
                      .arg(reading.customer() ? reading.customer()->id : QStringLiteral("-"));
    // The lines are written in the order the reading holds them, so two readings with the same
    // lines in another order do not compare equal.
    for (const OfferCart::Line &line : reading.lines())
        out += QStringLiteral("%1 %2%3 %4 [%5] %6 %7x%8=%9\n")
                   .arg(line.id)
                   .arg(line.hasProduct)
                   .arg(line.hasBatch)
                   .arg(line.productId, line.categories.join(','), line.condition.value_or(QStringLiteral("-")))
                   .arg(line.unitPrice)
                   .arg(line.quantity)
                   .arg(line.value);
    // The lookups return positions in the list of lines. Writing them out catches an index left
    // stale, for example positions not moved up after an earlier line was removed.
    const auto positions = [](const QList<int> &at) {
        QStringList texts;
        for (int i : at)
            texts.append(QString::number(i));
        return texts.join(',');
    };
    // Ids without a line are written too, with nothing behind them, so an entry left over from a
    // removed line shows up.
    for (const QString &id : products)
        out += QStringLiteral("product %1: %2\n").arg(id, positions(reading.linesOfProduct(id)));
    for (const QString &id : categories)
        out += QStringLiteral("category %1: %2\n").arg(id, positions(reading.linesOfCategory(id)));
    out += QStringLiteral("batch only: %1\n").arg(positions(reading.linesWithBatchOnly()));
    return out.toStdString();
}

} // namespace

// The offer pass reads again only the lines a change replaced: after every kind of change, the reading made from the
// last one is the reading made afresh.
TEST_F(OfferEngineTest, AReadingUpdatedForTheChangedLinesIsTheFreshReading)
{
    // The ids cover what the changes bring in as well: p4 and c3 match no line at first, so their
    // lookups start empty and have to be filled by an update.
    const QStringList products{"p1", "p2", "p3", "p4"};
    const QStringList categories{"c1", "c2", "c3"};
    // The starting lines cover the kinds a reading tells apart: product alone, product in two
    // categories, batch alone, and product with batch.
    CartModel current = test::cart({test::line("a", test::product("p1", 10, {"c1"}), 1),
                                    test::line("b", test::product("p2", 20, {"c1", "c2"}), 2),
                                    test::line("c", std::nullopt, 1, test::batch("b3", 5, "used")),
                                    test::line("d", test::product("p3", 7, {"c2"}), 3, test::batch("b4", 6))});
    OfferCart reading(current);

    // Each change works on the cart left by the ones before it, so their order counts: "e" has to
    // be added before its product id is changed, and "a" gets its new categories before it is
    // removed.
    const std::vector<std::function<void(CartModel &)>> changes = {
        [](CartModel &c) { c.items.find("b")->quantity = 5; },              // a quantity
        [](CartModel &c) { c.items.find("d")->productBatch->price = 8.5; }, // a price
        [](CartModel &c) { c.items.insert("b", *c.items.find("b")); },      // replaced by its equal
        [](CartModel &c) {
            // The category is listed twice on purpose. The updated reading has to treat the
            // repetition just as a fresh one does.
            c.items.find("a")->product->categories = {"c3", "c3"};
        },                                                                                 // its categories
        [](CartModel &c) { c.items.find("c")->product = test::product("p4", 1, {"c1"}); }, // a product where none was
        [](CartModel &c) { c.items.insert("e", test::line("e", test::product("p1", 10, {"c1"}), 1)); }, // a line added
        [](CartModel &c) { c.items.remove("a"); },                       // a line removed
        [](CartModel &c) { c.customerData = test::customer("cust-1"); }, // the customer
        [](CartModel &c) { c.items.find("e")->product->id = "p2"; },     // the product itself
        [](CartModel &) {},                                              // nothing
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        // The change is made on a copy, because the update needs the cart as it was beside the
        // cart as it is.
        CartModel next = current;
        changes[i](next);
        // The middle argument must be the cart the old reading was made from, as that is what the
        // new cart is compared with. The old reading is moved in and must not be used again until
        // the result is assigned back to it.
        reading = OfferCart(next, current, std::move(reading));
        // The updated reading is carried on into the next round instead of being replaced by the
        // fresh one, so an error that shows only after several updates is caught too.
        EXPECT_EQ(readingOf(reading, products, categories), readingOf(OfferCart(next), products, categories));
        // Moves the base along with the reading. If it stayed behind, the next update would
        // compare the new cart with one the reading no longer describes.
        current = next;
    }
}

} // namespace
} // namespace pos::test
