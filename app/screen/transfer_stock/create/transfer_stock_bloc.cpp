/*
 * Keeps two maps under the same SKU keys, the ticked batches and their quantity entries, and sends
 * whole maps to listeners after a change. tick() alters both maps but publishes nothing, so the
 * calls that add rows publish afterwards, and only if something was new. The selection goes out
 * before the quantities, so a listener to the first may still see the older quantities on the
 * second.
 */
#include "screen/transfer_stock/create/transfer_stock_bloc.h"

#include "model/whole_number.h"

#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcTransferStock, "pos.transfer.create")

namespace pos {

void TransferStockBloc::changeStore(StoreModel store)
{
    m_store.add(std::move(store));
}

bool TransferStockBloc::isUnitSku(const ProductBatchModel &batch, const QString &sku)
{
    // Matching ignores case, and only digits may follow the last match. For batch 12, "12SN3" is a
    // unit; "12SN" and "12SN3A" are not.
    const QString upper = sku.toUpper();
    const QString number = QString::number(batch.batchId) + QStringLiteral("SN");
    const qsizetype at = upper.lastIndexOf(number);
    if (at < 0)
        return false;
    const QString position = upper.mid(at + number.size());
    if (position.isEmpty())
        return false;
    for (const QChar c : position) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

TransferQuantityEntry TransferStockBloc::newEntry(const ProductBatchModel &batch, const QString &sku)
{
    if (isUnitSku(batch, sku))
        return {QStringLiteral("1"), 1};
    // The bound is whole pieces: a stock of 2.7 gives 2, zero or less gives 0, while the text
    // still starts at "1".
    const double available = batch.getAvailableToSale().toDouble();
    return {QStringLiteral("1"), available > 0 ? wholeIntOf(std::floor(available)) : 0};
}

bool TransferStockBloc::tick(const ProductBatchModel &batch, const QString &sku)
{
    if (m_selected.contains(sku)) {
        qCDebug(lcTransferStock).noquote() << sku + QStringLiteral(" already selected");
        return false;
    }
    m_selected.insert(sku, batch);
    m_entries.insert(sku, newEntry(batch, sku));
    return true;
}

void TransferStockBloc::addToList(const ProductBatchModel &batch, const QString &sku)
{
    if (!tick(batch, sku))
        return;
    m_selectedStream.add(m_selected);
    m_quantityStream.add(m_entries);
}

void TransferStockBloc::addAllToList(const QList<std::pair<QString, ProductBatchModel>> &rows)
{
    bool changed = false;
    m_selected.reserve(m_selected.size() + rows.size());
    m_entries.reserve(m_entries.size() + rows.size());
    // tick() stands left of || so that it runs for each row; the other way round, the first new
    // row would stop the rest from being ticked.
    for (const auto &[sku, batch] : rows)
        changed = tick(batch, sku) || changed;
    if (!changed)
        return;
    m_selectedStream.add(m_selected);
    m_quantityStream.add(m_entries);
}

void TransferStockBloc::removeFromList(const QString &sku)
{
    m_selected.remove(sku);
    m_selectedStream.add(m_selected);
    removeSkuAndQtyInController(sku);
}

void TransferStockBloc::removeSkuAndQtyInController(const QString &sku)
{
    m_entries.remove(sku);
    m_quantityStream.add(m_entries);
}

void TransferStockBloc::changeQtyInController(const ProductBatchModel &batch, int quantity, const QString &sku)
{
    if (TransferQuantityEntry *held = m_entries.find(sku))
        held->controller = quantityText(quantity);
    else
        m_entries.insert(sku, newEntry(batch, sku));
    m_quantityStream.add(m_entries);
}

void TransferStockBloc::clearSelectedProductBatchMap()
{
    m_selected.clear();
    m_entries.clear();
    m_selectedStream.add(m_selected);
    m_quantityStream.add(m_entries);
}

} // namespace pos
