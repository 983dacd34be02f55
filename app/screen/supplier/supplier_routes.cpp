/*
 * Connects the supplier screens to the router and supplies the list page for use outside a
 * terminal session. Each route gives whenSessionHolds the parts of the session it needs and a
 * function that builds the screen. The context is captured by address, so it must outlive the
 * router's handlers.
 */
#include "screen/supplier/supplier_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/supplier/supplier_dashboard_screen.h"
#include "screen/supplier/supplier_form_screens.h"
#include "screen/supplier/supplier_screen.h"
#include "widget/session/session_guard.h"

#include <QPointer>

namespace pos {

void addSupplierRoutes(AppRouter &router, const ScreenContext &context)
{
    providePage(context, pages::supplierListScreen, supplierListScreenFactory(context));
    const ScreenContext *shared = &context;
    router.setRoute(paths::supplierCreate, [shared](const RouteMatch &match) -> QWidget * {
        // Navigation without a text value gives an empty name, and the form then opens blank.
        const QString name = match.extra.toString();
        QPointer<AuthenticationProvider> session(shared->session);
        return whenSessionHolds(shared->session, sessionNeeds::storeAndTerminal,
                                [shared, session, name]() -> QWidget * {
                                    // The builder can run after the handler has returned, so the
                                    // session is tracked by a QPointer and tested here.
                                    if (!session)
                                        return nullptr;
                                    return new CreateSupplierScreen(*session->store(), name, *shared);
                                });
    });
    // The session's current supplier; the busy page while there is none.
    router.setRoute(paths::supplierDashboard, [shared](const RouteMatch &) -> QWidget * {
        QPointer<AuthenticationProvider> session(shared->session);
        // Names exactly the two parts dereferenced below. Staff member and terminal are passed on
        // as optionals, so the page can open without them.
        return whenSessionHolds(
            shared->session, sessionNeeds::supplier | sessionNeeds::store, [shared, session]() -> QWidget * {
                if (!session)
                    return nullptr;
                // Opened by route there is no list behind the page to reload, hence the empty
                // change callback.
                return new SupplierDashboardScreen(*session->supplier(), *session->store(), session->staff(),
                                                   session->terminal(), {}, false, *shared);
            });
    });
    router.setRoute(paths::supplierListing, [shared](const RouteMatch &) -> QWidget * {
        QPointer<AuthenticationProvider> session(shared->session);
        return whenSessionHolds(shared->session, sessionNeeds::storeAndTerminal, [shared, session]() -> QWidget * {
            if (!session)
                return nullptr;
            return new SupplierScreen(*session->store(), session->terminal(), session->staff(), *shared);
        });
    });
    // The Users menu's list of the store's suppliers: the same list, on a route whose rows offer no "Select".
    router.setRoute(paths::usersSuppliers, [shared](const RouteMatch &) -> QWidget * {
        QPointer<AuthenticationProvider> session(shared->session);
        return whenSessionHolds(shared->session, sessionNeeds::storeAndTerminal, [shared, session]() -> QWidget * {
            if (!session)
                return nullptr;
            // Built exactly as for the listing route; the difference comes from
            // SuppliersDataGridSource::isListingRoute, which compares the path. Here it is false,
            // so rows get a "Dashboard" column instead of "Select".
            return new SupplierScreen(*session->store(), session->terminal(), session->staff(), *shared);
        });
    });
}

// The caller supplies store and parent on each call; only the context's address is kept in the
// factory.
StorePageFactory supplierListScreenFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const StoreModel &store, QWidget *parent) -> QWidget * {
        return new SupplierScreen(store, std::nullopt, std::nullopt, *shared, parent);
    };
}

} // namespace pos
