/*
 * Registers the report home page and the routes for invoice reports, buyback extensions and
 * reserves. Each route's builder runs when the route is opened and checks the session first: if
 * something it needs is lacking, it returns the loading page, and only otherwise does it
 * dereference the store or staff.
 */
#include "screen/report/report_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/pages/invoice_reports_pages.h"
#include "route/route_paths.h"
#include "route/shell_loading_page.h"
#include "screen/report/report_screens.h"
#include "widget/openers/screen_openers.h"
#include "widget/session/session_guard.h"

#include <QPointer>
#include <QVBoxLayout>

namespace pos {

void addReportRoutes(AppRouter &router, const ScreenContext &context)
{
    providePage(context, pages::reportHomeScreen, reportHomeScreenFactory(context));
    // The builders keep this pointer, not a copy, so the context must outlive the routes and the
    // factory.
    const ScreenContext *shared = &context;
    // Reads as null once the provider is destroyed, where a raw pointer would dangle.
    QPointer<AuthenticationProvider> session(context.session);
    const unsigned needs = sessionNeeds::storeAndTerminal;
    router.setRoute(paths::reportsInvoices, [shared, session, needs](const RouteMatch &) -> QWidget * {
        if (sessionLacks(session, needs))
            return buildShellLoadingPage();
        return new InvoiceReportSelectorScreen(*shared);
    });
    router.setRoute(paths::reportsInvoicesView, [shared, session, needs](const RouteMatch &match) -> QWidget * {
        if (sessionLacks(session, needs))
            return buildShellLoadingPage();
        // Without a type the tiles again.
        if (!match.extra.canConvert<InvoiceType>() || !findPage(*shared, pages::invoiceReportScreen) ||
            !*findPage(*shared, pages::invoiceReportScreen))
            return new InvoiceReportSelectorScreen(*shared);
        // The page is looked up on opening, not at registration, so it may be provided after this
        // function has run. Staff is passed on undereferenced, which is why this route asks only
        // for store and terminal.
        return (*findPage(*shared, pages::invoiceReportScreen))(match.extra.value<InvoiceType>(), *session->store(),
                                                                session->staff(), session->terminal(), true, true,
                                                                nullptr);
    });
    router.setRoute(paths::reportsInvoicesBuybackExtend, [shared, session, needs](const RouteMatch &) -> QWidget * {
        if (sessionLacks(session, needs))
            return buildShellLoadingPage();
        return buyBackExtendHistoryPage(*shared, *session->store());
    });
    router.setRoute(paths::reportsReserves, [shared, session](const RouteMatch &) -> QWidget * {
        // Staff is required in addition because the line below dereferences it.
        if (sessionLacks(session, sessionNeeds::storeAndTerminal | sessionNeeds::staff))
            return buildShellLoadingPage();
        return new ReservesReportsHomeScreen(*session->store(), *session->staff(), session->terminal(), *shared);
    });
}

StorePageFactory reportHomeScreenFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const StoreModel &store, QWidget *parent) -> QWidget * {
        return new ReportHomeScreen(store, *shared, parent);
    };
}

} // namespace pos
