#pragma once

// The table of every route the modules give a screen, for tests that build each route's screen: made from the same
// route functions the root's router is filled with (addAppRoutes), over a copy of the root's screen context whose
// page registry is the table's own, so that the live registry keeps its one provider of each key and a factory found
// there before stays the one provided. The table's factories keep its context: it must outlive every screen they
// make, and it stays where it was made.

#include "route/app_router.h"
#include "route/page_registry.h"
#include "route/screen_context.h"
#include "shell/app.h"
#include "shell/app_routes.h"

#include <QList>

namespace pos::test {

class AppRouteTable
{
public:
    explicit AppRouteTable(const App &root)
        : m_context(root.screenContext())
    {
        m_context.pages = &m_pages;
        AppRouter table({}, {});
        addAppRoutes(table, m_context);
        m_routes = table.allRoutes();
    }
    AppRouteTable(const AppRouteTable &) = delete;
    AppRouteTable &operator=(const AppRouteTable &) = delete;

    const QList<RouteEntry> &routes() const { return m_routes; }

private:
    PageRegistry m_pages;
    ScreenContext m_context;
    QList<RouteEntry> m_routes;
};

} // namespace pos::test
