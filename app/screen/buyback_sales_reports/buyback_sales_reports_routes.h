#pragma once

#include "route/screen_context.h"

namespace pos {

// The buyback sale's detail page, for the table of openers; `context` must outlive it.
InvoiceViewFactory buybackSalesInvoiceViewFactory(const ScreenContext &context);

} // namespace pos
