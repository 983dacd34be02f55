#pragma once

// The store's product categories: a top bar with the title, the search field with its suggestions, the sort field
// and direction and "Add Category", over the paged grid of the categories, whose rows open the category's dashboard
// and its edit page. The grid follows typing after a pause of 500 ms; every rebuild fetches its first page again.
// Categories are never deleted here.

#include "model/product/category_model.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "widget/grid/keyed_paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QPushButton;
class QTimer;

namespace pos {

class SuggestionField;

// What a category grid pages: the list's search text and order; the staff member and the terminal of the list
// travel with it, unchanged, for the screens its rows open.
struct CategoryListQuery
{
    StoreModel store;
    QString search;
    QString orderBy = QStringLiteral("name");
    QString sortBy = QStringLiteral("asc");
    std::optional<StaffModel> staff;
    std::optional<TerminalModel> terminal;
};

class CategoriesDataGridSource : public KeyedPagedGridSource<CategoryModel>
{
    Q_OBJECT
public:
    // `context` is where the row's pages and the picture open; `refresh` reloads the grid.
    CategoriesDataGridSource(CategoryListQuery query, QList<CategoryModel> categories, QWidget *context,
                             const ScreenContext &services, std::function<void()> refresh, QObject *parent = nullptr);

    static QList<GridColumn> columns();
    // One row of nine cells a category, in list order.
    static QList<GridRow> buildPaginatedDataGridRows(const QList<CategoryModel> &categories);

    const CategoryListQuery &query() const { return m_query; }
    const CategoryModel &category(int row) const { return record(row); }

    void activate(int row, const QString &key) override;
    // The picture column's header is a white picture icon.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Appends the next page (what the grid asks for at its end).
    QCoro::Task<void> handleLoadMoreRows() { return loadMore(); }

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;
    QVariant cellData(int row, int column, int role) const override;

private:
    QVariant picture(int row) const;

    CategoryListQuery m_query;
    QPointer<QWidget> m_context;
    const ScreenContext *m_services = nullptr;
    std::function<void()> m_refresh;
};

// The row's "Update": opens the category's edit page and refreshes the grid when it saved.
class UpdateCategoryActionButton
{
public:
    UpdateCategoryActionButton(StoreModel store, CategoryModel category, std::function<void()> refresh);
    // The button's work runs on copies of what it was made with, so the button itself may go at once.
    QCoro::Task<void> press(QWidget *context, const ScreenContext *services) const;

private:
    StoreModel m_store;
    CategoryModel m_category;
    std::function<void()> m_refresh;
};

// The grid: each build fetches page 0 of the query; no category shows "Create Category" with the search text.
class CategoryDataGridTable : public PagedGridHolder
{
    Q_OBJECT
public:
    CategoryDataGridTable(const ScreenContext &services, QWidget *parent = nullptr);

    void build(const CategoryListQuery &query);
    // Fetches the first page again.
    void refresh();
    const CategoryListQuery &query() const { return m_query; }

private:
    const ScreenContext *m_services = nullptr;
    CategoryListQuery m_query;
};

class ListCategoryScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 500;

    ListCategoryScreen(StoreModel store, std::optional<StaffModel> staff, std::optional<TerminalModel> terminal,
                       const ScreenContext &services, QWidget *parent = nullptr);
    ~ListCategoryScreen() override;

    const QString &searchText() const { return m_query.search; }
    SuggestionField *searchField() const { return m_search; }
    QComboBox *orderBox() const { return m_orderBox; }
    QComboBox *directionBox() const { return m_directionBox; }
    QPushButton *addButton() const { return m_addButton; }
    CategoryDataGridTable *grid() const { return m_grid; }

    // The suggestions of a typed text: the text itself, then the backend's names that differ from it.
    QCoro::Task<QStringList> _getAutocomplete(QString text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_headerSection();
    void rebuild();
    QCoro::Task<void> openCreate();

    const ScreenContext *m_services = nullptr;
    CategoryListQuery m_query;
    std::optional<StaffModel> m_staff;
    std::optional<TerminalModel> m_terminal;
    SuggestionField *m_search = nullptr;
    QComboBox *m_orderBox = nullptr;
    QComboBox *m_directionBox = nullptr;
    QPushButton *m_addButton = nullptr;
    QTimer *m_debounce = nullptr;
    CategoryDataGridTable *m_grid = nullptr;
};

} // namespace pos
