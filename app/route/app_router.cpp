/*
 * Turns a location into the screen shown for it. resolve() matches the route table and follows the
 * redirects to a final location or an error, and apply() then puts the result on the root stack or
 * on one branch of the terminal shell. A shown shell is itself the first page of the root stack,
 * so a stack of exactly one page, with m_branches set, means that the shell's current branch is on
 * top. location(), currentStack() and runOnTop() all rest on that rule. After showing a page,
 * apply() first announces the new location and then asks the page's onTop hook whether to move on.
 */
#include "route/app_router.h"

#include "route/loading_widget.h"
#include "route/route_paths.h"

#include <QDebug>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace pos {

namespace {

// setShellRoute() compares factories with this function's address to tell placeholders from real
// screens. A placeholder therefore has to be put in the table as this plain function; wrapped in a
// lambda it would count as a real screen.
QWidget *loadingScreen(const RouteMatch &)
{
    return new LoadingWidget;
}

QWidget *centredText(const QString &objectName, const QString &text)
{
    auto *page = new QWidget;
    page->setObjectName(objectName);
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(text, page);
    // The label's name derives from the page's: "notSupportedPage" holds "notSupportedPageText".
    label->setObjectName(objectName + QStringLiteral("Text"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    return page;
}

QString pathOf(const QString &location)
{
    // Cuts at whichever of "?" and "#" comes first: "/login?next=1#top" gives "/login".
    const qsizetype end = location.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    return end < 0 ? location : location.left(end);
}

} // namespace

AppRouter::AppRouter(QList<RouteEntry> routes, RedirectFunction redirect, QObject *parent)
    : QObject(parent)
    , m_routes(std::move(routes))
    , m_redirect(std::move(redirect))
    , m_view(new Navigator)
{
    m_view->setObjectName(QStringLiteral("routerView"));
    followPops(m_view);
}

void AppRouter::followPops(Navigator *stack)
{
    // A page may close itself (its back button) without the router: what shows then is a location of its own.
    connect(stack, &Navigator::pagePopped, this, [this] {
        // A page uncovered by a pop gets the same treatment as one shown by apply(): listeners
        // hear of it, then its onTop hook runs.
        announce();
        runOnTop();
    });
}

AppRouter::~AppRouter()
{
    // A view placed in a window belongs to the window.
    if (m_view && !m_view->parentWidget())
        delete m_view.data();
}

QList<RouteEntry> AppRouter::defaultRoutes()
{
    QList<RouteEntry> routes;
    for (const QString &pattern : {paths::landing, paths::login, paths::kioskSelfCheckout, paths::admin})
        routes.append({pattern, loadingScreen});
    routes.append({paths::notSupported, [](const RouteMatch &) {
                       return centredText(QStringLiteral("notSupportedPage"),
                                          QStringLiteral("Screen size not supported"));
                   }});
    for (const QString &pattern :
         {paths::adminFromTerminal, paths::openTerminal, paths::terminalTimeout, paths::staffLogin})
        routes.append({pattern, loadingScreen});
    // The terminal shell's branches and the pages the rules name, until the shell registers its own screens.
    for (const QString &pattern :
         {paths::terminal, paths::terminalCustomer, paths::terminalSupplier, paths::terminalInventory,
          paths::terminalUsers, paths::terminalReports, paths::terminalRepairReports, paths::terminalNotifications,
          paths::terminalSettings, paths::terminalPrinterConfig, paths::customerDashboard, paths::supplierDashboard,
          paths::customerGuest, paths::customerCreateSale, paths::customerCreatePurchase, paths::customerBuyback,
          paths::supplierCreatePurchase})
        routes.append({pattern, loadingScreen});
    return routes;
}

RedirectFunction AppRouter::redirectRules(std::function<RedirectInput()> readInput)
{
    return [readInput = std::move(readInput)](const QString &matchedPath) {
        // The input is read afresh inside the lambda, so each run judges the current window and
        // session; the matched path then replaces whatever readInput put there.
        RedirectInput input = readInput();
        input.matchedPath = matchedPath;
        return RedirectRoute::getSettings(input);
    };
}

void AppRouter::setRoute(const QString &pattern, ScreenFactory factory)
{
    // A route of the shell keeps its place in its branch.
    for (ShellEntry &entry : m_shellEntries) {
        if (entry.pattern == pattern) {
            // The chain's pointers lead into the tree held by m_shell, so the factory is replaced
            // in that tree. Deeper routes whose chains pass through this node build their parent
            // page with the new factory too.
            const_cast<RouteNode *>(entry.chain.last())->factory = std::move(factory);
            return;
        }
    }
    for (RouteEntry &route : m_routes) {
        if (route.pattern == pattern) {
            route.factory = std::move(factory);
            return;
        }
    }
    m_routes.append({pattern, std::move(factory)});
}

namespace {

bool isTerminalPath(const QString &pattern)
{
    // The added slash keeps the test to whole segments: "/terminal/x" belongs to the shell,
    // "/terminalx" does not.
    return pattern == paths::terminal || pattern.startsWith(paths::terminal + QLatin1Char('/'));
}

QString joinPattern(const QString &parent, const QString &child)
{
    // A child that starts with "/" is a full pattern and ignores its parent. Otherwise "/terminal"
    // and "customer" give "/terminal/customer", and an empty parent still yields a leading slash.
    if (child.startsWith(QLatin1Char('/')))
        return child;
    return parent.endsWith(QLatin1Char('/')) ? parent + child : parent + QLatin1Char('/') + child;
}

// Whether `segments` fit `pattern`, collecting the ":name" values.
bool fits(const QStringList &wanted, const QStringList &segments, QHash<QString, QString> &params)
{
    // Equal lengths make the indexing below valid. For "/sale/:id" and "/sale/7" the result is id
    // = "7". A mismatch found late leaves earlier values in `params`, which is why match() passes
    // a new hash for each pattern.
    if (wanted.size() != segments.size())
        return false;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (wanted.at(i).startsWith(QLatin1Char(':')))
            params.insert(wanted.at(i).mid(1), segments.at(i));
        else if (wanted.at(i) != segments.at(i))
            return false;
    }
    return true;
}

} // namespace

void AppRouter::setShellRoute(ShellRoute shell)
{
    // Screens already given to flat terminal routes move into the shell; the busy pages go.
    QList<RouteEntry> given;
    for (const RouteEntry &route : std::as_const(m_routes)) {
        // target() gives a pointer only when the factory holds a plain function of this exact
        // type. A lambda gives null here and so counts as a given screen.
        const auto *plain = route.factory.target<QWidget *(*)(const RouteMatch &)>();
        if (isTerminalPath(route.pattern) && !(plain && *plain == &loadingScreen))
            given.append(route);
    }
    // match() looks through the flat routes before the shell's, so a terminal route left here
    // would hide the shell route of the same pattern.
    m_routes.erase(std::remove_if(m_routes.begin(), m_routes.end(),
                                  [](const RouteEntry &route) { return isTerminalPath(route.pattern); }),
                   m_routes.end());
    m_shell = std::move(shell);
    // The entries point into the tree of the shell just replaced, so they have to be rebuilt
    // whenever m_shell changes.
    m_shellEntries.clear();
    // Depth first, parents before their children, as the table lists them.
    std::function<void(int, const RouteNode &, const QString &, QList<const RouteNode *>)> walk =
        [&](int branch, const RouteNode &node, const QString &parent, QList<const RouteNode *> chain) {
            // With a branch "/terminal/customer" and its child ":id", this lists
            // "/terminal/customer" with a chain of one node, then "/terminal/customer/:id" with a
            // chain of two. `chain` is passed by value, so siblings don't end up in each other's
            // chains.
            const QString pattern = joinPattern(parent, node.path);
            chain.append(&node);
            m_shellEntries.append({pattern, branch, chain});
            for (const RouteNode &child : node.children)
                walk(branch, child, pattern, chain);
        };
    // The walk starts from the nodes stored in m_shell, not from copies, because the entries keep
    // their addresses. Adding or removing nodes in that tree later would invalidate them.
    for (int branch = 0; branch < m_shell->branches.size(); ++branch)
        walk(branch, m_shell->branches.at(branch), QString(), {});
    // Runs after the walk because setRoute() finds the shell's routes through the new entries. A
    // screen whose pattern the shell doesn't have is dropped; without this test setRoute() would
    // add it back as a flat route.
    for (RouteEntry &route : given) {
        if (shellEntry(route.pattern))
            setRoute(route.pattern, std::move(route.factory));
    }
}

QList<RouteEntry> AppRouter::allRoutes() const
{
    QList<RouteEntry> all = m_routes;
    for (const ShellEntry &entry : m_shellEntries)
        all.append({entry.pattern, entry.chain.last()->factory});
    return all;
}

const AppRouter::ShellEntry *AppRouter::shellEntry(const QString &pattern) const
{
    // The pointer returned leads into m_shellEntries and holds until setShellRoute() rebuilds the
    // list. Null means that the pattern is not a route of the shell.
    for (const ShellEntry &entry : m_shellEntries) {
        if (entry.pattern == pattern)
            return &entry;
    }
    return nullptr;
}

std::optional<RouteMatch> AppRouter::match(const QString &location) const
{
    const QString path = pathOf(location);
    const QStringList segments = pathSegments(path);
    const auto matched = [&](const QString &pattern, QHash<QString, QString> params) {
        // The query runs from after "?" up to a following "#": "/a?x=1#top" gives "x=1".
        const qsizetype queryStart = location.indexOf(QLatin1Char('?'));
        QString query = queryStart < 0 ? QString() : location.mid(queryStart + 1);
        query = query.left(query.indexOf(QLatin1Char('#')) < 0 ? query.size() : query.indexOf(QLatin1Char('#')));
        return RouteMatch{location, path, pattern, std::move(params), query, QVariant()};
    };
    // The first fit wins, not the closest one. A literal route such as "/sale/new" has to stand
    // before "/sale/:id", or it would be taken as id = "new".
    for (const RouteEntry &route : m_routes) {
        QHash<QString, QString> params;
        if (fits(pathSegments(route.pattern), segments, params))
            return matched(route.pattern, std::move(params));
    }
    // The shell route comes last.
    for (const ShellEntry &entry : m_shellEntries) {
        QHash<QString, QString> params;
        if (fits(pathSegments(entry.pattern), segments, params))
            return matched(entry.pattern, std::move(params));
    }
    return std::nullopt;
}

QWidget *AppRouter::makeScreen(const QString &location, const QVariant &extra) const
{
    std::optional<RouteMatch> found = match(location);
    if (!found)
        return nullptr;
    // match() leaves `extra` invalid, so it is filled in before the factory sees the match.
    found->extra = extra;
    for (const RouteEntry &route : m_routes) {
        if (route.pattern != found->fullPath)
            continue;
        try {
            return route.factory(*found);
        } catch (const std::exception &error) {
            // A failing factory is logged and ends as null, so the screen that asked for this one
            // can carry on without it.
            qWarning() << "Screen for" << location << "failed:" << error.what();
        }
        break;
    }
    return nullptr;
}

std::optional<QString> AppRouter::runRedirect(const std::optional<RouteMatch> &match) const
{
    // Fails closed: when the rules can't decide, the user goes to the landing page, never on to the page asked for.
    try {
        return m_redirect(match ? match->fullPath : QString());
    } catch (const std::exception &error) {
        qWarning() << "Redirect failed:" << error.what();
    } catch (...) {
        qWarning() << "Redirect failed";
    }
    // If the rules fail for the landing page itself, resolve() reads this answer as staying, so a
    // failure there doesn't turn into a redirect loop.
    return paths::landing;
}

AppRouter::Resolution AppRouter::resolve(const QString &location) const
{
    // Paths are remembered without their queries, so a loop is noticed even if the query changes
    // on each round. With rules sending "/a" to "/b" and "/b" back to "/a", the second target is
    // already in the list and the chain ends in an error.
    QStringList visited = {pathOf(location)};
    QString current = location;
    int redirects = 0;
    while (true) {
        std::optional<RouteMatch> found = match(current);
        // The rules run before a missing route is reported, so an unknown location can still be
        // redirected to a page that exists.
        const std::optional<QString> target = runRedirect(found);
        // A redirect to the location already shown counts as staying.
        if (!target || pathOf(*target) == pathOf(current)) {
            if (!found)
                return {current, std::nullopt, QStringLiteral("No page at %1").arg(current)};
            return {current, std::move(found), {}};
        }
        // Both redirect errors carry the location first asked for, not the point where the chain
        // broke. refresh() relies on this to see that the same error is already on screen.
        if (visited.contains(pathOf(*target)))
            return {location, std::nullopt, QStringLiteral("Redirect loop at %1").arg(*target)};
        // Five redirects are followed; the sixth ends in the error page.
        if (++redirects > kRedirectLimit)
            return {location, std::nullopt, QStringLiteral("Too many redirects from %1").arg(location)};
        visited.append(pathOf(*target));
        current = *target;
    }
}

namespace {

QWidget *errorPage(const QString &error)
{
    QWidget *page = centredText(QStringLiteral("routerErrorPage"), QStringLiteral("Page not found"));
    // The detail is kept as a property of the page, while the user reads only the general text.
    page->setProperty("routeError", error);
    return page;
}

} // namespace

// The result is never null: a missing route, a factory that returns null and one that throws a
// std::exception all end in the error page. pushRootPage() uses the widget without a check because
// of this.
QWidget *AppRouter::buildScreen(const Resolution &resolution) const
{
    if (resolution.match) {
        for (const RouteEntry &route : m_routes) {
            if (route.pattern != resolution.match->fullPath)
                continue;
            try {
                if (QWidget *screen = route.factory(*resolution.match))
                    return screen;
                qWarning() << "No screen for" << resolution.location;
            } catch (const std::exception &error) {
                qWarning() << "Screen for" << resolution.location << "failed:" << error.what();
            }
            break;
        }
    } else {
        qWarning() << resolution.error;
    }
    return errorPage(resolution.error);
}

QWidget *AppRouter::buildShellPage(const ShellEntry &entry, int depth, const RouteMatch &match) const
{
    // `depth` picks the node of the chain whose page is built: 0 is the branch's top page, the
    // last index the matched route. Like buildScreen(), this falls back to an error page and
    // doesn't return null.
    const RouteNode *node = entry.chain.at(depth);
    try {
        if (node->factory) {
            if (QWidget *screen = node->factory(match))
                return screen;
        }
        qWarning() << "No screen for" << match.location;
    } catch (const std::exception &error) {
        qWarning() << "Screen for" << match.location << "failed:" << error.what();
    }
    return errorPage(QStringLiteral("No screen for %1").arg(match.location));
}

void AppRouter::pushRootPage(const Resolution &resolution, const QVariant &extra)
{
    Resolution withExtra = resolution;
    if (withExtra.match)
        withExtra.match->extra = extra;
    QWidget *screen = buildScreen(withExtra);
    // Recognised by object name, since a route that matched can still end in the error page when
    // its factory fails; the resolution alone wouldn't show that.
    const bool error = screen->objectName() == QLatin1String("routerErrorPage");
    m_view->pushPage(screen, resolution.location, error);
}

void AppRouter::ensureShell()
{
    // The shell is reused only while its container and screen still exist and that screen is the
    // bottom page of the root stack. Otherwise everything is cleared and the shell is built anew,
    // with empty branches.
    if (m_branches && m_shellScreen && !m_view->pages().isEmpty() && m_view->pages().first().widget == m_shellScreen) {
        // Pages opened over the shell close; the branches stay as they are.
        m_view->truncate(1);
        return;
    }
    m_view->clear();
    auto *branches = new ShellBranches(this, static_cast<int>(m_shell->branches.size()));
    QWidget *screen = nullptr;
    try {
        // The builder receives the branch container so that it can place it inside its own screen.
        // If it gives no screen, the bare container is shown; if it left the container without a
        // parent, the screen becomes its parent.
        screen = m_shell->builder ? m_shell->builder(branches) : nullptr;
    } catch (const std::exception &error) {
        qWarning() << "The shell screen failed:" << error.what();
    }
    if (!screen)
        screen = branches;
    else if (!branches->parentWidget())
        branches->setParent(screen);
    screen->setObjectName(screen->objectName().isEmpty() ? QStringLiteral("shellScreen") : screen->objectName());
    // Each branch has its own stack, and a page closing itself there has to be followed just as on
    // the root stack.
    for (int i = 0; i < branches->branchCount(); ++i)
        followPops(branches->navigator(i));
    m_branches = branches;
    m_shellScreen = screen;
    // The shell's page has no location of its own; location() reads the current branch's instead.
    m_view->pushPage(screen, QString());
}

void AppRouter::showInShell(const Resolution &resolution, const QVariant &extra, bool push)
{
    // The caller must have checked that the match is a route of the shell, as apply() does: the
    // entry is used below without a null test.
    const ShellEntry *entry = shellEntry(resolution.match->fullPath);
    ensureShell();
    Navigator *stack = m_branches->navigator(entry->branch);
    const QStringList segments = pathSegments(resolution.match->path);
    // Gives the match for one page of the chain. For "/terminal/customer/7?tab=2" with the chain
    // "/terminal/customer" and ":id", depth 0 gets the location "/terminal/customer" and no query,
    // while depth 1 keeps the full location. Both get the same parameters and `extra`.
    const auto matchAt = [&](int depth) {
        RouteMatch m = *resolution.match;
        if (depth + 1 < entry->chain.size()) {
            // A parent's page: its own part of the path.
            QString pattern;
            for (int i = 0; i <= depth; ++i)
                pattern = joinPattern(pattern, entry->chain.at(i)->path);
            const qsizetype count = pathSegments(pattern).size();
            m.location = QLatin1Char('/') + segments.mid(0, count).join(QLatin1Char('/'));
            m.path = m.location;
            m.query.clear();
        }
        m.extra = extra;
        return m;
    };
    const int last = static_cast<int>(entry->chain.size()) - 1;
    if (push) {
        // A push adds the matched page alone; its parents are not put beneath it.
        const RouteMatch m = matchAt(last);
        stack->pushPage(buildShellPage(*entry, last, m), m.location);
    } else {
        // The pages of the chain already shown stay (the last one is always built anew).
        qsizetype kept = 0;
        // Going from "/terminal/customer/7" to "/terminal/customer/8" finds the first page's
        // location unchanged and stops at kept = 1, the last depth. The list page stays as it was,
        // and only the page for 8 is built.
        while (kept < last && kept < stack->pages().size() &&
               stack->pages().at(kept).location == matchAt(static_cast<int>(kept)).location)
            ++kept;
        stack->truncate(kept);
        for (int depth = static_cast<int>(kept); depth <= last; ++depth) {
            const RouteMatch m = matchAt(depth);
            stack->pushPage(buildShellPage(*entry, depth, m), m.location);
        }
    }
    // Comes after the pages are in place. From here on location() reads this branch, which is what
    // apply() announces next.
    m_branches->setCurrentIndex(entry->branch);
}

void AppRouter::apply(const Resolution &resolution, const QVariant &extra, bool push)
{
    if (m_shell && resolution.match && shellEntry(resolution.match->fullPath)) {
        // Pushing into the shell from a page over it closes that page first.
        if (push && m_branches && m_view->pages().size() > 1)
            m_view->truncate(1);
        showInShell(resolution, extra, push);
    } else {
        if (!push) {
            // Leaving the shell clears both pointers at once. With m_branches still set, the
            // single page about to be pushed would be taken for the shell by currentStack() and
            // location().
            m_view->clear();
            m_branches.clear();
            m_shellScreen.clear();
        }
        pushRootPage(resolution, extra);
    }
    announce();
    runOnTop();
}

Navigator *AppRouter::currentStack() const
{
    // Over the shell: its current branch, unless a page was opened over the shell itself.
    if (m_branches && m_view->pages().size() == 1)
        return m_branches->navigator(m_branches->currentIndex());
    return m_view;
}

void AppRouter::announce()
{
    const QString at = location();
    emit locationChanged(at);
    // Tested after the first signal, because a listener may have navigated out of the shell in the
    // meantime.
    if (m_branches)
        emit m_branches->locationChanged(at);
}

void AppRouter::runOnTop()
{
    if (!m_branches || m_view->pages().size() != 1)
        return;
    Navigator *stack = currentStack();
    if (!stack || stack->pages().isEmpty() || stack->pages().last().location.isEmpty())
        return;
    const QString at = stack->pages().last().location;
    // The stack keeps only the location of a page, so it is matched again to find the route's node
    // and the parameters for its hook.
    const std::optional<RouteMatch> found = match(at);
    if (!found)
        return;
    const ShellEntry *entry = shellEntry(found->fullPath);
    if (!entry || !entry->chain.last()->onTop)
        return;
    const std::optional<QString> target = entry->chain.last()->onTop(*found);
    if (!target)
        return;
    // From the event loop: the navigation that showed the page is still on its way.
    QPointer<AppRouter> self(this);
    // By the time this runs another navigation may have happened; the jump is made only if the
    // same location is still on top.
    QTimer::singleShot(0, this, [self, target = *target, at] {
        if (self && self->location() == at)
            self->go(target);
    });
}

void AppRouter::go(const QString &location, const QVariant &extra)
{
    apply(resolve(location), extra, false);
}

void AppRouter::openScreen(const QString &location, const QVariant &extra)
{
    apply(resolve(location), extra, true);
}

void AppRouter::pop()
{
    // The stack's pagePopped announces the page now shown.
    if (Navigator *stack = currentStack())
        stack->pop();
}

void AppRouter::goBranch(int index, bool initialLocation)
{
    if (!m_branches || !m_shell || index < 0 || index >= m_shell->branches.size())
        return;
    Navigator *stack = m_branches->navigator(index);
    const QString top = m_shell->branches.at(index).path;
    // A branch that has never been opened has no location to return to, so it starts at its top
    // page.
    if (initialLocation || stack->pages().isEmpty()) {
        go(top);
        return;
    }
    // As it was left, when the rules let it stay.
    const QString at = stack->location();
    // The rules run again because the answer may have changed since the branch was last shown.
    const Resolution resolution = resolve(at);
    // The branch may stay as it is, so its pages are neither rebuilt nor asked for their onTop
    // hook. Only pages lying over the shell are closed.
    if (resolution.error.isEmpty() && resolution.location == at) {
        if (m_view->pages().size() > 1)
            m_view->truncate(1);
        m_branches->setCurrentIndex(index);
        announce();
        return;
    }
    // The branch's old location now leads elsewhere or to an error, so this replaces what is
    // shown, as go() would.
    apply(resolution, QVariant(), false);
}

QString AppRouter::location() const
{
    if (m_branches && m_view->pages().size() == 1) {
        const Navigator *stack = m_branches->navigator(m_branches->currentIndex());
        return stack ? stack->location() : QString();
    }
    // Without a shell, or with a page opened over it, the root stack's top page counts.
    return m_view->location();
}

bool AppRouter::showsErrorPage() const
{
    const Navigator *stack = currentStack();
    return stack && !stack->pages().isEmpty() && stack->pages().last().error;
}

void AppRouter::refresh()
{
    // A change of the session before the first go() has no location to check and must not open a
    // page by itself.
    if (m_view->pages().isEmpty())
        return;
    const QString at = location();
    // An error page whose location now resolves is not kept: the navigation is applied again,
    // which gives a factory that failed earlier another try.
    const bool error = showsErrorPage();
    const Resolution resolution = resolve(at);
    // Staying where the user is keeps the screens as they are.
    if (resolution.error.isEmpty() && !error && resolution.location == at)
        return;
    // The same location still fails, so the error page already shown is left in place and not
    // rebuilt at every notification.
    if (!resolution.error.isEmpty() && error && resolution.location == at)
        return;
    // The `extra` of the earlier navigation isn't stored, so a screen built from here receives an
    // invalid value.
    apply(resolution, QVariant(), false);
}

} // namespace pos
