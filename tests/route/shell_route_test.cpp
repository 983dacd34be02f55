// The terminal shell in the router: branches that keep their page stacks, the page chain of a child route, the
// value handed over with a navigation, and screens opened over a page that close with a value.

#include "route/app_router.h"

#include "support/run_task.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace pos;

namespace {

// A redirect rule that lets every location stand, so any move a test sees comes from the routes or
// from the router itself.
std::optional<QString> stayPut(const QString &)
{
    return std::nullopt;
}

// Builds a page that records the match it was made from: the object name is the page's own
// location, while the properties keep the pattern of the whole chain and the handed-over value for
// a test to read back.
QWidget *named(const RouteMatch &match)
{
    auto *page = new QLabel(match.location);
    page->setObjectName(match.location);
    page->setProperty("extra", match.extra);
    page->setProperty("fullPath", match.fullPath);
    return page;
}

// Two branches: "/terminal" with "a", and "/terminal/customer" with "x" and "action" (which only leads on).
ShellRoute twoBranches(int *shellsBuilt)
{
    ShellRoute shell;
    shell.builder = [shellsBuilt](ShellBranches *branches) {
        // The counter belongs to the test and is reached by pointer, so it must outlive the
        // router. The tests declare it before the router for that reason.
        ++*shellsBuilt;
        auto *screen = new QWidget;
        screen->setObjectName(QStringLiteral("terminalShell"));
        // As a child of the screen, the branches widget is destroyed by Qt together with the
        // screen.
        branches->setParent(screen);
        return screen;
    };
    RouteNode dashboard{QStringLiteral("/terminal"), named, {{QStringLiteral("a"), named, {}, {}}}, {}};
    RouteNode action{QStringLiteral("action"), named, {{QStringLiteral("y"), named, {}, {}}}, {}};
    // Looks at the pattern of the whole chain, not at this page's own location. With
    // "/terminal/customer/action/y" open the pattern is longer and the page stays as a middle
    // page; once it is the last of the chain, it leads on.
    action.onTop = [](const RouteMatch &match) -> std::optional<QString> {
        if (match.fullPath == QLatin1String("/terminal/customer/action"))
            return QStringLiteral("/terminal/customer");
        return std::nullopt;
    };
    // The list takes a copy of `action`, so its onTop has to be set before this line or the copy
    // would lack it.
    RouteNode customer{QStringLiteral("/terminal/customer"), named, {{QStringLiteral("x"), named, {}, {}}, action}, {}};
    // The position in this list is the index that goBranch() and navigator() take: 0 is
    // "/terminal" and 1 is "/terminal/customer".
    shell.branches = {dashboard, customer};
    return shell;
}

// The locations of a branch's pages, bottom page first. The shell must be showing, because
// shellBranches() is null outside it.
QStringList stackOf(const AppRouter &router, int branch)
{
    QStringList locations;
    for (const Navigator::Page &page : router.shellBranches()->navigator(branch)->pages())
        locations.append(page.location);
    return locations;
}

} // namespace

TEST(ShellRoute, TakesThePlaceOfTheFlatTerminalRoutesAndShowsTheChainOfAChildRoute)
{
    int shells = 0;
    AppRouter router(AppRouter::defaultRoutes(), stayPut);
    router.setShellRoute(twoBranches(&shells));
    EXPECT_FALSE(router.match(QStringLiteral("/terminal/inventory"))) << "the flat shell routes are gone";
    EXPECT_EQ(router.match(QStringLiteral("/terminal/customer/action/y"))->fullPath, "/terminal/customer/action/y");
    EXPECT_EQ(router.match(QStringLiteral("/staff-login"))->fullPath, "/staff-login");

    // The 42 travels as the navigation's extra value and is looked for on each page of the chain
    // below.
    router.go(QStringLiteral("/terminal/customer/action/y"), 42);
    EXPECT_EQ(router.location(), "/terminal/customer/action/y");
    EXPECT_EQ(shells, 1);
    EXPECT_EQ(router.view()->currentWidget()->objectName(), "terminalShell");
    // One navigation to a grandchild builds three pages, one for each level of the route, so
    // closing the top one has somewhere to go.
    EXPECT_EQ(stackOf(router, 1),
              QStringList({"/terminal/customer", "/terminal/customer/action", "/terminal/customer/action/y"}));
    // Every page of the chain sees the whole chain's pattern and the handed-over value.
    for (const Navigator::Page &page : router.shellBranches()->navigator(1)->pages()) {
        EXPECT_EQ(page.widget->property("fullPath").toString(), "/terminal/customer/action/y");
        EXPECT_EQ(page.widget->property("extra").toInt(), 42);
    }
    EXPECT_EQ(router.shellBranches()->currentBranch(), 1);

    // Closing the action page lands on "action", which leads on to the branch's top route.
    router.pop();
    // Checked before the event loop runs: the page below is shown first, and the move on to the
    // branch's top route follows later. That is why the next step waits for it.
    EXPECT_EQ(router.location(), "/terminal/customer/action");
    ASSERT_TRUE(test::waitUntil([&] { return router.location() == "/terminal/customer"; }));
    EXPECT_EQ(stackOf(router, 1), QStringList({"/terminal/customer"}));
    EXPECT_EQ(shells, 1);
}

TEST(ShellRoute, BranchesKeepTheirStacksAndTheMenuCanResetOne)
{
    int shells = 0;
    AppRouter router(AppRouter::defaultRoutes(), stayPut);
    router.setShellRoute(twoBranches(&shells));
    router.go(QStringLiteral("/terminal/customer/x"));
    // These two pointers are compared by address later: the same address means the page was kept,
    // another one means it was built again.
    QWidget *customerTop = router.shellBranches()->navigator(1)->pages().at(0).widget;
    QWidget *x = router.shellBranches()->navigator(1)->pages().at(1).widget;

    router.go(QStringLiteral("/terminal/a"));
    EXPECT_EQ(router.location(), "/terminal/a");
    EXPECT_EQ(router.shellBranches()->currentBranch(), 0);
    // Going to a page of branch 0 leaves branch 1 as it was, although it is no longer the one
    // shown.
    EXPECT_EQ(stackOf(router, 1), QStringList({"/terminal/customer", "/terminal/customer/x"}));

    // Back by index: as it was left, the same pages.
    router.goBranch(1);
    EXPECT_EQ(router.location(), "/terminal/customer/x");
    EXPECT_EQ(router.shellBranches()->navigator(1)->currentWidget(), x);
    // The branch shown, again: back to its first page, built anew from the session as it is now.
    router.goBranch(1, true);
    EXPECT_EQ(router.location(), "/terminal/customer");
    EXPECT_EQ(router.shellBranches()->navigator(1)->pages().size(), 1);
    EXPECT_NE(router.shellBranches()->navigator(1)->pages().at(0).widget, customerTop);
    // Resetting one branch does not touch the other's stack.
    EXPECT_EQ(stackOf(router, 0), QStringList({"/terminal", "/terminal/a"}));

    // A branch never shown starts at its top route.
    AppRouter fresh(AppRouter::defaultRoutes(), stayPut);
    fresh.setShellRoute(twoBranches(&shells));
    fresh.go(QStringLiteral("/terminal"));
    fresh.goBranch(1);
    EXPECT_EQ(fresh.location(), "/terminal/customer");

    // Leaving the shell ends it with its stacks; coming back starts anew.
    router.go(QStringLiteral("/staff-login"));
    EXPECT_EQ(router.shellBranches(), nullptr);
    router.go(QStringLiteral("/terminal/customer"));
    // Branch 0 held two pages before the shell was left. It is empty now because the new shell has
    // shown nothing but branch 1.
    EXPECT_EQ(stackOf(router, 0), QStringList());
    // One shell for the first router, one for `fresh`, and one more when the first router came
    // back from "/staff-login".
    EXPECT_EQ(shells, 3);
}

TEST(ShellRoute, PagesOfTheShellFadeInOver300MsAndOutOver600Ms)
{
    int shells = 0;
    AppRouter router(AppRouter::defaultRoutes(), stayPut);
    router.setShellRoute(twoBranches(&shells));
    // The view gets a size and is shown before the first navigation, so the page changes happen on
    // a visible widget.
    router.view()->resize(400, 300);
    router.view()->show();
    router.go(QStringLiteral("/terminal/customer/x"));
    QWidget *x = router.shellBranches()->navigator(1)->currentWidget();
    // Read straight after go(), with no events processed in between, so the fade is still
    // attached: an opacity effect on the page, with its animation as a child object.
    auto *in = qobject_cast<QGraphicsOpacityEffect *>(x->graphicsEffect());
    ASSERT_NE(in, nullptr);
    auto *fadeIn = in->findChild<QPropertyAnimation *>();
    ASSERT_NE(fadeIn, nullptr);
    EXPECT_EQ(fadeIn->duration(), 300);
    EXPECT_DOUBLE_EQ(fadeIn->startValue().toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(fadeIn->endValue().toDouble(), 1.0);
    // Once in, the page paints without the effect.
    EXPECT_TRUE(test::waitUntil([&] { return x->graphicsEffect() == nullptr; }));

    router.pop();
    // The page that was popped is seen fading as a label with this object name. It is looked up
    // before any events run, while the fade is still under way.
    auto *closing = router.shellBranches()->navigator(1)->findChild<QLabel *>(QStringLiteral("closingPage"));
    ASSERT_NE(closing, nullptr);
    auto *fadeOut = closing->findChild<QPropertyAnimation *>();
    ASSERT_NE(fadeOut, nullptr);
    EXPECT_EQ(fadeOut->duration(), 600);
    EXPECT_DOUBLE_EQ(fadeOut->endValue().toDouble(), 0.0);

    // The pages outside the shell do not fade.
    router.go(QStringLiteral("/staff-login"));
    EXPECT_EQ(router.view()->currentWidget()->graphicsEffect(), nullptr);
}

TEST(ShellRoute, RulesStillDecideInsideTheShell)
{
    int shells = 0;
    // The rule below holds this by reference, so the test can change what is refused after the
    // router is built. While it is empty nothing is redirected.
    QString redirectFrom;
    AppRouter router(AppRouter::defaultRoutes(), [&redirectFrom](const QString &matched) -> std::optional<QString> {
        if (!redirectFrom.isEmpty() && matched == redirectFrom)
            return QStringLiteral("/terminal/customer");
        return std::nullopt;
    });
    router.setShellRoute(twoBranches(&shells));
    // Visiting "/terminal/a" first and then the other branch leaves branch 0 resting on a page
    // that the rule is about to refuse.
    router.go(QStringLiteral("/terminal/a"));
    router.go(QStringLiteral("/terminal/customer/x"));
    // A branch left on a page the rules now refuse goes where they say.
    redirectFrom = QStringLiteral("/terminal/a");
    router.goBranch(0);
    EXPECT_EQ(router.location(), "/terminal/customer");
    redirectFrom = QStringLiteral("/terminal/customer/x");
    router.go(QStringLiteral("/terminal/customer/x"));
    EXPECT_EQ(router.location(), "/terminal/customer");
}

TEST(Navigator, OpenScreenCompletesWithTheValueThePageClosesWith)
{
    int shells = 0;
    AppRouter router(AppRouter::defaultRoutes(), stayPut);
    router.setShellRoute(twoBranches(&shells));
    router.go(QStringLiteral("/terminal/customer"));
    QWidget *page = router.shellBranches()->navigator(1)->currentWidget();

    auto *form = new QWidget;
    // The task stays unfinished while the form is open. It is awaited further down, after the form
    // has closed.
    auto opened = Navigator::openScreen(page, form);
    EXPECT_EQ(router.shellBranches()->navigator(1)->currentWidget(), form);
    EXPECT_EQ(router.location(), "/terminal/customer") << "a screen opened over a page has no location";
    EXPECT_TRUE(Navigator::closeScreen(form, true));
    EXPECT_EQ(test::runTask(std::move(opened)), QVariant(true));
    EXPECT_EQ(router.shellBranches()->navigator(1)->currentWidget(), page);

    // Closed by the back action: no value.
    auto second = Navigator::openScreen(page, new QWidget);
    router.pop();
    // An invalid QVariant is how the opener learns that the screen closed without a value.
    EXPECT_FALSE(test::runTask(std::move(second)).isValid());

    // Without a navigator above the context: none at once.
    QWidget stray;
    EXPECT_FALSE(test::runTask(Navigator::openScreen(&stray, new QWidget)).isValid());
}

TEST(Navigator, OpenScreenCompletesWhenTheNavigatorGoesWithTheScreenOpen)
{
    int shells = 0;
    // Held by pointer so that the test can destroy the router while the screen is still open.
    auto router = std::make_unique<AppRouter>(AppRouter::defaultRoutes(), stayPut);
    router->setShellRoute(twoBranches(&shells));
    router->go(QStringLiteral("/terminal/customer"));
    QWidget *page = router->shellBranches()->navigator(1)->currentWidget();
    std::optional<QVariant> closedWith;
    // Captures nothing and takes its data as parameters, which a coroutine keeps in its own frame.
    // `closed` is a reference, so the caller's variable has to live until the task ends.
    auto opener = [](QWidget *page, std::optional<QVariant> &closed) -> QCoro::Task<void> {
        closed = co_await Navigator::openScreen(page, new QWidget);
    };
    auto opened = opener(page, closedWith);
    router.reset();
    // At most 50 rounds of events, so a task that never completes ends in a failed assertion and
    // not in a hang.
    for (int i = 0; i < 50 && !closedWith; ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(closedWith.has_value());
    EXPECT_FALSE(closedWith->isValid());
}

TEST(ShellRoute, ScreensGivenToShellPathsShowInTheirBranchWhicheverComesFirst)
{
    int shells = 0;
    AppRouter router(AppRouter::defaultRoutes(), stayPut);
    // The returned builder keeps its own copy of the name, because the router calls it later,
    // after this call has returned.
    const auto screen = [](const QString &name) {
        return [name](const RouteMatch &) {
            auto *page = new QWidget;
            page->setObjectName(name);
            return page;
        };
    };
    // Given while the terminal's routes were still flat, and given after the shell took their place.
    router.setRoute(QStringLiteral("/terminal/customer/x"), screen(QStringLiteral("earlyScreen")));
    router.setShellRoute(twoBranches(&shells));
    router.setRoute(QStringLiteral("/terminal/a"), screen(QStringLiteral("lateScreen")));
    router.go(QStringLiteral("/terminal/customer/x"));
    EXPECT_EQ(router.shellBranches()->navigator(1)->currentWidget()->objectName(), "earlyScreen");
    router.go(QStringLiteral("/terminal/a"));
    EXPECT_EQ(router.shellBranches()->navigator(0)->currentWidget()->objectName(), "lateScreen");
    // Giving a path its own screen changes that page alone: the branch's top page is still built
    // beneath it.
    EXPECT_EQ(stackOf(router, 0), QStringList({"/terminal", "/terminal/a"}));
}
