/*
 * Makes the customer pages reachable in two ways: as factories placed in the screen context for
 * other modules, and as routes of the application router. A route's page is built inside
 * whenSessionHolds, from the store, terminal, staff member or customer the session has at that
 * moment. The factories skip the session and take the store from their caller. Both keep the
 * context by address.
 */
#include "screen/customer/customer_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/customer/customer_dashboard_screen.h"
#include "screen/customer/customer_form_screens.h"
#include "screen/customer/customer_screen.h"
#include "widget/session/session_guard.h"

#include <QPointer>

namespace pos {

void addCustomerRoutes(AppRouter &router, const ScreenContext &context)
{
    providePage(context, pages::customerListScreen, customerListScreenFactory(context));
    providePage(context, pages::createCustomerScreen, createCustomerScreenFactory(context));
    // The route lambdas run on navigation, long after this function has returned, so they capture
    // a pointer to the context. It has to live as long as the routes do.
    const ScreenContext *shared = &context;
    router.setRoute(paths::customerCreate, [shared](const RouteMatch &match) -> QWidget * {
        const QString firstName = match.extra.toString();
        // Turns null when the provider is destroyed, which the inner lambda checks before it reads
        // the session.
        QPointer<AuthenticationProvider> session(shared->session);
        return whenSessionHolds(shared->session, sessionNeeds::storeAndTerminal,
                                [shared, session, firstName]() -> QWidget * {
                                    if (!session)
                                        return nullptr;
                                    // The store is dereferenced without a check of its own; the
                                    // storeAndTerminal need passed above is what vouches for it.
                                    return new CreateCustomerScreen(*session->store(), firstName, *shared);
                                });
    });
    // The session's current customer; the busy page while there is none.
    router.setRoute(paths::customerDashboard, [shared](const RouteMatch &) -> QWidget * {
        QPointer<AuthenticationProvider> session(shared->session);
        return whenSessionHolds(
            shared->session, sessionNeeds::customer | sessionNeeds::store, [shared, session]() -> QWidget * {
                if (!session)
                    return nullptr;
                // Staff member and terminal are passed on as they are, since the needs name only
                // customer and store. The empty braces are the refresh callback: no list lies
                // underneath to reload.
                return new CustomerDashboardScreen(*session->customer(), *session->store(), session->staff(),
                                                   session->terminal(), {}, false, *shared);
            });
    });
    router.setRoute(paths::customerListing, [shared](const RouteMatch &) -> QWidget * {
        QPointer<AuthenticationProvider> session(shared->session);
        return whenSessionHolds(shared->session, sessionNeeds::storeAndTerminal, [shared, session]() -> QWidget * {
            if (!session)
                return nullptr;
            return new CustomerScreen(*session->store(), session->terminal(), session->staff(), *shared);
        });
    });
    // The Users menu's list of the store's customers: the same list, on a route whose rows offer no "Select".
    router.setRoute(paths::usersCustomers, [shared](const RouteMatch &) -> QWidget * {
        QPointer<AuthenticationProvider> session(shared->session);
        return whenSessionHolds(shared->session, sessionNeeds::storeAndTerminal, [shared, session]() -> QWidget * {
            if (!session)
                return nullptr;
            // The screen gets no flag for this. The grid source compares its route path with
            // paths::customerListing and leaves "Select" out on a different one.
            return new CustomerScreen(*session->store(), session->terminal(), session->staff(), *shared);
        });
    });
}

StorePageFactory customerListScreenFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const StoreModel &store, QWidget *parent) -> QWidget * {
        // The first none is the terminal, and its absence is what makes the row buttons offer
        // Delete.
        return new CustomerScreen(store, std::nullopt, std::nullopt, *shared, parent);
    };
}

NamedStorePageFactory createCustomerScreenFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const StoreModel &store, const QString &firstName, QWidget *parent) -> QWidget * {
        return new CreateCustomerScreen(store, firstName, *shared, parent);
    };
}

} // namespace pos
