#pragma once

#include "route/screen_context.h"

namespace pos {

class AppRouter;
struct ScreenContext;

// The staff screens of the terminal. The technician dashboard is shown by the staff dashboard of this module in
// place of its own content; it has no route of its own yet.
void addStaffRoutes(AppRouter &router, const ScreenContext &context);

// The staff list of a store for the administration home; `context` must outlive it.
StorePageFactory staffListScreenFactory(const ScreenContext &context);

} // namespace pos
