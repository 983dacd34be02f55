#pragma once

// The products of a store that match the product list's query, in the shared paged grid: picture, name, stock,
// prices, the row's actions, the "Buy In" entry into the buying flows, the serial-number flag, the type and the
// dates. Each build fetches the first page; with nothing found, a button offers to create the searched product.

#include "model/product/category_model.h"
#include "model/product/product_model.h"
#include "model/product/product_scan_model.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "widget/grid/keyed_paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <optional>

namespace pos {

class CustomAlertDialog;

// What the product grid pages: the list's search text, order and filters; the staff member and terminal travel
// with it for the screens its rows open (none in the administration home).
struct ProductListQuery
{
    StoreModel store;
    QString search;
    QString orderBy = QStringLiteral("name");
    QString sortBy = QStringLiteral("asc");
    QString type = QStringLiteral("all");
    QString productStatus = QStringLiteral("all");
    QString remainingStockCondition = QStringLiteral("all");
    QString outOfStockCondition = QStringLiteral("all");
    std::optional<CategoryModel> category;
    std::optional<StaffModel> staff;
    std::optional<TerminalModel> terminal;
};

// "07 03 2024 ,09:05 PM" of an epoch time, in local time.
QString productGridDateText(qint64 epochMs);

class ProductsDataGridSource : public KeyedPagedGridSource<ProductModel>
{
    Q_OBJECT
public:
    ProductsDataGridSource(QList<ProductModel> products, ProductListQuery query, QWidget *context,
                           const ScreenContext &services, std::function<void()> refresh, QObject *parent = nullptr);

    // The columns; "actions" is 275 wide in the administration home and 175 on a terminal.
    static QList<GridColumn> columns(bool onTerminal);
    // One row of eleven cells a product, in the order given.
    QList<GridRow> buildPaginatedDataGridRows(const QList<ProductModel> &products) const;

    const ProductListQuery &query() const { return m_query; }
    const ProductModel &product(int row) const { return record(row); }
    // The open "Buy In" dialog, if any.
    CustomAlertDialog *dialog() const;

    void activate(int row, const QString &key) override;
    QWidget *cellWidget(int row, const QString &key, QWidget *parent) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QCoro::Task<void> handleLoadMoreRows() { return loadMore(); }

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;
    QVariant cellData(int row, int column, int role) const override;

private:
    void openBuyInDialog(const ProductModel &product);
    void openDashboard(const ProductModel &product, bool buyIn);

    ProductListQuery m_query;
    QPointer<QWidget> m_context;
    const ScreenContext *m_services = nullptr;
    std::function<void()> m_refresh;
    QPointer<CustomAlertDialog> m_dialog;
};

// The products grid: each build fetches page 0 of the query and shows the busy page, the failure, the grid, or the
// create-product button.
class ProductInventoryDatagridTable : public PagedGridHolder
{
    Q_OBJECT
public:
    explicit ProductInventoryDatagridTable(const ScreenContext &services, QWidget *parent = nullptr);

    void build(const ProductListQuery &query);
    // Fetches the first page again.
    void refresh();
    const ProductListQuery &query() const { return m_query; }
    ProductsDataGridSource *source() const;

    // The create-product button: looks the search text up and opens the product form, prefilled from a
    // global-inventory hit.
    QCoro::Task<void> createProduct();
    // The product the form is prefilled with for a global-inventory hit.
    static ProductModel productFromGlobalInventory(const GlobalInventoryModel &item, const StoreModel &store);

private:
    const ScreenContext *m_services = nullptr;
    ProductListQuery m_query;
};

} // namespace pos
