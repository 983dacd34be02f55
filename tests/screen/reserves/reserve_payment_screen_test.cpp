// The settle screens against the recording API server: what one settle posts and reads back, that a booked
// payment is never posted twice, the entry rules, the methods per kind, and the bulk screen's exact total, its
// per-invoice balances and its retry of the refused invoices only.

#include "screen/reserves/reserve_payment_screen.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/model_fixture.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/reserves/reserves_fixture.h"
#include "support/recording_url_opener.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/payment/payment_shared.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace pos::test::reserves {
namespace {

// Drives both settle screens through their widgets, as a cashier would. Opening a screen through
// the base fixture makes its answer arrive in `result`, which stays empty while the screen is
// open; true tells the opener that something was booked.
class ReservePaymentTest : public ReservesTest
{
protected:
    void SetUp() override
    {
        ReservesTest::SetUp();
        if (HasFatalFailure())
            return;
        // The counts passed to waitForMethods follow from these four: a sale offers all of them,
        // while a purchase drops every name with "Card" in it and keeps "Cash" alone. "Card
        // Deposit" is there because it has the word in its name but needs no card confirmation.
        writePaymentMethod("m1", "Cash");
        writePaymentMethod("m2", "Card");
        writePaymentMethod("m3", "Credit Card");
        writePaymentMethod("m4", "Card Deposit");
    }

    // Enters one payment by method and amount. The bulk tests pass an empty amount, since that
    // screen fills in the total itself.
    void add(ReservePaymentLayout *screen, const QString &method, const QString &amount)
    {
        screen->selectMethod(method);
        // QLineEdit::setText also works on a read-only field, so without this check the bulk
        // screen's total would be overwritten with the caller's empty text.
        if (!screen->amountField()->isReadOnly())
            screen->amountField()->setText(amount);
        QTest::mouseClick(screen->addPaymentButton(), Qt::LeftButton);
    }

    // Clicks a key by its object name. The assertion leaves this helper only, so after a missing
    // key the calling test goes on and fails at its next expectation.
    void press(ReservePaymentLayout *screen, const QString &objectName)
    {
        QPushButton *key = screen->key(objectName);
        ASSERT_NE(key, nullptr) << objectName.toStdString();
        QTest::mouseClick(key, Qt::LeftButton);
    }

    // The settled invoice as the backend sends it back; its sold line carries no batch number, as some do.
    QByteArray invoiceDetail() const
    {
        // The bundle is invoice inv-1, number 1042, whatever invoice a test settles. That lets the
        // print test tell the invoice read back from the one handed to the screen. A balance of
        // -10 is what 60 paid on 50 leaves.
        Json bundle = loadModelJson("posted_bundle.json");
        bundle["invoice"]["totalBalance"] = -10;
        bundle["sales"][0].erase("batchId");
        return resultReply(bundle);
    }

    // The "Payment added" dialog that follows a settle, left with Cancel as a cashier does.
    void cancelPaymentAdded(ReservePaymentLayout *screen)
    {
        // The dialog comes only after the settle has been answered, so it has to be waited for.
        // Clicking its button is what lets the screen close and fill `result`.
        ASSERT_TRUE(waitUntil([&] { return screen->paymentAddedDialog() != nullptr; }));
        QTest::mouseClick(screen->paymentAddedDialog()->findChild<QPushButton *>("cancel"), Qt::LeftButton);
    }

    // Settles `invoice` with 'Cash' for its balance and waits for the "Payment added" dialog.
    QPointer<CustomAlertDialog> settleToDialog(ReservePaymentScreen *screen)
    {
        open(screen);
        // The full list has to be there before a method can be selected: four for a sale, one for
        // a purchase.
        if (!waitForMethods(screen, screen->reserveType() == ReserveType::sales ? 4 : 1))
            return nullptr;
        add(screen, "Cash", QString::number(screen->invoice().totalBalance));
        screen->referenceField()->setText("R-P");
        press(screen, "keyPay");
        // The outcome is not checked here because ASSERT macros need a function that returns void.
        // On a time-out the null pointer below fails the caller's own assertion.
        waitUntil([&] { return screen->paymentAddedDialog() != nullptr; });
        return screen->paymentAddedDialog();
    }
};

// Gives an empty string for a missing dialog or label as well as for an empty label, so a test can
// expect "" without knowing whether the label was made.
QString dialogText(QWidget *dialog, const char *name)
{
    auto *label = dialog ? dialog->findChild<QLabel *>(name) : nullptr;
    return label ? label->text() : QString();
}

TEST_F(ReservePaymentTest, SettlingOnePostsTheEntriesReadsTheInvoiceBackAndReturnsTrueOnTheCustomerPage)
{
    // A small router with the page the test starts from and the one a settled sale should lead to.
    // The second argument answers nothing for any location, so no navigation is diverted.
    AppRouter router({RouteEntry{paths::terminalCustomer, [](const RouteMatch &) { return new QWidget; }},
                      RouteEntry{paths::reportsReserves, [](const RouteMatch &) { return new QWidget; }}},
                     [](const QString &) { return std::optional<QString>(); });
    // Starting on another page than the expected one makes the final check on the location prove a
    // real move.
    router.go(paths::reportsReserves);
    context.router = &router;
    // The settle is addressed by the invoice's id, the read-back by its number.
    apiServer.on("POST", "/sales/settle-due/inv-7", ScriptedReply::json(200, resultReply(Json::object())));
    apiServer.on("GET", "/invoice/detail/1007", ScriptedReply::json(200, invoiceDetail()));
    auto *screen = new ReservePaymentScreen(ReserveType::sales, reservedInvoice("inv-7", 1007, 50), context);
    open(screen);
    ASSERT_TRUE(waitForMethods(screen, 4));

    // 60 handed over for 50 due. The chip keeps the 60 as entered, the paying total stops at the
    // 50 owed, the balance falls to 0 and the other 10 is change.
    add(screen, "Cash", "60");
    screen->referenceField()->setText("R-1");
    screen->notesField()->setText("paid at the till");
    EXPECT_EQ(screen->chipTexts(), QStringList({"Cash £60.00"}));
    EXPECT_EQ(screen->totalPayingValue()->text(), "£50.00");
    EXPECT_EQ(screen->balanceValue()->text(), "£0.00");
    EXPECT_EQ(screen->changeValue()->text(), "£10.00");
    saveScreenshot(screen->window(), "reserve_payment_single");
    press(screen, "keyPay");

    ASSERT_TRUE(waitUntil([&] { return screen->paymentAddedDialog() != nullptr; }));
    const QList<RecordedRequest> settles = requestsTo("/sales/settle-due/inv-7");
    ASSERT_EQ(settles.size(), 1);
    // Compared as text, so the order of the keys and the written form of the number count too. The
    // backend gets the full 60.0 of the entry, not the 50 it covers.
    EXPECT_EQ(
        settles.front().body.toStdString(),
        R"({"terminal":"t1","staff":"st1","paymentMethods":{"Cash":60.0},"reference":"R-1","notes":"paid at the till"})");
    const QList<RecordedRequest> reads = requestsTo("/invoice/detail/1007");
    ASSERT_EQ(reads.size(), 1);
    EXPECT_EQ(reads.front().queryItems(), (QList<QPair<QString, QString>>{{"store", "s1"}}));
    EXPECT_TRUE(toasts.messages().contains("Payment added Successfully"));
    // Held weakly, because the dialog goes away once it is answered.
    QPointer<CustomAlertDialog> dialog = screen->paymentAddedDialog();
    EXPECT_EQ(dialogText(dialog, "title"), "Payment added");
    EXPECT_EQ(dialogText(dialog, "changeDue"), "Change Due: £10.00");
    EXPECT_FALSE(saveScreenshot(dialog, "reserve_payment_added_dialog").isEmpty());
    QTest::mouseClick(dialog->findChild<QPushButton *>("cancel"), Qt::LeftButton);
    // The screen answers only after the dialog is dismissed; the move to the customer page belongs
    // to the same step.
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->toBool());
    EXPECT_EQ(router.location(), paths::terminalCustomer);
}

TEST_F(ReservePaymentTest, PrintInvoicePrintsByKindAndPrinterTypeAndTheDialogStaysOpen)
{
    RecordingUrlOpener browser;
    // One row per combination of reserve kind, printer type and read-back. A row expects one
    // outcome: a receipt on the printer, an error toast or a PDF in the browser.
    struct Case
    {
        const char *name;
        ReserveType kind;
        const char *printerType;
        bool withStaff;
        const char *receiptHolds; // null: nothing reaches the printer
        const char *toast;        // null: no error
        bool opensPdf;
    };
    const Case cases[] = {
        {"sales to the network printer", ReserveType::sales, "network", true, "SALES RECEIPT", nullptr, false},
        {"sales to PDF", ReserveType::sales, "pdf", true, nullptr, nullptr, true},
        {"purchase on a PDF terminal still goes to its receipt", ReserveType::purchase, "pdf", true, nullptr,
         "Pdf printing is currently not supported for this operation !", false},
        {"purchase to the network printer", ReserveType::purchase, "network", true, "PURCHASE INVOICE", nullptr, false},
        {"no staff record in the invoice read back", ReserveType::sales, "network", false, nullptr,
         "The invoice came back without its staff member, so it can't be printed", false},
    };
    // Raised before use, so the first case is 1101. Each case thus has its own id, number and
    // scripted replies.
    int number = 1100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Toasts and opened addresses are cleared because a leftover from the case before would
        // satisfy the waits below at once.
        toasts.clear();
        browser.opened.clear();
        // The printer keeps its connections across cases, so this count marks where the new ones
        // begin: index `printed` is the first of this case.
        const qsizetype printed = printer.connections().size();
        write(QStringLiteral("Terminal/t1"), terminalDocument({{"receiptThermalPrinterPort", printer.port()},
                                                               {"labelThermalPrinterPort", printer.port()},
                                                               {"receiptPrinterType", c.printerType}}));
        // The changed settings reach the session some time after the write. Opening the screen
        // earlier could print by the previous case's printer type.
        ASSERT_TRUE(waitUntil([&] {
            return session->terminal() && session->terminal()->receiptPrinterType.value_or("") == c.printerType;
        }));
        const bool sales = c.kind == ReserveType::sales;
        const QString id = QStringLiteral("inv-%1").arg(++number);
        // The reply is unwrapped to its result so that the staff record can be taken out, then
        // wrapped again when it is scripted below.
        Json bundle = Json::parse(invoiceDetail().toStdString())["result"];
        if (!c.withStaff)
            bundle.erase("staff");
        apiServer.on("POST", (sales ? "/sales/settle-due/" : "/purchase/settle-due/") + id,
                     ScriptedReply::json(200, resultReply(Json::object())));
        apiServer.on("GET", QStringLiteral("/invoice/detail/%1").arg(number),
                     ScriptedReply::json(200, resultReply(bundle)));
        QPointer<CustomAlertDialog> dialog = settleToDialog(
            new ReservePaymentScreen(c.kind, reservedInvoice(id, number, 40, sales ? "Sales" : "Purchase"), context));
        ASSERT_NE(dialog, nullptr);
        QPushButton *print = dialog->findChild<QPushButton *>("printInvoice");
        QTest::mouseClick(print, Qt::LeftButton);
        if (c.receiptHolds) {
            // Read straight after the click, with no event loop turn between: the button changes
            // its label and "cancel" is disabled before any printing happens.
            EXPECT_EQ(print->text(), "Printing...");
            EXPECT_FALSE(dialog->findChild<QPushButton *>("cancel")->isEnabled()) << "no cancelling while it prints";
            // The wait takes a total, so one new receipt means one more than the count at the
            // start.
            ASSERT_TRUE(printer.waitForConnections(int(printed) + 1));
            const QByteArray receipt = printer.connections().at(printed);
            EXPECT_TRUE(receipt.startsWith("\x1b\x40")) << "a whole document, from the initialise command";
            EXPECT_TRUE(receipt.contains(c.receiptHolds));
            EXPECT_TRUE(receipt.contains("1042")) << "the number of the invoice read back";
            EXPECT_TRUE(receipt.contains("Settle Date")) << "printed as a settled bill";
            EXPECT_TRUE(receipt.contains("Settle Time"));
        }
        if (c.toast) {
            ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains(c.toast); }));
        }
        if (c.opensPdf) {
            ASSERT_TRUE(waitUntil([&] { return !browser.opened.isEmpty(); }));
            EXPECT_TRUE(browser.opened.front().contains("/invoice/print/byId/inv-1?")) << "the invoice read back";
        }
        // The condition is never met, so this simply runs the event loop for 100 ms. A stray
        // connection or address gets time to show up before the checks that there was none.
        waitUntil([] { return false; }, std::chrono::milliseconds(100));
        if (!c.receiptHolds) {
            EXPECT_EQ(printer.connections().size(), printed);
        }
        // Works in both directions: an address must have been opened for the PDF case and none for
        // the others.
        EXPECT_EQ(browser.opened.isEmpty(), !c.opensPdf);
        ASSERT_NE(dialog, nullptr) << "the dialog stays open after printing";
        // The button gets its label back after a failed print as well as a good one, so the
        // cashier can try again.
        EXPECT_TRUE(waitUntil([&] { return print->text() == "Print Invoice"; }));
        EXPECT_TRUE(dialog->findChild<QPushButton *>("cancel")->isEnabled());
        EXPECT_FALSE(result.has_value());
        // The drawer is tried in the first case only, where the printer is a network one. The
        // receipt took the first new connection, so the drawer command arrives on the second, at
        // index printed + 1.
        if (number == 1101) {
            QTest::mouseClick(dialog->findChild<QPushButton *>("openDrawer"), Qt::LeftButton);
            ASSERT_TRUE(printer.waitForConnections(int(printed) + 2));
            EXPECT_TRUE(printer.connections()
                            .at(printed + 1)
                            .contains(QByteArray("\x1b\x40\x1b\x70\x30\x33\x30\x1b\x70\x31\x33\x30", 12)));
            ASSERT_NE(dialog, nullptr) << "and after opening the drawer";
        }
        QTest::mouseClick(dialog->findChild<QPushButton *>("cancel"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        // True in every row, including those where printing failed: the payment was booked before
        // the dialog opened.
        EXPECT_TRUE(result->toBool());
    }
}

TEST_F(ReservePaymentTest, ThePaymentAddedDialogGoesWithItsScreenAndCannotKickTheDrawerAfterwards)
{
    AppRouter router({RouteEntry{paths::reportsReserves, [](const RouteMatch &) { return new QWidget; }}},
                     [](const QString &) { return std::optional<QString>(); });
    router.go(paths::reportsReserves);
    context.router = &router;
    apiServer.on("POST", "/sales/settle-due/inv-7", ScriptedReply::json(200, resultReply(Json::object())));
    apiServer.on("GET", "/invoice/detail/1007", ScriptedReply::json(200, invoiceDetail()));
    auto *screen = new ReservePaymentScreen(ReserveType::sales, reservedInvoice("inv-7", 1007, 50), context);
    QPointer<CustomAlertDialog> dialog = settleToDialog(screen);
    ASSERT_NE(dialog, nullptr);
    // The busy line keeps its wording when the work ends, so its text alone doesn't tell whether
    // the screen is busy.
    EXPECT_FALSE(screen->isBusy()) << "busy ends once the settle and the read-back have answered";
    EXPECT_EQ(screen->busyLine()->text(), "Settling sales due...");
    // Weak pointers to the dialog and its button, since either may be gone after the screen is
    // deleted.
    QPointer<QPushButton> drawer = dialog->findChild<QPushButton *>("openDrawer");
    const qsizetype printed = printer.connections().size();

    // The shell goes (a time-out, a log-out): the screen with it.
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    delete screen;
    EXPECT_EQ(finished.size(), 1) << "closed, unanswered";
    // The dialog may be deleted by now or only hidden and waiting for its deletion; both are
    // accepted.
    EXPECT_TRUE(!dialog || !dialog->isVisible()) << "hidden at once";
    // If the button still exists, it is clicked in the gap before the deferred deletion, when a
    // late click could still reach the printer.
    if (drawer)
        drawer->click();
    // Deleted at the next turn of the loop (the test body runs outside any).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    // Runs the event loop for 200 ms, so that a drawer command or a navigation started by mistake
    // would show in the two checks below.
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(printer.connections().size(), printed) << "no drawer kick";
    EXPECT_EQ(router.location(), paths::reportsReserves) << "nothing routes for a screen that has gone";
}

TEST_F(ReservePaymentTest, AFailedReadBackIsRetriedAloneAndTheBookedPaymentIsNeverPostedAgain)
{
    AppRouter router({RouteEntry{paths::terminalSupplier, [](const RouteMatch &) { return new QWidget; }},
                      RouteEntry{paths::reportsReserves, [](const RouteMatch &) { return new QWidget; }}},
                     [](const QString &) { return std::optional<QString>(); });
    router.go(paths::reportsReserves);
    context.router = &router;
    apiServer.on("POST", "/purchase/settle-due/inv-8", ScriptedReply::json(200, resultReply(Json::object())));
    // The first read is refused and the second succeeds, which separates a booked payment from an
    // invoice that could be read.
    apiServer.onSequence("GET", "/invoice/detail/1008",
                         {refusal("Invoice not found"), ScriptedReply::json(200, invoiceDetail())});
    auto *screen =
        new ReservePaymentScreen(ReserveType::purchase, reservedInvoice("inv-8", 1008, 40, "Purchase"), context);
    open(screen);
    ASSERT_TRUE(waitForMethods(screen, 1)) << "a purchase offers no card method";
    add(screen, "Cash", "40");
    screen->referenceField()->setText("R-2");
    press(screen, "keyPay");
    // Both conditions are needed: busy lasts until the read-back has answered too, so a settled
    // screen may still be waiting for the invoice.
    ASSERT_TRUE(waitUntil([&] { return screen->isSettled() && !screen->isBusy(); }));
    EXPECT_EQ(screen->paymentAddedDialog(), nullptr);
    // QStringList::contains compares whole entries. Joining them finds the backend's message
    // inside a longer toast as well.
    EXPECT_TRUE(toasts.messages().join("|").contains("Invoice not found")) << toasts.messages().join("|").toStdString();
    // The entries can no longer change; Pay reads the invoice again, and only that.
    EXPECT_FALSE(screen->addPaymentButton()->isEnabled());
    press(screen, "keyPay");
    ASSERT_TRUE(waitUntil([&] { return screen->paymentAddedDialog() != nullptr; }));
    // The point of the test: pressing Pay twice gives one post and two reads. A second post would
    // book the same payment again.
    EXPECT_EQ(requestsTo("/purchase/settle-due/inv-8").size(), 1);
    EXPECT_EQ(requestsTo("/invoice/detail/1008").size(), 2);
    // The dialog's own close button, as "Cancel": true, and the purchase lands on the supplier page.
    QTest::mouseClick(screen->paymentAddedDialog()->findChild<QPushButton *>("closeButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->toBool());
    EXPECT_EQ(router.location(), paths::terminalSupplier);
}

TEST_F(ReservePaymentTest, LeavingAfterABookedPaymentWhoseInvoiceCouldNotBeReadReturnsTrue)
{
    apiServer.on("POST", "/sales/settle-due/inv-9", ScriptedReply::json(200, resultReply(Json::object())));
    // Every read is refused, so the "Payment added" dialog can't open and the screen's own close
    // button is the way out.
    apiServer.on("GET", "/invoice/detail/1009", refusal("Server busy"));
    auto *screen = new ReservePaymentScreen(ReserveType::sales, reservedInvoice("inv-9", 1009, 5), context);
    open(screen);
    ASSERT_TRUE(waitForMethods(screen, 4));
    add(screen, "Cash", "5");
    screen->referenceField()->setText("R-3");
    press(screen, "keyPay");
    ASSERT_TRUE(waitUntil([&] { return screen->isSettled() && !screen->isBusy(); }));
    QTest::mouseClick(screen->findChild<QAbstractButton *>("closeButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->toBool()) << "the opener must reload: the payment was booked";
}

TEST_F(ReservePaymentTest, PayIsRefusedWithoutEntriesOrWithABlankReferenceAndAFailedSettleKeepsEverything)
{
    // One screen serves all the cases, so its entries and reference carry over from one to the
    // next.
    auto *screen = new ReservePaymentScreen(ReserveType::sales, reservedInvoice("inv-1", 1001, 50), context);
    open(screen);
    ASSERT_TRUE(waitForMethods(screen, 4));
    struct Case
    {
        const char *name;
        bool withEntry;
        const char *reference;
        const char *toast;
    };
    // The order matters: the last row leaves no entry and the reference "R-4", and the failed
    // settle after the loop starts from exactly that state.
    const Case cases[] = {
        {"no reference", true, "", "Please provide reference before settling due !"},
        {"spaces only", true, "   ", "Please provide reference before settling due !"},
        {"no entry", false, "R-4", "Please add an amount"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        // The entries are asked for again on each pass, because removing one changes the list. The
        // key of an entry is its method's name.
        while (!screen->entries().isEmpty())
            screen->removeEntry(screen->entries().begin()->first);
        if (c.withEntry)
            add(screen, "Cash", "20");
        // A reference of spaces is refused like an empty one, so it must be tested after trimming.
        screen->referenceField()->setText(c.reference);
        press(screen, "keyPay");
        ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains(c.toast); }));
    }
    // Checked once for all three cases: none of the refusals got as far as the backend.
    EXPECT_TRUE(requestsTo("/sales/settle-due/inv-1").isEmpty());

    apiServer.on("POST", "/sales/settle-due/inv-1", refusal("Reserve already completed"));
    // The reference still holds "R-4" from the last case, so an entry is all that Pay needs to
    // reach the backend.
    add(screen, "Cash", "20");
    press(screen, "keyPay");
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains("Reserve already completed"); }));
    // The toast can appear before the screen has stopped being busy, so the state is read after a
    // second wait.
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
    EXPECT_FALSE(screen->isSettled());
    // A refused settle books nothing, so entry and reference stay for another try and the screen
    // stays open without an answer.
    EXPECT_EQ(screen->chipTexts(), QStringList({"Cash £20.00"}));
    EXPECT_EQ(screen->referenceField()->text(), "R-4");
    EXPECT_FALSE(result.has_value());
}

TEST_F(ReservePaymentTest, EntriesReplaceAMethodsAmountAndTheKeysAndQuickAmountsEditTheAmountOnly)
{
    auto *screen = new ReservePaymentScreen(ReserveType::sales, reservedInvoice("inv-1", 1001, 50), context);
    open(screen);
    ASSERT_TRUE(waitForMethods(screen, 4));
    toasts.clear();
    // With neither method nor amount given, the missing method is reported first; the amount is
    // asked for once a method is selected.
    QTest::mouseClick(screen->addPaymentButton(), Qt::LeftButton);
    EXPECT_TRUE(toasts.messages().contains("Please select a payment method"));
    screen->selectMethod("Cash");
    QTest::mouseClick(screen->addPaymentButton(), Qt::LeftButton);
    EXPECT_TRUE(toasts.messages().contains("Please enter an amount"));

    // A dot in an empty field gets a zero in front. Backspace on an empty field changes nothing.
    press(screen, "keyDot");
    EXPECT_EQ(screen->amountField()->text(), "0.");
    press(screen, "keyClear");
    press(screen, "keyBackspace");
    EXPECT_EQ(screen->amountField()->text(), "");
    // A leading zero can't be repeated: "0" followed by "00" stays "0".
    press(screen, "key0");
    press(screen, "key00");
    EXPECT_EQ(screen->amountField()->text(), "0");
    press(screen, "keyClear");
    // The keys give 20, which is added for the method still selected. The 30 that follows takes
    // its place, so the chip shows £30.00 and not £50.00.
    press(screen, "key2");
    press(screen, "key0");
    QTest::mouseClick(screen->addPaymentButton(), Qt::LeftButton);
    add(screen, "Cash", "30");
    EXPECT_EQ(screen->chipTexts(), QStringList({"Cash £30.00"}));
    EXPECT_EQ(screen->selectedMethod(), "Cash");

    // The quick amounts start at the balance and only fill the field.
    QList<QPushButton *> quick = screen->findChildren<QPushButton *>("quickAmount");
    ASSERT_FALSE(quick.isEmpty());
    // 50 due less the 30 entered leaves 20 as the first suggestion.
    EXPECT_EQ(quick.front()->text(), "£20.00");
    QTest::mouseClick(quick.front(), Qt::LeftButton);
    // The click writes the bare number into the field and adds nothing: there is still one entry
    // until the add button is pressed.
    EXPECT_EQ(screen->amountField()->text(), "20.0");
    EXPECT_EQ(screen->entries().size(), 1);
    // 30 in cash and 20 by card reach the 50 due, so nothing is left to suggest. The buttons may
    // go a moment later, hence the wait.
    add(screen, "Credit Card", "20");
    EXPECT_TRUE(waitUntil([&] { return screen->findChildren<QPushButton *>("quickAmount").isEmpty(); }))
        << "no quick amounts once the entries reach the due";

    // A card entry asks to confirm the cards' sum; a deposit is no card.
    add(screen, "Card Deposit", "5");
    screen->referenceField()->setText("R-5");
    press(screen, "keyPay");
    QPointer<QWidget> confirmation;
    // The confirmation opens some time after the click, so the active modal widget is polled until
    // it is of the right class. The weak pointer covers its deletion on cancel.
    ASSERT_TRUE(waitUntil([&] {
        confirmation = qobject_cast<CardPaymentConfirmationAlertDailog *>(QApplication::activeModalWidget());
        return confirmation != nullptr;
    }));
    EXPECT_EQ(dialogText(confirmation, "amount"), "£20.00");
    QTest::mouseClick(confirmation->findChild<QPushButton *>("cancel"), Qt::LeftButton);
    // Cancelling the confirmation stops the settle before anything is posted and leaves the screen
    // open.
    EXPECT_TRUE(requestsTo("/sales/settle-due/inv-1").isEmpty());

    // Leaving with nothing booked answers false, so the opener has no reason to reload.
    press(screen, "keyBack");
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->toBool());
}

TEST_F(ReservePaymentTest, PurchaseSettlesOfferNoMethodWithCardInItsName)
{
    // The word is matched anywhere in the name and in any case, so "Credit Card" and "card" both
    // go. The methods that remain keep their order.
    EXPECT_EQ(reservePaymentMethods({"Cash", "Card", "Credit Card", "card", "Bank"}, ReserveType::purchase),
              QStringList({"Cash", "Bank"}));
    EXPECT_EQ(reservePaymentMethods({"Cash", "Card", "Credit Card"}, ReserveType::sales),
              QStringList({"Cash", "Card", "Credit Card"}));
}

TEST_F(ReservePaymentTest, WithoutALinkedTerminalTheScreenAsksToLogIn)
{
    // A copy, so the fixture's own context keeps its session for the second half of the test.
    ScreenContext noSession = context;
    noSession.session = nullptr;
    ReservePaymentScreen screen(ReserveType::sales, reservedInvoice("inv-1", 1001, 50), noSession);
    auto *text = screen.findChild<QLabel *>("loginToTerminal");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Please login in to terminal");
    // Without a session the keys are not even made, unlike below, where they exist and are hidden.
    EXPECT_EQ(screen.key("keyPay"), nullptr);

    // A terminal dropped while the screen is open (set up on another machine): only the text is left.
    auto *shown = new ReservePaymentScreen(ReserveType::sales, reservedInvoice("inv-1", 1001, 50), context);
    open(shown);
    ASSERT_TRUE(waitForMethods(shown, 4));
    // isVisibleTo asks whether the widget would show if the screen did, so the answer doesn't
    // depend on the state of the window.
    EXPECT_FALSE(shown->findChild<QLabel *>("loginToTerminal")->isVisibleTo(shown));
    EXPECT_TRUE(shown->key("keyPay")->isVisibleTo(shown));
    // Another device id on the terminal's document makes the session drop the terminal, and the
    // open screen has to follow without being opened again.
    write(QStringLiteral("Terminal/t1"), terminalDocument({{"deviceId", "machine-other"}}));
    ASSERT_TRUE(waitUntil([&] { return !session->terminal().has_value(); }));
    EXPECT_TRUE(shown->findChild<QLabel *>("loginToTerminal")->isVisibleTo(shown));
    EXPECT_FALSE(shown->key("keyPay")->isVisibleTo(shown));
    EXPECT_FALSE(shown->findChild<QWidget *>("titleBar")->isVisibleTo(shown));
}

// ---- in bulk ----

TEST_F(ReservePaymentTest, BulkSettleSendsEachInvoiceItsOwnBalanceSaysSoAndClosesWithTrue)
{
    // The settled invoices are printed at the end of this test, so the terminal needs the network
    // printer, and the session must have seen the change before the screen opens.
    write(QStringLiteral("Terminal/t1"), terminalDocument({{"receiptThermalPrinterPort", printer.port()},
                                                           {"labelThermalPrinterPort", printer.port()},
                                                           {"receiptPrinterType", "network"}}));
    ASSERT_TRUE(waitUntil(
        [&] { return session->terminal() && session->terminal()->receiptPrinterType.value_or("") == "network"; }));
    for (const char *id : {"/sales/settle-due/a", "/sales/settle-due/b", "/sales/settle-due/c"})
        apiServer.on("POST", id, ScriptedReply::json(200, resultReply(Json::object())));
    for (const char *path : {"/invoice/detail/1", "/invoice/detail/2", "/invoice/detail/3"})
        apiServer.on("GET", path, ScriptedReply::json(200, invoiceDetail()));
    auto *screen = new ReservePaymentScreenInBulk(
        ReserveType::sales, {reservedInvoice("a", 1, 10.25), reservedInvoice("b", 2, 20), reservedInvoice("c", 3, 30)},
        context);
    open(screen);
    ASSERT_TRUE(waitForMethods(screen, 4));
    // 10.25 + 20 + 30 = 60.25, filled in by the screen. The field is read-only and the editing
    // keys are off, so the amount can't drift from the invoices' total.
    EXPECT_EQ(screen->amountField()->text(), "60.25");
    EXPECT_TRUE(screen->amountField()->isReadOnly());
    for (const char *key : {"key7", "keyClear", "keyBackspace", "keyBack", "key00"})
        EXPECT_FALSE(screen->key(key)->isEnabled()) << key;
    EXPECT_TRUE(screen->key("keyPay")->isEnabled());
    EXPECT_TRUE(screen->findChildren<QPushButton *>("quickAmount").isEmpty());
    // The amounts are left empty because the field already holds the total. In a single settle two
    // methods add up; here one method pays for everything, so adding "Cash" removes "Card
    // Deposit".
    add(screen, "Card Deposit", "");
    add(screen, "Cash", "");
    EXPECT_EQ(screen->chipTexts(), QStringList({"Cash £60.25"})) << "a second method replaces the first";
    screen->referenceField()->setText("BULK-1");
    press(screen, "keyPay");
    // Said as a single settle says it, and the settled invoices can be printed before the screen closes.
    ASSERT_TRUE(waitUntil([&] { return screen->paymentAddedDialog() != nullptr; }));
    EXPECT_TRUE(toasts.messages().contains("Payment added Successfully"));
    EXPECT_FALSE(result.has_value()) << "the screen waits for the dialog";
    QPointer<CustomAlertDialog> dialog = screen->paymentAddedDialog();
    EXPECT_EQ(dialogText(dialog, "title"), "Payment added");
    EXPECT_EQ(dialogText(dialog, "changeDue"), "") << "an exact total leaves no change";
    EXPECT_FALSE(saveScreenComposite(screen, "bulk_settle_payment_added").isEmpty());
    const qsizetype printed = printer.connections().size();
    QTest::mouseClick(dialog->findChild<QPushButton *>("printInvoice"), Qt::LeftButton);
    // Three invoices, three new connections counted from `printed`.
    ASSERT_TRUE(printer.waitForConnections(int(printed) + 3)) << "one receipt per settled invoice";
    for (qsizetype i = printed; i < printed + 3; ++i)
        EXPECT_TRUE(printer.connections().at(i).contains("Settle Date"));
    // "cancel" is disabled while printing goes on, so a click before this would have no effect and
    // the screen would never answer.
    ASSERT_TRUE(waitUntil([&] { return dialog->findChild<QPushButton *>("cancel")->isEnabled(); }));
    cancelPaymentAdded(screen);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->toBool());
    // The total is split back by invoice: each is sent its own balance under the chosen method,
    // never the 60.25. The reference is the same for all.
    const QList<QPair<const char *, const char *>> expected = {{"/sales/settle-due/a", R"({"Cash":10.25})"},
                                                               {"/sales/settle-due/b", R"({"Cash":20.0})"},
                                                               {"/sales/settle-due/c", R"({"Cash":30.0})"}};
    for (const auto &[path, methods] : expected) {
        const QList<RecordedRequest> found = requestsTo(path);
        ASSERT_EQ(found.size(), 1) << path;
        const Json body = Json::parse(found.front().body.toStdString());
        EXPECT_EQ(body["paymentMethods"].dump(), methods) << path;
        EXPECT_EQ(body["reference"], "BULK-1");
    }
}

TEST_F(ReservePaymentTest, BulkSettleTakesOnlyAnExactTotalAtTheStoresPrecision)
{
    // The ids x and y are used again by every case below.
    apiServer.on("POST", "/sales/settle-due/x", ScriptedReply::json(200, resultReply(Json::object())));
    apiServer.on("POST", "/sales/settle-due/y", ScriptedReply::json(200, resultReply(Json::object())));
    struct Case
    {
        const char *name;
        QList<double> balances;
        bool withEntry;
        bool settles;
    };
    // 0.1 + 0.2 is not 0.3 in binary, but is at 2 places; 0.125 shows as 0.13, which leaves change.
    const Case cases[] = {{"a tenth and a fifth", {0.1, 0.2}, true, true},
                          {"half a penny over", {0.125}, true, false},
                          {"no entry", {0.1}, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        // Since the ids repeat, requests kept from the case before would break the check that a
        // refused case sent nothing.
        apiServer.clearRequests();
        QList<InvoiceModel> invoices;
        const char *ids[] = {"x", "y"};
        for (int i = 0; i < c.balances.size(); ++i)
            invoices.append(reservedInvoice(ids[i], 10 + i, c.balances.at(i)));
        auto *screen = new ReservePaymentScreenInBulk(ReserveType::sales, invoices, context);
        open(screen);
        ASSERT_TRUE(waitForMethods(screen, 4));
        if (c.withEntry)
            add(screen, "Cash", "");
        screen->referenceField()->setText("EXACT");
        press(screen, "keyPay");
        if (c.settles) {
            cancelPaymentAdded(screen);
            ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
            const QList<RecordedRequest> sent = requestsTo("/sales/settle-due/x");
            ASSERT_FALSE(sent.isEmpty());
            // The balance is sent as it was given, without a trace of the binary sum.
            EXPECT_EQ(Json::parse(sent.front().body.toStdString())["paymentMethods"].dump(), R"({"Cash":0.1})");
        } else {
            ASSERT_TRUE(waitUntil([&] {
                return toasts.messages().contains(
                    "Provide exact total amount to settle due in bulk, no change should be present !");
            }));
            EXPECT_TRUE(requestsTo("/sales/settle-due/x").isEmpty());
            // A refused screen stays open, so it is closed by hand before the next case opens its
            // own.
            Navigator::closeScreen(screen);
        }
    }
}

TEST_F(ReservePaymentTest, BulkSettleKeepsTheRefusedInvoiceOpenAndRetriesOnlyThatOne)
{
    apiServer.on("POST", "/sales/settle-due/a", ScriptedReply::json(200, resultReply(Json::object())));
    // Invoice b is refused once and then accepted, while a and c go through the first time. The
    // refusal in the middle also shows that the run goes on to c.
    apiServer.onSequence("POST", "/sales/settle-due/b",
                         {refusal("Invoice is locked"), ScriptedReply::json(200, resultReply(Json::object()))});
    apiServer.on("POST", "/sales/settle-due/c", ScriptedReply::json(200, resultReply(Json::object())));
    auto *screen = new ReservePaymentScreenInBulk(
        ReserveType::sales, {reservedInvoice("a", 1, 10), reservedInvoice("b", 2, 20), reservedInvoice("c", 3, 30)},
        context);
    open(screen);
    ASSERT_TRUE(waitForMethods(screen, 4));
    add(screen, "Cash", "");
    screen->referenceField()->setText("BULK-2");
    press(screen, "keyPay");
    // The screen isn't busy before Pay takes hold either, so the failures are what prove that the
    // run has ended.
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy() && !screen->failures().isEmpty(); }));
    EXPECT_FALSE(result.has_value()) << "the screen stays open";
    ASSERT_EQ(screen->pendingInvoices().size(), 1);
    EXPECT_EQ(screen->pendingInvoices().front().id, "b");
    EXPECT_TRUE(screen->failureList()->isVisible());
    EXPECT_TRUE(screen->failureList()->text().contains("Invoice #2: Invoice is locked"));
    // The amount and the entry both shrink from 60 to the 20 still open. Pay can be pressed again
    // at once, with the method and reference already in place.
    EXPECT_EQ(screen->amountField()->text(), "20.00");
    EXPECT_EQ(screen->chipTexts(), QStringList({"Cash £20.00"}));
    saveScreenshot(screen->window(), "reserve_payment_bulk_refused");

    press(screen, "keyPay");
    cancelPaymentAdded(screen);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->toBool());
    // Over both runs a and c were posted once and b twice; a second post for a or c would book its
    // payment again.
    EXPECT_EQ(requestsTo("/sales/settle-due/a").size(), 1);
    EXPECT_EQ(requestsTo("/sales/settle-due/b").size(), 2);
    EXPECT_EQ(requestsTo("/sales/settle-due/c").size(), 1);
}

TEST_F(ReservePaymentTest, LeavingTheBulkScreenAfterSomeInvoicesWereSettledAnswersTrue)
{
    apiServer.on("POST", "/sales/settle-due/a", ScriptedReply::json(200, resultReply(Json::object())));
    // Refused for good, so one invoice is settled, one stays open and the screen can't finish by
    // itself.
    apiServer.on("POST", "/sales/settle-due/b", refusal("Invoice is locked"));
    auto *screen = new ReservePaymentScreenInBulk(ReserveType::sales,
                                                  {reservedInvoice("a", 1, 10), reservedInvoice("b", 2, 20)}, context);
    open(screen);
    ASSERT_TRUE(waitForMethods(screen, 4));
    // The wording is set from the start and differs from the single screen's, which speaks of one
    // due.
    EXPECT_EQ(screen->busyLine()->text(), "Settling sales dues...");
    add(screen, "Cash", "");
    screen->referenceField()->setText("BULK-3");
    press(screen, "keyPay");
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy() && !screen->failures().isEmpty(); }));
    QTest::mouseClick(screen->findChild<QAbstractButton *>("closeButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->toBool()) << "invoice a was settled: the opener must reload";
}

// Nothing is owed at the store's precision: the reserve is closed without an entry, with an empty payment map.
TEST_F(ReservePaymentTest, AReserveThatOwesNothingSettlesWithoutAnEntry)
{
    apiServer.on("POST", "/sales/settle-due/z1", ScriptedReply::json(200, resultReply(Json::object())));
    apiServer.on("POST", "/sales/settle-due/z2", ScriptedReply::json(200, resultReply(Json::object())));
    apiServer.on("GET", "/invoice/detail/31", ScriptedReply::json(200, invoiceDetail()));
    apiServer.on("GET", "/invoice/detail/32", ScriptedReply::json(200, invoiceDetail()));
    // 0.001 is not zero, but rounds to 0.00 at two places, so both invoices count as owing nothing
    // and Pay needs no entry.
    auto *bulk = new ReservePaymentScreenInBulk(
        ReserveType::sales, {reservedInvoice("z1", 31, 0), reservedInvoice("z2", 32, 0.001)}, context);
    open(bulk);
    ASSERT_TRUE(waitForMethods(bulk, 4));
    bulk->referenceField()->setText("ZERO");
    press(bulk, "keyPay");
    cancelPaymentAdded(bulk);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->toBool());
    for (const char *path : {"/sales/settle-due/z1", "/sales/settle-due/z2"}) {
        const QList<RecordedRequest> sent = requestsTo(path);
        ASSERT_EQ(sent.size(), 1) << path;
        // An empty object and not a method with 0: nothing was paid, yet each invoice is still
        // posted so that its reserve is closed.
        EXPECT_EQ(Json::parse(sent.front().body.toStdString())["paymentMethods"].dump(), "{}") << path;
    }

    // The same invoice again on the single screen, which must follow the same rule.
    auto *single = new ReservePaymentScreen(ReserveType::sales, reservedInvoice("z1", 31, 0), context);
    open(single);
    ASSERT_TRUE(waitForMethods(single, 4));
    single->referenceField()->setText("ZERO");
    press(single, "keyPay");
    ASSERT_TRUE(waitUntil([&] { return single->paymentAddedDialog() != nullptr; }));
    const QList<RecordedRequest> sent = requestsTo("/sales/settle-due/z1");
    // The first request came from the bulk run above, as the recorded ones were not cleared, so
    // the single settle is the last of the two.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(Json::parse(sent.back().body.toStdString())["paymentMethods"].dump(), "{}");
    QTest::mouseClick(single->paymentAddedDialog()->findChild<QPushButton *>("cancel"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
}

} // namespace
} // namespace pos::test::reserves
