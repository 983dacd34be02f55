#pragma once

#include "route/pages/staff_pages.h"
#include "route/screen_context.h"

namespace pos {

class AppRouter;
struct ScreenContext;

// The staff screens of the terminal: "/terminal" shows the logged-in staff member's dashboard, which shows the
// technician dashboard in its place for a technician.
void addStaffRoutes(AppRouter &router, const ScreenContext &context);

// The staff list of a store for the administration home; `context` must outlive it.
StorePageFactory staffListScreenFactory(const ScreenContext &context);
// The dashboard of one staff member of a store, as the staff list and the report grids open it; `context` must
// outlive it.
StaffPageFactory staffDashboardScreenFactory(const ScreenContext &context);

} // namespace pos
