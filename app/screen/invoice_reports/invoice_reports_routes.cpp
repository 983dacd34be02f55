/*
 * Turns a screen context into a factory that builds an invoice report screen on demand, and
 * registers that factory under the invoice report page.
 */
#include "screen/invoice_reports/invoice_reports_routes.h"

#include "screen/invoice_reports/invoice_reports_screens.h"

namespace pos {

InvoiceReportFactory invoiceReportScreenFactory(const ScreenContext &context)
{
    // A pointer, because capturing the reference by value would copy the whole context into the
    // lambda.
    const ScreenContext *shared = &context;
    return [shared](InvoiceType type, const StoreModel &store, const std::optional<StaffModel> &staff,
                    const std::optional<TerminalModel> &terminal, bool showBackButton, bool allowReturns,
                    QWidget *parent) -> QWidget * {
        return new InvoiceReportsScreens(type, store, staff, terminal, showBackButton, allowReturns, *shared, parent);
    };
}

void addInvoiceReportsRoutes(AppRouter &, const ScreenContext &context)
{
    providePage(context, pages::invoiceReportScreen, invoiceReportScreenFactory(context));
}

} // namespace pos
