#pragma once

// The payment screen as the other modules open it: through the context's factory, never by its header.

#include "route/screen_context.h"

namespace pos {

// Makes CartPaymentScreen for a flow with what `context` holds when it is called; `context` must outlive it.
CartPaymentScreenFactory cartPaymentScreenFactory(const ScreenContext &context);

} // namespace pos
