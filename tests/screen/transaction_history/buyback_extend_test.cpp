// The buyback extension history against the recording backend: the period each preset asks for (calendar days in
// London), the search and filters it sends, how rows read, load-more, and the reprint (the browser on a PDF terminal,
// else the receipt with this payment's figures on the loopback printer).

#include "screen/buyback_sales/buyback_fixture.h"
#include "screen/transaction_history/buyback_extend.h"
#include "screen/transaction_history/buyback_extend_data_grid.h"
#include "screen/transaction_history/buyback_extend_reprint_invoice_button.h"

#include "model/model_fixture.h"
#include "provider/authentication.h"
#include "support/escpos_decoder.h"
#include "support/recording_url_opener.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "util/date_presets.h"
#include "widget/controls/period_choice.h"
#include "widget/pickers/party_filter_button.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace pos::test::buyback {
namespace {

// These tests drive the buyback extension history through its widgets and judge it by the requests
// recorded at the loopback server and by the text its row source gives. A test registers the reply
// for /transactions/s1, opens the screen, changes a control, waits for the list to settle and then
// reads the newest request. The clock is shared state: the screen context reads this variable on
// each call, so a test moves time by assigning to it, and SetUp puts it back. The last test leaves
// the list aside and presses the reprint button on its own, first with a receipt printer and then
// with a PDF terminal.
qint64 gNow = kNow;

// Builds the time in the process's local zone, so the expected figures are London ones only while
// that zone is London. For 5 May 2026 the result is 23:00 UTC on 4 May, because summer time is in
// force.
qint64 localMs(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute)).toMSecsSinceEpoch();
}

QString queryValue(const RecordedRequest &request, const QString &key)
{
    for (const auto &[name, value] : request.queryItems()) {
        if (name == key)
            return value;
    }
    // A marker rather than an empty string, so a key sent with no value can be told from a key not
    // sent at all. Expecting "" therefore also checks that the key is there.
    return QStringLiteral("<absent>");
}

// An extension payment of pledge `number` (none: no invoice), paid `paid` with `balance` left.
Json extendTransactionJson(const QString &id, std::optional<int> number, double paid = 12.5, double balance = 12.5)
{
    Json json = loadModelJson("transaction.json");
    json["_id"] = id.toStdString();
    json["type"] = "BuyBackPurchase Extend";
    json["totalPaid"] = paid;
    json["totalBalance"] = balance;
    // 5 March falls before the clocks change, so local time equals UTC here; the row is expected
    // to read 05/03/2024 and 09:05 AM.
    json["createdOn"] = localMs(2024, 3, 5, 9, 5);
    json["paymentMethods"] = {{"Cash", paid}};
    json["staffData"] = loadModelJson("staff.json");
    json["staffData"]["name"] = "Ann Till";
    json["terminalData"] = loadModelJson("terminal.json");
    json["terminalData"]["name"] = "Front till";
    // Removed for both kinds of payment, so a customer name in a row can only come from the
    // customerData set below.
    json.erase("customer");
    if (number) {
        Json one = pledgedLineJson("l1", 10, 1.5, kNow + kDay);
        Json two = pledgedLineJson("l2", 10, 0, kNow + kDay);
        two["buyBackQuantityReturned"] = 1;
        // A fraction close to the next whole number shows whether the row cuts or rounds: cut
        // gives 2, rounding would give 3.
        two["buyBackQuantityCancelled"] = 2.9;
        Json invoice = pledgeInvoiceJson(*number, kNow - 40 * kDay, 30, 10, {one, two});
        json["invoiceData"] = invoice;
        json["customerData"] = loadModelJson("customer.json");
        json["customerData"]["name"] = "Cal Reed";
    }
    return json;
}

// The page figure in the reply is the one the next load must ask for, not the page being
// delivered: a first reply with 1 makes load-more send page=1.
QByteArray transactionsPage(const QList<Json> &transactions, int next)
{
    Json list = Json::array();
    for (const Json &transaction : transactions)
        list.push_back(transaction);
    return resultReply({{"transactions", list}, {"page", next}});
}

// Adds a movable clock and the waiting helpers to the shared buyback set-up. Tests compare
// requests only after settling, since loading runs asynchronously.
class BuyBackExtendTest : public BuybackTest
{
protected:
    void SetUp() override
    {
        BuybackTest::SetUp();
        // Without this reset, the time left by the preset cases would carry over into the next
        // test of the same process.
        gNow = kNow;
        // Assigned after the base SetUp so that it replaces whatever clock the base put there. The
        // lambda captures nothing and reads the variable at each call, so later assignments take
        // effect at once.
        context.nowMs = [] { return gNow; };
    }
    QList<RecordedRequest> sent() const { return requestsTo("/transactions/s1"); }
    BuyBackExtendTransactionHistoryHomeScreen *openHistory()
    {
        auto *home = push(new BuyBackExtendTransactionHistoryHomeScreen(*session->store(), context));
        settle(home);
        return home;
    }
    // Waits for the load to end, then runs the event loop once more so queued updates land before
    // the test looks. If nothing is loading the wait passes at once, so call it after the change
    // that starts a load.
    void settle(BuyBackExtendTransactionHistoryHomeScreen *home)
    {
        EXPECT_TRUE(waitUntil([home] { return !home->logs()->isLoading(); }));
        QCoreApplication::processEvents();
    }
    // Gives the from and to of the newest request as one pair, so both ends are compared together.
    // At least one request must have been recorded, because last() needs a non-empty list.
    std::pair<qint64, qint64> lastRange() const
    {
        // An absent key would turn into 0 through toLongLong() and so fail the comparison with any
        // of the expected times.
        const RecordedRequest last = sent().last();
        return {queryValue(last, "from").toLongLong(), queryValue(last, "to").toLongLong()};
    }
};

TEST_F(BuyBackExtendTest, ThePresetsAskForWholeCalendarDays)
{
    apiServer.on("GET", "/transactions/s1", ScriptedReply::json(200, transactionsPage({}, 1)));
    BuyBackExtendTransactionHistoryHomeScreen *home = openHistory();
    // Opening the screen must cost exactly one request; a second one would mean the set-up of the
    // controls also triggered a load.
    ASSERT_EQ(sent().size(), 1);
    const RecordedRequest first = sent().first();
    EXPECT_EQ(queryValue(first, "type"), "BuyBackPurchase Extend");
    EXPECT_EQ(queryValue(first, "searchField"), "number");
    EXPECT_EQ(queryValue(first, "page"), "0");
    EXPECT_EQ(lastRange(), std::make_pair(session->store()->createdOn, kNow)) << "All: the store's opening to now";
    EXPECT_EQ(home->presetBox()->currentText(), "All");

    // Finished periods end a millisecond before the next one starts, while the week and the year
    // so far end at the clock itself. Today is the exception: it runs to the end of the day
    // although the clock says noon. 8 March 2026 is a Sunday and belongs to the week from Monday 2
    // March, so a week starting on Sunday would fail.
    const struct
    {
        const char *name;
        qint64 now;
        int preset;
        qint64 from;
        qint64 to;
    } cases[] = {
        {"last year", localMs(2026, 7, 14, 10), 7, localMs(2025, 1, 1), localMs(2026, 1, 1) - 1},
        {"last month", localMs(2026, 3, 3, 10), 5, localMs(2026, 2, 1), localMs(2026, 3, 1) - 1},
        {"this week on a Sunday", localMs(2026, 3, 8, 18), 2, localMs(2026, 3, 2), localMs(2026, 3, 8, 18)},
        {"this year so far", localMs(2026, 6, 1, 12), 6, localMs(2026, 1, 1), localMs(2026, 6, 1, 12)},
        {"today", localMs(2026, 5, 5, 12), 0, localMs(2026, 5, 5), localMs(2026, 5, 6) - 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The clock moves before the preset is chosen, because the expected range is reckoned from
        // this case's time.
        gNow = c.now;
        home->period()->choose(c.preset);
        settle(home);
        EXPECT_EQ(home->datePreset(), c.preset);
        EXPECT_EQ(lastRange(), std::make_pair(c.from, c.to));
    }
    // One picked day, 5 May (summer time): its midnight to the millisecond before the next.
    home->period()->chooseCustomRange(QDate(2026, 5, 5), QDate(2026, 5, 5));
    settle(home);
    // A range taken from UTC days would be an hour off at both ends here.
    EXPECT_EQ(lastRange(), std::make_pair(localMs(2026, 5, 5), localMs(2026, 5, 6) - 1));
}

TEST_F(BuyBackExtendTest, TheSearchFieldIsAFifthOfTheWindowAsItIsResized)
{
    apiServer.on("GET", "/transactions/s1", ScriptedReply::json(200, transactionsPage({}, 1)));
    BuyBackExtendTransactionHistoryHomeScreen *home = openHistory();
    QWidget *window = navigator->window();
    // 1500 and 1100 give an exact fifth, 300 and 220. A fifth of 600 would be 120, yet 160 is
    // expected, so the field has a lower limit that wins in narrow windows.
    for (const auto &[width, field] : {std::pair{1500, 300}, std::pair{1100, 220}, std::pair{600, 160}}) {
        window->resize(width, 900);
        QCoreApplication::processEvents();
        EXPECT_EQ(home->searchField()->width(), field) << width;
    }
}

TEST_F(BuyBackExtendTest, SearchByEmptiesTheQueryAndUnsetsTheFilters)
{
    apiServer.on("GET", "/transactions/s1", ScriptedReply::json(200, transactionsPage({}, 1)));
    BuyBackExtendTransactionHistoryHomeScreen *home = openHistory();
    QTest::keyClicks(home->searchField(), "77");
    settle(home);
    // The newest reply settles the list; the request before it may reach the server after it.
    ASSERT_TRUE(waitUntil([&] { return sent().size() >= 3; }));
    // A request a keystroke (they may arrive in either order), each with the whole text.
    QStringList queries;
    for (const RecordedRequest &request : sent())
        queries << queryValue(request, "query");
    // Sorting takes arrival order out of the comparison. The three entries are the opening request
    // with no text and one for each key.
    queries.sort();
    EXPECT_EQ(queries, QStringList({"", "7", "77"}));
    EXPECT_EQ(home->filters().query, "77");
    Json customer = loadModelJson("customer.json");
    customer["_id"] = "c5";
    home->customerFilter()->setCustomer(CustomerModel::fromJson(customer));
    settle(home);
    EXPECT_EQ(queryValue(sent().last(), "customer"), "c5");
    home->chooseSearchBy("id");
    settle(home);
    const RecordedRequest last = sent().last();
    EXPECT_EQ(queryValue(last, "searchField"), "id");
    // The cleared values arrive as empty strings, not as the absent marker: the keys stay in the
    // request.
    EXPECT_EQ(queryValue(last, "query"), "");
    EXPECT_EQ(queryValue(last, "customer"), "");
    EXPECT_EQ(queryValue(last, "supplier"), "");
    EXPECT_FALSE(home->customerFilter()->isSet());
}

TEST_F(BuyBackExtendTest, RowsReadTheirPaymentAndPledgeAndLoadMoreDropsRepeats)
{
    // The second payment has no invoice, staff or terminal, so its row shows the dashes. It also
    // comes back in the second page as the repeat.
    Json bare = extendTransactionJson("t2", std::nullopt);
    bare.erase("staffData");
    bare.erase("terminalData");
    apiServer.onSequence("GET", "/transactions/s1",
                         {ScriptedReply::json(200, transactionsPage({extendTransactionJson("t1", 701), bare}, 1)),
                          ScriptedReply::json(200, transactionsPage({bare, extendTransactionJson("t3", 703)}, 2))});
    BuyBackExtendTransactionHistoryHomeScreen *home = openHistory();
    BuyBackExtendTransactionHistoryLogsDataGridSource *source = home->logs()->dataSource();
    ASSERT_NE(source, nullptr);
    // Attached before load-more, so the signals for the appended rows are checked as well; a wrong
    // one aborts the test.
    QAbstractItemModelTester tester(source, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QString symbol = session->store()->currencySymbol;
    EXPECT_EQ(source->text(0, "date"), "05/03/2024");
    EXPECT_EQ(source->text(0, "time"), "09:05 AM");
    EXPECT_EQ(source->text(0, "totalPaid"), symbol + " 12.50");
    EXPECT_EQ(source->text(0, "invoice"), "701");
    // Across both lines of the pledge, 1.5 remaining counts as 1, the one returned stays 1, and
    // 2.9 cancelled counts as 2.
    EXPECT_EQ(source->text(0, "buyBackQuickInfo"), "1 BuyBack, 1 SoldBack, 2 Cancelled");
    EXPECT_EQ(source->text(0, "customer"), "CAL REED");
    EXPECT_EQ(source->text(0, "staff"), "ANN TILL");
    EXPECT_EQ(source->text(0, "transaction"), "t1");
    EXPECT_EQ(source->text(1, "invoice"), "-");
    EXPECT_EQ(source->text(1, "buyBackQuickInfo"), "-");
    EXPECT_EQ(source->text(1, "staff"), "-");
    EXPECT_EQ(source->text(1, "terminal"), "-");
    saveScreenshot(navigator.get(), QStringLiteral("buyback_extend_history"));

    runTask(source->loadMore());
    ASSERT_EQ(source->rowCount(), 3) << "the first page's t2 is not shown again";
    EXPECT_EQ(source->text(2, "transaction"), "t3");
    EXPECT_EQ(queryValue(sent().last(), "page"), "1");
    EXPECT_EQ(queryValue(sent().last(), "type"), "BuyBackPurchase Extend");
}

TEST_F(BuyBackExtendTest, ReprintOpensThePdfOrPrintsThisPaymentsReceipt)
{
    const TransactionModel transaction = TransactionModel::fromJson(extendTransactionJson("t9", 709, 12.5, 12.5));
    const Json bundle =
        pledgeBundleJson(pledgeInvoiceJson(709, kNow - 40 * kDay, 30, 10, {pledgedLineJson("l1", 10, 1, kNow + kDay)}));
    apiServer.on("GET", "/invoice/detail/byId/inv-709", ScriptedReply::json(200, resultReply(bundle)));
    auto *button = push(new BuybackExtendReprintInvoiceButton(transaction, context));
    runTask(button->press());
    EXPECT_FALSE(button->isBusy());
    // The print job reaches the loopback printer over a connection, so the test waits for it
    // before decoding the bytes.
    ASSERT_TRUE(printer.waitForConnections(1)) << toasts.messages().join('|').toStdString();
    const QStringList lines = decodeEscPos(printer.connections().first());
    EXPECT_TRUE(lines.filter("Transaction ID").join('|').contains("t9")) << lines.join('\n').toStdString();
    // The 12.5 still owed is printed with a minus sign.
    EXPECT_TRUE(lines.filter("Balance").join('|').contains("-12.50")) << lines.join('\n').toStdString();

    // A PDF terminal opens the extension document and prints nothing.
    TerminalModel pdf = *session->terminal();
    pdf.receiptPrinterType = QStringLiteral("pdf");
    session->updateTerminal(pdf);
    RecordingUrlOpener opener;
    runTask(button->press());
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(opener.opened.first().contains("invoice/print/buyback-extension/byId/t9"));
    // The count still stands at the one connection of the first press.
    EXPECT_EQ(printer.connections().size(), 1);
}

} // namespace
} // namespace pos::test::buyback
