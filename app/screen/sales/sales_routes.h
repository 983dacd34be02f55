#pragma once

namespace pos {

class AppRouter;
struct ScreenContext;

// The sales screen on the customer branch: the sale to the chosen customer and the walk-in sale.
void addSalesRoutes(AppRouter &router, const ScreenContext &context);

} // namespace pos
