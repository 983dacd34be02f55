#pragma once

// The terminal's part of the route table: the staff login, time-out and closed-till pages, and the shell route
// with its nine branches, one per entry of the shell's menu. Pages of screens still to be built show the shared
// busy page; a page that needs the session's store and terminal shows "Loading ..." while either is missing.

#include "route/shell_route.h"
#include "screen/terminal/terminal_services.h"

namespace pos {

class AppRouter;

class TerminalRoute
{
public:
    // The shell route with its nine branches, in menu order.
    static ShellRoute getRoutes(const TerminalServices &services);

    // A page of the shell: "Loading ..." centred.
    static QWidget *_buildLoadingPage();
};

// The page of "/staff-login": "Authenticating ..." until the session holds the terminal and its store, then the
// staff login; it follows the session by itself.
QWidget *staffLoginPage(const TerminalServices &services);

// Registers the terminal's pages and the shell with `router`.
void addTerminalRoutes(AppRouter &router, const TerminalServices &services);

} // namespace pos
