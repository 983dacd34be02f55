/*
 * Drives the reconciliation list screen against a scripted HTTP server and checks both what it
 * asks for and what it shows. The tests script the reply for kListPath, open the screen, wait for
 * the grid to stop loading, and then compare the grid's source, the screen's filters and the
 * recorded requests. The script has to stand before openList(), because opening the screen already
 * sends the first request. Time comes from a clock the tests set, so the bounds of a range can be
 * compared to the millisecond.
 */
#include "screen/reconciliation/reconciliation_fixture.h"

#include "screen/reconciliation/manage_reconciliation.h"
#include "screen/reconciliation/reconciliation_home.h"
#include "support/log_capture.h"
#include "support/screenshot.h"
#include "util/clock.h"
#include "widget/grid/paged_grid_view.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace pos::test::reconciliation {
namespace {

const QString kListPath = QStringLiteral("/reconciliation/s1");

class ReconciliationListTest : public ReconciliationTest
{
protected:
    // Answers the list by the asked page; a query's own reply when one is given.
    void serve(QHash<int, QByteArray> pages)
    {
        // The pages are captured by value because the handler runs long after serve() has
        // returned. A page missing from the hash gets an empty list whose page number is one
        // higher: with serve({}), a request for page 0 is answered with no rows and page 1.
        apiServer.on("GET", kListPath, [pages](const RecordedRequest &request) {
            const int page = queryValue(request, "page").toInt();
            return ScriptedReply::json(200, pages.value(page, pageReply("reconciliations", {}, page + 1)));
        });
    }
    ReconciliationHomeScreen *openList()
    {
        // Returns without waiting for the first reply, so a test that reads rows must wait for the
        // grid first.
        auto *screen = new ReconciliationHomeScreen(store, context);
        open(screen);
        return screen;
    }
    static bool waitForRows(ReconciliationHomeScreen *screen, int rows)
    {
        // The row count alone would not do, since during a reload the old rows may already have
        // the wanted count. The source is tested for null before it is asked for its rows.
        return waitUntil([screen, rows] {
            return !screen->grid()->isLoading() && screen->grid()->source() &&
                   screen->grid()->source()->rowCount() == rows;
        });
    }
    QList<RecordedRequest> listRequests() const { return requestsTo("GET", kListPath); }
};

TEST_F(ReconciliationListTest, OpensOnAllTimeAndShowsTheCells)
{
    Json open = reconciliationJson("rec-1", 12, "IN PROGRESS");
    // March is on winter time and the cell uses a 12-hour clock, so 15:07 is expected as "03:07
    // PM".
    open["createdOn"] = localMs("2024-03-05T15:07:00.000");
    // A missing completion time must show as "-" in both the date and the time cell.
    open["completedOn"] = nullptr;
    Json done = reconciliationJson("rec-2", 13, "COMPLETED");
    // Five past midnight checks two things at once: the hour is written as 12 AM, not 00, and the
    // date stays 31 December.
    done["completedOn"] = localMs("2024-12-31T00:05:00.000");
    serve({{0, pageReply("reconciliations", {open, done, reconciliationJson("rec-3", 14, "CANCELLED")}, 1)}});
    ReconciliationHomeScreen *screen = openList();
    ASSERT_TRUE(waitForRows(screen, 3));

    // Opening must send exactly one request, so setting up the preset and status boxes may not
    // trigger loads of their own.
    ASSERT_EQ(listRequests().size(), 1);
    const RecordedRequest request = listRequests().first();
    QStringList keys;
    for (const auto &[key, value] : request.queryItems())
        keys.append(key);
    // The list comparison checks the order of the keys too, and that "query" is sent even when
    // nothing has been typed.
    EXPECT_EQ(keys, (QStringList{"page", "type", "searchField", "from", "to", "query"}));
    EXPECT_EQ(queryValue(request, "page"), "0");
    EXPECT_EQ(queryValue(request, "type"), "all");
    EXPECT_EQ(queryValue(request, "searchField"), "notes");
    EXPECT_EQ(queryValue(request, "from"), QString::number(localMs("2022-01-01T00:00:00.000")));
    EXPECT_EQ(queryValue(request, "to"), QString::number(kNow));
    EXPECT_EQ(queryValue(request, "query"), "");
    EXPECT_EQ(screen->headerLabel()->text(), "All Time");
    EXPECT_EQ(screen->presetBox()->currentText(), "All time");

    ReconciliationDataGridDataGridSource *source = screen->grid()->source();
    // Fatal mode stops the run as soon as the model breaks Qt's model rules. The tester stays
    // attached to the source until the test ends.
    QAbstractItemModelTester tester(source, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(source->text(0, "date"), "05 March 2024");
    EXPECT_EQ(source->text(0, "time"), "03:07 PM");
    EXPECT_EQ(source->text(0, "id"), "12");
    EXPECT_EQ(source->text(0, "dateOfCompletion"), "-");
    EXPECT_EQ(source->text(0, "timeOfCompletion"), "-");
    EXPECT_EQ(source->text(1, "dateOfCompletion"), "31 December 2024");
    EXPECT_EQ(source->text(1, "timeOfCompletion"), "12:05 AM");
    EXPECT_EQ(source->text(0, "notes"), "View Notes");
    EXPECT_EQ(source->text(0, "manage"), "Manage");
    // The three rows were given three different statuses, so the colours follow in row order: blue
    // for IN PROGRESS, green for COMPLETED, red for CANCELLED.
    const int status = source->columnOf("status");
    EXPECT_EQ(source->index(0, status).data(Qt::ForegroundRole).value<QColor>(), QColor(0xFF2196F3u));
    EXPECT_EQ(source->index(1, status).data(Qt::ForegroundRole).value<QColor>(), QColor(0xFF4CAF50u));
    EXPECT_EQ(source->index(2, status).data(Qt::ForegroundRole).value<QColor>(), QColor(0xFFF44336u));
    EXPECT_TRUE(source->index(0, source->columnOf("manage")).data(PagedGridSource::ButtonRole).toBool());
    settle(100);
    saveScreenshot(navigator.get(), QStringLiteral("reconciliation_list"));
}

TEST_F(ReconciliationListTest, OnlyTheNewestQueryIsShown)
{
    // "a" answers last, after "abc".
    apiServer.on("GET", kListPath, [](const RecordedRequest &request) {
        const QString query = queryValue(request, "query");
        // The number and the id both come from the query, so a row tells which reply it came from.
        // The opening request has an empty query and gets 0, without delay.
        const int number = query == "a" ? 1 : query == "ab" ? 2 : query == "abc" ? 3 : 0;
        ScriptedReply reply = ScriptedReply::json(
            200, pageReply("reconciliations",
                           {reconciliationJson(QStringLiteral("rec-") + query, number, "IN PROGRESS")}, 1));
        // The delays reverse the order of typing: "abc" is answered at once, "ab" after 300 ms and
        // "a" after 600 ms.
        reply.delay = std::chrono::milliseconds(query == "a" ? 600 : query == "ab" ? 300 : 0);
        return reply;
    });
    ReconciliationHomeScreen *screen = openList();
    ASSERT_TRUE(waitUntil([screen] { return !screen->grid()->isLoading(); }));
    // Drops the opening request, so that the three awaited below are those of the keystrokes.
    apiServer.clearRequests();
    QTest::keyClicks(screen->searchBox(), "abc");
    ASSERT_TRUE(apiServer.waitForRequests(3));
    QStringList queries;
    for (const RecordedRequest &request : listRequests())
        queries.append(queryValue(request, "query"));
    // One request a keystroke; they may reach the server in any order.
    queries.sort();
    EXPECT_EQ(queries, (QStringList{"a", "ab", "abc"}));
    // Must outlast the longest delay of 600 ms. With a shorter wait the row would be read before
    // the late reply for "a" had a chance to replace it.
    settle(900);
    ASSERT_TRUE(screen->grid()->source());
    EXPECT_EQ(screen->grid()->source()->row(0).id, "rec-abc");
}

TEST_F(ReconciliationListTest, PresetsOnTheFixedClock)
{
    serve({});
    // One choice of a preset: the clock at that moment, the preset's index, the expected first and
    // last millisecond as local time, and the header text.
    struct Case
    {
        qint64 now;
        int preset;
        const char *from;
        const char *to;
        const char *header;
    };
    const qint64 may15 = localMs("2025-05-15T10:00:00.000");
    // 15 May 2025 is a Thursday and weeks start on Monday, so this week begins on the 12th and
    // last week runs from the 5th to the 11th. Index 8 is left out because it is the custom range,
    // which has its own test. The October row needs calendar arithmetic: 168 hours before midnight
    // on Monday the 27th is 01:00 on the 20th, not midnight.
    const QList<Case> cases{
        {may15, 0, "2025-05-15T00:00:00.000", "2025-05-15T23:59:59.999", "Today"},
        {may15, 1, "2025-05-14T00:00:00.000", "2025-05-14T23:59:59.999", "Yesterday"},
        {may15, 2, "2025-05-12T00:00:00.000", "2025-05-15T10:00:00.000", "This Week (so far)"},
        {may15, 3, "2025-05-05T00:00:00.000", "2025-05-11T23:59:59.999", "Last Week"},
        {may15, 4, "2025-05-01T00:00:00.000", "2025-05-15T10:00:00.000", "This Month (so far)"},
        {may15, 5, "2025-04-01T00:00:00.000", "2025-04-30T23:59:59.999", "Last Month"},
        // The year so far ends at the moment of choosing, last year at its last millisecond.
        {may15, 6, "2025-01-01T00:00:00.000", "2025-05-15T10:00:00.000", "This Year (so far)"},
        {may15, 7, "2024-01-01T00:00:00.000", "2024-12-31T23:59:59.999", "Last Year"},
        {may15, 9, "2022-01-01T00:00:00.000", "2025-05-15T10:00:00.000", "All Time"},
        // Calendar days across the clock changes: 30 March 2025 has 23 hours, 26 October 25.
        {localMs("2025-03-30T12:00:00.000"), 0, "2025-03-30T00:00:00.000", "2025-03-30T23:59:59.999", "Today"},
        {localMs("2025-03-31T12:00:00.000"), 1, "2025-03-30T00:00:00.000", "2025-03-30T23:59:59.999", "Yesterday"},
        {localMs("2025-10-29T12:00:00.000"), 3, "2025-10-20T00:00:00.000", "2025-10-26T23:59:59.999", "Last Week"},
    };
    ReconciliationHomeScreen *screen = openList();
    // The opening load has to be over first, or its request could still turn up among those of the
    // first case.
    ASSERT_TRUE(waitUntil([screen] { return !screen->grid()->isLoading(); }));
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::number(c.preset).toStdString() + " " + c.from);
        // The clock is set before the preset is chosen, because the ranges are worked out from the
        // time of choosing.
        Clock::setNowMsForTesting(c.now);
        apiServer.clearRequests();
        screen->choosePreset(c.preset);
        EXPECT_EQ(screen->preset(), c.preset);
        EXPECT_EQ(screen->filters().from, localMs(c.from));
        EXPECT_EQ(screen->filters().to, localMs(c.to));
        EXPECT_EQ(screen->headerLabel()->text(), c.header);
        // Requests may reach the server in any order: the one of this preset arrives.
        const QString to = QString::number(localMs(c.to));
        EXPECT_TRUE(waitUntil([this, to] {
            for (const RecordedRequest &request : listRequests()) {
                if (queryValue(request, "to") == to)
                    return true;
            }
            return false;
        }));
    }
}

TEST_F(ReconciliationListTest, CustomRangeHeaderAndRange)
{
    serve({});
    ReconciliationHomeScreen *screen = openList();
    // The later day is passed first on purpose: the screen must put the two in order. The double
    // space before "TO" and the space at the end belong to the expected header.
    screen->chooseCustomRange(QDate(2024, 3, 12), QDate(2024, 3, 5));
    EXPECT_EQ(screen->preset(), 8);
    EXPECT_EQ(screen->headerLabel()->text(), "Custom Range 05 March 2024  TO 12 March 2024 ");
    EXPECT_EQ(screen->filters().from, localMs("2024-03-05T00:00:00.000"));
    EXPECT_EQ(screen->filters().to, localMs("2024-03-12T23:59:59.999"));
    // The same day twice gives a range of one whole day. 31 March 2024 is also a clock change and
    // has 23 hours, so midnight plus 24 hours less a millisecond would end at 00:59:59.999 on 1
    // April.
    screen->chooseCustomRange(QDate(2024, 3, 31), QDate(2024, 3, 31));
    EXPECT_EQ(screen->headerLabel()->text(), "Custom Range 31 March 2024  TO 31 March 2024 ");
    EXPECT_EQ(screen->filters().to, localMs("2024-03-31T23:59:59.999"));
}

TEST_F(ReconciliationListTest, ClosingTheManageScreenResetsPresetStatusAndQueryButNotTheSearchBox)
{
    serve({{0, pageReply("reconciliations", {reconciliationJson("rec-1", 12, "CANCELLED")}, 1)}});
    // The items of rec-1, the row whose manage screen is opened below.
    apiServer.on("GET", "/reconciliation/items/rec-1",
                 ScriptedReply::json(200, pageReply("reconciliationItems", {}, 1)));
    ReconciliationHomeScreen *screen = openList();
    ASSERT_TRUE(waitForRows(screen, 1));
    // Preset, status and query are all moved away from their defaults, so that the reset on
    // closing can be seen. Status 2 is CANCELLED.
    screen->choosePreset(0);
    screen->chooseStatus(2);
    QTest::keyClicks(screen->searchBox(), "x");
    // One row was there before the filters changed as well, so this wait rests on the grid having
    // finished loading.
    ASSERT_TRUE(waitForRows(screen, 1));
    EXPECT_EQ(screen->filters().type, "CANCELLED");

    screen->grid()->source()->activate(0, "manage");
    // The manage screen becomes the third page, on top of the list, which is why the last page is
    // taken below.
    ASSERT_TRUE(waitUntil([this] { return navigator->pages().size() == 3; }));
    auto *manage = qobject_cast<ManageReconciliationScreen *>(navigator->pages().last().widget.data());
    ASSERT_NE(manage, nullptr);
    apiServer.clearRequests();
    // Moving the clock by a minute shows that the range is worked out anew on closing: the reload
    // must end at kNow + 60000, not at the time the screen was opened.
    Clock::setNowMsForTesting(kNow + 60000);
    Navigator::closeScreen(manage);
    ASSERT_TRUE(waitUntil([this] { return !listRequests().isEmpty(); }));
    settle(50);
    EXPECT_EQ(screen->preset(), 9);
    EXPECT_EQ(screen->status(), 0);
    EXPECT_EQ(screen->filters().query, "");
    EXPECT_EQ(screen->filters().searchField, "notes");
    // The box keeps the typed "x" while the filter's query is empty, so after closing the visible
    // text and the query sent differ.
    EXPECT_EQ(screen->searchBox()->text(), "x");
    EXPECT_EQ(screen->statusBox()->currentText(), "All");
    const RecordedRequest last = listRequests().last();
    EXPECT_EQ(queryValue(last, "type"), "all");
    EXPECT_EQ(queryValue(last, "query"), "");
    EXPECT_EQ(queryValue(last, "from"), QString::number(localMs("2022-01-01T00:00:00.000")));
    EXPECT_EQ(queryValue(last, "to"), QString::number(kNow + 60000));
}

TEST_F(ReconciliationListTest, LoadMoreDropsEveryIdAlreadyShownAndKeepsTheRepliedPage)
{
    // Both replies name page 1 and both hold rec-2, which sets up a repeated row and a page number
    // that does not advance.
    serve({{0, pageReply("reconciliations",
                         {reconciliationJson("rec-1", 1, "IN PROGRESS"), reconciliationJson("rec-2", 2, "IN PROGRESS")},
                         1)},
           {1, pageReply("reconciliations",
                         {reconciliationJson("rec-2", 2, "IN PROGRESS"), reconciliationJson("rec-3", 3, "IN PROGRESS")},
                         1)}});
    ReconciliationHomeScreen *screen = openList();
    ASSERT_TRUE(waitForRows(screen, 2));
    ReconciliationDataGridDataGridSource *source = screen->grid()->source();
    // The capture has to exist before loadMore(), since the repeated id is logged while the new
    // rows are added.
    LogCapture log("pos.grid");
    runTask(source->loadMore());
    // Two rows plus the two that arrive, less the repeated rec-2, makes three.
    EXPECT_EQ(source->rowCount(), 3);
    EXPECT_EQ(source->row(2).id, "rec-3");
    EXPECT_TRUE(log.all().contains("Repeating Id : rec-2"));
    // The backend answered page 1 again: the next load-more asks for it again, and adds nothing twice.
    EXPECT_EQ(source->nextPage(), 1);
    runTask(source->loadMore());
    EXPECT_EQ(source->rowCount(), 3);
    EXPECT_EQ(queryValue(listRequests().last(), "page"), "1");

    // A failure keeps rows and page.
    apiServer.on("GET", kListPath, refusal("Not now"));
    runTask(source->loadMore());
    EXPECT_EQ(source->rowCount(), 3);
    EXPECT_TRUE(toasts.messages().contains("Not now"));
}

TEST_F(ReconciliationListTest, FirstPageFailureAndEmptyTexts)
{
    apiServer.on("GET", kListPath, refusal("Store closed"));
    ReconciliationHomeScreen *screen = openList();
    ASSERT_TRUE(waitUntil([screen] { return !screen->grid()->isLoading(); }));
    settle();
    EXPECT_NE(screen->findChild<QLabel *>(), nullptr);
    QStringList texts;
    // Hidden labels are skipped, so a text counts only if it can be seen.
    for (QLabel *label : screen->grid()->findChildren<QLabel *>())
        if (label->isVisible())
            texts.append(label->text());
    // The list is searched for whole entries, so the general heading and the server's own message
    // must stand in separate labels.
    EXPECT_TRUE(texts.contains("Something went wrong !"));
    EXPECT_TRUE(texts.contains("Store closed"));

    serve({});
    // Choosing another status reloads the list, which now gets an empty page instead of the
    // refusal. Index 1 is sent as IN PROGRESS.
    screen->chooseStatus(1);
    ASSERT_TRUE(waitUntil([screen] { return !screen->grid()->isLoading(); }));
    settle();
    texts.clear();
    for (QLabel *label : screen->grid()->findChildren<QLabel *>())
        if (label->isVisible())
            texts.append(label->text());
    EXPECT_TRUE(texts.contains("No data present for selected duration !"));
    EXPECT_EQ(queryValue(listRequests().last(), "type"), "IN PROGRESS");
}

} // namespace
} // namespace pos::test::reconciliation
