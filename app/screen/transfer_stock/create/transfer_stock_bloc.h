#pragma once

// A new outgoing transfer: the destination store, the batches (or single serial-numbered units) ticked in the
// batch picker, keyed by their SKU, and the quantity typed for each. Lives for the application run: leaving the
// screens keeps all of it until a screen clears it.

#include "model/product_batch_model.h"
#include "model/store.h"
#include "screen/transfer_stock/transfer_quantity.h"
#include "util/value_stream.h"

#include <QList>
#include <QString>

#include <utility>

namespace pos {

using ProductBatchSelection = OrderedMap<QString, ProductBatchModel>;

class TransferStockBloc
{
public:
    TransferStockBloc() = default;
    TransferStockBloc(const TransferStockBloc &) = delete;
    TransferStockBloc &operator=(const TransferStockBloc &) = delete;

    ValueStreamView<StoreModel> store() const { return m_store.view(); }
    ValueStreamView<ProductBatchSelection> selectedProductBatchList() const { return m_selectedStream.view(); }
    ValueStreamView<TransferQuantityMap> skuAndQtyController() const { return m_quantityStream.view(); }

    void changeStore(StoreModel store);
    // Ticks a row; a SKU already ticked stays as it is, its quantity as typed. A new row's quantity starts at 1,
    // bounded by what the row offers: 1 for a serial-numbered unit, the batch's stock for a whole batch.
    void addToList(const ProductBatchModel &batch, const QString &sku);
    // Ticks several rows at once, as addToList for each in turn, publishing each map once.
    void addAllToList(const QList<std::pair<QString, ProductBatchModel>> &rows);
    void removeFromList(const QString &sku);
    void removeSkuAndQtyInController(const QString &sku);
    // An entry held gets the quantity's text (empty for 0) and keeps its bound; a new one starts at "1".
    void changeQtyInController(const ProductBatchModel &batch, int quantity, const QString &sku);
    // Unticks everything and drops the quantities; the destination stays.
    void clearSelectedProductBatchMap();

    // Whether `sku` names one serial-numbered unit of `batch` (its batch number followed by "SN" and a position).
    static bool isUnitSku(const ProductBatchModel &batch, const QString &sku);

private:
    bool tick(const ProductBatchModel &batch, const QString &sku);
    static TransferQuantityEntry newEntry(const ProductBatchModel &batch, const QString &sku);

    ProductBatchSelection m_selected;
    TransferQuantityMap m_entries;
    ValueStream<StoreModel> m_store;
    ValueStream<ProductBatchSelection> m_selectedStream;
    ValueStream<TransferQuantityMap> m_quantityStream;
};

} // namespace pos
