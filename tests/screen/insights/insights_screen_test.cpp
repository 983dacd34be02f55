// The store insights page: what it asks for each preset, and how it draws a reply, a refusal and a reply it cannot
// read, with the backend on a loopback server.

#include "screen/insights/insights_screen.h"

#include "support/insight_replies.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/session_fixture.h"
#include "util/clock.h"
#include "widget/dashboard/dashboard_charts.h"
#include "widget/insights/insight_charts.h"

#include <QDateTime>
#include <QPieSeries>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>

#include "model/json.h"

namespace pos::test {
namespace {

// Converts a wall-clock time to epoch milliseconds in the process's local zone, so its result
// depends on TZ. SetUp sets TZ before the first call. With only a date given, the result is the
// start of that day.
qint64 local(int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms)).toMSecsSinceEpoch();
}

// Builds the baseline reply the tests start from. Figures arrive both as numbers and as strings
// ("120.5", "7", "7.8"), so the parser has to take either. Each call returns a fresh value, so a
// test can alter its copy without touching what others receive.
Json insightsReply()
{
    const Json sale = saleRecord("l1", "Handset", "42", 12, false);
    Json staffEntry = {{"_id", "x"},
                       {"salesTransactions", 3},
                       {"totalSales", 30.5},
                       {"salesReturnTransactions", 0},
                       {"purchaseTransactions", 1},
                       {"totalPurchases", "7"},
                       {"purchaseReturnTransactions", 0},
                       {"buyBackTransactions", 0},
                       {"saleBackTransactions", 0},
                       {"totalTransactions", 4},
                       {"staff", staffRecord("st1", "Staff 1")}};
    return {{"frequency", "hourly"},
            {"salesTotalPrice", "120.5"},
            {"recentSales", Json::array({sale})},
            {"recentSalesReturn", Json::array()},
            {"mostStaffSalesInvoices", Json::array({staffEntry})},
            {"mostSoldProducts",
             Json::array({{{"_id", "m"}, {"quantitySold", "7.8"}, {"product", productRecord("p", "Case", 3)}}})},
            {"topSellingCategories", Json::array({{{"_id", "c"},
                                                   {"quantitySold", 5},
                                                   {"quantityReturned", 5.5},
                                                   {"netSales", 10},
                                                   {"category", categoryRecord("c", "Phones")}}})},
            {"salesInvoiceDataForBarChart",
             Json::array({{{"_id", {{"hour", 9}, {"year", 2025}}}, {"totalPrice", 12.3456}, {"count", 1}}})}};
}

// Each test gets a pinned clock, a fixed time zone, a pound-based store and a route that already
// answers with the baseline reply. A test that needs another reply registers it on the same path.
class InsightsScreenTest : public IsolatedTest
{
protected:
    void SetUp() override
    {
        IsolatedTest::SetUp();
        // This must come before local(), because the period bounds are worked out in this zone.
        // The same name is expected back in the request's timezone parameter.
        setEnvironment("TZ", "Europe/London");
        // A Wednesday at 15:00, which leaves room to tell "so far" periods, ending at this moment,
        // from whole days, ending at 23:59:59.999.
        now = local(2025, 12, 17, 15);
        Clock::setNowMsForTesting(now);
        store.id = QStringLiteral("s1");
        store.currencySymbol = QStringLiteral("£");
        store.currencyCode = QStringLiteral("GBP");
        store.decimal = 2;
        store.barcodeSuffix = QStringLiteral("SKU");
        apiServer.on("GET", "/insights/s1", insightReply(insightsReply()));
    }
    // The window goes first, while the pinned clock and the base fixture are still in place for
    // anything its destruction touches.
    void TearDown() override
    {
        window.reset();
        Clock::setNowMsForTesting(std::nullopt);
        IsolatedTest::TearDown();
    }
    // Returns without waiting for the reply, so a caller can still see the loading state. The
    // fixture's window pointer owns the screen; the returned pointer is only for access and dies
    // with it.
    InsightsScreen *show()
    {
        auto *screen = new InsightsScreen(store, none);
        window.reset(screen);
        window->resize(1280, 1000);
        window->show();
        return screen;
    }
    // Needs at least one recorded request for the path, so call it only after the screen has
    // asked.
    RecordedRequest last() const { return requestsTo(apiServer, "/insights/s1").last(); }

    qint64 now = 0;
    StoreModel store;
    // The screens keep a pointer to their context: the fixture owns it, and it outlives the window.
    const ScreenContext none;
    // Declared after the store and the context, so even without TearDown it would be destroyed
    // before them.
    std::unique_ptr<QWidget> window;
};

TEST_F(InsightsScreenTest, OpensOnTodayHourlyAndDrawsTheReply)
{
    InsightsScreen *screen = show();
    // Checked before any wait: the cards already stand at zero while the reply is outstanding.
    EXPECT_EQ(screen->view(), InsightsScreen::View::loading);
    EXPECT_EQ(screen->cardTexts().value(0), "Sales: £ 0.00");
    ASSERT_TRUE(waitUntilDrawn([&] { return screen->hasSettled(); }));
    EXPECT_EQ(queryOf(last(), "from"), QString::number(local(2025, 12, 17)));
    // Today's period runs to the last millisecond of the day, not to the pinned 15:00.
    EXPECT_EQ(queryOf(last(), "to"), QString::number(local(2025, 12, 17, 23, 59, 59, 999)));
    EXPECT_EQ(queryOf(last(), "frequency"), "hourly");
    EXPECT_EQ(queryOf(last(), "timezone"), "Europe/London");
    EXPECT_EQ(screen->titleText(), "Today's Report");
    ASSERT_EQ(screen->view(), InsightsScreen::View::figures);
    // The reply carries only the sales total, so the other six cards show that an absent total
    // reads as zero.
    EXPECT_EQ(screen->cardTexts(),
              (QStringList{"Sales: £ 120.50", "Sales Return: £ 0.00", "Service: £ 0.00", "BuyBack: £ 0.00",
                           "SaleBack: £ 0.00", "Purchase: £ 0.00", "Purchase Return: £ 0.00"}));
    ASSERT_NE(screen->trendChart(), nullptr);
    // Hour 9 becomes the label "9 AM", and 12.3456 is rounded to 12.35.
    EXPECT_EQ(screen->trendChart()->columns().value(0), (InvoiceFrequencyBarChartData{"9 AM", 12.35}));
    EXPECT_EQ(screen->categoryPie()->series()->slices().first()->label(), "Phones");
    QTableWidget *categories = screen->table("categoryTrendsTable");
    ASSERT_NE(categories, nullptr);
    // At two decimals a whole quantity drops its ".00".
    EXPECT_EQ(categories->item(0, 1)->text(), "5");
    EXPECT_EQ(categories->item(0, 2)->text(), "5.50");
    QTableWidget *sales = screen->table("lastSalesTable");
    // Despite its name, the store's barcode suffix is put in front: "SKU" and "42" give "SKU42".
    EXPECT_EQ(sales->item(0, 1)->text(), "SKU42");
    // This price has one decimal, unlike the category and staff figures, which follow the store's
    // two.
    EXPECT_EQ(sales->item(0, 2)->text(), "£12.0");
    EXPECT_EQ(sales->item(0, 3)->text(), "");
    EXPECT_EQ(screen->table("lastSalesReturnTable")->rowCount(), 0);
    QTableWidget *products = screen->table("mostSoldProductTable");
    // The quantity "7.8" is cut to 7, not rounded to 8.
    EXPECT_EQ(products->item(0, 2)->text(), "7");
    EXPECT_EQ(products->item(0, 3)->text(), "3.0");
    QTableWidget *staff = screen->table("staffTransactionsTable");
    EXPECT_EQ(staff->columnCount(), 14);
    EXPECT_EQ(staff->item(0, 0)->text(), "STAFF 1");
    EXPECT_EQ(staff->item(0, 3)->text(), "30.50");
    // The charts' animations done.
    waitUntil([] { return false; }, std::chrono::milliseconds(1700));
    saveScreenshot(window.get(), QStringLiteral("store_insights"));
}

TEST_F(InsightsScreenTest, TheSidewaysScrollBarNeverCoversTheLastStaffRow)
{
    Json reply = insightsReply();
    // Adds two copies of the first entry with their own ids, x2 and x3, making three staff rows.
    for (int i = 2; i <= 3; ++i) {
        Json entry = reply["mostStaffSalesInvoices"][0];
        entry["_id"] = "x" + std::to_string(i);
        reply["mostStaffSalesInvoices"].push_back(entry);
    }
    apiServer.on("GET", "/insights/s1", insightReply(reply));
    InsightsScreen *screen = show();
    // Narrow enough for the fourteen columns to scroll sideways.
    window->resize(700, 1000);
    ASSERT_TRUE(waitUntilDrawn([&] { return screen->hasSettled(); }));
    QTableWidget *staff = screen->table("staffTransactionsTable");
    ASSERT_NE(staff, nullptr);
    ASSERT_EQ(staff->rowCount(), 3);
    ASSERT_TRUE(waitUntil([&] { return staff->horizontalScrollBar()->isVisible(); }));
    // The viewport excludes the scroll bar's strip, so the last row is clear when its bottom edge
    // is within the viewport's height. A row at 60 that is 30 high needs at least 90.
    const auto lastRowShows = [&] {
        return staff->rowViewportPosition(2) + staff->rowHeight(2) <= staff->viewport()->height();
    };
    // Polled, because the table may be laid out again after the bar appears.
    EXPECT_TRUE(waitUntil(lastRowShows)) << staff->rowViewportPosition(2) + staff->rowHeight(2) << " > "
                                         << staff->viewport()->height();
    // The scroll bar clamps the value to its maximum, so this goes to the bottom of the page.
    screen->findChild<QScrollArea *>("insightsScroll")->verticalScrollBar()->setValue(100000);
    waitUntil([] { return false; }, std::chrono::milliseconds(1700));
    saveScreenshot(window.get(), QStringLiteral("store_insights_narrow_staff_rows"));
    // Wide again: no bar, and no room kept for one.
    window->resize(2400, 1000);
    ASSERT_TRUE(waitUntil([&] { return !staff->horizontalScrollBar()->isVisible(); }));
    // The upper limit matters as much as the fit: 8 or more spare pixels under the last row would
    // mean the height kept for the bar was not given back.
    EXPECT_TRUE(waitUntil([&] {
        return lastRowShows() &&
               staff->viewport()->height() - (staff->rowViewportPosition(2) + staff->rowHeight(2)) < 8;
    })) << staff->viewport()->height();
}

TEST_F(InsightsScreenTest, PresetsAskForTheirPeriodAndFrequency)
{
    InsightsScreen *screen = show();
    struct Case
    {
        int preset;
        qint64 from;
        qint64 to;
        const char *frequency;
        const char *title;
    };
    // Every start differs from the others and from today's, which lets the wait below recognise a
    // case by its start alone. The week starts on Monday the 15th and ends at now, while the year
    // so far ends one millisecond earlier.
    const Case cases[] = {
        {1, local(2025, 12, 16), local(2025, 12, 16, 23, 59, 59, 999), "hourly", "Yesterday's Report"},
        {2, local(2025, 12, 15), now, "weekly", "This Week (so far)"},
        {5, local(2025, 11, 1), local(2025, 11, 30, 23, 59, 59, 999), "daily", "Last Month's Report"},
        {6, local(2025, 1, 1), now - 1, "monthly", "This Year (so far)"},
        {7, local(2024, 1, 1), local(2024, 12, 31, 23, 59, 59, 999), "monthly", "Last Year's Report"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        screen->choosePreset(c.preset);
        // Settled on this preset's request, not still on the previous one's (a loaded machine answers late).
        ASSERT_TRUE(waitUntil([&] {
            return screen->hasSettled() && queryOf(last(), "from") == QString::number(c.from);
        })) << queryOf(last(), "from").toStdString();
        EXPECT_EQ(queryOf(last(), "to"), QString::number(c.to));
        EXPECT_EQ(queryOf(last(), "frequency"), c.frequency);
        EXPECT_EQ(screen->titleText(), c.title);
    }
    // One custom day goes as hourly; the title keeps its two spaces and its trailing one.
    screen->chooseCustomRange(QDate(2025, 6, 2), QDate(2025, 6, 2));
    ASSERT_TRUE(waitUntilDrawn([&] { return screen->hasSettled(); }));
    EXPECT_EQ(queryOf(last(), "frequency"), "hourly");
    // The screen still reports custom, although the request it sent said hourly.
    EXPECT_EQ(screen->frequency(), DateFrequency::custom);
    EXPECT_EQ(screen->titleText(), "Custom Range 02 June 2025  TO 02 June 2025 ");
}

TEST_F(InsightsScreenTest, RefusedUnreadableAndLateReplies)
{
    apiServer.on("GET", "/insights/s1", insightFailure("Insights are off"));
    InsightsScreen *screen = show();
    ASSERT_TRUE(waitUntilDrawn([&] { return screen->hasSettled(); }));
    EXPECT_EQ(screen->view(), InsightsScreen::View::failure);
    EXPECT_EQ(screen->failureText(), "Insights are off");

    // A staff count that is not an integer cannot be shown.
    Json unreadable = insightsReply();
    // The baseline count is 3; a fraction makes the whole page fail, and the message has to name
    // the field.
    unreadable["mostStaffSalesInvoices"][0]["salesTransactions"] = 3.5;
    apiServer.on("GET", "/insights/s1", insightReply(unreadable));
    screen->choosePreset(0);
    ASSERT_TRUE(waitUntilDrawn([&] { return screen->hasSettled(); }));
    EXPECT_EQ(screen->view(), InsightsScreen::View::failure);
    EXPECT_TRUE(screen->failureText().contains("salesTransactions")) << screen->failureText().toStdString();

    Json older = insightsReply();
    older["salesTotalPrice"] = 999;
    // The first request gets the 999 total after 600 ms and the second gets 120.5 at once, so the
    // replies arrive in reverse order.
    apiServer.onSequence("GET", "/insights/s1",
                         {insightReply(older, std::chrono::milliseconds(600)), insightReply(insightsReply())});
    // Forgets the earlier requests, so the wait below counts only the one for preset 1.
    apiServer.clearRequests();
    screen->choosePreset(1);
    // Preset 1 must have reached the server before preset 2 is chosen, otherwise the slow reply
    // might not go to the older request.
    ASSERT_TRUE(apiServer.waitForRequests(1));
    screen->choosePreset(2);
    ASSERT_TRUE(waitUntilDrawn([&] { return screen->hasSettled(); }));
    // 900 ms outlasts the 600 ms delay, so the older reply has had time to arrive. The card must
    // still show 120.50, not 999.
    waitUntil([] { return false; }, std::chrono::milliseconds(900));
    EXPECT_EQ(screen->cardTexts().value(0), "Sales: £ 120.50");
}

} // namespace
} // namespace pos::test
