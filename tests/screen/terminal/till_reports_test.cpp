// The till reports, pages of the administration home, against the loopback backend and the document database
// emulator: the first request and its filters, the cells of each kind of record, the columns of each place,
// load-more, the first page's failures, the live terminal list, the background and the discrepancy confirmation.

#include "screen/terminal/till_report_screens.h"

#include "model/model_fixture.h"
#include "platform/document_listener.h"
#include "screen/admin_home/admin_home_fixture.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "util/clock.h"
#include "widget/controls/date_range_picker.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTest>

#include "model/json.h"

namespace pos::test {
namespace {

// 5 March 2024, 15:07 in London (GMT), a Tuesday.
constexpr qint64 kTuesday = 1709651220000;
// Monday 4 March 2024, 09:05 GMT.
constexpr qint64 kCreated = 1709543100000;

// Builds one stored till record. Cash in till is 100 unless a case changes it, and the tests'
// expected discrepancies are the record's balance minus that cash, so a case usually sets only one
// balance: an opening balance of 95 gives -5, a closing balance of 112.5 gives 12.5.
Json historyRecord(const std::string &id, const std::string &type, const Json &changes = Json::object())
{
    // The stored record's required keys, then this case's values.
    Json record = loadModelJson("terminal_history.json");
    // Without notes by default, so a row's notes cell is a dash and its height stays at one line
    // unless a case adds them.
    record.erase("notes");
    record["discrepancyConfirmed"] = false;
    record["discrepancyConfirmNote"] = "";
    record["_id"] = id;
    record["type"] = type;
    record["createdOn"] = kCreated;
    record["cashInTill"] = 100;
    record["deposit"] = 0;
    record["startingBalance"] = 0;
    record["closingBalance"] = 0;
    record["terminal"] = "t1";
    Json terminal = loadModelJson("terminal.json");
    // Must match the record's "terminal" value set above, so that the id and the populated
    // terminal agree.
    terminal["_id"] = "t1";
    record["terminalData"] = terminal;
    Json staff = loadModelJson("staff.json");
    record["staffData"] = staff;
    // Applied last, so a case's value wins over the defaults. Values are replaced whole, not
    // merged, and a key can't be removed this way; a case that needs one absent erases it from the
    // returned record.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        record[it.key()] = it.value();
    return record;
}

// The administrator who confirmed, as the backend populates it.
Json adminUser()
{
    return Json({{"_id", "u1"},
                 {"name", "Sam Lee"},
                 {"username", "sam"},
                 {"verified", true},
                 {"location", {{"type", "Point"}, {"coordinates", Json::array({0.0, 51.5})}}}});
}

// Wraps records as the backend does, under "result". The page is the one to ask for next, not the
// one being answered, and it is taken as Json rather than a number so that a case can send an
// unreadable one such as "eight".
QByteArray historyReply(const Json &records, const Json &page)
{
    Json result = Json::object();
    result["terminalHistories"] = records;
    result["page"] = page;
    Json body = Json::object();
    body["result"] = result;
    return QByteArray::fromStdString(body.dump());
}

// The administration home's pages' fixture, on a Tuesday in March (the presets' cases are of its week and month).
class TillReportsTest : public AdminHomeTest
{
protected:
    void SetUp() override
    {
        AdminHomeTest::SetUp();
        // A fatal failure or a skip in the base set-up only returns from that function, so it has
        // to be checked here before going on.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Has to come before a test builds its screen, because the first request's period is
        // reckoned from this clock: "Today" is 5 March 2024 only once it is set.
        Clock::setNowMsForTesting(kTuesday);
    }

    // The requests recorded so far, load-more included. The tests compare the count before and
    // after a step to show that it asked once, or not at all.
    QList<RecordedRequest> historyRequests() const { return requestsTo("GET", "/terminals/s1/history"); }
    QList<RecordedRequest> discrepancyRequests() const { return requestsTo("GET", "/terminals/s1/discrepancy"); }

    // The screen's source once its first page has been drawn; null when it shows no grid.
    static TillHistorySource *settled(TillReportScreen &screen)
    {
        // The cast passes null on, so a page that shows the empty text or a failure instead of a
        // grid comes back as null, which several cases check for.
        return qobject_cast<TillHistorySource *>(settledSource(screen.gridHolder()));
    }

    // Reads the colour through the model's role, as a view does. A cell without a colour would
    // yield the default brush, which is black, and so would fail a comparison with the red or the
    // green.
    static QColor colorOf(TillHistorySource *source, int row, const QString &key)
    {
        return source->index(row, source->columnOf(key)).data(Qt::ForegroundRole).value<QBrush>().color();
    }

    // Titles in the model's column order, so comparing the list checks the order and the number of
    // columns as well as their names.
    static QStringList headers(TillHistorySource *source)
    {
        QStringList titles;
        for (int c = 0; c < source->columnCount(); ++c)
            titles.append(source->headerData(c, Qt::Horizontal).toString());
        return titles;
    }
};

// Walks one screen through its filters in sequence: the defaults, a type, a preset, a custom
// range, then a cancelled picker. The steps build on each other, as the type chosen early must
// still be sent with the later preset.
TEST_F(TillReportsTest, TheHistoryFirstAsksForPageZeroOfTodayForAllTypesAndTerminals)
{
    // An answer without records leaves the page with its empty text and no grid, so settled()
    // returns null throughout this test and is called only to wait for the reply.
    apiServer.on("GET", "/terminals/s1/history", ScriptedReply::json(200, historyReply(Json::array(), 1)));
    TerminalHistoryDetailedScreen screen(store, false, context);
    screen.resize(1280, 600);
    screen.show();
    EXPECT_EQ(settled(screen), nullptr);
    ASSERT_EQ(historyRequests().size(), 1);
    const RecordedRequest first = historyRequests().first();
    EXPECT_EQ(queryValue(first, "page"), "0");
    EXPECT_EQ(queryValue(first, "from"), "1709596800000"); // 5 March 00:00 GMT
    // The end is the last millisecond of the day: 1709596800000 + 86400000 - 1 = 1709683199999.
    EXPECT_EQ(queryValue(first, "to"), "1709683199999");   // 5 March 23:59:59.999
    EXPECT_EQ(queryValue(first, "type"), "all");
    EXPECT_EQ(queryValue(first, "terminal"), "all");
    EXPECT_EQ(screen.periodLabel()->text(), "Today");
    EXPECT_EQ(screen._displayDate(), "Today");
    EXPECT_EQ(screen.selectedType(), "all");
    EXPECT_EQ(screen.selectedTerminal(), "all");
    // These dates are in local time while the query values are milliseconds since 1970 in UTC, so
    // the two sets of expectations agree when local time is GMT on that day.
    EXPECT_EQ(screen.fromDate(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(screen.toDate(), QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59, 999)));
    EXPECT_EQ(shownText(&screen, "gridEmptyText"), "No data present for selected duration !");

    // A type and a preset each ask again from page 0 with the new filter.
    screen.typeBox()->setCurrentIndex(screen.typeBox()->findData("safe-to-till"));
    emit screen.typeBox()->activated(screen.typeBox()->currentIndex());
    settled(screen);
    screen.choosePreset(3);
    settled(screen);
    // One request each for the first showing, the type and the preset. Waiting for the page after
    // each step keeps them in this order.
    ASSERT_EQ(historyRequests().size(), 3);
    EXPECT_EQ(queryValue(historyRequests().at(1), "type"), "safe-to-till");
    EXPECT_EQ(queryValue(historyRequests().at(2), "type"), "safe-to-till");
    // Weeks run from Monday to Sunday. Tuesday 5 March lies in the week of 4 March, so last week
    // is eight days back from today, 26 February, up to the millisecond before 4 March.
    EXPECT_EQ(queryValue(historyRequests().at(2), "from"), "1708905600000"); // Monday 26 February
    EXPECT_EQ(queryValue(historyRequests().at(2), "to"), "1709510399999");   // Sunday 3 March, end
    EXPECT_EQ(queryValue(historyRequests().at(2), "page"), "0");
    EXPECT_EQ(screen.periodLabel()->text(), "Last Week");

    // A custom range of 5 to 12 March.
    screen.chooseCustomRange(QDate(2024, 3, 5), QDate(2024, 3, 12));
    settled(screen);
    // The range includes its last day in full: this is one millisecond before 13 March 00:00 GMT.
    EXPECT_EQ(queryValue(historyRequests().last(), "to"), "1710287999999");
    // Compared exactly, with the two spaces before "TO" and the one at the end.
    EXPECT_EQ(screen.periodLabel()->text(), "Custom Range 05 March 2024  TO 12 March 2024 ");

    // Opening the picker and closing it without a range keeps the preset and the period.
    screen.choosePreset(3);
    settled(screen);
    // Taken after the preset's request has been answered, so the check at the end can tell that
    // cancelling the picker sent nothing.
    const int before = static_cast<int>(historyRequests().size());
    // Entry 8 opens the range picker instead of naming a period. The box shows that entry while
    // the picker is open and has to go back to "Last Week" when it is rejected.
    screen.presetBox()->setCurrentIndex(8);
    emit screen.presetBox()->activated(8);
    DateRangePickerDialog *picker = nullptr;
    // The picker appears from the event loop and may be a child of the screen's window or a window
    // of its own, so both places are searched. The loop can end with the pointer null or on a
    // hidden picker, which is why the result is tested again in the return.
    ASSERT_TRUE(waitUntil([&] {
        picker = screen.window()->findChild<DateRangePickerDialog *>();
        if (!picker) {
            for (QWidget *top : QApplication::topLevelWidgets())
                if ((picker = qobject_cast<DateRangePickerDialog *>(top)) && picker->isVisible())
                    break;
        }
        return picker && picker->isVisible();
    }));
    // Only one day is picked before the picker is closed, so a half-chosen range must not reach
    // the filter.
    picker->pickDay(QDate(2024, 3, 1));
    picker->reject();
    EXPECT_TRUE(waitUntil([&] { return screen.presetBox()->currentText() == "Last Week"; }));
    EXPECT_EQ(screen.selectedDateFilter(), 3);
    EXPECT_EQ(screen.periodLabel()->text(), "Last Week");
    EXPECT_EQ(screen.presetBox()->currentText(), "Last Week");
    EXPECT_EQ(static_cast<int>(historyRequests().size()), before);
}

// Puts seven records side by side that differ in type, balances and populated data, then checks
// single cells by row and column key. The row numbers in the table below are positions in this
// array, so a record added in the middle shifts them.
TEST_F(TillReportsTest, HistoryCellsFollowEachRecordsType)
{
    Json records = Json::array();
    // Balance and cash differ by 20 here, yet the history shows a dash for a set-up, so the dash
    // comes from the type and not from equal amounts. The discrepancy list does show a figure for
    // this type.
    records.push_back(historyRecord("setup1", "setup", {{"startingBalance", 80}, {"cashInTill", 100}}));
    records.push_back(historyRecord("open95", "open", {{"startingBalance", 95}}));
    records.push_back(historyRecord("open100", "open", {{"startingBalance", 100}}));
    // The balance is sent as text, "112.5", to show that it is read like a number: it appears as £
    // 112.50 and gives a discrepancy of 12.50.
    records.push_back(historyRecord("close1", "close", {{"closingBalance", "112.5"}, {"notes", "Busy day"}}));
    Json noStaff = historyRecord("move1", "safe-to-till", {{"deposit", 0}});
    // Neither the staff nor the terminal is populated, so the cells must fall back to "Admin
    // Portal (No Staff)" and a dash.
    noStaff.erase("staffData");
    noStaff.erase("terminalData");
    records.push_back(noStaff);
    Json confirmed = historyRecord("unlink1", "unlink", {{"closingBalance", 90}, {"discrepancyConfirmed", true}});
    // The populated administrator gives the "Confirmed By" text, while the flag in the record
    // turns the button from "Confirm Discrepancy" to "View Notes".
    confirmed["discrepancyConfirmedByData"] = adminUser();
    records.push_back(confirmed);
    records.push_back(historyRecord("cashout", "till-to-safe", {{"deposit", 20}}));
    apiServer.on("GET", "/terminals/s1/history", ScriptedReply::json(200, historyReply(records, 1)));

    TerminalHistoryDetailedScreen screen(store, false, context);
    screen.resize(1600, 700);
    screen.show();
    TillHistorySource *source = settled(screen);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->rowCount(), 7);
    // Checks the model's consistency now and again on its later signals, and aborts the run on a
    // breach. Being declared after the screen, it is destroyed before the source it watches.
    QAbstractItemModelTester tester(source, QAbstractItemModelTester::FailureReportingMode::Fatal);

    struct Expected
    {
        int row;
        const char *key;
        const char *text;
    };
    // Discrepancies are balance minus the cash of 100: 95 gives -5.00, 100 gives 0.00, 112.5 gives
    // 12.50 and 90 gives -10.00. Opening records use the starting balance, closing and unlinking
    // ones the closing balance.
    const Expected cells[] = {
        {0, "startingBalance", "£ 80.00"},
        {0, "closingBalance", "-"},
        {0, "discrepancy", "-"},
        {0, "confirmation", "-"},
        {0, "action", "SETUP"},
        {0, "terminal", "Front Till"},
        {0, "date", "04 March 2024"},
        {0, "time", "09:05 AM"},
        {0, "reference", "setup1"},
        {1, "discrepancy", "£ -5.00"},
        {1, "confirmation", "Confirm Discrepancy"},
        {2, "discrepancy", "£ 0.00"},
        {3, "startingBalance", "-"},
        {3, "closingBalance", "£ 112.50"},
        {3, "discrepancy", "£ 12.50"},
        {3, "notes", "Busy day"},
        {3, "cash-in-till", "£ 100.00"},
        {4, "deposit", "-"},
        {4, "discrepancy", "-"},
        {4, "confirmation", "-"},
        {4, "action", "SAFE TO TILL"},
        {4, "staff", "Admin Portal (No Staff)"},
        {4, "terminal", "-"},
        {4, "discrepancyConfirmedBy", "-"},
        {4, "notes", "-"},
        {5, "discrepancy", "£ -10.00"},
        {5, "confirmation", "View Notes"},
        {5, "discrepancyConfirmedBy", "Sam Lee (@sam) (Admin Portal)"},
        {6, "deposit", "£ 20.00"},
        {6, "action", "TILL TO SAFE"},
    };
    for (const Expected &cell : cells) {
        // The checks share one line in a loop, so the trace is what tells which cell failed.
        SCOPED_TRACE(std::string(cell.key) + " of row " + std::to_string(cell.row));
        // The texts hold a pound sign, which takes two bytes in UTF-8 and would be garbled if read
        // as Latin-1. The keys are plain ASCII, so either reading suits them.
        EXPECT_EQ(source->text(cell.row, QString::fromLatin1(cell.key)), QString::fromUtf8(cell.text));
    }
    // Red marks a shortfall. A discrepancy of exactly zero takes the green, as does one above zero
    // in the discrepancy list's test.
    EXPECT_EQ(colorOf(source, 1, "discrepancy"), QColor(0xD3, 0x2F, 0x2F));
    EXPECT_EQ(colorOf(source, 2, "discrepancy"), QColor(0x2E, 0x7D, 0x32));
    EXPECT_TRUE(source->index(1, source->columnOf("discrepancy")).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_TRUE(source->index(1, source->columnOf("confirmation")).data(PagedGridSource::ButtonRole).toBool());
    // A dash in the confirmation column must not be drawn or clicked as a button, although this
    // record is unconfirmed like the one in row 1.
    EXPECT_FALSE(source->index(4, source->columnOf("confirmation")).data(PagedGridSource::ButtonRole).toBool());
    // No row can be selected.
    EXPECT_EQ(source->flags(source->index(0, 0)) & Qt::ItemIsSelectable, Qt::NoItemFlags);
}

TEST_F(TillReportsTest, AnAdministratorPopulatedWithoutAccountKeysStillShowsByName)
{
    // The backend populates the confirming administrator with what the report needs, not the whole account.
    Json admin = adminUser();
    // Drops two keys of the full account, keeping the id, name and username. A reader that
    // insisted on the whole account would lose the name, or the record with it.
    admin.erase("location");
    admin.erase("verified");
    Json confirmed = historyRecord("unlink1", "unlink", {{"closingBalance", 90}, {"discrepancyConfirmed", true}});
    confirmed["discrepancyConfirmedByData"] = admin;
    // The unconfirmed record comes first as the contrast: its "Confirmed By" stays a dash while
    // the second row shows the name.
    Json records = Json::array({historyRecord("open95", "open", {{"startingBalance", 95}}), confirmed});
    apiServer.on("GET", "/terminals/s1/history", ScriptedReply::json(200, historyReply(records, 1)));

    TerminalHistoryDetailedScreen screen(store, false, context);
    screen.resize(1600, 700);
    screen.show();
    TillHistorySource *source = settled(screen);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->rowCount(), 2);
    EXPECT_EQ(source->text(1, QStringLiteral("discrepancyConfirmedBy")),
              QStringLiteral("Sam Lee (@sam) (Admin Portal)"));
    EXPECT_EQ(source->text(0, QStringLiteral("discrepancyConfirmedBy")), QStringLiteral("-"));
}

// Builds the three places one after another, each in its own block so that a screen is gone before
// the next one asks. One record is enough, as a page without any shows no grid and so has no
// headers.
TEST_F(TillReportsTest, EachPlaceShowsItsColumns)
{
    apiServer.on("GET", "/terminals/s1/history",
                 ScriptedReply::json(200, historyReply(Json::array({historyRecord("a", "open")}), 1)));
    apiServer.on("GET", "/terminals/s1/discrepancy",
                 ScriptedReply::json(200, historyReply(Json::array({historyRecord("a", "open")}), 1)));
    const QStringList eleven{
        "Terminal", "Discrepancy",     "Action",          "Date", "Time", "Staff In Charge", "Cash in Till",
        "Deposit",  "Opening Balance", "Closing Balance", "Notes"};
    {
        // The second argument chooses the place: true for the shell with eleven columns, false for
        // the administration with fourteen.
        TerminalHistoryDetailedScreen shell(store, true, context);
        shell.show();
        TillHistorySource *source = settled(shell);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(headers(source), eleven);
        // The shell has no confirmation column, and the text for it is empty rather than the dash
        // of a cell without a value.
        EXPECT_EQ(source->text(0, "confirmation"), "");
    }
    {
        TerminalHistoryDetailedScreen administration(store, false, context);
        administration.show();
        TillHistorySource *source = settled(administration);
        ASSERT_NE(source, nullptr);
        // The administration keeps the shell's columns in their order and adds three at the end.
        const QStringList fourteen = eleven + QStringList({"Reference ID", "Confirmation", "Confirmed By"});
        EXPECT_EQ(headers(source), fourteen);
    }
    {
        TerminalDiscrepancyScreen discrepancies(store, context);
        discrepancies.show();
        TillHistorySource *source = settled(discrepancies);
        ASSERT_NE(source, nullptr);
        // This list has its own order, leaves out the deposit, and says "Starting Balance" where
        // the history says "Opening Balance".
        EXPECT_EQ(headers(source), QStringList({"Reference ID", "Date", "Time", "Action", "Discrepancy", "Confirmation",
                                                "Confirmed By", "Cash in Till", "Starting Balance", "Closing Balance",
                                                "Notes", "Staff In Charge", "Terminal"}));
    }
}

// Scrolls to the end four times against a backend whose answers change with the count: a page with
// a repeat, another with a repeat, a refusal, and a page number that can't be read. Rows and the
// next page are checked after the good answers and again after the two bad ones.
TEST_F(TillReportsTest, LoadMoreAsksForTheRepliesPageShowsNoRowTwiceAndKeepsRowsOnFailure)
{
    Json first = Json::array();
    // Twenty rows are taller than the 500 pixel screen, so there is something to scroll; without
    // that, reaching the end would mean nothing.
    for (int i = 0; i < 20; ++i)
        first.push_back(historyRecord("r" + std::to_string(i), "open"));
    // Shared with the handler by reference, as are the first page's records. Both are declared
    // before the screen, so they outlive the requests it makes.
    int further = 0;
    apiServer.on("GET", "/terminals/s1/history", [&](const RecordedRequest &request) {
        const QString page = queryValue(request, "page");
        if (page == "0")
            return ScriptedReply::json(200, historyReply(first, 1));
        // Counts requests after the first page, whatever page they name, so the answer depends on
        // the order of asking and the page asked for is checked separately below.
        ++further;
        if (further == 1) // repeats one id of the first page, brings two new ones
            return ScriptedReply::json(
                200, historyReply(Json::array({historyRecord("r3", "close"), historyRecord("n1", "open"),
                                               historyRecord("n2", "open")}),
                                  7));
        if (further == 2) // repeats one of the last page's
            return ScriptedReply::json(
                200, historyReply(Json::array({historyRecord("n2", "open"), historyRecord("n3", "open")}), 8));
        if (further == 3)
            return ScriptedReply::json(422, R"({"result":"No more history"})");
        // The page is text instead of a number, so the reply as a whole is refused: its new record
        // n4 must not appear either.
        return ScriptedReply::json(200, historyReply(Json::array({historyRecord("n4", "open")}), "eight"));
    });
    TerminalHistoryDetailedScreen screen(store, false, context);
    screen.resize(1280, 500);
    screen.show();
    TillHistorySource *source = settled(screen);
    ASSERT_NE(source, nullptr);
    QAbstractItemModelTester tester(source, QAbstractItemModelTester::FailureReportingMode::Fatal);
    PagedGridView *grid = screen.gridHolder()->grid();
    QScrollBar *bar = grid->table()->verticalScrollBar();
    // The bar has no range until the rows have been laid out, and moving it to its maximum before
    // then would scroll nowhere.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; }));
    // Rows that are not scrolled to ask for nothing.
    QTest::qWait(100);
    EXPECT_EQ(historyRequests().size(), 1);

    // Takes the total number of requests expected, the first page's included. It also waits for
    // loading to end, because a request is recorded before its reply has reached the rows.
    auto reachEnd = [&](int requests) {
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        return waitUntil([&] { return historyRequests().size() == requests && !source->isLoadingMore(); });
    };
    ASSERT_TRUE(reachEnd(2));
    EXPECT_EQ(queryValue(historyRequests().at(1), "page"), "1");
    EXPECT_EQ(queryValue(historyRequests().at(1), "type"), "all");
    // 20 rows plus 3 received, less the repeated r3, makes 22.
    EXPECT_EQ(source->rowCount(), 22);
    EXPECT_EQ(source->text(3, "action"), "OPEN"); // the first page's record, not the repeat
    // The next page is taken from the reply. Counting up from page 1 would give 2.
    EXPECT_EQ(source->nextPage(), 7);

    ASSERT_TRUE(reachEnd(3));
    EXPECT_EQ(queryValue(historyRequests().at(2), "page"), "7");
    // 22 rows plus 2 received, less n2 from the page before, makes 23. Repeats are thus looked for
    // among rows added later too, not just in the first page.
    EXPECT_EQ(source->rowCount(), 23);
    EXPECT_EQ(source->row(22).id, "n3");
    EXPECT_EQ(source->nextPage(), 8);

    // A refusal and an unreadable page: toasts; rows and page stay.
    ASSERT_TRUE(reachEnd(4));
    ASSERT_TRUE(reachEnd(5));
    EXPECT_EQ(source->rowCount(), 23);
    // Still 8, so a later attempt asks for the same page again and no records are skipped.
    EXPECT_EQ(source->nextPage(), 8);
    // One toast for each failure. Only the first has a text fixed by the backend, so only that one
    // is compared.
    ASSERT_EQ(toasts.messages().size(), 2);
    EXPECT_EQ(toasts.messages().first(), "No more history");
    EXPECT_FALSE(grid->loadMoreBar()->isVisible());
}

// Compares row heights in the two reports for the same three-line note: the history grows the row,
// the discrepancy list keeps it at 40 pixels.
TEST_F(TillReportsTest, HistoryTextsShowEveryLineAndTheDiscrepancyListOne)
{
    const QString notes = QStringLiteral("Float counted\nTwo coins short\nSam");
    const Json first =
        Json::array({historyRecord("a", "open", {{"notes", notes.toStdString()}}), historyRecord("b", "open")});
    apiServer.on("GET", "/terminals/s1/history", [&](const RecordedRequest &request) {
        if (queryValue(request, "page") == "0")
            return ScriptedReply::json(200, historyReply(first, 1));
        return ScriptedReply::json(
            200, historyReply(Json::array({historyRecord("c", "close", {{"notes", "Counted\nagain"}})}), 2));
    });
    apiServer.on("GET", "/terminals/s1/discrepancy", ScriptedReply::json(200, historyReply(first, 1)));
    // Asks the delegate for the height it wants for a cell, with the table's own font, so that
    // rows can be compared with it without fixing a number that depends on the machine's fonts.
    auto hintOf = [](PagedGridTable *table, const QModelIndex &index) {
        QStyleOptionViewItem option;
        option.initFrom(table);
        return table->itemDelegate()->sizeHint(option, index).height();
    };

    TerminalHistoryDetailedScreen history(store, false, context);
    history.resize(1280, 600);
    history.show();
    TillHistorySource *source = settled(history);
    ASSERT_NE(source, nullptr);
    PagedGridTable *table = history.gridHolder()->grid()->table();
    const int line = table->fontMetrics().lineSpacing();
    EXPECT_EQ(source->text(0, "notes"), notes);
    // Three lines of text need at least three line spacings; the upper size is left open, since
    // padding comes on top.
    EXPECT_GE(table->rowHeight(0), 3 * line);
    EXPECT_GE(table->rowHeight(0), hintOf(table, source->index(0, source->columnOf("notes"))));
    EXPECT_GT(hintOf(table, source->index(0, source->columnOf("notes"))),
              hintOf(table, source->index(0, source->columnOf("terminal"))));
    // A record without notes keeps the plain row height, so the growth comes from the text and not
    // from the report.
    EXPECT_EQ(table->rowHeight(1), 40);
    // A further page's rows are measured as they arrive.
    source->requestMore();
    ASSERT_TRUE(waitUntil([&] { return source->rowCount() == 3 && !source->isLoadingMore(); }));
    EXPECT_GE(table->rowHeight(2), 2 * line);
    // Two lines against three: the new row is measured by its own text and does not take over the
    // tallest height.
    EXPECT_LT(table->rowHeight(2), table->rowHeight(0));

    TerminalDiscrepancyScreen discrepancies(store, context);
    discrepancies.resize(1280, 600);
    discrepancies.show();
    TillHistorySource *listed = settled(discrepancies);
    ASSERT_NE(listed, nullptr);
    PagedGridTable *oneLine = discrepancies.gridHolder()->grid()->table();
    EXPECT_EQ(oneLine->rowHeight(0), 40);
    // The three-line note asks for no more height than a reference, which has one line, so the
    // delegate itself ignores the breaks and not just the fixed row height.
    EXPECT_EQ(hintOf(oneLine, listed->index(0, listed->columnOf("notes"))),
              hintOf(oneLine, listed->index(0, listed->columnOf("reference"))))
        << "drawn on one line";
}

TEST_F(TillReportsTest, AFailedFirstPageSaysSoAndOnlyTheNewestReplyIsDrawn)
{
    apiServer.on("GET", "/terminals/s1/history", ScriptedReply::json(422, R"({"result":"Store not found"})"));
    TerminalHistoryDetailedScreen screen(store, false, context);
    screen.show();
    EXPECT_EQ(settled(screen), nullptr);
    EXPECT_EQ(shownText(&screen, "gridFailureTitle"), "Something went wrong !");
    EXPECT_EQ(shownText(&screen, "gridFailureMessage"), "Store not found");

    // A reply that is no JSON: the failure and the error's text, not an endless busy page.
    ScriptedReply broken;
    broken.body = "<html>";
    broken.contentType = "text/html";
    // Scripting the same path again replaces the earlier answer, so the next filter change meets
    // this one.
    apiServer.on("GET", "/terminals/s1/history", broken);
    screen.choosePreset(1);
    settled(screen);
    EXPECT_EQ(shownText(&screen, "gridFailureTitle"), "Something went wrong !");
    // The wording comes from the error and is not fixed here. It is enough that it is present and
    // is not left over from the refusal before.
    EXPECT_NE(shownText(&screen, "gridFailureMessage"), "Store not found");
    EXPECT_FALSE(shownText(&screen, "gridFailureMessage").isEmpty());

    // A slow reply to an earlier filter arrives after the newer one: only the newer is drawn.
    apiServer.on("GET", "/terminals/s1/history", [&](const RecordedRequest &request) {
        // Only the "open" request is held back, by 400 ms, so its answer lands after that of the
        // "close" request sent later.
        if (queryValue(request, "type") == "open") {
            ScriptedReply slow = ScriptedReply::json(200, historyReply(Json::array({historyRecord("old", "open")}), 1));
            slow.delay = std::chrono::milliseconds(400);
            return slow;
        }
        return ScriptedReply::json(200, historyReply(Json::array({historyRecord("new", "close")}), 1));
    });
    // The two choices follow each other without waiting for the page, so the first request is
    // still unanswered when the second goes out.
    screen.typeBox()->setCurrentIndex(screen.typeBox()->findData("open"));
    emit screen.typeBox()->activated(screen.typeBox()->currentIndex());
    screen.typeBox()->setCurrentIndex(screen.typeBox()->findData("close"));
    emit screen.typeBox()->activated(screen.typeBox()->currentIndex());
    TillHistorySource *source = settled(screen);
    // Longer than the 400 ms delay, so the late answer has had time to arrive and do its harm if
    // it were going to be drawn.
    QTest::qWait(600);
    // Fetched afresh, because a late answer that was drawn could have replaced the grid and left
    // the earlier pointer dangling.
    source = screen.gridHolder()->grid() ? qobject_cast<TillHistorySource *>(screen.gridHolder()->grid()->source())
                                         : nullptr;
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->row(0).id, "new");
}

// Reads the colour from the drawn pixels and not only from the palette, first with the terminal
// linked and then after the link is taken away while the page is open.
TEST_F(TillReportsTest, TheHistoryIsWhiteOnALinkedTerminalAndTakesNoColourWithout)
{
    apiServer.on("GET", "/terminals/s1/history", ScriptedReply::json(200, historyReply(Json::array(), 1)));
    // The terminal's document is written before the session starts, and the session is put into
    // the context before the screen is built with it, so the page finds a linked terminal from the
    // outset.
    writeBoundTerminal();
    startBoundSession(false);
    context.session = session.get();
    // The page over a red backdrop: where it takes no colour, the backdrop shows.
    QWidget backdrop;
    QPalette red = backdrop.palette();
    red.setColor(QPalette::Window, Qt::red);
    backdrop.setPalette(red);
    backdrop.setAutoFillBackground(true);
    // The backdrop owns the screen and deletes it, so it must not be a local variable or be
    // deleted here.
    auto *screen = new TerminalHistoryDetailedScreen(store, true, context, &backdrop);
    backdrop.resize(1280, 600);
    screen->resize(1280, 600);
    backdrop.show();
    EXPECT_EQ(settled(*screen), nullptr);
    auto *bar = screen->findChild<QWidget *>(QStringLiteral("reportBar"));
    ASSERT_NE(bar, nullptr);
    // Inside the bar's margin, and inside the body beside the empty text.
    auto shown = [&] {
        // Drawing the backdrop includes its children, so a transparent child shows as red. The
        // sample points are translated into the backdrop's coordinates, as the image starts at its
        // corner.
        const QImage image = backdrop.grab().toImage();
        const QPoint body = screen->gridHolder()->mapTo(&backdrop, QPoint(4, 4));
        return std::pair(image.pixelColor(bar->mapTo(&backdrop, QPoint(3, 3))), image.pixelColor(body));
    };
    EXPECT_EQ(shown(), std::pair(QColor(Qt::white), QColor(Qt::white)));
    EXPECT_EQ(screen->palette().color(QPalette::Window), QColor(Qt::white));
    saveScreenshot(&backdrop, QStringLiteral("terminal_history_shell"));

    // The terminal is set up on another machine now: the page and its bar take no colour.
    write(QStringLiteral("Terminal/t1"), terminalDocument({{"deviceId", "machine-other"}}));
    // The session drops the terminal when the changed document reaches it. The events are
    // processed afterwards so that the page has followed before it is drawn again.
    ASSERT_TRUE(waitUntil([&] { return !session->terminal().has_value(); }));
    QApplication::processEvents();
    EXPECT_EQ(shown(), std::pair(QColor(Qt::red), QColor(Qt::red)));
    EXPECT_EQ(bar->palette().color(QPalette::Window).alpha(), 0);
}

// Follows one page from no terminals to two, then three, then none, through documents written
// while it is open. No reload is asked for, so the changes must come from the live list.
TEST_F(TillReportsTest, TheTerminalDropDownFollowsTheStoresTerminals)
{
    apiServer.on("GET", "/terminals/s1/history", ScriptedReply::json(200, historyReply(Json::array(), 1)));
    TerminalHistoryDetailedScreen screen(store, false, context);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.terminalText() && screen.terminalText()->isVisibleTo(&screen); }));
    EXPECT_EQ(screen.terminalText()->text(), "CREATE YOUR FIRST TERMINAL");

    // Two of these four may appear. The third is deleted and the fourth belongs to store s2, so
    // with "All" the box holds three entries.
    write("Terminal/t1", terminalDocument(Json({{"name", "Front Till"}, {"store", "s1"}, {"deleted", false}})));
    write("Terminal/t2", terminalDocument(Json({{"name", "Back Till"}, {"store", "s1"}, {"deleted", false}})));
    write("Terminal/t3", terminalDocument(Json({{"name", "Gone Till"}, {"store", "s1"}, {"deleted", true}})));
    write("Terminal/t4", terminalDocument(Json({{"name", "Other Till"}, {"store", "s2"}, {"deleted", false}})));
    // Gives an empty list while there is no box, so it can be polled before the first terminal
    // arrives.
    auto items = [&] {
        QStringList texts;
        if (QComboBox *box = screen.terminalBox())
            for (int i = 0; i < box->count(); ++i)
                texts.append(box->itemText(i));
        return texts;
    };
    ASSERT_TRUE(waitUntil([&] { return items().size() == 3; })) << items().join(", ").toStdString();
    // Sorted by name: "Back Till" comes before "Front Till" although its document was written
    // second.
    EXPECT_EQ(items(), QStringList({"All", "Back Till", "Front Till"}));

    // Choosing one asks for its history; a terminal added meanwhile joins the list, the choice kept.
    QComboBox *box = screen.terminalBox();
    // The entries carry the terminal's id as their data, and that id is what the request sends.
    box->setCurrentIndex(box->findData("t1"));
    emit box->activated(box->currentIndex());
    settled(screen);
    EXPECT_EQ(queryValue(historyRequests().last(), "terminal"), "t1");
    write("Terminal/t5", terminalDocument(Json({{"name", "Counter"}, {"store", "s1"}, {"deleted", false}})));
    ASSERT_TRUE(waitUntil([&] { return items().size() == 4; }));
    EXPECT_EQ(items(), QStringList({"All", "Back Till", "Counter", "Front Till"}));
    // "Counter" sorts before "Front Till" and moves it from index 2 to 3, so the choice has to be
    // kept by id; kept by index it would have jumped to the new terminal. The same box is used
    // here as before the update, which must fill it in place.
    EXPECT_EQ(box->currentData().toString(), "t1");

    // The store's last terminal goes: the history is of all of them again, not of the one that went.
    for (const char *id : {"t1", "t2", "t5"})
        write(QStringLiteral("Terminal/%1").arg(QString::fromLatin1(id)),
              terminalDocument(Json({{"name", "Gone"}, {"store", "s1"}, {"deleted", true}})));
    ASSERT_TRUE(waitUntil([&] { return screen.terminalText() && screen.terminalText()->isVisibleTo(&screen); }));
    EXPECT_EQ(screen.terminalText()->text(), "CREATE YOUR FIRST TERMINAL");
    settled(screen);
    // If the filter still held t5 or t1, the page would go on showing a terminal that can no
    // longer be chosen or cleared, as the box is gone.
    EXPECT_EQ(queryValue(historyRequests().last(), "terminal"), "all");
}

// Takes the dialog through an empty note, a refusal and an acceptance, then opens the stored note.
// The row's button text is checked after the refusal and after the acceptance, since it may change
// only on the latter.
TEST_F(TillReportsTest, ConfirmingADiscrepancySendsTheNoteAndWaitsForTheAnswer)
{
    apiServer.on("GET", "/terminals/s1/history",
                 ScriptedReply::json(
                     200, historyReply(Json::array({historyRecord("h1", "open", {{"startingBalance", 95}})}), 1)));
    // The first PUT is refused and later ones accepted. The empty note must not use up the
    // refusal, which is why it is checked to send nothing.
    int puts = 0;
    apiServer.on("PUT", "/terminals/discrepancy/confirm/h1", [&](const RecordedRequest &) {
        ++puts;
        ScriptedReply reply = puts == 1 ? ScriptedReply::json(422, R"({"result":"Not allowed"})")
                                        : ScriptedReply::json(200, R"({"result":{"ok":true}})");
        // Keeps the answer away long enough for the busy state to be seen between the click and
        // the reply.
        reply.delay = std::chrono::milliseconds(150);
        return reply;
    });
    TerminalHistoryDetailedScreen screen(store, false, context);
    screen.resize(1600, 500);
    screen.show();
    TillHistorySource *source = settled(screen);
    ASSERT_NE(source, nullptr);
    QAbstractItemModelTester tester(source, QAbstractItemModelTester::FailureReportingMode::Fatal);
    clickCell(screen.gridHolder()->grid(), 0, "confirmation");
    ConfirmDiscrepancyDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = screen.window()->findChild<ConfirmDiscrepancyDialog *>();
        return dialog && dialog->isVisible();
    }));
    auto *confirm = dialog->findChild<QPushButton *>("confirmConfirmation");
    ASSERT_NE(confirm, nullptr);

    // An empty note is refused before anything is sent.
    confirm->click();
    // The refusal is immediate, so there is no wait. Comparing the whole list also shows that no
    // other toast came before it.
    EXPECT_EQ(toasts.messages(), QStringList({"Please mention what caused discrepancy in the first place ?"}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(requestsTo("PUT", "/terminals/discrepancy/confirm/h1").isEmpty());

    // A refusal: busy without buttons meanwhile, then a toast; the dialog and the note stay.
    dialog->findChild<QPlainTextEdit *>("discrepancyNote")->setPlainText(" Coins miscounted");
    confirm->click();
    EXPECT_TRUE(dialog->isBusy());
    EXPECT_FALSE(confirm->isVisibleTo(dialog));
    dialog->reject(); // Escape while busy does not close it
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !dialog->isBusy(); }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->note(), " Coins miscounted");
    EXPECT_EQ(toasts.messages().last(), "Not allowed");
    // The row must not change before the backend agrees.
    EXPECT_EQ(source->text(0, "confirmation"), "Confirm Discrepancy");

    // Accepted: the dialog closes and the row offers the note.
    QPointer<ConfirmDiscrepancyDialog> guard(dialog);
    confirm->click();
    ASSERT_TRUE(waitUntil([&] { return !guard || !guard->isVisible(); }));
    const QList<RecordedRequest> sent = requestsTo("PUT", "/terminals/discrepancy/confirm/h1");
    // The refused attempt and the accepted one; the empty note never became a request.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(Json::parse(sent.last().body.toStdString()), Json({{"note", " Coins miscounted"}}));
    // The history is still scripted with an unconfirmed record and the PUT's answer carries no
    // record, so this text comes from updating the row in place with the note that was sent.
    EXPECT_EQ(source->text(0, "confirmation"), "View Notes");

    // "View Notes" shows the note.
    clickCell(screen.gridHolder()->grid(), 0, "confirmation");
    QDialog *note = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        note = screen.window()->findChild<QDialog *>("discrepancyNoteDialog");
        return note && note->isVisible();
    }));
    QStringList texts;
    // The labels are gathered together because the test looks for the texts wherever they stand in
    // the dialog.
    for (QLabel *label : note->findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(" Coins miscounted")) << texts.join("|").toStdString();
    EXPECT_TRUE(texts.contains("Discrepancy Confirmation Note"));
    note->close();
}

// Uses types that show a dash or a different figure in the history, to pin down that this list
// reckons a discrepancy for them too, and then switches the filter from unconfirmed to confirmed.
TEST_F(TillReportsTest, TheDiscrepancyListStartsUnconfirmedAndShowsADiscrepancyForEveryType)
{
    Json records = Json::array();
    // With cash of 100 the three give 90 - 100 = -10, 105 - 100 = 5 and 100 - 100 = 0. The first
    // two use the starting balance, the last the closing one.
    records.push_back(historyRecord("s", "setup", {{"startingBalance", 90}}));
    records.push_back(historyRecord("o", "open", {{"startingBalance", 105}}));
    records.push_back(historyRecord("m", "till-to-safe", {{"closingBalance", 100}}));
    apiServer.on("GET", "/terminals/s1/discrepancy", ScriptedReply::json(200, historyReply(records, 1)));
    TerminalDiscrepancyScreen screen(store, context);
    screen.resize(1600, 500);
    screen.show();
    TillHistorySource *source = settled(screen);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(discrepancyRequests().size(), 1);
    EXPECT_EQ(queryValue(discrepancyRequests().first(), "discrepancyConfirmed"), "false");
    EXPECT_EQ(queryValue(discrepancyRequests().first(), "page"), "0");
    EXPECT_EQ(queryValue(discrepancyRequests().first(), "from"), "1709596800000");
    EXPECT_EQ(source->text(0, "discrepancy"), "£ -10.00");
    EXPECT_EQ(source->text(0, "confirmation"), "Confirm Discrepancy");
    EXPECT_EQ(source->text(1, "discrepancy"), "£ 5.00");
    EXPECT_EQ(source->text(2, "discrepancy"), "£ 0.00");
    // A discrepancy of zero is still offered for confirmation; the button depends on the flag and
    // not on the amount.
    EXPECT_EQ(source->text(2, "confirmation"), "Confirm Discrepancy");
    EXPECT_EQ(colorOf(source, 0, "discrepancy"), QColor(0xD3, 0x2F, 0x2F));
    EXPECT_EQ(colorOf(source, 1, "discrepancy"), QColor(0x2E, 0x7D, 0x32));

    QComboBox *confirmed = screen.confirmedBox();
    // The entries hold the filter as text, "true" or "false", and it goes into the query in that
    // form.
    confirmed->setCurrentIndex(confirmed->findData("true"));
    emit confirmed->activated(confirmed->currentIndex());
    settled(screen);
    EXPECT_EQ(screen.confirmedFilter(), "true");
    ASSERT_EQ(discrepancyRequests().size(), 2);
    EXPECT_EQ(queryValue(discrepancyRequests().last(), "discrepancyConfirmed"), "true");
    // Changing the filter starts again from the first page, as the next page of the old filter has
    // no meaning for the new one.
    EXPECT_EQ(queryValue(discrepancyRequests().last(), "page"), "0");
}

TEST_F(TillReportsTest, Screenshots)
{
    Json records = Json::array();
    // Ids of 24 characters, unlike the short ones in the other tests, so the picture shows the
    // reference column with long values. The balances give one discrepancy below zero and one
    // above, so both colours are drawn.
    records.push_back(historyRecord("6571f0a2c3d4e5f601234567", "open", {{"startingBalance", 95}}));
    records.push_back(historyRecord("6571f0a2c3d4e5f601234568", "close", {{"closingBalance", 104.5}}));
    records.push_back(historyRecord("6571f0a2c3d4e5f601234569", "safe-to-till",
                                    {{"deposit", 50}, {"notes", "Float\nfrom the safe"}}));
    Json confirmed =
        historyRecord("6571f0a2c3d4e5f60123456a", "unlink", {{"closingBalance", 100}, {"discrepancyConfirmed", true}});
    confirmed["discrepancyConfirmedByData"] = adminUser();
    records.push_back(confirmed);
    apiServer.on("GET", "/terminals/s1/history", ScriptedReply::json(200, historyReply(records, 1)));
    write("Terminal/t1", terminalDocument(Json({{"name", "Front Till"}, {"store", "s1"}, {"deleted", false}})));
    TerminalHistoryDetailedScreen screen(store, false, context);
    screen.resize(1600, 600);
    screen.show();
    ASSERT_NE(settled(screen), nullptr);
    // The terminals come from the document database and the rows from the backend, so a drawn grid
    // does not mean that the drop-down is there. Without this wait the picture could lack it.
    ASSERT_TRUE(waitUntil([&] { return screen.terminalBox() != nullptr; }));
    QApplication::processEvents();
    // An empty result means that no picture was saved, and fails the test.
    EXPECT_FALSE(saveScreenshot(&screen, QStringLiteral("terminal_history_administration")).isEmpty());

    clickCell(screen.gridHolder()->grid(), 0, "confirmation");
    ConfirmDiscrepancyDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = screen.window()->findChild<ConfirmDiscrepancyDialog *>();
        return dialog && dialog->isVisible();
    }));
    dialog->findChild<QPlainTextEdit *>("discrepancyNote")->setPlainText("Two coins fell behind the drawer");
    QApplication::processEvents();
    EXPECT_FALSE(saveScreenshot(dialog, QStringLiteral("terminal_history_confirm_dialog")).isEmpty());
    // Nothing was submitted, so the dialog is not busy and closes at once. No answer to a
    // confirmation is scripted in this test, so the note must not be sent.
    dialog->reject();
}

} // namespace
} // namespace pos::test
