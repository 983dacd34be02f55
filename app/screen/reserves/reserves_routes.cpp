/*
 * Makes the reserves screens reachable from the rest of the app: three factories are provided
 * under page keys, and one route is set on the router directly. A factory turns the arguments of
 * its caller into a widget, so the caller need not know the concrete screen class. The factories
 * and the route keep the address of the ScreenContext and no copy, so that context has to outlive
 * them.
 */
#include "screen/reserves/reserves_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/reserves/customer_unpaid_invoices_screen.h"
#include "screen/reserves/reserve_payment_screen.h"
#include "screen/reserves/reserve_report.h"
#include "widget/session/session_guard.h"

#include <QPointer>

namespace pos {

void addReservesRoutes(AppRouter &router, const ScreenContext &context)
{
    providePage(context, pages::purchaseReserveGrid, purchaseReserveGridFactory(context));
    providePage(context, pages::bulkSettleScreen, bulkSettleScreenFactory(context));
    providePage(context, pages::reserveReportScreen, reserveReportScreenFactory(context));
    const ScreenContext *shared = &context;
    // Until the session holds what the list needs, the busy page, which becomes the screen once it does.
    router.setRoute(paths::customerSettleDue, [shared](const RouteMatch &) -> QWidget * {
        return whenSessionHolds(shared->session,
                                sessionNeeds::storeAndTerminal | sessionNeeds::staff | sessionNeeds::customer,
                                [shared] { return new CustomerUnpaidInvoicesScreen(*shared); });
    });
}

// Returns the grid together with a function that reads its ticks. The ticks are collected when
// that function is called, not when the grid is built.
PurchaseReserveGridFactory purchaseReserveGridFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const StoreModel &store, qint64 from, qint64 to, const QString &query, const QString &searchField,
                    QWidget *parent) -> TickedReserveGrid {
        auto *grid = new PurchaseReserveReportDataGrid(*shared, parent);
        ReserveReportFilters filters;
        filters.store = store;
        filters.from = from;
        filters.to = to;
        filters.query = query;
        filters.searchField = searchField;
        filters.loadAll = true;
        grid->build(filters);
        // The tick reader may be kept longer than the grid lives. QPointer turns null when the
        // grid is destroyed, so a late call gives an empty list instead of touching freed memory;
        // a grid without a data set gives the same.
        QPointer<PurchaseReserveReportDataGrid> guarded(grid);
        return {grid, [guarded]() -> QList<InvoiceModel> {
                    const ReserveReportDataSet *source = guarded ? guarded->dataSet() : nullptr;
                    return source ? source->tickedInvoices() : QList<InvoiceModel>();
                }};
    };
}

BulkSettleScreenFactory bulkSettleScreenFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    // No parent is passed here, so the caller has to take ownership of the page.
    return [shared](ReserveType reserveType, const QList<InvoiceModel> &invoices) -> QWidget * {
        return new ReservePaymentScreenInBulk(reserveType, invoices, *shared);
    };
}

ReserveReportFactory reserveReportScreenFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](bool purchase, const StoreModel &store, QWidget *parent) -> QWidget * {
        if (purchase)
            return new PurchaseReserveReportHome(store, *shared, parent);
        return new SalesReserveReportHome(store, *shared, parent);
    };
}

} // namespace pos
