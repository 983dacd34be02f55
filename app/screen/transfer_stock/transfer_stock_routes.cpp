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

template<typename Bloc>
QWidget *held(QWidget *screen, Bloc &bloc)
{
    new BlocHolder<Bloc>(&bloc, screen);
    return screen;
}

} // namespace

void addTransferStockRoutes(AppRouter &router, const ScreenContext &context)
{
    const ScreenContext copy = context;
    const auto blocs = std::make_shared<TransferBlocs>();
    const auto route = [&router, copy](const QString &path, std::function<QWidget *(const RouteMatch &)> make) {
        router.setRoute(path, [copy, make](const RouteMatch &match) -> QWidget * {
            return whenSessionHolds(copy.session, sessionNeeds::storeAndTerminal,
                                    [make, match] { return make(match); });
        });
    };
    route(paths::stockTransferList, [copy, blocs](const RouteMatch &) {
        return held(new TransferStockHomeScreen(*copy.session->store(), blocs->transfer, copy), blocs->transfer);
    });
    route(paths::stockTransferCreate, [copy, blocs](const RouteMatch &) {
        return held(new CreateStockTransferScreen(blocs->transfer, copy), blocs->transfer);
    });
    route(paths::stockTransferSent, [copy, blocs](const RouteMatch &) {
        return held(new StockTransferSentHome(*copy.session->store(), blocs->sent, copy), blocs->sent);
    });
    route(paths::stockTransferSentItemList, [copy, blocs](const RouteMatch &match) {
        const int transferId = match.extra.isValid() ? match.extra.toInt() : 0;
        return held(new StockTransferSentItemHome(*copy.session->store(), transferId, blocs->sent, copy), blocs->sent);
    });
    route(paths::stockTransferSentItemListAction, [copy, blocs](const RouteMatch &) {
        return held(new CancelSentStockTransfer(blocs->sent, copy), blocs->sent);
    });
    route(paths::stockTransferReceived, [copy, blocs](const RouteMatch &) {
        return held(new StockTransferReceivedHome(*copy.session->store(), blocs->received, copy), blocs->received);
    });
    route(paths::stockTransferReceivedItemList, [copy, blocs](const RouteMatch &match) {
        const int transferId = match.extra.isValid() ? match.extra.toInt() : 0;
        return held(new StockTransferReceivedItemHome(*copy.session->store(), transferId, blocs->received, copy),
                    blocs->received);
    });
    route(paths::stockTransferReceivedItemListAction, [copy, blocs](const RouteMatch &match) {
        const bool isAccept = match.extra.isValid() && match.extra.toBool();
        return held(new ReceivedStockTransferActionsScreen(isAccept, blocs->received, copy), blocs->received);
    });
}

} // namespace pos
