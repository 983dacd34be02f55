// The purchase return's billing half on a navigator, with the payment module's own screen: the totals with VAT and
// its rate note, the "Credit Note" of a supplier return against what its purchase still owes (none for a customer),
// the checkout's refusals, the post to the backend, and "Yes, Clear cart" keeping the invoice.

#include "route/pages/payment_pages.h"
#include "screen/customer_purchase_return/customer_purchase_return_home_screen.h"
#include "screen/purchase_return/purchase_return_fixture.h"
#include "screen/purchase_return/purchase_return_home_screen.h"
#include "support/test_pages.h"

#include "model/model_fixture.h"
#include "route/navigator.h"
#include "screen/payment/cart_payment_screen.h"
#include "screen/payment/payment_keypad.h"
#include "screen/payment/payment_routes.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "util/clock.h"
#include "widget/purchase_return/purchase_return_cart_view.h"
#include "widget/purchase_return/purchase_return_listing.h"
#include "widget/returns/purchase_return_lines.h"
#include "widget/supplier_insights/supplier_quick_insights.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QUrlQuery>

namespace pos::test::returns {
namespace {

// Takes a purchase return from a filled cart through the billing section's checkout to the payment
// screen and the posted request. The helpers load an invoice, put lines into the cart bloc and
// open a page on the navigator, after which the tests read the amounts on the billing section and
// the payment entries in the cart. Checkout either pushes the payment screen or leaves a toast, so
// the top page tells the two outcomes apart. The cart lives in the bloc and not in a screen, so a
// test may fill it before or after opening the section.
class PurchaseReturnBillingTest : public PurchaseReturnsTest
{
protected:
    void SetUp() override
    {
        PurchaseReturnsTest::SetUp();
        // The payment factory is in the context before any checkout, which needs it to build the
        // payment screen.
        payment = cartPaymentScreenFactory(context);
        providePageForTest(context, pages::cartPaymentScreen, payment);
        navigator = std::make_unique<Navigator>();
        navigator->resize(1280, 720);
        navigator->show();
        chooseSupplier(QStringLiteral("sup1"));
    }
    void TearDown() override
    {
        // Dialogs and pages go before the base fixture's own teardown, because they were built on
        // the context, session and cart that it provides.
        closeDialogs();
        navigator.reset();
        PurchaseReturnsTest::TearDown();
    }
    // Pushes the page without a route path, lets pending events run and returns the same pointer,
    // so a test can create and keep its page in one expression.
    template<typename T>
    T *open(T *page)
    {
        navigator->pushPage(page, QString());
        QCoreApplication::processEvents();
        return page;
    }
    PurchaseReturnBillingSection *openSupplier()
    {
        return open(new PurchaseReturnBillingSection(store, terminal, staff, context));
    }
    // Two lines worth 150 with VAT 20 % in: 2 x 45 and 1 x 60.
    void startOneFifty(CartType cartType, double balance)
    {
        // Prices include VAT: 2 x 45 + 1 x 60 = 150, and at 20 % that is 125 net and 25 VAT. The
        // balance is what the purchase still owes, and it decides how much a credit note may take.
        startPurchaseReturn(cartType, {boughtJson("a", 4, 0, 45, 20), boughtJson("b", 2, 0, 60, 20)}, balance);
        put(cartType, 0, 2);
        put(cartType, 1, 1);
    }
    // Copies the purchased line at this index into a return line with the note "r", then overrides
    // its quantity. The quantity is cut to a whole number, so 1.5 would become 1. The assertion
    // inside ends this helper and not the calling test.
    void put(CartType cartType, int index, double quantity)
    {
        CartItemModel line = purchaseReturnLineFor(purchased(cartType, index), QStringLiteral("r"), kNow);
        line.quantity = Number(qint64(quantity));
        ASSERT_TRUE(cartBloc->addToCart(line, cartType, true));
    }
    // Null when the top page is some other screen, which is how the refusal tests prove that
    // checkout opened nothing.
    CartPaymentScreen *paymentOnTop() const
    {
        return qobject_cast<CartPaymentScreen *>(navigator->pages().last().widget.data());
    }
    // -1 stands for a missing entry, which keeps it apart from an entry booked with the amount 0.
    double entry(CartType cartType, const QString &name) const
    {
        const Number *amount = cart(cartType).paymentMethods.find(name);
        return amount ? amount->toDouble() : -1;
    }

    CartPaymentScreenFactory payment;
    std::unique_ptr<Navigator> navigator;
};

TEST_F(PurchaseReturnBillingTest, TheTotalsShowTheCostBeforeVatTheVatAndItsRate)
{
    // The section is opened on an empty cart and stays open while the cart is replaced below, so
    // the later amounts also show that it follows the cart.
    PurchaseReturnBillingSection *billing = openSupplier();
    EXPECT_EQ(billing->amountText("total"), QStringLiteral("£0.00"));
    startOneFifty(CartType::purchase_return, 0);
    EXPECT_EQ(billing->amountText("subtotal"), QStringLiteral("£125.00"));
    EXPECT_EQ(billing->amountText("vat"), QStringLiteral("£25.00"));
    EXPECT_EQ(billing->vatNote(), QStringLiteral(" (20.0%)"));
    EXPECT_EQ(billing->amountText("total"), QStringLiteral("£150.00"));

    // Two rates: "(Multiple)"; no rate: no note, and the subtotal is the total.
    startPurchaseReturn(CartType::purchase_return, {boughtJson("a", 4, 0, 21, 5), boughtJson("b", 2, 0, 60, 20)});
    // One unit of each line: 21 at 5 % is 20 net and 60 at 20 % is 50 net, hence the subtotal of
    // 70.
    put(CartType::purchase_return, 0, 1);
    put(CartType::purchase_return, 1, 1);
    EXPECT_EQ(billing->vatNote(), QStringLiteral(" (Multiple)"));
    EXPECT_EQ(billing->amountText("subtotal"), QStringLiteral("£70.00"));
    startPurchaseReturn(CartType::purchase_return, {boughtJson("a", 4, 0, 21, 0)});
    // Two units at 21 with a rate of 0 make 42 both before and after VAT.
    put(CartType::purchase_return, 0, 2);
    EXPECT_EQ(billing->vatNote(), QString());
    EXPECT_EQ(billing->amountText("subtotal"), QStringLiteral("£42.00"));
    EXPECT_EQ(billing->amountText("total"), QStringLiteral("£42.00"));

    // The party tab hides the totals and the actions.
    EXPECT_EQ(billing->tabs()->tabText(1), QStringLiteral("Supplier"));
    billing->tabs()->setCurrentIndex(1);
    // Visibility is asked relative to the section, so the answer depends on the tab and not on
    // whether the window itself is on screen.
    EXPECT_FALSE(billing->totals()->isVisibleTo(billing));
    // The supplier with the counts since 2020; "Change User" drops the session's party and leaves the cart.
    auto *name = billing->partyPage()->findChild<QLabel *>("supplierName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("PARTS WHOLESALE"));
    ASSERT_NE(billing->partyPage()->findChild<SupplierQuickInsightsComponent *>(), nullptr);
    auto *change = billing->partyPage()->findChild<QPushButton *>("changeUser");
    ASSERT_NE(change, nullptr);
    QTest::mouseClick(change, Qt::LeftButton);
    // The party may leave the session after the click has returned, so the test waits for it
    // before looking at the cart.
    ASSERT_TRUE(waitUntil([&] { return !session->supplier(); }));
    // The single line is "a" from the last invoice loaded above; losing the session's supplier
    // must not empty the cart.
    EXPECT_EQ(cart(CartType::purchase_return).items.size(), 1);
    billing->tabs()->setCurrentIndex(0);
    EXPECT_TRUE(billing->totals()->isVisibleTo(billing));
}

TEST_F(PurchaseReturnBillingTest, ACreditNoteSettlesWhatThePurchaseStillOwesUpToTheReturn)
{
    // Owing 400: the whole 150 is credited, and the payment screen posts at once.
    startOneFifty(CartType::purchase_return, 400);
    PurchaseReturnBillingSection *billing = openSupplier();
    // A cash entry of 5 is booked beforehand so that the check below can tell replacing the
    // entries from adding to them.
    cartBloc->addPaymentMethord(cart(CartType::purchase_return), CartType::purchase_return, QStringLiteral("Cash"), 5);
    billing->checkout();
    ASSERT_NE(paymentOnTop(), nullptr);
    EXPECT_EQ(cart(CartType::purchase_return).paymentMethods.size(), 1) << "the credit note replaces every entry";
    // The credit is the smaller of the debt and the return: of 400 owed and 150 returned, 150.
    EXPECT_DOUBLE_EQ(entry(CartType::purchase_return, "Credit Note"), 150);
    apiServer.on("POST", "/purchase/return/v2",
                 ScriptedReply::json(200, resultReply(loadModelJson("posted_bundle.json"))));
    // The credit note already covers the whole 150, so the pay key has nothing left to ask for and
    // the request goes out.
    QTest::mouseClick(paymentOnTop()->keypad()->key("keyPay"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !requestsTo("/purchase/return/v2").isEmpty(); }));
    const Json body = Json::parse(requestsTo("/purchase/return/v2").first().body.toStdString());
    EXPECT_TRUE(body["path"].is_null());
    EXPECT_EQ(body["data"]["type"], "PurchaseReturn");
    EXPECT_EQ(body["data"]["supplier"], "sup1");
    EXPECT_DOUBLE_EQ(body["data"]["paymentMethods"]["Credit Note"].get<double>(), 150);
    // Items are posted as an object keyed by the line's id, so "a" is looked up by name; its
    // quantity and note are those given to put().
    ASSERT_EQ(body["data"]["items"].size(), 2u);
    EXPECT_EQ(body["data"]["items"]["a"]["quantity"], 2);
    EXPECT_EQ(body["data"]["items"]["a"]["returnNote"], "r");
}

TEST_F(PurchaseReturnBillingTest, OwingLessCreditsOnlyThatAndAPaidPurchaseNothing)
{
    startOneFifty(CartType::purchase_return, 60);
    PurchaseReturnBillingSection *billing = openSupplier();
    billing->checkout();
    ASSERT_NE(paymentOnTop(), nullptr);
    // Here the debt is the smaller side: 60 owed against 150 returned credits 60 and leaves 90 to
    // collect, the amount named in the toast below.
    EXPECT_DOUBLE_EQ(entry(CartType::purchase_return, "Credit Note"), 60);
    // The rest is asked for on the payment screen.
    QTest::mouseClick(paymentOnTop()->keypad()->key("keyPay"), Qt::LeftButton);
    EXPECT_EQ(toasts.messages().last(), QStringLiteral("Please collect balace amount of 90.00"));
    EXPECT_TRUE(requestsTo("/purchase/return/v2").isEmpty());
    // The payment screen has to leave the top first, or the next check for it would pass on the
    // old one.
    navigator->pop();
    QCoreApplication::processEvents();

    // Fully paid: the entries stay as they are.
    startOneFifty(CartType::purchase_return, 0);
    // With nothing owed there is no credit note to replace the entries, so this cash entry of 5
    // must survive the checkout.
    cartBloc->addPaymentMethord(cart(CartType::purchase_return), CartType::purchase_return, QStringLiteral("Cash"), 5);
    billing->checkout();
    ASSERT_NE(paymentOnTop(), nullptr);
    EXPECT_EQ(entry(CartType::purchase_return, "Credit Note"), -1);
    EXPECT_DOUBLE_EQ(entry(CartType::purchase_return, "Cash"), 5);
}

TEST_F(PurchaseReturnBillingTest, TheCustomersReturnNeverBooksACreditNote)
{
    chooseCustomer(QStringLiteral("c1"));
    // The same 150 against 400 owed gives a supplier's return a credit note of 150, so an empty
    // list of entries here is due to the cart type and not to the amounts.
    startOneFifty(CartType::customer_purchase_return, 400);
    auto *billing = open(new CustomerPurchaseReturnBillingSection(context));
    EXPECT_EQ(billing->tabs()->tabText(1), QStringLiteral("Customer"));
    billing->checkout();
    ASSERT_NE(paymentOnTop(), nullptr);
    EXPECT_TRUE(cart(CartType::customer_purchase_return).paymentMethods.isEmpty());

    // Paid on the payment screen, the return is posted as the customer's.
    cartBloc->addPaymentMethord(cart(CartType::customer_purchase_return), CartType::customer_purchase_return,
                                QStringLiteral("Cash"), 150);
    apiServer.on("POST", "/purchase/return/v2",
                 ScriptedReply::json(200, resultReply(loadModelJson("posted_bundle.json"))));
    QTest::mouseClick(paymentOnTop()->keypad()->key("keyPay"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !requestsTo("/purchase/return/v2").isEmpty(); }));
    const Json body = Json::parse(requestsTo("/purchase/return/v2").first().body.toStdString());
    EXPECT_EQ(body["data"]["type"], "PurchaseCustomerReturn");
    EXPECT_EQ(body["data"]["customer"], "c1");
    EXPECT_FALSE(body["data"]["paymentMethods"].contains("Credit Note"));
    EXPECT_EQ(body["data"]["items"].size(), 2u);
}

TEST_F(PurchaseReturnBillingTest, TheSupplierTabCountsFromTheStartOf2020Local)
{
    // The clock is read on both sides of building the section, because the request's end time is
    // taken while it is built. The two readings bound that value without needing a fixed clock.
    const qint64 before = Clock::nowMs();
    PurchaseReturnBillingSection *billing = openSupplier();
    const qint64 after = Clock::nowMs();
    ASSERT_TRUE(waitUntil([&] { return !requestsTo("/suppliers/quick-insights/sup1").isEmpty(); }));
    const RecordedRequest request = requestsTo("/suppliers/quick-insights/sup1").first();
    const QUrlQuery query(request.query);
    EXPECT_EQ(query.queryItemValue("store"), QStringLiteral("s1"));
    // The expected start is midnight in the machine's local zone, so the number of milliseconds
    // differs between zones and is computed here instead of written out.
    EXPECT_EQ(query.queryItemValue("from").toLongLong(),
              QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch());
    const qint64 to = query.queryItemValue("to").toLongLong();
    EXPECT_GE(to, before);
    EXPECT_LE(to, after);
    // Another change of the session (its store saved again) keeps the panel: no second request.
    session->updateStore(store);
    QCoreApplication::processEvents();
    // The condition never holds, so this simply runs for the 100 ms and gives a second request
    // time to show up before the count; the result is ignored on purpose.
    waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(requestsTo("/suppliers/quick-insights/sup1").size(), 1);
    ASSERT_NE(billing->partyPage()->findChild<SupplierQuickInsightsComponent *>(), nullptr);
}

TEST_F(PurchaseReturnBillingTest, CheckoutRefusesAnEmptyCartZeroLinesAndAnotherPartysCart)
{
    // The invoice is loaded but no line is put into the cart, so an invoice alone does not count
    // as something to return.
    startPurchaseReturn(CartType::purchase_return, {boughtJson("a", 4, 0, 45, 20)}, 400);
    PurchaseReturnBillingSection *billing = openSupplier();
    billing->checkout();
    EXPECT_EQ(toasts.messages().last(), QStringLiteral("Please add item to the cart"));
    EXPECT_EQ(paymentOnTop(), nullptr);

    // A line left with no unit is not posted.
    put(CartType::purchase_return, 0, 1);
    // The cart is copied, its line set to 0 and the whole cart stored back, which yields a line
    // that is present but has no unit, unlike the empty cart above.
    CartModel zero = cart(CartType::purchase_return);
    zero.items.find(QStringLiteral("a"))->quantity = Number(0);
    cartBloc->changeCart(zero, CartType::purchase_return);
    billing->checkout();
    EXPECT_EQ(toasts.messages().last(),
              QStringLiteral("Product quantity must be greater than zero in order to go forward"));
    EXPECT_EQ(paymentOnTop(), nullptr);

    // Another supplier chosen after the invoice was loaded: nobody is credited wrongly.
    put(CartType::purchase_return, 0, 1);
    // A copy of the session's supplier with another id: the cart then names sup2 while its invoice
    // was loaded for sup1.
    SupplierModel other = *session->supplier();
    other.id = QStringLiteral("sup2");
    cartBloc->changeSupplierForCart(CartType::purchase_return, other);
    billing->checkout();
    EXPECT_EQ(toasts.messages().last(), QStringLiteral("This return belongs to another supplier"));
    EXPECT_EQ(paymentOnTop(), nullptr);
    EXPECT_TRUE(cart(CartType::purchase_return).paymentMethods.isEmpty()) << "no credit note either";

    chooseCustomer(QStringLiteral("c1"));
    startOneFifty(CartType::customer_purchase_return, 0);
    // The same mismatch for a customer's return, c2 in the cart against the c1 it was started for,
    // which has its own message.
    CustomerModel stranger = *session->customer();
    stranger.id = QStringLiteral("c2");
    cartBloc->changeCustomerForCart(CartType::customer_purchase_return, stranger);
    auto *customerBilling = open(new CustomerPurchaseReturnBillingSection(context));
    customerBilling->checkout();
    EXPECT_EQ(toasts.messages().last(), QStringLiteral("This return belongs to another customer"));
}

TEST_F(PurchaseReturnBillingTest, ClearingKeepsTheInvoiceSoTheReturnCanBeBuiltAgain)
{
    startOneFifty(CartType::purchase_return, 400);
    auto *screen = open(new PurchaseReturnHomeScreen(store, staff, terminal, context));
    saveScreenshot(navigator.get(), QStringLiteral("purchase_return"));
    // This opens the confirmation dialog; the test empties the cart by pressing the dialog's
    // button.
    screen->billing()->clearCart();
    ASSERT_NE(screen->billing()->clearDialog(), nullptr);
    QPushButton *yes = buttonNamed(screen->billing()->clearDialog(), QStringLiteral("Yes, Clear cart"));
    ASSERT_NE(yes, nullptr);
    QTest::mouseClick(yes, Qt::LeftButton);
    const CartModel &cleared = cart(CartType::purchase_return);
    EXPECT_TRUE(cleared.items.isEmpty());
    // Asserted and not just expected, because the next line reads through the invoice and could
    // not go on without it.
    ASSERT_TRUE(cleared.invoice);
    EXPECT_EQ(cleared.invoice->invoice.number, 2001);
    EXPECT_EQ(cleared.supplier, QStringLiteral("sup1"));
    EXPECT_EQ(cleared.store, QStringLiteral("s1"));
    // The two tiles are the purchased lines "a" and "b": the listing is fed by the kept invoice,
    // while the cart view beside it turns to its empty page.
    EXPECT_EQ(screen->listing()->lineTiles().size(), 2) << "the listing still shows the invoice";
    EXPECT_EQ(screen->billing()->cart()->shownPage(), QStringLiteral("empty"));
    EXPECT_EQ(cleared.staff, QStringLiteral("st1"));
}

TEST_F(PurchaseReturnBillingTest, EmptyingWithNobodyLoggedInKeepsTheCartsStaffMember)
{
    // The route opens the screen once the session has its store and terminal, before a staff member may have
    // logged in: the emptied cart still names the one who started it.
    ASSERT_FALSE(session->staff());
    startOneFifty(CartType::purchase_return, 0);
    // The screen gets a blank staff member, which must not overwrite the one already in the cart.
    auto *screen = open(new PurchaseReturnHomeScreen(store, StaffModel(), terminal, context));
    screen->billing()->clearCart();
    ASSERT_NE(screen->billing()->clearDialog(), nullptr);
    QTest::mouseClick(buttonNamed(screen->billing()->clearDialog(), QStringLiteral("Yes, Clear cart")), Qt::LeftButton);
    EXPECT_TRUE(cart(CartType::purchase_return).items.isEmpty());
    // "st1" was in the cart before the clearing, and neither the session nor the screen could have
    // supplied it.
    EXPECT_EQ(cart(CartType::purchase_return).staff, QStringLiteral("st1"));
}

} // namespace
} // namespace pos::test::returns
