/*
 * Registers a factory with the context's page registry that builds a buyback sale's detail page
 * from an invoice and a store.
 */
#include "screen/buyback_sales_reports/buyback_sales_reports_routes.h"

#include "screen/buyback_sales_reports/buyback_sales_detailed_view.h"

namespace pos {

BuyBackSalesViewFactory buybackSalesInvoiceViewFactory(const ScreenContext &context)
{
    // The lambda keeps a pointer and so copies no context.
    const ScreenContext *shared = &context;
    return [shared](const InvoiceModel &invoice, const StoreModel &store) -> QWidget * {
        return new BuyBackSalesReportDetailedViewScreen(invoice, store, *shared);
    };
}

void addBuybackSalesReportsRoutes(AppRouter &, const ScreenContext &context)
{
    providePage(context, pages::buyBackSalesView, buybackSalesInvoiceViewFactory(context));
}

} // namespace pos
