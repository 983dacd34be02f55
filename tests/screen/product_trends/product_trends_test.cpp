// Product trends: the request of each period, the grid's rows and how its columns sort, with the backend on a
// loopback server.

#include "screen/product_trends/product_trends_screen.h"

#include "support/insight_replies.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/session_fixture.h"
#include "util/clock.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

#include "model/json.h"

namespace pos::test {
namespace {

// The time is taken in the process's local zone, so expected bounds follow the TZ that SetUp sets.
// With the time arguments left out it gives that day's midnight; 23, 59, 59, 999 gives the day's
// last millisecond.
qint64 local(int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms)).toMSecsSinceEpoch();
}

// The quantities are Json rather than numbers so that a test can send 3, 9.0 or the string "10.0".
// A null `returned` leaves the key out altogether, which is how an absent quantity is produced.
Json trend(const std::string &id, const std::string &name, Json sold, Json returned = nullptr)
{
    Json json = {{"_id", id},
                 {"salesTransactions", 1},
                 {"totalQuantitySold", std::move(sold)},
                 {"product", productRecord("p" + id, name)}};
    if (!returned.is_null())
        json["totalQuantityReturned"] = std::move(returned);
    return json;
}

class ProductTrendsTest : public IsolatedTest
{
protected:
    void SetUp() override
    {
        IsolatedTest::SetUp();
        // The zone must be set before the first call of local(), because `now` and the expected
        // bounds are computed with it.
        setEnvironment("TZ", "Europe/London");
        now = local(2025, 12, 17, 15);
        // Freezes the clock at 15:00 on 17 December 2025, so "Today" and "Last Year" mean the same
        // dates whenever the tests run.
        Clock::setNowMsForTesting(now);
        store.id = QStringLiteral("s1");
        // The three sold quantities arrive as an integer, a string and a double. The order 3, 10,
        // 9 and the names C, A, B are unsorted in both directions, so a sort that does nothing
        // cannot pass.
        apiServer.on("GET", "/products/insights/s1",
                     insightReply(Json::array(
                         {trend("1", "Charger", 3), trend("2", "Adapter", "10.0", 2), trend("3", "Battery", 9.0)})));
    }
    void TearDown() override
    {
        // The window goes first, while the store, the context, the loopback server and the frozen
        // clock it was built with still exist.
        window.reset();
        Clock::setNowMsForTesting(std::nullopt);
        IsolatedTest::TearDown();
    }
    // `window` owns the screen, so the returned pointer is borrowed and ends with TearDown or with
    // a second call of show().
    ProductTrendsHomeScreen *show()
    {
        auto *screen = new ProductTrendsHomeScreen(store, none);
        window.reset(screen);
        window->resize(1100, 700);
        window->show();
        return screen;
    }
    // Reads the displayed text through the grid's own model, so the cells come in the order the
    // grid shows after a sort, not in the reply's order.
    static QStringList column(const QTableView *grid, int c)
    {
        QStringList cells;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            cells.append(grid->model()->index(r, c).data().toString());
        return cells;
    }
    // Needs at least one recorded request, because last() on an empty list is invalid; the tests
    // call it after the screen has settled.
    RecordedRequest last() const { return requestsTo(apiServer, "/products/insights/s1").last(); }

    qint64 now = 0;
    StoreModel store;
    // The screens keep a pointer to their context: the fixture owns it, and it outlives the window.
    const ScreenContext none;
    std::unique_ptr<QWidget> window;
};

TEST_F(ProductTrendsTest, TheGridShowsTheReplyInOrderAndSortsByTappedColumn)
{
    ProductTrendsHomeScreen *screen = show();
    // Checked before the wait below turns the event loop, so the reply has not been handled yet.
    EXPECT_EQ(screen->view(), ProductTrendsHomeScreen::View::loading);
    ASSERT_TRUE(waitUntilDrawn([&] { return screen->hasSettled(); }));
    // The range covers the whole day, 00:00:00.000 to 23:59:59.999, and does not stop at the
    // frozen 15:00.
    EXPECT_EQ(queryOf(last(), "from"), QString::number(local(2025, 12, 17)));
    EXPECT_EQ(queryOf(last(), "to"), QString::number(local(2025, 12, 17, 23, 59, 59, 999)));
    QTableView *grid = screen->grid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(column(grid, 0), (QStringList{"Charger", "Adapter", "Battery"}));
    EXPECT_EQ(column(grid, 2), (QStringList{"3.0", "10.0", "9.0"}));
    // Absent quantities read as 0.
    EXPECT_EQ(column(grid, 3), (QStringList{"0.0", "2.0", "0.0"}));
    EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), "Quantity Sold");
    // The role holds horizontal and vertical flags in one integer; the mask drops the vertical
    // part before comparing.
    EXPECT_EQ(Qt::Alignment(grid->model()->index(0, 0).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);
    EXPECT_EQ(Qt::Alignment(grid->model()->index(0, 1).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    saveScreenshot(window.get(), QStringLiteral("product_trends"));

    // Quantities by number: 10.0 after 9.0.
    screen->sortByHeader(2);
    // Compared as text, "10.0" would come before "3.0", so this order proves a numeric comparison.
    EXPECT_EQ(column(grid, 2), (QStringList{"3.0", "9.0", "10.0"}));
    // The same column a second time turns the direction round.
    screen->sortByHeader(2);
    EXPECT_EQ(column(grid, 2), (QStringList{"10.0", "9.0", "3.0"}));
    // Names by text, ascending first on a new column.
    grid->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(column(grid, 0), (QStringList{"Adapter", "Battery", "Charger"}));
    grid->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(column(grid, 0), (QStringList{"Charger", "Battery", "Adapter"}));
}

TEST_F(ProductTrendsTest, PeriodsAnEmptyReplyAndFailures)
{
    // Replaces the fixture's three records, and must come before show(), since the screen sends
    // its first request without a further call.
    apiServer.on("GET", "/products/insights/s1", insightReply(Json::array()));
    ProductTrendsHomeScreen *screen = show();
    ASSERT_TRUE(waitUntilDrawn([&] { return screen->hasSettled(); }));
    ASSERT_NE(screen->grid(), nullptr);
    EXPECT_EQ(screen->grid()->model()->rowCount(), 0);
    EXPECT_EQ(screen->grid()->model()->columnCount(), 4);
    // An empty period says so under the header row.
    auto *none = screen->grid()->findChild<QLabel *>("productTrendsEmpty");
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isVisibleTo(screen));
    EXPECT_EQ(none->text(), "No data for given time frame !");
    EXPECT_EQ(screen->titleText(), "Today");

    // With the clock in 2025 this preset asks for the calendar year 2024, first to last
    // millisecond, not for the twelve months before now.
    screen->choosePreset(7);
    ASSERT_TRUE(waitUntilDrawn([&] { return screen->hasSettled(); }));
    EXPECT_EQ(queryOf(last(), "from"), QString::number(local(2024, 1, 1)));
    EXPECT_EQ(queryOf(last(), "to"), QString::number(local(2024, 12, 31, 23, 59, 59, 999)));
    EXPECT_EQ(screen->titleText(), "Last Year");

    // The failing reply is registered before the preset is chosen, because the choice itself sends
    // the request.
    apiServer.on("GET", "/products/insights/s1", insightFailure("No trends"));
    screen->choosePreset(0);
    ASSERT_TRUE(waitUntilDrawn([&] { return screen->hasSettled(); }));
    EXPECT_EQ(screen->view(), ProductTrendsHomeScreen::View::failure);
    EXPECT_EQ(screen->failureText(), "No trends");

    // A record without its product cannot be read: the reader's message on the same panel.
    apiServer.on("GET", "/products/insights/s1", insightReply(Json::array({{{"_id", "x"}}})));
    screen->choosePreset(1);
    ASSERT_TRUE(waitUntilDrawn([&] { return screen->hasSettled(); }));
    EXPECT_EQ(screen->view(), ProductTrendsHomeScreen::View::failure);
    // Only the missing key's name is required, so the reader's wording can change without breaking
    // the test.
    EXPECT_TRUE(screen->failureText().contains("product")) << screen->failureText().toStdString();
}

TEST_F(ProductTrendsTest, TheSourcePassesTheModelTester)
{
    QList<ProductTrendsModel> records;
    // Each record's sold quantity equals its row number, so the expected value of a cell can be
    // read off its row.
    for (int i = 0; i < 20; ++i)
        records.append(ProductTrendsModel::fromJson(trend(std::to_string(i), "P" + std::to_string(i), i)));
    ProductTrendsDataSource source(records);
    // The tester checks the model while it is attached, and in Fatal mode an inconsistency ends
    // the process instead of failing an expectation.
    QAbstractItemModelTester tester(&source, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(source.rowCount(), 20);
    EXPECT_EQ(ProductTrendsDataSource::columnName(3), "totalQuantityReturned");
    // Qt::UserRole yields the quantity as a value to calculate with; row 4 was built with 4.
    EXPECT_EQ(source.index(4, 2).data(Qt::UserRole).toDouble(), 4);
}

} // namespace
} // namespace pos::test
