/*
 * Connects the transaction history screens to the rest of the app: four page factories are
 * provided through the context, and one router path opens the session's own store. The factories
 * take the store from their caller, while the route reads it from the session at each visit. All
 * of them keep a pointer to the same context, so it has to outlive every page they may still
 * create.
 */
#include "screen/transaction_history/transaction_history_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "route/shell_loading_page.h"
#include "screen/transaction_history/buyback_extend.h"
#include "screen/transaction_history/transaction_history_home_screen.h"
#include "screen/transaction_history/transaction_history_logs_screen.h"
#include "widget/session/session_guard.h"

#include <QPointer>

namespace pos {

void addTransactionHistoryRoutes(AppRouter &router, const ScreenContext &context)
{
    providePage(context, pages::transactionHistoryScreen, transactionHistoryScreenFactory(context));
    providePage(context, pages::buyBackExtendHistory, buybackExtendHistoryScreenFactory(context));
    providePage(context, pages::partyTransactionHistory, partyTransactionHistoryFactory(context));
    providePage(context, pages::partyTransactionLogs, partyTransactionLogsFactory(context));
    const ScreenContext *shared = &context;
    // A QPointer turns null if the session object is destroyed, where a plain pointer would dangle
    // in the stored route.
    QPointer<AuthenticationProvider> session(context.session);
    router.setRoute(paths::reportsInvoicesTransactions, [shared, session](const RouteMatch &) -> QWidget * {
        // Has to come before the store is dereferenced below, as the session may have none at the
        // time of the visit.
        if (sessionLacks(session, sessionNeeds::storeAndTerminal))
            return buildShellLoadingPage();
        return new TransactionHistoryHomeScreen(*session->store(), *shared, std::nullopt, std::nullopt, std::nullopt,
                                                true);
    });
}

StorePageFactory transactionHistoryScreenFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const StoreModel &store, QWidget *parent) -> QWidget * {
        return new TransactionHistoryHomeScreen(store, *shared, std::nullopt, std::nullopt, std::nullopt, false,
                                                parent);
    };
}

StorePageFactory buybackExtendHistoryScreenFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const StoreModel &store, QWidget *parent) -> QWidget * {
        return new BuyBackExtendTransactionHistoryHomeScreen(store, *shared, parent);
    };
}

PartyTransactionHistoryFactory partyTransactionHistoryFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    // The party pointers are copied into optionals during the call, so the caller's records need
    // not outlive it. A null pointer means no preset for that party.
    return [shared](const StoreModel &store, int typeIndex, const CustomerModel *customer,
                    const SupplierModel *supplier) -> QWidget * {
        return new TransactionHistoryHomeScreen(
            store, *shared, typeIndex, customer ? std::optional<CustomerModel>(*customer) : std::nullopt,
            supplier ? std::optional<SupplierModel>(*supplier) : std::nullopt, true);
    };
}

PartyTransactionLogsFactory partyTransactionLogsFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const StoreModel &store, qint64 from, qint64 to, const CustomerModel *customer,
                    const SupplierModel *supplier, QWidget *parent) -> QWidget * {
        TransactionHistoryFilters filters;
        filters.store = store;
        filters.from = from;
        filters.to = to;
        filters.type = QStringLiteral("all");
        // Replaces the struct's default of "id", as this grid has no search.
        filters.searchField = QString();
        // The id narrows the request, while the whole record is kept so that a blacklisted party's
        // return action can be left out. With neither party given, the grid covers the whole store
        // for the period.
        if (customer) {
            filters.customerId = customer->id;
            filters.customer = *customer;
        }
        if (supplier) {
            filters.supplierId = supplier->id;
            filters.supplier = *supplier;
        }
        filters.compact = true;
        return new TransactionHistoryLogsScreen(std::move(filters), *shared, parent);
    };
}

} // namespace pos
