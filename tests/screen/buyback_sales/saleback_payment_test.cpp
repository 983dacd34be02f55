// The saleback payment screen against the recording backend, the document database emulator (the live payment
// methods) and the loopback printer: its bloc, the figures and quick amounts of each mode, the keypad, the payment
// chips, the four postings with their refusals, the card confirmation, one posting per press, and the print dialog
// with its closing steps.

#include "screen/buyback_sales/payments/pay.h"
#include "screen/buyback_sales/payments/payment_bloc.h"
#include "screen/buyback_sales/payments/saleback_payment_panels.h"
#include "screen/buyback_sales/payments/saleback_payment_screen.h"
#include "screen/buyback_sales/payments/show_print_dialog.h"
#include "screen/payment/payment_fixture.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/customer.h"
#include "model/model_fixture.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "support/recording_url_opener.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "util/api/api_core.h"
#include "util/clock.h"
#include "widget/payment/payment_shared.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>

using namespace pos;
using namespace pos::test;
using namespace pos::test::payment;

namespace {

// Takes a pledge in the saleback cart through the payment screen and its postings, down to the
// print dialog and the routes its closing leads to. Some tests call the posting functions directly
// with a bloc of their own, others press "Pay" on an opened screen, which also brings up the card
// confirmation and the print dialog. The cart carries the state between the steps: payments and
// lines are put there first, a posting reads them, and an accepted one clears what must not be
// posted again. Replies must be scripted before a press, and the recorded requests show what was
// sent.
constexpr qint64 kDay = 86'400'000;
// The moment the clock is held at. Pledge ages and expiries are counted from it, so the charges do
// not depend on the day the tests run.
constexpr qint64 kNow = 1'800'000'000'000;

// The state streams alone: replay, initial values, the order of a posting's outcome and the end.
TEST(SaleBackPaymentBlocTest, StreamsReplayTheirValuesAndNothingIsPublishedAfterDispose)
{
    // Used here without a screen, session or backend, so the values seen come from the bloc's own
    // streams.
    SaleBackPaymentBloc bloc;
    QObject context;
    QStringList seen;
    bool sawDocument = false;
    auto a = bloc.amountPaying().subscribe(&context, [&](const QString &text) { seen << "amount:" + text; });
    auto f = bloc.inputTextType().subscribe(&context, [&](InputTextType t) { seen << "field:" + enumName(t); });
    auto l = bloc.loading().subscribe(&context, [&](bool on) { seen << QStringLiteral("loading:%1").arg(on); });
    auto d =
        bloc.salesModelAPI().subscribe(&context, [&](const std::optional<SalesModelAPI> &) { sawDocument = true; });
    // Subscribing replays the current value at once. Three streams start with a value and the
    // document stream does not, so three entries appear before anything has been changed.
    EXPECT_EQ(seen, QStringList({"amount:", "field:amountPaying", "loading:0"}));
    EXPECT_FALSE(sawDocument) << "nothing posted yet";
    EXPECT_FALSE(bloc.cartModel().hasValue());

    // updateText picks the field by its type, so the same text has to be found through fee() and
    // through textOf(InputTextType::fee).
    bloc.updateText(InputTextType::fee, "2.5");
    EXPECT_EQ(bloc.fee().value(), "2.5");
    EXPECT_EQ(bloc.textOf(InputTextType::fee).value(), "2.5");
    // Publishing an absent value differs from publishing nothing: the stream now has a value, and
    // that value is empty. This is how a listener learns that a posting failed.
    bloc.changeCartModel(std::nullopt);
    bloc.changeSalesModelAPI(std::nullopt);
    EXPECT_TRUE(sawDocument);
    EXPECT_FALSE(bloc.cartModel().value().has_value()) << "an explicit absent after a failure";

    SaleBackPaymentBloc other;
    // Providers count as equal when they hold the same bloc. A second provider of that bloc asks
    // for no notification, one with another bloc does.
    SaleBackPaymentBlocProvider holder(&bloc);
    SaleBackPaymentBlocProvider same(&bloc);
    SaleBackPaymentBlocProvider another(&other);
    EXPECT_FALSE(same.updateShouldNotify(holder));
    EXPECT_TRUE(another.updateShouldNotify(holder));
    // The lookup goes from an object up through its parents. The child finds the bloc of its
    // parent, while an object outside any provider gets an exception instead of a null.
    QObject child(&holder);
    EXPECT_EQ(&SaleBackPaymentBlocProvider::of(&child), &bloc);
    QObject lone;
    EXPECT_THROW(SaleBackPaymentBlocProvider::of(&lone), NoSaleBackPaymentBlocProvider);

    // An answer may arrive after the screen has gone. Updates after dispose are therefore dropped
    // without throwing, and the last value can still be read.
    bloc.dispose();
    EXPECT_TRUE(bloc.amountPaying().isClosed());
    EXPECT_NO_THROW(bloc.updateAmountPaying("9"));
    EXPECT_NO_THROW(bloc.changeSalesModelAPI(std::nullopt));
    EXPECT_NO_THROW(bloc.updateLoading(true));
    EXPECT_EQ(bloc.amountPaying().value(), "") << "the last value stays, nothing new is taken";
}

// Holds the clock, logs in through the payment fixture and makes customer "c1" current. The
// helpers below build a pledge, script replies and read the recorded bodies.
class SalebackPaymentTest : public PaymentTest
{
protected:
    void SetUp() override
    {
        // The clock is set before the base set-up, so that whatever the session and the carts
        // stamp there already uses the fixed moment.
        Clock::setNowMsForTesting(kNow);
        PaymentTest::SetUp();
        // A failed ASSERT in the base set-up leaves only that function. Without this check the
        // lines below would go on to use a session that may not exist.
        if (HasFatalFailure())
            return;
        Json customer = loadModelJson("customer.json");
        customer["_id"] = "c1";
        runTask(session->setupCustomer(CustomerModel::fromJson(customer)));
        // Drops messages raised during set-up, as several tests compare the whole list or its last
        // entry.
        toasts.clear();
    }
    void TearDown() override
    {
        // Top-level dialogs outlive a test that stops half way. They are closed before the base
        // tears down the objects they work on, and so that the next test cannot find them by name.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog *>(widget) && widget->isVisible())
                widget->close();
        PaymentTest::TearDown();
        // The real clock comes back last, so the base tear-down still runs at the fixed moment.
        Clock::setNowMsForTesting(std::nullopt);
    }

    // A pledge of one line at cost 10 (25 % commission; 10 % an extension period of 30 days after 30 days), made
    // `ago` ms before now, put into the saleback cart with `quantity` units of its line.
    void putPledge(double quantity = 1, qint64 ago = 10 * kDay)
    {
        // The posted bundle serves as a template, and the fields that decide charge and term are
        // overwritten below, so the amounts do not hang on the fixture file.
        SalesModelAPI bundle = SalesModelAPI::fromJson(loadModelJson("posted_bundle.json"));
        bundle.invoice.type = QStringLiteral("BuyBackPurchase");
        bundle.invoice.number = 77;
        bundle.invoice.createdOn = kNow - ago;
        bundle.invoice.buyBackDuration = 30;
        bundle.invoice.buyBackCommissionRate = 25;
        bundle.invoice.extensionDuration = 30;
        bundle.invoice.extensionCommissionRate = 10;
        // With nothing paid, discounted or charged before, the amount due comes from the cost and
        // the rates alone. A test that needs an earlier payment sets it on the cart afterwards.
        bundle.invoice.buyBackCommissionPaidTillNow = 0;
        bundle.invoice.totalDiscountAppliedSoFar = 0;
        bundle.invoice.totalFeeAppliedSoFar = 0;
        PurchaseModel pledged = PurchaseModel::fromJson(loadModelJson("purchase.json"));
        pledged.id = QStringLiteral("pl1");
        pledged.costPrice = 10;
        pledged.buyBackQuantitySold = 3;
        pledged.buyBackQuantityRemaining = 3;
        // The expiry stays 20 days ahead whatever `ago` is. A pledge made 10 days ago thus ends
        // exactly with its 30 days, while one made 40 days ago is already in its first extension
        // period.
        pledged.buyBackExpireOn = kNow + 20 * kDay;
        bundle.purchases = {pledged};
        bundle.invoice.purchases = {pledged};
        // The pledge goes in first and the line is then added to a copy of that cart. The other
        // way round, the line would be missing from the cart the pledge was put into.
        cartBloc->changeBuybackListForSalebackCart(bundle);
        // A quantity of 0 leaves the pledge in the cart without a line.
        if (quantity > 0) {
            CartModel next = cart(CartType::saleback);
            CartItemModel line;
            line.id = QStringLiteral("pl1");
            // One unit at cost 10 gives 10 plus 25 % commission, 12.50, the charge the checkout
            // tests below expect.
            line.quantity = Number(quantity);
            line.purchase = pledged;
            line.lineType = CartItemType::sale;
            next.items.insert(line.id, line);
            cartBloc->commitCartUpdate(next, CartType::saleback);
        }
    }

    SaleBackPaymentHomeScreen *openScreen(SaleBackPaymentType mode)
    {
        auto *screen = new SaleBackPaymentHomeScreen(mode, context);
        // The screen is opened above the navigator's first page, so with one payment screen open
        // the navigator holds two pages.
        Navigator::openScreen(navigator->pages().first().widget.data(), screen);
        QCoreApplication::processEvents();
        return screen;
    }

    static QPushButton *button(QWidget *parent, const QString &name)
    {
        // A null parent gives a null button, so a dialog that has already gone does not crash the
        // lookup itself.
        return parent ? parent->findChild<QPushButton *>(name) : nullptr;
    }

    static Json body(const RecordedRequest &request) { return Json::parse(request.body.toStdString()); }

    // Lists the keys in the order the object holds them, so comparing the result checks the order
    // of the body as well as which keys it has.
    static QStringList keysOf(const Json &object)
    {
        QStringList keys;
        for (auto it = object.begin(); it != object.end(); ++it)
            keys << QString::fromStdString(it.key());
        return keys;
    }

    // The balance is written in two places because the change due is read from the invoice for a
    // checkout and from the bundle itself for an extension.
    void serve(const QString &path, double balance = 0)
    {
        Json saved = loadModelJson("posted_bundle.json");
        saved["totalBalance"] = balance;
        saved["invoice"]["totalBalance"] = balance;
        apiServer.on("POST", path, ScriptedReply::json(200, resultReply(saved)));
    }

    void closeOpenDialog()
    {
        // Does nothing when no dialog is open, so it can be called after a press whether or not
        // that press got as far as the print dialog.
        if (QPointer<CustomAlertDialog> dialog = SalebackShowPrintDialog::openDialog())
            QTest::mouseClick(button(dialog, "cancel"), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
};

// Runs one checkout of 12.50 from the first figures to an overpayment. The steps build on each
// other, since the payments added stay in the cart.
TEST_F(SalebackPaymentTest, FiguresQuickAmountsKeypadAndChipsOfACheckout)
{
    putPledge();
    writePaymentMethod("pm1", "Cash");
    SaleBackPaymentHomeScreen *screen = openScreen(SaleBackPaymentType::checkout);
    EXPECT_EQ(screen->title()->text(), "Payment");
    EXPECT_EQ(SaleBackPaymentHomeScreen::_getAppbarTitle(SaleBackPaymentType::advance), "Advance Payment");
    EXPECT_EQ(SaleBackPaymentHomeScreen::_getAppbarTitle(SaleBackPaymentType::extend), "Extend Buyback");
    // 10 and its 25 % commission.
    EXPECT_EQ(screen->totals()->rows(),
              QStringList({"Total Paying", "£12.50", "Balance", "£12.50", "Change", "£0.00"}));
    // The first suggestion is the exact amount due, and the others are round amounts above it.
    EXPECT_EQ(screen->quickAmounts()->amounts(), QList<double>({12.5, 13, 14, 15, 20, 50}));

    // The live methods: one written now appears without reopening.
    SaleBackPaymentOptionSelectorUI *entry = screen->optionSelector();
    // The methods come from the database stream after the screen is already up, hence the wait.
    // The second method is written with the screen open, to see it arrive.
    ASSERT_TRUE(waitUntil([&] { return entry->offered() == QStringList{"Cash"}; }, std::chrono::seconds(10)));
    writePaymentMethod("pm2", "Visa Credit Card");
    ASSERT_TRUE(waitUntil([&] { return entry->offered().size() == 2; }, std::chrono::seconds(10)));

    // The keypad edits the selected field.
    struct Key
    {
        QString key;
        QString before;
        QString after;
    };
    // Each case sets the text, presses one key and compares. The edge cases are a double zero on
    // an empty field, which is ignored, a point on an empty field, which becomes "0.", and a
    // second point, which changes nothing.
    for (const Key &k :
         {Key{"00", "", ""}, Key{".", "", "0."}, Key{"0", "0", "0"}, Key{"5", "0", "05"}, Key{"backspace", "12", "1"},
          Key{"Clear", "12", ""}, Key{".", "1.5", "1.5"}, Key{"00", "4", "400"}}) {
        screen->bloc().updateAmountPaying(k.before);
        screen->keypad()->pressKey(k.key);
        EXPECT_EQ(screen->bloc().amountPaying().value(), k.after)
            << k.key.toStdString() << " on " << k.before.toStdString();
    }
    // Keypad presses follow the selected field, so from here they land in the fee and leave the
    // amount alone.
    screen->bloc().changeInputTextType(InputTextType::fee);
    screen->bloc().updateFee(QString());
    screen->keypad()->pressKey("2");
    EXPECT_EQ(screen->bloc().fee().value(), "2");
    EXPECT_EQ(screen->totals()->feeField()->text(), "2");
    EXPECT_EQ(screen->totals()->rows().at(1), "£12.50") << "the charge is the pledge's";
    // The rows alternate label and value, so index 3 is the balance: 12.50 plus the fee of 2.
    EXPECT_EQ(screen->totals()->rows().at(3), "£14.50");
    // The fee is emptied again, as it would otherwise stay in the balance of the steps below.
    screen->bloc().updateFee(QString());

    // A quick amount lands in the amount field as a decimal number.
    screen->quickAmounts()->buttons().at(1)->click();
    // The fee field was still selected, so the quick amount also has to switch the selection back,
    // or the next key would go to the fee.
    EXPECT_EQ(screen->bloc().inputTextType().value(), InputTextType::amountPaying);
    EXPECT_EQ(entry->amountField()->text(), "13.0");

    // "Add Payment": a 0 amount, no method, then two entries of one method and one of another.
    screen->bloc().updateAmountPaying("0");
    // The method is chosen here, so the refusal can only come from the amount of 0. The next
    // attempt has an amount and no method.
    entry->chooseMethod("Cash");
    entry->addPayment();
    EXPECT_EQ(toasts.messages().last(), "Please enter an amount");
    EXPECT_TRUE(cart(CartType::saleback).paymentMethods.isEmpty());
    entry->chooseMethod(QString());
    screen->bloc().updateAmountPaying("5");
    entry->addPayment();
    EXPECT_EQ(toasts.messages().last(), "Please select a payment method");
    entry->chooseMethod("Cash");
    entry->addPayment();
    screen->bloc().updateAmountPaying("3");
    entry->addPayment();
    EXPECT_EQ(entry->amountField()->text(), "") << "the amount goes, the method stays";
    entry->chooseMethod("Visa Credit Card");
    screen->bloc().updateAmountPaying("2");
    entry->addPayment();
    QCoreApplication::processEvents();
    // Two entries of one method add up under its name, 5 + 3 = 8, instead of making a second chip.
    EXPECT_EQ(screen->paymentsAdded()->chipTexts(), QStringList({"Cash £8.00", "Visa Credit Card £2.00"}));
    EXPECT_EQ(SaleBackPaymentMethodsAdded::chipColor("Visa Credit Card"), QColor(0xff, 0xf1, 0x76));
    EXPECT_EQ(SaleBackPaymentMethodsAdded::chipColor("BANK DIRECT"), QColor(0xba, 0x68, 0xc8));
    EXPECT_EQ(SaleBackPaymentMethodsAdded::chipColor("debit card"), QColor(0xff, 0xb7, 0x4d));
    EXPECT_EQ(SaleBackPaymentMethodsAdded::chipColor("Cash"), QColor(0x81, 0xc7, 0x84));
    // 12.50 less the 10.00 paid so far. The suggestions start from this remainder and no longer
    // from the whole charge.
    EXPECT_EQ(screen->totals()->rows().at(3), "£2.50");
    EXPECT_EQ(screen->quickAmounts()->amounts().front(), 2.5);
    EXPECT_FALSE(saveScreenshot(screen, "saleback_payment_split_payment").isEmpty());

    // Overpaid: no quick amounts, the change shows.
    screen->bloc().updateAmountPaying("5");
    entry->chooseMethod("Cash");
    entry->addPayment();
    // Cash is now 13 and the payments come to 15 against 12.50. With nothing left to pay there is
    // no amount to suggest, and the surplus of 2.50 is the change.
    EXPECT_TRUE(screen->quickAmounts()->amounts().isEmpty());
    EXPECT_EQ(screen->totals()->rows(), QStringList({"Total Paying", "£12.50", "Balance", "£0.00", "Change", "£2.50"}));
    // The remove buttons look alike, so the right one is found through the chip text beside it.
    for (QToolButton *remove : screen->paymentsAdded()->findChildren<QToolButton *>("removePayment"))
        if (remove->parentWidget()->findChild<QLabel *>("chipText")->text().startsWith("Visa"))
            QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(cart(CartType::saleback).paymentMethods.keys(), QStringList{"Cash"});

    // A discount beyond the charge is never change to hand out.
    screen->bloc().updateDiscount("100");
    // Cash of 13 is left after the removal. The charge stops at 0 under the discount of 100, so
    // the change is the 13 paid and not 100.50.
    EXPECT_EQ(screen->totals()->rows().at(5), "£13.00");
}

// A cart without an invoice has no pledge to work a charge from, so the screen must come up with
// empty figures instead of failing. The advance part has a pledge but collects freely.
TEST_F(SalebackPaymentTest, ACartWithoutAPledgeDrawsNoFiguresAndAdvanceHasNoCharge)
{
    SaleBackPaymentHomeScreen *screen = openScreen(SaleBackPaymentType::checkout);
    EXPECT_TRUE(screen->totals()->rows().isEmpty());
    EXPECT_TRUE(screen->quickAmounts()->amounts().isEmpty());
    EXPECT_TRUE(screen->optionSelector()->addButton()->isEnabled());
    // "Pay" without a pledge: the checkout is posted (the backend decides) but nothing of the pledge is drawn.
    navigator->pop();
    QCoreApplication::processEvents();

    putPledge();
    auto *advance = openScreen(SaleBackPaymentType::advance);
    // An advance has neither a charge to reduce nor a balance to suggest amounts for. Its single
    // figure is the sum of the payments added.
    EXPECT_EQ(advance->totals()->discountField(), nullptr);
    EXPECT_EQ(advance->totals()->rows(), QStringList({"Total Advance Paying", "£0.00"}));
    EXPECT_TRUE(advance->quickAmounts()->amounts().isEmpty());
    // Payments set on the cart from outside the screen show at once, because the totals follow the
    // cart.
    setPayments(CartType::saleback, {{"Cash", 4}});
    EXPECT_EQ(advance->totals()->rows(), QStringList({"Total Advance Paying", "£4.00"}));
}

// Calls the four posting functions directly, so no screen or dialog takes part, and checks what
// each sends and what it leaves in the cart and the bloc.
TEST_F(SalebackPaymentTest, EachModePostsItsPathStoreAndBodyKeys)
{
    putPledge(1, 40 * kDay);
    serve("/buy-back/commission/77");
    serve("/buy-back/v2/extend/77");
    serve("/buy-back/collect/advance/77");
    serve("/buy-back/v2/sales");
    setPayments(CartType::saleback, {{"Cash", 1}});
    SaleBackPaymentBloc bloc;
    // Kept as a copy because the first accepted posting replaces the saleback cart. The later
    // postings send this same cart again.
    const CartModel paying = cart(CartType::saleback);
    // What the print dialog's listener relies on: the posted cart comes before the saved document.
    QObject watcher;
    QStringList order;
    auto cartWatch = bloc.cartModel().subscribe(
        &watcher, [&](const std::optional<CartModel> &posted) { order << (posted ? "cart" : "no cart"); });
    auto documentWatch = bloc.salesModelAPI().subscribe(
        &watcher, [&](const std::optional<SalesModelAPI> &saved) { order << (saved ? "document" : "no document"); });

    // Made 40 days ago, the pledge owes one extension period, 10 % of 10 = 1.00, which the 1 in
    // cash covers exactly.
    runTask(SalebackPay::settleCommition(session.get(), cartBloc.get(), paying, 0, 0, &bloc));
    ASSERT_EQ(requestsTo("/buy-back/commission/77").size(), 1);
    RecordedRequest commission = requestsTo("/buy-back/commission/77").front();
    EXPECT_TRUE(commission.queryItems().contains({"store", "s1"}));
    EXPECT_EQ(keysOf(body(commission)),
              QStringList({"paymentMethods", "staff", "cartPath", "terminal", "fee", "discount", "data"}));
    EXPECT_EQ(body(commission)["paymentMethods"], Json({{"Cash", 1}}));
    EXPECT_EQ(body(commission)["staff"], "st1");
    EXPECT_EQ(body(commission)["terminal"], "t1");
    // The key is sent with a null value and not left out, so it still counts in the comparison of
    // keys above.
    EXPECT_TRUE(body(commission)["cartPath"].is_null());
    EXPECT_EQ(toasts.messages().last(), "Buyback commission settled successfully");
    EXPECT_TRUE(cart(CartType::saleback).items.isEmpty()) << "a fresh cart for the returned bundle";
    ASSERT_TRUE(cart(CartType::saleback).invoice.has_value());
    EXPECT_EQ(cart(CartType::saleback).invoice->invoice.id, "inv-1");
    ASSERT_TRUE(bloc.cartModel().value().has_value());
    // The bloc holds the cart as it was posted, payments included, although the session's cart is
    // already the fresh one. The print dialog needs the former.
    EXPECT_EQ(bloc.cartModel().value()->paymentMethods, paying.paymentMethods) << "the posted cart, then the document";
    EXPECT_TRUE(bloc.salesModelAPI().value().has_value());
    EXPECT_EQ(order, QStringList({"cart", "document"}));
    // After success the entry fields are reset and the amount field is selected again, ready for
    // another entry.
    EXPECT_TRUE(bloc.amountPaying().value().isEmpty());
    EXPECT_EQ(bloc.inputTextType().value(), InputTextType::amountPaying);

    // The discount comes before the fee among the arguments. The unequal values 0.5 and 0.25 would
    // show up in the body if the two were swapped.
    runTask(SalebackPay::extend(session.get(), cartBloc.get(), paying, 0.5, 0.25, &bloc));
    ASSERT_EQ(requestsTo("/buy-back/v2/extend/77").size(), 1);
    const RecordedRequest extend = requestsTo("/buy-back/v2/extend/77").front();
    EXPECT_TRUE(extend.queryItems().contains({"store", "s1"}));
    EXPECT_EQ(keysOf(body(extend)),
              QStringList({"paymentMethods", "staff", "cartPath", "terminal", "fee", "discount", "data"}));
    EXPECT_EQ(body(extend)["fee"], 0.25);
    EXPECT_EQ(body(extend)["discount"], 0.5);

    runTask(SalebackPay::payAdvance(session.get(), cartBloc.get(), paying, &bloc));
    ASSERT_EQ(requestsTo("/buy-back/collect/advance/77").size(), 1);
    const RecordedRequest advance = requestsTo("/buy-back/collect/advance/77").front();
    EXPECT_TRUE(advance.queryItems().contains({"store", "s1"}));
    // Advance and checkout send the cart as data with its path. The settlement and the extension
    // list payments, staff, terminal, fee and discount beside the data.
    EXPECT_EQ(keysOf(body(advance)), QStringList({"path", "data"}));

    runTask(SalebackPay::checkout(session.get(), cartBloc.get(), paying, &bloc));
    EXPECT_EQ(keysOf(body(requestsTo("/buy-back/v2/sales").front())), QStringList({"path", "data"}));
    EXPECT_EQ(body(requestsTo("/buy-back/v2/sales").front())["data"]["items"].size(), 1u);
}

// Goes through the ways a posting can stop, from checks before sending to replies that cannot be
// used, and then through a full press of "Pay" on the screen.
TEST_F(SalebackPaymentTest, RefusalsFailuresAndOnePostingPerPress)
{
    // Settling: due 1.00 (one started extension period of 10 % on 10); 0.99 paid leaves 0.01, refused.
    putPledge(1, 40 * kDay);
    serve("/buy-back/commission/77");
    SaleBackPaymentBloc bloc;
    setPayments(CartType::saleback, {{"Cash", 0.99}});
    runTask(SalebackPay::settleCommition(session.get(), cartBloc.get(), cart(CartType::saleback), 0, 0, &bloc));
    // A remainder of a single penny is enough to refuse, and the toast names it. Nothing is sent
    // in that case.
    EXPECT_EQ(toasts.messages().last(), "Please collect balance amount of 0.01");
    EXPECT_TRUE(requestsTo("/buy-back/commission/77").isEmpty());
    setPayments(CartType::saleback, {{"Cash", 1}});
    runTask(SalebackPay::settleCommition(session.get(), cartBloc.get(), cart(CartType::saleback), 0, 0, &bloc));
    EXPECT_EQ(requestsTo("/buy-back/commission/77").size(), 1) << "a due of 0 posts";

    // Extend and advance need payments; the backend's refusal and a reply that is not JSON take the failure path.
    putPledge();
    runTask(SalebackPay::extend(session.get(), cartBloc.get(), cart(CartType::saleback), 0, 0, &bloc));
    EXPECT_EQ(toasts.messages().last(), "Please add an amount");
    runTask(SalebackPay::payAdvance(session.get(), cartBloc.get(), cart(CartType::saleback), &bloc));
    EXPECT_EQ(toasts.messages().last(), "Please add an amount");
    EXPECT_TRUE(requestsTo("/buy-back/v2/extend/77").isEmpty());
    apiServer.on("POST", "/buy-back/v2/sales", ScriptedReply::json(422, R"({"result":"Pledge already sold"})"));
    // A fee is typed before the refused checkout, so that the empty fee checked below shows the
    // fields being reset after a failure too.
    bloc.updateFee("2");
    runTask(SalebackPay::checkout(session.get(), cartBloc.get(), cart(CartType::saleback), &bloc));
    EXPECT_EQ(toasts.messages().last(), "Pledge already sold");
    EXPECT_FALSE(bloc.loading().value());
    // The failure publishes an absent document, so a listener can tell that the posting is over
    // and that there is nothing to print.
    EXPECT_FALSE(bloc.salesModelAPI().value().has_value());
    EXPECT_EQ(bloc.fee().value(), "");
    // A refusal that gives its reason as a message, or none, is shown in words.
    for (const auto &[reply, shown] :
         {std::pair<QByteArray, QString>{R"({"message":"Pledge already sold"})", "Pledge already sold"},
          {R"({"result":null})", api::genericFailureMessage()}}) {
        apiServer.on("POST", "/buy-back/v2/sales", ScriptedReply::json(422, reply));
        toasts.clear();
        runTask(SalebackPay::checkout(session.get(), cartBloc.get(), cart(CartType::saleback), &bloc));
        EXPECT_EQ(toasts.messages(), QStringList{shown}) << reply.toStdString();
    }
    // The status says success but the body cannot be parsed. It has to end like a failure, with
    // the loading state off and one toast.
    apiServer.on("POST", "/buy-back/v2/sales", ScriptedReply::json(200, QByteArray("<html>gateway</html>")));
    toasts.clear();
    runTask(SalebackPay::checkout(session.get(), cartBloc.get(), cart(CartType::saleback), &bloc));
    EXPECT_FALSE(bloc.loading().value()) << "a reply that is not JSON does not leave the screen busy";
    ASSERT_EQ(toasts.messages().size(), 1);
    EXPECT_FALSE(toasts.messages().last().isEmpty());

    // "Pay" on the checkout: both entries replaced (0 when empty); a discount above the charge refused; the card
    // confirmation names the card entries only; two presses post once.
    CartModel withOld = cart(CartType::saleback);
    FeeOrDiscountModel old;
    // An older discount of 3 is put into the cart so that the posted body can show it replaced and
    // not added to.
    old.discountType = DiscountFeeType::discount;
    old.amount = 3;
    withOld.feeOrDiscount = {old};
    cartBloc->commitCartUpdate(withOld, CartType::saleback);
    setPayments(CartType::saleback, {{"Cash", 2}, {"Visa Credit Card", 5}, {"Card Deposit", 4}});
    SaleBackPaymentHomeScreen *screen = openScreen(SaleBackPaymentType::checkout);
    screen->bloc().updateDiscount("20");
    // The discount of 20 exceeds the charge of 12.50, so the press ends before the cart is
    // touched. The old entry is therefore still the only one.
    runTask(screen->keypad()->pay());
    EXPECT_EQ(toasts.messages().last(), "Discount cannot be more than £12.50");
    EXPECT_EQ(cart(CartType::saleback).feeOrDiscount.size(), 1u) << "nothing changed";
    screen->bloc().updateDiscount(QString());

    using namespace std::chrono_literals;
    ScriptedReply slow = ScriptedReply::json(200, resultReply(loadModelJson("posted_bundle.json")));
    // The delay keeps the posting open long enough to see the loading text and to have both
    // presses overlap.
    slow.delay = 300ms;
    apiServer.on("POST", "/buy-back/v2/sales", slow);
    // Earlier checkouts in this test were recorded on the same path, so the count is compared with
    // what was there before.
    const int before = int(requestsTo("/buy-back/v2/sales").size());
    // Both presses start before either has finished. The second has to end by itself while the
    // first waits for the card confirmation.
    auto first = screen->keypad()->pay();
    auto second = screen->keypad()->pay();
    ASSERT_TRUE(waitUntil([] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == "cardPaymentConfirmation" && widget->isVisible())
                return true;
        return false;
    }));
    QWidget *confirm = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "cardPaymentConfirmation" && widget->isVisible())
            confirm = widget;
    ASSERT_NE(confirm, nullptr);
    // Of the three payments, the Visa entry of 5 is the one taken by card. Cash of 2 and the "Card
    // Deposit" of 4 are left out of the amount to confirm.
    EXPECT_EQ(confirm->findChild<QLabel *>("amount")->text(), "£5.00") << "Card Deposit is no card payment";
    // Leaving now would take away the screen in the middle of a payment, so both pages must still
    // be there.
    screen->leave();
    EXPECT_EQ(navigator->pages().size(), 2) << "the close icon does nothing while paying";
    QTest::mouseClick(confirm->findChild<QPushButton *>("proceed"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->isShowingLoadingIndicator(); }));
    EXPECT_EQ(screen->findChild<QLabel *>("loadingText")->text(), "Creating saleback");
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_EQ(int(requestsTo("/buy-back/v2/sales").size()), before + 1);
    const Json posted = body(requestsTo("/buy-back/v2/sales").last())["data"];
    // An empty discount and an empty fee are posted as entries of amount 0, discount first, and
    // the old 3 is gone.
    ASSERT_EQ(posted["feeOrDiscount"].size(), 2u);
    EXPECT_EQ(posted["feeOrDiscount"][0]["discountType"], "discount");
    EXPECT_EQ(posted["feeOrDiscount"][0]["amount"], 0);
    EXPECT_EQ(posted["feeOrDiscount"][1]["discountType"], "fee");
    EXPECT_EQ(posted["feeOrDiscount"][1]["amountType"], "fixed");
    closeOpenDialog();
}

// At 10 days old the pledge has accrued nothing beyond its term, so 2 paid earlier makes the open
// commission 0 - 2 = -2. A plain comparison of discount 0 with -2 would refuse a settlement that
// asks for no discount.
TEST_F(SalebackPaymentTest, ASettlementWithMoreAlreadyPaidThanAccruedPostsWithoutADiscount)
{
    // Still inside the pledge's term, with 2 of commission paid earlier: the fee still to collect is -2, so a
    // "Pay" without a discount is no discount above the charge and settles.
    putPledge(1, 10 * kDay);
    CartModel paidEarlier = cart(CartType::saleback);
    // The earlier payment is set on a copy of the cart and committed, so that the screen opened
    // next reads it from there.
    paidEarlier.invoice->invoice.buyBackCommissionPaidTillNow = 2;
    cartBloc->commitCartUpdate(paidEarlier, CartType::saleback);
    serve("/buy-back/commission/77");
    SaleBackPaymentHomeScreen *screen = openScreen(SaleBackPaymentType::settleCommition);
    runTask(screen->keypad()->pay());
    EXPECT_EQ(requestsTo("/buy-back/commission/77").size(), 1) << toasts.messages().join(" | ").toStdString();
    EXPECT_FALSE(toasts.messages().join(" ").contains("Discount cannot be more than"));
    closeOpenDialog();

    // A typed discount there is above the charge all the same.
    putPledge(1, 10 * kDay);
    // The accepted settlement replaced the cart, so the pledge and its earlier payment have to be
    // set up again.
    paidEarlier = cart(CartType::saleback);
    paidEarlier.invoice->invoice.buyBackCommissionPaidTillNow = 2;
    cartBloc->commitCartUpdate(paidEarlier, CartType::saleback);
    SaleBackPaymentHomeScreen *again = openScreen(SaleBackPaymentType::settleCommition);
    again->bloc().updateDiscount("1");
    // The typed discount of 1 lies above the charge of -2. The request count stays at 1 from the
    // first settlement, which shows that nothing was sent.
    runTask(again->keypad()->pay());
    EXPECT_TRUE(toasts.messages().last().startsWith("Discount cannot be more than"));
    EXPECT_EQ(requestsTo("/buy-back/commission/77").size(), 1) << "nothing more posted";
}

// Calls the print dialog directly with a saved document, without posting, so titles, buttons,
// printing and the closing route can be checked by mode.
TEST_F(SalebackPaymentTest, ThePrintDialogOfEachModeAndWhereItsClosingLeads)
{
    RecordingUrlOpener opener;
    AppRouter router({RouteEntry{paths::terminalCustomer, [](const RouteMatch &) { return new QWidget; }},
                      RouteEntry{paths::customerSaleback, [](const RouteMatch &) { return new QWidget; }},
                      RouteEntry{paths::customerBuybackList, [](const RouteMatch &) { return new QWidget; }}},
                     [](const QString &) { return std::optional<QString>(); });
    router.go(paths::terminalCustomer);
    context.router = &router;

    struct Case
    {
        SaleBackPaymentType mode;
        QString title;
        QStringList buttons;
        QString change;
        QString pdfPath;
        QString lands;
    };
    const QList<Case> cases = {
        {SaleBackPaymentType::settleCommition,
         "BuyBack commission settled",
         {"Cancel", "Print Invoice"},
         "",
         "invoice/print/buyback-extension/byId/txn-88",
         paths::customerSaleback},
        {SaleBackPaymentType::extend,
         "BuyBack extended",
         {"Cancel", "Print Invoice"},
         "Change Due: £5.00",
         "invoice/print/buyback-extension/byId/txn-88",
         paths::customerBuybackList},
        {SaleBackPaymentType::advance,
         "Advance collected",
         {"Cancel", "Print Invoice", "Open Drawer"},
         "",
         "",
         paths::customerBuybackList},
    };
    TerminalModel terminal = *session->terminal();
    // On a terminal with this setting an invoice is opened as a PDF address instead of being sent
    // to a printer, and the recording opener notes that address.
    terminal.receiptPrinterType = QStringLiteral("pdf");
    session->updateTerminal(terminal);
    for (const Case &c : cases) {
        SCOPED_TRACE(enumName(c.mode).toStdString());
        putPledge();
        setPayments(CartType::saleback, {{"Cash", 3}});
        // The cart as it was posted; after a commission the saleback cart is already the returned bundle's.
        const CartModel posted = cart(CartType::saleback);
        // Imitates what an accepted settlement does to the cart. The "fresh" mark shows after
        // closing whether the dialog has put the posted cart back over it.
        if (c.mode == SaleBackPaymentType::settleCommition) {
            CartModel fresh = posted;
            fresh.items.clear();
            fresh.reference = QStringLiteral("fresh");
            cartBloc->commitCartUpdate(fresh, CartType::saleback);
        }
        SalesModelAPI saved = SalesModelAPI::fromJson(loadModelJson("posted_bundle.json"));
        // For an extension a positive balance is the change to hand out, here 5. The other two
        // modes get -5 and must show no change.
        saved.totalBalance = c.mode == SaleBackPaymentType::extend ? 5 : -5;
        saved.invoice.buyBackCommissionPaidTillNow = 3;
        opener.opened.clear();
        auto shown = SalebackShowPrintDialog::showPrintDialog(session.get(), cartBloc.get(), posted, nullptr, c.mode,
                                                              saved, &router);
        // The task runs as far as opening the dialog before it returns, so the dialog can be
        // looked up at once. The rest of the task waits for the dialog to close.
        QPointer<CustomAlertDialog> dialog = SalebackShowPrintDialog::openDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLabel *>("title")->text(), c.title);
        QStringList labels;
        // The dialog's close cross is a push button as well, so the labels are gathered from the
        // three named action buttons.
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (QStringList({"cancel", "printInvoice", "openDrawer"}).contains(b->objectName()))
                labels << b->text();
        EXPECT_EQ(labels, c.buttons);
        QLabel *change = dialog->findChild<QLabel *>("changeDue");
        EXPECT_EQ(change ? change->text() : QString(), c.change);
        QTest::mouseClick(button(dialog, "printInvoice"), Qt::LeftButton);
        if (c.pdfPath.isEmpty()) {
            // No PDF of an advance: it goes to the receipt printer, which on a "pdf" terminal says it cannot.
            ASSERT_TRUE(waitUntil([&] {
                return toasts.messages().contains("Pdf printing is currently not supported for this operation !");
            }));
            EXPECT_TRUE(opener.opened.isEmpty());
        } else {
            ASSERT_TRUE(waitUntil([&] { return !opener.opened.isEmpty(); }));
            // Settlement and extension print the extension document by its transaction, not the
            // pledge's invoice. The end of the path is compared, so the host plays no part.
            EXPECT_TRUE(QUrl(opener.opened.first()).path().endsWith(c.pdfPath)) << opener.opened.first().toStdString();
        }
        QTest::mouseClick(button(dialog, "cancel"), Qt::LeftButton);
        // The steps after closing, among them the route, run inside this task. The location is
        // read only when it has finished.
        runTask(std::move(shown));
        EXPECT_EQ(router.location(), c.lands);
        // The posting put the cart in order: the dialog brings nothing back.
        if (c.mode == SaleBackPaymentType::settleCommition) {
            EXPECT_TRUE(cart(CartType::saleback).items.isEmpty()) << "the posted cart is not brought back";
            EXPECT_EQ(cart(CartType::saleback).reference, "fresh");
        } else {
            EXPECT_FALSE(cart(CartType::saleback).items.isEmpty()) << "the lines stay";
        }
    }

    // Checkout: the change of a balance below 0, the invoice PDF, and × clears the customer.
    putPledge();
    router.go(paths::customerSaleback);
    SalesModelAPI saved = SalesModelAPI::fromJson(loadModelJson("posted_bundle.json"));
    // For a checkout the sign is the other way round from an extension: an invoice balance of -5
    // means the customer has 5 to get back.
    saved.invoice.totalBalance = -5;
    opener.opened.clear();
    auto shown =
        SalebackShowPrintDialog::showPrintDialog(session.get(), cartBloc.get(), cart(CartType::saleback),
                                                 navigator.get(), SaleBackPaymentType::checkout, saved, &router);
    QPointer<CustomAlertDialog> dialog = SalebackShowPrintDialog::openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>("title")->text(), "Saleback created");
    EXPECT_EQ(dialog->findChild<QLabel *>("changeDue")->text(), "Change Due: £5.00");
    EXPECT_NE(button(dialog, "openDrawer"), nullptr);
    EXPECT_FALSE(saveScreenshot(dialog, "saleback_checkout_print_dialog").isEmpty());
    QTest::mouseClick(button(dialog, "printInvoice"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !opener.opened.isEmpty(); }));
    EXPECT_TRUE(QUrl(opener.opened.first()).path().endsWith("invoice/print/byId/inv-1"));
    // The cross is used instead of "Cancel" here, to show that it ends the saleback in the same
    // way, with the customer cleared.
    QPushButton *cross = button(dialog, "closeButton");
    ASSERT_NE(cross, nullptr);
    QTest::mouseClick(cross, Qt::LeftButton);
    runTask(std::move(shown));
    EXPECT_FALSE(session->customer().has_value());
    EXPECT_EQ(router.location(), paths::customerSaleback) << "no route of its own: the route rules lead on";
    EXPECT_TRUE(SalebackShowPrintDialog::changeDueText(SaleBackPaymentType::checkout,
                                                       SalesModelAPI::fromJson(loadModelJson("posted_bundle.json")),
                                                       *session->store())
                    .startsWith("Change Due: "));
    // With a balance of 0 the text is empty, so the dialog has no line about change.
    saved.invoice.totalBalance = 0;
    EXPECT_TRUE(
        SalebackShowPrintDialog::changeDueText(SaleBackPaymentType::checkout, saved, *session->store()).isEmpty());
}

// Two ways an accepted checkout can end: with the dialog on a living screen, and with the screen
// deleted while the request is still out. Both must leave an empty cart and no customer.
TEST_F(SalebackPaymentTest, AnAcceptedCheckoutOpensOneDialogAndOneAfterTheScreenWentStillEndsTheSaleback)
{
    putPledge();
    serve("/buy-back/v2/sales", -5);
    setPayments(CartType::saleback, {{"Cash", 20}});
    SaleBackPaymentHomeScreen *screen = openScreen(SaleBackPaymentType::checkout);
    runTask(screen->keypad()->pay());
    ASSERT_TRUE(waitUntil([] { return SalebackShowPrintDialog::openDialog() != nullptr; }));
    QPointer<CustomAlertDialog> dialog = SalebackShowPrintDialog::openDialog();
    int dialogs = 0;
    // Each visible match adds one, so a second dialog opened on top of the first would be counted,
    // which openDialog alone could not show.
    for (QWidget *widget : QApplication::topLevelWidgets())
        dialogs += widget->objectName() == "salebackPrintDialog" && widget->isVisible();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(toasts.messages().count("Saleback completed successfully"), 1);
    QTest::mouseClick(button(dialog, "cancel"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !session->customer().has_value(); }));
    EXPECT_TRUE(cart(CartType::saleback).items.isEmpty());

    // The screen gone while the post is out: the answer still empties the cart and clears the customer.
    Json customer = loadModelJson("customer.json");
    customer["_id"] = "c1";
    // The first part cleared the customer, so "c1" is made current again. Otherwise the check for
    // a cleared customer below would pass without the checkout doing anything.
    runTask(session->setupCustomer(CustomerModel::fromJson(customer)));
    putPledge();
    setPayments(CartType::saleback, {{"Cash", 20}});
    using namespace std::chrono_literals;
    ScriptedReply slow = ScriptedReply::json(200, resultReply(loadModelJson("posted_bundle.json")));
    slow.delay = 300ms;
    apiServer.on("POST", "/buy-back/v2/sales", slow);
    screen = openScreen(SaleBackPaymentType::checkout);
    auto paying = screen->keypad()->pay();
    // Gives the request time to leave, well within the 300 ms the reply is held back, so the
    // deletion falls between request and answer.
    QTest::qWait(50);
    delete screen;
    runTask(std::move(paying));
    ASSERT_TRUE(waitUntil([&] { return !session->customer().has_value(); }));
    EXPECT_TRUE(cart(CartType::saleback).items.isEmpty());
    // Without a screen there is nothing to show the dialog on, so the clearing must not depend on
    // the dialog being closed.
    EXPECT_EQ(SalebackShowPrintDialog::openDialog(), nullptr);
}

// Runs four modes against five ways for the dialog to end, 20 rounds, and presses "Pay" again
// after each. A second request would charge the customer twice for one posting.
TEST_F(SalebackPaymentTest, AnAcceptedPostingIsNeverPostedTwiceWhicheverWayItsDialogEnds)
{
    struct Mode
    {
        SaleBackPaymentType mode;
        QString path;
        // 10 days keeps a pledge within its 30-day term. The settlement overrides this, as nothing
        // would be due by then.
        qint64 pledgedAgo = 10 * kDay;
    };
    enum class End { cancel, escape, windowClosed, inactivityPrompt, logOut };
    // The commission falls due once the pledge's 30 days are over.
    const QList<Mode> modes = {{SaleBackPaymentType::checkout, "/buy-back/v2/sales"},
                               {SaleBackPaymentType::extend, "/buy-back/v2/extend/77"},
                               {SaleBackPaymentType::advance, "/buy-back/collect/advance/77"},
                               {SaleBackPaymentType::settleCommition, "/buy-back/commission/77", 40 * kDay}};
    Json customer = loadModelJson("customer.json");
    customer["_id"] = "c1";
    for (const Mode &m : modes) {
        serve(m.path);
        for (const End end : {End::cancel, End::escape, End::windowClosed, End::inactivityPrompt, End::logOut}) {
            SCOPED_TRACE(enumName(m.mode).toStdString() + " " + std::to_string(int(end)));
            // The count of requests is compared with 1 in each round, so it has to start from
            // none.
            apiServer.clearRequests();
            runTask(session->setupCustomer(CustomerModel::fromJson(customer)));
            putPledge(1, m.pledgedAgo);
            // 20 covers the charge of every mode, so the first press is not refused for a balance
            // still open.
            setPayments(CartType::saleback, {{"Cash", 20}});
            // Held in a guarded pointer because some of the endings delete the screen. The code
            // after the switch tells from it whether a new one is needed.
            QPointer<SaleBackPaymentHomeScreen> screen = openScreen(m.mode);
            runTask(screen->keypad()->pay());
            QPointer<CustomAlertDialog> dialog;
            ASSERT_TRUE(waitUntil([&] { return (dialog = SalebackShowPrintDialog::openDialog()) != nullptr; }))
                << toasts.messages().join(" | ").toStdString();
            switch (end) {
            case End::cancel:
                QTest::mouseClick(button(dialog, "cancel"), Qt::LeftButton);
                break;
            case End::escape:
                // Escape and closing the window go past the dialog's own buttons and so give no
                // answer. The posting must count as done all the same.
                QTest::keyClick(dialog, Qt::Key_Escape);
                break;
            case End::windowClosed:
                dialog->close();
                break;
            case End::inactivityPrompt: {
                // The shell's question, modal over the print dialog; unanswered, the time-out takes the screen.
                auto *prompt = new CustomAlertDialog({}, QStringLiteral("You're currently logged in as Sam"),
                                                     QStringLiteral("If this isn't you please logout"), nullptr,
                                                     QColor(), QIcon(), {}, true, screen->window());
                prompt->setAttribute(Qt::WA_DeleteOnClose);
                prompt->open();
                // The prompt has to be the active modal window before the screen is closed, or the
                // round would not have it lying over the print dialog.
                ASSERT_TRUE(waitUntil([&] { return QApplication::activeModalWidget() == prompt; }));
                Navigator::closeScreen(screen);
                ASSERT_TRUE(waitUntil([&] { return screen.isNull(); }));
                // The prompt does not go with the payment screen, so it is closed by hand before
                // the next round.
                prompt->closeWithoutValue();
                break;
            }
            case End::logOut:
                // The screen is closed while nobody is logged in, and the next login follows at
                // once, so the second press is made by a new session on the same carts.
                logOutOnTerminal();
                Navigator::closeScreen(screen);
                ASSERT_TRUE(waitUntil([&] { return screen.isNull(); }));
                logInOnTerminal();
                break;
            }
            // The login helpers may fail fatally inside their own function, which does not stop
            // this one. The check ends the test here.
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(waitUntil([&] { return SalebackShowPrintDialog::openDialog() == nullptr; }));
            // The same press again, on the screen left or on the mode's screen opened anew.
            if (!screen)
                screen = openScreen(m.mode);
            // The accepted posting took the payments off the cart, and a checkout the lines too,
            // so this press finds nothing to send.
            runTask(screen->keypad()->pay());
            EXPECT_EQ(requestsTo(m.path).size(), 1);
            EXPECT_TRUE(cart(CartType::saleback).paymentMethods.isEmpty());
            if (m.mode == SaleBackPaymentType::checkout) {
                EXPECT_TRUE(cart(CartType::saleback).items.isEmpty());
            }
            // The second press may have brought something up, so an open dialog and the screen are
            // cleared away before the next round.
            closeOpenDialog();
            Navigator::closeScreen(screen);
            waitUntil([&] { return screen.isNull(); });
        }
    }

    // A settled commission takes its payments off the cart when the backend accepts it, before any dialog.
    apiServer.clearRequests();
    putPledge(1, 40 * kDay);
    serve("/buy-back/commission/77");
    setPayments(CartType::saleback, {{"Cash", 1}});
    // No screen listens to this bloc, so no dialog can open. The payments must therefore be gone
    // through the posting itself.
    SaleBackPaymentBloc bloc;
    runTask(SalebackPay::settleCommition(session.get(), cartBloc.get(), cart(CartType::saleback), 0, 0, &bloc));
    EXPECT_EQ(requestsTo("/buy-back/commission/77").size(), 1);
    EXPECT_TRUE(cart(CartType::saleback).paymentMethods.isEmpty());
}

// The log-out falls while the backend is working on the checkout. The pledge is sold at that
// point, so the answer must empty the cart although the staff member who pressed "Pay" has left.
TEST_F(SalebackPaymentTest, ALogOutBetweenTheAcceptedCheckoutAndItsDialogStillEmptiesTheCart)
{
    using namespace std::chrono_literals;
    Json customer = loadModelJson("customer.json");
    customer["_id"] = "c1";
    // The screen taken down by the log-out, or still there when the answer comes.
    for (const bool screenGoes : {true, false}) {
        SCOPED_TRACE(screenGoes ? "screen goes" : "screen stays");
        apiServer.clearRequests();
        runTask(session->setupCustomer(CustomerModel::fromJson(customer)));
        putPledge();
        setPayments(CartType::saleback, {{"Cash", 20}});
        ScriptedReply slow = ScriptedReply::json(200, resultReply(loadModelJson("posted_bundle.json")));
        // Held back longer than in the other tests, as a whole log-out has to fit in before the
        // answer comes.
        slow.delay = 600ms;
        apiServer.on("POST", "/buy-back/v2/sales", slow);
        QPointer<SaleBackPaymentHomeScreen> screen = openScreen(SaleBackPaymentType::checkout);
        auto paying = screen->keypad()->pay();
        // Waits for the recorded request instead of a set time, so the log-out cannot come before
        // the posting has left.
        ASSERT_TRUE(waitUntil([&] { return requestsTo("/buy-back/v2/sales").size() == 1; }));
        logOutOnTerminal();
        ASSERT_FALSE(HasFatalFailure());
        if (screenGoes)
            Navigator::closeScreen(screen);
        runTask(std::move(paying));
        EXPECT_TRUE(cart(CartType::saleback).items.isEmpty());
        EXPECT_TRUE(cart(CartType::saleback).paymentMethods.isEmpty());
        // The invoice goes with the lines and payments. If it stayed, the next person could add
        // the pledged lines again from the listing.
        EXPECT_FALSE(cart(CartType::saleback).invoice.has_value());
        // A dialog may have opened where the screen stayed. It is closed and waited for, so that
        // it does not lie over the screen in the steps below.
        closeOpenDialog();
        waitUntil([&] { return SalebackShowPrintDialog::openDialog() == nullptr; });

        // Whoever logs in next: the pledge cannot be bought back a second time.
        logInOnTerminal();
        if (!screen)
            screen = openScreen(SaleBackPaymentType::checkout);
        toasts.clear();
        runTask(screen->keypad()->pay());
        // The count still includes the first checkout, so 1 means that the press after the new
        // login sent nothing. The toast shows that it was stopped by the empty cart.
        EXPECT_EQ(requestsTo("/buy-back/v2/sales").size(), 1);
        EXPECT_TRUE(toasts.messages().contains("Please add item to the cart"))
            << toasts.messages().join(" | ").toStdString();
        Navigator::closeScreen(screen);
        waitUntil([&] { return screen.isNull(); });
    }
}

} // namespace
