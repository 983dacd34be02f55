#pragma once

// The store's product batches, one row per SKU: a header (title, the search field with its suggestions, the order
// and direction while nothing is searched), the filters (category, stock status, product type) and the paged grid,
// which fetches its first page again at every change. A row's "View" opens the batch viewer on that batch.

#include "model/product/category_model.h"
#include "model/product_batch_model.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "widget/grid/keyed_paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QComboBox;
class QHBoxLayout;
class QTimer;

namespace pos {

class CategoryFilterField;
class SuggestionField;

// What the batch grid pages.
struct ProductBatchListQuery
{
    StoreModel store;
    QString search;
    QString orderBy = QStringLiteral("createdOn");
    QString sortBy = QStringLiteral("desc");
    QString type = QStringLiteral("all");
    QString productStatus = QStringLiteral("all");
    std::optional<CategoryModel> category;
    std::optional<TerminalModel> terminal;
    std::optional<StaffModel> staff;
};

// "05 January 2024 03:07 PM" in local time.
QString batchListDateText(qint64 epochMs);
// The twelve cells of a batch's row, in the grid's column order (the actions cell empty).
QStringList productBatchCells(const ProductBatchModel &batch, const StoreModel &store, qint64 nowMs);

class ProductBatchesDataSource : public KeyedPagedGridSource<ProductBatchModel>
{
    Q_OBJECT
public:
    ProductBatchesDataSource(QList<ProductBatchModel> batches, ProductBatchListQuery query, QWidget *context,
                             const ScreenContext &services, QObject *parent = nullptr);

    static QList<GridColumn> columns();
    QList<GridRow> buildDataGridRows(const QList<ProductBatchModel> &batches) const;
    void activate(int row, const QString &key) override;
    QCoro::Task<void> handleLoadMoreRows() { return loadMore(); }
    // The row's "View": finds the batch's product and opens the viewer on the batch's SKU.
    QCoro::Task<void> view(ProductBatchModel batch);

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;
    QVariant cellData(int row, int column, int role) const override;

private:
    ProductBatchListQuery m_query;
    QPointer<QWidget> m_context;
    const ScreenContext *m_services = nullptr;
};

class ProductBatchesDataGrid : public PagedGridHolder
{
    Q_OBJECT
public:
    explicit ProductBatchesDataGrid(const ScreenContext &services, QWidget *parent = nullptr);
    void build(const ProductBatchListQuery &query);
    ProductBatchesDataSource *source() const;

private:
    const ScreenContext *m_services = nullptr;
};

class ProductBatchesListingScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 500;

    ProductBatchesListingScreen(StoreModel store, TerminalModel terminal, std::optional<StaffModel> staff,
                                const ScreenContext &services, QWidget *parent = nullptr);
    ~ProductBatchesListingScreen() override;

    const ProductBatchListQuery &query() const { return m_query; }
    SuggestionField *searchField() const { return m_search; }
    QComboBox *orderBox() const { return m_orderBox; }
    QComboBox *directionBox() const { return m_directionBox; }
    QComboBox *statusBox() const { return m_statusBox; }
    QComboBox *typeBox() const { return m_typeBox; }
    QWidget *sortControls() const { return m_sortHolder; }
    ProductBatchesDataGrid *grid() const { return m_grid; }
    void setCategory(std::optional<CategoryModel> category);

private:
    QWidget *headerSection();
    QWidget *buildFilters();
    QCoro::Task<QStringList> getAutocompleteProduct(QString text);
    void rebuild();

    const ScreenContext *m_services = nullptr;
    ProductBatchListQuery m_query;
    SuggestionField *m_search = nullptr;
    QWidget *m_sortHolder = nullptr;
    QComboBox *m_orderBox = nullptr;
    QComboBox *m_directionBox = nullptr;
    QComboBox *m_statusBox = nullptr;
    QComboBox *m_typeBox = nullptr;
    CategoryFilterField *m_category = nullptr;
    QTimer *m_debounce = nullptr;
    ProductBatchesDataGrid *m_grid = nullptr;
};

} // namespace pos
