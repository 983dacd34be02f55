#pragma once

// The grid of a store's lost stock: one row per lost batch without serial numbers, one row per lost serial number
// of any other, each with its "Move to Found" button. Serial rows can be ticked (several at once) for marking in
// bulk; a batch row is marked on its own.

#include "model/product_batch_model.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "widget/grid/paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"

#include <QHash>
#include <QItemSelectionModel>
#include <QList>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace pos {

class LostStockCheckboxCounterBloc;

// One ticked row: its SKU, its serial number (none for a batch row) and its batch, shared with the grid's rows (a
// select-all over thousands of rows copies no batch).
struct LostStockSelectionEntry
{
    QString sku;
    std::optional<QString> serialNumber;
    std::shared_ptr<const ProductBatchModel> productBatch;

    const ProductBatchModel &batch() const
    {
        static const ProductBatchModel none;
        return productBatch ? *productBatch : none;
    }
};

struct LostStockQuery
{
    StoreModel store;
    QString query;
    QString searchField = QStringLiteral("product");
};

class ProductBatchLostStockDataGridSource : public PagedGridSource
{
    Q_OBJECT
public:
    ProductBatchLostStockDataGridSource(const ScreenContext &context, std::function<void()> refresh,
                                        QList<ProductBatchModel> firstPage, LostStockQuery query,
                                        LostStockCheckboxCounterBloc *counter, QObject *parent = nullptr);

    static QList<GridColumn> gridColumns();
    QList<GridRow> buildPaginatedDataGridRows(const QList<ProductBatchModel> &batches);
    GridRow buildDataGridRow(const ProductBatchModel &batch, const std::optional<QString> &serialNumber,
                             const QString &sku) const;

    // The row's entry (by its SKU); an empty entry for a row it does not hold.
    LostStockSelectionEntry entry(int row) const;
    bool isSerialRow(int row) const;
    // Whether `row` is ticked, as the grid's selection says.
    bool isTicked(int row) const;
    void setSelectionModel(QItemSelectionModel *selection) { m_selection = selection; }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void activate(int row, const QString &key) override;

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;
    QVariant cellData(int row, int column, int role) const override;

private:
    struct Held
    {
        qsizetype batch = 0;
        std::optional<QString> serialNumber;
    };
    QCoro::Task<void> moveToFound(LostStockSelectionEntry entry);

    const ScreenContext *m_context = nullptr;
    std::function<void()> m_refresh;
    LostStockQuery m_query;
    LostStockCheckboxCounterBloc *m_counter;
    QList<std::shared_ptr<const ProductBatchModel>> m_batches;
    QHash<QString, Held> m_rows;
    QSet<QString> m_seenBatchIds;
    QPointer<QItemSelectionModel> m_selection;
    bool m_anyTicked = false;
};

// The grid's ticks: a change that would tick a batch row is refused whole, with a toast; unticking always goes.
class LostStockSelectionModel : public QItemSelectionModel
{
    Q_OBJECT
public:
    LostStockSelectionModel(ProductBatchLostStockDataGridSource *source, QObject *parent = nullptr);
    using QItemSelectionModel::select;
    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override;
    // Presses on a button or picture cell act on the cell, not on the ticks.
    void setIgnoring(bool ignoring) { m_ignoring = ignoring; }
    // From a press on the grid to its release: a drag asks again at every move, and is refused with one toast.
    void setDragging(bool dragging);

private:
    ProductBatchLostStockDataGridSource *m_source;
    bool m_ignoring = false;
    bool m_dragging = false;
    bool m_refusalShown = false;
};

class ProductBatchLostStockDataGridScreen : public PagedGridHolder
{
    Q_OBJECT
public:
    // Rows ticked and unticked by one change of the grid's ticks.
    using SelectRows = std::function<void(const QList<LostStockSelectionEntry> &ticked, const QStringList &unticked)>;

    ProductBatchLostStockDataGridScreen(const ScreenContext &context, QWidget *parent = nullptr);
    void build(const LostStockQuery &query, std::function<void()> refresh, SelectRows selectRows,
               LostStockCheckboxCounterBloc *counter);
    ProductBatchLostStockDataGridSource *source() const;
    LostStockSelectionModel *selection() const;
    // The select-all heading: unticks every ticked row, or ticks every serial row loaded so far.
    void toggleAll();
    // Where the changes of the ticks go (build sets it).
    void setSelectRows(SelectRows selectRows) { m_selectRows = std::move(selectRows); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attach();

    const ScreenContext *m_context = nullptr;
    SelectRows m_selectRows;
};

} // namespace pos
