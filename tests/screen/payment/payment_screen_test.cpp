// The payment screen as a cashier uses it, offscreen: the live payment methods, entries, quick amounts and keypad,
// totals, reference and notes, Pay through to the print dialog on the loopback printer, the reserve dialog and
// leaving the screen.

#include "screen/payment/cart_payment_screen.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/fee_or_discount.h"
#include "model/model_fixture.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/payment/cart_pay.h"
#include "screen/payment/cart_payment_bloc.h"
#include "screen/payment/cart_total_price_ui.h"
#include "screen/payment/payment_entry.h"
#include "screen/payment/payment_fixture.h"
#include "screen/payment/payment_keypad.h"
#include "screen/payment/show_print_dialog.h"
#include "screen/payment/show_reserve_dialog.h"
#include "support/recording_url_opener.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/payment/reference_mapper_cart_payment_widget.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>

using namespace pos;
using namespace pos::test;
using namespace pos::test::payment;

namespace {

// Fills a flow's cart, opens its payment screen and drives it with synthesized key presses and
// mouse clicks, then reads the outcome from the cart, the toasts, the requests the test server
// recorded and the bytes the loopback printer received. The payment methods arrive through a live
// query and dialogs open from coroutines, so a step that depends on either waits with waitUntil
// before it checks. Some tests skip the screen and call the dialog functions directly. They then
// hold the returned task, answer the dialog and finish the task with runTask. Cart, session,
// toasts and server are shared by all steps of a test, so later steps start from what earlier ones
// left.
class PaymentScreenTest : public PaymentTest
{
protected:
    // A fatal assertion in the base set-up returns only from that function, so the failure is
    // checked here before anything is written; otherwise the documents would go to a session that
    // was never finished.
    void SetUp() override
    {
        PaymentTest::SetUp();
        if (HasFatalFailure())
            return;
        // These writes reach the screen later, through the listener, so a test can't count on the
        // methods right after set-up. choose() and the size checks do the waiting. The names are
        // expected back in the order of these ids.
        writePaymentMethod("m1", "Cash");
        writePaymentMethod("m2", "Card");
        writePaymentMethod("m3", "Bank Direct");
    }

    // Waits for the drop-down to offer the methods, then chooses `method`.
    bool choose(CartPaymentScreen *screen, const QString &method)
    {
        // Choosing a method that isn't offered yet would test nothing, so a timeout is returned as
        // false. Callers wrap the call in ASSERT_TRUE to stop there.
        if (!waitUntil([&] { return screen->optionSelector()->offered().contains(method); }))
            return false;
        screen->optionSelector()->chooseMethod(method);
        return true;
    }
    // Enters an amount as the cashier does, for whichever method is chosen at the time. It never
    // chooses one itself, so calls in a row add to the same method until choose() switches it.
    void typeAndAdd(CartPaymentScreen *screen, const QString &text)
    {
        QLineEdit *field = screen->optionSelector()->amountField();
        field->clear();
        // The bloc keeps its own copy of the amount text. Both copies are emptied before typing,
        // so that an amount left over from a quick button or the keypad can't become part of the
        // new one, and an empty `text` really means an empty amount.
        screen->bloc().updateText(QString());
        QTest::keyClicks(field, text);
        QTest::mouseClick(screen->optionSelector()->addButton(), Qt::LeftButton);
        // The predicate is never true, so this is a plain 10 ms wait that lets queued updates
        // reach the cart and the panels before the caller checks them. The false result is
        // expected and ignored.
        waitUntil([] { return false; }, std::chrono::milliseconds(10));
    }
    // Looks the button up by object name and gives null when there is none. The dialog tests rely
    // on that null to check that a flow has no label or drawer button.
    QPushButton *button(QWidget *parent, const QString &name) { return parent->findChild<QPushButton *>(name); }
    // A missing label reads as an empty string, the same as a label without text. Where a label
    // must be absent, the tests therefore use findChild and compare with null instead.
    QString dialogText(QWidget *dialog, const QString &name)
    {
        auto *label = dialog->findChild<QLabel *>(name);
        return label ? label->text() : QString();
    }
};

TEST_F(PaymentScreenTest, MethodsFollowTheDocumentsLiveAndPurchasesHideCards)
{
    putLine(CartType::sales, "p1", 1, 10);
    CartPaymentScreen *sale = openPaymentScreen(CartType::sales);
    // The exact comparison below needs the full list. Waiting for three entries keeps a
    // half-filled list from failing it.
    ASSERT_TRUE(waitUntil([&] { return sale->optionSelector()->offered().size() == 3; }));
    EXPECT_EQ(sale->optionSelector()->offered(), QStringList({"Cash", "Card", "Bank Direct"}));
    EXPECT_TRUE(sale->optionSelector()->methods()->isVisible());

    // A method written while the screen is open appears; one set deleted leaves.
    writePaymentMethod("m4", "Voucher");
    // The last argument sets the deleted flag on the existing document m2, so Card has to leave
    // while Voucher joins. The wait accepts only the state where both changes have arrived.
    writePaymentMethod("m2", "Card", true);
    EXPECT_TRUE(waitUntil([&] {
        return sale->optionSelector()->offered() == QStringList({"Cash", "Bank Direct", "Voucher"});
    })) << sale->optionSelector()->offered().join(",").toStdString();

    // Card is restored and a second card method added before the purchase opens. Five methods are
    // then live, and the purchase has to leave out both "Card" and "Credit card" to arrive at the
    // three expected.
    writePaymentMethod("m2", "Card");
    writePaymentMethod("m5", "Credit card");
    Navigator::closeScreen(sale);
    putLine(CartType::purchase, "p1", 1, 10);
    CartPaymentScreen *purchase = openPaymentScreen(CartType::purchase);
    ASSERT_TRUE(waitUntil([&] { return !purchase->optionSelector()->offered().isEmpty(); }));
    EXPECT_EQ(purchase->optionSelector()->offered(), QStringList({"Cash", "Bank Direct", "Voucher"}));

    // The same rule on its own: any letter case, and the forced original methods of a return.
    EXPECT_EQ(offeredPaymentMethods({"Cash", "CARD", "Debit card"}, CartType::buyback, false, std::nullopt),
              QStringList{"Cash"});
    // The flag limits a return to the methods the original sale was paid with. "Deposit (Card)"
    // counts as Card, so Card and Cash stay and Bank Direct goes.
    EXPECT_EQ(offeredPaymentMethods({"Card", "Cash", "Bank Direct"}, CartType::sales_return, true,
                                    QStringList({"Deposit (Card)", "Cash"})),
              QStringList({"Card", "Cash"}));
    // With the flag set but no list of original methods, there is nothing to limit by, so the
    // whole offer stays. Card stays too, since the hiding of cards doesn't apply to a return.
    EXPECT_EQ(offeredPaymentMethods({"Card", "Bank Direct"}, CartType::sales_return, true, std::nullopt),
              QStringList({"Card", "Bank Direct"}));
}

TEST_F(PaymentScreenTest, EntriesAddUpRefuseBadAmountsAndKeepDepositsCreditNotesAndReserveCancellations)
{
    putLine(CartType::sales, "p1", 3, 10);
    CartPaymentScreen *screen = openPaymentScreen(CartType::sales);
    // No method has been chosen at this point, so even a valid amount is refused.
    typeAndAdd(screen, "5");
    EXPECT_EQ(toasts.messages().last(), "Please select a payment method");
    ASSERT_TRUE(choose(screen, "Cash"));
    typeAndAdd(screen, "10");
    typeAndAdd(screen, "10");
    // Two additions of 10 to the same method add up to one entry of 20; the second neither
    // replaces the first nor creates another tile.
    EXPECT_DOUBLE_EQ(cart(CartType::sales).paymentMethods.value("Cash").toDouble(), 20);
    EXPECT_EQ(cart(CartType::sales).paymentMethods.size(), 1);
    EXPECT_EQ(screen->entries()->tileTexts(), QStringList{"Cash: £20.00"});
    EXPECT_EQ(screen->optionSelector()->amountField()->text(), "");

    // One text for each way to fail. 400 nines are all digits but exceed the largest double, about
    // 1.8e308, so the amount overflows and is refused as invalid instead of being stored as
    // infinity.
    const QList<QPair<QString, QString>> refusals = {
        {"0", "Amount must be greater than zero"},
        {QString(400, '9'), "Enter a valid amount"},
        {"", "Please enter an amount"},
    };
    for (const auto &[text, message] : refusals) {
        // Clearing the toasts for each row lets the check demand exactly one message, and lets it
        // come from this row alone.
        toasts.clear();
        typeAndAdd(screen, text);
        EXPECT_EQ(toasts.messages(), QStringList{message}) << text.left(10).toStdString();
        EXPECT_EQ(screen->optionSelector()->amountField()->text(), "");
    }
    EXPECT_DOUBLE_EQ(cart(CartType::sales).paymentMethods.value("Cash").toDouble(), 20) << "nothing stored";
    // "nan" and "inf" can be read as numbers by a text-to-double conversion, yet they would spoil
    // every sum they enter. The function is called directly here, so the check doesn't depend on
    // what the amount field lets the cashier type.
    EXPECT_EQ(paymentAmountFor("nan", CartType::sales, 0).refusal, "Enter a valid amount");
    EXPECT_EQ(paymentAmountFor("inf", CartType::sales, 0).refusal, "Enter a valid amount");

    // Replaces the Cash entry from above as well, so the cart holds exactly these four. The three
    // protected kinds must survive the removals below, and Cash is the one that may go.
    setPayments(CartType::sales, {{"Cash", 20}, {"Deposit (Cash)", 5}, {"Credit Note", 1}, {"Reservation Cancel", 1}});
    toasts.clear();
    for (const char *kept : {"Deposit (Cash)", "Credit Note", "Reservation Cancel"})
        screen->entries()->remove(kept);
    // The toast for "Deposit (Cash)" names just "Deposit", without the method in brackets. The
    // other two are named in full.
    EXPECT_EQ(toasts.messages(), QStringList({"Deposit can't be removed !", "Credit Note can't be removed !",
                                              "Reservation Cancel can't be removed !"}));
    EXPECT_EQ(cart(CartType::sales).paymentMethods.size(), 4);
    EXPECT_EQ(paymentTileColor("Deposit (Cash)"), QColor(0x79, 0x55, 0x48));
    // findChild returns the first match. The checks after the click show that it belongs to the
    // Cash tile: Cash leaves the cart and three tiles stay.
    QToolButton *removeCash = screen->entries()->findChild<QToolButton *>("removePayment");
    ASSERT_NE(removeCash, nullptr);
    QTest::mouseClick(removeCash, Qt::LeftButton);
    EXPECT_FALSE(cart(CartType::sales).paymentMethods.contains("Cash"));
    EXPECT_EQ(screen->entries()->tileTexts().size(), 3);

    // The card tests leave out deposits.
    OrderedMap<QString, Number> methods;
    methods.insert("Card", Number(10.0));
    methods.insert("Gift Card Deposit", Number(4.0));
    methods.insert("debit card", Number(-2.5));
    EXPECT_TRUE(PaymentMethordChecker::containsCard(methods));
    // The sum keeps signs and ignores letter case: 10 from "Card" and -2.5 from "debit card" make
    // 7.5. Counting "Gift Card Deposit" because of the word in its name would give 11.5.
    EXPECT_DOUBLE_EQ(PaymentMethordChecker::getAllCardPaymentAmount(methods), 7.5);
    OrderedMap<QString, Number> deposits;
    deposits.insert("Gift Card Deposit", Number(4.0));
    EXPECT_FALSE(PaymentMethordChecker::containsCard(deposits));
}

TEST_F(PaymentScreenTest, ASalesReturnStoresWhatIsCollectedAsNegativeAndShowsItPlain)
{
    // Returned 5, exchanged for 20: the customer owes 15.
    putLine(CartType::sales_return, "p1", 1, 5, CartItemType::returnItem);
    putLine(CartType::sales_return, "p2", 1, 20, CartItemType::exchange);
    // A return's net amount is what was returned less what was taken in exchange, here 5 - 20 =
    // -15. A negative figure means the customer pays, and the rest of this test depends on that
    // sign.
    ASSERT_DOUBLE_EQ(cartBloc->getSalesReturnNetAmount(cart(CartType::sales_return), CartType::sales_return), -15);
    CartPaymentScreen *screen = openPaymentScreen(CartType::sales_return);
    // The rows are one flat list: the heading for the direction of payment, then labels and
    // amounts in turn. The -15 is shown without its sign because the heading already says who
    // pays.
    EXPECT_EQ(screen->totals()->rows(), QStringList({"Collect from customer", "Total: ", "£15.00", "Processed", "£0.00",
                                                     "Amount due", "£15.00"}));
    EXPECT_EQ(screen->quickAmounts()->captions().value(0), "Collect");
    ASSERT_TRUE(choose(screen, "Cash"));
    typeAndAdd(screen, "15");
    // The cashier types 15 and the cart stores -15, the same sign as the net amount, so that the
    // entry settles it. The tile turns it back into a plain £15.00.
    EXPECT_DOUBLE_EQ(cart(CartType::sales_return).paymentMethods.value("Cash").toDouble(), -15);
    EXPECT_EQ(screen->entries()->tileTexts(), QStringList{"Cash: £15.00"});
    // With 15 processed against 15 nothing remains, so the "Amount due" pair disappears instead of
    // showing zero.
    EXPECT_EQ(screen->totals()->rows(),
              QStringList({"Collect from customer", "Total: ", "£15.00", "Processed", "£15.00"}));
    EXPECT_TRUE(screen->quickAmounts()->amountTexts().isEmpty());
    // A return owed to the customer stores the amount as typed.
    EXPECT_EQ(paymentAmountFor("15", CartType::sales_return, 0).amount, 15);
    // The sign of the net amount decides, not its size: a net of -1 turns 15 into -15. A net of 0,
    // as in the line above, counts as the customer's side and leaves the amount as typed.
    EXPECT_EQ(paymentAmountFor("15", CartType::guest_sales_return, -1).amount, -15);
}

TEST_F(PaymentScreenTest, QuickAmountsAndTheKeypadFillTheAmountField)
{
    // Each row gives the decimals and the amount due, then the suggestions. The lists fit the
    // exact amount followed by that amount rounded up to a multiple of 1, 2, 5, 10, 20 and 50,
    // with duplicates dropped. For 73.2 that is 74, 74, 75, 80, 80, 100, which leaves 74, 75, 80
    // and 100. For 12 the first two steps are the amount itself, so it appears once.
    const QList<QPair<QPair<int, double>, QList<double>>> predictions = {
        {{2, 12.5}, {12.5, 13, 14, 15, 20, 50}},
        {{2, 12}, {12, 15, 20, 50}},
        {{2, 73.2}, {73.2, 74, 75, 80, 100}},
        {{2, 0.01}, {0.01, 1, 2, 5, 10, 20, 50}},
    };
    for (const auto &[input, expected] : predictions)
        EXPECT_EQ(getQuickCheckoutPaymentPredictions(input.first, input.second), expected) << input.second;
    // This overload takes the session in place of the number of decimals. The test store uses 2,
    // so the list must equal the first row above.
    EXPECT_EQ(getQuickCheckoutPaymentPredictions(session.get(), 12.5), QList<double>({12.5, 13, 14, 15, 20, 50}));

    putLine(CartType::sales, "p1", 1, 12.5);
    CartPaymentScreen *screen = openPaymentScreen(CartType::sales);
    EXPECT_EQ(screen->quickAmounts()->amountTexts(),
              QStringList({"£12.50", "£13.00", "£14.00", "£15.00", "£20.00", "£50.00"}));
    QTest::mouseClick(screen->quickAmounts()->buttons().at(1), Qt::LeftButton);
    // The second button reads "£13.00", but the field receives the bare number with its two
    // decimals, a text that can be added as it stands.
    EXPECT_EQ(screen->optionSelector()->amountField()->text(), "13.00");

    CartPaymentCalculatorUI *keypad = screen->keypad();
    // Each row begins with keyClear, so it doesn't depend on the one before, nor on the 13.00 from
    // the quick button. A second zero in front is swallowed, but the first stays when 5 follows. A
    // double zero on an empty field does nothing, a dot on an empty field becomes "0.", and a
    // second dot is ignored. The keypad doesn't limit the decimals, as "7.500" shows.
    const QList<QPair<QStringList, QString>> presses = {
        {{"keyClear", "key0", "key0", "key5"}, "05"},
        {{"keyClear", "key00"}, ""},
        {{"keyClear", "keyDot"}, "0."},
        {{"keyClear", "key7", "keyDot", "key5", "keyDot", "key00"}, "7.500"},
        {{"keyClear", "key9", "key8", "keyBackspace"}, "9"},
    };
    for (const auto &[keys, expected] : presses) {
        for (const QString &key : keys)
            QTest::mouseClick(keypad->key(key), Qt::LeftButton);
        EXPECT_EQ(screen->optionSelector()->amountField()->text(), expected) << keys.join(" ").toStdString();
    }

    // Overpaid: no quick amounts.
    setPayments(CartType::sales, {{"Cash", 20}});
    // The screen is still open from above, so the buttons have to follow the cart as it changes
    // and not just what it held on opening.
    EXPECT_TRUE(screen->quickAmounts()->amountTexts().isEmpty());
}

TEST_F(PaymentScreenTest, TheTotalsPanelShowsDueChangeAndTheReturnSettlement)
{
    putLine(CartType::sales, "p1", 3, 10);
    // The payment is in the cart before the screen opens, so the first build of the panel must
    // count it: 40 paid on 30 gives 10 change.
    setPayments(CartType::sales, {{"Cash", 40}});
    CartPaymentScreen *sale = openPaymentScreen(CartType::sales);
    EXPECT_EQ(sale->totals()->rows(), QStringList({"Net Total", "£30.00", "Change Due", "£10.00"}));
    // Overpaid by less than a penny: nothing is due, and no "-0.00".
    setPayments(CartType::sales, {{"Cash", 30.004}});
    // The balance is -0.004. It rounds to zero at two decimals, so the row must keep the label
    // "Amount Due" and drop the minus sign, and must not switch to "Change Due".
    EXPECT_EQ(sale->totals()->rows(), QStringList({"Net Total", "£30.00", "Amount Due", "£0.00"}));
    Navigator::closeScreen(sale);

    // The job counts its applied offers as its billing panel does.
    putLine(CartType::job, "p1", 1, 50);
    // cart() hands out a const reference to the current state. A change is made on a copy and
    // takes effect when commitCartUpdate stores it for the same flow.
    CartModel job = cart(CartType::job);
    AppliedOfferModel offer;
    offer.id = "o1";
    offer.title = "Five off";
    offer.amount = Number(5);
    job.appliedOffers = QList<AppliedOfferModel>{offer};
    cartBloc->commitCartUpdate(job, CartType::job);
    CartPaymentScreen *service = openPaymentScreen(CartType::job);
    // 50 less the offer of 5. The line below compares the cart engine with the panel, so the two
    // can't drift apart unnoticed.
    EXPECT_EQ(service->totals()->rows(), QStringList({"Net Total", "£45.00", "Amount Due", "£45.00"}));
    // The cart engine's balance is the figure the panel shows: the job takes its offers.
    EXPECT_DOUBLE_EQ(CartBloc::calculateBalaceToPay(cart(CartType::job), CartType::job), 45);
    Navigator::closeScreen(service);

    // A purchase shows its subtotal; discounts do not count there.
    putLine(CartType::purchase, "p1", 2, 7.5);
    CartPaymentScreen *purchase = openPaymentScreen(CartType::purchase);
    EXPECT_EQ(purchase->totals()->rows(), QStringList({"Net Total", "£15.00", "Amount Due", "£15.00"}));
    Navigator::closeScreen(purchase);

    putLine(CartType::sales_return, "p1", 1, 25, CartItemType::returnItem);
    setPayments(CartType::sales_return, {{"Cash", 30}});
    CartPaymentScreen *refund = openPaymentScreen(CartType::sales_return);
    // 30 handed out on a refund of 25 means the customer gives 5 back, which a return labels
    // "Change Refunded" where a sale would say "Change Due".
    EXPECT_EQ(refund->totals()->rows(), QStringList({"Return to customer", "Total: ", "£25.00", "Processed", "£30.00",
                                                     "Change Refunded", "£5.00"}));
    Navigator::closeScreen(refund);
    // Both lists have to go. With the 30 of payments left in the cart, the panel would still have
    // a settlement to show instead of the single sentence.
    CartModel empty = cart(CartType::sales_return);
    empty.items.clear();
    empty.paymentMethods.clear();
    cartBloc->commitCartUpdate(empty, CartType::sales_return);
    CartPaymentScreen *nothing = openPaymentScreen(CartType::sales_return);
    EXPECT_EQ(nothing->totals()->rows(), QStringList({"No payment is needed for this return."}));
}

TEST_F(PaymentScreenTest, ReferenceAndNotesGoOnTheirOwnFlowsCart)
{
    putLine(CartType::purchase, "p1", 1, 10);
    CartModel withReference = cart(CartType::purchase);
    // Stored before the screen opens, to show that the field starts from the cart's value.
    withReference.reference = "PO-7";
    cartBloc->commitCartUpdate(withReference, CartType::purchase);
    CartPaymentScreen *screen = openPaymentScreen(CartType::purchase);
    ASSERT_NE(screen->referenceMapper()->referenceField(), nullptr);
    EXPECT_EQ(screen->referenceMapper()->referenceField()->text(), "PO-7");
    QTest::keyClicks(screen->referenceMapper()->notesField(), "Pick up Friday");
    // The typed text reaches the cart without a separate save. The sales cart is checked next
    // because each flow has a cart of its own, and the note must not appear in the other one.
    EXPECT_EQ(cart(CartType::purchase).notes, "Pick up Friday");
    EXPECT_FALSE(cart(CartType::sales).notes.has_value());
    // QLineEdit emits textEdited for keyboard input but not for clear(). Typing one letter and
    // deleting it therefore ends in a real user edit that leaves the field empty, and the cart's
    // "PO-7" must be replaced by an empty string.
    screen->referenceMapper()->referenceField()->clear();
    QTest::keyClick(screen->referenceMapper()->referenceField(), Qt::Key_A);
    QTest::keyClick(screen->referenceMapper()->referenceField(), Qt::Key_Backspace);
    EXPECT_EQ(cart(CartType::purchase).reference, "");
    // Later cart changes leave what the fields show.
    CartModel changed = cart(CartType::purchase);
    changed.notes = "from elsewhere";
    cartBloc->commitCartUpdate(changed, CartType::purchase);
    EXPECT_EQ(screen->referenceMapper()->notesField()->text(), "Pick up Friday");
}

TEST_F(PaymentScreenTest, ASplitSaleIsPaidPrintedWithTheDrawerPulseAndEmptiedWhenTheDialogCloses)
{
    Json customer = loadModelJson("customer.json");
    customer["_id"] = "c1";
    runTask(session->setupCustomer(CustomerModel::fromJson(customer)));
    putLine(CartType::sales, "p1", 2, 12.5);
    putLine(CartType::sales, "p2", 1, 40);
    CartPaymentScreen *screen = openPaymentScreen(CartType::sales);
    ASSERT_TRUE(choose(screen, "Cash"));
    typeAndAdd(screen, "30");
    ASSERT_TRUE(choose(screen, "Card"));
    typeAndAdd(screen, "20");
    EXPECT_EQ(screen->entries()->tileTexts(), QStringList({"Cash: £30.00", "Card: £20.00"}));
    // The sale is 2 x 12.50 + 40 = 65. Cash 30 and Card 20 cover 50, so 15 is still due.
    EXPECT_EQ(screen->totals()->rows(), QStringList({"Net Total", "£65.00", "Amount Due", "£15.00"}));
    // These two keys only put 15 in the amount field for the screenshot. typeAndAdd empties the
    // field before it types the next amount, so they never become a payment.
    QTest::mouseClick(screen->keypad()->key("key1"), Qt::LeftButton);
    QTest::mouseClick(screen->keypad()->key("key5"), Qt::LeftButton);
    saveScreenshot(screen->window(), "payment_split_in_progress");

    // Card is still the chosen method, so its entry grows to 20 + 22.50 = 42.50. With 30 in cash
    // that makes 72.50 on a sale of 65, 7.50 too much, which is why the scripted answer carries a
    // balance of -7.5.
    typeAndAdd(screen, "22.5");
    ScriptedReply slow = ScriptedReply::json(200, resultReply(postedBundle(-7.5)));
    // The delay keeps the checkout in flight long enough to see the busy panel and to try leaving.
    // With an immediate answer both checks could come too late.
    slow.delay = std::chrono::milliseconds(400);
    apiServer.on("POST", "/sales/v3", slow);
    QTest::mouseClick(screen->keypad()->key("keyPay"), Qt::LeftButton);
    // A card entry asks first, with the cards' sum.
    QPointer<QWidget> confirmation = QApplication::activeModalWidget();
    ASSERT_TRUE(waitUntil([&] {
        // The cast turns any other modal window into null, so the wait ends only when the card
        // confirmation itself is open.
        confirmation = qobject_cast<CardPaymentConfirmationAlertDailog *>(QApplication::activeModalWidget());
        return confirmation != nullptr;
    }));
    EXPECT_EQ(dialogText(confirmation, "amount"), "£42.50");
    QTest::mouseClick(button(confirmation, "proceed"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->isShowingBusyPanel(); }));
    EXPECT_FALSE(screen->backArrow()->isEnabled());
    // Called directly, because the disabled back arrow would swallow a click and the refusal
    // itself would go untested. The two pages are the navigator's starting page and this screen.
    screen->leave();
    EXPECT_EQ(navigator->pages().size(), 2) << "the screen stays while the checkout is in flight";

    ASSERT_TRUE(waitUntil([&] { return ShowPrintDialog::openDialog() != nullptr; }));
    QPointer<CustomAlertDialog> dialog = ShowPrintDialog::openDialog();
    EXPECT_FALSE(screen->isShowingBusyPanel());
    EXPECT_EQ(dialogText(dialog, "title"), "Sales Created");
    EXPECT_EQ(dialogText(dialog, "message"), "Sales created successfully, You can print invoice");
    // The change comes from the negative balance in the server's answer: -7.5 is shown as £7.50.
    EXPECT_EQ(dialogText(dialog, "changeDue"), "Change Due: £7.50");
    EXPECT_EQ(button(dialog, "printLabel"), nullptr);
    ASSERT_NE(button(dialog, "openDrawer"), nullptr);
    const Json posted = postedCart("/sales/v3");
    EXPECT_EQ(posted["paymentMethods"], Json({{"Cash", 30}, {"Card", 42.5}}));
    saveScreenshot(dialog, "payment_print_dialog");

    QTest::mouseClick(button(dialog, "printInvoice"), Qt::LeftButton);
    // The caption changes and Cancel is disabled during the click itself, before any byte is sent,
    // so both can be checked without waiting.
    EXPECT_EQ(button(dialog, "printInvoice")->text(), "Printing...");
    EXPECT_FALSE(button(dialog, "cancel")->isEnabled());
    ASSERT_TRUE(printer.waitForConnections(1));
    const QByteArray receipt = printer.connections().front();
    // The drawer pulses for both pins are part of the receipt's own data, so printing the invoice
    // opens the drawer without a second job.
    EXPECT_TRUE(receipt.contains(QByteArray("\x1b\x70\x30", 3))) << "drawer pin 2";
    EXPECT_TRUE(receipt.contains(QByteArray("\x1b\x70\x31", 3))) << "drawer pin 5";
    ASSERT_TRUE(waitUntil([&] { return button(dialog, "cancel")->isEnabled(); }));
    EXPECT_EQ(button(dialog, "printInvoice")->text(), "Print Invoice");
    QTest::mouseClick(button(dialog, "openDrawer"), Qt::LeftButton);
    // The drawer button sends a separate job on a new connection: a printer reset followed by one
    // pulse for each pin, and no receipt.
    ASSERT_TRUE(printer.waitForConnections(2));
    EXPECT_TRUE(
        printer.connections().at(1).contains(QByteArray("\x1b\x40\x1b\x70\x30\x33\x30\x1b\x70\x31\x33\x30", 12)));
    EXPECT_TRUE(toasts.messages().contains("Sales Completed Successfully"));

    QTest::mouseClick(button(dialog, "cancel"), Qt::LeftButton);
    // Closing the dialog is what empties the cart, and it happens after the click returns, so the
    // test waits for it. Payments and customer are dropped too, so that the next sale starts with
    // neither.
    ASSERT_TRUE(waitUntil([&] { return cart(CartType::sales).items.isEmpty(); }));
    EXPECT_TRUE(cart(CartType::sales).paymentMethods.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return !session->customer().has_value(); }));
    // The bloc's stored answer has to be cleared with the dialog. A result left in the stream
    // could open the print dialog again.
    EXPECT_FALSE(screen->bloc().salesModelAPIStream().value().has_value());
    EXPECT_EQ(navigator->pages().size(), 2) << "the sale stays on the payment screen";
    EXPECT_EQ(screen->totals()->rows(), QStringList({"Net Total", "£0.00", "Amount Due", "£0.00"}));
}

TEST_F(PaymentScreenTest, APdfReceiptPrinterOpensTheDocumentInTheBrowserAndPrintsNothing)
{
    RecordingUrlOpener opener;
    // The terminal is copied, changed and handed back through updateTerminal; the dialog then
    // picks the way to print by the printer type it finds in the session.
    TerminalModel terminal = *session->terminal();
    terminal.receiptPrinterType = QStringLiteral("pdf");
    session->updateTerminal(terminal);
    // A sale opens its invoice by the invoice's id and a return opens the return document by the
    // return's id. The bundle posted below carries both, so the flow alone decides which is used.
    const QList<QPair<CartType, QString>> cases = {{CartType::sales, "invoice/print/byId/inv-1"},
                                                   {CartType::sales_return, "invoice/print/return/byId/ret-1"}};
    for (const auto &[cartType, path] : cases) {
        SCOPED_TRACE(enumName(cartType).toStdString());
        opener.opened.clear();
        putLine(cartType, "p1", 1, 10,
                cartType == CartType::sales_return ? CartItemType::returnItem : CartItemType::sale);
        // The bloc is declared before the task because the dialog's coroutine works with a pointer
        // to it, and it must live until runTask has finished that coroutine.
        CartPaymentBloc bloc;
        // The coroutine starts with the call and pauses while the dialog waits for an answer.
        // Keeping the task instead of awaiting it leaves the test free to click; awaiting it here
        // would block for good.
        QCoro::Task<void> shown =
            ShowPrintDialog::showPrintDialog(session.get(), cartBloc.get(), &bloc, cartType, nullptr,
                                             SalesModelAPI::fromJson(postedBundle(0, 0)), nullptr);
        ASSERT_TRUE(waitUntil([&] { return ShowPrintDialog::openDialog() != nullptr; }));
        QPointer<CustomAlertDialog> dialog = ShowPrintDialog::openDialog();
        QTest::mouseClick(button(dialog, "printInvoice"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !opener.opened.isEmpty(); })) << toasts.messages().join(" | ").toStdString();
        ASSERT_EQ(opener.opened.size(), 1);
        const QUrl opened(opener.opened.first());
        EXPECT_TRUE(opened.path().endsWith(path)) << opened.path().toStdString();
        EXPECT_TRUE(QUrlQuery(opened).hasQueryItem("authorization"));
        // Cancel is disabled while the document is being opened, and a click on a disabled button
        // does nothing, so the dialog would stay open and runTask would not finish.
        ASSERT_TRUE(waitUntil([&] { return button(dialog, "cancel")->isEnabled(); }));
        QTest::mouseClick(button(dialog, "cancel"), Qt::LeftButton);
        runTask(std::move(shown));
    }
    // A return answer without its return document names the fault and opens nothing.
    opener.opened.clear();
    // The wait below ends at the first toast, so messages from the loop have to be cleared or it
    // would end at once on an old one.
    toasts.clear();
    putLine(CartType::sales_return, "p1", 1, 10, CartItemType::returnItem);
    CartPaymentBloc bloc;
    QCoro::Task<void> shown =
        ShowPrintDialog::showPrintDialog(session.get(), cartBloc.get(), &bloc, CartType::sales_return, nullptr,
                                         SalesModelAPI::fromJson(postedBundle(0)), nullptr);
    ASSERT_TRUE(waitUntil([&] { return ShowPrintDialog::openDialog() != nullptr; }));
    QTest::mouseClick(button(ShowPrintDialog::openDialog(), "printInvoice"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !toasts.messages().isEmpty(); }));
    EXPECT_TRUE(toasts.messages().last().contains("return document")) << toasts.messages().last().toStdString();
    EXPECT_TRUE(opener.opened.isEmpty());
    ShowPrintDialog::openDialog()->closeWithoutValue();
    runTask(std::move(shown));
    // Covers the whole test: neither the two opened documents nor the failed one made a
    // connection.
    EXPECT_TRUE(printer.connections().isEmpty()) << "nothing reached the receipt printer";
}

TEST_F(PaymentScreenTest, TheReserveQuestionGoesWithItsScreen)
{
    putLine(CartType::sales, "p1", 1, 10);
    setPayments(CartType::sales, {{"Cash", 5}});
    CartPaymentScreen *screen = openPaymentScreen(CartType::sales);
    // 5 paid on 10 leaves a balance, so Pay asks about a reserve instead of posting.
    QTest::mouseClick(screen->keypad()->key("keyPay"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return ShowReserveDialog::openDialog() != nullptr; }));
    QPointer<CustomAlertDialog> reserve = ShowReserveDialog::openDialog();
    // A redirect tears the screen down while the question is open: it closes unanswered and nothing is posted.
    delete screen;
    // A closing dialog may be hidden first and deleted later. The QPointer turns null on deletion,
    // so either state counts as closed and the pointer can be read at any time.
    ASSERT_TRUE(waitUntil([&] { return reserve.isNull() || !reserve->isVisible(); }));
    EXPECT_TRUE(waitUntil([] { return ShowReserveDialog::openDialog().isNull(); }));
    // That something doesn't happen can't be waited for, so 200 ms are given in which a wrongly
    // sent post would show up. The cart must keep its line, since the sale was neither paid nor
    // reserved.
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(requestsTo("/sales/v3").isEmpty());
    EXPECT_EQ(cart(CartType::sales).items.size(), 1);
}

TEST_F(PaymentScreenTest, AWalkInSaleClosedWhilePrintingGoesBackToTheCustomerPage)
{
    // Two bare pages are enough to tell where the flow ends up. The last argument is the redirect
    // rule; it returns no value, so no navigation is diverted.
    AppRouter router({RouteEntry{paths::terminalCustomer, [](const RouteMatch &) { return new QWidget; }},
                      RouteEntry{paths::customerGuest, [](const RouteMatch &) { return new QWidget; }}},
                     [](const QString &) { return std::optional<QString>(); });
    // Starting on the guest page makes the later location check meaningful: the router has to have
    // moved to reach the customer page.
    router.go(paths::customerGuest);
    context.router = &router;
    Json customer = loadModelJson("customer.json");
    customer["_id"] = "c1";
    runTask(session->setupCustomer(CustomerModel::fromJson(customer)));
    putLine(CartType::guest_sales, "p1", 1, 10);
    // Paid in full and in cash, so neither the reserve question nor the card confirmation comes
    // between Pay and the print dialog.
    setPayments(CartType::guest_sales, {{"Cash", 10}});
    apiServer.on("POST", "/sales/v3", ScriptedReply::json(200, resultReply(postedBundle(0))));
    CartPaymentScreen *screen = openPaymentScreen(CartType::guest_sales);
    QTest::mouseClick(screen->keypad()->key("keyPay"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return ShowPrintDialog::openDialog() != nullptr; }));
    QPointer<CustomAlertDialog> dialog = ShowPrintDialog::openDialog();
    EXPECT_EQ(dialogText(dialog, "title"), "Guest sales Created");
    EXPECT_EQ(dialog->findChild<QLabel *>("changeDue"), nullptr) << "no change line at a balance of 0";
    QTest::mouseClick(button(dialog, "printInvoice"), Qt::LeftButton);
    ASSERT_EQ(button(dialog, "printInvoice")->text(), "Printing...");
    // The close control works while the receipt prints.
    QTest::mouseClick(dialog->findChild<QAbstractButton *>("closeButton"), Qt::LeftButton);
    // Unlike Cancel, the close control is not held back by printing. A guest sale then leaves for
    // the customer page, whereas an ordinary sale stays on the payment screen.
    ASSERT_TRUE(waitUntil([&] { return router.location() == paths::terminalCustomer; }));
    EXPECT_TRUE(cart(CartType::guest_sales).items.isEmpty());
    EXPECT_FALSE(session->customer().has_value());
    // Checked last on purpose: the dialog has gone by now, and the print job has to finish without
    // it.
    ASSERT_TRUE(printer.waitForConnections(1)) << "the receipt still reaches the printer";
}

TEST_F(PaymentScreenTest, EveryFlowsPrintDialogHasItsTitleMessageAndButtons)
{
    // What one flow's print dialog must show. `label` and `drawer` say whether that button exists
    // at all, not whether it is enabled.
    struct Layout
    {
        CartType cartType;
        QString title;
        QString message;
        bool label;
        bool drawer;
    };
    // In this table the label button goes with the flows that bring goods in: the two sales
    // returns, the two purchases and the buyback. Every flow but the buyback has the drawer
    // button. Saleback is left out because it opens no print dialog.
    const QList<Layout> layouts = {
        {CartType::guest_sales, "Guest sales Created", "Guest sales created successfully, You can print invoice", false,
         true},
        {CartType::guest_sales_return, "Guest Sales Returned",
         "Guest sales returned successfully, You can print the invoice", true, true},
        {CartType::sales, "Sales Created", "Sales created successfully, You can print invoice", false, true},
        {CartType::sales_return, "Sales Returned", "Sales returned successfully, You can print the invoice", true,
         true},
        {CartType::customer_purchase, "Purchase Created",
         "Purchase created successfully, You can print invoice and label", true, true},
        {CartType::customer_purchase_return, "Purchase Returned",
         "Purchase returned successfully, You can print the invoice", false, true},
        {CartType::purchase, "Purchase Created", "Purchase created successfully, You can print invoice and label", true,
         true},
        {CartType::purchase_return, "Purchase Returned", "Purchase returned successfully, You can print the invoice",
         false, true},
        {CartType::buyback, "Buyback Created", "Buyback created successfully, You can print invoice and label", true,
         false},
        {CartType::job, "Service completed", "Service completed successfully, You can print invoice", false, true},
    };
    for (const Layout &layout : layouts) {
        SCOPED_TRACE(enumName(layout.cartType).toStdString());
        CartPaymentBloc bloc;
        QCoro::Task<void> showing =
            ShowPrintDialog::showPrintDialog(session.get(), cartBloc.get(), &bloc, layout.cartType, nullptr,
                                             SalesModelAPI::fromJson(postedBundle(0, 0)), nullptr);
        ASSERT_TRUE(waitUntil([&] { return ShowPrintDialog::openDialog() != nullptr; }));
        QPointer<CustomAlertDialog> dialog = ShowPrintDialog::openDialog();
        EXPECT_EQ(dialogText(dialog, "title"), layout.title);
        EXPECT_EQ(dialogText(dialog, "message"), layout.message);
        EXPECT_NE(button(dialog, "cancel"), nullptr);
        EXPECT_NE(button(dialog, "printInvoice"), nullptr);
        // Compares presence with the expected flag, so a surplus button fails the row as much as a
        // missing one.
        EXPECT_EQ(button(dialog, "printLabel") != nullptr, layout.label);
        EXPECT_EQ(button(dialog, "openDrawer") != nullptr, layout.drawer);
        QTest::mouseClick(button(dialog, "cancel"), Qt::LeftButton);
        // The dialog has to be gone before the next row. Otherwise openDialog() would return this
        // one at once and the next titles would be checked against it.
        runTask(std::move(showing));
        EXPECT_FALSE(bloc.salesModelAPIStream().value().has_value()) << "the result does not open it again";
    }
}

TEST_F(PaymentScreenTest, ThePrintDialogsCloseMarkIsDrawnCentredInsideItsBox)
{
    CartPaymentBloc bloc;
    QCoro::Task<void> showing =
        ShowPrintDialog::showPrintDialog(session.get(), cartBloc.get(), &bloc, CartType::sales, navigator.get(),
                                         SalesModelAPI::fromJson(postedBundle(-7.5)), nullptr);
    // An open dialog isn't enough here: the positions and the drawing below need it laid out and
    // visible.
    ASSERT_TRUE(waitUntil([&] { return ShowPrintDialog::openDialog() && ShowPrintDialog::openDialog()->isVisible(); }));
    QPointer<CustomAlertDialog> dialog = ShowPrintDialog::openDialog();
    EXPECT_FALSE(saveScreenshot(dialog, "payment_print_dialog_close_mark").isEmpty());
    auto *mark = dialog->findChild<QAbstractButton *>("closeButton");
    ASSERT_NE(mark, nullptr);
    // The box sits in the dialog's top right corner, inside the dialog.
    const QRect box(mark->mapTo(dialog, QPoint(0, 0)), mark->size());
    EXPECT_TRUE(dialog->rect().contains(box));
    EXPECT_GT(box.left(), dialog->width() / 2);
    EXPECT_LT(box.top(), dialog->height() / 4);
    // The cross, drawn at three times the size as on a high-density screen: every dark pixel clear of the box's
    // border, and centred in it.
    QPixmap drawn(mark->size() * 3);
    // A ratio of 3 makes the painter work in the widget's normal units while filling three pixels
    // for each, so the 12 pixel margin below is 4 units of the box.
    drawn.setDevicePixelRatio(3);
    drawn.fill(Qt::transparent);
    mark->render(&drawn);
    const QImage image = drawn.toImage();
    QRect ink;
    // Grows one rectangle around all dark pixels. An unpainted transparent pixel reads as black
    // and would count as ink, so the button has to paint its whole box light for the margin check
    // to hold.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty()) << "a mark is drawn";
    EXPECT_TRUE(image.rect().adjusted(12, 12, -12, -12).contains(ink))
        << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    // right() and bottom() of a QRect are the last pixel inside it, so the middle of an image n
    // pixels wide is (n - 1) / 2, for example 44.5 for 90. The tolerance of 2 pixels is less than
    // one unit at this scale.
    EXPECT_NEAR((ink.left() + ink.right()) / 2.0, (image.width() - 1) / 2.0, 2.0);
    EXPECT_NEAR((ink.top() + ink.bottom()) / 2.0, (image.height() - 1) / 2.0, 2.0);
    EXPECT_GE(ink.width(), 24) << "a cross, not a dot";
    QTest::mouseClick(mark, Qt::LeftButton);
    runTask(std::move(showing));
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
}

TEST_F(PaymentScreenTest, TwoQuickPressesOfPayPostOnce)
{
    putLine(CartType::sales, "p1", 1, 10);
    setPayments(CartType::sales, {{"Cash", 10}});
    ScriptedReply slow = ScriptedReply::json(200, resultReply(postedBundle(0)));
    // Holds the first post open while the second press arrives. That press must be turned away
    // with a toast and must not reach the server.
    slow.delay = std::chrono::milliseconds(400);
    apiServer.on("POST", "/sales/v3", slow);
    CartPaymentScreen *screen = openPaymentScreen(CartType::sales);
    QPushButton *pay = screen->keypad()->key("keyPay");
    QTest::mouseClick(pay, Qt::LeftButton);
    QTest::mouseClick(pay, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return ShowPrintDialog::openDialog() != nullptr; }));
    EXPECT_EQ(requestsTo("/sales/v3").size(), 1);
    EXPECT_TRUE(toasts.messages().contains("A payment is already being processed. Please wait."));
    ShowPrintDialog::openDialog()->closeWithoutValue();
    // The emptying of the cart runs after the dialog closes; waiting for it keeps that work from
    // running on into the tear-down.
    ASSERT_TRUE(waitUntil([&] { return cart(CartType::sales).items.isEmpty(); }));
}

TEST_F(PaymentScreenTest, AReturnShowsItsChangeFromTheReturnDocumentAndBackZeroesItsDiscountAndFee)
{
    putLine(CartType::sales_return, "p1", 1, 10, CartItemType::returnItem);
    setPayments(CartType::sales_return, {{"Cash", 10}});
    // The two balances differ so that the source of the change can be told: the invoice's 3 would
    // give no change, and the return's -2.5 gives the £2.50 expected below.
    apiServer.on("POST", "/sales/return/v4", ScriptedReply::json(200, resultReply(postedBundle(3, -2.5))));
    CartPaymentScreen *screen = openPaymentScreen(CartType::sales_return);
    QTest::mouseClick(screen->keypad()->key("keyPay"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return ShowPrintDialog::openDialog() != nullptr; }));
    QPointer<CustomAlertDialog> dialog = ShowPrintDialog::openDialog();
    EXPECT_EQ(dialogText(dialog, "title"), "Sales Returned");
    EXPECT_EQ(dialogText(dialog, "changeDue"), "Change Due: £2.50");
    EXPECT_NE(button(dialog, "printLabel"), nullptr);
    QTest::mouseClick(button(dialog, "cancel"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return cart(CartType::sales_return).items.isEmpty(); }));

    // The finished return emptied the cart while the screen stayed open, so a new line is needed
    // to have something for Back to act on.
    putLine(CartType::sales_return, "p1", 1, 10, CartItemType::returnItem);
    QTest::mouseClick(screen->keypad()->key("keyBack"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return navigator->pages().size() == 1; }));
    // Back leaves exactly two entries, the discount first and the fee second. The list is copied,
    // so the checks don't depend on the cart staying unchanged.
    const QList<FeeOrDiscountModel> entries = cart(CartType::sales_return).feeOrDiscount;
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].discountType, DiscountFeeType::discount);
    EXPECT_EQ(entries[1].discountType, DiscountFeeType::fee);
    EXPECT_EQ(entries[0].amount, 0);
    EXPECT_EQ(entries[1].amountType, DiscountFeeAmountType::fixed);

    // Back in a sale leaves its cart as it was.
    putLine(CartType::sales, "p1", 1, 10);
    // The whole cart is compared as JSON, so any field that Back might touch in a sale would show,
    // not just the discount and the fee.
    const Json before = cart(CartType::sales).toJson();
    CartPaymentScreen *sale = openPaymentScreen(CartType::sales);
    QTest::mouseClick(sale->keypad()->key("keyBack"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return navigator->pages().size() == 1; }));
    EXPECT_EQ(cart(CartType::sales).toJson(), before);
}

TEST_F(PaymentScreenTest, APartPaidSaleOffersAReserveThatPostsWithItsCoupons)
{
    putLine(CartType::sales, "p1", 1, 10);
    // The offer takes 2 off the order, so 8 is due and the 5 paid below is only a part. It applies
    // through a coupon code, which is why the code has to be entered as well.
    cartBloc->addAppliedOffer(storeOffer("o-order", {{"type", "fixed_amount"},
                                                     {"value", 2},
                                                     {"target", {{"scope", "order"}}},
                                                     {"couponCodesData", {{{"code", "SAVE2"}}}}}));
    // The call returns a function that takes the codes. The code is entered in small letters while
    // the offer holds "SAVE2", so the match must ignore case; the post further down carries it as
    // entered.
    cartBloc->changeAppliedCouponCodes()({"save2"});
    setPayments(CartType::sales, {{"Cash", 5}});
    apiServer.on("POST", "/sales/v3", ScriptedReply::json(200, resultReply(postedBundle(5))));
    CartPaymentScreen *screen = openPaymentScreen(CartType::sales);
    QTest::mouseClick(screen->keypad()->key("keyPay"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return ShowReserveDialog::openDialog() != nullptr; }));
    QPointer<CustomAlertDialog> reserve = ShowReserveDialog::openDialog();
    EXPECT_EQ(dialogText(reserve, "title"), "Yes, Reserve");
    EXPECT_EQ(dialogText(reserve, "message"), "Are you sure you want to put this sale on reserve ?");
    EXPECT_FALSE(screen->isShowingBusyPanel());
    QTest::mouseClick(button(reserve, "cancel"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return ShowReserveDialog::openDialog().isNull(); }));
    // Cancelling leaves no request and no pending reserve in the bloc, so the next press of Pay
    // asks the question afresh.
    EXPECT_TRUE(apiServer.requests().isEmpty());
    EXPECT_FALSE(screen->bloc().reserveCartStream().value().has_value());

    QTest::mouseClick(screen->keypad()->key("keyPay"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return ShowReserveDialog::openDialog() != nullptr; }));
    reserve = ShowReserveDialog::openDialog();
    QTest::mouseClick(button(reserve, "confirmReserve"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return ShowPrintDialog::openDialog() != nullptr; }));
    EXPECT_EQ(dialogText(ShowPrintDialog::openDialog(), "title"), "Sales Created");
    const Json posted = postedCart("/sales/v3");
    EXPECT_EQ(posted["paymentMethods"], Json({{"Cash", 5}}));
    // The reserve records the sale's offer and coupon as the direct checkout would.
    EXPECT_EQ(posted["couponCodes"], Json({"save2"}));
    ASSERT_EQ(posted["appliedOffers"].size(), 1u);
    EXPECT_EQ(posted["appliedOffers"][0]["id"], "o-order");
    ShowPrintDialog::openDialog()->closeWithoutValue();
    ASSERT_TRUE(waitUntil([&] { return cart(CartType::sales).items.isEmpty(); }));

    // A balance below the smallest unit hands nothing back: no change line.
    putLine(CartType::sales, "p1", 1, 10);
    // A bloc of its own keeps this directly opened dialog apart from the screen, whose bloc is
    // still alive at this point.
    CartPaymentBloc changeBloc;
    QCoro::Task<void> small =
        ShowPrintDialog::showPrintDialog(session.get(), cartBloc.get(), &changeBloc, CartType::sales, nullptr,
                                         SalesModelAPI::fromJson(postedBundle(-0.004)), nullptr);
    ASSERT_TRUE(waitUntil([&] { return ShowPrintDialog::openDialog() != nullptr; }));
    EXPECT_EQ(ShowPrintDialog::openDialog()->findChild<QLabel *>("changeDue"), nullptr);
    ShowPrintDialog::openDialog()->closeWithoutValue();
    runTask(std::move(small));

    // A purchase paid in part asks its own question and posts to the purchase endpoint once confirmed.
    Navigator::closeScreen(screen);
    putLine(CartType::purchase, "p1", 1, 10);
    setPayments(CartType::purchase, {{"Cash", 5}});
    // The sale's post is still recorded. Clearing it leaves only what the purchase sends for the
    // checks that follow.
    apiServer.clearRequests();
    apiServer.on("POST", "/purchase", ScriptedReply::json(200, resultReply(postedBundle(5))));
    CartPaymentScreen *purchase = openPaymentScreen(CartType::purchase);
    QTest::mouseClick(purchase->keypad()->key("keyPay"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return ShowReserveDialog::openDialog() != nullptr; }));
    reserve = ShowReserveDialog::openDialog();
    EXPECT_EQ(dialogText(reserve, "title"), "Reserve Purchase");
    EXPECT_EQ(dialogText(reserve, "message"), "Do you want to payout this supplier later ?");
    EXPECT_EQ(button(reserve, "confirmReserve")->text(), "Yes, Reserve");
    QTest::mouseClick(button(reserve, "confirmReserve"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return ShowPrintDialog::openDialog() != nullptr; }));
    EXPECT_EQ(dialogText(ShowPrintDialog::openDialog(), "title"), "Purchase Created");
    EXPECT_EQ(requestsTo("/purchase").size(), 1);
    EXPECT_EQ(postedCart("/purchase")["paymentMethods"], Json({{"Cash", 5}}));
    ShowPrintDialog::openDialog()->closeWithoutValue();
    // The cart was emptied when the post was taken; the dialog's waiter resumes from the event loop.
    ASSERT_TRUE(waitUntil(
        [&] { return cart(CartType::purchase).items.isEmpty() && ShowPrintDialog::openDialog() == nullptr; }));
    Navigator::closeScreen(purchase);

    // Other flows ask no question.
    putLine(CartType::purchase, "p1", 1, 10);
    CartPaymentBloc bloc;
    // Nobody answers a dialog here, so the call can finish only if none is opened; a question
    // would keep runTask waiting.
    runTask(ShowReserveDialog::showReserveDialog(session.get(), cartBloc.get(), cart(CartType::purchase), &bloc,
                                                 CartType::customer_purchase, nullptr));
    EXPECT_EQ(ShowReserveDialog::openDialog(), nullptr);

    // Saleback pays on a screen of its own: Pay posts nothing and a result opens no dialog and empties nothing.
    putLine(CartType::saleback, "p1", 1, 10);
    apiServer.clearRequests();
    // Both entry points are called directly for saleback, the payment and the print dialog. Each
    // has to return without any effect, and the line must still be in the cart at the end.
    runTask(CartPay::pay(session.get(), cartBloc.get(), cart(CartType::saleback), &bloc, CartType::saleback, nullptr));
    runTask(ShowPrintDialog::showPrintDialog(session.get(), cartBloc.get(), &bloc, CartType::saleback, nullptr,
                                             SalesModelAPI::fromJson(postedBundle(0)), nullptr));
    EXPECT_EQ(ShowPrintDialog::openDialog(), nullptr);
    EXPECT_TRUE(apiServer.requests().isEmpty());
    EXPECT_EQ(cart(CartType::saleback).items.size(), 1);
}

} // namespace

namespace {

// On a till screen of 1280 x 720 (the terminal shell's header takes 61 of it) the whole layout shows without
// scrolling, down to the Back key, with an entry in the list and the quick amounts offered.
TEST_F(PaymentScreenTest, TheWholeLayoutFitsATillScreen)
{
    // The size is set before the screen opens, so the layout is made for the 659 pixels that
    // remain below the header.
    navigator->resize(1280, 720 - 61);
    putLine(CartType::job, "p1", 1, 66.99);
    setPayments(CartType::job, {{"Deposit (Cash)", 10}});
    CartPaymentScreen *screen = openPaymentScreen(CartType::job);
    ASSERT_TRUE(choose(screen, "Cash"));
    // 66.99 less the deposit of 10 leaves 56.99, and rounding up gives 57, 58, 60 and 100. This
    // many buttons, the tile and the chosen method make the layout as full as the test wants it
    // before measuring.
    ASSERT_EQ(screen->quickAmounts()->amountTexts(), QStringList({"£56.99", "£57.00", "£58.00", "£60.00", "£100.00"}));
    ASSERT_EQ(screen->entries()->tileTexts(), QStringList({"Deposit (Cash): £10.00"}));
    // Layout changes are applied from the event loop. Without this the Back key could still report
    // the position it had before the entries and buttons were added.
    QCoreApplication::processEvents();
    saveScreenshot(screen->window(), "payment_till_screen");
    QPushButton *back = screen->keypad()->key(QStringLiteral("keyBack"));
    // The key sits inside the keypad, so its rectangle is mapped to the screen first. contains()
    // then requires all of it, bottom edge included, to lie within the visible area.
    const QRect shown(back->mapTo(screen, QPoint(0, 0)), back->size());
    EXPECT_TRUE(screen->rect().contains(shown)) << "Back ends at " << shown.bottom() << " of " << screen->height();
}

} // namespace
