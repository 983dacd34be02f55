// The billing column of the sales return on a navigator, with the payment module's own screen: the settlement rows,
// the checkout's refusals, the reservation's cancel, the sale's discount share posted as money (also after "Back"
// and a second checkout), and "Yes, Clear cart" in both flows.

#include "route/pages/payment_pages.h"
#include "screen/sales_return/sales_return_billing_section.h"
#include "support/test_pages.h"

#include "bloc/cart_unique_key_generator.h"
#include "model/model_fixture.h"
#include "route/app_router.h"
#include "route/navigator.h"
#include "route/route_paths.h"
#include "screen/payment/cart_payment_screen.h"
#include "screen/payment/payment_keypad.h"
#include "screen/payment/payment_routes.h"
#include "screen/sales_return/returns_fixture.h"
#include "screen/sales_return/sales_return_lines.h"
#include "support/run_task.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "widget/discount_and_fees/discount_and_fee_home_screen.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace pos::test::returns {
namespace {

// Each test starts a return, opens the billing column, puts lines in the cart and reads the
// column's rows. The column follows the cart while it is open, so lines may be added or the return
// started again without opening it anew.
class SalesReturnBillingTest : public ReturnsPageTest
{
protected:
    void SetUp() override
    {
        ReturnsPageTest::SetUp();
        // The real payment screen is registered for the payment page, so a checkout that goes
        // through leaves a CartPaymentScreen on top of the navigator, and a refused one does not.
        payment = cartPaymentScreenFactory(context);
        providePageForTest(context, pages::cartPaymentScreen, payment);
    }
    SalesReturnBillingSection *open(CartType cartType)
    {
        auto *billing = new SalesReturnBillingSection(store, staff, terminal, cartType, context);
        return push(billing);
    }
    // The sale has lines of 50, 100 and 25 at indexes 0, 1 and 2. The total of 200 is set on its
    // own and is not their sum (4 of each make 700); it is the base on which a discount is shared,
    // so changing it changes every expected share. Starting again drops the lines already in that
    // cart, which the checkout test relies on.
    void start(double balance = 0, Json entries = Json::array(), CartType cartType = CartType::sales_return)
    {
        startReturn(cartType,
                    bundleJson({.customer = cartType == CartType::sales_return,
                                .sales = {saleJson("a", 4, 0, 50), saleJson("b", 4, 0, 100), saleJson("c", 4, 0, 25)},
                                .totalPriceBeforeAdjustments = 200,
                                .totalBalance = balance,
                                .feeOrDiscount = std::move(entries)}));
    }
    // `index` points into the invoice's sales, so a return must have been started on the same cart
    // type first. A failed ASSERT leaves only this helper; the test body goes on.
    void putReturn(int index, double quantity, CartType cartType = CartType::sales_return)
    {
        CartItemModel line = returnLineFor(cart(cartType).invoice->sales.at(index), QStringLiteral("r"), kNow);
        line.quantity = Number(quantity);
        ASSERT_TRUE(cartBloc->addToCart(line, cartType, true));
    }
    void putExchange(double quantity, bool serials, QStringList sn = {})
    {
        Json product = loadModelJson("products_page.json")["products"][0];
        product["_id"] = "x1";
        // Stock tracking is off, so no batch stock limits the quantity and a test can put in 5
        // units freely. The price of 30 makes those 150.
        product["enableStock"] = false;
        product["enableSerialNumber"] = serials;
        Json batch = loadModelJson("product_batch.json");
        batch["_id"] = "bx1";
        batch["price"] = 30;
        CartItemModel line;
        line.product = ProductModel::fromJson(product);
        line.productBatch = ProductBatchModel::fromJson(batch);
        line.id = CartUniqueKeyGenerator::generate(*line.product, *line.productBatch);
        line.quantity = Number(quantity);
        line.sn = sn;
        line.lineType = CartItemType::exchange;
        ASSERT_TRUE(cartBloc->addToCart(line, CartType::sales_return, true));
    }
    // Null when the top page is some other screen, which is how tests check that a checkout was
    // refused. The list must not be empty, so open a column before calling it.
    CartPaymentScreen *paymentOnTop() const
    {
        return qobject_cast<CartPaymentScreen *>(navigator->pages().last().widget.data());
    }
    // Fees share the list with discounts, so a bare count of the cart's entries would not tell how
    // many discounts it holds.
    static QList<FeeOrDiscountModel> discounts(const CartModel &cart)
    {
        QList<FeeOrDiscountModel> found;
        for (const FeeOrDiscountModel &entry : cart.feeOrDiscount) {
            if (entry.discountType == DiscountFeeType::discount)
                found.append(entry);
        }
        return found;
    }

    CartPaymentScreenFactory payment;
};

TEST_F(SalesReturnBillingTest, TheRowsShowTheSettlementOfTheCart)
{
    start();
    SalesReturnBillingSection *billing = open(CartType::sales_return);
    EXPECT_EQ(billing->labelText("net"), QStringLiteral("No balance due"));
    EXPECT_EQ(billing->amountText("returns"), QStringLiteral("£0.00"));
    // One unit of the line at 100 turns the empty settlement into a refund of the same amount.
    putReturn(1, 1);
    EXPECT_EQ(billing->amountText("returns"), QStringLiteral("£100.00"));
    EXPECT_EQ(billing->labelText("net"), QStringLiteral("Refund to customer"));
    EXPECT_EQ(billing->amountText("net"), QStringLiteral("£100.00"));
    EXPECT_TRUE(billing->amountText("discount").isEmpty()) << "no discount row without a discount";
    putExchange(5, false); // 5 units of 30
    EXPECT_EQ(billing->amountText("exchange"), QStringLiteral("£150.00"));
    // 150 going out against 100 coming back leaves 50 to collect. The amount carries no sign; the
    // label alone tells which way the money goes, so both are checked.
    EXPECT_EQ(billing->labelText("net"), QStringLiteral("Collect from customer"));
    EXPECT_EQ(billing->amountText("net"), QStringLiteral("£50.00"));
    // The row drawn last is the one on show (those it replaced go a moment later).
    const QList<QLabel *> nets = billing->findChildren<QLabel *>("netAmount");
    ASSERT_FALSE(nets.isEmpty());
    const QLabel *net = nets.last();
    EXPECT_TRUE(net->styleSheet().contains("#2e7d32")) << "collected in green";

    // The Customer tab takes the settlement away.
    billing->tabs()->setCurrentIndex(1);
    // Asked relative to the column, so the answer depends on the tab and not on whether the window
    // itself is showing.
    EXPECT_FALSE(billing->settlement()->isVisibleTo(billing));
}

TEST_F(SalesReturnBillingTest, TheSalesDiscountShareIsShownAndPostedAlsoAfterBackAndASecondCheckout)
{
    // A flat 10 on a sale of 200; one line of 50 back: 2.50 of it.
    start(0, Json::array({feeOrDiscountJson("discount", "fixed", 10)}));
    // The share is 10 × 50 / 200 = 2.50, so the refund is 50 − 2.50 = 47.50. Opening the column
    // and adding the line already shows it; the cart gets it as an entry at checkout.
    SalesReturnBillingSection *billing = open(CartType::sales_return);
    putReturn(0, 1);
    EXPECT_EQ(billing->labelText("discount"), QStringLiteral("DISCOUNT (Flat)"));
    EXPECT_EQ(billing->amountText("discount"), QStringLiteral("- £2.50"));
    EXPECT_EQ(billing->amountText("net"), QStringLiteral("£47.50"));

    billing->checkout();
    ASSERT_NE(paymentOnTop(), nullptr);
    // Checkout leaves a single discount entry holding the share of 2.50, not the sale's full 10
    // beside it. It is marked as not original, since it now belongs to this return.
    ASSERT_EQ(discounts(cart(CartType::sales_return)).size(), 1);
    EXPECT_DOUBLE_EQ(discounts(cart(CartType::sales_return)).first().amount, 2.5);
    EXPECT_FALSE(discounts(cart(CartType::sales_return)).first().original);

    // "Back" puts zero entries in; the column still shows the share.
    QTest::mouseClick(paymentOnTop()->keypad()->key("keyBack"), Qt::LeftButton);
    // The payment page leaves the navigator some time after the click, so its going is waited for
    // before the cart is read.
    ASSERT_TRUE(waitUntil([&] { return paymentOnTop() == nullptr; }));
    // The cart's entry is now 0 while the row still reads 2.50, so the column must work the share
    // out from the sale and not from the cart's entry. Reading the entry would lose the discount
    // after "Back" and refund the full 50.
    EXPECT_DOUBLE_EQ(discounts(cart(CartType::sales_return)).first().amount, 0);
    EXPECT_EQ(billing->amountText("discount"), QStringLiteral("- £2.50"));
    EXPECT_EQ(billing->amountText("net"), QStringLiteral("£47.50"));

    // A second checkout writes it again; the refund is paid and the post carries it.
    apiServer.on("POST", "/sales/return/v4",
                 ScriptedReply::json(200, resultReply(loadModelJson("posted_bundle.json"))));
    billing->checkout();
    ASSERT_NE(paymentOnTop(), nullptr);
    // The cash goes in through the cart owner instead of the keypad and equals the net of 47.50,
    // so the pay key finds the refund fully covered and posts it.
    cartBloc->addPaymentMethord(cart(CartType::sales_return), CartType::sales_return, QStringLiteral("Cash"), 47.5);
    QTest::mouseClick(paymentOnTop()->keypad()->key("keyPay"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !requestsTo("/sales/return/v4").isEmpty(); }));
    const Json body = Json::parse(requestsTo("/sales/return/v4").first().body.toStdString());
    // The posted entries: the share as money, and the zero fee that "Back" left.
    Json entries = Json::array();
    for (const Json &posted : body["data"]["feeOrDiscount"]) {
        if (posted["discountType"] == "discount")
            entries.push_back(posted);
    }
    // Two checkouts must still post one discount: a second entry beside the first would take 2.50
    // off the refund twice. The body is printed on failure to show what was posted.
    ASSERT_EQ(entries.size(), 1u) << body["data"]["feeOrDiscount"].dump();
    EXPECT_EQ(entries[0]["discountType"], "discount");
    EXPECT_DOUBLE_EQ(entries[0]["amount"].get<double>(), 2.5);
    EXPECT_EQ(entries[0]["amountType"], "fixed");
    EXPECT_EQ(entries[0]["original"], false);
}

// The same sale and numbers as in the customer's flow, but on the guest cart and with no customer
// on the invoice. Each flow has its own cart, so the last check makes sure the checkout wrote to
// the guest's alone.
TEST_F(SalesReturnBillingTest, TheWalkInReturnKeepsTheSalesDiscountShareToo)
{
    start(0, Json::array({feeOrDiscountJson("discount", "fixed", 10)}), CartType::guest_sales_return);
    SalesReturnBillingSection *billing = open(CartType::guest_sales_return);
    putReturn(0, 1, CartType::guest_sales_return);
    EXPECT_EQ(billing->amountText("discount"), QStringLiteral("- £2.50"));
    EXPECT_EQ(billing->amountText("net"), QStringLiteral("£47.50"));
    billing->checkout();
    ASSERT_NE(paymentOnTop(), nullptr);
    const QList<FeeOrDiscountModel> posted = discounts(cart(CartType::guest_sales_return));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_DOUBLE_EQ(posted.first().amount, 2.5);
    EXPECT_FALSE(posted.first().original);
    EXPECT_TRUE(discounts(cart(CartType::sales_return)).isEmpty()) << "the customer's return is left alone";
}

// The `original` flag decides how a case reaches the cart: an original entry arrives with the
// sale, any other is written into a cart already under way. Only the latter may be taken off
// again.
TEST_F(SalesReturnBillingTest, OnlyEntriesStaffPutOnHaveARemoveButtonAndItTakesThemOff)
{
    struct Case
    {
        const char *name;
        Json entry;
        const char *row;
        bool removable;
    };
    const QList<Case> cases = {
        {"the sale's own discount share", feeOrDiscountJson("discount", "fixed", 10, true), "discount", false},
        {"a discount staff put on", feeOrDiscountJson("discount", "fixed", 5, false), "discount", true},
        {"a fee", feeOrDiscountJson("fee", "fixed", 5, false), "fee", true},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        if (entry.entry["original"].get<bool>()) {
            // The sale's discount, carried into the return as the return starts.
            start(0, Json::array({entry.entry}));
            putReturn(1, 1);
        } else {
            start();
            putReturn(1, 1);
            // A copy of the cart is edited and handed back through the cart owner, which puts the
            // entry in without going through the entry page.
            CartModel withEntry = cart(CartType::sales_return);
            withEntry.feeOrDiscount = {FeeOrDiscountModel::fromJson(entry.entry)};
            cartBloc->changeCart(withEntry, CartType::sales_return);
        }
        SalesReturnBillingSection *billing = open(CartType::sales_return);
        ASSERT_FALSE(billing->amountText(entry.row).isEmpty()) << "the row is shown";
        // The remove button's object name is the row's name with "Remove" added, such as
        // "feeRemove", so each row is looked up by the same name as its amount.
        const QList<QToolButton *> removes =
            billing->findChildren<QToolButton *>(QLatin1String(entry.row) + QStringLiteral("Remove"));
        ASSERT_EQ(!removes.isEmpty(), entry.removable);
        if (!entry.removable)
            continue;
        // The last match is clicked because a redrawn column can briefly hold the buttons of the
        // rows it replaced. Afterwards the net is back at the plain 100 of the returned unit.
        QTest::mouseClick(removes.last(), Qt::LeftButton);
        EXPECT_TRUE(cart(CartType::sales_return).feeOrDiscount.isEmpty());
        EXPECT_TRUE(billing->amountText(entry.row).isEmpty()) << "the row goes with it";
        EXPECT_EQ(billing->amountText("net"), QStringLiteral("£100.00"));
        navigator->pop();
    }
}

TEST_F(SalesReturnBillingTest, DiscountOrFeeExplainsFirstAndProceedOpensTheEntryPage)
{
    start();
    SalesReturnBillingSection *billing = open(CartType::sales_return);
    // With an empty cart the control stops at a toast and makes no dialog. The same call after a
    // line is added must open one, so the order of these two halves matters.
    billing->discountOrFee();
    EXPECT_EQ(toasts.messages(), QStringList({QStringLiteral("Please add item to the cart.")}));
    EXPECT_EQ(billing->infoDialog(), nullptr);

    putReturn(0, 1);
    billing->discountOrFee();
    // A guarded pointer, because the dialog may be deleted once it closes. The wait below accepts
    // either outcome, gone or merely hidden, and a plain pointer could dangle there.
    QPointer<CustomAlertDialog> info = billing->infoDialog();
    ASSERT_TRUE(info);
    QStringList texts;
    for (const QLabel *label : info->findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Discount & Fee Information")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Net Settlement = (Returns - Discount) - Exchange + Fee")));
    buttonNamed(info, QStringLiteral("Cancel"))->click();
    ASSERT_TRUE(waitUntil([&] { return !info || !info->isVisible(); }));
    EXPECT_EQ(navigator->pages().size(), 1) << "nothing opens on Cancel";

    billing->discountOrFee();
    info = billing->infoDialog();
    ASSERT_TRUE(info);
    buttonNamed(info, QStringLiteral("Proceed"))->click();
    // The column is the first page and the entry page the second, so a size of 2 means that
    // Proceed opened exactly one page.
    ASSERT_TRUE(waitUntil([&] { return navigator->pages().size() == 2; }));
    auto *entry = qobject_cast<DiscountAndFeeHomeScreen *>(navigator->pages().last().widget.data());
    ASSERT_NE(entry, nullptr) << "the discount and fee page for this flow";
    EXPECT_EQ(entry->cartType(), CartType::sales_return);
}

TEST_F(SalesReturnBillingTest, CheckoutRefusesWhatCannotBePostedAndCancelsAnOwingSalesReservation)
{
    // A sale still owing 40: Returns 100 book 40, Returns 25 would book 25.
    start(40);
    SalesReturnBillingSection *billing = open(CartType::sales_return);
    billing->checkout();
    EXPECT_TRUE(toasts.messages().contains(QStringLiteral("Please add item to the cart")));
    EXPECT_EQ(paymentOnTop(), nullptr);
    // Two units of 50 make 100, more than the 40 still owed, so the cancelled amount stops at 40.
    // The last block covers the other side: a return of 25 cancels only 25, the smaller of the
    // two.
    putReturn(0, 2);
    billing->checkout();
    EXPECT_DOUBLE_EQ(cart(CartType::sales_return).paymentMethods.value("Reservation Cancel").toDouble(), 40);
    EXPECT_EQ(cart(CartType::sales_return).paymentMethods.size(), 1);
    ASSERT_NE(paymentOnTop(), nullptr);
    QTest::mouseClick(paymentOnTop()->keypad()->key("keyBack"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return paymentOnTop() == nullptr; }));

    start(40);
    putReturn(0, 1);
    // Earlier toasts are dropped so that the check below can only be met by this checkout's
    // message.
    toasts.clear();
    // A line of no units (the serial selector no longer leaves one, but a cart could still hold one).
    CartItemModel none = *cart(CartType::sales_return).items.find("a");
    // The cart keys a return line by its sold line's id, here "a". The line is copied, set to 0
    // and inserted under the same key, so it replaces the good line instead of standing beside it.
    none.quantity = Number(0);
    CartModel zero = cart(CartType::sales_return);
    zero.items.insert(none.id, none);
    cartBloc->changeCart(zero, CartType::sales_return);
    billing->checkout();
    EXPECT_TRUE(toasts.messages().contains(
        QStringLiteral("Product quantity must be greater than zero in order to go forward")));
    EXPECT_EQ(paymentOnTop(), nullptr);

    // Only exchange lines: nothing is taken back, so nothing is checked out.
    start();
    // The cart is not empty, so this passes the empty-cart refusal and reaches the one that asks
    // for a return item.
    putExchange(1, false);
    toasts.clear();
    billing->checkout();
    EXPECT_EQ(toasts.messages(), QStringList({QStringLiteral("Add a return item before checkout.")}));
    // An exchange line short of its serial numbers.
    start();
    // The return line satisfies the previous check, leaving the serial check as the one that
    // refuses: the exchange line has 2 units and one serial number.
    putReturn(0, 1);
    putExchange(2, true, {"SN-1"});
    toasts.clear();
    billing->checkout();
    EXPECT_EQ(toasts.messages(),
              QStringList({QStringLiteral("Link the required serial numbers for each exchange item.")}));
    EXPECT_EQ(paymentOnTop(), nullptr);

    start(40);
    putReturn(2, 1);
    // The subtotal is checked first so that the 25 expected below is known to come from the
    // returned line, and not from the 40 owed.
    EXPECT_DOUBLE_EQ(CartBloc::getCartSubTotal(cart(CartType::sales_return), CartType::sales_return), 25);
    billing->checkout();
    EXPECT_DOUBLE_EQ(cart(CartType::sales_return).paymentMethods.value("Reservation Cancel").toDouble(), 25);
}

TEST_F(SalesReturnBillingTest, ClearingKeepsTheCustomersInvoiceAndSendsTheWalkInReturnAway)
{
    QList<RouteEntry> routes;
    for (const QString &path : {paths::terminalCustomer, paths::customerGuestReturn})
        routes.append({path, [](const RouteMatch &) { return new QWidget; }});
    // The redirect callback gives no path, so the router stays where it is told to go and a change
    // of location can only come from the code under test.
    AppRouter router(routes, [](const QString &) { return std::optional<QString>(); });
    router.go(paths::customerGuestReturn);
    // Set before either column is opened, since the column takes the context when it is built.
    context.router = &router;

    start();
    putReturn(0, 1);
    SalesReturnBillingSection *billing = open(CartType::sales_return);
    billing->clearCart();
    ASSERT_NE(billing->clearDialog(), nullptr);
    buttonNamed(billing->clearDialog(), QStringLiteral("Yes, Clear cart"))->click();
    // For a customer only the lines go. The invoice stays in the cart, so new lines can be put on
    // it without another lookup.
    EXPECT_TRUE(cart(CartType::sales_return).items.isEmpty());
    ASSERT_TRUE(cart(CartType::sales_return).invoice) << "the same invoice can be worked again";
    EXPECT_EQ(cart(CartType::sales_return).invoice->invoice.number, 1001);
    EXPECT_EQ(router.location(), paths::customerGuestReturn) << "the customer's return stays";

    // The guest column opens on top of the customer's. Its clear drops the invoice as well as the
    // lines and leads away from the return, which is why the location is checked before and after.
    start(0, Json::array(), CartType::guest_sales_return);
    putReturn(0, 1, CartType::guest_sales_return);
    SalesReturnBillingSection *guest = open(CartType::guest_sales_return);
    guest->clearCart();
    buttonNamed(guest->clearDialog(), QStringLiteral("Yes, Clear cart"))->click();
    EXPECT_TRUE(cart(CartType::guest_sales_return).items.isEmpty());
    EXPECT_FALSE(cart(CartType::guest_sales_return).invoice);
    EXPECT_EQ(router.location(), paths::terminalCustomer);
}

} // namespace
} // namespace pos::test::returns
