/*
 * Each choice on this page ends up as a field of m_query, and rebuild() hands that query whole to
 * the grid, which does the loading. Typed text takes the slow way through the m_debounce timer,
 * while a scan, a picked suggestion and the category cross stop that timer and write the query
 * themselves. The constructor fills the store, terminal and staff member into the query before it
 * builds the header and the filters, because those read their starting values from it. The grid
 * comes after them, and the first rebuild() runs last because it needs both the sort holder and
 * the grid.
 */
#include "screen/product/list_product_screen.h"

#include "model/product_condition.h"
#include "platform/platform_helpers.h"
#include "route/loading_widget.h"
#include "route/navigator.h"
#include "route/pages/buyback_purchase_reports_pages.h"
#include "screen/product/add_product_screen.h"
#include "util/api/invoice_api.h"
#include "util/api/product_api.h"
#include "util/time_zone.h"
#include "util/toast.h"
#include "widget/barcode_keyboard_listener.h"
#include "widget/controls/category_filter_field.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/line_icons.h"
#include "widget/controls/list_page_bar.h"
#include "widget/controls/page_top_bar.h"
#include "widget/controls/suggestion_field.h"
#include "widget/network_image.h"
#include "widget/pickers/search_alert_dialogs.h"
#include "widget/product_condition/product_condition_choices.h"
#include "widget/responsive_breakpoints.h"
#include "widget/tiles/flow_layout.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/json.h"
#include "util/logging.h"

Q_LOGGING_CATEGORY(lcProducts, "pos.product.list")

namespace pos {

namespace {

// The first text is the label, the second the key that the box keeps as item data and that goes
// into m_query.orderBy unchanged. Picking "Buying" therefore sorts by "costPrice", so a label can
// be reworded freely but a key cannot.
const QList<QPair<QString, QString>> kSortFields{
    {QStringLiteral("Name"), QStringLiteral("name")},
    {QStringLiteral("Description"), QStringLiteral("description")},
    {QStringLiteral("Barcode (EAN or UPC)"), QStringLiteral("barcode")},
    {QStringLiteral("Condition"), QStringLiteral("condition")},
    {QStringLiteral("Buying"), QStringLiteral("costPrice")},
    {QStringLiteral("Selling"), QStringLiteral("price")},
    {QStringLiteral("Buying From"), QStringLiteral("costPriceFrom")},
    {QStringLiteral("Selling From"), QStringLiteral("priceFrom")},
    {QStringLiteral("VAT"), QStringLiteral("vat")},
    {QStringLiteral("Remaining Stock"), QStringLiteral("remainingStock")},
    {QStringLiteral("Lost Stock"), QStringLiteral("lostStock")},
    {QStringLiteral("Items Sold"), QStringLiteral("itemsSold")},
    {QStringLiteral("Created on"), QStringLiteral("createdOn")},
    {QStringLiteral("Updated on"), QStringLiteral("updatedOn")},
};

// Label and key again, the key going into m_query.productStatus. The last entry is the exception:
// the handler in _productFilters() catches its key before it gets to the query.
const QList<QPair<QString, QString>> kStatuses{
    {QStringLiteral("All"), QStringLiteral("all")},
    {QStringLiteral("In Stock"), QStringLiteral("inStock")},
    {QStringLiteral("Out of Stock"), QStringLiteral("outOfStock")},
    {QStringLiteral("All Out of Stock"), QStringLiteral("allOutOfStock")},
    {QStringLiteral("All Lost"), QStringLiteral("lostTotal")},
    {QStringLiteral("Lost Stock"), QStringLiteral("lostStock")},
    {QStringLiteral("Lost Reserve"), QStringLiteral("lostReserve")},
    {QStringLiteral("Lost BuyBack"), QStringLiteral("lostBuyBack")},
    {QStringLiteral("BuyBack / SaleBack"), QStringLiteral("buyBack")},
};

// Opens the buyback reports, a later module's page: its place shows the busy page for now.
const QString kBuyBackStatus = QStringLiteral("buyBack");

// Reads the key behind a chosen item. An index of -1 (nothing chosen) and an item without data
// both give the fallback, so the query keeps a usable value: for the sort box, index -1 gives
// "name".
QString valueOr(const QComboBox *box, int index, const QString &fallback)
{
    const QString value = index >= 0 ? box->itemData(index).toString() : QString();
    return value.isEmpty() ? fallback : value;
}

} // namespace

ListProductScreen::ListProductScreen(StoreModel store, std::optional<TerminalModel> terminal,
                                     std::optional<StaffModel> staff, const ScreenContext &services, QWidget *parent)
    : QWidget(parent)
    , m_services(&services)
{
    setObjectName(QStringLiteral("ListProductScreen"));
    // A QWidget subclass paints its style sheet background only with this attribute. The selector
    // in the sheet names this object, which keeps the white from being forced on the child
    // widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#ListProductScreen { background: white; }"));
    m_query.store = std::move(store);
    m_query.terminal = std::move(terminal);
    m_query.staff = std::move(staff);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The listener's callback goes through this guarded pointer, so a code delivered after the
    // screen is gone is dropped.
    QPointer<ListProductScreen> self(this);
    m_listener = new BarcodeKeyboardListener(
        _headerSection(),
        [self](const QString &code) {
            if (self)
                self->onBarcodeScanned(code);
        },
        kScanBuffer, this);
    layout->addWidget(m_listener);
    layout->addWidget(_productFilters());
    m_grid = new ProductInventoryDatagridTable(*m_services, this);
    layout->addWidget(m_grid, 1);

    // Single shot and restarted by each start(), so only a pause in typing gets through: keys at
    // 0, 200 and 400 ms give one load at 900 ms. The header's callbacks already refer to this
    // timer, so nothing may trigger them before this line has run.
    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kDebounceMs);
    connect(m_debounce, &QTimer::timeout, this, [this] {
        // The text is read when the pause ends, not when the key was pressed, so the latest state
        // of the field is what is searched.
        m_query.search = m_search->text();
        rebuild();
    });
    rebuild();
}

// The debounce timer is a child: it stops with the screen.
ListProductScreen::~ListProductScreen() = default;

// Besides returning the bar, this sets m_search, m_sortHolder, both sort boxes and the two
// buttons, which rebuild(), resizeEvent() and the scan handler use without a null check. It has to
// run before any of them.
QWidget *ListProductScreen::_headerSection()
{
    QPointer<ListProductScreen> self(this);
    const ListPageBar made = makeListPageBar(
        QStringLiteral("productBar"), QStringLiteral("Products"), QStringLiteral("productsTitle"),
        [self](QString text) -> QCoro::Task<QStringList> {
            // With the screen gone there is no store to ask for, so the typed text is the only
            // suggestion.
            if (!self)
                co_return QStringList{text};
            co_return co_await self->_getAutocomplete(text);
        },
        [this] { m_debounce->start(); },
        [this](const QString &text) {
            // A chosen suggestion searches at once.
            m_debounce->stop();
            // The query takes the suggestion passed in rather than the field's text, so it does
            // not matter whether the field has been filled with it yet.
            m_query.search = text;
            rebuild();
        });
    QFrame *bar = made.bar;
    QHBoxLayout *row = made.row;
    row->setSpacing(10);
    m_search = made.search;
    m_search->setObjectName(QStringLiteral("productSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search Product"));
    m_search->setToolTip(QStringLiteral("Search Product"));
    m_search->addAction(lineIcon(LineIcon::search, QColor(0x75, 0x75, 0x75)), QLineEdit::LeadingPosition);

    // Both sort boxes sit in one holder so that rebuild() can hide or show them with a single
    // call.
    m_sortHolder = new QWidget(bar);
    auto *sortRow = new QHBoxLayout(m_sortHolder);
    sortRow->setContentsMargins(0, 0, 0, 0);
    m_orderBox = makeChoiceBox(QStringLiteral("orderBox"), kSortFields, m_query.orderBy);
    // activated comes only from the user's choice, not from an index set in code. It also comes
    // when the same item is picked again, which then simply loads the grid once more.
    connect(m_orderBox, &QComboBox::activated, this, [this](int index) {
        m_query.orderBy = valueOr(m_orderBox, index, QStringLiteral("name"));
        rebuild();
    });
    sortRow->addWidget(new DropDownWidget(m_orderBox));
    // Mind the two names: m_query.sortBy holds the direction ("asc" or "desc"), while
    // m_query.orderBy holds the field.
    m_directionBox = makeChoiceBox(
        QStringLiteral("directionBox"),
        {{QStringLiteral("Ascending"), QStringLiteral("asc")}, {QStringLiteral("Descending"), QStringLiteral("desc")}},
        m_query.sortBy);
    connect(m_directionBox, &QComboBox::activated, this, [this](int index) {
        m_query.sortBy = valueOr(m_directionBox, index, QStringLiteral("asc"));
        rebuild();
    });
    sortRow->addWidget(new DropDownWidget(m_directionBox));
    row->addWidget(m_sortHolder);

    // Only the icon and the fixed height are set here. The label and the colours depend on the
    // window's width and come from resizeEvent().
    m_addButton = new QPushButton(bar);
    m_addButton->setObjectName(QStringLiteral("addToCatalogue"));
    m_addButton->setIcon(lineIcon(LineIcon::plus, getPrimaryColor()));
    m_addButton->setToolTip(QStringLiteral("Add to Catalogue"));
    m_addButton->setCursor(Qt::PointingHandCursor);
    m_addButton->setFixedHeight(40);
    // The returned task is dropped on purpose of nothing waiting for it: a QCoro task starts at
    // the call and runs on to its end without its handle.
    connect(m_addButton, &QPushButton::clicked, this, [this] { openCreate(); });
    row->addWidget(m_addButton);

    m_downloadButton = new QToolButton(bar);
    m_downloadButton->setObjectName(QStringLiteral("downloadReport"));
    m_downloadButton->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    m_downloadButton->setToolTip(QStringLiteral("Download Report"));
    m_downloadButton->setAutoRaise(true);
    m_downloadButton->setCursor(Qt::PointingHandCursor);
    // The offset is read at each click, not once when the page opens.
    connect(m_downloadButton, &QToolButton::clicked, this, [this] { downloadReport(currentUtcOffsetMs()); });
    row->addWidget(m_downloadButton);
    return bar;
}

// The pointer to member lets both condition boxes share one handler: the in-stock box passes
// remainingStockCondition and the other outOfStockCondition, and each writes only its own field of
// m_query. The box starts with a single item, and showConditions() fills in the rest.
QComboBox *ListProductScreen::_buildConditionDropdown(const QString &objectName, const QString &label,
                                                      QString ProductListQuery::*value, QLayout *row, QWidget *parent)
{
    QComboBox *box = makeChoiceBox(objectName, {{QStringLiteral("All"), QStringLiteral("all")}}, QStringLiteral("all"));
    // Only "All" until the conditions have come.
    box->setEnabled(false);
    // box and value are captured by copy because the handler runs long after this method has
    // returned and its parameters are gone.
    connect(box, &QComboBox::activated, this, [this, box, value](int index) {
        m_query.*value = valueOr(box, index, QStringLiteral("all"));
        rebuild();
    });
    // As wide as its label at least, which the outline carries in its top edge.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(label) + 36);
    row->addWidget(new DropDownWidget(box, label, getPrimaryColor(), true, 40, parent));
    return box;
}

QWidget *ListProductScreen::_productFilters()
{
    auto *filters = new QWidget(this);
    filters->setObjectName(QStringLiteral("productFilters"));
    // Right-aligned, wrapping onto further lines when the window is narrow.
    auto *row = new FlowLayout(filters, 10, 8);
    row->setContentsMargins(12, 8, 12, 8);
    row->setRightAligned(true);
    m_category = new CategoryFilterField(m_query.store, QStringLiteral("Select Category"),
                                         QStringLiteral("selectCategory"), filters);
    connect(m_category, &CategoryFilterField::chosen, this,
            [this](const CategoryModel &category) { setCategory(category); });
    connect(m_category, &CategoryFilterField::removed, this, [this] {
        // The cross clears the search text too; the field keeps what it shows, and a search still waiting for its
        // pause would put the text back.
        m_debounce->stop();
        // Nothing is loaded at this point. The setCategory() call that follows ends in rebuild(),
        // so clearing the text and the category costs one load, not two.
        m_query.search.clear();
        setCategory(std::nullopt);
    });
    row->addWidget(m_category);

    m_statusBox = makeChoiceBox(QStringLiteral("statusBox"), kStatuses, m_query.productStatus);
    connect(m_statusBox, &QComboBox::activated, this, [this](int index) {
        const QString chosen = index >= 0 ? m_statusBox->itemData(index).toString() : QString();
        if (chosen == kBuyBackStatus) {
            // Not a filter: it opens the buyback reports, and the drop-down keeps its value.
            m_statusBox->setCurrentIndex(m_statusBox->findData(m_query.productStatus));
            // Made without a parent, since the page is handed to the Navigator and does not belong
            // inside this screen's layout.
            auto *reports = new QWidget;
            reports->setObjectName(QStringLiteral("BuyBackAdminDashboardScreen"));
            auto *column = new QVBoxLayout(reports);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            column->addWidget(new PageTopBar(QStringLiteral("BuyBack / SaleBack"), reports, PageTopBar::Leading::back));
            // The buyback module makes the reports; without it the busy page stands in.
            QWidget *body = findPage(*m_services, pages::buybackReportsScreen) &&
                                    *findPage(*m_services, pages::buybackReportsScreen)
                                ? (*findPage(*m_services, pages::buybackReportsScreen))(m_query.store, reports)
                                : nullptr;
            // body is null when no page is registered, when the entry found holds no function to
            // call, and when that function returns nothing.
            column->addWidget(body ? body : new LoadingWidget(reports), 1);
            Navigator::openScreen(this, reports);
            // Leaving here skips the assignment and the rebuild() below, so the grid keeps its
            // rows and the query its former status.
            return;
        }
        // An item without a key changes nothing, unlike in the sort boxes, where valueOr() puts a
        // default in its place.
        if (chosen.isEmpty())
            return;
        m_query.productStatus = chosen;
        rebuild();
    });
    row->addWidget(new DropDownWidget(m_statusBox, QStringLiteral("Product Status"), getPrimaryColor(), true));

    m_typeBox = makeChoiceBox(QStringLiteral("typeBox"),
                              {{QStringLiteral("All"), QStringLiteral("all")},
                               {QStringLiteral("Product"), QStringLiteral("product")},
                               {QStringLiteral("Service"), QStringLiteral("service")}},
                              m_query.type);
    connect(m_typeBox, &QComboBox::activated, this, [this](int index) {
        const QString chosen = index >= 0 ? m_typeBox->itemData(index).toString() : QString();
        if (chosen.isEmpty())
            return;
        m_query.type = chosen;
        rebuild();
    });
    row->addWidget(new DropDownWidget(m_typeBox, QStringLiteral("Product Type"), getPrimaryColor(), true));

    // Both boxes must exist before the connection below is made, because showConditions() clears
    // and fills the two of them without a check.
    m_inStockBox = _buildConditionDropdown(QStringLiteral("inStockConditionBox"), QStringLiteral("In Stock Condition"),
                                           &ProductListQuery::remainingStockCondition, row, filters);
    m_outOfStockBox =
        _buildConditionDropdown(QStringLiteral("outOfStockConditionBox"), QStringLiteral("Out of Stock Condition"),
                                &ProductListQuery::outOfStockCondition, row, filters);
    m_conditions = new ProductConditionChoices(m_services->queryListener, this);
    connect(m_conditions, &ProductConditionChoices::changed, this, &ListProductScreen::showConditions);
    return filters;
}

// Runs when the condition list changes and builds the items of both boxes anew, "All" first and
// then one item per condition with its id as key. The query is only read here and no load is
// started.
void ListProductScreen::showConditions()
{
    QList<QPair<QString, QString>> items{{QStringLiteral("All"), QStringLiteral("all")}};
    for (const ProductConditionModel &condition : m_conditions->conditions())
        items.append({condition.name, condition.id});
    for (auto [box, value] : {std::pair{m_inStockBox, m_query.remainingStockCondition},
                              std::pair{m_outOfStockBox, m_query.outOfStockCondition}}) {
        // Clearing and refilling moves the current index several times. The blocker holds those
        // signals back until the end of this pass through the loop, when the box has its choice
        // again.
        const QSignalBlocker quiet(box);
        box->clear();
        for (const auto &[label, id] : items)
            box->addItem(label, id);
        // The choice is found again by id, not by position, so it survives a changed list. With
        // "c2" in the query and conditions c1 and c2 received, the items are All, c1, c2 and the
        // index is 2.
        const int current = box->findData(value);
        box->setCurrentIndex(current >= 0 ? current : 0);
        // Lifts the lock that _buildConditionDropdown() set while "All" was the only item.
        box->setEnabled(true);
    }
}

// The one way a category enters or leaves the query, used by the picker, by the cross and by
// outside callers. An empty optional means no category filter.
void ListProductScreen::setCategory(std::optional<CategoryModel> category)
{
    m_query.category = std::move(category);
    // The argument has been moved from by now, so the field must be given the query's copy.
    m_category->setCategory(m_query.category);
    rebuild();
}

void ListProductScreen::onBarcodeScanned(const QString &code)
{
    // An empty code (a lone Enter) is no scan: it must not wipe the search.
    if (code.isEmpty())
        return;
    // A pause still running from typing would end after the scan and load the same search a second
    // time.
    m_debounce->stop();
    // The code replaces what was typed, and the suggestions for that go.
    if (m_search->completer() && m_search->completer()->popup())
        m_search->completer()->popup()->hide();
    m_search->setText(code);
    m_search->deselect();
    // Written straight into the query, so a scan is searched at once instead of after the typing
    // pause.
    m_query.search = code;
    rebuild();
}

void ListProductScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A fifth of the whole window's width, not of this widget's, but at least 120: a window of
    // 1500 gives 300, one of 500 would give 100 and gets 120.
    m_search->setFixedWidth(qMax(120, window()->width() / 5));
    // Below the large laptop's band's end the add button is its icon only.
    const bool narrow = window()->width() < 1440;
    // At 1439 the button shows its icon alone, at 1440 it has its label. The icon's colour has to
    // change with the style, because the wide button is filled with the primary colour and an icon
    // of that colour would vanish on it.
    m_addButton->setText(narrow ? QString() : QStringLiteral("Add to Catalogue"));
    m_addButton->setIcon(lineIcon(LineIcon::plus, narrow ? getPrimaryColor() : QColor(Qt::white)));
    m_addButton->setStyleSheet(narrow ? QStringLiteral("QPushButton { border: none; }")
                                      : QStringLiteral("QPushButton { background: %1; color: white; border-radius: 6px;"
                                                       " padding: 0 14px; font-weight: bold; }")
                                            .arg(getPrimaryColor().name()));
}

// The text comes by value because the coroutine goes on after its caller's string may be gone. An
// empty text is answered without a request.
QCoro::Task<QStringList> ListProductScreen::_getAutocomplete(QString text)
{
    if (text.isEmpty())
        co_return QStringList();
    try {
        const ApiResponse reply = co_await api::getAutocompleteProduct(text, m_query.store.id);
        co_return nameSuggestions(text, reply);
    } catch (const std::exception &error) {
        // A failure here goes to the log alone, whereas downloadReport() shows its failure as a
        // toast.
        posDebug(lcProducts).noquote() << "Suggestions failed:" << errorMessage(error);
    }
    // Only a failed request gets this far, and the typed text is still offered.
    co_return QStringList{text};
}

// Only the store and the zone name are sent, so the report does not follow the search, filters or
// sort order chosen on the page. A failure is shown as a toast, and success shows nothing from
// here.
QCoro::Task<void> ListProductScreen::downloadReport(qint64 offsetMs)
{
    try {
        co_await api::downloadInventoryInfo(m_query.store, timeZoneNameForOffset(offsetMs));
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
}

void ListProductScreen::rebuild()
{
    // The sort choices show only while nothing is searched; the requests keep the last ones.
    m_sortHolder->setVisible(m_query.search.isEmpty());
    // The whole query goes over each time, so a handler has to finish its changes to m_query
    // before it calls rebuild().
    m_grid->build(m_query);
}

// Waits until the add page closes and reads its result. A page closed without a result gives an
// invalid QVariant, which counts as false, so the grid is loaded again only after an explicit
// true. The pointer is checked first because this screen may have gone while the other page was
// open.
QCoro::Task<void> ListProductScreen::openCreate()
{
    QPointer<ListProductScreen> self(this);
    const QVariant created = co_await Navigator::openScreen(
        this, new AddProductScreen(m_query.store, std::nullopt, std::nullopt, *m_services));
    if (self && created.toBool())
        rebuild();
}

} // namespace pos
