/*
 * Sends AppRouter to many locations and checks where each one settles, which widget is shown and
 * how many pages are stacked. The tests of the real rules edit a RedirectInput that the rules read
 * through a callback, so an edit counts from the next navigation, refresh or change signal. Tests
 * of matching use a redirect that never moves, and those of the limit and of loops use hand-made
 * chains. Pages are told apart by object name.
 */
#include "route/app_router.h"
#include "widget/busy_indicator.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace pos;

namespace {

constexpr qint64 kRouterSetupTime = 1700000000000;

// Stands in for the session object: holds what the rules read and announces changes the same way.
class SessionState : public QObject
{
    Q_OBJECT
public:
    RedirectInput input;
    bool failing = false;

    // Returns a copy, so one evaluation of the rules works on a fixed state. With failing set it
    // throws instead, which is how a session that cannot be read reaches the router.
    RedirectInput read() const
    {
        if (failing)
            throw std::runtime_error("session unreadable");
        return input;
    }
    // Editing input tells nobody; a router connected to changed() runs its rules again only when a
    // test calls this.
    void update() { emit changed(); }

signals:
    void changed();
};

// Gives the terminal and the stored binding the same setup time, so the two agree. Staff stays
// unset: a signed-in session then settles at "/staff-login" until logIn() follows.
void linkTerminal(RedirectInput &input)
{
    TerminalModel terminal;
    terminal.id = "t1";
    terminal.setupTime = kRouterSetupTime;
    input.terminal = terminal;
    input.storedSetupTime = kRouterSetupTime;
    input.hasStore = true;
}

void logIn(RedirectInput &input)
{
    StaffModel staff;
    staff.id = "staff1";
    staff.role = "cashier";
    input.staff = staff;
}

// A wide window with a valid terminal and a staff member logged in.
RedirectInput settled()
{
    // loading has to be cleared here: a fresh RedirectInput counts as loading, which keeps the
    // router at "/".
    RedirectInput input;
    input.windowWidth = 1280;
    input.loading = false;
    input.signedIn = true;
    linkTerminal(input);
    logIn(input);
    return input;
}

// An empty stack gives an empty name, so a comparison with an expected page fails instead of going
// through a null pointer.
QString shownName(const AppRouter &router)
{
    QWidget *current = router.view()->currentWidget();
    return current ? current->objectName() : QString();
}

// The object name alone is not enough: the page must also hold a BusyIndicator, and the first
// label found in it must read exactly the waiting text.
bool showsBusyIndicator(const AppRouter &router)
{
    QWidget *current = router.view()->currentWidget();
    if (!current || current->objectName() != "loadingWidget")
        return false;
    // The turning dots with the waiting text under them.
    auto *indicator = current->findChild<BusyIndicator *>();
    auto *text = current->findChild<QLabel *>();
    return indicator && text && text->text() == LoadingContent::waitingText();
}

// No value means no redirect, so a router given this function stays wherever it is sent.
std::optional<QString> stay(const QString &)
{
    return std::nullopt;
}

// Redirects along `chain` (each entry to the next), routes for every entry.
struct Chain
{
    QList<RouteEntry> routes;
    RedirectFunction redirect;
};

// Each path leads to its successor and the last one stays put, so n paths make n - 1 redirects:
// "/a", "/b", "/c" gives "/a" to "/b" and "/b" to "/c".
Chain chainOf(const QStringList &chain)
{
    Chain result;
    for (const QString &path : chain)
        result.routes.append({path, [](const RouteMatch &) { return new QWidget; }});
    // The list is captured by value because the function is used long after the argument is gone.
    result.redirect = [chain](const QString &matched) -> std::optional<QString> {
        const qsizetype at = chain.indexOf(matched);
        // The test for a negative index matters: an unknown path gives -1, and -1 + 1 would send
        // it to the first entry.
        if (at < 0 || at + 1 >= chain.size())
            return std::nullopt;
        return chain.at(at + 1);
    };
    return result;
}

} // namespace

TEST(AppRouter, EveryRouteShowsTheLoadingPageUntilItsScreenIsBuilt)
{
    const QList<RouteEntry> routes = AppRouter::defaultRoutes();
    QStringList patterns;
    for (const RouteEntry &route : routes)
        patterns.append(route.pattern);
    // Order is checked for the first nine patterns only; the shell pages below just have to be
    // present, so a route may be added after the ninth.
    EXPECT_EQ(patterns.mid(0, 9),
              QStringList({"/", "/login", "/kiosk/self-checkout", "/admin", "/not-supported", "/admin-from-terminal",
                           "/open-terminal", "/terminal-timeout", "/staff-login"}));
    // The terminal shell's nine branches and the pages the rules and the menus name, none with parameters.
    for (const char *shell :
         {"/terminal", "/terminal/customer", "/terminal/supplier", "/terminal/inventory", "/terminal/users",
          "/terminal/reports", "/terminal/repair-reports", "/terminal/notifications", "/terminal/settings",
          "/terminal/customer/dashboard", "/terminal/supplier/dashboard", "/terminal/customer/guest",
          "/terminal/customer/action/create-sale", "/terminal/customer/action/create-purchase",
          "/terminal/customer/action/buyback", "/terminal/supplier/action/create-purchase"})
        EXPECT_TRUE(patterns.contains(shell)) << shell;
    // A colon marks a parameter. Without one, each pattern is also a plain location, which lets
    // the loop below navigate to the pattern itself.
    EXPECT_FALSE(patterns.join("").contains(':'));

    AppRouter router(routes, stay);
    for (const RouteEntry &route : routes) {
        const QString location = route.pattern;
        router.go(location);
        EXPECT_EQ(router.location(), location);
        if (route.pattern == "/not-supported") {
            auto *text = router.view()->currentWidget()->findChild<QLabel *>();
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->text(), "Screen size not supported");
        } else {
            EXPECT_TRUE(showsBusyIndicator(router)) << route.pattern.toStdString();
        }
    }
    // go() replaces the page shown, so a visit to every route leaves one page and not a growing
    // stack.
    EXPECT_EQ(router.view()->count(), 1);
}

TEST(AppRouter, MatchesPatternsInOrderWithParameters)
{
    AppRouter router(AppRouter::defaultRoutes(), stay);
    // The query is split off before matching: "from=scan" is kept without its question mark, and
    // neither path contains it.
    const auto action = router.match("/terminal/customer/action/create-sale?from=scan");
    ASSERT_TRUE(action);
    EXPECT_EQ(action->fullPath, "/terminal/customer/action/create-sale");
    EXPECT_EQ(action->path, "/terminal/customer/action/create-sale");
    EXPECT_TRUE(action->params.isEmpty());
    EXPECT_EQ(action->query, "from=scan");
    // Only the action pages the shell has.
    EXPECT_FALSE(router.match("/terminal/customer/action/sale"));
    EXPECT_EQ(router.match("//terminal//customer/")->fullPath, "/terminal/customer");
    // A pattern has to cover the whole path, so one segment too few and one too many both find
    // nothing.
    EXPECT_FALSE(router.match("/terminal/customer/action"));
    EXPECT_FALSE(router.match("/terminal/customer/action/create-sale/more"));
    EXPECT_FALSE(router.match("/nowhere"));

    // A screen registered later replaces the loading page; a pattern of its own may take parameters.
    router.setRoute("/terminal/customer/guest", [](const RouteMatch &) {
        auto *screen = new QWidget;
        screen->setObjectName("guestScreen");
        return screen;
    });
    router.go("/terminal/customer/guest");
    EXPECT_EQ(shownName(router), "guestScreen");
    QString handed;
    router.setRoute("/terminal/customer/action/:action", [&handed](const RouteMatch &match) {
        handed = match.params.value("action");
        auto *screen = new QWidget;
        screen->setObjectName("actionScreen");
        return screen;
    });
    // The builder runs inside go(), so handed is filled by the time it returns. "refund" fits none
    // of the default action pages and is matched by the ":action" segment.
    router.go("/terminal/customer/action/refund");
    EXPECT_EQ(shownName(router), "actionScreen");
    EXPECT_EQ(handed, "refund");
}

TEST(AppRouter, RulesDecideWhereEachLocationSettles)
{
    SessionState session;
    session.input = settled();
    // The rules keep a reference to session, so it is declared before the router and outlives it.
    // No refresh source is set here: edits to input take effect at the next go().
    AppRouter router(AppRouter::defaultRoutes(), AppRouter::redirectRules([&session] { return session.read(); }));

    // No route: the rules run with an empty matched path and go through "/admin".
    router.go("/nowhere");
    EXPECT_EQ(router.location(), "/terminal/customer");
    EXPECT_TRUE(showsBusyIndicator(router));
    for (const char *location : {"/", "/login", "/admin", "/staff-login", "/open-terminal"}) {
        router.go(location);
        EXPECT_EQ(router.location(), "/terminal/customer") << location;
    }
    // Unlike "/admin" in the loop above, this page keeps a settled terminal, which makes it a
    // useful target without redirects in later tests.
    router.go("/admin-from-terminal");
    EXPECT_EQ(router.location(), "/admin-from-terminal");
    // Every branch of the shell is a page of its own.
    for (const char *branch : {"/terminal/inventory", "/terminal/settings", "/terminal/notifications"}) {
        router.go(branch);
        EXPECT_EQ(router.location(), branch);
    }
    // An action page the shell does not have is no page: with a customer chosen it ends at their dashboard.
    session.input.hasCustomer = true;
    router.go("/terminal/customer/action/refund");
    EXPECT_EQ(router.location(), "/terminal/customer/dashboard");
    router.go("/terminal/customer/action/buyback");
    EXPECT_EQ(router.location(), "/terminal/customer/action/buyback");
    session.input.hasCustomer = false;

    // Width outranks an otherwise settled session. The limit lies somewhere above 740 and no
    // higher than 1280; this test does not pin it further.
    session.input.windowWidth = 740;
    router.go("/terminal/customer");
    EXPECT_EQ(router.location(), "/not-supported");
    EXPECT_EQ(shownName(router), "notSupportedPage");

    // The kiosk passes through "/open-terminal" on to "/staff-login" when locked without a staff member.
    session.input = settled();
    session.input.terminal->lock = true;
    session.input.staff.reset();
    router.go("/kiosk/self-checkout");
    EXPECT_EQ(router.location(), "/staff-login");
    EXPECT_FALSE(router.showsErrorPage());
}

TEST(AppRouter, RefreshSourceReRunsTheRules)
{
    SessionState session;
    session.input.windowWidth = 1280;
    std::unique_ptr<AppRouter> router(AppRouter::getRoutes(&session, [&session] { return session.read(); }));
    EXPECT_EQ(router->location(), "/");
    QStringList seen;
    // Connected after the router has settled at "/", so the list holds only the moves that follow.
    QObject::connect(router.get(), &AppRouter::locationChanged, [&seen](const QString &at) { seen.append(at); });

    // From here each step supplies the one thing the current page waits for: loading done,
    // sign-in, a linked terminal, then a staff member.
    session.input.loading = false;
    session.update();
    EXPECT_EQ(router->location(), "/login");

    session.input.signedIn = true;
    session.update();
    EXPECT_EQ(router->location(), "/admin");

    linkTerminal(session.input);
    session.update();
    EXPECT_EQ(router->location(), "/staff-login");

    logIn(session.input);
    session.update();
    EXPECT_EQ(router->location(), "/terminal/customer");
    QWidget *shown = router->view()->currentWidget();

    // A notification that changes nothing the rules read keeps the screen.
    session.update();
    // Comparing the pointer also catches a page rebuilt at the same location, which would lose
    // whatever the user had entered on it.
    EXPECT_EQ(router->view()->currentWidget(), shown);

    session.input.hasCustomer = true;
    session.update();
    EXPECT_EQ(router->location(), "/terminal/customer/dashboard");
    session.input.hasCustomer = false;
    session.update();
    EXPECT_EQ(router->location(), "/terminal/customer");

    session.input.terminal->timeout = true;
    session.update();
    EXPECT_EQ(router->location(), "/terminal-timeout");
    // Eight updates give seven entries, because the one that changed nothing did not emit
    // locationChanged.
    EXPECT_EQ(seen, QStringList({"/login", "/admin", "/staff-login", "/terminal/customer",
                                 "/terminal/customer/dashboard", "/terminal/customer", "/terminal-timeout"}));
    EXPECT_EQ(router->view()->count(), 1);
}

TEST(AppRouter, RedirectLimitIsFive)
{
    // Six paths need five redirects, just within the limit; the seven paths further down need six.
    const Chain five = chainOf({"/r0", "/r1", "/r2", "/r3", "/r4", "/r5"});
    AppRouter within(five.routes, five.redirect);
    within.go("/r0");
    EXPECT_EQ(within.location(), "/r5");
    EXPECT_FALSE(within.showsErrorPage());

    const Chain six = chainOf({"/r0", "/r1", "/r2", "/r3", "/r4", "/r5", "/r6"});
    AppRouter beyond(six.routes, six.redirect);
    beyond.go("/r0");
    EXPECT_TRUE(beyond.showsErrorPage());
    EXPECT_EQ(shownName(beyond), "routerErrorPage");
    // After a failure the location is the one asked for, not the one where the redirects were cut
    // off.
    EXPECT_EQ(beyond.location(), "/r0");
    // Starting one step later the chain fits again.
    beyond.go("/r1");
    // "/r1" to "/r6" is five redirects, so the count starts afresh with each go() and an earlier
    // error page does not stick.
    EXPECT_EQ(beyond.location(), "/r6");
    EXPECT_FALSE(beyond.showsErrorPage());
}

TEST(AppRouter, RevisitedLocationEndsInTheErrorPage)
{
    Chain loop = chainOf({"/a", "/b", "/c"});
    const RedirectFunction forward = loop.redirect;
    loop.redirect = [forward](const QString &matched) -> std::optional<QString> {
        // Closes the chain into a ring. From "/b" the redirects lead to "/c", "/a" and "/b" again,
        // so the start comes round on the third one.
        return matched == "/c" ? std::optional<QString>("/a") : forward(matched);
    };
    AppRouter router(loop.routes, loop.redirect);
    router.go("/b");
    EXPECT_TRUE(router.showsErrorPage());
    EXPECT_EQ(router.location(), "/b");

    // The real rules loop when the shell's customer page is missing: "/admin" comes round again.
    QList<RouteEntry> withoutCustomer;
    for (const RouteEntry &route : AppRouter::defaultRoutes()) {
        if (route.pattern != "/terminal/customer")
            withoutCustomer.append(route);
    }
    const RedirectInput input = settled();
    AppRouter rules(withoutCustomer, AppRouter::redirectRules([input] { return input; }));
    rules.go("/admin");
    EXPECT_TRUE(rules.showsErrorPage());
    // This location needs no redirect, so the missing customer page does not matter and the error
    // page gives way.
    rules.go("/admin-from-terminal");
    EXPECT_FALSE(rules.showsErrorPage());
}

TEST(AppRouter, FailsClosedToTheLandingPage)
{
    SessionState session;
    session.input = settled();
    session.failing = true;
    AppRouter router(AppRouter::defaultRoutes(), AppRouter::redirectRules([&session] { return session.read(); }));
    // getRoutes() is not used here, so the signal is connected by hand; without it the update()
    // calls below would move nothing.
    router.setRefreshSource(&session, &SessionState::changed);
    for (const char *location : {"/terminal/customer", "/admin-from-terminal", "/kiosk/self-checkout", "/nowhere"}) {
        router.go(location);
        // The exception does not escape go(). Even "/admin-from-terminal", which a settled session
        // may keep, ends at the landing page, because a state that cannot be read lets no location
        // through.
        EXPECT_EQ(router.location(), "/") << location;
        EXPECT_FALSE(router.showsErrorPage()) << location;
        EXPECT_TRUE(showsBusyIndicator(router)) << location;
    }

    session.failing = false;
    // Once the session can be read again, a single signal takes the router onward from "/", with
    // no navigation by the user.
    session.update();
    EXPECT_EQ(router.location(), "/terminal/customer");
    router.go("/admin-from-terminal");
    EXPECT_EQ(router.location(), "/admin-from-terminal");
    session.failing = true;
    session.update();
    EXPECT_EQ(router.location(), "/");
}

TEST(AppRouter, OpenScreenPushesAndPopReturns)
{
    SessionState session;
    session.input = settled();
    AppRouter router(AppRouter::defaultRoutes(), AppRouter::redirectRules([&session] { return session.read(); }));
    router.go("/terminal/customer");
    QWidget *first = router.view()->currentWidget();

    // Without a customer the action page falls back to the customer page, pushed above.
    router.openScreen("/terminal/customer/action/create-sale");
    // The pushed page counts as an entry of its own although it settled at the same location as
    // the page beneath it.
    EXPECT_EQ(router.view()->count(), 2);
    EXPECT_EQ(router.location(), "/terminal/customer");
    session.input.hasSupplier = true;
    router.openScreen("/terminal/supplier/action/create-purchase");
    EXPECT_EQ(router.view()->count(), 3);
    EXPECT_EQ(router.location(), "/terminal/supplier/action/create-purchase");

    // Three pops for two pushed pages: the last one finds only the bottom page and leaves it in
    // place.
    router.pop();
    router.pop();
    router.pop();
    EXPECT_EQ(router.view()->count(), 1);
    // The bottom page is the same widget as before, kept alive under the pushed ones and not built
    // anew.
    EXPECT_EQ(router.view()->currentWidget(), first);
    EXPECT_EQ(router.location(), "/terminal/customer");

    // A redirect on refresh replaces the whole stack.
    router.openScreen("/terminal/supplier/dashboard");
    session.input.hasSupplier = false;
    // The edit above sends no signal and this router has no refresh source, so the rules are run
    // by hand.
    router.refresh();
    EXPECT_EQ(router.location(), "/terminal/supplier");
    EXPECT_EQ(router.view()->count(), 1);
}

// A screen that shows another route's screen inside its own gets it built by that route, whatever the rules say,
// and nothing changes in what the router shows.
TEST(AppRouter, MakeScreenBuildsARoutesScreenWithoutNavigating)
{
    SessionState session;
    session.input = settled();
    AppRouter router(AppRouter::defaultRoutes(), AppRouter::redirectRules([&session] { return session.read(); }));
    router.setRoute("/login", [](const RouteMatch &match) {
        auto *page = new QLabel(match.location);
        page->setObjectName("signInPage");
        return page;
    });
    // A builder that throws, for the last check below.
    router.setRoute("/admin", [](const RouteMatch &) -> QWidget * { throw std::runtime_error("no area"); });
    router.go("/terminal/customer");

    // The rules would send a settled terminal away from "/login"; the screen is built all the same.
    std::unique_ptr<QWidget> page(router.makeScreen("/login?from=admin"));
    // The widget never enters the router's stack, so the caller owns it; here the unique_ptr
    // deletes it.
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), "signInPage");
    EXPECT_EQ(qobject_cast<QLabel *>(page.get())->text(), "/login?from=admin");
    EXPECT_EQ(router.location(), "/terminal/customer");
    EXPECT_EQ(router.view()->count(), 1);
    EXPECT_NE(router.view()->currentWidget(), page.get());

    // Callers have to check for null: an unknown location and a builder that throws both end that
    // way, and the exception does not reach them.
    EXPECT_EQ(router.makeScreen("/no/such/page"), nullptr);
    EXPECT_EQ(router.makeScreen("/admin"), nullptr);
}

#include "app_router_test.moc"
