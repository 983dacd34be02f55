/*
 * Ties the shared transfer list, item list, id button and tick box classes to the sent side. The
 * constructors forward their arguments, adding TransferSide::sent where the base asks for a side,
 * and the two screens also set an object name. Behaviour lives in the base classes, so a change
 * meant for one side alone needs an override here. The selection is shared by passing the same
 * bloc object to the screens and to the sources, buttons and tick boxes.
 */
#pragma once

// The transfers this store sent and the items of one of them, ticked for cancelling.

#include "screen/transfer_stock/sent/sent_stock_bloc.h"
#include "screen/transfer_stock/transfer_lists.h"

namespace pos {

namespace sent {

// The rows of the sent transfers.
class Source : public TransferListSource
{
    Q_OBJECT
public:
    Source(TransferListQuery query, StockItemSelectionBloc &bloc, const ScreenContext &context,
           QList<StockTransferModel> firstPage, QObject *parent = nullptr)
        : TransferListSource(TransferSide::sent, std::move(query), bloc, context, std::move(firstPage), parent)
    {
    }
};

namespace items {

// The rows of a sent transfer's items.
class Source : public TransferItemSource
{
    Q_OBJECT
public:
    // Differs from sent::Source in its item query and item models; the nested namespace keeps the
    // two equal class names apart.
    Source(TransferItemQuery query, StockItemSelectionBloc &bloc, const ScreenContext &context,
           QList<StockTransferItemModel> firstPage, QObject *parent = nullptr)
        : TransferItemSource(TransferSide::sent, std::move(query), bloc, context, std::move(firstPage), parent)
    {
    }
};

} // namespace items
} // namespace sent

class SentTransferIdButton : public TransferIdButton
{
    Q_OBJECT
public:
    SentTransferIdButton(int transferId, StockItemSelectionBloc &bloc, const ScreenContext &context,
                         QWidget *parent = nullptr)
        : TransferIdButton(TransferSide::sent, transferId, bloc, context, parent)
    {
    }
};

class SentStockTableCheckbox : public StockItemTickBox
{
    Q_OBJECT
public:
    // No TransferSide is passed on: the tick box knows its side only through the bloc it is given.
    SentStockTableCheckbox(StockTransferItemModel item, StockItemSelectionBloc &bloc, QWidget *parent = nullptr)
        : StockItemTickBox(std::move(item), bloc, parent)
    {
    }
};

// "/terminal/inventory/stock-transfer/sent".
class StockTransferSentHome : public TransferListScreen
{
    Q_OBJECT
public:
    // Asks for a SentStockBloc, not the shared base, so a plain StockItemSelectionBloc reference
    // does not compile here.
    StockTransferSentHome(StoreModel store, SentStockBloc &bloc, const ScreenContext &context,
                          QWidget *parent = nullptr)
        : TransferListScreen(TransferSide::sent, std::move(store), bloc, context, parent)
    {
        setObjectName(QStringLiteral("StockTransferSentHome"));
    }
};

// "/terminal/inventory/stock-transfer/sent-item-list": the items of one sent transfer.
class StockTransferSentItemHome : public TransferItemListScreen
{
    Q_OBJECT
public:
    // Takes the same bloc type as the transfer list, so one selection can serve both screens.
    StockTransferSentItemHome(StoreModel store, int transferId, SentStockBloc &bloc, const ScreenContext &context,
                              QWidget *parent = nullptr)
        : TransferItemListScreen(TransferSide::sent, std::move(store), transferId, bloc, context, parent)
    {
        setObjectName(QStringLiteral("StockTransferSentItemHome"));
    }
};

} // namespace pos
