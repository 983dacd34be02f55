/*
 * Shows the products a cashier or kiosk customer can pick, as category tabs or as search results,
 * and turns a tap or a scan into a cart line. The text field feeds a shared search text after a
 * pause, and that text decides whether the stack shows a search page or the category view. Each
 * list is a SalesProductsPage that loads itself and hands taps back to the section, which checks
 * stock, batches and serial numbers before it touches the cart. Cart changes ask for the visible
 * lists again through a short timer. Replies arrive in coroutines that may outlive their widget,
 * so they check a QPointer, and some a run number, before using members.
 */
#include "screen/sales/sales_product_listing_section.h"

#include "bloc/cart_bloc.h"
#include "model/json_value.h"
#include "route/loading_widget.h"
#include "route/navigator.h"
#include "route/pages/category_pages.h"
#include "route/pages/product_pages.h"
#include "screen/sales/barcode_scanner.h"
#include "screen/sales/batch_selector_for_sales.h"
#include "screen/sales/imei_or_sn_number_selector_alert_dialog.h"
#include "util/api/product_api.h"
#include "util/toast.h"
#include "widget/barcode_keyboard_listener.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/clear_layout.h"
#include "widget/controls/colored_tab_bar.h"
#include "widget/controls/fixed_size_network_image.h"
#include "widget/controls/popup_follower.h"
#include "widget/kiosk_virtual_keyboard/kiosk_virtual_keyboard.h"
#include "widget/network_image.h"
#include "widget/tiles/flow_layout.h"
#include "widget/tiles/product_listing_item_tile.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStringListModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/json.h"
#include "util/logging.h"

Q_LOGGING_CATEGORY(lcListing, "pos.sales.listing")

namespace pos {

namespace {

constexpr int kSearchBarHeight = 70;
// The narrowest column of the category grid: the picture, two lines of a name and the cart button.
constexpr int kProductTileMinimumWidth = 280;
// How long the field must rest after an edit before its text becomes the search text. Return, a
// chosen suggestion and the kiosk's search key don't wait for it.
constexpr std::chrono::milliseconds kDebounce{500};
constexpr std::chrono::milliseconds kScannerKeyGap{200};
// Suggestions are asked for once the typing pauses: a scanner's keys, which the field also receives, ask for none.
constexpr std::chrono::milliseconds kSuggestionPause{150};
// The lists are asked for again once per burst of changes (a scan leaves search mode and then changes the cart).
constexpr std::chrono::milliseconds kRefreshBurst{25};

// A category's round avatar.
QPixmap roundPicture(const QImage &image)
{
    constexpr int kSide = 32;
    QPixmap round(kSide, kSide);
    // A new pixmap holds undefined pixels; the corners outside the circle are never painted, so
    // they must start out transparent.
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(0, 0, kSide, kSide);
    painter.setClipPath(circle);
    painter.drawImage(QRect(0, 0, kSide, kSide),
                      image.scaled(kSide, kSide, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    return round;
}

// Paints a suggestion with the field's text, where it occurs (ignoring case), in red.
class SuggestionDelegate : public QStyledItemDelegate
{
public:
    // The typed text is fetched through a function at paint time, so the red part follows the
    // field without the delegate being told of edits.
    SuggestionDelegate(std::function<QString()> typed, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_typed(std::move(typed))
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString text = item.text;
        // With its text removed, the style draws just the background, selection and icon; the text
        // is then painted below in parts, which the style can't do with two colours.
        item.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget).adjusted(4, 0, -4, 0);
        const QString typed = m_typed ? m_typed() : QString();
        const qsizetype at = typed.isEmpty() ? -1 : text.indexOf(typed, 0, Qt::CaseInsensitive);
        // Without a match the whole text is the first part and stays black. With "App" typed,
        // "Green apple" splits at 6 into "Green ", "app" and "le", keeping the spelling of the
        // suggestion.
        const QStringList parts =
            at < 0 ? QStringList{text, QString(), QString()}
                   : QStringList{text.left(at), text.mid(at, typed.size()), text.mid(at + typed.size())};
        // The view uses one painter for its rows, so the font and pen set here must not leak into
        // the next one.
        painter->save();
        painter->setFont(item.font);
        int x = area.left();
        for (int i = 0; i < 3; ++i) {
            painter->setPen(i == 1 ? QColor(Qt::red) : QColor(Qt::black));
            painter->drawText(QRect(x, area.top(), area.right() - x, area.height()),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, parts.at(i));
            // The next part starts where this one ended; an empty part has no width and moves
            // nothing.
            x += item.fontMetrics.horizontalAdvance(parts.at(i));
        }
        painter->restore();
    }

private:
    std::function<QString()> m_typed;
};

} // namespace

// The page asks for its products as soon as it is built and shows the busy widget until a usable
// reply comes. An empty query makes it a tab's grid, any other a search list, and an empty
// onAddProduct removes the offer to create a product.
SalesProductsPage::SalesProductsPage(QString storeId, QString query, QString categoryId, QString productStatus,
                                     std::function<void(const ProductModel &)> onTap,
                                     std::function<void()> onAddProduct, QWidget *parent)
    : QWidget(parent)
    , m_storeId(std::move(storeId))
    , m_query(std::move(query))
    , m_categoryId(std::move(categoryId))
    , m_productStatus(std::move(productStatus))
    , m_onTap(std::move(onTap))
    , m_onAddProduct(std::move(onAddProduct))
{
    setObjectName(QStringLiteral("salesProductsPage"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(new LoadingWidget(this));
    load();
}

QCoro::Task<void> SalesProductsPage::load()
{
    // Each call takes the next number and gives up after its wait if a later one has started. If
    // calls 1 and 2 overlap and 1 answers last, 1 no longer equals m_run and its products are
    // dropped.
    const quint64 run = ++m_run;
    // The section deletes pages when the search text or the tab changes, possibly during the wait,
    // so no member may be read afterwards before this pointer has been checked.
    QPointer<SalesProductsPage> self(this);
    api::ProductFilter filter;
    // The "All" tab comes with an empty id and so asks without a category filter.
    if (!m_categoryId.isEmpty()) {
        CategoryModel category;
        category.id = m_categoryId;
        filter.category = category;
    }
    filter.productStatus = m_productStatus;
    filter.orderBy = QStringLiteral("itemsSold");
    filter.sortBy = QStringLiteral("desc");
    try {
        // The abort scope has to be in force while the request is started, but not across the
        // wait. The lambda ends the scope as it returns the task, and the await follows outside
        // it.
        QCoro::Task<ApiResponse> asked = [&] {
            const api::AbortScope scope(m_reads.next());
            return api::getProduct(0, m_query, m_storeId, filter);
        }();
        const ApiResponse response = co_await std::move(asked);
        if (!self || run != m_run)
            co_return;
        if (!response.isSuccess()) {
            // The search shows the refusal; a tab keeps its busy page quietly.
            if (!m_query.isEmpty())
                toast(response.message);
            co_return;
        }
        // A reply that can't be parsed throws here and lands in the general handler below, before
        // anything on screen has changed.
        m_products = ProductsModel::fromValue(response.data).products;
    } catch (const api::ApiRequestAborted &) {
        // A newer request of this page, or the page going, let it go.
        co_return;
    } catch (const std::exception &error) {
        // The run number is checked here too, so that an outdated search does not report its
        // failure over a newer one.
        if (self && run == m_run && !m_query.isEmpty())
            toast(QString::fromStdString(error.what()));
        co_return;
    }
    m_loaded = true;
    // The old content goes only after a good reply has been read, so a failed or refused reload
    // leaves the earlier products on screen.
    clearLayoutLater(m_layout);
    if (m_products.isEmpty()) {
        if (!m_onAddProduct) {
            // Where nobody may add a product (a customer at the kiosk) the page says so, and offers nothing.
            auto *none = new QLabel(QStringLiteral("No product found!"), this);
            none->setObjectName(QStringLiteral("noProductFoundText"));
            none->setAlignment(Qt::AlignCenter);
            m_layout->addWidget(none, 1, Qt::AlignCenter);
            co_return;
        }
        auto *none = new QPushButton(QStringLiteral("No product found!\nClick to add product here."), this);
        none->setObjectName(QStringLiteral("noProductFound"));
        none->setFlat(true);
        connect(none, &QPushButton::clicked, this, [this] {
            if (m_onAddProduct)
                m_onAddProduct();
        });
        m_layout->addWidget(none, 1, Qt::AlignCenter);
        co_return;
    }
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *grid = new QWidget;
    // A category's products as a grid of tiles; the search's results as a list, one tile a row.
    QLayout *tiles = nullptr;
    if (m_query.isEmpty()) {
        // Columns of one width, so the tiles line up whatever their names.
        auto *flow = new FlowLayout(grid, 8, 8);
        flow->setUniformColumns(kProductTileMinimumWidth);
        tiles = flow;
    } else
        tiles = new QVBoxLayout(grid);
    for (const ProductModel &product : std::as_const(m_products)) {
        // The tile's action keeps its own copy of the product, since a reload replaces m_products
        // while the old tiles may still exist.
        auto *tile = new ProductListingItemTile(product, [this, product] {
            if (m_onTap)
                m_onTap(product);
        });
        tiles->addWidget(tile);
    }
    // The search list alone is a QVBoxLayout; the stretch at its end keeps a few results at the
    // top instead of spreading them over the height.
    if (auto *list = qobject_cast<QVBoxLayout *>(tiles))
        list->addStretch(1);
    // The grid was made without a parent; the scroll area takes ownership of it here, once its
    // layout and tiles are in place.
    scroll->setWidget(grid);
    m_layout->addWidget(scroll);
}

// Builds the search bar, the timers, the stack of lists and the optional scanner listener, then
// follows the search text and the cart. The first listing comes last because it needs the stack,
// the refresh timer and the search state to be set up.
SalesProductListingSection::SalesProductListingSection(Options options, CartBloc &cartBloc,
                                                       SearchTextController *searchText, std::function<bool()> visible,
                                                       QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_cartBloc(cartBloc)
    , m_searchText(searchText)
    , m_visible(std::move(visible))
{
    setObjectName(QStringLiteral("salesProductListingSection"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 8);

    auto *bar = new QWidget(content);
    bar->setFixedHeight(kSearchBarHeight);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    // The back button belongs to the scanner layout, except for a sales return. The host's own
    // action goes first, and without one the nearest navigator pops its page.
    if (m_options.scanner && m_options.invoiceType != InvoiceType::SalesReturn) {
        auto *back = new QToolButton(bar);
        back->setObjectName(QStringLiteral("back"));
        back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
        back->setAutoRaise(true);
        connect(back, &QToolButton::clicked, this, [this] {
            if (m_options.back)
                m_options.back();
            else if (Navigator *navigator = Navigator::nearest(this))
                navigator->pop();
        });
        barRow->addWidget(back);
    }
    m_field = new QLineEdit(bar);
    m_field->setObjectName(QStringLiteral("searchProducts"));
    m_field->setPlaceholderText(QStringLiteral("Search Products..."));
    QAction *searchIcon =
        m_field->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    if (m_options.kiosk) {
        // The customer types through the on-screen keyboard added further down, which writes to
        // the field and the search text itself; physical keys must not edit the field.
        m_field->setReadOnly(true);
        m_clear =
            m_field->addAction(style()->standardIcon(QStyle::SP_LineEditClearButton), QLineEdit::TrailingPosition);
        m_clear->setToolTip(QStringLiteral("Clear"));
        m_clear->setVisible(false);
        connect(m_clear, &QAction::triggered, this, &SalesProductListingSection::clearSearch);
        // Clear and the search icon share one place and swap. Both texts are looked at because
        // either can hold something while the other is empty.
        const auto showClear = [this, searchIcon] {
            const bool text = !m_field->text().isEmpty() || (m_searchText && !m_searchText->text().isEmpty());
            m_clear->setVisible(text);
            searchIcon->setVisible(!text);
        };
        connect(m_field, &QLineEdit::textChanged, this, showClear);
        if (m_searchText)
            connect(m_searchText, &SearchTextController::textChanged, this, showClear);
    }
    m_suggestions = new QStringListModel(this);
    auto *completer = new QCompleter(m_suggestions, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    // The names come from the backend already matched to the text, so the popup shows the model as
    // it is and does not filter it a second time.
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_field->setCompleter(completer);
    // A list 200 pixels high under the field (where the field is now), each suggestion with the typed part in red.
    new PopupFollower(m_field, completer->popup(), 200);
    completer->popup()->setItemDelegate(new SuggestionDelegate(
        [field = QPointer<QLineEdit>(m_field)] { return field ? field->text() : QString(); }, completer->popup()));
    // A chosen suggestion searches at once. The pending pause is stopped first, otherwise it would
    // set the search text a second time.
    connect(completer, qOverload<const QString &>(&QCompleter::activated), this, [this](const QString &chosen) {
        m_debounce->stop();
        if (m_searchText)
            m_searchText->setText(chosen);
    });
    barRow->addWidget(m_field, 1);
    column->addWidget(bar);

    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kDebounce);
    connect(m_debounce, &QTimer::timeout, this, [this] {
        if (m_searchText)
            m_searchText->setText(m_field->text());
    });
    m_suggestTimer = new QTimer(this);
    m_suggestTimer->setSingleShot(true);
    m_suggestTimer->setInterval(kSuggestionPause);
    connect(m_suggestTimer, &QTimer::timeout, this, [this] { loadSuggestions(m_field->text()); });
    // textEdited fires for the user's typing and not for setText or clear. Code that empties the
    // field therefore starts no timer, but it also has to stop those already running.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_debounce->start();
        // An emptied field drops its suggestions at once, as there is nothing to ask the backend
        // for.
        if (text.isEmpty()) {
            m_suggestTimer->stop();
            loadSuggestions(text);
        } else {
            m_suggestTimer->start();
        }
    });
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(kRefreshBurst);
    connect(m_refreshTimer, &QTimer::timeout, this, &SalesProductListingSection::refreshLists);
    // Return takes the field's text over immediately instead of waiting out the pause.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        m_debounce->stop();
        if (m_searchText)
            m_searchText->setText(m_field->text());
    });

    m_listing = new QStackedWidget(content);
    column->addWidget(m_listing, 1);
    if (m_options.kiosk) {
        // The only way to type into the read-only field: both texts at once, the search key searching at once.
        column->addWidget(new KioskVirtualKeyboard(
            m_searchText, m_field, [this] { triggerSearch(); }, content));
    }

    QWidget *root = content;
    // The listener wraps the content and takes its place as the root widget; without a scanner the
    // content itself is the root.
    if (m_options.scanner) {
        m_listener = new BarcodeKeyboardListener(
            content, [this](const QString &code) { onScanned(code); }, kScannerKeyGap);
        root = m_listener;
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(root);

    if (m_searchText) {
        connect(m_searchText, &SearchTextController::textChanged, this, [this](const QString &text) {
            const bool on = !text.isEmpty();
            // An empty text while the search is off changes nothing. Going from "a" to "ab" does
            // pass, although the search stays on, because the results must be built for the new
            // text.
            if (on == m_isSearchOn && !on)
                return;
            m_isSearchOn = on;
            showListing();
        });
        // The search text belongs to the host and may already be filled, in which case the section
        // opens on the results.
        m_isSearchOn = !m_searchText->text().isEmpty();
    }
    // Nothing shows until the flow's cart is there.
    root->setVisible(m_cartBloc.cartStream(m_options.cartType).hasValue());
    m_cartSubscription = m_cartBloc.cartStream(m_options.cartType).subscribe(this, [this, root](const CartModel &) {
        // isVisibleTo asks whether root itself was hidden, not whether it is on screen, so the
        // test also holds while the whole section sits on a hidden page. It needs root's parent,
        // which the outer layout has set by now.
        if (!root->isVisibleTo(root->parentWidget()))
            root->setVisible(true);
        // The lists were asked for when the section was made; every later cart asks again, once the change has
        // been handled.
        if (m_hadCart)
            scheduleRefresh();
        m_hadCart = true;
    });
    showListing();
}

SalesProductListingSection::~SalesProductListingSection() = default;

void SalesProductListingSection::showListing()
{
    if (m_isSearchOn) {
        // A search page is tied to the text it was built with, so a new text means a new page;
        // deleting the old one also takes it out of the stack.
        delete m_searchPage;
        // The search asks with the status "all" where the tabs ask with "inStock", so tapProduct
        // has to be ready for products that have run out.
        m_searchPage = new SalesProductsPage(
            m_options.store.id, m_searchText->text(), QString(), QStringLiteral("all"),
            [this](const ProductModel &product) { tapProduct(product); }, addProductAction());
        m_listing->addWidget(m_searchPage);
        m_listing->setCurrentWidget(m_searchPage);
        return;
    }
    delete m_searchPage;
    // The category view is built on first need and then kept, so the chosen tab survives a search.
    if (!m_categoryView) {
        showCategories();
    } else {
        // Back from the search: the tabs as they were, their lists asked for again.
        scheduleRefresh();
    }
    m_listing->setCurrentWidget(m_categoryView);
}

void SalesProductListingSection::scheduleRefresh()
{
    // A running timer is not restarted. Changes at 0, 10 and 20 ms give one refresh at about 25
    // ms, and a steady stream of changes can't push it off forever.
    if (!m_refreshTimer->isActive())
        m_refreshTimer->start();
}

void SalesProductListingSection::refreshLists()
{
    if (m_isSearchOn) {
        if (m_searchPage)
            m_searchPage->reload();
        return;
    }
    if (!m_categoryView)
        return;
    // Once the tabs exist, the reply to this is ignored; it matters while the busy page or the
    // empty notice is still up, where a new category should bring the tabs.
    loadCategories();
    if (SalesProductsPage *page = currentProductsPage())
        page->reload();
}

void SalesProductListingSection::openCataloguePage(QWidget *page)
{
    if (!page)
        return;
    // Back from the page (saved or not): the new product or category shows in the lists.
    connect(page, &QObject::destroyed, this, &SalesProductListingSection::scheduleRefresh);
    Navigator::openScreen(this, page);
}

std::function<void()> SalesProductListingSection::addProductAction()
{
    // The kiosk's customers never reach product creation.
    if (m_options.kiosk)
        return {};
    return [this] { openAddProduct(); };
}

void SalesProductListingSection::openAddProduct()
{
    if (!m_options.context)
        return;
    // The lookup can give no entry or an empty factory; both are checked, and the tap then does
    // nothing.
    if (const AddProductScreenFactory *page = findPage(*m_options.context, pages::addProductScreen); page && *page)
        openCataloguePage((*page)(m_options.store, QString(), nullptr));
}

void SalesProductListingSection::openCreateCategory()
{
    if (!m_options.context)
        return;
    if (const StorePageFactory *page = findPage(*m_options.context, pages::createCategoryScreen); page && *page)
        openCataloguePage((*page)(m_options.store, nullptr));
}

void SalesProductListingSection::showCategories()
{
    m_categoryView = new QWidget;
    m_categoryView->setObjectName(QStringLiteral("categoryView"));
    auto *layout = new QVBoxLayout(m_categoryView);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new LoadingWidget);
    m_listing->addWidget(m_categoryView);
    // The view and its layout must be in place before this call, because the reply is laid out
    // into them.
    loadCategories();
}

QCoro::Task<void> SalesProductListingSection::loadCategories()
{
    QPointer<SalesProductListingSection> self(this);
    QList<CategoryModel> categories;
    try {
        const ApiResponse response = co_await api::getTrendingCategory(m_options.store.id);
        // A refused reply ends here and leaves the view as it is, busy page or earlier notice.
        if (!self || !response.isSuccess())
            co_return;
        categories = CategoriesModel::fromJson(response.data.get()).categories;
    } catch (const std::exception &error) {
        // The busy page stays, without a message.
        posDebug(lcListing) << "categories failed:" << error.what();
        co_return;
    }
    // Tabs on screen stay as the reply that first showed them made them.
    if (!self || m_tabs)
        co_return;
    QLayout *layout = m_categoryView->layout();
    clearLayoutLater(layout);
    if (categories.isEmpty() && m_options.kiosk) {
        // A customer never reaches the catalogue's forms.
        auto *none = new QLabel(QStringLiteral("No category found!"), m_categoryView);
        none->setObjectName(QStringLiteral("noCategoryFoundText"));
        none->setAlignment(Qt::AlignCenter);
        static_cast<QVBoxLayout *>(layout)->addWidget(none, 1, Qt::AlignCenter);
        co_return;
    }
    if (categories.isEmpty()) {
        auto *create = new QPushButton(QStringLiteral("TAP HERE TO CREATE YOUR FIRST CATEGORY"), m_categoryView);
        create->setObjectName(QStringLiteral("createFirstCategory"));
        create->setFlat(true);
        connect(create, &QPushButton::clicked, this, &SalesProductListingSection::openCreateCategory);
        static_cast<QVBoxLayout *>(layout)->addWidget(create, 1, Qt::AlignCenter);
        co_return;
    }
    CategoryModel all;
    all.name = QStringLiteral("All");
    // Positions in m_categories equal tab positions: "All" is 0 and the first category of the
    // reply is 1. showTab relies on this when it looks up the id.
    m_categories = {all};
    m_categories.append(categories);
    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("categoryTabs"));
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    for (const CategoryModel &category : std::as_const(m_categories)) {
        const int index = m_tabs->addTab(category.name);
        const QString image = category.image;
        // Some categories carry the word "null" as their picture; it counts as no picture and gets
        // the bag icon.
        if (image.isEmpty() || image == QLatin1String("null")) {
            m_tabs->setTabIcon(index, cartActionIcon(CartActionIcon::bag, QColor(0x61, 0x61, 0x61)));
            continue;
        }
        // The placeholder while the picture loads, an error mark when it cannot be had.
        m_tabs->setTabIcon(index, QIcon(roundPicture(FixedSizeNetworkImage::placeholderPicture().toImage())));
        // The picture may arrive after the tab bar has gone, so the callback holds a guarded
        // pointer and checks its index before setting the icon.
        NetworkImageCache::instance().load(
            image, m_tabs, [tabs = QPointer<QTabBar>(m_tabs), index](const auto &picture) {
                if (!tabs || index >= tabs->count())
                    return;
                tabs->setTabIcon(index, picture ? QIcon(roundPicture(*picture))
                                                : tabs->style()->standardIcon(QStyle::SP_MessageBoxWarning));
            });
    }
    auto *bar = new ColoredTabBar(QColor(0xf5, 0xf5, 0xf5), m_tabs, std::nullopt, m_categoryView);
    static_cast<QVBoxLayout *>(layout)->addWidget(bar);
    m_tabPages = new QStackedWidget(m_categoryView);
    static_cast<QVBoxLayout *>(layout)->addWidget(m_tabPages, 1);
    // Connected after the tabs were added, because adding the first one already makes it current
    // and emits the signal. The first page is therefore shown by the direct call below.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { showTab(index); });
    showTab(0);
}

void SalesProductListingSection::showTab(int index)
{
    // An empty tab bar reports -1 as its current index, and the pages may not exist yet; neither
    // may reach the lookup in m_categories.
    if (!m_tabPages || index < 0 || index >= m_categories.size())
        return;
    // Each visit asks for the tab's products again.
    while (QWidget *old = m_tabPages->widget(0)) {
        // removeWidget only takes the page out of the stack and leaves it alive as a child, so it
        // has to be deleted as well. That waits for the event loop, in case the page is still
        // handling an event.
        m_tabPages->removeWidget(old);
        old->deleteLater();
    }
    auto *page = new SalesProductsPage(
        m_options.store.id, QString(), m_categories.at(index).id, QStringLiteral("inStock"),
        [this](const ProductModel &product) { tapProduct(product); }, addProductAction());
    m_tabPages->addWidget(page);
}

SalesProductsPage *SalesProductListingSection::currentProductsPage() const
{
    if (m_isSearchOn)
        return m_searchPage;
    // An empty stack has a null current widget, which the cast passes on, so callers must test the
    // result.
    return m_tabPages ? qobject_cast<SalesProductsPage *>(m_tabPages->currentWidget()) : nullptr;
}

QStringList SalesProductListingSection::suggestions() const
{
    return m_suggestions->stringList();
}

QStringList SalesProductListingSection::suggestionsFor(const QString &text, const QStringList &names)
{
    if (text.isEmpty())
        return {};
    // The typed text leads the list so that it can be chosen as it stands. For "milk" and the
    // names "Milk", "Milkshake" and "Oat milk" the result is "milk", "Milkshake", "Oat milk": the
    // name equal but for case is left out.
    QStringList list{text};
    for (const QString &name : names) {
        if (name.compare(text, Qt::CaseInsensitive) != 0)
            list.append(name);
    }
    return list;
}

QCoro::Task<void> SalesProductListingSection::loadSuggestions(QString text)
{
    // Counted even for an empty text, so that a reply still on its way can't refill the list after
    // the field was emptied.
    const quint64 run = ++m_suggestionRun;
    if (text.isEmpty()) {
        m_suggestionReads.abortAll();
        m_suggestions->setStringList({});
        co_return;
    }
    QPointer<SalesProductListingSection> self(this);
    QStringList names;
    try {
        QCoro::Task<ApiResponse> asked = [&] {
            const api::AbortScope scope(m_suggestionReads.next());
            return api::getAutocompleteProduct(text, m_options.store.id);
        }();
        const ApiResponse response = co_await std::move(asked);
        if (!self)
            co_return;
        // A refusal or a reply that is not a list leaves the names empty, and the popup then
        // offers the typed text alone.
        if (response.isSuccess() && response.data.get().is_array()) {
            for (const Json &entry : response.data.get()) {
                // Entries without a text under "name" are skipped, so one odd entry does not cost
                // the others.
                if (entry.is_object() && entry.contains("name") && entry["name"].is_string())
                    names.append(QString::fromStdString(entry["name"].get<std::string>()));
            }
        }
    } catch (const api::ApiRequestAborted &) {
        // A newer text's suggestions took its place.
        co_return;
    } catch (const std::exception &error) {
        // The flow goes on after a failure, with whatever names were read before it.
        posDebug(lcListing) << "suggestions failed:" << error.what();
    }
    // A later edit's suggestions win over an older reply.
    if (!self || run != m_suggestionRun)
        co_return;
    m_suggestions->setStringList(suggestionsFor(text, names));
    // The answer comes after the keys that asked for it: open the list now, not at the next key, while the cashier
    // is still in the field with that text.
    if (QCompleter *completer = m_field->completer();
        completer && m_field->hasFocus() && m_field->text() == text && m_suggestions->rowCount() > 0)
        completer->complete();
}

void SalesProductListingSection::onScanned(const QString &code)
{
    // The code's keys also reached the field: the listing goes back to what it showed before the scan.
    m_field->clear();
    // Clearing the field does not stop a pause already running, which would still fire after the
    // scan.
    m_debounce->stop();
    if (m_searchText)
        m_searchText->clear();
    // The suggestions asked for while the code was typed are for a text the field no longer holds.
    m_suggestTimer->stop();
    ++m_suggestionRun;
    m_suggestionReads.abortAll();
    m_suggestions->setStringList({});
    if (m_field->completer())
        m_field->completer()->popup()->hide();
    // Visibility is recorded at the moment of the scan, since the scan may wait in the queue while
    // the screen changes. Without a visibility function the section counts as visible.
    m_scans.append({code, m_visible ? m_visible() : true});
    // While the queue is being worked off, the running loop picks this scan up; starting a second
    // loop would break the one-at-a-time rule.
    if (!m_scanning)
        handleScans();
}

QCoro::Task<void> SalesProductListingSection::handleScans()
{
    // Two scans of one batch in flight at once would both pass the room test against the same cart.
    QPointer<SalesProductListingSection> self(this);
    // Set before the first wait, so that a scan arriving during it only joins the queue.
    m_scanning = true;
    while (self && !m_scans.isEmpty()) {
        const std::pair<QString, bool> next = m_scans.takeFirst();
        // The cart is read again for each scan, so the second of two quick scans sees the unit the
        // first one added. A scan that comes before there is any cart is dropped.
        const std::optional<CartModel> cart = currentCartOf(m_cartBloc, m_options.cartType);
        if (!cart)
            continue;
        // These copies live in the coroutine's frame, so the arguments passed by reference stay
        // valid even if the section is destroyed during the scan.
        CartBloc &cartBloc = m_cartBloc;
        const CartType cartType = m_options.cartType;
        const StoreModel store = m_options.store;
        const QString staffRole = m_options.staffRole;
        try {
            co_await BarcodeScanner::onBarcodeScanned(cartBloc, *cart, cartType, this, next.first, store, next.second,
                                                      staffRole, m_options.conditions);
        } catch (const std::exception &error) {
            // The failure of one scan is shown and the loop goes on with the next.
            toast(QString::fromStdString(error.what()));
        }
    }
    // If the section has gone there is no flag left to reset, and writing to it would touch freed
    // memory.
    if (self)
        m_scanning = false;
}

void SalesProductListingSection::triggerSearch()
{
    m_debounce->stop();
    // The state is worked out from the text again and the listing rebuilt even when the text is
    // unchanged, so the search key repeats a search. With an empty text it leads back to the tabs.
    m_isSearchOn = m_searchText && !m_searchText->text().isEmpty();
    showListing();
}

void SalesProductListingSection::clearSearch()
{
    m_debounce->stop();
    m_field->clear();
    if (m_searchText)
        m_searchText->clear();
}

QCoro::Task<void> SalesProductListingSection::putPreparedLine(CartItemModel line,
                                                              std::optional<ProductBatchModel> batch,
                                                              bool quantityOverRight)
{
    QPointer<SalesProductListingSection> self(this);
    if (m_options.preparation) {
        // The function is copied before the wait, since the options it comes from go away with the
        // section.
        const LinePreparation preparation = m_options.preparation;
        std::optional<CartItemModel> prepared = co_await preparation(line, batch);
        // None is the host's veto, and a closed section has no cart to name; either way nothing is
        // added.
        if (!self || !prepared)
            co_return;
        line = *prepared;
    }
    CartBloc &cartBloc = m_cartBloc;
    const CartType cartType = m_options.cartType;
    co_await putLineInCart(cartBloc, std::move(line), cartType, quantityOverRight);
}

// Sorts a tapped product by how its stock is kept. Without stock keeping it goes straight to the
// cart, several batches open the selector, and a single batch is fetched and handed to
// handleSingleBatchProduct. The product is taken by value because the tile that sent it may be
// gone after a wait.
QCoro::Task<void> SalesProductListingSection::tapProduct(ProductModel product)
{
    QPointer<SalesProductListingSection> self(this);
    try {
        if (!product.enableStock) {
            // No stock is kept, so there is neither a batch nor a room test; the line is keyed by
            // the product alone and adds one unit per tap.
            co_await putPreparedLine(saleLineFor(product, std::nullopt), std::nullopt, false);
            co_return;
        }
        // Written as a negated comparison, so zero and negative stock are both refused. Stock
        // without a batch is refused too, as there would be nothing to sell from.
        if (!(product.remainingStock > 0) || product.remainingBatches.isEmpty()) {
            toast(QStringLiteral("Product is out of stock"));
            co_return;
        }
        if (product.remainingBatches.size() > 1) {
            // The selector carries on alone with the same cart, flow and preparation; this tap has
            // nothing further to do.
            BatchSelectorForSales::open(product, m_options.store, m_options.cartType, m_cartBloc, m_options.staffRole,
                                        m_options.preparation, this, m_options.conditions);
            co_return;
        }
        // The listing's figures may be old by now, so the batch is asked for again and the tests
        // below use the stock of this moment.
        const ApiResponse response = co_await api::getProductBatchesInStock(product.id);
        if (!self)
            co_return;
        if (!response.isSuccess()) {
            toast(response.message);
            co_return;
        }
        co_await handleSingleBatchProduct(std::move(product), readBatches(response.data));
    } catch (const std::exception &error) {
        // The tile's action does not wait for this coroutine, so errors from the request, the
        // parsing or the cart are shown here instead of being lost.
        toast(QString::fromStdString(error.what()));
    }
}

QCoro::Task<void> SalesProductListingSection::handleSingleBatchProduct(ProductModel product,
                                                                       QList<ProductBatchModel> batches)
{
    // The fresh reply can hold another number of batches than the listing did: with none the
    // product has sold out meanwhile, with several the oldest is sold first.
    const std::optional<ProductBatchModel> batch = oldestBatch(batches);
    if (!batch) {
        toast(QStringLiteral("Product is out of stock"));
        co_return;
    }
    const std::optional<CartModel> cart = currentCartOf(m_cartBloc, m_options.cartType);
    if (!cart)
        co_return;
    // Taken from a throwaway line, so the room test looks under the same key the real line will
    // get.
    const QString key = saleLineFor(product, batch).id;
    if (product.enableSerialNumber) {
        const QStringList serials = batch->serialNumberAvailable;
        if (serials.isEmpty()) {
            toast(QStringLiteral("Product is out of stock"));
            co_return;
        }
        // With several numbers someone has to choose, so the dialog takes over. With exactly one
        // there is no choice, and putSingleSerialLine adds it unless the cart already holds it.
        if (serials.size() > 1) {
            auto *selector = new ImeiOrSnNumberSelectorAlertDialog(product, *batch, {}, m_options.cartType, m_cartBloc,
                                                                   m_options.preparation, true, window());
            selector->setModal(true);
            selector->show();
            co_return;
        }
        CartBloc &cartBloc = m_cartBloc;
        co_await putSingleSerialLine(cartBloc, std::move(product), *batch, *cart, m_options.cartType,
                                     m_options.preparation, QPointer<QObject>(this));
        co_return;
    }
    // The room test before every add, the job cart's included: the engine caps only the two sales carts.
    if (!hasRoomForOneMore(key, *cart, *batch)) {
        toast(QStringLiteral("Maximum stock added to cart"));
        co_return;
    }
    // The last argument is false so that the unit is added to an existing line: a line of 2
    // becomes 3, where setting mode would put it to 1.
    co_await putPreparedLine(saleLineFor(product, batch), batch, false);
}

} // namespace pos
