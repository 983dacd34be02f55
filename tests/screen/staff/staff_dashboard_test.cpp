// The staff dashboard: its periods, layouts and which panels it shows, and the five panels' requests and figures,
// over a terminal session bound on the emulator and the backend on a loopback server.

#include "screen/staff/staff_dashboard_screen.h"
#include "screen/staff/staff_insight_panels.h"
#include "screen/staff/technician/technician_dashboard.h"

#include "provider/authentication.h"
#include "support/insight_replies.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/session_fixture.h"
#include "util/clock.h"
#include "widget/insights/insight_charts.h"
#include "widget/tiles/elided_label.h"

#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QTableWidget>
#include <QVBoxLayout>

#include "model/json.h"

namespace pos::test {
namespace {

qint64 local(int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms)).toMSecsSinceEpoch();
}

Json quickReply(const Json &lastTransaction = nullptr)
{
    Json json = {{"totalSales", 12},          {"totalSalesReturns", 1}, {"totalPurchases", 3},
                 {"totalPurchaseReturns", 0}, {"totalBuyBacks", 2},     {"totalSaleBacks", 0},
                 {"totalPendingReserves", 9}, {"totalServices", 4}};
    if (!lastTransaction.is_null())
        json["lastTransaction"] = lastTransaction;
    return json;
}

Json category(const std::string &name, double sold)
{
    return {{"_id", name},
            {"quantitySold", sold},
            {"quantityReturned", 1},
            {"netSales", sold * 10},
            {"category", categoryRecord("c-" + name, name)}};
}

class StaffDashboardTest : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        if (HasFatalFailure())
            return;
        setEnvironment("TZ", "Europe/London");
        // Wednesday 17 December 2025, 15:00.
        now = local(2025, 12, 17, 15);
        Clock::setNowMsForTesting(now);
        staff.id = QStringLiteral("st9");
        staff.name = QStringLiteral("JANE DOE");
        staff.email = QStringLiteral("JANE@EXAMPLE.COM");
        staff.role = QStringLiteral("cashier");
        staff.createdOn = local(2024, 3, 5, 14, 5);
        store.id = QStringLiteral("s1");
        store.currencySymbol = QStringLiteral("£");
        store.decimal = 2;
        store.barcodeSuffix = QStringLiteral("SKU");
        apiServer.on("GET", "/staffs/insights/quick/st9", insightReply(quickReply()));
        apiServer.on("GET", "/staffs/insights/net-revenue/st9",
                     insightReply({{"sales", 12}, {"netPurchase", "80"}, {"netRevenue", 7.5}}));
        apiServer.on("GET", "/staffs/insights/categories/st9", insightReply(Json::array()));
        apiServer.on("GET", "/staffs/insights/sales/st9",
                     insightReply({{"recentSales", Json::array()}, {"mostSoldProducts", Json::array()}}));
        apiServer.on("GET", "/insights/s1/cash", insightReply(Json::object()));
    }
    void TearDown() override
    {
        window.reset();
        Clock::setNowMsForTesting(std::nullopt);
        SessionFixture::TearDown();
    }

    // A session bound to terminal t1, whose cash the dashboard can show.
    const ScreenContext &boundContext()
    {
        writeBoundTerminal();
        startBoundSession();
        bound.session = session.get();
        return bound;
    }

    // The screens keep a pointer to their context: the fixture owns both for the test's length.
    const ScreenContext none;
    ScreenContext bound;

    StaffDashboardScreen *show(StaffModel member, const ScreenContext &context, int width = 1280)
    {
        window = std::make_unique<QWidget>();
        window->resize(width, 900);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto *screen = new StaffDashboardScreen(std::move(member), store, context, window.get());
        layout->addWidget(screen);
        window->show();
        return screen;
    }

    static bool settled(const StaffDashboardScreen *screen)
    {
        for (InsightPanel *panel : screen->panels())
            if (!panel->hasSettled())
                return false;
        return !screen->panels().isEmpty();
    }

    QList<RecordedRequest> asked(const QString &path) const { return requestsTo(apiServer, path); }

    qint64 now = 0;
    StaffModel staff;
    StoreModel store;
    std::unique_ptr<QWidget> window;
};

TEST_F(StaffDashboardTest, OpensOnTodayWithTheCashPanelThatOnlyTodayShows)
{
    StaffDashboardScreen *screen = show(staff, boundContext());
    EXPECT_EQ(screen->selectedPreset(), 0);
    EXPECT_EQ(screen->period(), (DateRange{local(2025, 12, 17), local(2025, 12, 17, 23, 59, 59, 999)}));
    ASSERT_TRUE(waitUntil([&] { return settled(screen); }));
    EXPECT_NE(screen->cashPanel(), nullptr);
    for (const char *path : {"/staffs/insights/quick/st9", "/staffs/insights/net-revenue/st9",
                             "/staffs/insights/categories/st9", "/staffs/insights/sales/st9"}) {
        SCOPED_TRACE(path);
        ASSERT_FALSE(asked(path).isEmpty());
        EXPECT_EQ(queryOf(asked(path).last(), "from"), QString::number(local(2025, 12, 17)));
        EXPECT_EQ(queryOf(asked(path).last(), "to"), QString::number(local(2025, 12, 17, 23, 59, 59, 999)));
        // None of the staff requests names the store.
        EXPECT_EQ(queryOf(asked(path).last(), "store"), "");
    }
    EXPECT_EQ(queryOf(asked("/insights/s1/cash").last(), "terminal"), session->terminal()->id);
    waitUntil([] { return false; }, std::chrono::milliseconds(1700));
    saveScreenshot(window.get(), QStringLiteral("staff_dashboard_wide_cash"));

    screen->choosePreset(1);
    EXPECT_EQ(screen->cashPanel(), nullptr);
    ASSERT_TRUE(waitUntil([&] {
        return queryOf(asked("/staffs/insights/quick/st9").last(), "from") == QString::number(local(2025, 12, 16));
    }));
    screen->choosePreset(0);
    EXPECT_NE(screen->cashPanel(), nullptr);

    // "Last Year" and a custom range, which never shows the cash, even for today alone.
    screen->choosePreset(7);
    EXPECT_EQ(screen->period(), (DateRange{local(2024, 1, 1), local(2024, 12, 31, 23, 59, 59, 999)}));
    screen->chooseCustomRange(QDate(2025, 12, 17), QDate(2025, 12, 17));
    EXPECT_EQ(screen->selectedPreset(), 8);
    EXPECT_EQ(screen->cashPanel(), nullptr);
    screen->chooseCustomRange(QDate(2025, 6, 2), QDate(2025, 6, 4));
    // The last three periods are asked at once, and each call reads the staff token first: they may reach the
    // server in any order, so the custom range's request is looked for among them, not taken as the last.
    QString from;
    ASSERT_TRUE(waitUntil([&] {
        for (const RecordedRequest &request : asked("/staffs/insights/sales/st9")) {
            if (queryOf(request, "to") == QString::number(local(2025, 6, 4, 23, 59, 59, 999)))
                from = queryOf(request, "from");
        }
        return !from.isEmpty();
    }));
    EXPECT_EQ(from, QString::number(local(2025, 6, 2)));
}

// As the routes make it: the page on its own, then placed in the window. Each panel asks once.
TEST_F(StaffDashboardTest, APageMadeBeforeItsWindowAsksEachPanelOnce)
{
    auto *screen = new StaffDashboardScreen(staff, store, none);
    window = std::make_unique<QWidget>();
    window->resize(1280, 900);
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    window->show();
    ASSERT_TRUE(waitUntil([&] { return settled(screen); }));
    EXPECT_TRUE(screen->isWide());
    // Long enough for a second round to have come.
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    for (const char *path : {"/staffs/insights/quick/st9", "/staffs/insights/net-revenue/st9",
                             "/staffs/insights/categories/st9", "/staffs/insights/sales/st9"})
        EXPECT_EQ(asked(path).size(), 1) << path;
}

TEST_F(StaffDashboardTest, LayoutsByWidthAndWhoGetsWhichPage)
{
    // Without a linked terminal (the administration home's staff list) there is no cash panel.
    StaffDashboardScreen *narrow = show(staff, none, 1199);
    ASSERT_TRUE(waitUntil([&] { return settled(narrow); }));
    EXPECT_FALSE(narrow->isWide());
    EXPECT_EQ(narrow->cashPanel(), nullptr);
    // The money tiles take the page's own store.
    // (Its reply may land after the page has settled on a loaded machine.)
    EXPECT_TRUE(waitUntil([&] { return narrow->netRevenuePanel()->tileTexts().contains("Net Purchase: £80.00"); }))
        << narrow->netRevenuePanel()->tileTexts().join("|").toStdString();
    waitUntil([] { return false; }, std::chrono::milliseconds(1700));
    saveScreenshot(window.get(), QStringLiteral("staff_dashboard_narrow"));
    StaffDashboardScreen *wide = show(staff, none, 1200);
    EXPECT_TRUE(wide->isWide());

    // Without phone and picture: the name and e-mail lines only, and nothing to download.
    EXPECT_EQ(wide->infoCard()->lines(), (QStringList{"JANE DOE", "JANE@EXAMPLE.COM"}));
    EXPECT_EQ(wide->infoCard()->downloadButton(), nullptr);

    for (const char *role : {"Senior Technician", "technician", "TECHNICIAN-2"})
        EXPECT_TRUE(StaffDashboardScreen::isTechnicianRole(role)) << role;
    EXPECT_FALSE(StaffDashboardScreen::isTechnicianRole("cashier"));
    StaffModel technician = staff;
    technician.role = QStringLiteral("Senior Technician");
    StaffDashboardScreen *page = show(technician, boundContext());
    EXPECT_TRUE(page->showsTechnicianPage());
    EXPECT_NE(page->findChild<TechnicianDashboard *>(), nullptr);
    EXPECT_EQ(page->presetBox(), nullptr);
    EXPECT_TRUE(page->panels().isEmpty());
}

TEST_F(StaffDashboardTest, ThePanelsFollowTheWindowAcrossTheLargeLaptopWidth)
{
    apiServer.on("GET", "/staffs/insights/categories/st9", insightReply(Json::array({category("cat1", 2)})));
    StaffDashboardScreen *screen = show(staff, none, 1440);
    ASSERT_TRUE(waitUntil([&] { return settled(screen); }));
    StaffCategoriesInsightsComponent *categories = screen->categoriesPanel();
    // The box that holds a panel's table (under its heading) and its pie.
    const auto split = [&](QWidget *panel) {
        auto *table = panel->findChild<QTableWidget *>();
        auto *box = table ? qobject_cast<QBoxLayout *>(table->parentWidget()->parentWidget()->layout()) : nullptr;
        return box ? box->direction() : QBoxLayout::Direction(-1);
    };
    const auto spaced = [&] {
        QWidget *space = screen->netRevenuePanel()->findChild<QWidget *>("netRevenueSpace");
        return space && space->isVisibleTo(screen->netRevenuePanel());
    };
    // The money tiles on screen first (a panel's new content shows on the next pass of the event loop), so that the
    // space is judged on what the user sees.
    ASSERT_TRUE(waitUntil([&] { return !screen->netRevenuePanel()->tileTexts().isEmpty(); }));
    EXPECT_EQ(split(categories), QBoxLayout::LeftToRight);
    EXPECT_EQ(split(screen->salesPanel()), QBoxLayout::LeftToRight);
    EXPECT_FALSE(spaced());
    // One pixel narrower: the same panels, stacked, with the space under the money tiles.
    window->resize(1439, 900);
    EXPECT_TRUE(waitUntil([&] { return split(categories) == QBoxLayout::TopToBottom; }));
    EXPECT_EQ(split(screen->salesPanel()), QBoxLayout::TopToBottom);
    EXPECT_TRUE(waitUntil(spaced));
    EXPECT_EQ(screen->categoriesPanel(), categories);
    waitUntil([] { return false; }, std::chrono::milliseconds(1700));
    saveScreenshot(window.get(), QStringLiteral("staff_dashboard_1439_stacked"));
    window->resize(1440, 900);
    EXPECT_TRUE(waitUntil([&] { return split(categories) == QBoxLayout::LeftToRight && !spaced(); }));
}

TEST_F(StaffDashboardTest, TheCashPanelOnlyForATerminalOfThePagesStore)
{
    // The computer is linked to a terminal of s1; the page shows a member of s2: no cash of s1's terminal under
    // s2's name and currency.
    const ScreenContext &context = boundContext();
    store.id = QStringLiteral("s2");
    StaffDashboardScreen *screen = show(staff, context);
    ASSERT_TRUE(waitUntil([&] { return settled(screen); }));
    EXPECT_EQ(screen->cashPanel(), nullptr);
    EXPECT_TRUE(asked("/insights/s2/cash").isEmpty());
    EXPECT_TRUE(asked("/insights/s1/cash").isEmpty());
}

TEST_F(StaffDashboardTest, ATechnicianWithoutATerminalIsToldSoAndALongNameIsElided)
{
    StaffModel technician = staff;
    technician.role = QStringLiteral("Technician");
    StaffDashboardScreen *page = show(technician, none);
    EXPECT_TRUE(page->showsTechnicianPage());
    EXPECT_EQ(page->findChild<TechnicianDashboard *>(), nullptr);
    auto *message = page->findChild<QLabel *>("technicianLoginMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), "Please login to terminal");
    EXPECT_TRUE(message->isVisibleTo(page));
    saveScreenshot(window.get(), QStringLiteral("staff_dashboard_technician_without_terminal"));

    // Two lines of the name at the most, then an ellipsis.
    StaffModel named = staff;
    named.name = QString(QStringLiteral("JANE ")).repeated(40) + QStringLiteral("DOE");
    StaffInfoComponent card(named, store, false);
    card.resize(240, 300);
    card.show();
    auto *name = card.findChild<ElidedLabel *>("staffName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), named.name);
    EXPECT_EQ(name->maxLines(), 2);
    ASSERT_TRUE(waitUntil([&] { return name->width() > 0 && name->width() < 240; }));
    EXPECT_TRUE(name->isElided());
    EXPECT_TRUE(name->displayedText().endsWith(QChar(0x2026))) << name->displayedText().toStdString();
    EXPECT_EQ(card.lines().value(0), named.name);
    saveScreenshot(&card, QStringLiteral("staff_info_long_name"));
}

TEST_F(StaffDashboardTest, QuickCountsDatesAndTheirFailures)
{
    // Joined at 14:05 on 5 March 2024; last transaction at 00:30 on 6 March 2024.
    apiServer.on("GET", "/staffs/insights/quick/st9",
                 insightReply(quickReply({{"_id", "t1"},
                                          {"type", "sales"},
                                          {"totalPaid", 10},
                                          {"totalBalance", "0"},
                                          {"createdOn", local(2024, 3, 6, 0, 30)}})));
    StaffQuickInsightsComponent quick(staff, store, {local(2025, 12, 17), now});
    EXPECT_EQ(quick.counts(), QStringList(7, QStringLiteral("...")));
    EXPECT_EQ(quick.joinedText(), "Joined on 05 March 2024");
    ASSERT_TRUE(waitUntilDrawn([&] { return quick.hasSettled(); }));
    EXPECT_EQ(quick.counts(), (QStringList{"12", "1", "4", "3", "0", "2", "0"}));
    EXPECT_EQ(quick.lastTransactionText(), "Last transaction on 06 March 2024, 12:30 AM");

    // Without a last transaction only the joined date; a refusal is a toast and "..." again.
    apiServer.on("GET", "/staffs/insights/quick/st9", insightReply(quickReply()));
    quick.reload({local(2025, 12, 16), now});
    ASSERT_TRUE(waitUntilDrawn([&] { return quick.hasSettled(); }));
    EXPECT_EQ(quick.lastTransactionText(), "");
    apiServer.on("GET", "/staffs/insights/quick/st9", insightFailure("Staff not found"));
    quick.reload({local(2025, 12, 15), now});
    ASSERT_TRUE(waitUntilDrawn([&] { return quick.hasSettled(); }));
    EXPECT_EQ(quick.counts(), QStringList(7, QStringLiteral("...")));
    EXPECT_TRUE(toasts.messages().contains("Staff not found"));
}

TEST_F(StaffDashboardTest, AReplyToAnOlderRequestThatComesLastIsNeverDrawn)
{
    Json older = quickReply();
    older["totalSales"] = 111;
    apiServer.onSequence("GET", "/staffs/insights/quick/st9",
                         {insightReply(older, std::chrono::milliseconds(600)), insightReply(quickReply())});
    StaffQuickInsightsComponent quick(staff, store, {local(2025, 12, 17), now});
    ASSERT_TRUE(apiServer.waitForRequests(1));
    quick.reload({local(2025, 12, 16), now});
    ASSERT_TRUE(waitUntilDrawn([&] { return quick.hasSettled(); }));
    EXPECT_EQ(quick.counts().value(0), "12");
    // The slow one arrives afterwards and changes nothing.
    waitUntil([] { return false; }, std::chrono::milliseconds(900));
    EXPECT_EQ(quick.counts().value(0), "12");
}

TEST_F(StaffDashboardTest, NoReplyAndAnUnreadableReplyAreShownAsSuch)
{
    // A reply the reader refuses: "Something went wrong !" with the reader's message, not the figures before it.
    StaffNetRevenueComponent figures(staff, store, {local(2025, 12, 17), now});
    ASSERT_TRUE(waitUntilDrawn([&] { return figures.hasSettled(); }));
    EXPECT_FALSE(figures.tileTexts().isEmpty());
    apiServer.on("GET", "/staffs/insights/net-revenue/st9", insightReply(Json::array({1, 2})));
    figures.reload({local(2025, 12, 16), now});
    ASSERT_TRUE(waitUntilDrawn([&] { return figures.hasSettled(); }));
    EXPECT_TRUE(figures.tileTexts().isEmpty());
    EXPECT_EQ(shownLabelTexts(&figures, "panelFailureTitle").value(0), "Something went wrong !");
    EXPECT_FALSE(shownLabelTexts(&figures, "panelFailure").value(0).isEmpty());

    // No reply at all (nothing listens on the port): its text, never the progress bar for ever.
    setEnvironment("POS_API_BASE_URL", "http://127.0.0.1:1/");
    StaffCategoriesInsightsComponent categories(staff, store, {local(2025, 12, 17), now});
    ASSERT_TRUE(waitUntilDrawn([&] { return categories.hasSettled(); }));
    EXPECT_FALSE(shownLabelTexts(&categories, "panelFailure").value(0).isEmpty());
}

TEST_F(StaffDashboardTest, CategoriesSalesAndCashFigures)
{
    Json eight = Json::array();
    for (int i = 1; i <= 8; ++i)
        eight.push_back(category("cat" + std::to_string(i), i));
    apiServer.on("GET", "/staffs/insights/categories/st9", insightReply(eight));
    StaffCategoriesInsightsComponent categories(staff, store, {local(2025, 12, 17), now});
    ASSERT_TRUE(waitUntilDrawn([&] { return categories.hasSettled(); }));
    ASSERT_NE(categories.table(), nullptr) << shownLabelTexts(&categories, "panelFailure").join("|").toStdString();
    EXPECT_EQ(categories.table()->rowCount(), 5);
    EXPECT_EQ(categories.table()->item(0, 0)->text(), "CAT1");
    EXPECT_EQ(categories.table()->item(2, 1)->text(), "3.00");
    auto *pie = categories.findChild<TopSellingCategoriesPieCart *>();
    ASSERT_NE(pie, nullptr);
    EXPECT_EQ(pie->series()->count(), 5);

    const Json sale = saleRecord("l1", "Handset", 42, 12);
    apiServer.on(
        "GET", "/staffs/insights/sales/st9",
        insightReply(
            {{"recentSales", Json::array({sale})},
             {"mostSoldProducts",
              Json::array({{{"_id", "m1"}, {"quantitySold", 7.8}, {"product", productRecord("p1", "Handset")}}})}}));
    StaffSalesInsightsComponent sales(staff, store, {local(2025, 12, 17), now});
    ASSERT_TRUE(waitUntilDrawn([&] { return sales.hasSettled(); }));
    ASSERT_NE(sales.table(), nullptr);
    EXPECT_EQ(sales.table()->item(0, 1)->text(), "SKU42");
    // The unrounded price with one decimal, whatever the store's decimals.
    EXPECT_EQ(sales.table()->item(0, 2)->text(), "£12.0");
    EXPECT_EQ(sales.table()->item(0, 3)->text(), "Cash,Card");
    auto *products = sales.findChild<MostSoldProductsPieChart *>();
    ASSERT_NE(products, nullptr);
    EXPECT_EQ(products->chartView()->chart()->title(), "Most Sold Products");
    EXPECT_EQ(products->series()->slices().first()->value(), 7);

    TerminalModel terminal;
    terminal.id = QStringLiteral("t1");
    apiServer.on(
        "GET", "/insights/s1/cash",
        insightReply({{"totalCashIn", 5},
                      {"netPaymentMethodInfo", Json::array({{{"_id", "card"}, {"totalIn", 3}, {"totalRefund", 1}},
                                                            {{"_id", "Cash"}, {"totalIn", 2.5}},
                                                            {{"_id", "Bank"}, {"totalRefund", 4}}})}}));
    CashInsightsComponentStaffDashboard cash(store, terminal, {local(2025, 12, 17), now});
    EXPECT_TRUE(cash.lines().isEmpty());
    ASSERT_TRUE(waitUntilDrawn([&] { return cash.hasSettled(); }));
    // Capitals before small letters, in both halves; absent amounts as the symbol and 0.00.
    EXPECT_EQ(cash.lines(), (QStringList{"Bank: £0.00", "Cash: £2.50", "card: £3.00", "Bank: £4.00", "Cash: £0.00",
                                         "card: £1.00", "Cash In: £5.00", "Cash Out: £0.00"}));
    EXPECT_EQ(cash.findChild<QLabel *>("lastClosingBalance")->text(), "£0.00");
}

} // namespace
} // namespace pos::test
