#pragma once

#include "route/screen_context.h"

namespace pos {

// The buyback sale's detail page, for the invoice openers.
InvoiceViewFactory buybackSalesInvoiceViewFactory(const ScreenContext &context);

} // namespace pos
