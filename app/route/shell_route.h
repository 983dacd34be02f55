#pragma once

// The terminal shell in the route table: one shell screen around branches, each branch a stack of pages of its own
// that lives on while another branch is shown. A branch is a tree of routes; going to a full path shows the page
// of every route on the chain from the branch's top route down to the matched one, each over its parent's.

#include "route/navigator.h"

#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace pos {

class AppRouter;
struct RouteMatch;

using RouteScreenFactory = std::function<QWidget *(const RouteMatch &)>;

struct RouteNode
{
    // Absolute for a branch's top route ("/terminal/inventory"), else relative to the parent ("categories").
    QString path;
    RouteScreenFactory factory;
    QList<RouteNode> children;
    // Run whenever this route's page becomes the top of its branch (a navigation or a closed page above it): a
    // location to go to instead, or none.
    std::function<std::optional<QString>(const RouteMatch &)> onTop;
};

// The branch container handed to the shell screen: it shows the current branch's page stack and switches branches.
class ShellBranches : public QStackedWidget
{
    Q_OBJECT
public:
    ShellBranches(AppRouter *router, int count, QWidget *parent = nullptr);

    int branchCount() const { return static_cast<int>(m_navigators.size()); }
    Navigator *navigator(int index) const { return m_navigators.value(index); }
    // The branch shown.
    int currentBranch() const { return currentIndex(); }
    // The location the router shows.
    QString location() const;
    // Shows branch `index` as it was left; with `initialLocation`, back at its top route.
    void goBranch(int index, bool initialLocation = false);

signals:
    // Another page or branch is shown.
    void locationChanged(const QString &location);

private:
    friend class AppRouter;
    QPointer<AppRouter> m_router;
    QList<Navigator *> m_navigators;
};

struct ShellRoute
{
    // Builds the shell screen around the branch container, which it must place in itself.
    std::function<QWidget *(ShellBranches *branches)> builder;
    // One top route per branch, in index order.
    QList<RouteNode> branches;
};

} // namespace pos
