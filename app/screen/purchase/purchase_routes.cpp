/*
 * Registers the supplier's create-purchase and settle-due routes. Each handler gives
 * whenSessionHolds a callback that makes the page, so no screen is built before the session has
 * its store and terminal.
 */
#include "screen/purchase/purchase_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/purchase/purchase_home_screen.h"
#include "screen/purchase/unpaid_supplier_invoices_screen.h"
#include "widget/session/session_guard.h"

#include <QPointer>

namespace pos {

void addPurchaseRoutes(AppRouter &router, const ScreenContext &context)
{
    // The handlers keep this address, not a copy, so the context must outlive them.
    const ScreenContext *shared = &context;
    router.setRoute(paths::supplierCreatePurchase, [shared](const RouteMatch &) -> QWidget * {
        // The page may be made later than the visit, and QPointer turns null if the session is
        // destroyed meanwhile.
        QPointer<AuthenticationProvider> session(shared->session);
        // The store and the terminal suffice: the billing column reads the staff member at the moment of use.
        return whenSessionHolds(shared->session, sessionNeeds::storeAndTerminal, [shared, session]() -> QWidget * {
            // Checked when the page is made, because the screen needs the cart owner.
            if (!session || !shared->cartBloc)
                return nullptr;
            // A session without a staff member gives a default StaffModel; store and terminal are
            // dereferenced on the strength of the guard above.
            return new PurchaseHomeScreen(*session->store(), session->staff().value_or(StaffModel()),
                                          *session->terminal(), *shared);
        });
    });
    router.setRoute(paths::supplierSettleDue, [shared](const RouteMatch &) -> QWidget * {
        return whenSessionHolds(shared->session, sessionNeeds::storeAndTerminal,
                                [shared] { return new UnpaidSupplierInvoicesScreen(*shared); });
    });
}

} // namespace pos
