/*
 * Ties the shared transfer list, item list, id button and tick box classes to the received side.
 * Nothing here overrides a method: the constructors forward their arguments and add
 * TransferSide::received where the base asks for a side. The screens ask for a ReceivedStockBloc,
 * while the row sources, button and tick box accept the base StockItemSelectionBloc. Ticks
 * therefore reach the screen's selection only if one and the same bloc object is passed to them.
 */
#pragma once

// The transfers this store received and the items of one of them, ticked for accepting or cancelling.

#include "screen/transfer_stock/received/received_stock_bloc.h"
#include "screen/transfer_stock/transfer_lists.h"

namespace pos {

namespace received {

// The rows of the transfers this store received.
class Source : public TransferListSource
{
    Q_OBJECT
public:
    // The query and the first page are taken by value and moved on, so a caller can hand over
    // temporaries; bloc and context are passed as references.
    Source(TransferListQuery query, StockItemSelectionBloc &bloc, const ScreenContext &context,
           QList<StockTransferModel> firstPage, QObject *parent = nullptr)
        : TransferListSource(TransferSide::received, std::move(query), bloc, context, std::move(firstPage), parent)
    {
    }
};

namespace items {

// The rows of a received transfer's items.
class Source : public TransferItemSource
{
    Q_OBJECT
public:
    // Nested in items so that it can share the name Source with the transfer rows: inside this
    // namespace a plain Source means the item rows.
    Source(TransferItemQuery query, StockItemSelectionBloc &bloc, const ScreenContext &context,
           QList<StockTransferItemModel> firstPage, QObject *parent = nullptr)
        : TransferItemSource(TransferSide::received, std::move(query), bloc, context, std::move(firstPage), parent)
    {
    }
};

} // namespace items
} // namespace received

class ReceivedTransferIdButton : public TransferIdButton
{
    Q_OBJECT
public:
    ReceivedTransferIdButton(int transferId, StockItemSelectionBloc &bloc, const ScreenContext &context,
                             QWidget *parent = nullptr)
        : TransferIdButton(TransferSide::received, transferId, bloc, context, parent)
    {
    }
};

class ReceivedStockTableCheckBox : public StockItemTickBox
{
    Q_OBJECT
public:
    // The base takes no side here, so it is the bloc passed in that decides which selection a tick
    // changes.
    ReceivedStockTableCheckBox(StockTransferItemModel item, StockItemSelectionBloc &bloc, QWidget *parent = nullptr)
        : StockItemTickBox(std::move(item), bloc, parent)
    {
    }
};

// "/terminal/inventory/stock-transfer/received".
class StockTransferReceivedHome : public TransferListScreen
{
    Q_OBJECT
public:
    StockTransferReceivedHome(StoreModel store, ReceivedStockBloc &bloc, const ScreenContext &context,
                              QWidget *parent = nullptr)
        : TransferListScreen(TransferSide::received, std::move(store), bloc, context, parent)
    {
        setObjectName(QStringLiteral("StockTransferReceivedHome"));
    }
};

// "/terminal/inventory/stock-transfer/received-item-list": the items of one received transfer.
class StockTransferReceivedItemHome : public TransferItemListScreen
{
    Q_OBJECT
public:
    // The transfer is chosen by transferId alone; the constructor receives no transfer model.
    StockTransferReceivedItemHome(StoreModel store, int transferId, ReceivedStockBloc &bloc,
                                  const ScreenContext &context, QWidget *parent = nullptr)
        : TransferItemListScreen(TransferSide::received, std::move(store), transferId, bloc, context, parent)
    {
        setObjectName(QStringLiteral("StockTransferReceivedItemHome"));
    }
};

} // namespace pos
