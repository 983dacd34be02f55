#pragma once

// The payment screen as the other modules open it: through the page registry, never by its header.

#include "route/pages/payment_pages.h"
#include "route/screen_context.h"

namespace pos {

class AppRouter;

// Gives the module's pages to the context's registry; the module has no route of its own.
void addPaymentRoutes(AppRouter &router, const ScreenContext &context);

// Makes CartPaymentScreen for a flow with what `context` holds when it is called; `context` must outlive it.
CartPaymentScreenFactory cartPaymentScreenFactory(const ScreenContext &context);

} // namespace pos
