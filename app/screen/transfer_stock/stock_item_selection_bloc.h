#pragma once

// The ticked items of transfers and the quantity typed for each, as the sent and the received item lists share
// them: the item's id keys both maps. Lives for the application run; the screens only read and change it.

#include "model/stock_transfer/stock_transfer_item_model.h"
#include "screen/transfer_stock/transfer_quantity.h"
#include "util/value_stream.h"

#include <QList>
#include <QString>

namespace pos {

using StockItemSelection = OrderedMap<QString, StockTransferItemModel>;

class StockItemSelectionBloc
{
public:
    StockItemSelectionBloc() = default;
    StockItemSelectionBloc(const StockItemSelectionBloc &) = delete;
    StockItemSelectionBloc &operator=(const StockItemSelectionBloc &) = delete;
    virtual ~StockItemSelectionBloc() = default;

    ValueStreamView<StockItemSelection> selectedStocks() const { return m_selectedStocks.view(); }
    ValueStreamView<TransferQuantityMap> skuAndQtyController() const { return m_quantities.view(); }

    // Ticks an item; one already ticked stays as it is. Its quantity starts at 1, bounded by what is left on
    // transfer now (an entry kept from an earlier tick takes the item's current bound).
    void addToList(const QString &id, const StockTransferItemModel &item);
    // Ticks several at once, as addToList for each in turn, publishing each map once.
    void addAllToList(const QList<StockTransferItemModel> &items);
    void removeFromList(const QString &id);
    void removeSkuAndQtyInController(const QString &id);
    // An entry held gets the quantity's text (empty for 0) and keeps its bound; a new one starts at "1".
    void changeQtyInController(int quantity, const QString &id, const StockTransferItemModel &item);
    // Unticks everything; the quantity entries stay.
    void clearSelectedStock();

private:
    // Adds without publishing; false when already ticked.
    bool tick(const QString &id, const StockTransferItemModel &item);

    StockItemSelection m_selected;
    TransferQuantityMap m_entries;
    ValueStream<StockItemSelection> m_selectedStocks;
    ValueStream<TransferQuantityMap> m_quantities;
};

} // namespace pos
