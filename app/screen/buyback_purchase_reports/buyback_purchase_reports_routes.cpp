/*
 * Connects the buyback report screens to the rest of the program in two ways: page factories put
 * in the registry, and the reports route set on the router. The factories get their store and
 * other models from whoever opens the page, while the route takes its store from the session and
 * so waits behind the session guard. Apart from the cancel dialog's factory, the callbacks hold a
 * pointer to the shared context and read it when a page is made.
 */
#include "screen/buyback_purchase_reports/buyback_purchase_reports_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/buyback_purchase_reports/buyback_purchase_cancel_alert_dialog.h"
#include "screen/buyback_purchase_reports/buyback_purchase_detailed_view.h"
#include "screen/buyback_purchase_reports/buyback_reports_admin_dashboard.h"
#include "widget/session/session_guard.h"

#include <QPointer>

namespace pos {

// The route's callback keeps the address of `context`, so it must live as long as the router can
// call it.
void addBuybackPurchaseReportsRoutes(AppRouter &router, const ScreenContext &context)
{
    providePage(context, pages::buybackReportsScreen, buybackReportsScreenFactory(context));
    providePage(context, pages::buyBackPurchaseView, buybackPurchaseInvoiceViewFactory(context));
    providePage(context, pages::buyBackPurchaseCancelDialog, buybackPurchaseCancelDialogFactory(context));
    const ScreenContext *shared = &context;
    router.setRoute(paths::reportsBuyback, [shared](const RouteMatch &) -> QWidget * {
        // Guarded, because the inner builder may run later than the route match, when the session
        // could be gone.
        QPointer<AuthenticationProvider> session(shared->session);
        return whenSessionHolds(shared->session, sessionNeeds::storeAndTerminal, [shared, session]() -> QWidget * {
            if (!session)
                return nullptr;
            // The store is dereferenced without a test here; that rests on the storeAndTerminal
            // need asked of the guard above.
            return new BuyBackAdminDashboardScreen(*session->store(), *shared);
        });
    });
}

StorePageFactory buybackReportsScreenFactory(const ScreenContext &context)
{
    // The context is read when the page is made: other modules give their pages after this.
    const ScreenContext *shared = &context;
    return [shared](const StoreModel &store, QWidget *parent) -> QWidget * {
        return new BuyBackAdminDashboardScreen(store, *shared, parent);
    };
}

BuyBackPurchaseViewFactory buybackPurchaseInvoiceViewFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const InvoiceModel &invoice, const SalesModelAPI &bundle,
                    const std::optional<TerminalModel> &terminal, const StoreModel &store) -> QWidget * {
        // An opener without the document hands an empty one: the page then fetches it when it needs it.
        std::optional<SalesModelAPI> document;
        // An empty invoice id marks the empty document; it becomes nullopt, which is what makes
        // reprintLabel fetch.
        if (!bundle.invoice.id.isEmpty())
            document = bundle;
        return new BuyBackPurchaseReportDetailedViewScreen(invoice, std::move(document), terminal, store, *shared);
    };
}

// The context goes unused: the dialog works from its four models alone, so the callback captures
// nothing.
BuyBackPurchaseCancelDialogFactory buybackPurchaseCancelDialogFactory(const ScreenContext &)
{
    return [](const StoreModel &store, const TerminalModel &terminal, const InvoiceModel &invoice,
              const StaffModel &staff, QWidget *parent) -> QWidget * {
        // The braces fill BuyBackPurchaseCancelInputs by position, so this order must follow the
        // struct's fields.
        return new BuyBackPurchaseCancelAlertDialog({store, terminal, invoice, staff}, parent);
    };
}

} // namespace pos
