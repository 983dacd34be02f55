#pragma once

// The terminal's part of the route table: the staff login, time-out and closed-till pages, and the shell route
// with its nine branches, one per entry of the shell's menu. Pages of screens still to be built show the shared
// busy page; a page that needs the session's store and terminal shows "Loading ..." while either is missing.

#include "route/pages/terminal_pages.h"
#include "route/screen_context.h"
#include "route/shell_route.h"

namespace pos {

class AppRouter;

class TerminalRoute
{
public:
    // The shell route with its nine branches, in menu order.
    static ShellRoute getRoutes(const ScreenContext &services);

    // A page of the shell: "Loading ..." centred.
    static QWidget *_buildLoadingPage();
};

// The page of "/staff-login": "Authenticating ..." until the session holds the terminal and its store, then the
// staff login; it follows the session by itself.
QWidget *staffLoginPage(const ScreenContext &services);

// Registers the terminal's pages and the shell with `router`. Before the other modules' routes: those of paths
// inside the shell take their places in its branches.
void addTerminalRoutes(AppRouter &router, const ScreenContext &context);

// The administration home's "Point of Sales" page of a store (its terminals), made with what `context` holds when
// the page is made; the context must outlive the factory.
TerminalListFactory terminalScreenFactory(const ScreenContext &context);

} // namespace pos
