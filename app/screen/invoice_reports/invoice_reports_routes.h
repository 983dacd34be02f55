#pragma once

#include "route/pages/invoice_reports_pages.h"
#include "route/screen_context.h"

namespace pos {

class AppRouter;

// Gives the module's pages to the context's registry; the module has no route of its own.
void addInvoiceReportsRoutes(AppRouter &router, const ScreenContext &context);

// Makes InvoiceReportsScreens with what `context` holds when it is called; `context` must outlive it. The reports
// hub and the terminal's report route open the reports through it.
InvoiceReportFactory invoiceReportScreenFactory(const ScreenContext &context);

} // namespace pos
