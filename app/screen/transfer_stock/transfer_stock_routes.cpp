/*
 * Connects the stock-transfer pages to the router. Opening a path runs a stored closure, which
 * passes the page's maker through the session guard and returns the resulting widget. Pages of one
 * flow work on the same bloc, so what one leaves in it is there for the next, as between the list
 * and the create page. The closures own the blocs jointly, while the screen context is borrowed.
 */
#include "screen/transfer_stock/transfer_stock_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/transfer_stock/create/create_stock_transfer.h"
#include "screen/transfer_stock/create/transfer_stock_bloc_provider.h"
#include "screen/transfer_stock/create/transfer_stock_home_screen.h"
#include "screen/transfer_stock/received/received_stock_bloc_provider.h"
#include "screen/transfer_stock/received/received_stock_transfer_actions_screen.h"
#include "screen/transfer_stock/received/stock_transfer_received_home.h"
#include "screen/transfer_stock/sent/cancel_sent_stock_tranasfer.h"
#include "screen/transfer_stock/sent/sent_stock_bloc_provider.h"
#include "screen/transfer_stock/sent/stock_transfer_sent_home.h"
#include "widget/session/session_guard.h"

#include <memory>

namespace pos {

namespace {

// The three blocs of the run, made once with the route table.
struct TransferBlocs
{
    TransferStockBloc transfer;
    SentStockBloc sent;
    ReceivedStockBloc received;
};

// Ties a bloc holder to the screen and returns that same screen, so a maker can build and wrap in
// one expression. The holder gets a plain pointer; the closures' shared pointer keeps the bloc
// alive.
template<typename Bloc>
QWidget *held(QWidget *screen, Bloc &bloc)
{
    new BlocHolder<Bloc>(&bloc, screen);
    return screen;
}

} // namespace

void addTransferStockRoutes(AppRouter &router, const ScreenContext &context)
{
    // The closures keep this address and read the context when a page opens, so the caller's
    // context must outlive the routes.
    const ScreenContext *shared = &context;
    const auto blocs = std::make_shared<TransferBlocs>();
    // The router reference is used during registration alone; the stored closure copies `shared`
    // and `make`, which would otherwise dangle after this function returns.
    const auto route = [&router, shared](const QString &path, std::function<QWidget *(const RouteMatch &)> make) {
        router.setRoute(path, [shared, make](const RouteMatch &match) -> QWidget * {
            // The makers dereference `session->store()` unchecked and rely on this guard to run
            // them once a store is held.
            return whenSessionHolds(shared->session, sessionNeeds::storeAndTerminal,
                                    [make, match] { return make(match); });
        });
    };
    route(paths::stockTransferList, [shared, blocs](const RouteMatch &) {
        return held(new TransferStockHomeScreen(*shared->session->store(), blocs->transfer, *shared), blocs->transfer);
    });
    route(paths::stockTransferCreate, [shared, blocs](const RouteMatch &) {
        return held(new CreateStockTransferScreen(blocs->transfer, *shared), blocs->transfer);
    });
    route(paths::stockTransferSent, [shared, blocs](const RouteMatch &) {
        return held(new StockTransferSentHome(*shared->session->store(), blocs->sent, *shared), blocs->sent);
    });
    route(paths::stockTransferSentItemList, [shared, blocs](const RouteMatch &match) {
        // A route opened without an extra yields id 0; an extra of 42 yields 42.
        const int transferId = match.extra.isValid() ? match.extra.toInt() : 0;
        return held(new StockTransferSentItemHome(*shared->session->store(), transferId, blocs->sent, *shared),
                    blocs->sent);
    });
    route(paths::stockTransferSentItemListAction, [shared, blocs](const RouteMatch &) {
        return held(new CancelSentStockTransfer(blocs->sent, *shared), blocs->sent);
    });
    route(paths::stockTransferReceived, [shared, blocs](const RouteMatch &) {
        return held(new StockTransferReceivedHome(*shared->session->store(), blocs->received, *shared),
                    blocs->received);
    });
    route(paths::stockTransferReceivedItemList, [shared, blocs](const RouteMatch &match) {
        const int transferId = match.extra.isValid() ? match.extra.toInt() : 0;
        return held(new StockTransferReceivedItemHome(*shared->session->store(), transferId, blocs->received, *shared),
                    blocs->received);
    });
    route(paths::stockTransferReceivedItemListAction, [shared, blocs](const RouteMatch &match) {
        // Without an extra the page opens with `isAccept` false.
        const bool isAccept = match.extra.isValid() && match.extra.toBool();
        return held(new ReceivedStockTransferActionsScreen(isAccept, blocs->received, *shared), blocs->received);
    });
}

} // namespace pos
