/*
 * Fits the shared item action screen to received transfers: a flag chosen at construction picks
 * the action, and the base class does the rest.
 */
#pragma once

#include "screen/transfer_stock/received/received_stock_bloc.h"
#include "screen/transfer_stock/stock_item_action_screen.h"

namespace pos {

// "/terminal/inventory/stock-transfer/received-item-list-action": accepts (`isAccept`) or cancels the ticked
// received items.
class ReceivedStockTransferActionsScreen : public StockItemActionScreen
{
    Q_OBJECT
public:
    ReceivedStockTransferActionsScreen(bool isAccept, ReceivedStockBloc &bloc, const ScreenContext &context,
                                       QWidget *parent = nullptr)
        : StockItemActionScreen(isAccept ? StockItemAction::acceptReceived : StockItemAction::cancelReceived, bloc,
                                context, parent)
    {
        // The name is the same for accepting and cancelling, so it cannot tell the two apart.
        setObjectName(QStringLiteral("ReceivedStockTransferActionsScreen"));
    }
};

} // namespace pos
