#pragma once

// The one path-based router: the route table, the redirect run before every navigation and again at every change
// of the refresh source, and the stack of screens it shows.

#include "route/navigator.h"
#include "route/redirect_route.h"
#include "route/route_paths.h"
#include "route/shell_route.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace pos {

// A location matched against the route table.
struct RouteMatch
{
    // As asked for, query included.
    QString location;
    // The location without its query.
    QString path;
    // The pattern of the route that matched: the matched path the redirect reads.
    QString fullPath;
    // The values of the pattern's ":name" segments.
    QHash<QString, QString> params;
    QString query;
    // The value handed over with the navigation; invalid when none was given.
    QVariant extra;
};

// Builds the screen of a route; the router owns what it returns.
using ScreenFactory = std::function<QWidget *(const RouteMatch &)>;

struct RouteEntry
{
    // Segments between "/"; a segment ":name" matches any one segment and hands it over as a parameter.
    QString pattern;
    ScreenFactory factory;
};

// Given the matched path (empty when no route matches): the location to go to instead, or none to stay. May throw.
using RedirectFunction = std::function<std::optional<QString>(const QString &matchedPath)>;

class AppRouter : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRedirectLimit = 5;

    // Nothing is shown until the first go().
    AppRouter(QList<RouteEntry> routes, RedirectFunction redirect, QObject *parent = nullptr);
    ~AppRouter() override;

    // The application's table: the ten top-level routes in order, then the terminal shell's. Screens still to be
    // built show the shared loading page.
    static QList<RouteEntry> defaultRoutes();
    // The redirect rules over what `readInput` reports of the window and the session at each run.
    static RedirectFunction redirectRules(std::function<RedirectInput()> readInput);

    // The application's router at "/", re-running the rules at every `changed()` of `session`.
    template<typename Session>
    static AppRouter *getRoutes(Session *session, std::function<RedirectInput()> readInput, QObject *parent = nullptr)
    {
        auto *router = new AppRouter(defaultRoutes(), redirectRules(std::move(readInput)), parent);
        router->setRefreshSource(session, &Session::changed);
        router->go(paths::landing);
        return router;
    }

    // Each notification of `signal` re-runs the redirect for the current location.
    template<typename Source>
    void setRefreshSource(Source *source, void (Source::*signal)())
    {
        connect(source, signal, this, &AppRouter::refresh);
    }

    // Gives `pattern` its screen: replaces the factory of a route already in the table (the shell's included, which
    // keeps its place in its branch), else adds the route last.
    void setRoute(const QString &pattern, ScreenFactory factory);

    // The first route that `location` matches, or none.
    std::optional<RouteMatch> match(const QString &location) const;
    // The table as it stands, the shell's routes not included.
    const QList<RouteEntry> &routes() const { return m_routes; }
    // Every route: the table's, then the shell's, parents before their children.
    QList<RouteEntry> allRoutes() const;
    // A new screen of the route `location` matches, without the redirect and without showing it: for a screen that
    // shows another module's screen inside its own. The caller owns it; null when no route matches or its screen
    // can't be made. `extra` is handed to the factory as a navigation's value is.
    QWidget *makeScreen(const QString &location, const QVariant &extra = QVariant()) const;

    // Makes `shell` the table's last top-level route, in place of every "/terminal" route listed flat; a screen
    // already given to one of those moves to the shell's route of the same path.
    void setShellRoute(ShellRoute shell);
    bool hasShellRoute() const { return m_shell.has_value(); }

    // Replaces the stack with the screen of `location` (after the redirect). Inside the terminal shell only the
    // matched branch's stack changes: the pages of the chain down to the matched route, those already shown kept.
    void go(const QString &location, const QVariant &extra = QVariant());
    // Pushes the screen of `location` (after the redirect) above the current one; inside the shell, on its branch.
    void openScreen(const QString &location, const QVariant &extra = QVariant());
    // Closes the top screen of the current stack; the first one stays.
    void pop();
    // Shows the shell's branch `index` as it was left (after the redirect); with `initialLocation`, at its top.
    void goBranch(int index, bool initialLocation = false);

    // The location of the top screen; empty before the first go().
    QString location() const;
    bool showsErrorPage() const;
    Navigator *view() const { return m_view; }
    // The shell's branch container while the shell is shown, else null.
    ShellBranches *shellBranches() const { return m_branches; }

public slots:
    // Runs the redirect again for the current location; a redirect replaces the stack.
    void refresh();

signals:
    void locationChanged(const QString &location);

private:
    struct Resolution
    {
        QString location;
        std::optional<RouteMatch> match;
        // Set when the chain ends in the error page.
        QString error;
    };
    // A route of the shell, flattened: its branch and the routes of its chain, top first.
    struct ShellEntry
    {
        QString pattern;
        int branch = 0;
        QList<const RouteNode *> chain;
    };

    Resolution resolve(const QString &location) const;
    std::optional<QString> runRedirect(const std::optional<RouteMatch> &match) const;
    QWidget *buildScreen(const Resolution &resolution) const;
    QWidget *buildShellPage(const ShellEntry &entry, int depth, const RouteMatch &match) const;
    const ShellEntry *shellEntry(const QString &pattern) const;
    void apply(const Resolution &resolution, const QVariant &extra, bool push);
    void showInShell(const Resolution &resolution, const QVariant &extra, bool push);
    void ensureShell();
    void pushRootPage(const Resolution &resolution, const QVariant &extra);
    void announce();
    void runOnTop();
    void followPops(Navigator *stack);
    Navigator *currentStack() const;

    QList<RouteEntry> m_routes;
    RedirectFunction m_redirect;
    QPointer<Navigator> m_view;
    std::optional<ShellRoute> m_shell;
    QList<ShellEntry> m_shellEntries;
    QPointer<ShellBranches> m_branches;
    QPointer<QWidget> m_shellScreen;
};

} // namespace pos
