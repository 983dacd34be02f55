// The technician dashboard: its periods and chart labels, and the requests and figures of a dashboard over a bound
// terminal session.

#include "screen/staff/technician/jobs_table.h"
#include "screen/staff/technician/jobs_table_home.h"
#include "screen/staff/technician/repair_count_chart.h"
#include "screen/staff/technician/technician_dashboard.h"
#include "screen/staff/technician/technician_periods.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/navigator.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/session_fixture.h"
#include "util/clock.h"
#include "widget/grid/paged_grid_view.h"
#include "widget/job/job_icons.h"
#include "widget/tiles/app_section_card.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "model/json.h"

namespace pos::test {
namespace {

// The arguments are read in the process's time zone at the moment of the call, so TZ has to be set
// first. A figure computed before the zone is set would belong to another zone.
qint64 localTime(int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms)).toMSecsSinceEpoch();
}

class TechnicianPeriodsTest : public IsolatedTest
{
};

// Each preset is passed as its index together with a fixed "now", so the expected bounds do not
// depend on when the test runs. Closed periods end at 23:59:59.999 of their last local day, while
// periods still running end at "now" itself.
TEST_F(TechnicianPeriodsTest, PresetsCountLocalCalendarDays)
{
    // This comes before the first localTime call, so the expected bounds and the code under test
    // use the same zone, one that has clock changes.
    setEnvironment("TZ", "Europe/London");
    // Wednesday 17 December 2025, 15:00.
    const qint64 wednesday = localTime(2025, 12, 17, 15);
    // The running week starts on Monday: from Wednesday the 17th the start goes back two days to
    // the 15th, and the end stays at 15:00 instead of moving to midnight.
    EXPECT_EQ(technicianPresetPeriod(2, wednesday), (TechnicianPeriod{localTime(2025, 12, 15), wednesday, "weekly"}));
    // 30 March 2025: the clocks go forward, the day is 23 hours long and still ends at 23:59:59.999.
    const qint64 clockChange = localTime(2025, 3, 30, 12);
    EXPECT_EQ(technicianPresetPeriod(0, clockChange),
              (TechnicianPeriod{localTime(2025, 3, 30), localTime(2025, 3, 30, 23, 59, 59, 999), "hourly"}));
    // The day before the clock change is an ordinary 24-hour day. Subtracting a fixed number of
    // hours from the next day would risk missing its midnight.
    EXPECT_EQ(technicianPresetPeriod(1, clockChange),
              (TechnicianPeriod{localTime(2025, 3, 29), localTime(2025, 3, 29, 23, 59, 59, 999), "hourly"}));
    // Seen from 10 March, the previous month is February 2026, whose last day is the 28th, so the
    // end must follow the length of the month.
    EXPECT_EQ(technicianPresetPeriod(5, localTime(2026, 3, 10, 9)),
              (TechnicianPeriod{localTime(2026, 2, 1), localTime(2026, 2, 28, 23, 59, 59, 999), "daily"}));
    // On 1 June 2026 the period is the whole of 2025, from 1 January to the last millisecond of 31
    // December.
    EXPECT_EQ(technicianPresetPeriod(7, localTime(2026, 6, 1, 9)),
              (TechnicianPeriod{localTime(2025, 1, 1), localTime(2025, 12, 31, 23, 59, 59, 999), "monthly"}));
    EXPECT_EQ(technicianPresetPeriod(6, wednesday)->to, wednesday);
    // The week before runs from Monday the 8th to the end of Sunday the 14th, one millisecond
    // before the running week of preset 2 begins.
    EXPECT_EQ(technicianPresetPeriod(3, wednesday),
              (TechnicianPeriod{localTime(2025, 12, 8), localTime(2025, 12, 14, 23, 59, 59, 999), "weekly"}));
    // An index past the last preset gives no period at all, so callers have to check the optional
    // before using it.
    EXPECT_FALSE(technicianPresetPeriod(8, wednesday).has_value());

    // One length of a custom period, with both end days counted, and the frequency expected for
    // it.
    struct Case
    {
        int days;
        const char *frequency;
    };
    // Counted in calendar days, also over 26 October 2025, when the clocks go back and the day lasts 25 hours.
    for (const QDate first : {QDate(2025, 1, 1), QDate(2025, 10, 26), QDate(2025, 10, 19)}) {
        // The lengths sit on both sides of each change: 1 day is hourly, 2 to 8 weekly, 9 to 32
        // daily, 33 to 367 monthly, and 368 yearly.
        for (const Case &c : {Case{1, "hourly"}, Case{2, "weekly"}, Case{8, "weekly"}, Case{9, "daily"},
                              Case{32, "daily"}, Case{33, "monthly"}, Case{367, "monthly"}, Case{368, "yearly"}}) {
            // Both ends belong to the period, so the last day is days - 1 after the first: 8 days
            // from 1 January end on 8 January.
            const TechnicianPeriod period = technicianCustomPeriod(first, first.addDays(c.days - 1));
            EXPECT_EQ(period.frequency, c.frequency) << first.toString(Qt::ISODate).toStdString() << " " << c.days;
            EXPECT_EQ(period.from, localTime(first.year(), first.month(), first.day()));
        }
    }
    // The end is taken from the calendar: on this 25-hour day 23:59:59.999 lies 25 hours less one
    // millisecond after midnight, where adding 24 hours would stop at 22:59:59.999.
    EXPECT_EQ(technicianCustomPeriod(QDate(2025, 10, 26), QDate(2025, 10, 26)).to,
              localTime(2025, 10, 26, 23, 59, 59, 999));
}

// The frequency decides which parts of the id go into the label, and parts it does not need may
// stay unset.
TEST_F(TechnicianPeriodsTest, ChartLabelsByTheRepliesFrequency)
{
    DateId id;
    id.year = 2026;
    id.month = 12;
    // The lambda works on a copy of the id, so an hour set for one check does not reach the
    // weekly, daily, monthly and yearly checks below.
    const auto hour = [&](int h) {
        DateId at = id;
        at.hour = h;
        return repairCountLabel("hourly", at);
    };
    // Hours go onto a 12-hour clock on which 0 and 12 both show as 12: hour 0 is "12 AM", 12 is
    // "12 PM" and 13 wraps to "1 PM".
    EXPECT_EQ(hour(0), "12 AM");
    EXPECT_EQ(hour(12), "12 PM");
    EXPECT_EQ(hour(13), "1 PM");
    EXPECT_EQ(hour(3), "3 AM");
    DateId week = id;
    // For weekly labels the week field picks the weekday, counted from 1 for Sunday.
    week.week = 1;
    EXPECT_EQ(repairCountLabel("weekly", week), "Sun-Dec");
    // A number outside the seven weekdays leaves the name empty and keeps the rest, so 9 gives
    // "-Dec" and not a failure.
    week.week = 9;
    EXPECT_EQ(repairCountLabel("weekly", week), "-Dec");
    DateId day = id;
    day.day = 14;
    EXPECT_EQ(repairCountLabel("daily", day), "14-Dec");
    EXPECT_EQ(repairCountLabel("monthly", id), "Dec-2026");
    EXPECT_EQ(repairCountLabel("yearly", id), "2026");
}

// Wraps a value in the {"result": ...} envelope in which the scripted backend replies carry their
// payload.
QByteArray result(const Json &value)
{
    return QByteArray::fromStdString(Json{{"result", value}}.dump());
}

// The labels on the chart's horizontal axis, in order.
QStringList axisLabels(TechnicianRepairCountChart *chart)
{
    const auto *view = chart->findChild<QChartView *>();
    // An absent view, chart or axis gives an empty list, so a caller that checks the size fails
    // cleanly instead of following a null pointer.
    if (!view || !view->chart() || view->chart()->axes(Qt::Horizontal).isEmpty())
        return {};
    auto *axis = qobject_cast<QBarCategoryAxis *>(view->chart()->axes(Qt::Horizontal).first());
    return axis ? axis->categories() : QStringList();
}

// Builds one chart entry: the date parts go under "_id" and the number of repairs under "count".
Json chartEntry(const Json &id, int count)
{
    return Json{{"_id", id}, {"count", count}};
}

// Puts a router with one host page around a bound session and pins the clock, so that the period
// bounds in the request queries can be compared exactly. Tests script the replies first and then
// open the dashboard on the host page.
class TechnicianDashboardTest : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // A fatal assertion in the base set-up returns only from that function, so without this
        // check the code below would go on with a half-built session.
        if (HasFatalFailure())
            return;
        setEnvironment("TZ", "Europe/London");
        writeBoundTerminal();
        startBoundSession();
        ASSERT_TRUE(session->staff().has_value());
        // Wednesday 17 December 2025, 15:00.
        now = localTime(2025, 12, 17, 15);
        // The clock is pinned to the same value the tests compare with, since "this week" ends at
        // the current moment and would otherwise differ from run to run.
        Clock::setNowMsForTesting(now);
        QList<RouteEntry> routes;
        // The tests open the dashboard from this page, which they reach as the first page of the
        // router's view.
        routes.append({QStringLiteral("/host"), [](const RouteMatch &) -> QWidget * { return new QLabel("host"); }});
        router = std::make_unique<AppRouter>(routes, [](const QString &) { return std::optional<QString>(); });
        router->go(QStringLiteral("/host"));
        router->view()->resize(1280, 900);
        router->view()->show();
    }
    void TearDown() override
    {
        // The condition is never true, so this waits out the full 50 ms while the router and
        // session still exist.
        waitUntil([] { return false; }, std::chrono::milliseconds(50));
        // The router goes first, because the base tear-down follows and the screens' context
        // points at the session.
        router.reset();
        SessionFixture::TearDown();
    }
    // The dashboard keeps a pointer to its context: the fixture owns it for the test's length.
    const ScreenContext &context()
    {
        screenContext.session = session.get();
        screenContext.router = router.get();
        return screenContext;
    }
    ScreenContext screenContext;
    // Matches on the path alone and keeps the order of arrival, so first() is the opening request,
    // last() the newest, and the size tells how often the dashboard has asked.
    QList<RecordedRequest> requestsTo(const QString &path) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : apiServer.requests())
            if (request.path == path)
                found.append(request);
        return found;
    }
    // Builds a summary whose counts are text, as "2". Only the overdue count varies, so a test can
    // tell from the first figure that this reply has arrived.
    static Json insight(int overdue)
    {
        Json counts = Json::object();
        for (const char *key : {"salesTransactions", "salesReturnTransactions", "jobCount", "jobOnHoldCount",
                                "jobInProgressCount", "jobPendingCount", "jobCompletedCount", "jobCancelledCount"})
            counts[key] = "2";
        counts["jobOverDueCount"] = std::to_string(overdue);
        counts["totalSales"] = "10.5";
        return counts;
    }

    qint64 now = 0;
    std::unique_ptr<AppRouter> router;
};

TEST_F(TechnicianDashboardTest, AskesForThisWeekAndShowsZerosUntilTheSummaryComes)
{
    ScriptedReply slow = ScriptedReply::json(200, result(insight(4)));
    // The delay holds the summary back long enough for the zeros to be checked before the figures
    // replace them.
    slow.delay = std::chrono::milliseconds(400);
    apiServer.on("GET", "/insights/job/s1", slow);
    // The reply names "hourly" although the dashboard asks for "weekly", which shows that the
    // labels follow the reply's frequency and not the request's.
    apiServer.on("GET", "/insights/job/sales_vs_expense/s1",
                 ScriptedReply::json(
                     200, result(Json{{"frequency", "hourly"},
                                      {"salesVsExpenseBarChartData",
                                       Json::array({Json{{"_id", {{"hour", 0}, {"year", 2025}}}, {"count", 2}},
                                                    Json{{"_id", {{"hour", 12}, {"year", 2025}}}, {"count", 5}},
                                                    Json{{"_id", {{"hour", 13}, {"year", 2025}}}, {"count", 1}}})}})));
    Json job =
        Json::parse(R"({"_id":"j1","job":"Screen","createdOn":1765800000000,"estimatedDateOfCompletion":1765900000000,
        "advance":0,"status":"onHold","location":"inStore","type":"repair","jobId":5,"estimatedCostForService":20})");
    apiServer.on("GET", "/jobs/staff/s1", ScriptedReply::json(200, result(Json::array({job}))));
    auto *dashboard = new TechnicianDashboard(context());
    Navigator::openScreen(router->view()->pages().first().widget, dashboard);
    QApplication::processEvents();
    EXPECT_EQ(dashboard->summaryValues(), (QStringList{"0", "0", "0", "0", "0"}));
    // Each chip carries its status's icon in its colour.
    QList<StatChip *> chips;
    // The chips are collected in child order, and the icon list below has to be in that same
    // order.
    for (QFrame *frame : dashboard->findChildren<QFrame *>(QStringLiteral("statChip")))
        if (auto *chip = dynamic_cast<StatChip *>(frame))
            chips.append(chip);
    // A fatal check, because the loop below indexes five chips.
    ASSERT_EQ(chips.size(), 5);
    const JobIcon icons[] = {JobIcon::warning, JobIcon::pendingActions, JobIcon::pauseCircle, JobIcon::checkCircle,
                             JobIcon::cancel};
    for (int i = 0; i < 5; ++i) {
        const auto *icon = chips[i]->findChild<QLabel *>(QStringLiteral("statChipIcon"));
        ASSERT_NE(icon, nullptr);
        const QColor color = chips[i]->color();
        // Compares rendered pixels, drawn at the label's own pixel ratio so that the check also
        // holds on a scaled display.
        EXPECT_EQ(icon->pixmap().toImage(),
                  tintedIconPixmap(jobIcon(icons[i], color), color, 16, icon->devicePixelRatioF()).toImage())
            << chips[i]->label().toStdString();
    }
    EXPECT_EQ(dashboard->frequency(), "weekly");
    EXPECT_EQ(dashboard->from(), localTime(2025, 12, 15));
    EXPECT_EQ(dashboard->to(), now);
    ASSERT_TRUE(waitUntil([&] { return dashboard->summaryValues().first() == "4"; }));
    EXPECT_EQ(dashboard->summaryValues(), (QStringList{"4", "2", "2", "2", "2"}));

    // All three requests start with the same bounds, so the range is built once and each check
    // adds only its own parameters.
    const QString range = QStringLiteral("from=%1&to=%2").arg(localTime(2025, 12, 15)).arg(now);
    ASSERT_EQ(requestsTo("/insights/job/s1").size(), 1);
    // The summary names the signed-in staff member, while the chart and job requests below send an
    // empty staff parameter.
    EXPECT_EQ(requestsTo("/insights/job/s1").first().query, range + "&staff=st1");
    ASSERT_TRUE(waitUntil([&] { return dashboard->chart()->hasChart(); }));
    EXPECT_EQ(requestsTo("/insights/job/sales_vs_expense/s1").first().query,
              range + "&frequency=weekly&timezone=Europe%2FLondon&staff=");
    QStringList labels;
    for (const auto &point : dashboard->chart()->points())
        labels.append(point.label);
    EXPECT_EQ(labels, (QStringList{"12 AM", "12 PM", "1 PM"}));
    ASSERT_TRUE(waitUntil([&] { return dashboard->table()->table()->source() != nullptr; }));
    // The table opens on the overdue filter before anything has been pressed.
    EXPECT_EQ(requestsTo("/jobs/staff/s1").first().query, range + "&staff=&status=over_due");
    EXPECT_FALSE(dashboard->table()->table()->source()->loadMoreEnabled());
    EXPECT_EQ(dashboard->table()->table()->source()->columnOf(QStringLiteral("status")), -1);
    EXPECT_NE(dashboard->findChild<QLabel *>(QStringLiteral("technicianGreeting")), nullptr);
    saveScreenshot(dashboard, QStringLiteral("staff_technician_dashboard"));

    // A filter button asks for the jobs again with the new status and leaves the period alone, so
    // the range in the query is unchanged.
    QTest::mouseClick(dashboard->findChild<QPushButton *>(QStringLiteral("jobFilter_hold")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/jobs/staff/s1").size() == 2; }));
    EXPECT_EQ(requestsTo("/jobs/staff/s1").last().query, range + "&staff=&status=hold");

    // "Today": the whole local day, by the hour; the table keeps its filter.
    dashboard->choosePreset(0);
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/jobs/staff/s1").size() == 3; }));
    EXPECT_EQ(requestsTo("/jobs/staff/s1").last().query, QStringLiteral("from=%1&to=%2&staff=&status=hold")
                                                             .arg(localTime(2025, 12, 17))
                                                             .arg(localTime(2025, 12, 17, 23, 59, 59, 999)));
    EXPECT_EQ(dashboard->frequency(), "hourly");
    EXPECT_EQ(dashboard->presetBox()->currentIndex(), 0);
}

// First two points with equal labels must both stay on the chart, then unreadable replies must
// clear the figures already shown.
TEST_F(TechnicianDashboardTest, RepeatedLabelsKeepTheirPointsAndAnExceptionShowsZerosAndNoChart)
{
    apiServer.on("GET", "/insights/job/s1", ScriptedReply::json(200, result(insight(4))));
    // Two weeks give the same weekday and month: each point keeps a category of its own.
    apiServer.on("GET", "/insights/job/sales_vs_expense/s1",
                 ScriptedReply::json(
                     200, result(Json{{"frequency", "weekly"},
                                      {"salesVsExpenseBarChartData",
                                       Json::array({chartEntry({{"week", 2}, {"month", 12}, {"year", 2025}}, 3),
                                                    chartEntry({{"week", 2}, {"month", 12}, {"year", 2025}}, 5),
                                                    chartEntry({{"week", 3}, {"month", 12}, {"year", 2025}}, 7)})}})));
    apiServer.on("GET", "/jobs/staff/s1", ScriptedReply::json(200, result(Json::array())));
    auto *dashboard = new TechnicianDashboard(context());
    Navigator::openScreen(router->view()->pages().first().widget, dashboard);
    // The chart and the summary come from separate requests that may finish in either order, so
    // the wait covers both.
    ASSERT_TRUE(waitUntil([&] { return dashboard->chart()->hasChart() && dashboard->summaryValues().first() == "4"; }));
    // QBarCategoryAxis does not accept duplicate categories. Two plain "Mon-Dec" entries would
    // leave two categories for three points.
    const QStringList categories = axisLabels(dashboard->chart());
    ASSERT_EQ(categories.size(), 3) << categories.join(" | ").toStdString();
    const QStringList shown = {"Mon-Dec", "Mon-Dec", "Tue-Dec"};
    for (int i = 0; i < 3; ++i) {
        // Zero-width spaces make equal labels distinct on the axis without changing how they look.
        // They are removed before comparing, and the points themselves carry the plain label.
        EXPECT_EQ(QString(categories[i]).remove(QChar(0x200B)), shown[i]);
        EXPECT_EQ(dashboard->chart()->points()[i].label, shown[i]);
    }

    // Replies that cannot be read: the summary goes back to zeros and the chart to nothing.
    apiServer.on("GET", "/insights/job/s1", ScriptedReply::json(200, "<html>"));
    // Status 200 with a body that is not JSON takes the path of an unreadable reply, unlike the
    // 422 in the next test. Scripting a path again replaces its earlier reply.
    apiServer.on("GET", "/insights/job/sales_vs_expense/s1", ScriptedReply::json(200, "<html>"));
    dashboard->choosePreset(0);
    // Waits for the second pair of requests first. A recorded request does not mean its reply has
    // been handled, hence the separate waits for the chart and the figures.
    ASSERT_TRUE(waitUntil([&] {
        return requestsTo("/insights/job/s1").size() == 2 &&
               requestsTo("/insights/job/sales_vs_expense/s1").size() == 2;
    }));
    EXPECT_TRUE(waitUntil([&] { return !dashboard->chart()->hasChart(); }));
    EXPECT_TRUE(waitUntil([&] { return dashboard->summaryValues() == QStringList{"0", "0", "0", "0", "0"}; }));
    // An unreadable reply leaves no message, whereas a refusal by the backend does.
    EXPECT_TRUE(dashboard->summaryFailure().isEmpty());
    EXPECT_FALSE(dashboard->chart()->findChild<QChartView *>()->isVisible());
}

// With status 422 the text under "result" is the message for the user and not data, and the
// summary has to show it word for word.
TEST_F(TechnicianDashboardTest, ARefusedSummaryShowsItsMessage)
{
    apiServer.on("GET", "/insights/job/s1", ScriptedReply::json(422, R"({"result":"No insights for this staff"})"));
    apiServer.on("GET", "/insights/job/sales_vs_expense/s1", ScriptedReply::json(422, R"({"result":"No chart"})"));
    apiServer.on("GET", "/jobs/staff/s1", ScriptedReply::json(200, result(Json::array())));
    auto *dashboard = new TechnicianDashboard(context());
    Navigator::openScreen(router->view()->pages().first().widget, dashboard);
    ASSERT_TRUE(waitUntil([&] { return !dashboard->summaryFailure().isEmpty(); }));
    EXPECT_EQ(dashboard->summaryFailure(), "No insights for this staff");
    EXPECT_FALSE(dashboard->chart()->hasChart());
    // The empty text is checked only after loading has ended, since an empty list is known to be
    // empty only once the reply is in.
    ASSERT_TRUE(waitUntil([&] { return !dashboard->table()->table()->holder()->isLoading(); }));
    EXPECT_NE(dashboard->table()->table()->findChild<QLabel *>(QStringLiteral("gridEmptyText")), nullptr);
}

} // namespace
} // namespace pos::test
