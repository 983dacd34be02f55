// The root's own behaviour: the width bands above the pages, the debug lines at each resize, the locale list,
// drag scrolling, and the routes that still show the loading page.

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/json_value.h"
#include "provider/user_activity.h"
#include "route/app_router.h"
#include "route/loading_widget.h"
#include "screen/admin_area/store_screen.h"
#include "screen/terminal/terminal_routes.h"
#include "shell/app_routes.h"
#include "shell/custom_scroll_behavior.h"
#include "shell/shell_fixture.h"
#include "shell/supported_locales.h"
#include "support/app_route_table.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/responsive_breakpoints.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>

#include "model/json.h"

namespace pos::test {
namespace {

// Checks the application root as a user meets it in a real window, along with the locale table and
// the drag scrolling it relies on. A root test puts an App into the fixture's window and then
// reads the router, the session and the screen context from it. Session loading and navigation can
// finish later than the call that starts them, so the tests wait on a condition before reading
// such state. Tests that need a staff member at a terminal write the bound terminal first and show
// the root afterwards. The fixture is built anew for each test, so no window, session or server
// script carries over.
class ShellRoot : public ShellTest
{
};

TEST_F(ShellRoot, TheNarrowestSupportedWidthIs741)
{
    struct WidthCase
    {
        int width;
        QString band;
        bool notSupported;
    };
    // The two widths sit on either side of the edge: 740 must still be refused and 741 must
    // already get the tablet band, so moving the limit by one pixel fails one of the cases.
    for (const WidthCase &c : {WidthCase{740, MOBILE_MEDIUM, true}, WidthCase{741, TABLET, false}}) {
        SCOPED_TRACE(c.width);
        // Each case gets a window of its own, sized before the root goes in, so the root never
        // sees the width of the case before.
        window = std::make_unique<QMainWindow>();
        window->resize(c.width, 700);
        App *root = showRoot(window.get(), services());
        ASSERT_TRUE(waitUntil([&] { return !root->session().loading(); }));
        // The router is refreshed only after loading has ended, so the location read below belongs
        // to the settled session.
        root->router()->refresh();
        EXPECT_EQ(ResponsiveBreakpoints::of(root->router()->view()->currentWidget()).breakpoint().name, c.band);
        // Comparing two booleans checks both directions: 740 must land on this path, and 741 must
        // land anywhere else.
        EXPECT_EQ(root->router()->location() == QStringLiteral("/not-supported"), c.notSupported)
            << root->router()->location().toStdString();
        const auto *page = root->router()->view()->currentWidget();
        ASSERT_NE(page, nullptr);
        const bool showsNotSupported = page->objectName() == QStringLiteral("notSupportedPage");
        EXPECT_EQ(showsNotSupported, c.notSupported);
    }
}

TEST_F(ShellRoot, EachResizeWritesTheWindowMetricsAndKeepsTheRouter)
{
    App *root = showRoot(window.get(), services());
    window->show();
    AppRouter *router = root->router();
    // Showing the window may already have caused builds, so the count is taken here and only a
    // higher one proves that the resize caused another.
    const int builds = root->buildCount();
    // Capturing starts after the window is shown, which keeps the metrics of earlier builds out of
    // the text searched below.
    LogCapture log("default");
    window->resize(1000, 600);
    ASSERT_TRUE(waitUntil([&] { return root->buildCount() > builds; }));
    const QString lines = log.all();
    EXPECT_TRUE(lines.contains(QStringLiteral("orientation : landscape"))) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("devicePixelRatio : 1"))) << lines.toStdString();
    // 1000 / 600 printed with six significant digits; the same two numbers make the orientation
    // landscape.
    EXPECT_TRUE(lines.contains(QStringLiteral("aspectRatio : 1.66667"))) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("width : 1000"))) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("height : 600"))) << lines.toStdString();
    EXPECT_EQ(root->router(), router);
    // The same pointer alone would not rule out a second router built beside the first, so the
    // whole widget tree is searched as well.
    EXPECT_EQ(window->findChildren<AppRouter *>().size(), 1);
}

TEST_F(ShellRoot, RoutesWithoutTheirScreenYetShowTheLoadingPage)
{
    App *root = showRoot(window.get(), services());
    const test::AppRouteTable table(*root);
    QStringList registered;
    for (const RouteEntry &route : table.routes())
        registered.append(route.pattern);
    // Every page has its screen now; the terminal's pages and its shell register themselves (their pages of later
    // screens are checked with the terminal's routes).
    const QStringList later{};
    const QStringList terminalPages{"/open-terminal", "/terminal-timeout", "/staff-login"};
    // Goes through the default routes and drops those the application registers, the not-supported
    // page and the terminal's own pages. What is left are routes that still have only their
    // default factory.
    for (const RouteEntry &route : AppRouter::defaultRoutes()) {
        if (registered.contains(route.pattern) || route.pattern == QStringLiteral("/not-supported") ||
            terminalPages.contains(route.pattern) || route.pattern.startsWith(QStringLiteral("/terminal")))
            continue;
        SCOPED_TRACE(route.pattern.toStdString());
        // The list is empty, so a default route that gets this far fails the test, and the trace
        // names its pattern.
        EXPECT_TRUE(later.contains(route.pattern));
        std::unique_ptr<QWidget> screen(
            route.factory(RouteMatch{route.pattern, route.pattern, route.pattern, {}, {}, {}}));
        EXPECT_NE(dynamic_cast<LoadingWidget *>(screen.get()), nullptr);
    }
    for (const QString &pattern : later)
        EXPECT_FALSE(registered.contains(pattern)) << pattern.toStdString();
    // The shell took the place of the flat terminal routes.
    ASSERT_NE(root->router(), nullptr);
    EXPECT_TRUE(root->router()->hasShellRoute());
    // A path four levels deep must come back whole, which shows that matching goes down into the
    // shell's nested routes and does not stop at a parent.
    EXPECT_EQ(root->router()->match(QStringLiteral("/terminal/inventory/stock-transfer/received-item-list"))->fullPath,
              QStringLiteral("/terminal/inventory/stock-transfer/received-item-list"));
}

TEST_F(ShellRoot, ThePausedCartRoutesWaitForTheTerminalsStore)
{
    App *root = showRoot(window.get(), services());
    // The rest of the test depends on this: no bound terminal was written, so the session has no
    // store to give the paused cart screens.
    ASSERT_FALSE(root->session().store().has_value());
    const test::AppRouteTable table(*root);
    QStringList registered;
    for (const RouteEntry &route : table.routes()) {
        registered.append(route.pattern);
        if (!route.pattern.endsWith(QStringLiteral("/cart/resume")))
            continue;
        SCOPED_TRACE(route.pattern.toStdString());
        std::unique_ptr<QWidget> screen(
            route.factory(RouteMatch{route.pattern, route.pattern, route.pattern, {}, {}, {}}));
        EXPECT_NE(dynamic_cast<LoadingWidget *>(screen.get()), nullptr);
    }
    // Without these two checks the test would pass even if no route ended in the resume path,
    // because the loop would then have skipped everything.
    EXPECT_TRUE(registered.contains(QStringLiteral("/terminal/customer/cart/resume")));
    EXPECT_TRUE(registered.contains(QStringLiteral("/terminal/supplier/cart/resume")));
}

TEST(ShellLocales, EveryLanguageInEveryCountryInTableOrder)
{
    EXPECT_EQ(defaultLanguagesList().size(), 185);
    EXPECT_EQ(countryCodes().size(), 246);
    const QList<SupportedLocale> locales = supportedLocales();
    // 185 languages times 246 countries gives 45510. This one is an assertion that stops the test,
    // because the lines below index into the list.
    ASSERT_EQ(locales.size(), 45510);
    EXPECT_EQ(locales.first(), (SupportedLocale{"ab", "AF"}));
    EXPECT_EQ(locales.last(), (SupportedLocale{"zu", "ZW"}));
    // The second country starts after the last language of the first.
    EXPECT_EQ(locales[184], (SupportedLocale{"zu", "AF"}));
    // The language runs fastest, so an entry's index is country * 185 + language: 184 is the last
    // language of country 0, and 185 is the first language of country 1.
    EXPECT_EQ(locales[185], (SupportedLocale{"ab", "AX"}));
    EXPECT_TRUE(defaultLanguagesList().contains(QStringLiteral("zh_Hans")));
    EXPECT_FALSE(defaultLanguagesList().contains(QStringLiteral("zh")));
    // The order is not alphabetical by code, so a sorted table would fail here.
    EXPECT_EQ(defaultLanguagesList().indexOf(QStringLiteral("nb")), defaultLanguagesList().indexOf("bi") + 1);
    EXPECT_TRUE(countryCodes().contains(QStringLiteral("XK")));
    EXPECT_FALSE(countryCodes().contains(QStringLiteral("CW")));
    EXPECT_EQ(QLocale(SupportedLocale{"de", "AT"}.toLocale()).territory(), QLocale::Austria);
}

TEST(ShellScrolling, AMouseDragScrollsAListButNotATextEditor)
{
    // Nothing below calls this object; it works by existing, so it must outlive the drag and the
    // click.
    CustomScrollBehavior behaviour;
    QWidget page;
    page.resize(400, 400);
    auto *list = new QListWidget(&page);
    list->setGeometry(0, 0, 200, 300);
    // 200 rows are far more than 300 pixels can show, which gives the scroll bar a range to move
    // in.
    for (int i = 0; i < 200; ++i)
        list->addItem(QStringLiteral("Product %1").arg(i));
    auto *notes = new QTextEdit(&page);
    notes->setGeometry(200, 0, 200, 300);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_TRUE(CustomScrollBehavior::covers(list));
    EXPECT_FALSE(CustomScrollBehavior::covers(notes));

    QWidget *viewport = list->viewport();
    QPoint at(100, 250);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    // Twenty steps of 10 pixels take the pointer from y 250 up to y 50, inside the list all the
    // way; dragging upwards moves the content up and raises the scroll value above 0.
    for (int step = 0; step < 20; ++step) {
        at.ry() -= 10;
        // A move event has no button that caused it, so the held left button is passed in the set
        // of pressed buttons; without it this would be a hover and not a drag.
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::qWait(5);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    EXPECT_TRUE(waitUntil([&] { return list->verticalScrollBar()->value() > 0; }, std::chrono::seconds(3)));

    // A click without a drag still picks the row under the pointer.
    waitUntil([] { return false; }, std::chrono::milliseconds(600));
    // The row is looked up only after the pause above, since a list still in motion could put
    // another row under the point before the click arrives.
    QListWidgetItem *target = list->itemAt(QPoint(50, 20));
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, list->visualItemRect(target).center());
    EXPECT_TRUE(waitUntil([&] { return list->currentItem() == target; }, std::chrono::seconds(2)));
}

} // namespace
} // namespace pos::test

namespace pos::test {
namespace {

TEST_F(ShellRoot, ThePictureUploadOfTheTerminalSessionGoesThroughTheBackend)
{
    ScriptedReply stored = ScriptedReply::json(200, R"({"result":"http://127.0.0.1/pictures/p1.jpg"})");
    // The replies are used in order: the first upload is stored and the second gets the 500.
    dedicatedServer.onSequence(QStringLiteral("POST"), QStringLiteral("/staffs/upload-image"),
                               {stored, ScriptedReply::json(500, R"({"message":"disk full"})")});

    const ApiImageUploadResult ok = runTask(postUploadImageThroughApi("jpeg-bytes", QStringLiteral("p1.jpg")));
    EXPECT_TRUE(ok.success);
    EXPECT_EQ(ok.message, QStringLiteral("Success"));
    EXPECT_EQ(ok.data.get().value("result", ""), "http://127.0.0.1/pictures/p1.jpg");
    ASSERT_EQ(dedicatedServer.requests().size(), 1);
    EXPECT_TRUE(dedicatedServer.requests().first().body.contains("jpeg-bytes"));

    const ApiImageUploadResult refused = runTask(postUploadImageThroughApi("jpeg-bytes", QStringLiteral("p1.jpg")));
    EXPECT_FALSE(refused.success);
    // The server's own "disk full" must not reach the user; a refused upload carries this general
    // message instead.
    EXPECT_EQ(refused.message, QStringLiteral("Something went wrong. Please try again."));

    // The administrator screens the root hands out use the same road when no cloud user is signed in.
    App *root = showRoot(window.get(), services());
    ASSERT_TRUE(root->screenContext().upload->postUploadImage);
    // These services are filled with nothing but the session, to show that the upload function is
    // set without the rest. It is only tested for being set and is not called.
    AppServices own;
    own.session = services().session;
    App fallback(own);
    EXPECT_TRUE(fallback.screenContext().upload->postUploadImage);
}

} // namespace
} // namespace pos::test

namespace pos::test {
namespace {

TEST_F(ShellRoot, AdminFromTheTerminalShowsTheStoresWithAnExitBackToTheTerminal)
{
    // The binding has to be written before the root is shown, because the session picks it up from
    // there.
    writeBoundTerminal();
    App &root = showBoundRoot();
    // A logged-in staff member is taken into the terminal shell.
    ASSERT_TRUE(waitUntil([&] { return root.router()->location() == QStringLiteral("/terminal/customer"); }))
        << root.router()->location().toStdString();

    root.router()->go(QStringLiteral("/admin-from-terminal"));
    EXPECT_EQ(root.router()->location(), QStringLiteral("/admin-from-terminal"));
    QWidget *page = root.router()->view()->currentWidget();
    // The cast checks the type of the page itself, so a wrapper or a loading page at the right
    // location would still fail.
    ASSERT_NE(qobject_cast<StoreScreen *>(page), nullptr);
    auto *exit = page->findChild<QPushButton *>(QStringLiteral("exitAdminButton"));
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->text(), QStringLiteral("Exit Admin"));
    QTest::mouseClick(exit, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return root.router()->location() == QStringLiteral("/terminal"); }))
        << root.router()->location().toStdString();
}

} // namespace
} // namespace pos::test

namespace pos::test {
namespace {

TEST_F(ShellRoot, ADialogOverAnyScreenRestartsTheTerminalCountOfTheRootsSession)
{
    writeBoundTerminal();
    App &root = showBoundRoot();
    ASSERT_TRUE(root.session().store());
    const int timeout = int(root.session().store()->terminalSessionTimeoutSeconds());
    // The count is put to 5 below, so a timeout of 5 would look restarted even if nothing had
    // happened.
    ASSERT_GT(timeout, 5);

    // Over the routed screen, and over the main window itself (the root navigator).
    for (QWidget *parent : {root.router()->view()->currentWidget(), static_cast<QWidget *>(window.get())}) {
        SCOPED_TRACE(parent->objectName().toStdString());
        CustomAlertDialog dialog({}, QStringLiteral("Clear Cart"), QStringLiteral("Are you sure ?"), nullptr,
                                 QColor(Qt::red), QIcon(), {}, false, parent);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Set only once the dialog is on screen, so that events from opening it cannot be taken
        // for the pointer's activity.
        root.activity().changeRemainingSeconds(5, false);
        auto *title = dialog.findChild<QLabel *>(QStringLiteral("title"));
        ASSERT_NE(title, nullptr);
        // The pointer moves over a label inside the dialog, so activity must be noticed on a child
        // widget too. The second move goes to a different point, which makes it a real change of
        // position.
        QTest::mouseMove(dialog.windowHandle(), title->mapTo(&dialog, QPoint(2, 2)));
        QTest::mouseMove(dialog.windowHandle(), title->mapTo(&dialog, QPoint(6, 4)));
        EXPECT_EQ(root.activity().remainingSeconds(), timeout);
    }
}

} // namespace
} // namespace pos::test

namespace pos::test {
namespace {

TEST_F(ShellRoot, TheStaffLoginWaitsWithAuthenticatingUntilTheSessionHoldsTheTerminalAndStore)
{
    writeBoundTerminal();
    App *root = showRoot(window.get(), services());
    // Checked straight after showing, before any wait lets the session bind; with the terminal
    // already there, the waiting text would have no reason to appear.
    ASSERT_FALSE(root->session().terminal().has_value());
    // The page is made directly and not through the router, so the test owns it and can follow one
    // and the same object through the change.
    std::unique_ptr<QWidget> page(staffLoginPage(root->screenContext()));
    ASSERT_NE(page, nullptr);
    auto *text = page->findChild<QLabel *>(QStringLiteral("authenticatingText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Authenticating ..."));
    EXPECT_TRUE(text->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("loadingWidget")), nullptr);
    page->resize(1280, 720);
    EXPECT_FALSE(saveScreenshot(page.get(), QStringLiteral("shell_staff_login_authenticating")).isEmpty());

    // The same page moves on once the session has bound, without a new navigation.
    ASSERT_TRUE(waitUntil([&] { return root->session().terminal() && root->session().store(); }));
    EXPECT_TRUE(
        waitUntil([&] { return page->findChild<QWidget *>(QStringLiteral("terminalStaffAuthScreen")) != nullptr; }));
    // The search covers hidden children too, so the waiting label must have left the page and not
    // merely be out of sight.
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("authenticatingText")), nullptr);
}

} // namespace
} // namespace pos::test
