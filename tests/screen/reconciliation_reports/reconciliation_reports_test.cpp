/*
 * Checks the reconciliation reports screen, a grid of tasks with filters, against a scripted HTTP
 * server. The tests script the reply for kTasksPath, show a screen built on the stack, wait for
 * its grid, and then compare cell texts, colours and the recorded queries. The fixture sets the
 * time zone and the clock before the test body and puts them back afterwards, since expected times
 * are written as London local time.
 */
#include "screen/reconciliation_reports/reconciliation_reports_screen.h"

#include "model/model_fixture.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/session_fixture.h"
#include "util/clock.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <ctime>

#include <gtest/gtest.h>

namespace pos::test {
namespace {

// The last part is the store id that SetUp() assigns; the two have to change together.
const QString kTasksPath = QStringLiteral("/reconciliation/task/s1");
// Monday 5 May 2025, 10:00:00.000 BST.
constexpr qint64 kNow = 1746435600000;

// Returns the first value under the key. A missing key gives "<absent>", so it can be told apart
// from a key sent with an empty value.
QString queryValue(const RecordedRequest &request, const QString &key)
{
    for (const auto &[name, value] : request.queryItems()) {
        if (name == key)
            return value;
    }
    return QStringLiteral("<absent>");
}

qint64 localMs(const char *iso)
{
    // The text carries no offset and is read as local time, so the result is right only once
    // SetUp() has set the zone.
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toMSecsSinceEpoch();
}

// A task from the model file with top-level fields replaced. Nested objects such as staffData
// would be replaced whole, so a test that needs one nested field edits the result instead.
Json taskJson(const QString &id, const Json &changes = Json::object())
{
    Json json = loadModelJson("reconciliation_task.json");
    json["_id"] = id.toStdString();
    for (const auto &[key, value] : changes.items())
        json[key] = value;
    return json;
}

// The page is the number the reply reports, independent of the page that was asked for.
QByteArray tasksPage(const QList<Json> &tasks, int page)
{
    Json list = Json::array();
    for (const Json &task : tasks)
        list.push_back(task);
    return QByteArray::fromStdString(Json{{"result", {{"reconciliationTasks", list}, {"page", page}}}}.dump());
}

class ReconciliationReportsTest : public IsolatedTest
{
protected:
    void SetUp() override
    {
        IsolatedTest::SetUp();
        // qgetenv() gives an empty value both for an unset and for an empty TZ, so whether it was
        // set is kept separately for TearDown().
        m_hadZone = qEnvironmentVariableIsSet("TZ");
        m_zone = qgetenv("TZ");
        qputenv("TZ", "Europe/London");
        // Makes the C library read TZ again; changing the variable alone need not affect local
        // times.
        tzset();
        Clock::setNowMsForTesting(kNow);
        store.id = QStringLiteral("s1");
    }
    void TearDown() override
    {
        // Undoes SetUp() in reverse, with the base class last. The screen is a local of the test
        // body and is already gone by now, so it never sees the restored clock or zone.
        Clock::setNowMsForTesting(std::nullopt);
        if (m_hadZone)
            qputenv("TZ", m_zone);
        else
            qunsetenv("TZ");
        // Needed again after the variable is put back, or later tests in the same process could
        // keep running on London time.
        tzset();
        IsolatedTest::TearDown();
    }
    QList<RecordedRequest> taskRequests() const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : apiServer.requests()) {
            if (request.path == kTasksPath)
                found.append(request);
        }
        return found;
    }
    static bool waitForRows(ReconciliationReportsScreen *screen, int rows)
    {
        // The loading flag is checked first, so rows left from an earlier load do not end the
        // wait, and the source is tested for null before use.
        return waitUntil([screen, rows] {
            return !screen->grid()->isLoading() && screen->grid()->source() &&
                   screen->grid()->source()->rowCount() == rows;
        });
    }

    StoreModel store;

private:
    bool m_hadZone = false;
    QByteArray m_zone;
};

TEST_F(ReconciliationReportsTest, OpensOnAllTimeAndShowsTheTaskCells)
{
    // The texts are in small letters because the grid is expected to show them in capitals. The
    // null serial number and new SKU must give empty cells.
    Json lost = taskJson("task-1", {{"action", "mark as lost"},
                                    {"sku", "ab12"},
                                    {"productStatusBeforeAction", "reserve"},
                                    {"productStatusAfterAction", "lost"},
                                    {"createdOn", localMs("2024-03-05T15:07:00.000")},
                                    {"serialNumber", nullptr},
                                    {"newSku", nullptr},
                                    {"quantityBeforeAction", 3},
                                    {"quantityAffectedDuringAction", 1},
                                    {"quantityAfterAction", 2}});
    // Edited in place, so the other staff fields of the model file stay. Name and role together
    // make "JANE DOE (MANAGER)".
    lost["staffData"]["name"] = "jane doe";
    lost["staffData"]["role"] = "manager";
    apiServer.on("GET", kTasksPath, ScriptedReply::json(200, tasksPage({lost}, 1)));
    ReconciliationReportsScreen screen(store);
    screen.resize(1400, 700);
    screen.show();
    ASSERT_TRUE(waitForRows(&screen, 1));
    const RecordedRequest request = taskRequests().first();
    QStringList keys;
    for (const auto &[key, value] : request.queryItems())
        keys.append(key);
    EXPECT_EQ(keys, (QStringList{"page", "type", "searchField", "from", "to", "query"}));
    EXPECT_EQ(queryValue(request, "page"), "0");
    EXPECT_EQ(queryValue(request, "type"), "all");
    EXPECT_EQ(queryValue(request, "searchField"), "reconciliationId");
    EXPECT_EQ(queryValue(request, "from"), QString::number(localMs("2022-01-01T00:00:00.000")));
    EXPECT_EQ(queryValue(request, "to"), QString::number(kNow));
    EXPECT_EQ(screen.headerLabel()->text(), "All Time");

    ReconciliationReportsDataGridSource *source = screen.grid()->source();
    QAbstractItemModelTester tester(source, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(source->columnCount(), 14);
    EXPECT_EQ(source->text(0, "date"), "05 March 2024");
    EXPECT_EQ(source->text(0, "time"), "03:07 PM");
    EXPECT_EQ(source->text(0, "action"), "MARK AS LOST");
    EXPECT_EQ(source->text(0, "sku"), "AB12");
    EXPECT_EQ(source->text(0, "serialNumber"), "");
    EXPECT_EQ(source->text(0, "newSku"), "");
    EXPECT_EQ(source->text(0, "quantityAffectedDuringAction"), "1");
    EXPECT_EQ(source->text(0, "productStatusBeforeAction"), "RESERVE");
    EXPECT_EQ(source->text(0, "staffInCharge"), "JANE DOE (MANAGER)");
    // Finds the column by its key, so the checks do not depend on the order of the 14 columns.
    const auto colour = [source](const char *key) {
        return source->index(0, source->columnOf(key)).data(Qt::ForegroundRole).value<QColor>();
    };
    EXPECT_EQ(colour("action"), QColor(0xFFF44336u));
    EXPECT_EQ(colour("productStatusBeforeAction"), QColor(0xFF00BCD4u));
    EXPECT_EQ(colour("productStatusAfterAction"), QColor(0xFFFF9800u));
    // A cell without a status has no colour of its own: the role gives an invalid value and the
    // view uses its default.
    EXPECT_FALSE(source->index(0, source->columnOf("product")).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(ReconciliationReportsDataGridSource::getColorForStatus("MOVED TO FOUND"), QColor(0xFF4CAF50u));
    // An unknown status falls back to the same green as "MOVED TO FOUND".
    EXPECT_EQ(ReconciliationReportsDataGridSource::getColorForStatus("SOMETHING"), QColor(0xFF4CAF50u));
}

TEST_F(ReconciliationReportsTest, FiltersGoOutAsTyped)
{
    apiServer.on("GET", kTasksPath, ScriptedReply::json(200, tasksPage({}, 1)));
    ReconciliationReportsScreen screen(store);
    screen.show();
    ASSERT_TRUE(waitUntil([&screen] { return !screen.grid()->isLoading(); }));
    // The counts awaited below are totals since this call: 1 and 2 after the two actions, 4 after
    // the search field and the typed letter, 5 after the preset.
    apiServer.clearRequests();
    screen.chooseAction(2);
    ASSERT_TRUE(apiServer.waitForRequests(1));
    EXPECT_EQ(queryValue(taskRequests().last(), "type"), "mark as lost");
    screen.chooseAction(1);
    ASSERT_TRUE(apiServer.waitForRequests(2));
    EXPECT_EQ(queryValue(taskRequests().last(), "type"), "moved to found");
    // Changing the search field sends a request by itself, even before anything is typed.
    screen.chooseSearchField("product");
    QTest::keyClicks(screen.searchBox(), "x");
    // The two requests may reach the server in either order.
    EXPECT_TRUE(waitUntil([this] {
        for (const RecordedRequest &request : taskRequests()) {
            if (queryValue(request, "searchField") == "product" && queryValue(request, "query") == "x")
                return true;
        }
        return false;
    }));
    // Both search requests must be in before the preset is chosen, so that the last request read
    // below is the preset's.
    ASSERT_TRUE(apiServer.waitForRequests(4));
    // Preset 7 is last year. The clock stands in May 2025, so the range is the whole of 2024 up to
    // its last millisecond.
    screen.choosePreset(7);
    ASSERT_TRUE(apiServer.waitForRequests(5));
    EXPECT_EQ(queryValue(taskRequests().last(), "from"), QString::number(localMs("2024-01-01T00:00:00.000")));
    EXPECT_EQ(queryValue(taskRequests().last(), "to"), QString::number(localMs("2024-12-31T23:59:59.999")));
    screen.chooseCustomRange(QDate(2025, 3, 30), QDate(2025, 3, 30));
    EXPECT_EQ(screen.headerLabel()->text(), "Custom Range 30 March 2025  TO 30 March 2025 ");
    ASSERT_TRUE(waitUntil([&screen] { return !screen.grid()->isLoading(); }));
    bool empty = false;
    // The condition is never true, so this just lets events run for 20 ms before the labels are
    // checked for visibility.
    waitUntil([] { return false; }, std::chrono::milliseconds(20));
    for (QLabel *label : screen.grid()->findChildren<QLabel *>())
        empty = empty || (label->isVisible() && label->text() == "No data present for selected duration !");
    EXPECT_TRUE(empty);
}

} // namespace
} // namespace pos::test
