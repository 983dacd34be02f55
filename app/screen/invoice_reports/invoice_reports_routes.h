#pragma once

#include "route/screen_context.h"

namespace pos {

// Makes InvoiceReportsScreens with what `context` holds when it is called; `context` must outlive it. The reports
// hub and the terminal's report route open the reports through it.
InvoiceReportFactory invoiceReportScreenFactory(const ScreenContext &context);

} // namespace pos
