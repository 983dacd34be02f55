/*
 * Supplies the detail pages of invoices and returns to the context's page registry. Each factory
 * function returns a small function that makes one page from a document and its store, and
 * addInvoiceViewRoutes() puts the four under their keys. It has to run before another module asks
 * for one of these pages.
 */
#include "screen/invoice_view/invoice_view_routes.h"

#include "screen/invoice_view/purchase_report_detailed_view_screen.h"
#include "screen/invoice_view/sales_report_detailed_view_screen.h"

namespace pos {

InvoiceViewFactory salesInvoiceViewFactory(const ScreenContext &context)
{
    // The lambda copies this pointer, so it can be stored and called after the function has
    // returned.
    const ScreenContext *shared = &context;
    return [shared](const InvoiceModel &invoice, const StoreModel &store) -> QWidget * {
        return new SalesReportDetailedViewScreen(invoice, store, *shared);
    };
}

InvoiceViewFactory purchaseInvoiceViewFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const InvoiceModel &invoice, const StoreModel &store) -> QWidget * {
        return new PurchaseReportDetailedViewScreen(invoice, store, *shared);
    };
}

// Making a return page already starts its request, so the caller has nothing to load.
ReturnViewFactory purchaseReturnViewFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const InvoiceReturnModel &invoiceReturn, const StoreModel &store) -> QWidget * {
        return new PurchaseReturnReportDetailedViewScreen(invoiceReturn, store, *shared);
    };
}

ReturnViewFactory salesReturnViewFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const InvoiceReturnModel &invoiceReturn, const StoreModel &store) -> QWidget * {
        return new SalesReturnReportDetailedViewScreen(invoiceReturn, store, *shared);
    };
}

// The router is unnamed because only the registry is filled.
void addInvoiceViewRoutes(AppRouter &, const ScreenContext &context)
{
    providePage(context, pages::salesInvoiceView, salesInvoiceViewFactory(context));
    providePage(context, pages::purchaseInvoiceView, purchaseInvoiceViewFactory(context));
    providePage(context, pages::purchaseReturnView, purchaseReturnViewFactory(context));
    providePage(context, pages::salesReturnView, salesReturnViewFactory(context));
}

} // namespace pos
