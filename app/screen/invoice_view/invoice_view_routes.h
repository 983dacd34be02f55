#pragma once

// The document pages as the other modules open them: through the context's factories, never by their headers.

#include "route/screen_context.h"

namespace pos {

// Makes SalesReportDetailedViewScreen with what `context` holds when it is called; `context` must outlive it.
InvoiceViewFactory salesInvoiceViewFactory(const ScreenContext &context);
// Makes PurchaseReportDetailedViewScreen the same way.
InvoiceViewFactory purchaseInvoiceViewFactory(const ScreenContext &context);
// Make PurchaseReturnReportDetailedViewScreen and SalesReturnReportDetailedViewScreen the same way.
ReturnViewFactory purchaseReturnViewFactory(const ScreenContext &context);
ReturnViewFactory salesReturnViewFactory(const ScreenContext &context);

} // namespace pos
