#include "screen/staff/staff_routes.h"

namespace pos {

void addStaffRoutes(AppRouter &, const ScreenContext &) {}

} // namespace pos
