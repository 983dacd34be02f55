// The repair jobs list: the requests it sends, stale first pages, the local filter, the cells, loading more, the
// search-by controls, Manage and the reprints.

#include "services_fixture.h"

#include "route/navigator.h"
#include "screen/services/manage_job_service_screen.h"
#include "screen/services/manage_reprint_buttons.h"
#include "screen/services/services_data_grid.h"
#include "screen/services/services_home_screen.h"
#include "support/recording_url_opener.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/grid/paged_grid_view.h"
#include "widget/job/manage_service_button.h"
#include "widget/pickers/search_alert_dialog.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace pos::test::services {
namespace {

// Wraps jobs in the reply shape of the list endpoint. The page argument is the number the reply
// names, which the paging tests vary to continue or end the loading.
QByteArray jobsPage(const QList<Json> &jobs, int page)
{
    // Starting from an explicit array makes a page without jobs serialize as [] and not as null.
    Json list = Json::array();
    for (const Json &job : jobs)
        list.push_back(job);
    return resultOf(Json{{"jobs", list}, {"page", page}, {"itemsPerPage", 20}});
}

// Adds the steps the list tests share: opening the home screen, picking out the list requests for
// store "s1", telling when a grid has finished loading, and reading a column as the texts it
// shows.
class ServicesListTest : public ServicesTest
{
protected:
    // The screen is opened over the host page, and one round of events is processed before it is
    // returned. Its first fetch may still be running, so callers wait for settled() or for a
    // request count.
    ServicesHomeScreen *openHome()
    {
        auto *screen = new ServicesHomeScreen(store, staff, terminal, context());
        Navigator::openScreen(host(), screen);
        QApplication::processEvents();
        return screen;
    }
    QList<RecordedRequest> listRequests() const { return requestsTo("GET", "/jobs/s1"); }
    static bool settled(ServicesDataGrid *grid) { return !grid->holder()->isLoading(); }
    // Reads the texts from the grid's source in row order, so a local filter or a dropped
    // duplicate shows in the result. Before the first page has arrived there may be no source, and
    // the list is then empty.
    static QStringList column(ServicesDataGrid *grid, const QString &key)
    {
        QStringList cells;
        if (ServicesJobsSource *source = grid->source()) {
            for (int row = 0; row < source->rowCount(); ++row)
                cells.append(source->text(row, key));
        }
        return cells;
    }
};

// Every typed character sends its own request, so replies can overtake one another. Opening sends
// one, "a" a second, and "&" and "b" two more, which makes the four waited for. The ampersand must
// go out as %26, or it would split the query into another key.
TEST_F(ServicesListTest, SendsItsKeysInOrderEncodedAndShowsOnlyTheNewestFirstPage)
{
    apiServer.on("GET", "/jobs/s1", [](const RecordedRequest &request) {
        // The reply to "a" comes late: only the one to the whole text may show.
        const QString query = request.queryItems().at(2).second;
        // The job title echoes the query text, so the column shows which reply the grid accepted.
        ScriptedReply reply =
            ScriptedReply::json(200, jobsPage({jobJson("j-" + query, 1, {{"job", query.toStdString()}})}, 1));
        if (query == QLatin1String("a"))
            reply.delay = std::chrono::milliseconds(400);
        return reply;
    });
    ServicesHomeScreen *screen = openHome();
    ASSERT_TRUE(waitUntil([&] { return listRequests().size() == 1 && settled(screen->grid()); }));
    EXPECT_EQ(listRequests().first().query, "status=all&page=0&query=&searchField=jobId&removePagination=false");
    auto *field = screen->findChild<QLineEdit *>(QStringLiteral("jobSearchText"));
    QTest::keyClicks(field, QStringLiteral("a"));
    QTest::keyClicks(field, QStringLiteral("&b"));
    ASSERT_TRUE(waitUntil([&] { return listRequests().size() == 4; }));
    QStringList queries;
    for (const RecordedRequest &request : listRequests())
        queries.append(request.query);
    // The request is looked for anywhere among the four, without relying on the order in which
    // they arrived.
    EXPECT_TRUE(queries.contains("status=all&page=0&query=a%26b&searchField=jobId&removePagination=false"))
        << queries.join(" | ").toStdString();
    // The wait of 600 ms outlasts the 400 ms delay of the reply to "a", so that stale page has had
    // its chance to replace the newer one before the column is read.
    waitUntil([] { return false; }, std::chrono::milliseconds(600));
    EXPECT_EQ(column(screen->grid(), "job"), QStringList{"a&b"});

    // The last entry of the status box is the cancelled one; choosing it sends a fifth request,
    // with the status as its first query item.
    screen->statusBox()->setCurrentIndex(screen->statusBox()->count() - 1);
    ASSERT_TRUE(waitUntil([&] { return listRequests().size() == 5; }));
    EXPECT_EQ(listRequests().last().queryItems().first().second, "cancelled");
}

// Covers how a job's fields turn into cell texts, then takes the same grid through a failed
// refresh and an empty one.
TEST_F(ServicesListTest, RowsShowTheDueAndPaymentCardsAndAFailureItsMessage)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The due dates lie off whole days so that the time the test takes cannot change the text: 101
    // hours ahead is 4 days and 5 hours, shown as 4 days, and 30 hours ago is 1 day and 6 hours,
    // shown as 1 day. The two cancelled jobs differ only in their advance.
    apiServer.on(
        "GET", "/jobs/s1",
        ScriptedReply::json(
            200, jobsPage({jobJson("j1", 101, {{"estimatedDateOfCompletion", now + 101 * 3600000LL}, {"advance", 20}}),
                           jobJson("j2", 102, {{"estimatedDateOfCompletion", now - 30 * 3600000LL}}),
                           jobJson("j3", 103, {{"status", "collected"}, {"location", "warehouse"}}),
                           jobJson("j4", 104, {{"status", "cancelled"}, {"advance", 0}}),
                           jobJson("j5", 105, {{"status", "cancelled"}, {"advance", 15}})},
                          1)));
    ServicesHomeScreen *screen = openHome();
    ASSERT_TRUE(waitUntil([&] { return settled(screen->grid()) && screen->grid()->source(); }));
    // The tester checks the source against Qt's item model rules, and in fatal mode a broken rule
    // aborts the run.
    QAbstractItemModelTester tester(screen->grid()->source(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The status wins over the date: collected and cancelled jobs show their state in place of a
    // number of days.
    EXPECT_EQ(column(screen->grid(), "dueIn"),
              (QStringList{"4 Days For ETA", "1 Day Over Due", "Collected", "Cancelled", "Cancelled"}));
    // An advance of 20 on an open job reads as a deposit and none as not paid. A collected job
    // counts as paid even with an advance of 0, and a cancelled one as refunded only if there was
    // an advance, here 15.
    EXPECT_EQ(column(screen->grid(), "paymentStatus"),
              (QStringList{"Deposit Paid", "Not Paid", "Paid", "Not Paid", "Refunded"}));
    // The key "inStore" gets a readable label, while a location such as "warehouse" is shown as it
    // came.
    EXPECT_EQ(column(screen->grid(), "location"),
              (QStringList{"In Store", "In Store", "warehouse", "In Store", "In Store"}));
    EXPECT_EQ(column(screen->grid(), "quote").first(), "£ 80.00");
    EXPECT_EQ(column(screen->grid(), "client").first(), "ADA LOVELACE");
    EXPECT_EQ(column(screen->grid(), "status").first(), "On Hold");
    // Row 2 is j3, the collected job, whose cells get a green background.
    const QModelIndex collected = screen->grid()->source()->index(2, 1);
    EXPECT_EQ(collected.data(Qt::BackgroundRole).value<QColor>(), QColor(0xC8, 0xE6, 0xC9));
    saveScreenshot(screen, QStringLiteral("services_jobs_list"));

    // Scripting the path again replaces the reply for later requests, so the refresh below fails
    // with the server's own message.
    apiServer.on("GET", "/jobs/s1", ScriptedReply::json(422, R"({"result":"Store closed"})"));
    screen->grid()->refresh();
    ASSERT_TRUE(waitUntil([&] { return settled(screen->grid()); }));
    QStringList shown;
    // Labels that are hidden inside the grid are skipped, so only the text a user would see
    // counts.
    for (const QLabel *label : screen->grid()->findChildren<QLabel *>())
        if (label->isVisibleTo(screen->grid()))
            shown.append(label->text());
    EXPECT_TRUE(shown.contains("Something went wrong !")) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.contains("Store closed"));

    apiServer.on("GET", "/jobs/s1", ScriptedReply::json(200, jobsPage({}, 1)));
    screen->grid()->refresh();
    ASSERT_TRUE(waitUntil([&] { return settled(screen->grid()); }));
    EXPECT_NE(screen->grid()->findChild<QLabel *>(QStringLiteral("gridEmptyText")), nullptr);
}

// The page a reply names is the one to ask for next. Opening asks for page 0 and is told 1; asking
// for 1 is told 2; asking for 2 is told 2 again, which ends the paging.
TEST_F(ServicesListTest, LoadingMoreDropsShownIdsAndStopsAtAnEmptyOrStalledPage)
{
    apiServer.onSequence("GET", "/jobs/s1",
                         {ScriptedReply::json(200, jobsPage({jobJson("j1", 1), jobJson("j2", 2)}, 1)),
                          ScriptedReply::json(200, jobsPage({jobJson("j2", 2), jobJson("j3", 3)}, 2)),
                          ScriptedReply::json(200, jobsPage({jobJson("j3", 3), jobJson("j4", 4)}, 2))});
    ServicesHomeScreen *screen = openHome();
    ASSERT_TRUE(waitUntil([&] { return settled(screen->grid()) && screen->grid()->source(); }));
    ServicesJobsSource *source = screen->grid()->source();
    runTask(source->loadMore());
    // The second page repeats j2, which is already shown, so only j3 is added.
    EXPECT_EQ(column(screen->grid(), "reference"), (QStringList{"j1", "j2", "j3"}));
    EXPECT_EQ(source->nextPage(), 2);
    EXPECT_TRUE(source->loadMoreEnabled());
    // The reply names the page it was asked for again: the end.
    runTask(source->loadMore());
    // The stalled page still delivers its new job: j4 is added and j3 dropped before loading more
    // is switched off.
    EXPECT_EQ(column(screen->grid(), "reference"), (QStringList{"j1", "j2", "j3", "j4"}));
    EXPECT_FALSE(source->loadMoreEnabled());
    EXPECT_EQ(listRequests().at(1).queryItems().at(1).second, "1");
    EXPECT_EQ(listRequests().at(2).queryItems().at(1).second, "2");
}

TEST_F(ServicesListTest, AnEmptyLaterPageEndsLoadingMore)
{
    // The empty page still names a later page: only its emptiness can end the paging.
    apiServer.onSequence("GET", "/jobs/s1",
                         {ScriptedReply::json(200, jobsPage({jobJson("j1", 1)}, 1)),
                          ScriptedReply::json(200, jobsPage({jobJson("j2", 2)}, 2)),
                          ScriptedReply::json(200, jobsPage({}, 3))});
    ServicesHomeScreen *screen = openHome();
    ASSERT_TRUE(waitUntil([&] { return settled(screen->grid()) && screen->grid()->source(); }));
    ServicesJobsSource *source = screen->grid()->source();
    // The reply to page 1 brings j2 and names page 2, so more can be loaded; the reply to page 2
    // has no jobs and ends it although it names page 3.
    runTask(source->loadMore());
    EXPECT_TRUE(source->loadMoreEnabled());
    runTask(source->loadMore());
    EXPECT_EQ(column(screen->grid(), "reference"), (QStringList{"j1", "j2"}));
    EXPECT_FALSE(source->loadMoreEnabled());
    EXPECT_EQ(listRequests().size(), 3);
}

// With pagination removed the whole list arrives in one reply, so the filter can work on the rows
// already held and needs no further request.
TEST_F(ServicesListTest, TheCustomersGridIsWholeAndFiltersLocallyInAnyCase)
{
    apiServer.on(
        "GET", "/jobs/s1",
        ScriptedReply::json(200, jobsPage({jobJson("j1", 1, {{"job", "Cracked screen"}}),
                                           jobJson("j2", 2, {{"job", "Battery"}, {"serialNumber", "SCREENLESS-1"}}),
                                           jobJson("j3", 3, {{"job", "Water damage"}})},
                                          1)));
    // The query carries the customer's id and goes to the server; filterText stays in the grid and
    // does not appear in the request checked below.
    ServicesGridRequest request;
    request.query = QStringLiteral("c1");
    request.searchField = QStringLiteral("customer");
    request.filterText = QStringLiteral("SCREEN");
    request.removePagination = true;
    request.allowCheckout = true;
    auto *grid = new ServicesDataGrid(store, staff, terminal, request, context());
    Navigator::openScreen(host(), grid);
    ASSERT_TRUE(waitUntil([&] { return settled(grid) && grid->source(); }));
    EXPECT_EQ(listRequests().first().query, "status=all&page=0&query=c1&searchField=customer&removePagination=true");
    // Case is ignored and more than the title is searched: j1 matches by "Cracked screen" and j2
    // by its serial number "SCREENLESS-1".
    EXPECT_EQ(column(grid, "reference"), (QStringList{"j1", "j2"}));
    EXPECT_FALSE(grid->source()->loadMoreEnabled());
    grid->setFilterText(QStringLiteral("water"));
    EXPECT_EQ(column(grid, "reference"), QStringList{"j3"});
    // Still one request after the filter changed from "SCREEN" to "water", which shows that j3
    // came from the rows already loaded.
    EXPECT_EQ(listRequests().size(), 1);
}

// Follows the query through four requests: empty on opening, empty after switching to customers,
// "c1" after the pick and empty again once the chip is removed.
TEST_F(ServicesListTest, SearchingByCustomerUsesThePickedCustomersId)
{
    apiServer.on("GET", "/jobs/s1", ScriptedReply::json(200, jobsPage({jobJson("j1", 1)}, 1)));
    apiServer.on(
        "GET", "/customers",
        ScriptedReply::json(
            200, resultOf(Json{{"customers", Json::array({customerJson()})}, {"page", 0}, {"itemsPerPage", 20}})));
    ServicesHomeScreen *screen = openHome();
    ASSERT_TRUE(waitUntil([&] { return listRequests().size() == 1; }));
    // Index 2 is the customer entry. The change alone sends a request, still without a query, and
    // offers a button for picking a customer.
    screen->searchFieldBox()->setCurrentIndex(2);
    ASSERT_TRUE(waitUntil([&] { return listRequests().size() == 2; }));
    EXPECT_EQ(listRequests().last().query, "status=all&page=0&query=&searchField=customer&removePagination=false");
    auto *pick = screen->findChild<QPushButton *>(QStringLiteral("jobSearchPick"));
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->text(), "Select Customer");
    QTest::mouseClick(pick, Qt::LeftButton);
    QWidget *picker = nullptr;
    // The picker is a window of its own whose rows come from the customers reply, so it is
    // recognized by a visible top-level widget that already has a row. The local name hides the
    // fixture's image picker.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->findChild<PickerRow *>())
                picker = w;
        return picker != nullptr;
    }));
    QTest::mouseClick(picker->findChild<PickerRow *>(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return listRequests().size() == 3; }));
    EXPECT_EQ(listRequests().last().queryItems().at(2).second, "c1");
    QToolButton *remove = nullptr;
    // The chip appears only after a pick, so the lookup is repeated until it finds the delete
    // button; the assignment inside the condition keeps the pointer for the click.
    ASSERT_TRUE(
        waitUntil([&] { return (remove = screen->findChild<QToolButton *>(QStringLiteral("jobSearchChipDelete"))); }));
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return listRequests().size() == 4; }));
    EXPECT_EQ(listRequests().last().queryItems().at(2).second, "");
}

// Manage posts the opening with the staff id before the job screen is on top, and leaving that
// screen must refresh the list behind it.
TEST_F(ServicesListTest, ManageRecordsTheOpeningAndTheBackArrowFetchesAgain)
{
    apiServer.on("GET", "/jobs/s1", ScriptedReply::json(200, jobsPage({jobJson("j1", 1)}, 1)));
    apiServer.on("POST", "/jobs/record_open_job/j1", ScriptedReply::json(200, R"({"result":{}})"));
    ServicesHomeScreen *screen = openHome();
    ASSERT_TRUE(waitUntil([&] { return settled(screen->grid()) && screen->grid()->source(); }));
    ManageServiceButton *manage = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (manage = screen->findChild<ManageServiceButton *>()); }));
    manage->press();
    ManageJobServiceScreen *jobScreen = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The top page is still the list until the job screen has been pushed, and the cast gives
        // null until then.
        jobScreen = qobject_cast<ManageJobServiceScreen *>(router->view()->pages().last().widget.data());
        return jobScreen != nullptr;
    }));
    EXPECT_EQ(requestsTo("POST", "/jobs/record_open_job/j1").first().body, R"({"staff":"st1"})");
    EXPECT_FALSE(manage->isWorking());
    // The count is taken just before the click, so exactly one new request can be put down to the
    // back arrow. It asks for page 0, so the list starts over from its first page.
    const qsizetype before = listRequests().size();
    QTest::mouseClick(jobScreen->findChild<QToolButton *>(QStringLiteral("manageJobBack")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return listRequests().size() == before + 1; }));
    EXPECT_EQ(listRequests().last().queryItems().at(1).second, "0");
}

// Three cases share one printer: a full job prints, a job without its customer record prints
// nothing, and a terminal switched to "pdf" opens the browser instead.
TEST_F(ServicesListTest, QuoteReprintsPrintWithoutTheDrawerOrOpenTheBrowser)
{
    ManageReprintButtons buttons(store, JobModel::fromJson(jobJson("j1", 1, {{"advance", 30}})), terminal,
                                 session.get());
    buttons.printQuote();
    ASSERT_TRUE(printer.waitForConnections(1));
    EXPECT_TRUE(printer.connections()[0].contains("THIS IS ONLY A QUOTE"));
    // ESC p is the ESC/POS command that pulses the cash drawer; a reprinted quote must not contain
    // it.
    EXPECT_FALSE(printer.connections()[0].contains(QByteArray("\x1b\x70", 2)));
    // Without the customer record: the quote says so, the label prints nothing.
    ManageReprintButtons bare(store, JobModel::fromJson([] {
                                  // The key has to be erased from the finished job, because the
                                  // changes argument can only replace or add keys.
                                  Json job = jobJson("j2", 2);
                                  job.erase("customerData");
                                  return job;
                              }()),
                              terminal, session.get());
    bare.printQuote();
    ASSERT_TRUE(waitUntil([&] { return !toasts.messages().isEmpty(); }));
    bare.printLabel();
    // Nothing signals that a label was not printed, so the test allows 200 ms for a connection.
    // Receipts and labels share the port, so a count of 1 rules out both the bare quote and the
    // label.
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(printer.connections().size(), 1);

    // The terminal document is rewritten in place, and the session takes up the new printer type
    // some time later, hence the wait before printing again.
    write(QStringLiteral("Terminal/t1"),
          withChanges(terminalDocument({{"receiptPrinterType", "pdf"}}), Json{{"deviceId", machineId.toStdString()}}));
    ASSERT_TRUE(waitUntil([&] { return session->terminal()->receiptPrinterType == QStringLiteral("pdf"); }));
    RecordingUrlOpener browser;
    // The same buttons were built from a terminal copy that still says "network", so opening the
    // browser shows that the session's present terminal decides.
    buttons.printQuote();
    ASSERT_TRUE(waitUntil([&] { return !browser.opened.isEmpty(); }));
    // The link names the job by its id, and only the presence of the authorization parameter is
    // checked, not its value.
    EXPECT_TRUE(browser.opened.first().contains("invoice/print/job/byId/j1?authorization="));
}

} // namespace
} // namespace pos::test::services
