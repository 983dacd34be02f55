/*
 * Runs single lines through addToCart, addToCartV2 and removeFromCart and checks the line, the
 * header and the toasts each flow ends with. The tests start on carts set up by initCarts, and
 * holdLines commits a cart straight to the bloc where a test needs a state the operations would
 * refuse, such as 1.7 units in a purchase. A refusal is read from an unchanged cart and, save for
 * the saleback limit, from its toast. Toasts pile up over calls, so a test clears them where it
 * wants only the messages of the next step.
 */
#include "cart_fixture.h"

#include <limits>

using namespace pos;
using namespace pos::test;

namespace {

const QString kAdded = QStringLiteral("Item added to cart.");
const QString kRemoved = QStringLiteral("Item removed from cart.");
const QString kQuantityGuard = QStringLiteral("Product quantity must be greater than zero in order to go forward");

QList<CartType> allFlows()
{
    QList<CartType> flows;
    for (CartType type : enumValues<CartType>())
        flows.append(type);
    return flows;
}

// The reason must not be the one offer savings are stored under: a sales commit without offers
// drops entries called "Discount (Offer)", and the charge would be gone before the removal under
// test.
FeeOrDiscountModel discountOf(double amount)
{
    FeeOrDiscountModel entry;
    entry.reason = QStringLiteral("loyal");
    entry.amount = amount;
    return entry;
}

} // namespace

class CartLinesTest : public CartTest
{
protected:
    void SetUp() override
    {
        CartTest::SetUp();
        initCarts();
    }

    // Puts a cart with the given lines on the flow as a screen that rebuilt it would.
    void holdLines(CartType type, const QList<CartItemModel> &lines)
    {
        CartModel cart = bloc.currentCart(type);
        // A line whose id is already held is replaced, not merged: the sales return test puts 3
        // units back over the line it had set to 1, and then expects 3 - 1 = 2.
        for (const CartItemModel &item : lines)
            cart.items.insert(item.id, item);
        bloc.commitCartUpdate(cart, type);
        toasts.clear();
    }

    // Gives null when the flow holds no such line. The pointer leads into the cart published at
    // that moment, and a change publishes another cart, so it has to be asked for again after each
    // operation.
    const CartItemModel *heldLine(CartType type, const QString &key) const
    {
        return bloc.currentCart(type).items.find(key);
    }

    // A line of these is keyed by product id, # and batch id, so the two pairs give phone#b1 and
    // cable#b2, the keys the tests look up.
    ProductModel phone = product("phone", 100);
    ProductBatchModel phoneBatch = batch("b1", 100);
    ProductModel cable = product("cable", 5);
    ProductBatchModel cableBatch = batch("b2", 5);
};

// The third addition finds phone#b1 held and makes 1 + 1 = 2 of it. The keys are compared in
// order, so a line taken out and inserted again behind the cable would fail.
TEST_F(CartLinesTest, TheSameProductAndBatchTwiceIsOneLineOfTwoInItsFirstPlace)
{
    bloc.addToCart(line(phone, phoneBatch, 1), CartType::sales);
    bloc.addToCart(line(cable, cableBatch, 1), CartType::sales);
    bloc.addToCart(line(phone, phoneBatch, 1), CartType::sales);
    const QList<QString> keys = sales().items.keys();
    ASSERT_EQ(keys, (QList<QString>{"phone#b1", "cable#b2"}));
    EXPECT_EQ(sales().items.find("phone#b1")->quantity.toDouble(), 2.0);
    EXPECT_EQ(toasts.messages(), (QStringList{kAdded, kAdded, kAdded}));
    EXPECT_EQ(toasts.shown().constFirst().toast.type, CustomToastType::success);
}

// With the override the given quantity is the new one: 5 held and 3 given leaves 3, where a plain
// addition would make 8.
TEST_F(CartLinesTest, AQuantitySetWithTheOverrideReplacesTheLinesAndNothingOrLessRemovesIt)
{
    bloc.addToCart(line(phone, phoneBatch, 5), CartType::sales);
    bloc.addToCart(line(phone, phoneBatch, 3), CartType::sales, true);
    EXPECT_EQ(sales().items.find("phone#b1")->quantity.toDouble(), 3.0);

    for (double quantity : {0.0, -2.0}) {
        bloc.addToCart(line(phone, phoneBatch, 3), CartType::sales, true);
        toasts.clear();
        bloc.addToCart(line(phone, phoneBatch, quantity), CartType::sales, true);
        EXPECT_FALSE(sales().items.contains("phone#b1")) << quantity;
        EXPECT_EQ(toasts.messages(), QStringList{kRemoved});
    }

    // Nothing to set to nought, and no override: refused, nothing published.
    const auto before = bloc.salesCart().valuePointer();
    toasts.clear();
    bloc.addToCart(line(phone, phoneBatch, 0), CartType::sales, true);
    bloc.addToCart(line(phone, phoneBatch, 0), CartType::sales);
    EXPECT_EQ(toasts.messages(), (QStringList{kQuantityGuard, kQuantityGuard}));
    // The same pointer shows that no new cart was published; an equal copy would pass a comparison
    // by value.
    EXPECT_EQ(bloc.salesCart().valuePointer(), before);
}

TEST_F(CartLinesTest, TheSalesStockLimitHoldsNewAndGrowingLines)
{
    const ProductModel stocked = product("stocked", 10, true);
    const ProductBatchModel two = batch("b", 10, 2);
    for (CartType flow : {CartType::sales, CartType::guest_sales}) {
        SCOPED_TRACE(enumName(flow).toStdString());
        // With 2 in stock, 5 are refused as a whole rather than cut to 2. Then 2 go in, and 1 more
        // would make 3, so the held line stays at 2.
        bloc.addToCart(line(stocked, two, 5), flow);
        EXPECT_TRUE(bloc.currentCart(flow).items.isEmpty());
        bloc.addToCart(line(stocked, two, 2), flow);
        bloc.addToCart(line(stocked, two, 1), flow);
        EXPECT_EQ(heldLine(flow, "stocked#b")->quantity.toDouble(), 2.0);
        EXPECT_EQ(toasts.messages(),
                  (QStringList{"Maximum items added to cart !", kAdded, "Maximum items added to cart !"}));
        toasts.clear();
    }
    // Without stock keeping, or in a flow without the limit, the batch's stock does not count.
    bloc.addToCart(line(product("free"), two, 5), CartType::sales);
    bloc.addToCart(line(stocked, two, 5), CartType::job);
    EXPECT_EQ(heldLine(CartType::sales, "free#b")->quantity.toDouble(), 5.0);
    EXPECT_EQ(heldLine(CartType::job, "stocked#b")->quantity.toDouble(), 5.0);
}

TEST_F(CartLinesTest, WholeNumberFlowsRefuseFractionsAndCutHeldQuantities)
{
    for (CartType flow : {CartType::purchase, CartType::customer_purchase, CartType::buyback, CartType::job,
                          CartType::purchase_return, CartType::customer_purchase_return, CartType::saleback}) {
        SCOPED_TRACE(enumName(flow).toStdString());
        bloc.addToCart(line(phone, phoneBatch, 0.5), flow);
        bloc.addToCart(line(phone, phoneBatch, 1.5), flow, true);
        EXPECT_TRUE(bloc.currentCart(flow).items.isEmpty());
        EXPECT_EQ(toasts.messages(),
                  (QStringList{"Quantity must be a whole number", "Quantity must be a whole number"}));
        toasts.clear();
    }
    // A held 1.7 counts as 1.
    holdLines(CartType::purchase, {line(phone, phoneBatch, 1.7)});
    // The fraction held is cut before adding: 1 + 1 = 2, neither 2.7 nor 2.7 rounded to 3.
    bloc.addToCart(line(phone, phoneBatch, 1), CartType::purchase);
    const Number merged = heldLine(CartType::purchase, "phone#b1")->quantity;
    EXPECT_TRUE(merged.isInteger());
    EXPECT_EQ(merged.toInteger(), 2);
    // The sales flows take fractions as they come.
    bloc.addToCart(line(phone, phoneBatch, 1.5), CartType::sales);
    bloc.addToCart(line(phone, phoneBatch, 1), CartType::sales);
    EXPECT_DOUBLE_EQ(heldLine(CartType::sales, "phone#b1")->quantity.toDouble(), 2.5);
}

// Lines are counted in whole units: a quantity with no integer form (1e19), or a sum past the integer range, is
// refused rather than converted into some other number.
TEST_F(CartLinesTest, QuantitiesBeyondTheIntegerRangeAreRefused)
{
    // The largest qint64 is about 9.22e18, so 1e19 has no integer form. The sales flow takes
    // fractions but refuses this too, through either add operation.
    const QString tooLarge = QStringLiteral("Quantity is too large");
    bloc.addToCart(line(phone, phoneBatch, 1e19), CartType::sales);
    bloc.addToCart(line(phone, phoneBatch, 1e19), CartType::purchase);
    bloc.addToCartV2(line(phone, phoneBatch, 1e19), CartType::sales, false);
    EXPECT_TRUE(sales().items.isEmpty());
    EXPECT_TRUE(bloc.currentCart(CartType::purchase).items.isEmpty());
    EXPECT_EQ(toasts.messages(), (QStringList{tooLarge, tooLarge, tooLarge}));

    // The value goes in as an integer because a double cannot hold it: it would round up to 2^63,
    // already out of range. One unit more would overflow, so the held line must stay at its old
    // quantity.
    const qint64 top = std::numeric_limits<qint64>::max();
    holdLines(CartType::purchase, {line(phone, phoneBatch, Number(top))});
    bloc.addToCart(line(phone, phoneBatch, 1), CartType::purchase);
    EXPECT_EQ(heldLine(CartType::purchase, "phone#b1")->quantity, Number(top));
    EXPECT_EQ(toasts.messages(), QStringList{tooLarge});
}

TEST_F(CartLinesTest, LinesOfOtherUnitsAreRefusedInEveryFlow)
{
    CartItemModel kilos = line(phone, phoneBatch, 1);
    kilos.productUnitType = ProductUnitType::kilogram;
    for (CartType flow : allFlows()) {
        SCOPED_TRACE(enumName(flow).toStdString());
        bloc.addToCart(kilos, flow);
        // Removal refuses the unit before it reports a missing line: the cart is empty, yet the
        // message is about the unit.
        bloc.removeFromCart(kilos, flow);
        EXPECT_TRUE(bloc.currentCart(flow).items.isEmpty());
        EXPECT_EQ(toasts.messages(), (QStringList{"Unrecognized product Unit Type", "Unrecognized product Unit Type"}));
        toasts.clear();
    }
    // The scan operation checks the flow as well. A purchase line in a valid unit is refused for
    // its flow, though addToCart takes it.
    bloc.addToCartV2(kilos, CartType::sales, false);
    bloc.addToCartV2(line(phone, phoneBatch, 1), CartType::purchase, false);
    EXPECT_EQ(toasts.messages(), (QStringList{"Unrecognized product Unit Type", "Unrecognized cart type"}));
    EXPECT_TRUE(bloc.purchaseCart().value().items.isEmpty());
}

TEST_F(CartLinesTest, ASerialNumberIsNeverInACartTwice)
{
    const QString refused = QStringLiteral("Item already added to cart");
    bloc.addToCartV2(line(phone, phoneBatch, 1, {"A"}), CartType::sales, true);
    bloc.addToCartV2(line(phone, phoneBatch, 1, {"A"}), CartType::sales, true);
    // Another batch of the same serial, through either operation, and twice in one item.
    const ProductBatchModel other = batch("b9", 90);
    // This item would get the key phone#b9, so looking only at the line of the same key would miss
    // the serial number A held under phone#b1.
    bloc.addToCartV2(line(phone, other, 1, {"A"}), CartType::sales, true);
    bloc.addToCart(line(phone, other, 1, {"A"}), CartType::sales);
    bloc.addToCart(line(phone, phoneBatch, 1, {"A"}), CartType::sales);
    bloc.addToCart(line(cable, cableBatch, 2, {"C", "C"}), CartType::sales);
    EXPECT_EQ(toasts.messages(), (QStringList{"Item added to cart.", refused, refused, refused, refused, refused}));
    ASSERT_EQ(sales().items.size(), 1);
    EXPECT_EQ(sales().items.find("phone#b1")->sn, QStringList{"A"});

    // A line's serial numbers set anew may keep its own ones.
    bloc.addToCart(line(phone, phoneBatch, 2, {"A", "B"}), CartType::sales, true);
    // The line being replaced does not count as another holder of A, otherwise B could not be
    // added to it by setting the whole list.
    EXPECT_EQ(sales().items.find("phone#b1")->sn, (QStringList{"A", "B"}));
}

TEST_F(CartLinesTest, MergedSerialNumbersAreAppendedSoTheyMatchTheQuantity)
{
    bloc.addToCartV2(line(phone, phoneBatch, 1, {"A"}), CartType::sales, true);
    toasts.clear();
    bloc.addToCartV2(line(phone, phoneBatch, 1, {"B"}), CartType::sales, true);
    EXPECT_EQ(toasts.messages(), QStringList{"Cart updated with selected item"});
    bloc.addToCart(line(phone, phoneBatch, 2, {"C", "D"}), CartType::sales);
    const CartItemModel &held = *sales().items.find("phone#b1");
    // Quantity and serial numbers have to grow together: 1 + 1 + 2 units give 4, with A, B, C and
    // D in the order they came in.
    EXPECT_EQ(held.quantity.toDouble(), 4.0);
    EXPECT_EQ(held.sn, (QStringList{"A", "B", "C", "D"}));
    // The indexes are appended as each addition brought them, 0, then 0, then 0 and 1, and are not
    // numbered anew over the merged line.
    EXPECT_EQ(held.selectedIndexes, (QList<int>{0, 0, 0, 1}));

    bloc.addToCartV2(line(cable, cableBatch, 2, {"E", "F"}), CartType::job, true);
    bloc.addToCartV2(line(cable, cableBatch, 2, {"G", "H"}), CartType::job, true);
    EXPECT_EQ(toasts.messages().mid(2), (QStringList{"Items added to cart.", "Cart updated with selected items"}));
    EXPECT_EQ(heldLine(CartType::job, "cable#b2")->sn, (QStringList{"E", "F", "G", "H"}));
    EXPECT_EQ(heldLine(CartType::job, "cable#b2")->quantity.toInteger(), 4);
}

TEST_F(CartLinesTest, TheScanPathAddsWholeUnitsOnly)
{
    bloc.addToCartV2(line(phone, phoneBatch, 0), CartType::sales, false);
    bloc.addToCartV2(line(phone, phoneBatch, 0.5), CartType::sales, false);
    EXPECT_EQ(toasts.messages(), (QStringList{kQuantityGuard, "Quantity must be a whole number"}));
    bloc.addToCartV2(line(phone, phoneBatch, 1), CartType::sales, false);
    bloc.addToCartV2(line(phone, phoneBatch, 2), CartType::sales, false);
    EXPECT_EQ(sales().items.find("phone#b1")->quantity.toInteger(), 3);
}

TEST_F(CartLinesTest, SalebackLinesDoNotGrowBeyondWhatIsLeftOfThePledge)
{
    CartItemModel pledged = line(phone, phoneBatch, 2);
    PurchaseModel purchase;
    purchase.id = QStringLiteral("pl1");
    purchase.buyBackQuantityRemaining = 2;
    pledged.purchase = purchase;
    // This line is found under the item's own id, not under product and batch.
    pledged.id = QStringLiteral("pl1");
    bloc.addToCart(pledged, CartType::saleback);
    pledged.quantity = Number(1);
    const auto before = bloc.salebackCart().valuePointer();
    toasts.clear();
    // 2 are held and 1 more would make 3, over the 2 remaining. Unlike the other refusals here
    // this one is silent: no toast and no new cart.
    bloc.addToCart(pledged, CartType::saleback);
    EXPECT_EQ(bloc.salebackCart().valuePointer(), before);
    EXPECT_EQ(heldLine(CartType::saleback, "pl1")->quantity.toInteger(), 2);
    EXPECT_TRUE(toasts.messages().isEmpty());
}

TEST_F(CartLinesTest, AReturnLineMergedOrLoweredKeepsItsKindAndWhatTheItemLacks)
{
    CartItemModel exchange = line(phone, phoneBatch, 3, {"A", "B", "C"});
    exchange.id = QStringLiteral("sold1");
    exchange.lineType = CartItemType::exchange;
    exchange.returnNote = QStringLiteral("scratched");
    holdLines(CartType::sales_return, {exchange});

    // The item names only the line and a quantity. Batch, serial numbers, note and the exchange
    // kind must come from the held line, or merging would wipe them.
    CartItemModel bare;
    bare.id = QStringLiteral("sold1");
    bare.quantity = Number(1);
    bloc.addToCart(bare, CartType::sales_return, true);
    const CartItemModel *merged = heldLine(CartType::sales_return, "sold1");
    EXPECT_EQ(merged->lineType, CartItemType::exchange);
    EXPECT_EQ(merged->productBatch, phoneBatch);
    EXPECT_EQ(merged->sn, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(merged->returnNote, "scratched");

    // Puts the line back at 3, since the override has set it to 1. Taking off 1 unit then leaves
    // 2.
    holdLines(CartType::sales_return, {exchange});
    bloc.removeFromCart(bare, CartType::sales_return);
    const CartItemModel *lowered = heldLine(CartType::sales_return, "sold1");
    EXPECT_EQ(lowered->quantity.toInteger(), 2);
    EXPECT_EQ(lowered->lineType, CartItemType::exchange);
    EXPECT_EQ(lowered->returnNote, "scratched");
    EXPECT_EQ(bloc.salesReturnCart().value().location, "inStore");

    // A purchase return's line one unit fewer keeps its reason, also when the item handed over carries none.
    for (const CartType type : {CartType::purchase_return, CartType::customer_purchase_return}) {
        CartItemModel returned;
        returned.id = QStringLiteral("bought1");
        returned.quantity = Number(3);
        returned.returnNote = QStringLiteral("faulty");
        holdLines(type, {returned});
        CartItemModel one = returned;
        one.quantity = Number(1);
        // If the lowered line were built from the item alone, the missing note would blank the
        // held one.
        one.returnNote.reset();
        bloc.removeFromCart(one, type);
        const CartItemModel *left = heldLine(type, "bought1");
        ASSERT_NE(left, nullptr);
        EXPECT_EQ(left->quantity.toInteger(), 2);
        EXPECT_EQ(left->returnNote, "faulty") << int(type);
    }
}

TEST_F(CartLinesTest, RemovingSubtractsWholeUnitsSetsOrDeletesInPlace)
{
    struct Case
    {
        const char *name;
        double held;
        double given;
        // With the flag, given is the quantity to leave; without it, the quantity to take off.
        bool overRight;
        std::optional<qint64> left; // none: the line is gone
    };
    // Taking 1 from 3 leaves 2, and taking 5 from 3 removes the line rather than leaving -2. With
    // the flag, 0 deletes and 7 raises the line to 7, even though the call is a removal. 2.5 held
    // less 1 leaves 1, not 1.5.
    const Case cases[] = {
        {"minus one", 3, 1, false, 2},
        {"more than held", 3, 5, false, std::nullopt},
        {"delete", 3, 0, true, std::nullopt},
        {"set higher", 3, 7, true, 7},
        {"held fraction counts whole", 2.5, 1, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // holdLines only adds or replaces lines, so the carts are made anew to drop what the case
        // before left.
        initCarts();
        // The cable stays in the cart behind the phone: it keeps the cart from becoming empty and
        // shows that a lowered line keeps its first place.
        holdLines(CartType::sales, {line(phone, phoneBatch, c.held), line(cable, cableBatch, 1)});
        bloc.removeFromCart(line(phone, phoneBatch, c.given), CartType::sales, c.overRight);
        EXPECT_EQ(toasts.messages(), QStringList{kRemoved});
        const CartItemModel *held = heldLine(CartType::sales, "phone#b1");
        if (c.left) {
            ASSERT_NE(held, nullptr);
            EXPECT_EQ(held->quantity.toInteger(), *c.left);
            EXPECT_EQ(sales().items.keys().constFirst(), "phone#b1");
        } else {
            EXPECT_EQ(held, nullptr);
        }
    }
    toasts.clear();
    bloc.removeFromCart(line(phone, phoneBatch, 0), CartType::sales);
    bloc.removeFromCart(line(product("ghost"), phoneBatch, 1), CartType::sales);
    EXPECT_EQ(toasts.messages(), (QStringList{kQuantityGuard, "Cart doesnt have the selected item"}));
}

TEST_F(CartLinesTest, TheLastLineGoingTakesTheChargesOnlyInTheFlowsThatResetThem)
{
    for (CartType flow : {CartType::sales, CartType::purchase}) {
        SCOPED_TRACE(enumName(flow).toStdString());
        CartModel cart = bloc.currentCart(flow);
        cart.items.insert("phone#b1", line(phone, phoneBatch, 1));
        cart.feeOrDiscount.append(discountOf(5));
        cart.paymentMethods.insert("Cash", Number(20));
        cart.couponCodes.append("X");
        cart.location = QStringLiteral("online");
        bloc.commitCartUpdate(cart, flow);
        bloc.removeFromCart(line(phone, phoneBatch, 0), flow, true);
        const CartModel &after = bloc.currentCart(flow);
        EXPECT_TRUE(after.items.isEmpty());
        // The sale drops its charges but keeps its location; the purchase keeps its charges but
        // goes back to inStore. The payment of 20 stays and the coupon codes go in both.
        EXPECT_EQ(after.feeOrDiscount.isEmpty(), flow == CartType::sales);
        EXPECT_EQ(after.paymentMethods.value("Cash").toDouble(), 20.0);
        EXPECT_TRUE(after.couponCodes.isEmpty());
        EXPECT_EQ(after.location, flow == CartType::sales ? "online" : "inStore");
    }
}

TEST_F(CartLinesTest, AdditionsResetTheHeaderAsTheFlowRequires)
{
    for (CartType flow : {CartType::sales, CartType::purchase, CartType::job}) {
        SCOPED_TRACE(enumName(flow).toStdString());
        CartModel cart = bloc.currentCart(flow);
        cart.location = QStringLiteral("online");
        cart.couponCodes.append("X");
        cart.customer = QStringLiteral("c1");
        cart.customerData = CustomerModel{};
        cart.reference = QStringLiteral("ref");
        bloc.commitCartUpdate(cart, flow);
        bloc.addToCart(line(phone, phoneBatch, 1), flow);
        const CartModel &after = bloc.currentCart(flow);
        EXPECT_EQ(after.location, flow == CartType::purchase ? "inStore" : "online");
        EXPECT_TRUE(after.couponCodes.isEmpty());
        EXPECT_EQ(after.customer, "c1");
        EXPECT_EQ(after.reference, "ref");
        // Adding a line drops the loaded customer record in the sale and the purchase and keeps it
        // in the job. The customer's id stays in all three, so the party is not lost with the
        // record.
        EXPECT_EQ(after.customerData.has_value(), flow == CartType::job);
    }
}

// addToCartRefusal and addToCart must agree: the first answers with the text the second shows, or
// with nothing when the second will return true. The cases run on one cart, so a line added by one
// is still there for the next.
TEST_F(CartLinesTest, AnAdditionTellsWhetherTheLineWentInAndItsRefusalCanBeAskedFirst)
{
    struct Case
    {
        const char *name;
        CartItemModel item;
        bool quantityOverRight;
        std::optional<QString> refusal;
    };
    // This line holds serial number A for the whole table: the cable's A clashes with it, and the
    // replacing case may keep it.
    holdLines(CartType::purchase, {line(phone, phoneBatch, 1, {"A"})});
    CartItemModel kilos = line(cable, cableBatch, 1);
    kilos.productUnitType = ProductUnitType::kilogram;
    const Case cases[] = {
        {"a new line", line(cable, cableBatch, 2), false, std::nullopt},
        {"nothing", line(cable, cableBatch, 0), false, kQuantityGuard},
        {"another unit", kilos, false, QStringLiteral("Unrecognized product Unit Type")},
        {"a serial number another line holds", line(cable, cableBatch, 1, {"A"}), false,
         QStringLiteral("Item already added to cart")},
        {"the held line's own serial number, replacing it", line(phone, phoneBatch, 1, {"A"}), true, std::nullopt},
        {"a fraction in a whole-number flow", line(cable, cableBatch, 1.5), false,
         QStringLiteral("Quantity must be a whole number")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CartModel before = bloc.currentCart(CartType::purchase);
        toasts.clear();
        EXPECT_EQ(bloc.addToCartRefusal(c.item, CartType::purchase, c.quantityOverRight), c.refusal);
        // Asking changes nothing and says nothing.
        EXPECT_EQ(bloc.currentCart(CartType::purchase), before);
        EXPECT_TRUE(toasts.messages().isEmpty());
        EXPECT_EQ(bloc.addToCart(c.item, CartType::purchase, c.quantityOverRight), !c.refusal.has_value());
        EXPECT_EQ(toasts.messages(), QStringList{c.refusal.value_or(kAdded)});
        if (c.refusal) {
            EXPECT_EQ(bloc.currentCart(CartType::purchase), before);
        }
    }
}
