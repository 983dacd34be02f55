/*
 * Builds the session, blocs, screen context and router that the terminal screens need, shows the
 * router's view in a main window, and takes them down again. SetUp makes the window, then a test
 * calls showRoot or showBoundRoot; the root works on the test's own window and database, so
 * TearDown ends it before both. The remaining helpers write documents, pick requests out of the
 * loopback server's record and poll the router until it reaches a location.
 */
#include "terminal_screen_fixture.h"

#include "model/model_fixture.h"
#include "provider/authentication.h"
#include "route/navigator.h"
#include "route/route_paths.h"
#include "route/shell_route.h"
#include "screen/terminal/terminal_routes.h"
#include "support/run_task.h"
#include "widget/root_navigator.h"

#include <QGuiApplication>

namespace pos::test::terminal {

TerminalRoot::TerminalRoot(AuthenticationServices services, QMainWindow *window, RestDocumentDatabase &database,
                           const Routes &moreRoutes)
    : m_window(window)
    , m_session(std::make_unique<AuthenticationProvider>(std::move(services)))
    , m_queryListener(std::make_unique<PollingQueryListener>(database, std::chrono::milliseconds(50)))
{
    // The context collects addresses of this object's members, so it is filled before any route
    // receives it and must not be used after the root ends.
    m_context.session = m_session.get();
    m_context.activity = &m_activity;
    m_context.cartBloc = &m_carts;
    m_context.terminalAuthBloc = &m_terminalAuth;
    m_context.staffUnlockTerminalBloc = &m_unlock;
    m_context.cloudAuth = m_session->cloudAuth();
    m_context.database = &database;
    m_context.queryListener = m_queryListener.get();
    m_context.pages = &m_pages;
    // The callback reads the session and window at the time of the call, not a snapshot taken
    // here.
    m_router = AppRouter::getRoutes(m_session.get(), [this] { return redirectInput(); });
    m_context.router = m_router;
    // The others first, as the root adds them.
    if (moreRoutes)
        moreRoutes(*m_router, m_context);
    addTerminalRoutes(*m_router, m_context);
    m_view = m_router->view();
    window->setCentralWidget(m_view);
    // Navigation starts once every route is registered, because the redirect may lead to any of
    // them.
    m_router->go(paths::landing);
    setRootNavigator(window);
}

TerminalRoot::~TerminalRoot()
{
    m_terminalAuth.dispose();
    m_carts.dispose();
    m_unlock.dispose();
    // The screens go before the objects they were handed.
    delete m_view.data();
    // Both are QPointers: if the window has already destroyed the view, delete gets null and does
    // nothing.
    delete m_router.data();
    if (rootNavigatorKey() == m_window.data())
        setRootNavigator(nullptr);
}

RedirectInput TerminalRoot::redirectInput() const
{
    const CloudAuth *auth = m_session->cloudAuth();
    return redirectInputOf(*m_session, m_window ? m_window->width() : 1280, auth && auth->currentUser().has_value());
}

void TerminalScreenTest::SetUp()
{
    SessionFixture::SetUp();
    if (HasFatalFailure())
        return;
    // Closing the window under test must not end the test's event loop.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    window = std::make_unique<QMainWindow>();
    window->resize(1280, 720);
}

void TerminalScreenTest::TearDown()
{
    shownRoot.reset();
    window.reset();
    SessionFixture::TearDown();
}

TerminalRoot &TerminalScreenTest::showRoot()
{
    // Without this reset, the assignment below would build the new root first and end the old one
    // after, whose destructor would then clear the new root's navigator registration, as both
    // share one window.
    shownRoot.reset();
    shownRoot = std::make_unique<TerminalRoot>(sessionServices(), window.get(), *database, moreRoutes);
    window->show();
    return *shownRoot;
}

TerminalRoot &TerminalScreenTest::showBoundRoot(bool waitForStaff)
{
    TerminalRoot &shown = showRoot();
    AuthenticationProvider &s = shown.session();
    const bool bound = waitUntil([&] { return s.terminal() && s.store() && (!waitForStaff || s.staff()); });
    // EXPECT rather than ASSERT: a function returning a value can't use ASSERT.
    EXPECT_TRUE(bound) << "the session did not bind; toasts: " << toasts.messages().join(" | ").toStdString();
    return shown;
}

Json TerminalScreenTest::namedStaffDocument(const QString &name, const Json &changes)
{
    Json staff = loadModelJson("staff.json");
    staff.erase("_id");
    staff["store"] = "s1";
    staff["name"] = name.toStdString();
    staff["firstName"] = name.toLower().toStdString();
    staff["image"] = nullptr;
    // The default argument is a null Json, so an empty object takes its place.
    return withChanges(staff, changes.is_object() ? changes : Json::object());
}

void TerminalScreenTest::change(const QString &path, const Json &fields)
{
    runTask(database->updateDocument(path, fields));
}

QList<RecordedRequest> TerminalScreenTest::tillRequests() const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &r : apiServer.requests()) {
        // A PIN login goes to "/login/terminal/..." and so doesn't count as a till request.
        if (r.method == QLatin1String("PUT") && r.path.startsWith(QLatin1String("/terminals/")))
            found.append(r);
    }
    return found;
}

QList<RecordedRequest> TerminalScreenTest::requestsTo(const QString &path) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &r : apiServer.requests()) {
        if (r.path == path)
            found.append(r);
    }
    return found;
}

QWidget *TerminalScreenTest::shownPage(TerminalRoot &shown) const
{
    AppRouter *router = shown.router();
    if (ShellBranches *branches = router->shellBranches())
        return branches->navigator(branches->currentBranch())->currentWidget();
    return router->view()->currentWidget();
}

bool TerminalScreenTest::settlesAt(TerminalRoot &shown, const QString &location)
{
    return waitUntil([&] { return shown.router()->location() == location; });
}

QStringList TerminalScreenTest::keysOf(const Json &object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    return keys;
}

} // namespace pos::test::terminal
