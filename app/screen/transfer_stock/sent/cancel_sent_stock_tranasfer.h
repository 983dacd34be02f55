#pragma once

#include "screen/transfer_stock/sent/sent_stock_bloc.h"
#include "screen/transfer_stock/stock_item_action_screen.h"

namespace pos {

// "/terminal/inventory/stock-transfer/sent-item-list-action": cancels some or all of the quantity of the ticked
// sent items.
class CancelSentStockTransfer : public StockItemActionScreen
{
    Q_OBJECT
public:
    CancelSentStockTransfer(SentStockBloc &bloc, const ScreenContext &context, QWidget *parent = nullptr)
        : StockItemActionScreen(StockItemAction::cancelSent, bloc, context, parent)
    {
        setObjectName(QStringLiteral("CancelSentStockTransfer"));
    }
};

} // namespace pos
