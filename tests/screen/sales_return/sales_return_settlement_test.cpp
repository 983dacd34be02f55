// What a sales return comes to, on real carts of the cart owner: the net and its text for each mix of returns,
// exchange, discount and fee; the sale's discount share through every way the cart's entries change; the
// reservation's cancel and the Exchange tab's refusals.

#include "screen/sales_return/sales_return_settlement.h"

#include "bloc/cart_unique_key_generator.h"
#include "model/model_fixture.h"
#include "screen/sales_return/returns_fixture.h"
#include "screen/sales_return/sales_return_lines.h"
#include "support/run_task.h"

namespace pos::test::returns {
namespace {

// Checks the money side of a return without a screen: a sale is started, return and exchange lines
// and discount entries are put in the real cart, and the figures are worked out from what the cart
// then holds. `start` has to come first, since return lines are built from the invoice it loads,
// and calling it again begins a fresh cart. The figures are computed anew on each call, so a check
// always sees the cart's present state. The last test covers the cancel amount and the Exchange
// gate.
class SalesReturnSettlementTest : public ReturnsTest
{
protected:
    // `beforeAdjustments` is set apart from the sale lines, which come to 4 x 50 + 4 x 100 = 600.
    // It is the base that the sale's discount is shared over, so tests choose it for easy numbers.
    void start(double beforeAdjustments, Json entries, double balance = 0)
    {
        startReturn(CartType::sales_return, bundleJson({.customer = true,
                                                        .sales = {saleJson("a", 4, 0, 50), saleJson("b", 4, 0, 100)},
                                                        .totalPriceBeforeAdjustments = beforeAdjustments,
                                                        .totalBalance = balance,
                                                        .feeOrDiscount = std::move(entries)}));
    }
    // Sets the line's quantity and does not add to it: 1 followed by 2 leaves 2 units, not 3.
    void putReturn(int index, double quantity)
    {
        CartItemModel line =
            returnLineFor(cart(CartType::sales_return).invoice->sales.at(index), QStringLiteral("r"), kNow);
        line.quantity = Number(quantity);
        ASSERT_TRUE(cartBloc->addToCart(line, CartType::sales_return, true));
    }
    // Product and batch ids are made from the whole part of `value`, so 100 and 130 become
    // separate lines, while 12.2 and 12.7 would share one key.
    void putExchange(double value)
    {
        Json product = loadModelJson("products_page.json")["products"][0];
        product["_id"] = "x" + std::to_string(int(value));
        product["enableStock"] = false;
        Json batch = loadModelJson("product_batch.json");
        batch["_id"] = "bx" + std::to_string(int(value));
        batch["price"] = value;
        CartItemModel line;
        line.product = ProductModel::fromJson(product);
        line.productBatch = ProductBatchModel::fromJson(batch);
        line.id = CartUniqueKeyGenerator::generate(*line.product, *line.productBatch);
        line.quantity = Number(1);
        line.lineType = CartItemType::exchange;
        ASSERT_TRUE(cartBloc->addToCart(line, CartType::sales_return, true));
    }
    // The reason is assigned here, unlike in the `zero` and `written` entries of the share test.
    // Those have the same types and `original` flag, yet their amounts do not replace the sale's
    // share.
    FeeOrDiscountModel staffEntry(DiscountFeeType kind, DiscountFeeAmountType amountType, double amount)
    {
        FeeOrDiscountModel entry;
        entry.reason = QString();
        entry.discountType = kind;
        entry.amountType = amountType;
        entry.amount = amount;
        entry.original = false;
        return entry;
    }
    SalesReturnFigures figures() const
    {
        return salesReturnFigures(*cartBloc, cart(CartType::sales_return), CartType::sales_return);
    }
};

TEST_F(SalesReturnSettlementTest, TheNetIsRefundedOrCollectedAndNamedAfterRounding)
{
    // Net is returns less discount, less exchange, plus fee; positive is refunded, negative
    // collected. With 2 units of 100, 10 % off and 150 of exchange: 200 - 20 - 150 = 30, and a fee
    // of 5 makes 35.
    struct Case
    {
        const char *name;
        double returnedOfB; // units of the 100 line
        QList<double> exchange;
        std::optional<FeeOrDiscountModel> discount;
        std::optional<FeeOrDiscountModel> fee;
        double net;
        QString text;
    };
    const auto pct = DiscountFeeAmountType::percentage;
    const auto flat = DiscountFeeAmountType::fixed;
    const QList<Case> cases = {
        {"returns only", 1, {}, {}, {}, 100, "Refund to customer"},
        {"exchange worth more", 1, {130}, {}, {}, -30, "Collect from customer"},
        {"even exchange", 1, {100}, {}, {}, 0, "No balance due"},
        {"10 % of 200 against 150",
         2,
         {150},
         staffEntry(DiscountFeeType::discount, pct, 10),
         {},
         30,
         "Refund to customer"},
        {"and a flat fee of 5",
         2,
         {150},
         staffEntry(DiscountFeeType::discount, pct, 10),
         staffEntry(DiscountFeeType::fee, flat, 5),
         35,
         "Refund to customer"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh cart for each row, so lines do not add up across rows. The sale has no discount,
        // so no share enters the net.
        start(300, Json::array());
        putReturn(1, c.returnedOfB);
        for (const double value : c.exchange)
            putExchange(value);
        if (c.discount)
            cartBloc->addDiscountFee(cart(CartType::sales_return), CartType::sales_return, *c.discount, false);
        if (c.fee)
            cartBloc->addDiscountFee(cart(CartType::sales_return), CartType::sales_return, *c.fee, false);
        const SalesReturnFigures shown = figures();
        EXPECT_DOUBLE_EQ(shown.net, c.net);
        EXPECT_EQ(netSettlementText(shown.net, 2).text, c.text);
        // The amount is shown without its sign; the text alone says which way the money goes.
        EXPECT_DOUBLE_EQ(netSettlementText(shown.net, 2).amount, std::abs(c.net));
        EXPECT_EQ(shown.discountPercentage, c.discount.has_value());
    }
    // Chosen after rounding to the store's decimals.
    EXPECT_EQ(netSettlementText(0.004, 2).text, QStringLiteral("No balance due"));
    EXPECT_EQ(netSettlementText(-0.004, 2).kind, NetKind::noBalance);
    EXPECT_EQ(netSettlementText(0.006, 2).text, QStringLiteral("Refund to customer"));
    EXPECT_DOUBLE_EQ(netSettlementText(0.006, 2).amount, 0.01);
    EXPECT_EQ(netSettlementText(0.4, 0).kind, NetKind::noBalance);
}

// The share is discount x returned value / total before adjustments: 10 x 50 / 200 = 2.5. Each
// step changes the cart's entries in a different way and expects the share to come out again for
// the lines then present.
TEST_F(SalesReturnSettlementTest, TheSalesDiscountShareIsNeverLost)
{
    // A flat 10 on a sale of 200: one line of 50 taken back carries 2.50 of it.
    start(200, Json::array({feeOrDiscountJson("discount", "fixed", 10)}));
    putReturn(0, 1);
    EXPECT_DOUBLE_EQ(figures().discount, 2.5);
    EXPECT_DOUBLE_EQ(figures().net, 47.5);

    // The payment screen's "Back" puts zero entries in place of the cart's.
    FeeOrDiscountModel zero;
    zero.discountType = DiscountFeeType::discount;
    zero.amountType = DiscountFeeAmountType::fixed;
    zero.amount = 0;
    zero.original = false;
    cartBloc->addDiscountFee(cart(CartType::sales_return), CartType::sales_return, zero, false);
    EXPECT_DOUBLE_EQ(figures().discount, 2.5) << "after Back";
    // A first checkout wrote the share as money.
    FeeOrDiscountModel written = zero;
    written.amount = 2.5;
    cartBloc->addDiscountFee(cart(CartType::sales_return), CartType::sales_return, written, false);
    // Two units make 10 x 100 / 200 = 5, so the 2.5 written above must not be used.
    putReturn(0, 2);
    EXPECT_DOUBLE_EQ(figures().discount, 5) << "worked out for the present lines, not the written amount";
    // The last line removed (the engine drops the entries), then taken back again.
    CartItemModel gone = *cart(CartType::sales_return).items.find(QStringLiteral("a"));
    gone.quantity = Number(0);
    cartBloc->removeFromCart(gone, CartType::sales_return, true);
    // With no entries left in the cart, the share found below has to come from the sale itself.
    EXPECT_TRUE(cart(CartType::sales_return).feeOrDiscount.isEmpty());
    putReturn(0, 1);
    EXPECT_DOUBLE_EQ(figures().discount, 2.5) << "after the last line went";
    // "Yes, Clear cart" keeps the sale; the share comes back with the next line.
    cartBloc->clearSalesReturnCartWithoutCustomerDrop(cart(CartType::sales_return), staff, store, terminal);
    putReturn(0, 1);
    EXPECT_DOUBLE_EQ(figures().discount, 2.5) << "after clearing";
    EXPECT_FALSE(figures().staffDiscount);
    // Exchange lines carry no share.
    putExchange(40);
    // Were the exchange line counted, the share would be 10 x 90 / 200 = 4.5.
    EXPECT_DOUBLE_EQ(figures().discount, 2.5);

    // Only a discount made on the discount screen replaces it.
    cartBloc->addDiscountFee(cart(CartType::sales_return), CartType::sales_return,
                             staffEntry(DiscountFeeType::discount, DiscountFeeAmountType::fixed, 7), false);
    EXPECT_TRUE(figures().staffDiscount);
    // The staff discount stands in place of the share; added together they would be 9.5.
    EXPECT_DOUBLE_EQ(figures().discount, 7);
    cartBloc->removeAllDiscount(CartType::sales_return);
    EXPECT_DOUBLE_EQ(figures().discount, 2.5) << "and taking it off brings the share back";
}

// The cancel amount is the smaller of the balance and the second argument, and there is none once
// the balance is zero. The gate checks the balance before it looks for a return line.
TEST_F(SalesReturnSettlementTest, AnOwingSaleCancelsItsReservationAndKeepsExchangeClosed)
{
    InvoiceModel owing;
    owing.totalBalance = 40;
    EXPECT_EQ(reservationCancelAmount(owing, 100), 40);
    EXPECT_EQ(reservationCancelAmount(owing, 25), 25);
    owing.totalBalance = 0;
    EXPECT_EQ(reservationCancelAmount(owing, 100), std::nullopt);

    start(300, Json::array(), 0.01);
    putReturn(0, 1);
    EXPECT_EQ(exchangeGateRefusal(cart(CartType::sales_return), CartType::sales_return),
              QStringLiteral("Cannot add exchange items when there is a balance on the invoice."))
        << "a return line does not open it while the sale owes";
    start(300, Json::array(), 0);
    EXPECT_EQ(exchangeGateRefusal(cart(CartType::sales_return), CartType::sales_return),
              QStringLiteral("Add a return item before selecting exchange."));
    // Zero balance and a return line together open the gate, shown by an empty result.
    putReturn(0, 1);
    EXPECT_EQ(exchangeGateRefusal(cart(CartType::sales_return), CartType::sales_return), std::nullopt);
}

} // namespace
} // namespace pos::test::returns
