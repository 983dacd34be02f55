/*
 * Opens the four invoice lists from which a return starts. Each route goes through addList() with
 * the session parts it needs and a function that makes the widget; when the route is opened, the
 * list is made once the session holds those parts. The making functions read the store and
 * terminal without a check, so every route has to ask for storeAndTerminal.
 */
#include "screen/invoice_return_table/invoice_return_table_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/invoice_return_table/invoice_list_for_return.h"
#include "widget/session/session_guard.h"

#include <QPointer>

namespace pos {

namespace {

// The list of `path`, made once the session holds what it needs.
void addList(AppRouter &router, const QString &path, unsigned needs, const ScreenContext &context,
             std::function<QWidget *(AuthenticationProvider &session, const ScreenContext &context)> make)
{
    // The handler runs after this function has returned, so it keeps a pointer to the context,
    // which must outlive the route.
    const ScreenContext *shared = &context;
    router.setRoute(path, [shared, needs, make](const RouteMatch &) -> QWidget * {
        // Read when the route is opened, not when it is set; the guarded pointer notices a session
        // that goes away during the wait.
        QPointer<AuthenticationProvider> session(shared->session);
        return whenSessionHolds(shared->session, needs, [shared, session, make]() -> QWidget * {
            if (!session)
                return nullptr;
            return make(*session, *shared);
        });
    });
}

} // namespace

void addInvoiceReturnTableRoutes(AppRouter &router, const ScreenContext &context)
{
    addList(router, paths::customerSalesList, sessionNeeds::storeAndTerminal | sessionNeeds::customer, context,
            [](AuthenticationProvider &session, const ScreenContext &shared) -> QWidget * {
                return new SalesInvoiceListForReturn(*session.store(), session.staff(), *session.terminal(),
                                                     session.customer(), false, shared);
            });
    // Walk-in sales have no customer: the session need not hold one, and the list gets none, with
    // the guest flag set instead.
    addList(router, paths::customerGuestSalesList, sessionNeeds::storeAndTerminal, context,
            [](AuthenticationProvider &session, const ScreenContext &shared) -> QWidget * {
                return new SalesInvoiceListForReturn(*session.store(), session.staff(), *session.terminal(),
                                                     std::nullopt, true, shared);
            });
    addList(router, paths::supplierPurchaseList, sessionNeeds::storeAndTerminal | sessionNeeds::supplier, context,
            [](AuthenticationProvider &session, const ScreenContext &shared) -> QWidget * {
                return new PurchaseInvoiceListForReturn(*session.store(), session.staff(), *session.terminal(),
                                                        session.supplier(), shared);
            });
    // No customer is asked for or passed on: the widget has no parameter for one.
    addList(router, paths::customerPurchaseList, sessionNeeds::storeAndTerminal, context,
            [](AuthenticationProvider &session, const ScreenContext &shared) -> QWidget * {
                return new CustomerPurchaseInvoiceListForReturn(*session.store(), session.staff(), *session.terminal(),
                                                                shared);
            });
}

} // namespace pos
