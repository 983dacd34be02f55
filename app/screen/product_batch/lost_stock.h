#pragma once

// Every unit of a store booked as lost: searched by product, barcode, category, serial number, SKU or old SKU,
// downloadable as a report, and marked as found one row at a time or, for ticked serial rows, in bulk. Each build
// (a new search, a marking done) starts again from the first page with nothing ticked.

#include "model/ordered_map.h"
#include "model/product/category_model.h"
#include "model/product/product_model.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "screen/product_batch/alert_dialog/mark_as_found_in_bulk_alert_dialog.h"
#include "screen/product_batch/lost_stock_data_grid_screen.h"

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pos {

class LostStockCheckboxCounterBloc;

// The rows ticked for bulk marking, keyed by SKU in the order they were ticked.
class LostStockSelection
{
public:
    const OrderedMap<QString, LostStockSelectionEntry> &entries() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool contains(const QString &sku) const { return m_entries.contains(sku); }
    void clear() { m_entries.clear(); }
    void set(const LostStockSelectionEntry &entry, bool selected);
    // One change of the grid's ticks.
    void apply(const QList<LostStockSelectionEntry> &ticked, const QStringList &unticked);
    // Batch id to the batch and its ticked serial numbers, batches in the order first met.
    LostBatchMap createProductBatchMap() const;

private:
    OrderedMap<QString, LostStockSelectionEntry> m_entries;
};

class ProductBatchLostStockScreen : public QWidget
{
    Q_OBJECT
public:
    // Needs a LostStockCheckboxCounterProvider above it (a screen without one holds its own).
    ProductBatchLostStockScreen(StoreModel store, const ScreenContext &context, QWidget *parent = nullptr);

    void selectSku(const QString &sku, const std::optional<QString> &serialNumber,
                   const ProductBatchModel &productBatch, bool selected);
    // Empties the ticks and builds the screen again, which fetches the first page again.
    void refresh();
    QCoro::Task<void> markAsFound();
    LostBatchMap createProductBatchMap() const;

    const LostStockSelection &selection() const { return m_selection; }
    const LostStockQuery &query() const { return m_query; }
    ProductBatchLostStockDataGridScreen *grid() const { return m_grid; }
    QPushButton *markAsFoundButton() const { return m_markAsFound; }
    QLabel *counterLabel() const { return m_counterLabel; }
    QComboBox *searchByBox() const { return m_searchBy; }
    // The search box of the typed keys, or null while a picker button stands in its place.
    QLineEdit *searchBox() const { return m_searchBox; }
    QPushButton *pickerButton() const { return m_pickerButton; }
    QPushButton *downloadButton() const { return m_download; }
    // The bulk dialog while it is open, else null.
    MarkAsFoundInBulkProductBatchAlertDialog *bulkDialog() const { return m_bulkDialog; }
    // Sets the chosen product or category as the picker would.
    void chooseProduct(const ProductModel &product);
    void chooseCategory(const CategoryModel &category);

private:
    void build();
    void buildSearchInput();
    void selectRows(const QList<LostStockSelectionEntry> &ticked, const QStringList &unticked);
    void publishCount();
    QCoro::Task<void> pick();

    const ScreenContext *m_context = nullptr;
    LostStockQuery m_query;
    LostStockCheckboxCounterBloc *m_counter = nullptr;
    std::optional<ProductModel> m_product;
    std::optional<CategoryModel> m_category;
    LostStockSelection m_selection;
    ProductBatchLostStockDataGridScreen *m_grid = nullptr;
    QPushButton *m_markAsFound = nullptr;
    QLabel *m_counterLabel = nullptr;
    QComboBox *m_searchBy = nullptr;
    QWidget *m_searchInput = nullptr;
    QHBoxLayout *m_searchRow = nullptr;
    QLineEdit *m_searchBox = nullptr;
    QPushButton *m_pickerButton = nullptr;
    QPushButton *m_download = nullptr;
    QPointer<MarkAsFoundInBulkProductBatchAlertDialog> m_bulkDialog;
    bool m_counterFollowed = false;
};

} // namespace pos
