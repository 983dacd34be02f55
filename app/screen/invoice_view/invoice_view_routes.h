#pragma once

// The document pages as the other modules open them: through the page registry, never by their headers.

#include "route/pages/invoice_view_pages.h"
#include "route/screen_context.h"

namespace pos {

class AppRouter;

// Gives the module's pages to the context's registry; the module has no route of its own.
void addInvoiceViewRoutes(AppRouter &router, const ScreenContext &context);

// Makes SalesReportDetailedViewScreen with what `context` holds when it is called; `context` must outlive it.
InvoiceViewFactory salesInvoiceViewFactory(const ScreenContext &context);
// Makes PurchaseReportDetailedViewScreen the same way.
InvoiceViewFactory purchaseInvoiceViewFactory(const ScreenContext &context);
// Make PurchaseReturnReportDetailedViewScreen and SalesReturnReportDetailedViewScreen the same way.
ReturnViewFactory purchaseReturnViewFactory(const ScreenContext &context);
ReturnViewFactory salesReturnViewFactory(const ScreenContext &context);

} // namespace pos
