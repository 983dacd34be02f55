#pragma once

// The left half of the screens on which goods are picked for a sale: a search field with suggestions, the store's
// trending categories as tabs with their in-stock products, or the products matching the search. A tapped product
// goes into the host flow's cart at once when there is nothing to choose, else through the batch or serial-number
// selector. In till mode the keyboard-wedge scanner's codes go to the scan handling.

#include "model/product/category_model.h"
#include "model/product/product_model.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "screen/sales/sales_lines.h"
#include "util/api/request_abort.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"
#include "widget/controls/search_text_controller.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QLineEdit;
class QStackedWidget;
class QStringListModel;
class QTabBar;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace pos {

class BarcodeKeyboardListener;
class QueryListener;
class CartBloc;

// One page of product tiles (a category's, or the search's): "No product found!" when the reply has none.
class SalesProductsPage : public QWidget
{
    Q_OBJECT
public:
    SalesProductsPage(QString storeId, QString query, QString categoryId, QString productStatus,
                      std::function<void(const ProductModel &)> onTap, std::function<void()> onAddProduct,
                      QWidget *parent = nullptr);
    bool loaded() const { return m_loaded; }
    const QList<ProductModel> &products() const { return m_products; }
    // Asks for the products again; the tiles shown stay until the reply replaces them.
    void reload() { load(); }

private:
    QCoro::Task<void> load();

    QString m_storeId;
    QString m_query;
    QString m_categoryId;
    QString m_productStatus;
    std::function<void(const ProductModel &)> m_onTap;
    std::function<void()> m_onAddProduct;
    QVBoxLayout *m_layout = nullptr;
    QList<ProductModel> m_products;
    bool m_loaded = false;
    // The latest request: an older reply that comes after it is dropped, and its read let go.
    quint64 m_run = 0;
    api::SupersededReads m_reads;
};

class SalesProductListingSection : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        StoreModel store;
        CartType cartType = CartType::sales;
        InvoiceType invoiceType = InvoiceType::Sales;
        // The logged-in staff member's role (the batch selector hides cost prices from the kiosk).
        QString staffRole;
        // Till mode: the scanner listener and the back arrow.
        bool scanner = true;
        // Kiosk mode: a read-only field that the on-screen keyboard fills, with "Clear" while it holds text.
        bool kiosk = false;
        LinePreparation preparation;
        // Names the batches' conditions in the batch selector; none: their ids.
        QueryListener *conditions = nullptr;
        // What the back arrow does; none: closes the page on its navigator.
        std::function<void()> back;
        // Where the empty states find the catalogue's add-product and create-category pages; none: they open nothing.
        const ScreenContext *context = nullptr;
    };

    // `visible` is asked at every scan; `searchText` is the host's and outlives the section.
    SalesProductListingSection(Options options, CartBloc &cartBloc, SearchTextController *searchText,
                               std::function<bool()> visible, QWidget *parent = nullptr);
    ~SalesProductListingSection() override;

    bool isSearchOn() const { return m_isSearchOn; }
    QLineEdit *searchField() const { return m_field; }
    BarcodeKeyboardListener *scannerListener() const { return m_listener; }
    // The category tabs ("All" first), once the categories have arrived.
    QTabBar *categoryTabs() const { return m_tabs; }
    const QList<CategoryModel> &categories() const { return m_categories; }
    // The page of products shown now (a tab's or the search's), or null.
    SalesProductsPage *currentProductsPage() const;
    // The suggestions last offered for the field's text.
    QStringList suggestions() const;

    // A tap on a product's tile.
    QCoro::Task<void> tapProduct(ProductModel product);
    // A complete code from the scanner. Codes are handled one at a time, in the order they came: a code that comes
    // while an earlier one is still being looked up waits its turn and is tested against the cart as it is then.
    void onScanned(const QString &code);
    // Codes received and not yet handled to the end (the one being handled included).
    int scansInHand() const { return int(m_scans.size()) + (m_scanning ? 1 : 0); }
    // The kiosk keyboard's search key: search mode from the host's text at once, without the typing pause.
    void triggerSearch();
    // "Clear" of the kiosk field: both texts emptied, the category tabs back.
    void clearSearch();
    // The kiosk field's "Clear" (null outside kiosk mode).
    QAction *clearAction() const { return m_clear; }

    // The suggestions for `text`: the text itself, then the backend's names not equal to it (ignoring case).
    static QStringList suggestionsFor(const QString &text, const QStringList &names);

private:
    void showListing();
    // The lists on screen asked for again: the section's lists follow every change of the cart.
    void refreshLists();
    void scheduleRefresh();
    void showCategories();
    // The catalogue's pages of the empty states, over the section; the lists are asked for again once they close.
    void openCataloguePage(QWidget *page);
    // What an empty page offers: adding a product, or nothing on the kiosk.
    std::function<void()> addProductAction();
    void openAddProduct();
    void openCreateCategory();
    QCoro::Task<void> loadCategories();
    QCoro::Task<void> loadSuggestions(QString text);
    QCoro::Task<void> handleScans();
    void showTab(int index);
    QCoro::Task<void> handleSingleBatchProduct(ProductModel product, QList<ProductBatchModel> batches);
    QCoro::Task<void> putPreparedLine(CartItemModel line, std::optional<ProductBatchModel> batch,
                                      bool quantityOverRight);

    Options m_options;
    CartBloc &m_cartBloc;
    QPointer<SearchTextController> m_searchText;
    std::function<bool()> m_visible;
    bool m_isSearchOn = false;
    QLineEdit *m_field = nullptr;
    QAction *m_clear = nullptr;
    QStringListModel *m_suggestions = nullptr;
    QTimer *m_debounce = nullptr;
    QStackedWidget *m_listing = nullptr;
    QWidget *m_categoryView = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_tabPages = nullptr;
    QList<CategoryModel> m_categories;
    QPointer<SalesProductsPage> m_searchPage;
    BarcodeKeyboardListener *m_listener = nullptr;
    StreamSubscription m_cartSubscription;
    bool m_hadCart = false;
    QTimer *m_suggestTimer = nullptr;
    QTimer *m_refreshTimer = nullptr;
    quint64 m_suggestionRun = 0;
    // The suggestions' read of the newest text: an older text's read is let go, so that it never holds up the
    // newer one or the list's.
    api::SupersededReads m_suggestionReads;
    // The codes waiting for the one in hand, each with the screen's visibility when it came.
    QList<std::pair<QString, bool>> m_scans;
    bool m_scanning = false;
};

} // namespace pos
