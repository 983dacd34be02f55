/*
 * Turns typed text, scanner codes and a pending buy-in product into an opened batch form. Typed
 * text waits for a pause and goes into the shared search text, whose change signal drives redraw;
 * that picks the page and starts the product query, and the reply fills the tiles. A scan leaves
 * this path and goes straight to the barcode scanner. Queries may overlap, so m_run numbers them
 * and a reply counts only while its number is the newest.
 */
#include "widget/purchase/purchase_listing.h"

#include "bloc/cart_bloc.h"
#include "platform/platform_helpers.h"
#include "route/app_router.h"
#include "route/navigator.h"
#include "util/api/product_api.h"
#include "util/toast.h"
#include "widget/barcode_keyboard_listener.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/clear_layout.h"
#include "widget/controls/search_text_controller.h"
#include "widget/controls/suggestion_field.h"
#include "widget/purchase/purchase_barcode_scanner.h"
#include "widget/tiles/product_listing_item_tile.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/json.h"
#include "util/logging.h"

Q_LOGGING_CATEGORY(lcPurchaseListing, "pos.purchase.listing")

namespace pos {

namespace {

constexpr int kSearchPauseMs = 500;
constexpr auto kScanBuffer = std::chrono::milliseconds(200);

// The values are the indexes the stack gives its pages, so they must match the order of the
// addWidget calls on m_body in the constructor.
enum PurchaseListingPage { nothing = 0, scanPrompt = 1, productList = 2 };

// The scan prompt's picture: a scanner's frame around a code, in a 16:9 frame.
class ScanIllustration : public QWidget
{
public:
    using QWidget::QWidget;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width * 9 / 16; }
    QSize sizeHint() const override { return {320, 180}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect()).adjusted(8, 8, -8, -8);
        const QColor primary = getPrimaryColor();
        painter.setPen(QPen(primary, 4, Qt::SolidLine, Qt::RoundCap));
        const double corner = qMin(frame.width(), frame.height()) / 6;
        // Each corner gets two strokes that run inwards: dx and dy are positive at the left and
        // top edges, negative at the opposite ones. At 320 by 180 the frame is 304 by 164 and a
        // stroke is 164 / 6, about 27 pixels long.
        for (const QPointF &at : {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()}) {
            const double dx = at.x() == frame.left() ? corner : -corner;
            const double dy = at.y() == frame.top() ? corner : -corner;
            painter.drawLine(at, at + QPointF(dx, 0));
            painter.drawLine(at, at + QPointF(0, dy));
        }
        const QRectF code =
            frame.adjusted(frame.width() / 5, frame.height() / 4, -frame.width() / 5, -frame.height() / 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x42, 0x42, 0x42));
        double x = code.left();
        int i = 0;
        while (x < code.right()) {
            // The widths repeat every six bars as 6, 2, 3, 6, 3, 2, each bar followed by a gap of
            // 4. Only a bar's start is tested against the right edge, so the last one can reach a
            // little past it.
            const double bar = (i % 3 == 0) ? 6 : (i % 2 == 0 ? 3 : 2);
            painter.drawRect(QRectF(x, code.top(), bar, code.height()));
            x += bar + 4;
            ++i;
        }
        painter.setPen(QPen(QColor(0xf4, 0x43, 0x36), 2));
        painter.drawLine(QPointF(frame.left() + 12, frame.center().y()),
                         QPointF(frame.right() - 12, frame.center().y()));
    }
};

} // namespace

PurchaseListing::PurchaseListing(const PurchaseFlow &flow, StoreModel store, std::function<bool()> visible,
                                 SearchTextController *searchText, const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_flow(flow)
    , m_store(std::move(store))
    , m_visible(std::move(visible))
    , m_searchText(searchText)
    , m_context(&context)
{
    setObjectName(QStringLiteral("purchaseProductListing"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(8, 0, 8, 8);

    auto *bar = new QWidget(content);
    bar->setObjectName(QStringLiteral("listingHeader"));
    bar->setFixedHeight(70);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("back"));
    back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, [this] {
        if (m_context->router)
            m_context->router->pop();
        else if (Navigator *navigator = Navigator::nearest(this))
            navigator->pop();
    });
    barRow->addWidget(back);
    // Captured by value, and the fetch function is static, so a suggestion request still under way
    // holds its own store id and text and does not read the listing.
    const QString storeId = m_store.id;
    m_field =
        new SuggestionField([storeId](QString text) { return _getAutocompleteProduct(std::move(text), storeId); }, bar);
    m_field->setObjectName(QStringLiteral("searchProducts"));
    m_field->setPlaceholderText(QStringLiteral("Search Products..."));
    m_field->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    barRow->addWidget(m_field, 1);
    if (m_flow.addToCatalogue) {
        auto *add = new QPushButton(cartActionIcon(CartActionIcon::add), QStringLiteral("Add to Catalogue"), bar);
        add->setObjectName(QStringLiteral("addToCatalogue"));
        add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 5px;"
                                          " padding: 8px 14px; }")
                               .arg(getPrimaryColor().name()));
        connect(add, &QPushButton::clicked, this, [this] { openAddProduct(); });
        barRow->addWidget(add);
    } else {
        barRow->addSpacing(8);
    }
    column->addWidget(bar);

    m_body = new QStackedWidget(content);
    m_body->addWidget(new QWidget);
    auto *prompt = new QWidget;
    prompt->setObjectName(QStringLiteral("scanPrompt"));
    auto *promptColumn = new QVBoxLayout(prompt);
    promptColumn->addStretch(1);
    auto *picture = new ScanIllustration(prompt);
    picture->setObjectName(QStringLiteral("scanIllustration"));
    promptColumn->addWidget(picture, 0, Qt::AlignHCenter);
    auto *promptText = new QLabel(QStringLiteral("Scan your product"), prompt);
    promptText->setObjectName(QStringLiteral("scanYourProduct"));
    promptText->setAlignment(Qt::AlignCenter);
    promptText->setStyleSheet(QStringLiteral("font-size: 18px; color: #616161;"));
    promptColumn->addWidget(promptText);
    promptColumn->addStretch(1);
    m_body->addWidget(prompt);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("productList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_listPage = new QWidget;
    m_list = new QVBoxLayout(m_listPage);
    m_list->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(m_listPage);
    m_body->addWidget(scroll);
    column->addWidget(m_body, 1);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The listener wraps the whole content, header and body, and the layout then holds the
    // listener. Without a scanner m_listener stays null, which the Enter handler tests for.
    if (m_flow.scanner) {
        m_listener = new BarcodeKeyboardListener(
            content, [this](const QString &code) { onScanned(code); }, kScanBuffer, this);
        outer->addWidget(m_listener);
    } else {
        outer->addWidget(content);
    }

    // Typing searches after a pause; a chosen suggestion at once.
    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kSearchPauseMs);
    // textEdited comes only from the user's edits, so clearing the field after a scan starts no
    // search. Every edit restarts the timer: keys at 0, 200 and 400 ms give one search, at about
    // 900 ms, for the text of the last edit.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_typed = text;
        m_debounce->start();
    });
    connect(m_debounce, &QTimer::timeout, this, [this] {
        if (m_searchText)
            m_searchText->setText(m_typed);
    });
    connect(m_field, &SuggestionField::chosen, this, [this](const QString &text) {
        // Otherwise a pause still running would end later and put the half-typed text over the
        // chosen one.
        m_debounce->stop();
        if (m_searchText)
            m_searchText->setText(text);
    });
    // Enter chooses the first suggestion (the typed text while none has come). It is decided once the keys before it
    // have reached the listener: an Enter that ends a scanner's code is the scan's, which empties the field.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if ((m_listener && m_listener->isCollectingCode()) || m_field->text().isEmpty())
                    return;
                m_debounce->stop();
                if (m_searchText)
                    m_searchText->setText(m_field->suggestions().value(0, m_field->text()));
            },
            Qt::QueuedConnection);
    });
    if (m_searchText)
        connect(m_searchText, &SearchTextController::textChanged, this, [this](const QString &text) {
            m_isSearchOn = !text.isEmpty();
            redraw();
        });
    if (m_context->cartBloc) {
        // The first cart lifts the blank page. Later carts redraw as well, so while a search is
        // on, each published cart asks for the products again.
        m_cartSubscription =
            m_context->cartBloc->cartStream(m_flow.cartType).subscribe(this, [this](const CartModel &) {
                m_hadCart = true;
                redraw();
            });
        // The current value is replayed: a product chosen before the screen opened arrives at once. The batch form
        // opens over the screen once the listing is on its navigator.
        m_buyInSubscription = m_context->cartBloc->productBuyInEnquire().subscribe(
            this, [this](const std::optional<ProductModel> &product) {
                if (!product)
                    return;
                QTimer::singleShot(0, this, [this, product] { _checkIfProductIsEnquiredForBuyIn(product); });
            });
    }
    redraw();
}

PurchaseListing::~PurchaseListing()
{
    // The screen's search text ends with the listing that followed it (no longer followed here).
    if (m_searchText) {
        // Qt would drop this connection only in the QObject destructor, after this body, so
        // without the call clear() could run redraw on a listing being torn down. A search text
        // already destroyed reads as null in the QPointer and is skipped.
        disconnect(m_searchText, nullptr, this, nullptr);
        m_searchText->clear();
    }
}

void PurchaseListing::redraw()
{
    if (!m_hadCart) {
        m_body->setCurrentIndex(PurchaseListingPage::nothing);
        return;
    }
    if (!m_isSearchOn) {
        // A reply still on its way belongs to the search just ended; a new number makes it stale,
        // so it cannot fill the list behind the scan prompt.
        ++m_run;
        clearLayoutLater(m_list);
        m_products.clear();
        m_body->setCurrentIndex(PurchaseListingPage::scanPrompt);
        return;
    }
    // Nothing of an earlier search stays tappable while the new one is asked.
    clearLayoutLater(m_list);
    m_products.clear();
    m_body->setCurrentIndex(PurchaseListingPage::productList);
    _buildProductList(++m_run);
}

// Started by redraw and not awaited, so the listing may be destroyed or search again before the
// reply. If "te" runs as 4 and "tea" as 5, the reply to 4 finds m_run at 5 and is dropped,
// whichever comes first. The pointer is tested before m_run because m_run is itself a member.
QCoro::Task<void> PurchaseListing::_buildProductList(quint64 run)
{
    QPointer<PurchaseListing> self(this);
    const QString query = m_searchText ? m_searchText->text() : QString();
    const QString storeId = m_store.id;
    try {
        const ApiResponse response = co_await api::getProduct(0, query, storeId);
        // Only the newest query's reply is shown.
        if (!self || run != m_run)
            co_return;
        // A failed reply leaves the list blank with a toast; showProducts is not reached, so the
        // offer to add a product appears only after a successful reply without products.
        if (!response.isSuccess()) {
            clearLayoutLater(m_list);
            m_products.clear();
            toast(response.message);
            co_return;
        }
        m_products = ProductsModel::fromValue(response.data).products;
    } catch (const std::exception &error) {
        if (!self || run != m_run)
            co_return;
        m_products.clear();
        clearLayoutLater(m_list);
        toast(QString::fromStdString(error.what()));
        co_return;
    }
    showProducts();
}

void PurchaseListing::showProducts()
{
    clearLayoutLater(m_list);
    if (m_products.isEmpty()) {
        auto *none = new QPushButton(QStringLiteral("No product found!\nClick to add product here."), m_listPage);
        none->setObjectName(QStringLiteral("noProductFound"));
        none->setFlat(true);
        connect(none, &QPushButton::clicked, this, [this] { openAddProduct(); });
        m_list->addStretch(1);
        m_list->addWidget(none, 0, Qt::AlignCenter);
        m_list->addStretch(1);
        return;
    }
    for (const ProductModel &product : m_products) {
        // The tile's callback keeps its own copy of the product, because m_products is emptied at
        // the next redraw.
        auto *tile = new ProductListingItemTile(
            product, [this, product] { tapProduct(product); }, m_listPage);
        m_list->addWidget(tile);
    }
    m_list->addStretch(1);
}

void PurchaseListing::tapProduct(const ProductModel &product)
{
    if (!product.enableStock) {
        toast(QStringLiteral("Stock disabled item can't be purchased"));
        return;
    }
    openPurchaseBatchForm(*m_context, product, m_flow.cartType, m_store, this);
}

void PurchaseListing::openAddProduct()
{
    openAddProductScreen(*m_context, m_store, this);
}

QCoro::Task<void> PurchaseListing::onScanned(QString code)
{
    // The code's keys also reached the field: its own text goes, the search stays as it was.
    m_debounce->stop();
    m_field->clear();
    if (m_field->completer() && m_field->completer()->popup())
        m_field->completer()->popup()->hide();
    // Read before the await, so the scan is judged by the screen's state when the code arrived.
    // Without a callback the screen counts as visible.
    const bool visible = m_visible ? m_visible() : true;
    try {
        co_await PurchaseBarcodeScanner::onBarcodeScanned(m_context, m_flow.cartType, this, code, m_store, visible);
    } catch (const std::exception &error) {
        toast(QString::fromStdString(error.what()));
    }
}

// Empty text asks the backend nothing. A failed request is only logged and the typed text comes
// back as the single suggestion, so typing is not interrupted by a toast.
QCoro::Task<QStringList> PurchaseListing::_getAutocompleteProduct(QString text, QString storeId)
{
    if (text.isEmpty())
        co_return QStringList();
    try {
        const ApiResponse response = co_await api::getAutocompleteProduct(text, storeId);
        co_return nameSuggestions(text, response);
    } catch (const std::exception &error) {
        posDebug(lcPurchaseListing) << "suggestions failed:" << error.what();
    }
    co_return QStringList{text};
}

void PurchaseListing::_checkIfProductIsEnquiredForBuyIn(const std::optional<ProductModel> &product)
{
    try {
        // Tested when the timer fires, not when it is set: two enquiries can queue two calls, and
        // the second then finds the flag set.
        if (!product || m_buyInHandled || !m_context->cartBloc)
            return;
        openPurchaseBatchForm(*m_context, *product, m_flow.cartType, m_store, this);
        m_buyInHandled = true;
        // Emptying the enquiry keeps the next listing, which is given the current value on
        // subscribing, from opening the form again; the subscription ignores the empty value. An
        // exception from the form skips both this and the flag.
        m_context->cartBloc->changeProductBuyInEnquire()(std::nullopt);
    } catch (const std::exception &error) {
        posDebug(lcPurchaseListing) << "buy-in enquiry:" << error.what();
    }
}

} // namespace pos
