/*
 * Keeps the ticked items and their quantity entries in two maps and publishes copies of intent
 * through two streams: methods change a private map first, then add it to its stream. Ticking
 * touches both maps, while clearing touches the selection alone, so an entry can outlast its tick.
 */
#include "screen/transfer_stock/stock_item_selection_bloc.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStockSelection, "pos.transfer.selection")

namespace pos {

bool StockItemSelectionBloc::tick(const QString &id, const StockTransferItemModel &item)
{
    if (m_selected.contains(id)) {
        qCDebug(lcStockSelection).noquote() << id + QStringLiteral(" already selected");
        return false;
    }
    m_selected.insert(id, item);
    // An entry that outlived its tick starts afresh: one holding "3" of 5 becomes "1" of 2 if 2
    // are left now.
    if (TransferQuantityEntry *held = m_entries.find(id)) {
        held->controller = QStringLiteral("1");
        held->availableQty = item.quantityToTransfer;
    } else {
        m_entries.insert(id, TransferQuantityEntry{QStringLiteral("1"), item.quantityToTransfer});
    }
    return true;
}

void StockItemSelectionBloc::addToList(const QString &id, const StockTransferItemModel &item)
{
    if (!tick(id, item))
        return;
    m_selectedStocks.add(m_selected);
    m_quantities.add(m_entries);
}

void StockItemSelectionBloc::addAllToList(const QList<StockTransferItemModel> &items)
{
    bool changed = false;
    for (const StockTransferItemModel &item : items)
        changed = tick(item.id, item) || changed;
    if (!changed)
        return;
    m_selectedStocks.add(m_selected);
    m_quantities.add(m_entries);
}

void StockItemSelectionBloc::removeFromList(const QString &id)
{
    // The selection is published before the entry goes, so listeners briefly see an entry without
    // a ticked item, never a ticked item robbed of its entry.
    m_selected.remove(id);
    m_selectedStocks.add(m_selected);
    removeSkuAndQtyInController(id);
}

void StockItemSelectionBloc::removeSkuAndQtyInController(const QString &id)
{
    m_entries.remove(id);
    m_quantities.add(m_entries);
}

void StockItemSelectionBloc::changeQtyInController(int quantity, const QString &id, const StockTransferItemModel &item)
{
    // With an entry held, quantity 4 becomes its text; without one, the quantity passed in is not
    // used.
    if (TransferQuantityEntry *held = m_entries.find(id))
        held->controller = quantityText(quantity);
    else
        m_entries.insert(id, TransferQuantityEntry{QStringLiteral("1"), item.quantityToTransfer});
    m_quantities.add(m_entries);
}

void StockItemSelectionBloc::clearSelectedStock()
{
    m_selected.clear();
    m_selectedStocks.add(m_selected);
}

} // namespace pos
