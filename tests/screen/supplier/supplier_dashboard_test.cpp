// The supplier dashboard against the loopback backend and the document database emulator: its tiles for the
// session's supplier (locked by the record it was opened with), "Change User", the period chooser, the refresh after
// any edit (on the terminal route too), the comment box's request, the two layouts and the live timeline.

#include "screen/admin_home/party_form_fixture.h"
#include "screen/supplier/supplier_dashboard_screen.h"
#include "screen/supplier/supplier_routes.h"
#include "screen/transaction_history/transaction_history_logs_screen.h"
#include "screen/transaction_history/transaction_history_routes.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/json.h"
#include "model/model_fixture.h"
#include "provider/authentication.h"
#include "route/route_paths.h"
#include "screen/supplier/supplier_form_screens.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/test_pages.h"
#include "widget/business_user_timeline_card/business_user_timeline_card.h"
#include "widget/controls/date_range_picker.h"
#include "widget/tiles/elided_label.h"
#include "widget/tiles/user_action_card.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

namespace pos::test {
namespace {

// Runs the supplier dashboard in a test window against scripted backend replies and timeline
// documents written to the emulator. A test first puts a supplier into the session if it needs the
// tiles, scripts the replies, and only then opens the page, because the page is given the staff
// and terminal the session holds at that moment. It then clicks, types or resizes, and reads the
// outcome from the page, the recorded requests, the toasts, the router's location and the session.
// Much of the work is asynchronous, so results are waited for with waitUntil or runTask before
// they are compared.
class SupplierDashboardTest : public PartyFormTest
{
protected:
    // Builds on the fixture record with "blacklisted" set to false, since a blacklisted supplier
    // has locked tiles and a longer title. The caller's changes are merged last and win, so
    // {{"blacklisted", true}} gives a locked one.
    static SupplierModel supplier(const Json &changes = Json())
    {
        Json fields{{"blacklisted", false}};
        // The default argument is a null Json, and update() throws when it is given anything but
        // an object.
        if (changes.is_object())
            fields.update(changes);
        return SupplierModel::fromJson(supplierJson(fields));
    }

    // Shows a dashboard for the given record, which need not be the session's supplier; several
    // tests depend on that difference. The default width of 1600 gives the three columns, and a
    // width below 1440 gives the tabs.
    SupplierDashboardScreen *open(const SupplierModel &shown, bool viewOnly = false,
                                  std::function<void()> onChange = {}, int width = 1600)
    {
        // The window gets its size before the page is made, so the page is first laid out at the
        // width under test.
        window->resize(width, 900);
        // Without a session the page gets neither staff nor terminal instead of a null pointer
        // being followed.
        std::optional<StaffModel> staff = context.session ? context.session->staff() : std::nullopt;
        std::optional<TerminalModel> terminal = context.session ? context.session->terminal() : std::nullopt;
        auto *screen = showPage(
            new SupplierDashboardScreen(shown, store, staff, terminal, std::move(onChange), viewOnly, context));
        QApplication::processEvents();
        return screen;
    }

    // Starts a terminal and makes the record the session's supplier. It has to run before open()
    // when a test expects tiles, and it returns nothing because ASSERT_TRUE can only be used in a
    // void function.
    void holdSupplier(const SupplierModel &current)
    {
        startTerminal();
        runTask(context.session->setupSupplier(current));
        ASSERT_TRUE(context.session->supplier().has_value());
    }

    // Writes one timeline document that belongs to sup-1 unless the changes say otherwise. They
    // are merged after the defaults, so {{"supplier", "sup-2"}} moves the entry to another
    // supplier.
    void writeEntry(const QString &id, const Json &changes)
    {
        Json entry = loadModelJson("business_user_timeline.json");
        // The document id doubles as the comment text, which lets a test compare shownComments()
        // directly with the ids it wrote.
        entry.update(Json{{"customer", nullptr}, {"supplier", "sup-1"}, {"staff", ""}, {"comment", id.toStdString()}});
        entry.update(changes);
        write(QStringLiteral("BusinessUserTimeline/") + id, entry);
    }
};

// The same page is opened for three pairings of shown record and session supplier: the same one, a
// different one, and the same one in view-only mode. The tiles depend on the pairing alone, while
// "Change User" also needs the page not to be view-only.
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
    // Kept in the order of the titles above, so index i pairs a tile with its route: tile 0,
    // "PURCHASE", must lead to supplierCreatePurchase.
    const QStringList routes{paths::supplierCreatePurchase, paths::supplierPurchaseList, paths::supplierSettleDue};
    for (int i = 0; i < cards.size(); ++i) {
        QTest::mouseClick(cards[i], Qt::LeftButton, {}, QPoint(20, 20));
        EXPECT_EQ(router->location(), routes[i]);
    }
    EXPECT_EQ(screen->titleLabel()->text(), "PARTS WHOLESALE");

    // Another supplier with the same (empty) server id is not this one.
    runTask(context.session->setupSupplier(supplier({{"_id", "sup-2"}, {"serverId", ""}})));
    // The session now holds sup-2 while the page shows sup-1, so the page is a plain look at a
    // record: no tiles, no "Change User", but a way back.
    auto *other = open(supplier({{"serverId", ""}}));
    EXPECT_TRUE(other->actionCards().isEmpty());
    EXPECT_TRUE(other->changeUserButton()->isHidden());
    EXPECT_FALSE(other->backButton()->isHidden());

    // View-only for the session's own supplier: the tiles (they follow the session) but no "Change User", and the
    // way back.
    runTask(context.session->setupSupplier(supplier()));
    auto *viewOnly = open(supplier(), true);
    EXPECT_EQ(viewOnly->actionCards().size(), 3);
    EXPECT_TRUE(viewOnly->changeUserButton()->isHidden());
    EXPECT_FALSE(viewOnly->backButton()->isHidden());
}

// Checks both ways of treating the dialog: a tap outside leaves dialog and session as they were,
// and only the "Change" button empties the session's supplier.
TEST_F(SupplierDashboardTest, ChangeUserIsNotDismissedByATapBesideItAndChangeClearsTheSession)
{
    holdSupplier(supplier());
    auto *screen = open(supplier());
    screen->changeUserButton()->click();
    // A QPointer turns null when the dialog is deleted, so the later ASSERT_TRUE(dialog) also
    // catches a dialog that was closed and destroyed, without touching freed memory.
    const QPointer<CustomAlertDialog> dialog = screen->changeUserDialog();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    // A tap on the dashboard beside the dialog, through the window system as a real one comes.
    QWidget *beside = screen->titleLabel();
    const QPoint at = beside->mapTo(window.get(), QPoint(5, 5));
    // A point under the dialog would make the tap prove nothing. A top-level widget's geometry is
    // in screen coordinates, so the point is mapped to the screen for this check, though the click
    // itself takes window coordinates.
    ASSERT_FALSE(dialog->geometry().contains(window->mapToGlobal(at)));
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
    // Nothing signals that a dialog has stayed open, so the test gives a wrong dismissal 100 ms to
    // happen before looking.
    QTest::qWait(100);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(context.session->supplier().has_value());

    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == "Change")
            button->click();
    }
    // The session is emptied asynchronously after the click. The events processed next let the
    // open page react, and it must drop its tiles without being opened again.
    ASSERT_TRUE(waitUntil([&] { return !context.session->supplier().has_value(); }));
    QApplication::processEvents();
    EXPECT_TRUE(screen->actionCards().isEmpty());
    EXPECT_TRUE(screen->changeUserButton()->isHidden());
}

// Period 3 is "Last Week". Opening the custom range and rejecting it must bring back the chooser's
// text, the period's number and the dates together.
TEST_F(SupplierDashboardTest, ACancelledCustomRangeKeepsThePeriodAndTheChooser)
{
    auto *screen = open(supplier());
    screen->choosePeriod(3);
    const DateRange before = screen->period();
    QComboBox *box = screen->periodBox();
    // 8 is the item data of the entry that opens the range picker; it is looked up by data, so the
    // entry's position in the list does not matter.
    box->setCurrentIndex(box->findData(8));
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the signal is emitted by hand.
    emit box->activated(box->currentIndex());
    DateRangePickerDialog *picker = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The picker is searched for among the top-level widgets and then below the test window,
        // so the test works whichever way the dialog is parented. The wait ends only when it is
        // visible, as rejecting it earlier would not act like a user.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if ((picker = qobject_cast<DateRangePickerDialog *>(top)) && picker->isVisible())
                return true;
        }
        picker = window->findChild<DateRangePickerDialog *>();
        return picker && picker->isVisible();
    }));
    picker->reject();
    // The box was moved to the custom entry above, so this text can only come back if the
    // rejection resets it.
    ASSERT_TRUE(waitUntil([&] { return box->currentText() == "Last Week"; }));
    EXPECT_EQ(screen->periodValue(), 3);
    EXPECT_EQ(screen->period(), before);
}

// The tiles of a blacklisted supplier are still shown, but disabled; a click on one must end in a
// toast and not in a change of route.
TEST_F(SupplierDashboardTest, ABlacklistedSuppliersTilesAreLockedAndOnlyToast)
{
    const SupplierModel blocked = supplier({{"blacklisted", true}});
    holdSupplier(blocked);
    // Puts the router on a known route first, so that the location check at the end would notice a
    // tile that still navigates.
    router->go(paths::supplierDashboard);
    auto *screen = open(blocked);
    EXPECT_EQ(screen->titleLabel()->text(), "PARTS WHOLESALE (Black listed)");
    EXPECT_EQ(screen->titleLabel()->textColor(), QColor("#D32F2F"));
    const QList<UserActionCard *> cards = screen->actionCards();
    ASSERT_EQ(cards.size(), 3);
    for (UserActionCard *card : cards) {
        EXPECT_FALSE(card->actionEnabled());
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));
    }
    // Counting the message shows that each of the three clicks was answered, not just one of them.
    EXPECT_EQ(toasts.messages().count("Access denied"), 3);
    EXPECT_EQ(router->location(), paths::supplierDashboard);
}

// Closes the edit screen twice, first without a result and then with true. Both closings read the
// supplier again, so the detail requests go from 1 to 2, while the callback count goes from 0 to 1
// only on the second.
TEST_F(SupplierDashboardTest, EveryEditAsksForTheSupplierAgainButOnlyASavedOneRunsTheCallback)
{
    holdSupplier(supplier());
    apiServer.on("GET", "/suppliers/detail/sup-1", result(supplierJson({{"name", "Parts Direct"}})));
    int changes = 0;
    // The callback captures a local by reference, so the counter has to outlive the page's use of
    // it within this test.
    auto *screen = open(supplier(), false, [&] { ++changes; });

    screen->editButton()->click();
    ASSERT_TRUE(waitUntil([&] { return topScreen() && topScreen() != screen; }));
    EXPECT_EQ(QString(topScreen()->metaObject()->className()), "pos::EditSupplierScreen");
    Navigator::closeScreen(topScreen());
    // Only the start is compared because the scripted reply does not set "blacklisted" here, and a
    // blacklisted supplier's title carries a suffix.
    ASSERT_TRUE(waitUntil([&] { return screen->titleLabel()->text().startsWith("PARTS DIRECT"); }));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(requestsTo("GET", "/suppliers/detail/sup-1").size(), 1);
    // The refresh reaches the session's copy as well as the page, so other users of the session
    // see the new name.
    EXPECT_EQ(context.session->supplier()->name, "PARTS DIRECT");

    screen->editButton()->click();
    ASSERT_TRUE(waitUntil([&] { return topScreen() != screen; }));
    Navigator::closeScreen(topScreen(), true);
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", "/suppliers/detail/sup-1").size() == 2; }));
    EXPECT_EQ(changes, 1);
}

// Here the page is made by the router from the session's supplier. If a refresh emptied the
// session even for a moment, the redirect could replace the page and lose the typed comment and
// the chosen period.
TEST_F(SupplierDashboardTest, ASavedEditOnTheTerminalRouteKeepsTheDashboardAndWhatWasTyped)
{
    holdSupplier(supplier());
    apiServer.on("GET", "/suppliers/detail/sup-1",
                 result(supplierJson({{"name", "Parts Direct"}, {"blacklisted", false}})));
    routeTerminalTo(paths::supplierDashboard, [&](AppRouter &terminal) { addSupplierRoutes(terminal, context); });
    ASSERT_EQ(router->location(), paths::supplierDashboard);
    // The pointer clears itself if the router deletes the page, so checking it after the edit
    // tells whether this very instance survived.
    QPointer<SupplierDashboardScreen> screen;
    ASSERT_TRUE(waitUntil([&] { return (screen = router->view()->findChild<SupplierDashboardScreen *>()); }));
    QTest::keyClicks(screen->commentBox()->commentField(), "Late again");
    screen->choosePeriod(4);
    bool seenWithout = false;
    // Looks at the session on each change signal and latches: one signal without a supplier keeps
    // seenWithout true, even if the supplier is back by the end. With the page as context object,
    // the connection ends when the page goes.
    QObject::connect(context.session, &AuthenticationProvider::changed, screen,
                     [&] { seenWithout = seenWithout || !context.session->supplier(); });

    screen->editButton()->click();
    QWidget *edit = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (edit = router->view()->findChild<EditSupplierScreen *>()) != nullptr; }));
    Navigator::closeScreen(edit, true);
    // The reply says "Parts Direct" and the model holds it in upper case, so the wait compares
    // with the upper-case form.
    ASSERT_TRUE(waitUntil([&] { return context.session->supplier()->name == "PARTS DIRECT"; }));
    QApplication::processEvents();
    EXPECT_FALSE(seenWithout) << "the session never lacked its supplier";
    ASSERT_TRUE(screen) << "the redirect made the dashboard again";
    EXPECT_EQ(router->location(), paths::supplierDashboard);
    EXPECT_EQ(screen->titleLabel()->text(), "PARTS DIRECT");
    EXPECT_EQ(screen->commentBox()->commentField()->text(), "Late again");
    EXPECT_EQ(screen->periodValue(), 4);
}

// Posts one comment and compares the whole body, so an extra or missing key fails the test as much
// as a wrong value.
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
    // Without a picture "image" is sent as an explicit null, not left out. The staff and terminal
    // ids are those open() took from the session.
    EXPECT_EQ(body, Json::parse(R"({"comment":"Late delivery","image":null,"staff":"st1","terminal":"t1"})"));
    QStringList keys;
    for (auto it = body.begin(); it != body.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    EXPECT_EQ(keys, (QStringList{"comment", "image", "staff", "terminal"}));
    EXPECT_TRUE(toasts.messages().contains("Comment Posted Successfully"));
}

// The route is built while the session has no supplier. The same widget must later show the
// dashboard by itself, with no second call to makeScreen.
TEST_F(SupplierDashboardTest, TheTerminalRouteShowsTheSessionsSupplierOnceThereIsOne)
{
    startTerminal();
    addSupplierRoutes(*router, context);
    // makeScreen is called directly, so the page is not put into the router's view and the test
    // owns it through the unique_ptr.
    std::unique_ptr<QWidget> waiting(router->makeScreen(paths::supplierDashboard));
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->findChild<SupplierDashboardScreen *>(), nullptr) << "the busy page until a supplier is set";
    runTask(context.session->setupSupplier(supplier()));
    SupplierDashboardScreen *screen = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (screen = waiting->findChild<SupplierDashboardScreen *>()) != nullptr; }));
    EXPECT_EQ(screen->supplierModel().id, "sup-1");
}

// Tests both sides of the limit on one live page: at 1439 pixels it is tabbed, and one pixel more
// must rebuild it as columns without reopening it.
TEST_F(SupplierDashboardTest, TabsUpToWidth1439AndThreeColumnsFrom1440)
{
    auto *screen = open(supplier(), false, {}, 1439);
    EXPECT_TRUE(screen->isTabbed());
    ASSERT_FALSE(screen->tabBar()->isHidden());
    EXPECT_EQ(screen->tabBar()->tabText(0), "Actions");
    EXPECT_EQ(screen->tabBar()->tabText(1), "Overview");
    EXPECT_NE(screen->findChild<QWidget *>("overviewTab"), nullptr);
    window->resize(1440, 900);
    QApplication::processEvents();
    EXPECT_FALSE(screen->isTabbed());
    EXPECT_TRUE(screen->tabBar()->isHidden());
    EXPECT_NE(screen->findChild<QWidget *>("widePage"), nullptr);
    QApplication::processEvents();
    // Both are visible together only in the columns; with tabs the comment box is hidden while the
    // overview is chosen.
    EXPECT_TRUE(screen->commentBox()->isVisible());
    EXPECT_TRUE(screen->timeline()->isVisible());
}

// Seventeen entries of sup-1 make one full page of fifteen and a rest of two, so both the page
// size and the loading of a short last page are covered.
TEST_F(SupplierDashboardTest, TheTimelineHidesOtherEntriesAndLoadsFifteenMoreOnlyAtTheEnd)
{
    for (int i = 0; i < 17; ++i)
        writeEntry(QStringLiteral("e%1").arg(i, 2, 10, QLatin1Char('0')), {{"createdOn", 1700000000000 + i * 60000}});
    // These four entries are dated later than all of the seventeen, so any that slipped through
    // the filter would stand at the top of the list.
    writeEntry("deleted", {{"deleted", true}, {"createdOn", 1800000000000}});
    writeEntry("blocked", {{"blocked", true}, {"createdOn", 1800000000000}});
    writeEntry("other", {{"supplier", "sup-2"}, {"createdOn", 1800000000000}});
    // Carries the id sup-1 in the customer field, so matching the id without regard to the kind of
    // party would wrongly show it.
    writeEntry("customers", {{"supplier", nullptr}, {"customer", "sup-1"}, {"createdOn", 1800000000000}});
    auto *screen = open(supplier(), false, {}, 1600);
    window->resize(1600, 700);
    BusinessUserTimelineList *timeline = screen->timeline();
    // The first page is e16 down to e02; e01 and e00 are left for the second.
    ASSERT_TRUE(waitUntil([&] { return timeline->cards().size() == 15; }));
    EXPECT_EQ(timeline->shownComments().first(), "e16");
    // The wait is meant to run out: no further cards may appear in 300 ms while the list's end has
    // not been scrolled to.
    EXPECT_FALSE(waitUntil([&] { return timeline->cards().size() > 15; }, std::chrono::milliseconds(300)))
        << "the next page only at the end";
    auto *scroll = screen->findChild<QScrollArea *>("wideScroll");
    ASSERT_NE(scroll, nullptr);
    // Moving the scroll bar to its maximum is what asks for the next page, and it brings the
    // remaining two, 15 + 2 = 17.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] { return timeline->cards().size() == 17; }));
    QStringList expected;
    for (int i = 16; i >= 0; --i)
        expected.append(QStringLiteral("e%1").arg(i, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(timeline->shownComments(), expected) << "newest first; deleted, blocked and other parties' hidden";
    EXPECT_FALSE(timeline->showsEmptyText());
}

// The only entry written belongs to sup-2, so for sup-1 the list must finish loading and say that
// it is empty. The replies are scripted before the page opens, so its insight cards have figures
// when they ask.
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
    // Gives replies and painting time to settle, as the picture is taken of whatever the window
    // shows at that moment.
    QTest::qWait(200);
    EXPECT_FALSE(saveScreenshot(window.get(), "supplier_dashboard_tabbed_actions").isEmpty());

    screen->tabBar()->setCurrentIndex(1);
    QApplication::processEvents();
    // The comment box sits on the first tab, so choosing the overview has to hide it.
    EXPECT_FALSE(screen->commentBox()->isVisible());
    QTest::qWait(300);
    EXPECT_FALSE(saveScreenshot(window.get(), "supplier_dashboard_tabbed_overview").isEmpty());
}

// Follows one part-paid purchase from the scripted reply to the grid's cell at 1280 by 659, where
// the page is tabbed and the grid has fewer columns.
TEST_F(SupplierDashboardTest, AtTheTillsWidthTheOverviewShowsWhatIsLeftToPayOnAPurchaseBesideThePendingCount)
{
    // A purchase of 200 with 60 left to pay: the info panel keeps to the record (its wallet), and the page says what is
    // owed in its transactions card and its pending count.
    providePageForTest(context, pages::partyTransactionLogs, partyTransactionLogsFactory(context));
    Json bought = loadModelJson("transaction.json");
    bought["_id"] = "tx1";
    bought["type"] = "Purchase";
    // Paid 140 and balance 60 add up to the purchase of 200; the balance is the figure the grid
    // must show.
    bought["totalPaid"] = 140;
    bought["totalBalance"] = 60;
    bought["staffData"] = loadModelJson("staff.json");
    bought["invoiceData"] = loadModelJson("invoice.json");
    bought["invoiceData"]["number"] = 1042;
    apiServer.on("GET", "/transactions/s1",
                 result(Json{{"transactions", Json::array({bought})}, {"page", 1}, {"itemsPerPage", 100}}));
    apiServer.on("GET", "/suppliers/quick-insights/sup-1",
                 result(Json{{"totalPurchases", 1}, {"totalPurchaseReturns", 0}, {"totalPurchasesInReserves", 1}}));
    holdSupplier(supplier());
    auto *screen = open(supplier(), false, {}, 1280);
    window->resize(1280, 659);
    ASSERT_TRUE(screen->isTabbed());
    screen->tabBar()->setCurrentIndex(1);
    auto *grid = screen->findChild<TransactionHistoryLogsScreen *>();
    ASSERT_NE(grid, nullptr);
    // The data set may not exist until the reply has arrived, hence the null check before the rows
    // are counted.
    ASSERT_TRUE(waitUntil([&] { return grid->dataSet() != nullptr && grid->dataSet()->rowCount() == 1; }));
    // The grid must ask for this supplier's transactions only, which shows in the query and not in
    // the path.
    EXPECT_EQ(QUrlQuery(requestsTo("GET", "/transactions/s1").first().query).queryItemValue("supplier"), "sup-1");
    // A column that is not in the grid gives a negative index, so zero or more means that it is
    // there.
    EXPECT_GE(grid->dataSet()->columnOf(QStringLiteral("totalBalance")), 0) << "the compact grid keeps the balance";
    // The cell text ends in a space after the currency sign, and the comparison includes it.
    EXPECT_EQ(grid->dataSet()->text(0, QStringLiteral("totalBalance")), QStringLiteral("60.00 £ "));
    EXPECT_TRUE(requestsTo("GET", "/invoice/reserve/s1").isEmpty()) << "the info panel fetches nothing";
    QTest::qWait(300);
    EXPECT_FALSE(saveScreenshot(window.get(), "supplier_dashboard_overview_owed_at_1280").isEmpty());
}

} // namespace
} // namespace pos::test
