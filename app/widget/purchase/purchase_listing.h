#pragma once

// The left half of the buying screens: finds catalogue products by search or by a scan and opens the batch form of
// the chosen product, which creates the batch on the backend and files its line in the flow's cart. The listing
// never adds a line itself. A product sent by "Buy In" opens its batch form once per visit.

#include "model/product/product_model.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "util/value_stream.h"
#include "widget/purchase/purchase_flow.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedWidget;
class QTimer;
class QVBoxLayout;

namespace pos {

class BarcodeKeyboardListener;
class SearchTextController;
class SuggestionField;

class PurchaseListing : public QWidget
{
    Q_OBJECT
public:
    // `visible` is asked at every scan; `searchText` is the screen's and outlives the listing.
    PurchaseListing(const PurchaseFlow &flow, StoreModel store, std::function<bool()> visible,
                    SearchTextController *searchText, const ScreenContext &context, QWidget *parent = nullptr);
    ~PurchaseListing() override;

    const PurchaseFlow &flow() const { return m_flow; }
    bool isSearchOn() const { return m_isSearchOn; }
    SuggestionField *searchField() const { return m_field; }
    // Null for a flow without a scanner.
    BarcodeKeyboardListener *scannerListener() const { return m_listener; }
    // The products of the newest reply shown (empty before it or after a failure).
    const QList<ProductModel> &products() const { return m_products; }
    // The batch form was opened for a "Buy In" during this visit.
    bool buyInHandled() const { return m_buyInHandled; }

    // A tap on a product's tile.
    void tapProduct(const ProductModel &product);
    // A complete code from the scanner.
    QCoro::Task<void> onScanned(QString code);
    // The suggestions offered for `text`: the text itself, then the backend's names that differ from it.
    static QCoro::Task<QStringList> _getAutocompleteProduct(QString text, QString storeId);

private:
    void redraw();
    void showProducts();
    QCoro::Task<void> _buildProductList(quint64 run);
    void _checkIfProductIsEnquiredForBuyIn(const std::optional<ProductModel> &product);
    void openAddProduct();

    const PurchaseFlow &m_flow;
    StoreModel m_store;
    std::function<bool()> m_visible;
    QPointer<SearchTextController> m_searchText;
    const ScreenContext *m_context = nullptr;
    bool m_isSearchOn = false;
    bool m_hadCart = false;
    bool m_buyInHandled = false;
    SuggestionField *m_field = nullptr;
    QTimer *m_debounce = nullptr;
    QString m_typed;
    QStackedWidget *m_body = nullptr;
    QWidget *m_listPage = nullptr;
    QVBoxLayout *m_list = nullptr;
    BarcodeKeyboardListener *m_listener = nullptr;
    QList<ProductModel> m_products;
    // The newest product query: an older reply that comes after it is dropped.
    quint64 m_run = 0;
    StreamSubscription m_cartSubscription;
    StreamSubscription m_buyInSubscription;
};

} // namespace pos
