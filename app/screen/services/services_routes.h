#pragma once

namespace pos {

class AppRouter;
struct ScreenContext;

// The repair jobs: the "Repairs" list of the terminal, and the screens other modules open by route: the intake
// screen of the session's customer, the jobs grid and the job screen (these two read their values from the
// navigation's extra).
void addServicesRoutes(AppRouter &router, const ScreenContext &context);

} // namespace pos
