// The supplier dashboard against the loopback backend and the document database emulator: its tiles for the
// session's supplier (locked by the record it was opened with), the refresh after any edit, the comment box's
// request, the tabbed layout and an empty timeline.

#include "screen/admin_home/party_form_fixture.h"
#include "screen/supplier/supplier_dashboard_screen.h"
#include "screen/supplier/supplier_routes.h"

#include "model/json.h"
#include "model/model_fixture.h"
#include "provider/authentication.h"
#include "route/route_paths.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/business_user_timeline_card/business_user_timeline_card.h"
#include "widget/tiles/user_action_card.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace pos::test {
namespace {

class SupplierDashboardTest : public PartyFormTest
{
protected:
    static SupplierModel supplier(const Json &changes = Json())
    {
        Json fields{{"blacklisted", false}};
        if (changes.is_object())
            fields.update(changes);
        return SupplierModel::fromJson(supplierJson(fields));
    }

    SupplierDashboardScreen *open(const SupplierModel &shown, bool viewOnly = false,
                                  std::function<void()> onChange = {}, int width = 1600)
    {
        window->resize(width, 900);
        std::optional<StaffModel> staff = context.session ? context.session->staff() : std::nullopt;
        std::optional<TerminalModel> terminal = context.session ? context.session->terminal() : std::nullopt;
        auto *screen = showPage(
            new SupplierDashboardScreen(shown, store, staff, terminal, std::move(onChange), viewOnly, context));
        QApplication::processEvents();
        return screen;
    }

    void holdSupplier(const SupplierModel &current)
    {
        startTerminal();
        runTask(context.session->setupSupplier(current));
        ASSERT_TRUE(context.session->supplier().has_value());
    }

    void writeEntry(const QString &id, const Json &changes)
    {
        Json entry = loadModelJson("business_user_timeline.json");
        entry.update(Json{{"customer", nullptr}, {"supplier", "sup-1"}, {"staff", ""}, {"comment", id.toStdString()}});
        entry.update(changes);
        write(QStringLiteral("BusinessUserTimeline/") + id, entry);
    }
};

TEST_F(SupplierDashboardTest, TheSessionsSupplierGetsThreeTilesThatWrapAndReplaceTheLocation)
{
    holdSupplier(supplier());
    auto *screen = open(supplier());
    const QList<UserActionCard *> cards = screen->actionCards();
    QStringList titles;
    for (UserActionCard *card : cards)
        titles.append(card->title());
    EXPECT_EQ(titles, (QStringList{"PURCHASE", "RETURN", "UNPAID\nINVOICES"}));
    EXPECT_FALSE(screen->changeUserButton()->isHidden());
    const QStringList routes{paths::supplierCreatePurchase, paths::supplierPurchaseList, paths::supplierSettleDue};
    for (int i = 0; i < cards.size(); ++i) {
        QTest::mouseClick(cards[i], Qt::LeftButton, {}, QPoint(20, 20));
        EXPECT_EQ(router->location(), routes[i]);
    }
    EXPECT_EQ(screen->titleLabel()->text(), "PARTS WHOLESALE");

    // Another supplier with the same (empty) server id is not this one.
    runTask(context.session->setupSupplier(supplier({{"_id", "sup-2"}, {"serverId", ""}})));
    auto *other = open(supplier({{"serverId", ""}}));
    EXPECT_TRUE(other->actionCards().isEmpty());
    EXPECT_TRUE(other->changeUserButton()->isHidden());
    EXPECT_FALSE(other->backButton()->isHidden());
}

TEST_F(SupplierDashboardTest, ABlacklistedSuppliersTilesAreLockedAndOnlyToast)
{
    const SupplierModel blocked = supplier({{"blacklisted", true}});
    holdSupplier(blocked);
    router->go(paths::supplierDashboard);
    auto *screen = open(blocked);
    EXPECT_EQ(screen->titleLabel()->text(), "PARTS WHOLESALE (Black listed)");
    EXPECT_TRUE(screen->titleLabel()->styleSheet().contains("#D32F2F"));
    const QList<UserActionCard *> cards = screen->actionCards();
    ASSERT_EQ(cards.size(), 3);
    for (UserActionCard *card : cards) {
        EXPECT_FALSE(card->actionEnabled());
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));
    }
    EXPECT_EQ(toasts.messages().count("Access denied"), 3);
    EXPECT_EQ(router->location(), paths::supplierDashboard);
}

TEST_F(SupplierDashboardTest, EveryEditAsksForTheSupplierAgainButOnlyASavedOneRunsTheCallback)
{
    holdSupplier(supplier());
    apiServer.on("GET", "/suppliers/detail/sup-1", result(supplierJson({{"name", "Parts Direct"}})));
    int changes = 0;
    auto *screen = open(supplier(), false, [&] { ++changes; });

    screen->editButton()->click();
    ASSERT_TRUE(waitUntil([&] { return topScreen() && topScreen() != screen; }));
    EXPECT_EQ(QString(topScreen()->metaObject()->className()), "pos::EditSupplierScreen");
    Navigator::closeScreen(topScreen());
    ASSERT_TRUE(waitUntil([&] { return screen->titleLabel()->text().startsWith("PARTS DIRECT"); }));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(requestsTo("GET", "/suppliers/detail/sup-1").size(), 1);
    EXPECT_EQ(context.session->supplier()->name, "PARTS DIRECT");

    screen->editButton()->click();
    ASSERT_TRUE(waitUntil([&] { return topScreen() != screen; }));
    Navigator::closeScreen(topScreen(), true);
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", "/suppliers/detail/sup-1").size() == 2; }));
    EXPECT_EQ(changes, 1);
}

TEST_F(SupplierDashboardTest, PostSendsTheSuppliersCommentWithTheSessionsStaffAndTerminal)
{
    holdSupplier(supplier());
    apiServer.on("POST", "/suppliers/timeline/sup-1", result(Json{{"ok", true}}));
    auto *screen = open(supplier());
    QTest::keyClicks(screen->commentBox()->commentField(), "Late delivery");
    runTask(screen->commentBox()->post());
    const QList<RecordedRequest> posts = requestsTo("POST", "/suppliers/timeline/sup-1");
    ASSERT_EQ(posts.size(), 1);
    const Json body = bodyOf(posts[0]);
    EXPECT_EQ(body, Json::parse(R"({"comment":"Late delivery","image":null,"staff":"st1","terminal":"t1"})"));
    QStringList keys;
    for (auto it = body.begin(); it != body.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    EXPECT_EQ(keys, (QStringList{"comment", "image", "staff", "terminal"}));
    EXPECT_TRUE(toasts.messages().contains("Comment Posted Successfully"));
}

TEST_F(SupplierDashboardTest, TheTerminalRouteShowsTheSessionsSupplierOnceThereIsOne)
{
    startTerminal();
    addSupplierRoutes(*router, context);
    std::unique_ptr<QWidget> waiting(router->makeScreen(paths::supplierDashboard));
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->findChild<SupplierDashboardScreen *>(), nullptr) << "the busy page until a supplier is set";
    runTask(context.session->setupSupplier(supplier()));
    SupplierDashboardScreen *screen = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (screen = waiting->findChild<SupplierDashboardScreen *>()) != nullptr; }));
    EXPECT_EQ(screen->supplierModel().id, "sup-1");
}

TEST_F(SupplierDashboardTest, TabbedWithAnEmptyTimelineAndAScreenshot)
{
    writeEntry("elsewhere", {{"supplier", "sup-2"}});
    apiServer.on("GET", "/suppliers/quick-insights/sup-1",
                 result(Json{{"totalPurchases", 12}, {"totalPurchaseReturns", 1}, {"totalPurchasesInReserves", 2}}));
    apiServer.on(
        "GET", "/suppliers/insights/net-purchase/sup-1",
        result(Json{{"totalTransactions", 12}, {"purchase", 1234.5}, {"purchaseReturn", 34.5}, {"netPurchase", 1200}}));
    apiServer.on("GET", "/suppliers/insights/categories/sup-1", result(Json::array()));
    apiServer.on("GET", "/suppliers/insights/purchases/sup-1",
                 result(Json{{"recentPurchases", Json::array()}, {"mostPurchasedProducts", Json::array()}}));
    holdSupplier(supplier());
    auto *screen = open(supplier(), false, {}, 1200);
    ASSERT_TRUE(screen->isTabbed());
    BusinessUserTimelineList *timeline = screen->timeline();
    ASSERT_TRUE(waitUntil([&] { return timeline->showsEmptyText(); }));
    EXPECT_TRUE(timeline->cards().isEmpty());
    QTest::qWait(200);
    EXPECT_FALSE(saveScreenshot(window.get(), "supplier_dashboard_tabbed_actions").isEmpty());

    screen->tabBar()->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_FALSE(screen->commentBox()->isVisible());
    QTest::qWait(300);
    EXPECT_FALSE(saveScreenshot(window.get(), "supplier_dashboard_tabbed_overview").isEmpty());
}

} // namespace
} // namespace pos::test
