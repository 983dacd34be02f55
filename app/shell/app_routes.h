#pragma once

// The screens the root gives the router's table; routes not listed keep the shared loading page until the issue
// that builds their screen registers it here.

#include "route/app_router.h"

#include <QList>

namespace pos {

class App;

// The routes with a screen of their own, each building its screen with what `app` holds.
QList<RouteEntry> appRouteScreens(App &app);

// Gives the router those screens.
void registerAppRoutes(AppRouter &router, App &app);

} // namespace pos
