// The transaction history against the loopback backend: the type table, the filters and what each request asks,
// the presets on a fixed London clock, the row cells and the return action's routes.

#include "screen/transaction_history/transaction_history_home_screen.h"
#include "screen/transaction_history/transaction_history_logs_screen.h"
#include "screen/transaction_history/transaction_history_routes.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "route/route_paths.h"
#include "screen/invoice_reports/reports_fixture.h"
#include "support/recording_url_opener.h"
#include "support/screenshot.h"
#include "util/date_presets.h"
#include "widget/controls/period_choice.h"
#include "widget/invoice_buttons/invoice_open_button.h"
#include "widget/invoice_buttons/invoice_return_button.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

namespace pos::test::reports {
namespace {

// These tests check the transaction history at three levels: the whole screen through the requests
// it sends, the functions that turn a transaction into columns and cells, and the return button
// with the route it ends on. The fixture registers one page of three transactions, and a test that
// needs other rows registers its own reply for the same path. Screen tests change a control, wait
// for a recorded request and compare its query, while the row tests call the functions directly
// with no server. Times are built in the process's local zone, which must be London for the
// expected milliseconds to match.
qint64 londonMs(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime).toMSecsSinceEpoch();
}

// Builds a transaction without naming an invoice; tests add invoiceData or invoiceReturnData where
// a row needs them.
Json transactionJson(const QString &id, const QString &type)
{
    Json transaction = loadModelJson("transaction.json");
    transaction["_id"] = id.toStdString();
    transaction["type"] = type.toStdString();
    // This is 5 March 2024, 15:07:30 UTC. London is on UTC that day, so the cells read 05/03/2024
    // and 03:07 PM.
    transaction["createdOn"] = 1709651250000;
    // Paid is text and the balance is a number, so parsing has to accept both forms; the cells are
    // expected as 12.50 and 3.00.
    transaction["totalPaid"] = "12.5";
    transaction["totalBalance"] = 3;
    transaction["staffData"] = loadModelJson("staff.json");
    transaction["staffData"]["name"] = "Ann Till";
    return transaction;
}

// The quantities are doubles so that tests can pass fractions and see how they are cut.
Json purchaseLine(double remaining, double returned, double cancelled)
{
    Json line = loadModelJson("purchase.json");
    line["buyBackQuantityRemaining"] = remaining;
    line["buyBackQuantityReturned"] = returned;
    line["buyBackQuantityCancelled"] = cancelled;
    return line;
}

// Finds the column by key and reads the cell at the same index, so it relies on the row and the
// column list having been built from the same filters in the same order.
QString cell(const GridRow &row, const QList<GridColumn> &columns, const char *key)
{
    for (int i = 0; i < columns.size(); ++i) {
        // A row shorter than the columns gives an empty string here, because value() returns a
        // default past the end.
        if (columns.at(i).key == QLatin1String(key))
            return row.cells.value(i);
    }
    // Keeps "this column is not shown" apart from "the cell is empty", which the tests expect in
    // different places.
    return QStringLiteral("<no column>");
}

// Supplies the default page of transactions and the means to count list requests. Tests may
// register another reply for the path after SetUp.
class TransactionHistoryTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // A failed assertion in the base SetUp only leaves that function, so without this check
        // the set-up would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        // The rows cover three shapes: a return with both its invoice and its return document, a
        // buyback extension with an invoice only, and a manual credit with neither.
        apiServer.on(QStringLiteral("GET"), QStringLiteral("/transactions/s1"),
                     ScriptedReply::json(
                         200, pageReply("transactions",
                                        {[] {
                                             Json returned = transactionJson("tx1", "SalesReturn");
                                             returned["invoiceData"] = invoiceJson("i1", 41);
                                             returned["invoiceReturnData"] = returnJson("r9", 9, "SalesReturn", 41);
                                             return returned;
                                         }(),
                                         [] {
                                             Json extended = transactionJson("tx2", "BuyBackPurchase Extend");
                                             extended["invoiceData"] = invoiceJson("i2", 42, "BuyBackPurchase");
                                             return extended;
                                         }(),
                                         transactionJson("tx3", "Manual Credit")},
                                        1)));
    }
    QList<RecordedRequest> listRequests() const { return requestsTo(QStringLiteral("/transactions/s1")); }
    // The count covers the whole test so far, not the requests since the last call, and more than
    // that number also passes. Callers must therefore count up themselves.
    bool waitForRequests(qsizetype count)
    {
        return waitUntil([&] { return listRequests().size() >= count; });
    }
};

TEST_F(TransactionHistoryTest, TheTypeDropDownSendsTheTypeOfEachIndex)
{
    QStringList labels;
    for (const auto &entry : TransactionHistoryHomeScreen::typeEntries())
        labels.append(entry.label);
    // The position in the list is not the type index: All stands first in the drop-down, yet its
    // type is found under index 8 below, and index 0 is Sales.
    EXPECT_EQ(labels.first(), QStringLiteral("All"));
    EXPECT_EQ(labels.indexOf("Buy Back Collect Advance"), 16) << "the four last entries come after it";
    // Position 16 plus the four entries after it makes 21 entries in all.
    EXPECT_EQ(labels.size(), 21);
    // The last two cases lie outside the table, one past the end and one below zero. Both fall
    // back to Sales, not to all.
    const std::pair<int, const char *> sent[] = {
        {8, "all"},
        {0, "Sales"},
        {1, "Sales Due Settle"},
        {2, "SalesReturn"},
        {13, "PurchaseCustomer"},
        {9, "BuyBackPurchase Collect Advance"},
        {10, "BuyBackPurchase Extend"},
        {7, "BuyBackSales"},
        {20, "Service Cancelled"},
        {21, "Sales"},
        {-1, "Sales"},
    };
    for (const auto &[index, type] : sent)
        EXPECT_EQ(TransactionHistoryHomeScreen::typeOf(index), QString::fromLatin1(type)) << index;
}

TEST_F(TransactionHistoryTest, FromTheBuybackExtensionsTileTheCustomersExtensionsSinceTheStoreOpened)
{
    CustomerModel customer = CustomerModel::fromJson(loadModelJson("customer.json"));
    customer.id = QStringLiteral("c7");
    customer.name = QStringLiteral("CAL REED");
    // Index 10 selects the extension type, and the last argument asks for the back button. Type
    // and customer are given at construction so that the very first request already carries them.
    TransactionHistoryHomeScreen history(store, context, 10, customer, std::nullopt, true);
    history.resize(1400, 800);
    history.show();
    // The data set stays null until the first reply has been turned into rows, so it serves as the
    // sign that loading is done.
    ASSERT_TRUE(waitUntil([&] { return history.grid()->dataSet() != nullptr; }));
    QAbstractItemModelTester tester(history.grid()->dataSet(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_NE(history.backButton(), nullptr);
    EXPECT_EQ(history.typeBox()->currentText(), QStringLiteral("Buy Back Extend"));
    EXPECT_EQ(history.period()->box()->currentText(), QStringLiteral("All"));
    QWidget *chip = history.partyControl(QStringLiteral("customer"));
    // These are assertions rather than expectations because the lines after them use the pointers.
    ASSERT_NE(chip, nullptr);
    ASSERT_NE(chip->findChild<QLabel *>(QStringLiteral("chipName")), nullptr) << "the customer shows as a chip";
    EXPECT_EQ(chip->findChild<QLabel *>(QStringLiteral("chipName"))->text(), QStringLiteral("CAL REED"));
    // One request proves that presetting the type and customer did not first load an unfiltered
    // list.
    ASSERT_EQ(listRequests().size(), 1);
    const RecordedRequest first = listRequests().at(0);
    // Compares the keys in order and in full, so an added, dropped or moved parameter fails here.
    EXPECT_EQ(queryKeys(first), QStringList({"page", "type", "searchField", "from", "to", "query", "customer", "staff",
                                             "supplier", "terminal"}));
    EXPECT_EQ(queryValue(first, "page"), QStringLiteral("0"));
    EXPECT_EQ(queryValue(first, "type"), QStringLiteral("BuyBackPurchase Extend"));
    // Looks at the raw query, since a decoded value could not show that the space went out as %20
    // and not as a plus sign.
    EXPECT_TRUE(first.query.contains("type=BuyBackPurchase%20Extend")) << first.query.toStdString();
    EXPECT_EQ(queryValue(first, "customer"), QStringLiteral("c7"));
    // With no choice made, this screen searches by id.
    EXPECT_EQ(queryValue(first, "searchField"), QStringLiteral("id"));
    EXPECT_EQ(queryValue(first, "from"), QString::number(kStoreCreated));
    EXPECT_EQ(queryValue(first, "to"), QString::number(kNow));
    // A buyback type shows the BuyBack Info column.
    EXPECT_GE(history.grid()->dataSet()->columnOf(QStringLiteral("buyBackQuickInfo")), 0);

    // Its delete mark clears the filter.
    QTest::mouseClick(chip->findChild<QPushButton *>(QStringLiteral("chipDelete")), Qt::LeftButton);
    ASSERT_TRUE(waitForRequests(2));
    // Clearing the chip must reload the list by itself; no other control is touched between the
    // two requests.
    EXPECT_EQ(queryValue(listRequests().last(), "customer"), QString());
    EXPECT_FALSE(history.customer().has_value());
}

TEST_F(TransactionHistoryTest, AnotherSearchFieldClearsTheQueryAndEveryPartyFilter)
{
    TransactionHistoryHomeScreen history(store, context);
    history.resize(1500, 600);
    history.show();
    ASSERT_TRUE(waitForRequests(1));
    // The back button is left out unless the caller asks for it, unlike in the test above.
    EXPECT_EQ(history.backButton(), nullptr);
    // The party filters are set before typing, so that the request for the typed text shows
    // whether they are kept together with it.
    history.filterTerminal(*session->terminal());
    history.filterStaff(*session->staff());
    // On a loaded machine a request of an earlier keystroke can reach the server late: find each by what it asks.
    const auto lastWhere = [&](const char *key, const char *value) -> std::optional<RecordedRequest> {
        const QList<RecordedRequest> sent = listRequests();
        for (qsizetype i = sent.size() - 1; i >= 0; --i) {
            if (queryValue(sent.at(i), key) == QLatin1String(value))
                return sent.at(i);
        }
        return std::nullopt;
    };
    QTest::keyClicks(history.searchBox(), "ab");
    ASSERT_TRUE(waitUntil([&] { return lastWhere("query", "ab").has_value(); }));
    // Taking the value relies on the wait just above: the test has already ended if no such
    // request came.
    const RecordedRequest filtered = *lastWhere("query", "ab");
    EXPECT_EQ(queryValue(filtered, "terminal"), QStringLiteral("t1"));
    EXPECT_EQ(queryValue(filtered, "staff"), QStringLiteral("st1"));
    EXPECT_EQ(queryValue(filtered, "query"), QStringLiteral("ab"));
    EXPECT_EQ(queryValue(filtered, "type"), QStringLiteral("all"));

    history.chooseSearchField(QStringLiteral("number"));
    ASSERT_TRUE(waitUntil([&] { return lastWhere("searchField", "number").has_value(); }));
    // No earlier step searched by number, so the match can only come from the change of search
    // field.
    const RecordedRequest cleared = *lastWhere("searchField", "number");
    EXPECT_EQ(queryValue(cleared, "searchField"), QStringLiteral("number"));
    EXPECT_EQ(queryValue(cleared, "terminal"), QString());
    EXPECT_EQ(queryValue(cleared, "staff"), QString());
    EXPECT_EQ(queryValue(cleared, "query"), QString());
    EXPECT_TRUE(history.searchBox()->text().isEmpty());
    // A party that is not set is shown as a plain button with its prompt, while a set one is a
    // chip. The cast and the text together check that the chip is gone.
    EXPECT_EQ(qobject_cast<QPushButton *>(history.partyControl(QStringLiteral("staff")))->text(),
              QStringLiteral("Filter Staff"));
    EXPECT_EQ(qobject_cast<QPushButton *>(history.partyControl(QStringLiteral("terminal")))->text(),
              QStringLiteral("Filter Terminal"));

    // A type changes only the type.
    history.chooseType(3);
    ASSERT_TRUE(waitUntil([&] { return lastWhere("type", "Purchase").has_value(); }));
    // The search field chosen earlier survives the change of type.
    EXPECT_EQ(queryValue(*lastWhere("type", "Purchase"), "searchField"), QStringLiteral("number"));
    ASSERT_TRUE(waitUntil([&] { return history.grid()->dataSet() != nullptr && !history.grid()->isLoading(); }));
    // The condition never holds, so this is simply a pause of 100 ms before the screenshot, and
    // its result is not looked at.
    waitUntil([] { return false; }, std::chrono::milliseconds(100));
    saveScreenshot(&history, QStringLiteral("transaction_history"));
}

// Lives outside the test because the clock lambda captures nothing. The test assigns it before it
// builds the screen.
qint64 s_clock = 0;

TEST_F(TransactionHistoryTest, PresetsOnALondonClockEndAMillisecondBeforeTheNextPeriod)
{
    context.nowMs = [] { return s_clock; };
    // Must be set before the screen exists: the first request goes out without the window being
    // shown, and its range depends on the clock.
    s_clock = londonMs(2026, 1, 10, 11, 30);
    TransactionHistoryHomeScreen history(store, context);
    ASSERT_TRUE(waitForRequests(1));
    // Last month on 3 January has to step back into the previous year, giving 1 to 31 December
    // 2025. The year so far ends one millisecond before the clock, whereas All ends at the clock
    // itself, so the two ends are not interchangeable.
    const struct
    {
        const char *name;
        qint64 now;
        int preset;
        qint64 from;
        qint64 to;
    } cases[] = {
        {"last year on 10 January 2026", londonMs(2026, 1, 10, 11, 30), 7, londonMs(2025, 1, 1),
         londonMs(2026, 1, 1) - 1},
        {"last month on 3 January", londonMs(2026, 1, 3, 9), 5, londonMs(2025, 12, 1), londonMs(2026, 1, 1) - 1},
        {"last month on 15 March", londonMs(2026, 3, 15, 9), 5, londonMs(2026, 2, 1), londonMs(2026, 3, 1) - 1},
        // The clocks went forward on 29 March 2026: yesterday was 23 hours long.
        {"yesterday after the clock change", londonMs(2026, 3, 30, 9), 1, londonMs(2026, 3, 29),
         londonMs(2026, 3, 30) - 1},
        {"this year so far", londonMs(2026, 3, 30, 9), 6, londonMs(2026, 1, 1), londonMs(2026, 3, 30, 9) - 1},
        {"all", londonMs(2026, 3, 30, 9), 9, kStoreCreated, londonMs(2026, 3, 30, 9)},
    };
    // Starts at one for the request sent on construction. Each case then waits for one more, and
    // as two cases in a row choose preset 5, picking the same preset again must also reload.
    int requests = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Time moves first, since the range asked for is reckoned from this case's clock.
        s_clock = c.now;
        history.period()->choose(c.preset);
        ASSERT_TRUE(waitForRequests(++requests));
        EXPECT_EQ(queryValue(listRequests().last(), "from"), QString::number(c.from));
        EXPECT_EQ(queryValue(listRequests().last(), "to"), QString::number(c.to));
    }
    // The difference is 82,800,000 ms. In a zone without the change it would be 86,400,000, so
    // this also confirms that the tests run on London time.
    EXPECT_EQ(londonMs(2026, 3, 30) - londonMs(2026, 3, 29), 23 * 3600 * 1000LL);
}

TEST_F(TransactionHistoryTest, TheRowsCellsAndWhereTheReturnCellLeads)
{
    TransactionHistoryFilters all;
    all.store = store;
    all.type = QStringLiteral("all");
    // Columns and cells are built by separate functions from the same filters, which is why each
    // pair below gets the same filter object.
    const QList<GridColumn> columns = transaction_history::columnsFor(all);
    Json sold = transactionJson("tx1", "SalesReturn");
    sold["invoiceData"] = invoiceJson("i1", 41, "Sales");
    const TransactionModel sale = TransactionModel::fromJson(sold);
    // The last argument says whether the grid runs in a terminal session; with false the return
    // cell is hidden, as checked further down.
    const GridRow row = transaction_history::rowFor(sale, all, true);
    ASSERT_EQ(row.cells.size(), columns.size());
    EXPECT_EQ(cell(row, columns, "date"), QStringLiteral("05/03/2024"));
    EXPECT_EQ(cell(row, columns, "time"), QStringLiteral("03:07 PM"));
    EXPECT_EQ(cell(row, columns, "action"), QStringLiteral("Sales Return"));
    // The amount comes first, then the symbol and a trailing space, all of which are part of the
    // expected text.
    EXPECT_EQ(cell(row, columns, "totalPaid"), QStringLiteral("12.50 £ "));
    EXPECT_EQ(cell(row, columns, "totalBalance"), QStringLiteral("3.00 £ "));
    EXPECT_EQ(cell(row, columns, "invoice"), QStringLiteral("41"));
    // The transaction is a return but carries no return document, so the cell offers the action,
    // labelled from the invoice's type, Sales.
    EXPECT_EQ(cell(row, columns, "invoiceReturn"), QStringLiteral("Return sales"));
    EXPECT_EQ(cell(row, columns, "job"), QStringLiteral("-"));
    EXPECT_EQ(cell(row, columns, "customer"), QStringLiteral("-"));
    EXPECT_EQ(cell(row, columns, "staff"), QStringLiteral("ANN TILL"));
    // An absent initial staff member reads as an empty cell, not as the dash used for the other
    // absent parties.
    EXPECT_EQ(cell(row, columns, "initialStaff"), QString());
    EXPECT_EQ(cell(row, columns, "terminal"), QStringLiteral("-"));
    EXPECT_EQ(cell(row, columns, "transaction"), QStringLiteral("tx1"));
    EXPECT_EQ(cell(row, columns, "buyBackQuickInfo"), QStringLiteral("<no column>")) << "not for type all";

    // The wording is not a plain split at capital letters: SalesReserve stays as it is, while
    // PurchaseCustomerReturn becomes three words.
    const std::pair<const char *, const char *> actions[] = {
        {"BuyBackPurchase Extend", "Buy Back Purchase Extend"},
        {"PurchaseCustomer", "Purchase Customer"},
        {"SalesReserve", "SalesReserve"},
        {"PurchaseCustomerReturn", "Purchase Customer Return"},
    };
    for (const auto &[type, text] : actions)
        EXPECT_EQ(transaction_history::actionText(type), QString::fromUtf8(text)) << type;

    // The return cell: the return's button; a dash without an invoice; nothing for a blacklisted party or outside a
    // terminal session; else the return action.
    Json both = sold;
    // The same sale with a return document added, so the only difference from the first row is
    // what the return cell finds. An existing return wins over offering a new one.
    both["invoiceReturnData"] = returnJson("r9", 9, "SalesReturn", 41);
    const TransactionModel withReturn = TransactionModel::fromJson(both);
    EXPECT_EQ(transaction_history::returnCellOf(withReturn, all, true), transaction_history::ReturnCell::openReturn);
    EXPECT_EQ(cell(transaction_history::rowFor(withReturn, all, true), columns, "invoiceReturn"), QStringLiteral("9"));
    // With neither invoice nor return there is nothing to open or to return, so both cells show a
    // dash.
    const TransactionModel bare = TransactionModel::fromJson(transactionJson("tx3", "Manual Credit"));
    EXPECT_EQ(cell(transaction_history::rowFor(bare, all, true), columns, "invoiceReturn"), QStringLiteral("-"));
    EXPECT_EQ(cell(transaction_history::rowFor(bare, all, true), columns, "invoice"), QStringLiteral("-"));
    EXPECT_EQ(transaction_history::returnCellOf(sale, all, false), transaction_history::ReturnCell::hidden);
    TransactionHistoryFilters blacklisted = all;
    blacklisted.customer = CustomerModel::fromJson(loadModelJson("customer.json"));
    // The mark is on the customer of the filter, not on the transaction's own data; the sale
    // itself is the same one that offered the action above.
    blacklisted.customer->blacklisted = true;
    EXPECT_EQ(transaction_history::returnCellOf(sale, blacklisted, true), transaction_history::ReturnCell::hidden);

    // BuyBack Info: for a buyback type, each line's quantities cut to whole numbers, summed.
    TransactionHistoryFilters buyBack = all;
    buyBack.type = QStringLiteral("BuyBackSales");
    const QList<GridColumn> buyBackColumns = transaction_history::columnsFor(buyBack);
    Json pledge = transactionJson("tx4", "BuyBackSales");
    pledge["invoiceData"] = invoiceJson("i4", 44, "BuyBackPurchase");
    // Remaining is 2.7 cut to 2 plus 1, giving 3; returned is 1 plus 0.9 cut to 0, giving 1;
    // cancelled is 0 plus 1.2 cut to 1, giving 1. Rounding would give 4 remaining and 2 returned.
    pledge["invoiceData"]["purchases"] = Json::array({purchaseLine(2.7, 1, 0), purchaseLine(1, 0.9, 1.2)});
    const GridRow pledged = transaction_history::rowFor(TransactionModel::fromJson(pledge), buyBack, true);
    EXPECT_EQ(cell(pledged, buyBackColumns, "buyBackQuickInfo"), QStringLiteral("3 BuyBack, 1 SoldBack, 1 Cancelled"));
    // An invoice of type BuyBackPurchase is sold back rather than returned, so the action has its
    // own label.
    EXPECT_EQ(cell(pledged, buyBackColumns, "invoiceReturn"), QStringLiteral("Saleback"));
    EXPECT_EQ(cell(transaction_history::rowFor(bare, buyBack, true), buyBackColumns, "buyBackQuickInfo"),
              QStringLiteral("-"));

    // The compact form leaves the last six columns out.
    TransactionHistoryFilters compact = all;
    compact.compact = true;
    const QList<GridColumn> compactColumns = transaction_history::columnsFor(compact);
    EXPECT_EQ(compactColumns.size(), columns.size() - 6);
    EXPECT_EQ(compactColumns.last().key, QStringLiteral("job"));
    // The row has to leave out the same cells as the column list, because cells are matched to
    // columns by index alone.
    EXPECT_EQ(transaction_history::rowFor(sale, compact, true).cells.size(), compactColumns.size());

    EXPECT_EQ(InvoiceReturnButton::labelFor("Purchase"), QStringLiteral("Return purchase"));
    // A type without a wording of its own falls back to the bare word.
    EXPECT_EQ(InvoiceReturnButton::labelFor("Service"), QStringLiteral("Return"));
}

TEST_F(TransactionHistoryTest, TheReturnActionStartsTheFlowOfTheDocumentItLooksUpInTheGridsStore)
{
    // One invoice to look up and the route its return must lead to. The type goes into both the
    // row and the looked-up document; the other flags shape only the document.
    struct Case
    {
        const char *name;
        const char *type;
        bool supplier;
        bool customer;
        // Sold and bought say whether the document keeps sales lines and purchase lines; the list
        // that is not wanted is emptied.
        bool sold;
        bool bought;
        // When the buyback runs out, in milliseconds; with no value the purchase line keeps what
        // the model file holds.
        std::optional<qint64> expiry;
        // The reports route itself as the target means that no flow starts and the user stays
        // where they were.
        QString reaches;
    };
    const qint64 minute = 60 * 1000;
    // The two walk-in cases differ in their lines: sold lines lead to the guest return, while
    // bought lines with no supplier or customer lead nowhere. The pledge has one minute left,
    // which still counts as running.
    const QList<Case> cases = {
        {"supplier purchase", "Purchase", true, false, false, true, std::nullopt, paths::supplierPurchaseReturn},
        {"walk-in sale", "Sales", false, false, true, false, std::nullopt, paths::customerGuestReturn},
        {"customer's sale", "Sales", false, true, true, false, std::nullopt, paths::customerSalesReturn},
        {"customer's purchase", "PurchaseCustomer", false, true, false, true, std::nullopt,
         paths::customerPurchaseReturn},
        {"running pledge", "BuyBackPurchase", false, true, false, true, kNow + minute, paths::customerSaleback},
        {"walk-in invoice of bought lines", "PurchaseCustomer", false, false, false, true, std::nullopt,
         paths::reportsInvoicesTransactions},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts again from the reports page, since the round before may have moved on
        // to a return flow.
        router->go(paths::reportsInvoicesTransactions);
        Json bundle = bundleJson(51, c.type, c.supplier, c.customer);
        if (!c.sold)
            bundle["sales"] = Json::array();
        if (!c.bought) {
            bundle["purchases"] = Json::array();
        } else {
            Json line = loadModelJson("purchase.json");
            if (c.expiry)
                line["buyBackExpireOn"] = *c.expiry;
            bundle["purchases"] = Json::array({line});
        }
        // The same path is registered again every round, and the newest reply is the one the
        // button must get.
        apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/detail/51"),
                     ScriptedReply::json(200, resultReply(bundle)));
        InvoiceModel row = InvoiceModel::fromJson(invoiceJson("i51", 51, c.type));
        // The button is a child of the current page, so a flow that replaces the page may destroy
        // the button along with it. The guarded pointer then becomes null instead of dangling.
        QPointer<InvoiceReturnButton> button(
            new InvoiceReturnButton(row, store, context, router->view()->currentWidget()));
        button->show();
        runTask(button->press());
        EXPECT_EQ(router->location(), c.reaches);
        // Only where the location is unchanged is the button sure to be needed afterwards, so only
        // there is its state checked.
        if (c.reaches == paths::reportsInvoicesTransactions) {
            ASSERT_TRUE(button);
            EXPECT_FALSE(button->isBusy()) << "pressable again";
        }
        // The lookup must name the store handed to the button, because the number 51 alone does
        // not say which store's invoice is meant.
        EXPECT_EQ(queryValue(requestsTo("/invoice/detail/51").last(), "store"), QStringLiteral("s1"));
    }
    EXPECT_EQ(router->view()->pages().size(), 1) << "every flow replaces the location";
    // The running pledge filled the saleback cart with the document's customer, and the walk-in
    // round after it left that cart alone.
    EXPECT_EQ(cartBloc->currentCart(CartType::saleback).customer, QStringLiteral("cust-1"));

    // A pledge that ran out a minute ago asks first.
    router->go(paths::reportsInvoicesTransactions);
    Json expired = bundleJson(52, "BuyBackPurchase", false, true);
    expired["sales"] = Json::array();
    Json line = loadModelJson("purchase.json");
    // One minute before the clock, against one minute after it in the running case, so the two
    // tests sit close on either side of the expiry.
    line["buyBackExpireOn"] = kNow - minute;
    expired["purchases"] = Json::array({line});
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/detail/52"),
                 ScriptedReply::json(200, resultReply(expired)));
    QPointer<InvoiceReturnButton> pledge(new InvoiceReturnButton(InvoiceModel::fromJson(invoiceJson("i52", 52)), store,
                                                                 context, router->view()->currentWidget()));
    runTask(pledge->press());
    // Nothing moves until the question is answered: the page stays, the dialog is open and the
    // button is not held busy meanwhile.
    EXPECT_EQ(router->location(), paths::reportsInvoicesTransactions);
    ASSERT_NE(visibleWindow(QStringLiteral("buybackExpiredDialog")), nullptr);
    EXPECT_FALSE(pledge->isBusy());

    // A refused lookup: a toast, ready again.
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/detail/52"), refusal(QStringLiteral("Gone")));
    runTask(pledge->press());
    // The toast shows the message from the server's refusal word for word.
    EXPECT_EQ(toasts.messages().last(), QStringLiteral("Gone"));
    EXPECT_FALSE(pledge->isBusy());
}

TEST_F(TransactionHistoryTest, TheGridsReturnCellIsEmptyOutsideATerminalAndTheDownloadCarriesOnlyThePeriod)
{
    // Takes the place of the fixture's page. The one sale has an invoice and no return document,
    // so inside a terminal session its cell would offer the return action.
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/transactions/s1"),
                 ScriptedReply::json(200, pageReply("transactions", {[] {
                                                        Json sold = transactionJson("tx1", "Sales");
                                                        sold["invoiceData"] = invoiceJson("i1", 41, "Sales");
                                                        return sold;
                                                    }()},
                                                    1)));
    ScreenContext admin = context;
    // A context with no session stands for use outside a terminal. It is a copy, so the screen
    // built later in this test still has its session.
    admin.session = nullptr;
    TransactionHistoryFilters filters;
    filters.store = store;
    TransactionHistoryLogsScreen grid(filters, admin);
    ASSERT_TRUE(waitUntil([&] { return grid.dataSet() != nullptr; }));
    EXPECT_EQ(grid.dataSet()->text(0, QStringLiteral("invoiceReturn")), QString());
    // No text and no widget either: the cell must not leave an empty button behind. The invoice
    // cell of the same row still gets its widget.
    EXPECT_EQ(grid.dataSet()->cellWidget(0, QStringLiteral("invoiceReturn"), &grid), nullptr);
    ASSERT_NE(grid.dataSet()->cellWidget(0, QStringLiteral("invoice"), &grid), nullptr);

    // Has to exist before the download starts, so that the address is recorded here.
    RecordingUrlOpener browser;
    TransactionHistoryHomeScreen history(store, context, 0);
    // A type and a staff member are both set on purpose: had the download taken over the list's
    // filters, they would turn up among the keys below.
    history.filterStaff(*session->staff());
    runTask(history.download());
    ASSERT_EQ(browser.opened.size(), 1);
    const QUrl address(browser.opened.at(0));
    EXPECT_TRUE(address.path().endsWith("/reports/transactions/s1"));
    QStringList keys;
    for (const auto &item : QUrlQuery(address).queryItems())
        keys.append(item.first);
    // Compared in full and in order, so a filter that slipped into the address would fail here.
    EXPECT_EQ(keys, QStringList({"from", "to", "timezone", "authorization", "authorizationMode"}));
    // No preset was chosen, so the period is the one for All, from the store's opening to the
    // clock.
    EXPECT_EQ(QUrlQuery(address).queryItemValue("from"), QString::number(kStoreCreated));
    EXPECT_EQ(QUrlQuery(address).queryItemValue("to"), QString::number(kNow));
}

} // namespace
} // namespace pos::test::reports
