#pragma once

namespace pos {

class AppRouter;
struct ScreenContext;

// The staff screens of the terminal. The technician dashboard is shown by the staff dashboard of this module in
// place of its own content; it has no route of its own yet.
void addStaffRoutes(AppRouter &router, const ScreenContext &context);

} // namespace pos
