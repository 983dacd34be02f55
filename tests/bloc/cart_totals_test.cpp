/*
 * Pins down the arithmetic of carts: rounding and price texts, subtotals, discounts, fees,
 * balances and VAT. The tests build carts by hand and pass them to static functions, so no bloc is
 * created and no current cart is involved. The same cart is often run through several flows,
 * because the flow decides which lines count and whether they are valued at selling price or cost.
 * Product discounts expire by the clock, which the fixture therefore holds at a fixed time. Most
 * sums are compared with a small tolerance, while roundings and some zeros are compared exactly.
 */
#include "cart_totals_fixture.h"

#include "bloc/cart_controllers/cart_totals_rules.h"
#include "bloc/cart_controllers/guest_sales_cart_bloc_controller.h"
#include "bloc/cart_controllers/sales_cart_bloc_controller.h"
#include "util/money.h"

#include <cmath>
#include <limits>

using namespace pos;
using namespace pos::test;
using namespace pos::test::figures;

namespace {

class CartTotalsTest : public ::testing::Test
{
protected:
    // Expiry is tested to the millisecond, so time must not move during a test. The setting is
    // static and outlives the fixture, hence the release in TearDown.
    void SetUp() override { Clock::setNowMsForTesting(kNow); }
    void TearDown() override { Clock::setNowMsForTesting(std::nullopt); }

    RecordingToastSink toasts;
};

// A stock-keeping product whose batch condition "used" carries the given discount.
CartItemModel discountedLine(const QString &id, double quantity, double price, const QString &type, double value,
                             qint64 expireOn = kNow + kDay)
{
    // Sets every condition a product discount needs: stock keeping, the active flag, a later
    // expiry and a matching batch condition. A test can then break one of them and know why the
    // discount is gone. By default it expires a day after the pinned time.
    CartItemModel item = batchLine(id, quantity, price);
    item.product->enableStock = true;
    item.product->discountActive = true;
    ProductDiscountModel discount;
    discount.type = type;
    discount.value = Number(value);
    discount.expireOn = expireOn;
    // The discount is keyed by condition and found through the condition of the line's batch, so
    // the two texts must agree.
    item.product->discount = {{QStringLiteral("used"), discount}};
    item.productBatch->condition = QStringLiteral("used");
    return item;
}

AppliedOfferModel offerOf(double amount)
{
    AppliedOfferModel offer;
    offer.id = QStringLiteral("o");
    offer.amount = Number(amount);
    return offer;
}

} // namespace

TEST_F(CartTotalsTest, MoneyRoundsHalvesAwayFromZeroOnTheExactDouble)
{
    struct Case
    {
        double amount;
        int decimals;
        double rounded;
        const char *text;
    };
    // 2.5, 0.125 and -1.25 are stored exactly, so they are true halves and move away from zero to
    // 3, 0.13 and -1.3. 9.995 looks like a half but is stored slightly below it, so it becomes
    // 9.99.
    const Case cases[] = {
        {2.5, 0, 3, "3"},           {0.125, 2, 0.13, "0.13"},
        {1.005, 2, 1.0, "1.00"}, // 1.005 is stored below it
        {-2.5, 0, -3, "-3"},        {12.6, 0, 13, "13"},
        {-0.001, 2, -0.0, "-0.00"}, {1234567.891, 2, 1234567.89, "1234567.89"},
        {0.0, 3, 0, "0.000"},       {2.675, 2, 2.67, "2.67"}, // stored as 2.67499999...
        {9.995, 2, 9.99, "9.99"},   {99.5, 0, 100, "100"},
        {-1.25, 1, -1.3, "-1.3"},   {5, -2, 5, "5"}, // a negative decimal count reads as none
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " at " << c.decimals);
        EXPECT_EQ(roundMoney(c.amount, c.decimals), c.rounded);
        EXPECT_EQ(moneyText(c.amount, c.decimals), QString::fromLatin1(c.text));
        EXPECT_EQ(CartBloc::getPriceWithStoreDecimal(c.amount, store("£", c.decimals)), c.rounded);
    }
    // The table cannot show this, because -0.0 and 0.0 compare equal; the sign bit has to be read
    // on its own.
    EXPECT_TRUE(std::signbit(roundMoney(-0.001, 2)));
    // NaN is unequal even to itself, so an equality check could not be used here.
    EXPECT_TRUE(std::isnan(roundMoney(std::nan(""), 2)));
    EXPECT_EQ(roundMoney(INFINITY, 2), INFINITY);
}

TEST_F(CartTotalsTest, PriceTextsShowTheSymbolBeforeTheAmountAtTheStoresDecimals)
{
    const StoreModel pounds = store("£", 2);
    EXPECT_EQ(CartBloc::getPriceWithCurrencySymbolAndFloatDigit(5, pounds), "£5.00");
    // The sign stands between symbol and amount, and it stays even when the amount rounds to zero,
    // as in the next line.
    EXPECT_EQ(CartBloc::getPriceWithCurrencySymbolAndFloatDigit(-5, pounds), "£-5.00");
    EXPECT_EQ(CartBloc::getPriceWithCurrencySymbolAndFloatDigit(-0.001, pounds), "£-0.00");
    EXPECT_EQ(CartBloc::getPriceWithCurrencySymbolAndFloatDigit(1234.5, pounds), "£1234.50");
    EXPECT_EQ(CartBloc::getPriceWithCurrencySymbolAndFloatDigit(12.6, store("£", 0)), "£13");
    // Only this text groups thousands; the one above writes 1234.50 without a comma. At no
    // decimals the half in 1234.5 goes up to 1,235.
    EXPECT_EQ(CartBloc::getPriceWithWesternNumberingCurrencySymbolFloatingDigit(1234567.5, pounds), "£1,234,567.50");
    EXPECT_EQ(CartBloc::getPriceWithWesternNumberingCurrencySymbolFloatingDigit(1234.5, store("$", 0)), "$1,235");

    // A corrupt decimal count in a store's record: both texts stop at 20 decimals instead of asking for billions.
    const StoreModel corrupt = store("£", std::numeric_limits<int>::max());
    // 1234.5 is stored exactly, so the digits after the five are true zeros and the expected text
    // is stable.
    EXPECT_EQ(CartBloc::getPriceWithCurrencySymbolAndFloatDigit(1234.5, corrupt), "£1234.50000000000000000000");
    EXPECT_EQ(CartBloc::getPriceWithWesternNumberingCurrencySymbolFloatingDigit(1234.5, corrupt),
              "£1,234.50000000000000000000");
}

TEST_F(CartTotalsTest, EachFlowCountsItsOwnKindOfLineInTheSubtotal)
{
    // One cart holding every kind of line: each flow counts only the lines it values.
    CartItemModel productOnly;
    productOnly.id = QStringLiteral("p");
    productOnly.quantity = Number(1);
    productOnly.product = product("p", 7);
    productOnly.product->costPrice = 4;
    // Has a quantity but no product, sale or purchase. Its 9 units must add nothing in any flow.
    CartItemModel bare;
    bare.id = QStringLiteral("bare");
    bare.quantity = Number(9);
    const CartModel cart = cartWith({
        batchLine("b", 2, 30, 20),                     // 60 to sell, 40 at cost
        productOnly,                                   // 7 to sell, 4 at cost
        bare,                                          // nothing anywhere
        purchasedLine(purchase("pl", 5), 3),           // 15 at the purchase's cost
        soldLine("s", 1, 12),                          // 12 returned
        soldLine("x", 1, 100, CartItemType::exchange), // handed out: not in a return's subtotal
    });
    // The sales flows and the job take 60 + 7 = 67 at selling price, the buying flows 40 + 4 = 44
    // at cost. Purchase returns and saleback take 3 x 5 = 15, and sales returns the 12 of the
    // returned line without the exchanged 100.
    const QList<std::pair<CartType, double>> expected = {
        {CartType::guest_sales, 67},
        {CartType::sales, 67},
        {CartType::job, 67},
        {CartType::customer_purchase, 44},
        {CartType::purchase, 44},
        {CartType::buyback, 44},
        {CartType::customer_purchase_return, 15},
        {CartType::purchase_return, 15},
        {CartType::saleback, 15},
        {CartType::guest_sales_return, 12},
        {CartType::sales_return, 12},
    };
    // Makes the table cover every flow: a newly added flow fails here until it gets a row.
    ASSERT_EQ(expected.size(), enumValues<CartType>().size());
    for (const auto &[flow, subtotal] : expected) {
        SCOPED_TRACE(enumName(flow).toStdString());
        EXPECT_DOUBLE_EQ(CartBloc::getCartSubTotal(cart, flow), subtotal);
    }
    EXPECT_EQ(CartBloc::getCartSubTotal(CartModel{}, CartType::sales), 0);
}

TEST_F(CartTotalsTest, DiscountAndFeeEntriesOnTheWholeSubtotalWithoutCompounding)
{
    struct Case
    {
        const char *name;
        QList<FeeOrDiscountModel> entries;
        double discount;
        double fee;
    };
    // Each percentage is taken from the full 50, so 10% twice is 5 + 5 = 10 and not 9.5. There is
    // no upper limit: 150% gives 75, more than the cart is worth. Fees are summed apart from
    // discounts, 2 + 20% of 50 = 12.
    const QList<Case> cases = {
        {"fixed and percentage", {fixedDiscount(5), percentDiscount(10)}, 10, 0},
        {"two percentages", {percentDiscount(10), percentDiscount(10)}, 10, 0},
        {"unbounded percentage", {percentDiscount(150)}, 75, 0},
        {"fees beside discounts", {fixedFee(2), percentFee(20), fixedDiscount(1)}, 1, 12},
        {"nothing", {}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CartModel cart = cartWith({batchLine("a", 1, 30), batchLine("b", 2, 10)}, c.entries); // subtotal 50
        for (CartType flow : {CartType::sales, CartType::guest_sales, CartType::job}) {
            EXPECT_DOUBLE_EQ(CartBloc::getCartTotalDiscount(cart, flow), c.discount);
            EXPECT_DOUBLE_EQ(CartBloc::getCartTotalFee(cart, flow), c.fee);
        }
        // The flows without entries of their own take none.
        for (CartType flow : {CartType::purchase, CartType::buyback, CartType::saleback}) {
            EXPECT_EQ(CartBloc::getCartTotalDiscount(cart, flow), 0);
            EXPECT_EQ(CartBloc::getCartTotalFee(cart, flow), 0);
        }
    }

    // A return's percentage applies to what is taken back, not to the exchange.
    const CartModel returned =
        cartWith({soldLine("s", 2, 25), soldLine("x", 1, 300, CartItemType::exchange)}, {percentDiscount(10)});
    EXPECT_DOUBLE_EQ(CartBloc::getCartTotalDiscount(returned, CartType::sales_return), 5);
    EXPECT_DOUBLE_EQ(CartBloc::getCartTotalDiscount(returned, CartType::guest_sales_return), 5);

    // Entries on a cart without lines count nothing, and the balance is what was paid and offered, negated.
    CartModel empty = cartWith({}, {fixedDiscount(5), percentDiscount(10), fixedFee(3)});
    empty.appliedOffers = QList<AppliedOfferModel>{offerOf(2)};
    empty.paymentMethods.insert(QStringLiteral("Cash"), Number(4));
    EXPECT_EQ(CartBloc::getCartTotalDiscount(empty, CartType::sales), 0);
    EXPECT_EQ(CartBloc::getCartTotalFee(empty, CartType::sales), 0);
    // 0 - 2 - 4 = -6. If the fixed discount of 5 and the fee of 3 counted on an empty cart, it
    // would be -8.
    EXPECT_DOUBLE_EQ(CartBloc::calculateBalaceToPay(empty, CartType::sales), -6);
}

TEST_F(CartTotalsTest, ProductsOwnDiscountsApplyToTheSalesFlowsWhileUnexpired)
{
    struct Case
    {
        const char *name;
        CartItemModel line;
        double discount;
    };
    // This line and the two after it are complete discounted lines with a single condition broken,
    // so that condition alone explains the 0 expected for them.
    CartItemModel notStocked = discountedLine("n", 2, 30, "percentage", 10);
    notStocked.product->enableStock = false;
    CartItemModel inactive = discountedLine("i", 2, 30, "fixed", 4);
    inactive.product->discountActive = false;
    CartItemModel otherCondition = discountedLine("c", 2, 30, "fixed", 4);
    otherCondition.productBatch->condition = QStringLiteral("new");
    // The percentage is taken from the whole line, 10% of 2 x 30 = 6, and the fixed amount once
    // per unit, 2 x 4 = 8. The expiry must lie after the current time: at exactly that millisecond
    // the discount is already gone.
    const QList<Case> cases = {
        {"percentage", discountedLine("a", 2, 30, "percentage", 10), 6},
        {"fixed per unit", discountedLine("a", 2, 30, "fixed", 4), 8},
        {"expiring this millisecond", discountedLine("a", 2, 30, "fixed", 4, kNow), 0},
        {"expired", discountedLine("a", 2, 30, "fixed", 4, kNow - 1), 0},
        {"unknown kind", discountedLine("a", 2, 30, "bogus", 4), 0},
        {"product keeps no stock", notStocked, 0},
        {"discount switched off", inactive, 0},
        {"other condition", otherCondition, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CartModel cart = cartWith({c.line});
        EXPECT_DOUBLE_EQ(CartBloc::getCartTotalDiscount(cart, CartType::sales), c.discount);
        EXPECT_DOUBLE_EQ(CartBloc::getCartTotalDiscount(cart, CartType::guest_sales), c.discount);
        // Despite its name this figure includes the percentage discount of a product too, 6 in the
        // first case.
        EXPECT_DOUBLE_EQ(SalesCartBlocController::getCartTotalFixedDiscount(cart), c.discount);
        // The job flow takes no product discounts, not even those that work in the sales flows.
        EXPECT_EQ(CartBloc::getCartTotalDiscount(cart, CartType::job), 0);
    }
}

TEST_F(CartTotalsTest, ALineThatCannotBeValuedIsPassedOverWhereverItStands)
{
    CartItemModel noProduct = soldLine("s", 1, 10);
    CartItemModel noBatch = discountedLine("nb", 1, 30, "fixed", 4);
    noBatch.productBatch.reset();
    // A product percentage above 100 drops the discount altogether, unlike a cart entry, where
    // 150% counts in full. Counted here, it would add 45 to the total.
    const CartItemModel outOfRange = discountedLine("r", 1, 30, "percentage", 150);
    const CartItemModel good = discountedLine("g", 2, 30, "percentage", 10); // 6
    const QList<CartItemModel> lines = {noProduct, noBatch, outOfRange, good};
    // The same total whatever the order of the lines.
    QList<CartItemModel> reversed(lines.crbegin(), lines.crend());
    EXPECT_DOUBLE_EQ(cart_totals::productDiscount(cartWith(lines)), 6);
    EXPECT_DOUBLE_EQ(cart_totals::productDiscount(cartWith(reversed)), 6);
    EXPECT_DOUBLE_EQ(GuestSalesCartBlocController::getCartTotalDiscount(cartWith(lines)), 6);
}

TEST_F(CartTotalsTest, TheBalanceOfEachFlow)
{
    // Two units are worth 100 at selling price and 80 at cost, so the result shows which of the
    // two a flow starts from.
    CartModel cart = cartWith({batchLine("a", 2, 50, 40)}, {fixedDiscount(10), fixedFee(3)});
    cart.appliedOffers = QList<AppliedOfferModel>{offerOf(5)};
    cart.paymentMethods.insert(QStringLiteral("Cash"), Number(20));
    cart.items.insert(QStringLiteral("p"), purchasedLine(purchase("p", 7), 1)); // values only in the return flows
    // The buying flows subtract only the payment, 80 - 20 = 60, and leave out discount, offer and
    // fee. The purchase returns count just the purchased line, 7 - 20 = -13. The last three rows
    // give 0 although 20 was paid; the return tests read the sales return balances from methods of
    // their own.
    const QList<std::pair<CartType, double>> expected = {
        {CartType::sales, 100 - 10 - 5 - 20 + 3},
        {CartType::guest_sales, 68},
        {CartType::job, 100 - 10 - 5 - 20 + 3}, // the job takes its offers, as its billing panel shows them
        {CartType::purchase, 80 - 20},
        {CartType::customer_purchase, 60},
        {CartType::buyback, 60},
        {CartType::purchase_return, 7 - 20},
        {CartType::customer_purchase_return, -13},
        {CartType::sales_return, 0},
        {CartType::guest_sales_return, 0},
        {CartType::saleback, 0},
    };
    for (const auto &[flow, balance] : expected) {
        SCOPED_TRACE(enumName(flow).toStdString());
        EXPECT_DOUBLE_EQ(CartBloc::calculateBalaceToPay(cart, flow), balance);
    }
    // The balance is not rounded.
    CartModel third = cartWith({batchLine("t", 1, 10)});
    // A third of the price is paid, unrounded, so the balance must be 6.666... and not 6.67.
    third.paymentMethods.insert(QStringLiteral("Card"), Number(10.0 / 3));
    EXPECT_DOUBLE_EQ(CartBloc::calculateBalaceToPay(third, CartType::sales), 10 - 10.0 / 3);
}

TEST_F(CartTotalsTest, LineValuesAndTheVatHeldInCostPrices)
{
    // The cost price of 120 includes 20% VAT: 120 / 1.2 = 100 before tax and 20 of VAT, times 3
    // units for the totals. The selling price is not touched by the rate, 3 x 150 = 450.
    const CartItemModel taxed = batchLine("t", 3, 150, 120, 20);
    EXPECT_DOUBLE_EQ(CartBloc::getProductCostPriceBeforeTax(taxed), 100);
    EXPECT_DOUBLE_EQ(CartBloc::getProductVatAmount(taxed), 20);
    EXPECT_DOUBLE_EQ(CartBloc::getProductTotalVatAmount(taxed), 60);
    EXPECT_DOUBLE_EQ(CartBloc::getProductTotalCostPriceBeforeTax(taxed), 300);
    EXPECT_DOUBLE_EQ(CartBloc::getProductSellPrice(taxed), 150);
    EXPECT_DOUBLE_EQ(CartBloc::getProductTotalSellPrice(taxed), 450);

    const CartItemModel untaxed = batchLine("u", 2, 60, 50, 0);
    EXPECT_DOUBLE_EQ(CartBloc::getProductCostPriceBeforeTax(untaxed), 50);
    EXPECT_DOUBLE_EQ(CartBloc::getProductVatAmount(untaxed), 0);

    // Without a batch the rate comes from the purchased line, never from the product.
    PurchaseModel bought = purchase("pl", 110);
    bought.vat = 10;
    bought.price = 130;
    const CartItemModel returned = purchasedLine(bought, 1);
    EXPECT_DOUBLE_EQ(CartBloc::getProductCostPriceBeforeTax(returned), 100);
    EXPECT_DOUBLE_EQ(CartBloc::getProductSellPrice(returned), 130);
    // A sold line is priced by the value it was sold for, and a line holding nothing is worth 0.
    EXPECT_DOUBLE_EQ(CartBloc::getProductSellPrice(soldLine("s", 1, 12)), 12);
    EXPECT_EQ(CartBloc::getProductSellPrice(CartItemModel{}), 0);

    const CartModel cart = cartWith({taxed, untaxed, returned});
    // These totals take no flow, so batch lines and the purchased line count together: 60 + 0 + 10
    // = 70 of VAT, and 300 + 2 x 50 + 100 = 500 before tax.
    EXPECT_DOUBLE_EQ(CartBloc::getCartTotalVat(cart), 60 + 0 + 10);
    EXPECT_DOUBLE_EQ(CartBloc::getCartTotalBeforeTax(cart), 300 + 100 + 100);
    EXPECT_EQ(CartBloc::getCartTotalVat(CartModel{}), 0);
}
