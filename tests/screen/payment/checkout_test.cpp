// The checkout of every flow against the recording API server: what is posted where, refusals, reserves, crash
// reports, the busy guard, an answer that outlives its screen, and the offer preparation.

#include "screen/payment/cart_pay.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/model_fixture.h"
#include "platform/crash_reporter.h"
#include "route/navigator.h"
#include "screen/payment/cart_payment_bloc.h"
#include "screen/payment/cart_payment_screen.h"
#include "screen/payment/payment_entry.h"
#include "screen/payment/payment_fixture.h"
#include "screen/payment/payment_keypad.h"
#include "screen/payment/show_print_dialog.h"
#include "support/run_task.h"
#include "util/api/api_core.h"

#include <QApplication>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

using namespace pos;
using namespace pos::test;
using namespace pos::test::payment;

namespace {

// One row per flow: where its cart is posted, under which type, and what the user sees. Several
// flows share an endpoint and even a type, such as the walk-in sale and the sale, so the success
// toast helps to tell them apart.
struct FlowCase
{
    CartType cartType;
    QString endpoint;
    QString invoiceType; // the posted cart's "type"
    // Goes together with leftToast: a flow that reserves shows no toast for the open balance, so
    // its leftToast is empty and is not compared.
    bool reserves;       // 0.006 left: the reserve dialog's request instead of a toast
    QString leftToast;   // the toast for 0.006 left
    QString successToast;
};

class CheckoutTest : public PaymentTest
{
protected:
    // Pay through the Pay action with `paid` entered in cash on a cart of one line of 10.
    void payWith(CartType cartType, double paid, CartPaymentBloc &bloc, CartItemType lineType = CartItemType::sale)
    {
        putLine(cartType, "p1", 1, 10, lineType);
        setPayments(cartType, {{"Cash", paid}});
        runTask(CartPay::payAction(session.get(), cartBloc.get(), cart(cartType), &bloc, cartType, nullptr));
    }
};

TEST_F(CheckoutTest, EachFlowPostsAtABalanceRoundingToZeroAndRefusesOrReservesAboveIt)
{
    const QList<FlowCase> cases = {
        {CartType::guest_sales, "/sales/v3", "Sales", false, "Guest customer can't reserve sales",
         "Guest sales Completed Successfully"},
        {CartType::sales, "/sales/v3", "Sales", true, "", "Sales Completed Successfully"},
        {CartType::job, "/sales/v3", "Service", false, "Service cart can't reserve",
         "Service/job completed successfully"},
        {CartType::purchase, "/purchase", "Purchase", true, "", "Purchase Created Successfully"},
        {CartType::customer_purchase, "/purchase/customer", "PurchaseCustomer", false,
         "Balance needs to be settled before buying from customer", "Purchase Completed Successfully"},
        {CartType::buyback, "/buy-back/purchase", "BuyBackPurchase", false,
         "Balance needs to be settled before buying from customer", "Buyback Completed Successfully"},
        {CartType::purchase_return, "/purchase/return/v2", "PurchaseReturn", false,
         "Please collect balace amount of 0.01", "Purchase Return Completed Successfully"},
        {CartType::customer_purchase_return, "/purchase/return/v2", "PurchaseCustomerReturn", false,
         "Please collect balace amount of 0.01", "Purchase Return Completed Successfully"},
        {CartType::sales_return, "/sales/return/v4", "SalesReturn", false, "Please return balance amount of £0.01",
         "Sales Return Completed Successfully"},
        {CartType::guest_sales_return, "/sales/return/v4", "SalesReturn", false,
         "Please return balance amount of £0.01", "Guest Sales Return Completed Successfully"},
    };
    for (const FlowCase &c : cases) {
        SCOPED_TRACE(enumName(c.cartType).toStdString());
        const bool salesReturn = c.cartType == CartType::sales_return || c.cartType == CartType::guest_sales_return;
        const CartItemType lineType = salesReturn ? CartItemType::returnItem : CartItemType::sale;
        // Requests and toasts from the previous flow are cleared first. Endpoints are shared, for
        // instance /sales/v3 by three rows, so an earlier post would otherwise be counted against
        // this flow.
        apiServer.clearRequests();
        toasts.clear();
        apiServer.on("POST", c.endpoint, ScriptedReply::json(200, resultReply(postedBundle(0, 0))));

        // 0.006 left rounds to 0.01: nothing is posted.
        CartPaymentBloc left;
        std::optional<CartModel> reserve;
        // Subscribed before the press, so that a reserve request published while payWith is
        // running is caught.
        auto reserveWatch =
            left.reserveCartStream().subscribe(nullptr, [&](const std::optional<CartModel> &cart) { reserve = cart; });
        payWith(c.cartType, 9.994, left, lineType);
        EXPECT_TRUE(requestsTo(c.endpoint).isEmpty());
        EXPECT_FALSE(left.isLoading());
        if (c.reserves) {
            // A reserving flow publishes the cart for the dialog and says nothing itself; the
            // toast list has to stay empty.
            ASSERT_TRUE(reserve.has_value());
            EXPECT_EQ(reserve->items.size(), 1);
            EXPECT_TRUE(toasts.messages().isEmpty());
        } else {
            EXPECT_FALSE(reserve.has_value());
            EXPECT_EQ(toasts.messages(), QStringList{c.leftToast});
        }

        // 0.004 left rounds to 0: posted in the envelope, the answer published, the typed amount emptied.
        toasts.clear();
        CartPaymentBloc paid;
        // A typed amount is put in so that its clearing after the sale can be seen; on a new bloc
        // the check for an empty text would prove little.
        paid.updateText("12");
        std::optional<SalesModelAPI> result;
        auto resultWatch = paid.salesModelAPIStream().subscribe(
            nullptr, [&](const std::optional<SalesModelAPI> &bundle) { result = bundle; });
        // The line from the first half is still in the cart because nothing was posted, so only
        // the cash entry changes: 10 less 9.996 leaves 0.004.
        setPayments(c.cartType, {{"Cash", 9.996}});
        runTask(CartPay::payAction(session.get(), cartBloc.get(), cart(c.cartType), &paid, c.cartType, nullptr));
        const Json posted = postedCart(c.endpoint);
        EXPECT_EQ(posted["type"], c.invoiceType.toStdString());
        // The entry is posted as it was made. The rounding decides whether the checkout may go
        // ahead and does not turn 9.996 into 10.
        EXPECT_EQ(posted["paymentMethods"]["Cash"], 9.996);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->invoice.id, "inv-1");
        EXPECT_EQ(paid.textStream().value(), "");
        EXPECT_FALSE(paid.isLoading());
        EXPECT_EQ(toasts.messages(), QStringList{c.successToast});
        // The accepted cart is emptied at once, before any dialog.
        EXPECT_TRUE(cart(c.cartType).items.isEmpty());
        EXPECT_TRUE(cart(c.cartType).paymentMethods.isEmpty());
    }
}

TEST_F(CheckoutTest, RefusalsAreShownNeverReportedAndServerFaultsOfSalesWalkInSalesAndJobAreReportedWithTheirTags)
{
    // A second loopback server stands for the crash report service, which keeps reports apart from
    // the checkout requests on apiServer.
    RecordingHttpServer reports;
    ASSERT_NE(reports.start(), 0);
    reports.on("POST", "/api/7/store/", ScriptedReply::json(200, R"({"id":"e1"})"));
    // The last path part of this address, 7, is the project and gives the route /api/7/store/
    // registered above. It is set before the reporter is constructed, and isEnabled confirms that
    // the reporter has taken it up.
    setEnvironment("POS_CRASH_REPORT_DSN", QStringLiteral("http://key1@127.0.0.1:%1/7").arg(reports.port()).toUtf8());
    HttpCrashReporter reporter;
    ASSERT_TRUE(reporter.isEnabled());
    setCrashReporter(&reporter);

    // All three flows post to /sales/v3, so the tag is what tells their reports apart.
    const QList<QPair<CartType, QString>> cases = {{CartType::guest_sales, "_payGuestSales Error"},
                                                   {CartType::sales, "_paySales Error"},
                                                   {CartType::job, "_payJob Error"}};
    for (const auto &[cartType, tag] : cases) {
        SCOPED_TRACE(tag.toStdString());
        // The backend refuses (a serial already sold, a conflict, a bad request): the user reads why, and no
        // refusal is filed as a crash report, whatever its status and whether or not it says why.
        const struct
        {
            int status;
            const char *reply;
            // The text comes from the reply's result or its message. The last row has neither and
            // falls back to the general failure text.
            QString shown;
        } refusals[] = {
            {422, R"({"result":"Serial number already sold"})", "Serial number already sold"},
            {400, R"({"result":"The discount is larger than the sale"})", "The discount is larger than the sale"},
            {409, R"({"message":"The stock changed: check the cart"})", "The stock changed: check the cart"},
            {400, R"({})", api::genericFailureMessage()},
        };
        // Cleared once per flow and not between the refusals, so that a report from any of the
        // four would add to the count taken after the server fault.
        reports.clearRequests();
        for (const auto &refusal : refusals) {
            SCOPED_TRACE(refusal.status);
            apiServer.on("POST", "/sales/v3", ScriptedReply::json(refusal.status, refusal.reply));
            toasts.clear();
            CartPaymentBloc bloc;
            bloc.updateText("5");
            payWith(cartType, 10, bloc);
            EXPECT_EQ(toasts.messages(), QStringList{refusal.shown});
            // A refusal clears the amount being typed but keeps the payments already entered, so
            // the user can mend the cart and press Pay again.
            EXPECT_EQ(bloc.textStream().value(), "");
            EXPECT_FALSE(bloc.isLoading());
            // Two separate things are checked: the stream has published something, and what it
            // published is an empty result. Listeners thus learn that the checkout ended without
            // an invoice.
            ASSERT_TRUE(bloc.salesModelAPIStream().hasValue());
            EXPECT_FALSE(bloc.salesModelAPIStream().value().has_value());
            EXPECT_EQ(cart(cartType).paymentMethods.size(), 1) << "the entries stay";
            EXPECT_EQ(cart(cartType).items.size(), 1) << "a refused cart stays to be mended";
        }

        // The server fails: that is a fault, reported under the flow's tag.
        apiServer.on("POST", "/sales/v3", ScriptedReply::json(500, R"({"result":"internal"})"));
        toasts.clear();
        CartPaymentBloc failed;
        // Pays the cart the refusals left behind. It still has its line and its cash entry, so
        // neither is put in again.
        runTask(CartPay::payAction(session.get(), cartBloc.get(), cart(cartType), &failed, cartType, nullptr));
        ASSERT_TRUE(reports.waitForRequests(1));
        // Time for any report of the refusals to have come in before it.
        waitUntil([] { return false; }, std::chrono::milliseconds(200));
        // A count of one covers the whole round: the four refusals added nothing and the status
        // 500 added a single report.
        EXPECT_EQ(reports.requests().size(), 1) << "only the server's fault";
        const Json event = Json::parse(reports.requests().front().body.toStdString());
        EXPECT_EQ(event["tags"]["tag"], tag.toStdString());
        // This is a copy, so clearing its lines has no effect on the flow's cart until
        // commitCartUpdate writes it back.
        CartModel reset = cart(cartType);
        reset.items.clear();
        cartBloc->commitCartUpdate(reset, cartType);
    }
    // A purchase refusal is only shown.
    apiServer.on("POST", "/purchase", ScriptedReply::json(422, R"({"result":"Supplier blocked"})"));
    reports.clearRequests();
    toasts.clear();
    CartPaymentBloc purchase;
    payWith(CartType::purchase, 10, purchase);
    EXPECT_EQ(toasts.messages(), QStringList{"Supplier blocked"});
    // The condition is never true, so this is a plain wait of 300 ms, time for an unwanted report
    // to arrive before the list is checked.
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(reports.requests().isEmpty());
    // The installed reporter is a local of this test, so it has to be taken out before it goes out
    // of scope.
    setCrashReporter(nullptr);
}

// A refusal whose reply carries its reason as a message, or no reason at all, is shown in words, never as "null".
TEST_F(CheckoutTest, ARefusalWithoutAResultIsShownInWordsInEveryFlow)
{
    const QList<QPair<CartType, QString>> flows = {{CartType::guest_sales, "/sales/v3"},
                                                   {CartType::purchase, "/purchase"},
                                                   {CartType::sales_return, "/sales/return/v4"}};
    // The second reply has the result key but with null in it. It must be treated like a missing
    // reason and not be turned into text.
    const QList<QPair<const char *, QString>> replies = {
        {R"({"message":"Serial number already sold"})", "Serial number already sold"},
        {R"({"result":null})", api::genericFailureMessage()},
    };
    for (const auto &[cartType, path] : flows) {
        for (const auto &[reply, shown] : replies) {
            SCOPED_TRACE((enumName(cartType) + QLatin1Char(' ') + QString::fromUtf8(reply)).toStdString());
            apiServer.on("POST", path, ScriptedReply::json(422, reply));
            toasts.clear();
            CartPaymentBloc bloc;
            payWith(cartType, 10, bloc,
                    cartType == CartType::sales_return ? CartItemType::returnItem : CartItemType::sale);
            EXPECT_EQ(toasts.messages(), QStringList{shown});
            EXPECT_EQ(cart(cartType).items.size(), 1) << "a refused cart stays to be mended";
            // The refused cart kept its line, so it is emptied by hand before the next reply is
            // tried on the same flow.
            CartModel reset = cart(cartType);
            reset.items.clear();
            cartBloc->commitCartUpdate(reset, cartType);
        }
    }
}

TEST_F(CheckoutTest, AnExceptionIsShownInEveryFlowAndReportedForTheWalkInSaleOnly)
{
    RecordingHttpServer reports;
    ASSERT_NE(reports.start(), 0);
    reports.on("POST", "/api/7/store/", ScriptedReply::json(200, R"({"id":"e1"})"));
    setEnvironment("POS_CRASH_REPORT_DSN", QStringLiteral("http://key1@127.0.0.1:%1/7").arg(reports.port()).toUtf8());
    HttpCrashReporter reporter;
    ASSERT_TRUE(reporter.isEnabled());
    setCrashReporter(&reporter);
    // A loopback port nobody listens on: every post fails at the transport.
    QTcpServer closed;
    // Listening on a free port and closing again yields a port number that was just available, so
    // connecting to it is refused at once instead of running into a timeout.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    setEnvironment("POS_API_BASE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(port).toUtf8());

    // Returns as soon as one report is in, or after 1.5 s without any. The flows that must not
    // report therefore use up the whole wait, which is what gives their empty list its meaning.
    auto reported = [&] {
        waitUntil([&] { return !reports.requests().isEmpty(); }, std::chrono::milliseconds(1500));
        QList<Json> events;
        for (const RecordedRequest &request : reports.requests())
            events.append(Json::parse(request.body.toStdString()));
        return events;
    };
    for (const auto &[cartType, reports_] : QList<QPair<CartType, bool>>{
             {CartType::guest_sales, true}, {CartType::sales, false}, {CartType::job, false}}) {
        SCOPED_TRACE(enumName(cartType).toStdString());
        reports.clearRequests();
        toasts.clear();
        CartPaymentBloc bloc;
        payWith(cartType, 10, bloc);
        // One toast, checked only for not being empty, since its wording comes from the failed
        // connection and not from the checkout.
        ASSERT_EQ(toasts.messages().size(), 1);
        EXPECT_FALSE(toasts.messages().front().isEmpty());
        EXPECT_FALSE(bloc.isLoading());
        EXPECT_EQ(cart(cartType).items.size(), 1) << "nothing was posted, nothing is emptied";
        const QList<Json> events = reported();
        // All three flows show the failure, but only the walk-in sale files it, and as an
        // exception. This differs from a server fault, which the test above expects to be reported
        // for all three.
        if (reports_) {
            ASSERT_EQ(events.size(), 1);
            EXPECT_TRUE(events.front().contains("exception"));
        } else {
            EXPECT_TRUE(events.isEmpty());
        }
    }

    // A walk-in sale on a session without its store: the same exception, reported.
    reports.clearRequests();
    toasts.clear();
    CartPaymentBloc bloc;
    // The session is null here. The walk-in cart still has the line and the cash from the first
    // round of the loop, since a failed post empties nothing, so the run gets past the check for
    // an empty cart and fails on the missing store.
    runTask(CartPay::payAction(nullptr, cartBloc.get(), cart(CartType::guest_sales), &bloc, CartType::guest_sales,
                               nullptr));
    EXPECT_EQ(toasts.messages(), QStringList{"No store is set for this terminal"});
    const QList<Json> events = reported();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.front()["exception"]["values"][0]["value"], "No store is set for this terminal");
    setCrashReporter(nullptr);
}

TEST_F(CheckoutTest, ASecondPayWhileBusyPostsNothingInEveryFlow)
{
    for (const CartType cartType : {CartType::sales, CartType::sales_return, CartType::purchase}) {
        SCOPED_TRACE(enumName(cartType).toStdString());
        apiServer.clearRequests();
        toasts.clear();
        const QString endpoint = cartType == CartType::sales      ? "/sales/v3"
                                 : cartType == CartType::purchase ? "/purchase"
                                                                  : "/sales/return/v4";
        ScriptedReply slow = ScriptedReply::json(200, resultReply(postedBundle(0, 0)));
        // The delay keeps the first post unanswered while the second press is made; without it the
        // first checkout could be over before then.
        slow.delay = std::chrono::milliseconds(300);
        apiServer.on("POST", endpoint, slow);
        putLine(cartType, "p1", 1, 10,
                cartType == CartType::sales_return ? CartItemType::returnItem : CartItemType::sale);
        setPayments(cartType, {{"Cash", 10}});
        CartPaymentBloc bloc;
        // The task is held without being waited for, so the first checkout stays open across the
        // second press and can be finished afterwards.
        QCoro::Task<void> first =
            CartPay::payAction(session.get(), cartBloc.get(), cart(cartType), &bloc, cartType, nullptr);
        // The flag is up before the first await: a second press finds it.
        EXPECT_TRUE(bloc.isLoading());
        runTask(CartPay::payAction(session.get(), cartBloc.get(), cart(cartType), &bloc, cartType, nullptr));
        // The whole list is compared, so this also shows that the first checkout has not yet
        // announced its success at this point.
        EXPECT_EQ(toasts.messages(), QStringList{"A payment is already being processed. Please wait."});
        runTask(std::move(first));
        EXPECT_EQ(requestsTo(endpoint).size(), 1);
        CartModel reset = cart(cartType);
        reset.items.clear();
        cartBloc->commitCartUpdate(reset, cartType);
    }

    // Paid by card: the press while the confirmed checkout is out asks for no second confirmation.
    apiServer.clearRequests();
    toasts.clear();
    ScriptedReply slow = ScriptedReply::json(200, resultReply(postedBundle(0, 0)));
    slow.delay = std::chrono::milliseconds(300);
    apiServer.on("POST", "/sales/v3", slow);
    putLine(CartType::sales, "p1", 1, 10);
    setPayments(CartType::sales, {{"Card", 10}});
    CartPaymentBloc bloc;
    // With a card payment the action ends once the confirmation is open, without posting. The
    // checkout itself starts from the dialog's button.
    runTask(CartPay::payAction(session.get(), cartBloc.get(), cart(CartType::sales), &bloc, CartType::sales, nullptr));
    // A QPointer, because the dialog may be deleted once it is answered; the pointer then turns
    // null instead of dangling.
    QPointer<QWidget> confirmation =
        qobject_cast<CardPaymentConfirmationAlertDailog *>(QApplication::activeModalWidget());
    ASSERT_NE(confirmation, nullptr);
    QTest::mouseClick(confirmation->findChild<QPushButton *>("proceed"), Qt::LeftButton);
    // The flag must be up as soon as the click returns, with no wait in between, or the next press
    // could slip past it.
    ASSERT_TRUE(bloc.isLoading());
    runTask(CartPay::payAction(session.get(), cartBloc.get(), cart(CartType::sales), &bloc, CartType::sales, nullptr));
    EXPECT_EQ(toasts.messages(), QStringList{"A payment is already being processed. Please wait."});
    // The busy check has to come before the card confirmation. In the other order, the second
    // press would open a dialog for a payment already on its way.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no second confirmation";
    // This checkout was started by the dialog, so the test has no task to wait for and watches the
    // loading flag instead.
    ASSERT_TRUE(waitUntil([&] { return !bloc.isLoading(); }));
    EXPECT_EQ(requestsTo("/sales/v3").size(), 1);
}

TEST_F(CheckoutTest, AnAnswerAfterTheScreenHasGoneStillEmptiesTheCartAndDropsTheCustomer)
{
    // The customer is put on the session so that the test can see it dropped after the sale, even
    // with no screen left to do so.
    Json customer = loadModelJson("customer.json");
    customer["_id"] = "c1";
    runTask(session->setupCustomer(CustomerModel::fromJson(customer)));
    ScriptedReply slow = ScriptedReply::json(200, resultReply(postedBundle(0)));
    slow.delay = std::chrono::milliseconds(300);
    apiServer.on("POST", "/sales/v3", slow);
    putLine(CartType::sales, "p1", 2, 10);
    // Two pieces at 10 make 20, so the cash settles the cart and the Pay key posts without a
    // reserve dialog.
    setPayments(CartType::sales, {{"Cash", 20}});
    QPointer<CartPaymentScreen> screen = openPaymentScreen(CartType::sales);
    QTest::mouseClick(screen->keypad()->key("keyPay"), Qt::LeftButton);
    // Waiting for the request to arrive makes sure the post is really out when the screen is
    // closed; closing earlier would test a different case.
    ASSERT_TRUE(apiServer.waitForRequests(1));
    // A redirect tears the screen down while the post is out: its bloc goes with it.
    Navigator::closeScreen(screen);
    ASSERT_TRUE(waitUntil([&] { return screen.isNull(); }));
    ASSERT_TRUE(waitUntil([&] { return cart(CartType::sales).items.isEmpty(); }));
    EXPECT_TRUE(cart(CartType::sales).paymentMethods.isEmpty());
    // With the screen gone there is nothing to show a print dialog on, yet the cart and the
    // customer are still cleared. That clean-up must not hang on the screen or its bloc.
    EXPECT_EQ(ShowPrintDialog::openDialog(), nullptr);
    EXPECT_FALSE(session->customer().has_value());

    // A success whose answer cannot be read is still a posted cart: it is emptied too, never posted twice.
    apiServer.on("POST", "/sales/v3", ScriptedReply::json(200, R"({"result":{"no":"invoice"}})"));
    putLine(CartType::sales, "p1", 1, 10);
    setPayments(CartType::sales, {{"Cash", 10}});
    CartPaymentBloc shown;
    toasts.clear();
    runTask(CartPay::payAction(session.get(), cartBloc.get(), cart(CartType::sales), &shown, CartType::sales, nullptr));
    EXPECT_TRUE(cart(CartType::sales).items.isEmpty());
    EXPECT_FALSE(shown.isLoading());
    // Two toasts in a fixed order: the success, because the server accepted the cart, and then the
    // complaint about the unreadable answer. The cart is emptied in spite of the second one.
    ASSERT_EQ(toasts.messages().size(), 2) << toasts.messages().join(" | ").toStdString();
    EXPECT_EQ(toasts.messages().at(0), "Sales Completed Successfully");
    EXPECT_TRUE(toasts.messages().at(1).contains("invoice")) << toasts.messages().at(1).toStdString();

    // The cart owner itself goes while a post is out (the application closing): the answer touches nothing of it.
    ScriptedReply late = ScriptedReply::json(200, resultReply(postedBundle(0)));
    late.delay = std::chrono::milliseconds(300);
    apiServer.on("POST", "/sales/v3", late);
    putLine(CartType::sales, "p1", 1, 10);
    setPayments(CartType::sales, {{"Cash", 10}});
    CartPaymentBloc orphan;
    QCoro::Task<void> closing =
        CartPay::payAction(session.get(), cartBloc.get(), cart(CartType::sales), &orphan, CartType::sales, nullptr);
    ASSERT_TRUE(orphan.isLoading());
    // Destroys the cart owner while the suspended checkout still has the pointer it was given. The
    // code after the await must find out that the owner is gone before using it. Nothing later in
    // this test may use cartBloc.
    cartBloc.reset();
    runTask(std::move(closing));
    EXPECT_FALSE(orphan.isLoading());
    ASSERT_TRUE(orphan.salesModelAPIStream().value().has_value()) << "the screen's own state still hears the answer";
}

TEST_F(CheckoutTest, AnEmptyCartIsNeverPostedInAnyFlow)
{
    // After a checkout the screen stays with the flow's new, empty cart: Pay then posts nothing.
    for (const CartType cartType :
         {CartType::guest_sales, CartType::sales, CartType::job, CartType::purchase, CartType::customer_purchase,
          CartType::buyback, CartType::purchase_return, CartType::customer_purchase_return, CartType::sales_return,
          CartType::guest_sales_return}) {
        SCOPED_TRACE(enumName(cartType).toStdString());
        toasts.clear();
        CartPaymentBloc bloc;
        // The carts have not been filled in this test, so each flow meets its empty cart. The same
        // text is expected from all ten, and the loading flag must not be left up.
        runTask(CartPay::payAction(session.get(), cartBloc.get(), cart(cartType), &bloc, cartType, nullptr));
        EXPECT_EQ(toasts.messages(), QStringList{"Please add item to the cart"});
        EXPECT_FALSE(bloc.isLoading());
    }
    // The reserve dialog's posts refuse it as well.
    CartPaymentBloc bloc;
    // These two are called directly and so bypass the Pay action. They need a check for the empty
    // cart of their own.
    runTask(CartPay::paySales(session.get(), cartBloc.get(), cart(CartType::sales), &bloc));
    runTask(CartPay::payPurchase(session.get(), cartBloc.get(), cart(CartType::purchase), &bloc));
    // Looks for POSTs only, so a request of another kind does not fail the test.
    for (const RecordedRequest &request : apiServer.requests())
        EXPECT_NE(request.method, "POST") << request.path.toStdString();
}

TEST_F(CheckoutTest, AnAcceptedCartIsEmptiedEvenWhenTheSessionHasLostItsStaffMember)
{
    ScriptedReply slow = ScriptedReply::json(200, resultReply(postedBundle(0)));
    // Longer than the delays elsewhere, because the terminal's change must reach the session and
    // remove the staff member before the answer comes.
    slow.delay = std::chrono::milliseconds(1500);
    apiServer.on("POST", "/sales/v3", slow);
    putLine(CartType::sales, "p1", 1, 10);
    setPayments(CartType::sales, {{"Cash", 10}});
    // Created on the heap so that it can be deleted while the checkout is still waiting, as
    // happens when the screen goes.
    auto *bloc = new CartPaymentBloc;
    QCoro::Task<void> paying =
        CartPay::payAction(session.get(), cartBloc.get(), cart(CartType::sales), bloc, CartType::sales, nullptr);
    ASSERT_TRUE(apiServer.waitForRequests(1));
    // The terminal's document names nobody any more: the session drops its staff member and the screen goes.
    write(QStringLiteral("Terminal/t1"), terminalDocument(Json{{"inUseBy", ""}}));
    // The order matters: the staff member has to be gone before the bloc is deleted and the answer
    // handled, or the clean-up would run with a complete session.
    ASSERT_TRUE(waitUntil([&] { return !session->staff().has_value(); }));
    delete bloc;
    runTask(std::move(paying));
    EXPECT_TRUE(cart(CartType::sales).items.isEmpty());
    EXPECT_TRUE(cart(CartType::sales).paymentMethods.isEmpty());
    // The emptied cart is a usable new one, still tied to its store and terminal although no staff
    // member is there any more.
    EXPECT_EQ(cart(CartType::sales).store, "s1");
    EXPECT_EQ(cart(CartType::sales).terminal, "t1");
    EXPECT_EQ(requestsTo("/sales/v3").size(), 1);
}

TEST_F(CheckoutTest, TheOfferPreparationChecksOffersWithTheSessionsCustomer)
{
    Json customer = loadModelJson("customer.json");
    customer["_id"] = "c1";
    runTask(session->setupCustomer(CustomerModel::fromJson(customer)));
    putLine(CartType::sales, "p1", 1, 10);
    ASSERT_FALSE(cart(CartType::sales).customerData.has_value()) << "the customer is the session's, not the cart's";
    // The offer is open to customer c1 alone, so it survives the preparation only if the customer
    // is looked up on the session. If just the cart were consulted, the offer would be dropped.
    cartBloc->addAppliedOffer(storeOffer(
        "o-c1", {{"type", "fixed_amount"},
                 {"value", 2},
                 {"target", {{"scope", "order"}}},
                 {"customerEligibility",
                  {{"type", "specific_customers"}, {"customerIds", {"c1"}}, {"firstTimeCustomerOnly", false}}}}));
    const CartModel prepared = CartPay::prepareOffers(*cartBloc, cart(CartType::sales));
    ASSERT_TRUE(prepared.appliedOffers.has_value());
    ASSERT_EQ(prepared.appliedOffers->size(), 1);
    EXPECT_EQ(prepared.appliedOffers->at(0).id, "o-c1");
    // A fixed amount of 2 on an order of 10 stays 2; it is not spread over the lines or scaled.
    EXPECT_DOUBLE_EQ(prepared.appliedOffers->at(0).amount.toDouble(), 2);
}

TEST_F(CheckoutTest, BankDirectRulesAndNonNumberBalances)
{
    // This local hides the fixture's cart function, which is why the later calls are written with
    // this->.
    CartModel cart;
    cart.location = "inStore";
    cart.channel = "klarna";
    // Paid in cash only, so no bank direct payment is there. In store that is refused for the
    // klarna channel and accepted for clearpay and direct.
    cart.paymentMethods.insert("Cash", Number(10.0));
    EXPECT_EQ(CartPay::bankDirectRefusal(cart, CartType::sales),
              "Bank Direct must be selected for all In Store Klarna payments !");
    cart.channel = "clearpay";
    EXPECT_EQ(CartPay::bankDirectRefusal(cart, CartType::sales), std::nullopt);
    cart.channel = "direct";
    EXPECT_EQ(CartPay::bankDirectRefusal(cart, CartType::sales), std::nullopt);
    // Any letter case names the method; an entry of 0 is not a payment.
    cart.paymentMethods.insert("BANK DIRECT", Number(0.0));
    EXPECT_EQ(CartPay::bankDirectRefusal(cart, CartType::sales), std::nullopt);
    // The same entry now counts as a payment: 0 left the rule untouched, 5 brings it into force.
    cart.paymentMethods["BANK DIRECT"] = Number(5.0);
    // For a walk-in sale the missing customer is reported, although the in-store direct rule would
    // apply to this cart as well; the next check shows that one for a sale with a customer flow.
    EXPECT_EQ(CartPay::bankDirectRefusal(cart, CartType::guest_sales),
              "Please select a customer to enable direct bank payments !");
    EXPECT_EQ(CartPay::bankDirectRefusal(cart, CartType::sales),
              "Bank direct is not available for processing in-store direct sales !");
    cart.location = "online";
    EXPECT_EQ(CartPay::bankDirectRefusal(cart, CartType::job),
              "Reference is required for bank direct payment method !");
    // An empty reference is treated like one that was not set, so the text is the same for both.
    cart.reference = "";
    EXPECT_EQ(CartPay::bankDirectRefusal(cart, CartType::job),
              "Reference is required for bank direct payment method !");
    cart.reference = "REF-1";
    EXPECT_EQ(CartPay::bankDirectRefusal(cart, CartType::job), std::nullopt);
    EXPECT_EQ(CartPay::bankDirectRefusal(cart, CartType::purchase), std::nullopt) << "sales flows only";

    // The Pay action stops on the rule; nothing is posted.
    putLine(CartType::sales, "p1", 1, 10);
    CartModel klarna = this->cart(CartType::sales);
    klarna.channel = "klarna";
    // Cash of 10 settles the line of 10, so the balance cannot be what stops this press. The bank
    // direct rule is.
    klarna.paymentMethods.insert("Cash", Number(10));
    CartPaymentBloc bloc;
    runTask(CartPay::payAction(session.get(), cartBloc.get(), klarna, &bloc, CartType::sales, nullptr));
    EXPECT_EQ(toasts.messages(), QStringList{"Bank Direct must be selected for all In Store Klarna payments !"});
    // A payment that is not a number leaves no balance to compare: nothing is posted or reserved.
    toasts.clear();
    CartModel broken = this->cart(CartType::sales);
    // Ordered comparisons with NaN are false, so a test for a balance above zero would not hold
    // this cart back. It has to be recognised on its own before the balance decides between
    // posting and reserving.
    broken.paymentMethods.insert("Cash", Number(std::nan("")));
    runTask(CartPay::payAction(session.get(), cartBloc.get(), broken, &bloc, CartType::sales, nullptr));
    EXPECT_EQ(toasts.messages(), QStringList{"Enter a valid amount"});
    EXPECT_FALSE(bloc.reserveCartStream().hasValue());
    // Covers both presses, the refused klarna cart and the one with the broken amount.
    EXPECT_TRUE(apiServer.requests().isEmpty());
}

TEST_F(CheckoutTest, TheOfferPreparationSendsOnlyOffersStillOnTheCartWithTheirCouponsAsTyped)
{
    const OfferModel orderOffer = storeOffer("o-order", {{"type", "fixed_amount"},
                                                         {"value", 2},
                                                         {"target", {{"scope", "order"}}},
                                                         {"couponCodesData", {{{"code", "SAVE2"}}}}});
    // Falls on product p2 only, at 10 percent, and has its own coupon. Removing that line must
    // therefore take away both the offer and its code.
    const OfferModel lineOffer = storeOffer("o-line", {{"type", "percentage"},
                                                       {"value", 10},
                                                       {"target", {{"scope", "product"}, {"productIds", {"p2"}}}},
                                                       {"couponCodesData", {{{"code", "TEN"}}}}});
    putLine(CartType::sales, "p1", 1, 10);
    putLine(CartType::sales, "p2", 1, 20);
    cartBloc->addAppliedOffer(orderOffer);
    cartBloc->addAppliedOffer(lineOffer);
    // Three codes typed by the user: save2 matches SAVE2 whatever the case, ten matches the offer
    // on p2, and OLD1 belongs to neither offer.
    cartBloc->changeAppliedCouponCodes()({"save2", "ten", "OLD1"});
    // The p2 line leaves the cart: its offer no longer falls on it.
    CartModel shown = cart(CartType::sales);
    // The line is removed from this copy and not from the owner's cart. The offers must be worked
    // out from the cart passed to pay, or the one on p2 would still find its line.
    shown.items.remove("p2#b-p2");
    shown.paymentMethods.insert("Cash", Number(30));
    apiServer.on("POST", "/sales/v3", ScriptedReply::json(200, resultReply(postedBundle(0))));
    CartPaymentBloc bloc;
    runTask(CartPay::pay(session.get(), cartBloc.get(), shown, &bloc, CartType::sales, nullptr));
    const Json posted = postedCart("/sales/v3");
    ASSERT_EQ(posted["appliedOffers"].size(), 1u) << posted["appliedOffers"].dump();
    EXPECT_EQ(posted["appliedOffers"][0]["id"], "o-order");
    EXPECT_EQ(posted["appliedOffers"][0]["amount"], 2);
    // An offer on the whole order has no amounts per line, and the key is left out of the body
    // altogether.
    EXPECT_FALSE(posted["appliedOffers"][0].contains("perItem"));
    // ten goes with the offer it belonged to, and OLD1 has no offer at all. The code that remains
    // is sent as typed, not in the offer's spelling SAVE2.
    EXPECT_EQ(posted["couponCodes"], Json({"save2"}));
    // After the sale the offer state goes.
    EXPECT_TRUE(cartBloc->getAppliedOffers().isEmpty());

    // After the sale the cart is empty too; both lines on a new one: the line offer carries its per-line amounts.
    EXPECT_TRUE(cart(CartType::sales).items.isEmpty());
    putLine(CartType::sales, "p1", 1, 10);
    putLine(CartType::sales, "p2", 1, 20);
    // The sale cleared the offers, so both are added again, with the order offer first as before.
    // The result is expected the other way round.
    cartBloc->addAppliedOffer(orderOffer);
    cartBloc->addAppliedOffer(lineOffer);
    cartBloc->changeAppliedCouponCodes()({"save2", "ten"});
    const CartModel prepared = CartPay::prepareOffers(*cartBloc, cart(CartType::sales));
    ASSERT_TRUE(prepared.appliedOffers.has_value());
    ASSERT_EQ(prepared.appliedOffers->size(), 2);
    EXPECT_EQ(prepared.appliedOffers->at(0).id, "o-line") << "line offers first";
    ASSERT_TRUE(prepared.appliedOffers->at(0).perItem.has_value());
    // 10 percent of the p2 line at 20 is 2.0, stored under the line's key in the cart, product and
    // batch part together, and not under the product id.
    EXPECT_DOUBLE_EQ(prepared.appliedOffers->at(0).perItem->value("p2#b-p2").toDouble(), 2.0);
    EXPECT_EQ(prepared.couponCodes, QStringList({"save2", "ten"}));
}

} // namespace
