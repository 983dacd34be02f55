/*
 * Checks the rules for giving goods back: how many units may return, when a reason is asked, what
 * an exchange line needs, and how discount, net amount and balance are worked out. Many of these
 * rules are static and judge only the cart and line they are given. The discount and net figures
 * are asked of the bloc, because they can also depend on the source invoice given to it for that
 * flow. The sales return and guest sales return flows each hold their own invoice, so a test must
 * set it for each flow before reading figures that use it. Hand-built carts are passed in
 * directly, without becoming the bloc's current cart.
 */
#include "cart_party_fixture.h"

#include "bloc/cart_controllers/guest_sales_return_cart_bloc_controller.h"
#include "bloc/cart_controllers/sales_return_cart_bloc_controller.h"

using namespace pos;
using namespace pos::test;

namespace {

// The first two are shown as toasts when one more unit is refused. The last two are returned by
// the checkout validation, which gives its message back to the caller.
const QString kNoneLeft = QStringLiteral("No quantity left to return");
const QString kMaximum = QStringLiteral("You added maximum no.of product into your cart");
const QString kNoBatch = QStringLiteral("Assign an inventory batch to every exchange item before checkout.");
const QString kNoSerials = QStringLiteral("Link the required serial numbers for each exchange item.");

// Lines are keyed by their id, so lines that must stand side by side need different ids. The flow
// is not set on the cart: the methods under test take it as an argument or have it in their name.
CartModel cartWith(const QList<CartItemModel> &lines, const QList<FeeOrDiscountModel> &entries = {})
{
    CartModel cart;
    for (const CartItemModel &item : lines)
        cart.items.insert(item.id, item);
    cart.feeOrDiscount = entries;
    return cart;
}

} // namespace

class CartReturnsTest : public CartTest
{
protected:
    void SetUp() override
    {
        CartTest::SetUp();
        initCarts();
    }

    // At 40 each, two exchanged phones are worth 80. The test framework builds a new fixture for
    // each test, so changes to these members do not carry over.
    ProductModel phone = product(QStringLiteral("phone"), 40);
    ProductBatchModel phoneBatch = batch(QStringLiteral("b1"), 40);
};

TEST_F(CartReturnsTest, OneMoreUnitMayGoBackWhileTheLineHasUnitsLeftBeyondTheCart)
{
    struct Row
    {
        double sold;
        double returned;
        // No value means the line is not in the cart at all, which is tested with an empty cart.
        std::optional<double> inCart;
        bool allowed;
        QString toast;
    };
    // Sold 3 with 1 returned leaves 2: with 1 in the cart another fits, with 2 it does not and the
    // maximum message appears. Sold 2 with 2 returned leaves none, and that message wins even when
    // the cart already holds a unit. Returning more than was sold, 3 of 2, also counts as none
    // left.
    const QList<Row> rows = {
        {3, 1, std::nullopt, true, {}},         {3, 1, 1, true, {}},         {3, 1, 2, false, kMaximum},
        {2, 2, std::nullopt, false, kNoneLeft}, {2, 2, 1, false, kNoneLeft}, {2, 3, std::nullopt, false, kNoneLeft},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(QStringLiteral("sold %1, returned %2, in cart %3")
                         .arg(row.sold)
                         .arg(row.returned)
                         .arg(row.inCart ? QString::number(*row.inCart) : QStringLiteral("none"))
                         .toStdString());
        // Sale and purchase get the same figures because both checks must follow the same rule and
        // use the same messages.
        const SaleModel sold = soldLine(QStringLiteral("s1"), row.sold, row.returned);
        const PurchaseModel bought = purchasedLine(QStringLiteral("p1"), row.sold, row.returned);
        const CartModel salesReturn = row.inCart ? cartWith({returnedLine(sold, *row.inCart)}) : CartModel();
        const CartModel purchaseReturn = row.inCart ? cartWith({returnedPurchase(bought, *row.inCart)}) : CartModel();

        toasts.clear();
        EXPECT_EQ(CartBloc::canReturnThisSales(salesReturn, sold), row.allowed);
        EXPECT_EQ(toasts.messages(), row.toast.isEmpty() ? QStringList{} : QStringList{row.toast});
        // Cleared between the two checks, so the purchase check has to raise its own toast and
        // cannot pass on the one left by the sale.
        toasts.clear();
        EXPECT_EQ(CartBloc::canReturnThisPurchase(purchaseReturn, bought), row.allowed);
        EXPECT_EQ(toasts.messages(), row.toast.isEmpty() ? QStringList{} : QStringList{row.toast});
        // The guard matters: the list of shown toasts is empty for an allowed row, and taking the
        // first element of an empty list is undefined.
        if (!row.toast.isEmpty()) {
            EXPECT_EQ(toasts.shown().constFirst().toast.type, CustomToastType::error);
        }
    }
}

TEST_F(CartReturnsTest, TheReturnReasonIsAskedUntilTheLineHasOne)
{
    const SaleModel sold = soldLine(QStringLiteral("s1"), 3, 0);
    const PurchaseModel bought = purchasedLine(QStringLiteral("p1"), 3, 0);
    // A line that is not in the cart yet has no reason either, so the question is asked when its
    // first unit is about to be added.
    EXPECT_TRUE(CartBloc::collectSalesReturnNote(CartModel(), sold));
    EXPECT_TRUE(CartBloc::collectSalesReturnNote(cartWith({returnedLine(sold, 1)}), sold));
    // An empty reason counts as none; only a text with content stops the question.
    EXPECT_TRUE(CartBloc::collectSalesReturnNote(cartWith({returnedLine(sold, 1, QString())}), sold));
    EXPECT_FALSE(CartBloc::collectSalesReturnNote(cartWith({returnedLine(sold, 1, QStringLiteral("broken"))}), sold));
    EXPECT_TRUE(CartBloc::collectPurchaseReturnNote(CartModel(), bought));
    EXPECT_TRUE(CartBloc::collectPurchaseReturnNote(cartWith({returnedPurchase(bought, 1, QString())}), bought));
    EXPECT_FALSE(
        CartBloc::collectPurchaseReturnNote(cartWith({returnedPurchase(bought, 1, QStringLiteral("faulty"))}), bought));
}

TEST_F(CartReturnsTest, ExchangeLinesNeedABatchAndTheirSerialNumbersBeforeCheckout)
{
    ProductModel serialised = product(QStringLiteral("tablet"), 300);
    // This flag makes the serial numbers count for the tablet. The plain product goes without them
    // and passes with a quantity of 3.
    serialised.enableSerialNumber = true;
    const ProductModel plain = product(QStringLiteral("case"), 10);
    const ProductBatchModel tabletBatch = batch(QStringLiteral("t1"), 300);
    // A returned line is never tested, even without a batch.
    const CartItemModel returned = returnedLine(soldLine(QStringLiteral("s1"), 1, 0), 1);

    struct Row
    {
        const char *name;
        CartModel cart;
        // No value means the cart may go to checkout.
        std::optional<QString> message;
    };
    // The first failing line decides the message, as the two rows with swapped lines show. Within
    // one line the batch is tested before the serial numbers. A quantity of 2 with only serial A
    // is one short, while A and B are enough.
    const QList<Row> rows = {
        {"no batch first, serials missing second",
         cartWith({returned, exchangeLine(plain, std::nullopt, 1), exchangeLine(serialised, tabletBatch, 2, {"A"})}),
         kNoBatch},
        {"serials missing first, no batch second",
         cartWith({exchangeLine(serialised, tabletBatch, 2, {"A"}), exchangeLine(plain, std::nullopt, 1)}), kNoSerials},
        {"no batch and no serials on one line", cartWith({exchangeLine(serialised, std::nullopt, 1)}), kNoBatch},
        {"enough serial numbers", cartWith({exchangeLine(serialised, tabletBatch, 2, {"A", "B"})}), std::nullopt},
        {"a product without serial numbers", cartWith({exchangeLine(plain, batch(QStringLiteral("c"), 10), 3)}),
         std::nullopt},
        {"returned lines only", cartWith({returned}), std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CartBloc::validateSalesReturnCart(row.cart, CartType::sales_return), row.message);
        EXPECT_EQ(CartBloc::validateSalesReturnCart(row.cart, CartType::guest_sales_return), row.message);
        // The same carts pass in the sales flow, even those refused above, so the requirement
        // belongs to the two sales return flows.
        EXPECT_EQ(CartBloc::validateSalesReturnCart(row.cart, CartType::sales), std::nullopt);
    }
}

TEST_F(CartReturnsTest, TheExchangeLinesValueAndWhetherTheCartReturnsAnything)
{
    const CartItemModel returned = returnedLine(soldLine(QStringLiteral("s1"), 1, 0, 50), 1);
    const CartItemModel exchanged = exchangeLine(phone, phoneBatch, 2);
    const CartModel mixed = cartWith({returned, exchanged});
    const CartModel exchangeOnly = cartWith({exchanged});

    for (CartType flow : {CartType::sales_return, CartType::guest_sales_return}) {
        SCOPED_TRACE(enumName(flow).toStdString());
        // Only the exchange line counts, 2 x 40 = 80. Including the returned line would give 130.
        EXPECT_DOUBLE_EQ(CartBloc::getCartExchangeTotal(mixed, flow), 80);
        EXPECT_DOUBLE_EQ(CartBloc::getCartExchangeTotal(CartModel(), flow), 0);
        EXPECT_TRUE(CartBloc::cartHasReturnItems(mixed, flow));
        EXPECT_FALSE(CartBloc::cartHasReturnItems(exchangeOnly, flow));
    }
    // The exchange line is in this cart too, but a purchase return gives it no value.
    EXPECT_DOUBLE_EQ(CartBloc::getCartExchangeTotal(mixed, CartType::purchase_return), 0);
    // Any other flow returns what it holds.
    EXPECT_TRUE(CartBloc::cartHasReturnItems(exchangeOnly, CartType::sales));
    // An empty cart returns nothing, whatever the flow.
    EXPECT_FALSE(CartBloc::cartHasReturnItems(CartModel(), CartType::purchase_return));
}

TEST_F(CartReturnsTest, AReturnCarriesTheReturnedSalesDiscountByItsLinesShare)
{
    // A fixed 10 and 5 % of 200: the sale took 20 off.
    const SalesModelAPI sale =
        postedInvoice(QStringLiteral("INV-1"), {fixedDiscount(10), percentDiscount(5), fixedFee(7)}, 200);
    const CartItemModel returned = returnedLine(soldLine(QStringLiteral("s1"), 2, 0, 50), 1);
    const CartItemModel exchanged = exchangeLine(phone, phoneBatch, 1);
    // The entry's own amount is 0 and its flag points to the sale's discount, so any discount
    // found for this cart must come from the invoice.
    const CartModel cart = cartWith({returned, exchanged}, {fixedDiscount(0, true)});

    // The guest controller gives the fixed and the percentage part separately, 10 each, and the
    // sales controller gives their sum.
    EXPECT_DOUBLE_EQ(GuestSalesReturnCartBlocController::getOriginalGuestSalesFixedDiscount(sale), 10);
    EXPECT_DOUBLE_EQ(GuestSalesReturnCartBlocController::getOriginalGuestSalesPercentageDiscount(sale), 10);
    EXPECT_DOUBLE_EQ(SalesReturnCartBlocController::getTotalDiscountAppliedOnOriginalSales(sale), 20);

    // Nothing before the return is started.
    EXPECT_EQ(bloc.getSalesReturnSingleCartItemDiscountUsingSalesModelAPI(returned), 0.0);
    EXPECT_EQ(bloc.getTotalSalesReturnDiscountUsingSalesModelAPI(cart), 0.0);

    runTask(bloc.changeSalesListForCustomerSalesReturnCart(sale));
    // The line's share is its sold value over the invoice's value: 20 x 50 / 200 = 5 for the one
    // unit going back.
    EXPECT_DOUBLE_EQ(bloc.getSalesReturnSingleCartItemDiscountUsingSalesModelAPI(returned), 5);
    // An exchanged item was not part of the original sale and carries none of its discount, so the
    // total below is the returned line's 5 alone.
    EXPECT_EQ(bloc.getSalesReturnSingleCartItemDiscountUsingSalesModelAPI(exchanged), 0.0);
    EXPECT_DOUBLE_EQ(bloc.getTotalSalesReturnDiscountUsingSalesModelAPI(cart), 5);
    // A return cart without entries carries nothing, whatever the sale had.
    EXPECT_EQ(bloc.getTotalSalesReturnDiscountUsingSalesModelAPI(cartWith({returned})), 0.0);
    // Each flow reads its own source invoice.
    EXPECT_EQ(bloc.getTotalGuestSalesReturnDiscountUsingSalesModelAPI(cart), 0.0);
    runTask(bloc.changeSalesListForGuestSalesReturnCart(sale));
    EXPECT_DOUBLE_EQ(bloc.getTotalGuestSalesReturnDiscountUsingSalesModelAPI(cart), 5);
    EXPECT_DOUBLE_EQ(bloc.getGuestSalesReturnSingleCartItemDiscountUsingSalesModelAPI(returned), 5);

    // A sale recorded with no value before adjustments has nothing to share its discount by.
    runTask(
        bloc.changeSalesListForCustomerSalesReturnCart(postedInvoice(QStringLiteral("INV-2"), {fixedDiscount(10)})));
    // The exact comparison with 0 would also catch a NaN or infinity from dividing by a missing
    // value. The new invoice has replaced the first one, whose share was 5.
    EXPECT_EQ(bloc.getSalesReturnSingleCartItemDiscountUsingSalesModelAPI(returned), 0.0);
    EXPECT_EQ(bloc.getTotalSalesReturnDiscountUsingSalesModelAPI(cart), 0.0);
}

TEST_F(CartReturnsTest, TheNetAmountSettlesTheReturnAgainstTheExchangeAndItsBalanceAgainstThePayments)
{
    // Returned lines worth 100 (2 x 50).
    const CartItemModel returned = returnedLine(soldLine(QStringLiteral("s1"), 2, 0, 50), 2);
    // One unit at the given price, so the price is the line's whole value. The id is the same
    // every time, which allows one such line per cart.
    const auto exchangeWorth = [&](double value) {
        return exchangeLine(product(QStringLiteral("x"), value), batch(QStringLiteral("xb"), value), 1);
    };
    struct Row
    {
        const char *name;
        QList<CartItemModel> lines;
        QList<FeeOrDiscountModel> entries;
        QList<double> payments;
        // Positive when money is owed to the customer, negative when the exchange is worth more
        // and money has to be collected.
        double net;
        // What is still to be settled in whichever direction the net amount points. It turns
        // negative once more has been paid than was due.
        double balance;
    };
    // The net amount is the returned value less discount, plus fee, less exchange: 100 - 10 + 5 =
    // 95 in the row with its own entries. The balance takes the sizes of both figures: a net of
    // -30 with -10 taken leaves 20, and 70 with 80 paid out leaves -10.
    const QList<Row> rows = {
        {"exchange 30: owed 70", {returned, exchangeWorth(30)}, {}, {}, 70, 70},
        {"exchange 130: collect 30", {returned, exchangeWorth(130)}, {}, {}, -30, 30},
        {"collect 30, 10 taken", {returned, exchangeWorth(130)}, {}, {-10}, -30, 20},
        {"owed 70, all paid out", {returned, exchangeWorth(30)}, {}, {70}, 70, 0},
        {"owed 70, 80 paid out", {returned, exchangeWorth(30)}, {}, {80}, 70, -10},
        {"own discount 10 and fee 5", {returned}, {fixedDiscount(10), fixedFee(5)}, {}, 95, 95},
        // The first entry says the discount is the sale's: 20 x (50 / 200) x 2 = 10, not the entry's 40.
        {"the sale's discount", {returned}, {fixedDiscount(40, true)}, {}, 90, 90},
    };
    // Worth 10 + 5% of 200 = 20 off. It is in place for every row, yet only the flagged entry in
    // the last row draws on it; the unflagged discount of 10 counts with its own amount.
    const SalesModelAPI sale = postedInvoice(QStringLiteral("INV-1"), {fixedDiscount(10), percentDiscount(5)}, 200);
    runTask(bloc.changeSalesListForCustomerSalesReturnCart(sale));
    runTask(bloc.changeSalesListForGuestSalesReturnCart(sale));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CartModel cart = cartWith(row.lines, row.entries);
        int n = 0;
        // Numbered names keep the payments apart, since entries are keyed by name.
        for (double amount : row.payments)
            cart.paymentMethods.insert(QStringLiteral("Method %1").arg(++n), Number(amount));
        EXPECT_DOUBLE_EQ(bloc.getSalesReturnNetAmount(cart, CartType::sales_return), row.net);
        EXPECT_DOUBLE_EQ(bloc.getSalesReturnNetAmount(cart, CartType::guest_sales_return), row.net);
        EXPECT_DOUBLE_EQ(bloc.calculateBalanceToPayOnlyForSalesReturn(cart), row.balance);
        EXPECT_DOUBLE_EQ(bloc.calculateBalanceToPayOnlyForGuestSalesReturn(cart), row.balance);
    }
    // Another flow's net amount is its subtotal.
    const CartModel purchase = cartWith({line(
        phone,
        [&] {
            ProductBatchModel b = phoneBatch;
            b.costPrice = 25;
            return b;
        }(),
        2)});
    EXPECT_DOUBLE_EQ(bloc.getSalesReturnNetAmount(purchase, CartType::purchase), 50);
}

TEST_F(CartReturnsTest, APurchaseReturnsSourceInvoiceTravelsInItsCart)
{
    EXPECT_FALSE(bloc.getSalesModelApiPurchaseReturnCart().has_value());
    EXPECT_FALSE(bloc.getSalesModelApiCustomerPurchaseReturnCart().has_value());
    const SalesModelAPI bought = postedInvoice(QStringLiteral("PUR-1"));
    const SalesModelAPI boughtIn = postedInvoice(QStringLiteral("PUR-2"));
    // Two different invoices, so a mix-up between the two purchase return flows would show when
    // they are read back.
    bloc.changePurchaseListForPurchaseReturnCart(bought);
    bloc.changePurchaseListForCustomerPurchaseReturnCart(boughtIn);
    EXPECT_EQ(bloc.getSalesModelApiPurchaseReturnCart(), bought);
    EXPECT_EQ(bloc.getSalesModelApiCustomerPurchaseReturnCart(), boughtIn);

    // Before the carts exist there is none to read.
    CartBloc fresh;
    EXPECT_FALSE(fresh.getSalesModelApiPurchaseReturnCart().has_value());
    EXPECT_EQ(fresh.getTotalSalesReturnDiscountUsingSalesModelAPI(cartWith({}, {fixedDiscount(1, true)})), 0.0);
}
