#pragma once

// The store's product catalogue: a header (title, the search field with its suggestions, the sort field and
// direction while nothing is searched, "Add to Catalogue", "Download Report") that also takes scanned codes, a row
// of filters (category, product status, product type, in-stock and out-of-stock condition), and the products grid,
// which fetches its first page again at every change. The same screen serves the terminal and, without terminal
// or staff member, the administration home.

#include "model/product/category_model.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "screen/product/product_inventory_datagrid_table.h"
#include "widget/controls/category_filter_field.h"

#include <QWidget>

#include <QCoroTask>

#include <optional>

class QComboBox;
class QHBoxLayout;
class QLayout;
class QPushButton;
class QTimer;
class QToolButton;

namespace pos {

class BarcodeKeyboardListener;
class ProductConditionChoices;
class SuggestionField;

class ListProductScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 500;
    static constexpr auto kScanBuffer = std::chrono::milliseconds(100);

    ListProductScreen(StoreModel store, std::optional<TerminalModel> terminal, std::optional<StaffModel> staff,
                      const ScreenContext &services, QWidget *parent = nullptr);
    ~ListProductScreen() override;

    const ProductListQuery &query() const { return m_query; }
    SuggestionField *searchField() const { return m_search; }
    QComboBox *orderBox() const { return m_orderBox; }
    QComboBox *directionBox() const { return m_directionBox; }
    QComboBox *statusBox() const { return m_statusBox; }
    QComboBox *typeBox() const { return m_typeBox; }
    QComboBox *inStockConditionBox() const { return m_inStockBox; }
    QComboBox *outOfStockConditionBox() const { return m_outOfStockBox; }
    QPushButton *addButton() const { return m_addButton; }
    QToolButton *downloadButton() const { return m_downloadButton; }
    QPushButton *selectCategoryButton() const { return m_category->pickButton(); }
    // The category chip's delete cross, while a category is chosen.
    QToolButton *chipDeleteButton() const { return m_category->removeButton(); }
    BarcodeKeyboardListener *barcodeListener() const { return m_listener; }
    ProductInventoryDatagridTable *grid() const { return m_grid; }

    // The suggestions of a typed text: the text itself, then the backend's names that differ from it.
    QCoro::Task<QStringList> _getAutocomplete(QString text);
    // A code from the barcode listener.
    void onBarcodeScanned(const QString &code);
    // "Download Report" with the zone of a UTC offset in milliseconds.
    QCoro::Task<void> downloadReport(qint64 offsetMs);
    void setCategory(std::optional<CategoryModel> category);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_headerSection();
    QWidget *_productFilters();
    QComboBox *_buildConditionDropdown(const QString &objectName, const QString &label,
                                       QString ProductListQuery::*value, QLayout *row, QWidget *parent);
    void showConditions();
    void rebuild();
    QCoro::Task<void> openCreate();

    const ScreenContext *m_services = nullptr;
    ProductListQuery m_query;
    SuggestionField *m_search = nullptr;
    QComboBox *m_orderBox = nullptr;
    QComboBox *m_directionBox = nullptr;
    QWidget *m_sortHolder = nullptr;
    QComboBox *m_statusBox = nullptr;
    QComboBox *m_typeBox = nullptr;
    QComboBox *m_inStockBox = nullptr;
    QComboBox *m_outOfStockBox = nullptr;
    QPushButton *m_addButton = nullptr;
    QToolButton *m_downloadButton = nullptr;
    QWidget *m_chip = nullptr;
    CategoryFilterField *m_category = nullptr;
    BarcodeKeyboardListener *m_listener = nullptr;
    ProductConditionChoices *m_conditions = nullptr;
    QTimer *m_debounce = nullptr;
    ProductInventoryDatagridTable *m_grid = nullptr;
};

} // namespace pos
