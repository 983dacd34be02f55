#pragma once

namespace pos {

class AppRouter;
struct ScreenContext;

// The staff screens of the terminal: "/terminal" shows the logged-in staff member's dashboard, which shows the
// technician dashboard in its place for a technician.
void addStaffRoutes(AppRouter &router, const ScreenContext &context);

} // namespace pos
