#pragma once

// The batch picker, the first step of sending stock: the store's in-stock batches, one row per batch or, for a
// batch with serial numbers, one row per available unit, each under its SKU. Ticked rows go to the
// TransferStockBloc; "Proceed transfer" opens the create screen.

#include "model/product_batch_model.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "screen/transfer_stock/create/transfer_stock_bloc.h"
#include "screen/transfer_stock/transfer_grid.h"
#include "widget/grid/paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"

#include <QCheckBox>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

class QComboBox;

namespace pos {

class BarcodeKeyboardListener;
class CountBadgeButton;
class SuggestionField;

// What the batch list is asked for.
struct ProductBatchQuery
{
    StoreModel store;
    QString query;
    QString orderBy = QStringLiteral("name");
    QString sortBy = QStringLiteral("asc");
};

// Why a batch cannot be ticked singly: no barcode, or nothing to send; none when it can.
std::optional<QString> transferTickRefusal(const ProductBatchModel &batch);

namespace create {

// One picker row: its SKU, the batch and, for a unit, its serial number.
struct PickerRow
{
    QString sku;
    qsizetype batch = 0;
    QString serialNumber;
};

class Source : public PagedGridSource
{
    Q_OBJECT
public:
    Source(ProductBatchQuery query, TransferStockBloc &bloc, QList<ProductBatchModel> firstPage,
           QObject *parent = nullptr);

    static QList<GridColumn> gridColumns();
    // The rows of a page: batches with nothing to sell dropped; a batch with available serial numbers gives a row
    // per unit listed in its serialNumberIndexes, any other a row of its own.
    QList<GridRow> buildPaginatedDataGridRows(const QList<ProductBatchModel> &batches);

    // Every row held now (all pages loaded), in order: its SKU and batch.
    QList<std::pair<QString, ProductBatchModel>> heldRows() const;
    const ProductBatchModel *batchOf(const QString &sku) const;
    // The select-all heading: ticks every held row the tick box would take (one toast for those it refuses), or
    // unticks everything while anything is ticked.
    void toggleAll();

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QWidget *cellWidget(int row, const QString &key, QWidget *parent) override;
    void activate(int row, const QString &key) override;

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;
    QVariant cellData(int row, int column, int role) const override;

private:
    ProductBatchQuery m_query;
    TransferStockBloc &m_bloc;
    QList<ProductBatchModel> m_batches;
    QHash<QString, PickerRow> m_rowsBySku;
    QSet<QString> m_seenBatchIds;
    bool m_anySelected = false;
};

} // namespace create

// A row's tick box: ticked while the bloc holds the row's SKU.
class StockTransferCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    StockTransferCheckBox(TransferStockBloc &bloc, QString sku, ProductBatchModel batch, QWidget *parent = nullptr);

private:
    void changed(bool ticked);

    TransferStockBloc &m_bloc;
    QString m_sku;
    ProductBatchModel m_batch;
};

// The grid place: page 0 of the query on each build; only the newest request's outcome shows.
class ProductBatchListingTable : public PagedGridHolder
{
    Q_OBJECT
public:
    ProductBatchListingTable(TransferStockBloc &bloc, QWidget *parent = nullptr);
    void build(const ProductBatchQuery &query);
    create::Source *source() const;

private:
    TransferStockBloc &m_bloc;
};

class TransferStockHomeScreen : public QWidget
{
    Q_OBJECT
public:
    TransferStockHomeScreen(StoreModel store, TransferStockBloc &bloc, const ScreenContext &context,
                            QWidget *parent = nullptr);

    SuggestionField *searchField() const { return m_search; }
    QComboBox *sortFieldBox() const { return m_sortField; }
    QComboBox *sortDirectionBox() const { return m_sortDirection; }
    ProductBatchListingTable *table() const { return m_table; }
    CountBadgeButton *proceedButton() const { return m_proceed; }
    const ProductBatchQuery &query() const { return m_query; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void placeProceed();

    ProductBatchQuery m_query;
    TransferStockBloc &m_bloc;
    const ScreenContext *m_context = nullptr;
    transfer::SearchSortControls m_controls;
    SuggestionField *m_search = nullptr;
    QComboBox *m_sortField = nullptr;
    QComboBox *m_sortDirection = nullptr;
    ProductBatchListingTable *m_table = nullptr;
    CountBadgeButton *m_proceed = nullptr;
};

} // namespace pos
