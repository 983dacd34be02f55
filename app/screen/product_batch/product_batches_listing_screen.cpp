/*
 * Shows a store's product batches in a paged grid and opens a batch viewer from a row. The search,
 * order and filter controls write into the screen's one query and then, at once or after a typing
 * pause, lead to rebuild(), which passes the query to the grid holder. The holder asks for page 0
 * and, if it has rows, makes a data source with its own copy of the query, which fetches the
 * further pages. Replies come in later, so code that runs after a wait checks a QPointer before it
 * touches a widget or source.
 */
#include "screen/product_batch/product_batches_listing_screen.h"

#include "model/condition_names.h"

#include "model/json.h"
#include "model/product/product_model.h"
#include "model/whole_number.h"
#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "util/api/product_api.h"
#include "util/clock.h"
#include "util/date_presets.h"
#include "util/money.h"
#include "util/toast.h"
#include "widget/batch_selector_alert_dialog_for_print_barcode/batch_selector_alert_dialog_for_print_barcode.h"
#include "widget/batch_selector_alert_dialog_for_print_barcode/batch_viewer_model.h"
#include "widget/controls/category_filter_field.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/fixed_size_network_image.h"
#include "widget/controls/suggestion_field.h"
#include "widget/network_image.h"
#include "widget/pickers/search_alert_dialogs.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "util/logging.h"
#include <cmath>

Q_LOGGING_CATEGORY(lcBatchList, "pos.catalogue.batches")

namespace pos {

namespace {

// Positions in both the list from columns() and the list from productBatchCells(), so a new column
// has to go in at the same place in all three. For example, skuColumn is 2 and the SKU is the
// third entry of each list.
enum Column {
    actionsColumn,
    imageColumn,
    skuColumn,
    productColumn,
    conditionColumn,
    availableStockColumn,
    costPriceColumn,
    sellPriceColumn,
    ageColumn,
    barcodeColumn,
    createdOnColumn,
    updatedOnColumn,
};

constexpr int kProductBatchesListingScreenPictureSide = 72;

// The label to show, then the value kept as orderBy and sent with the request.
const QList<QPair<QString, QString>> kOrderFields{
    {QStringLiteral("Created On"), QStringLiteral("createdOn")},
    {QStringLiteral("Updated On"), QStringLiteral("updatedOn")},
    {QStringLiteral("Name"), QStringLiteral("name")},
    {QStringLiteral("Batch ID"), QStringLiteral("batchId")},
    {QStringLiteral("Sell Price"), QStringLiteral("price")},
    {QStringLiteral("Cost Price"), QStringLiteral("costPrice")},
    {QStringLiteral("Available Stock"), QStringLiteral("availableStock")},
};

// Reads the data stored with the item, not its label. An index of -1 or an item without data gives
// the fallback, so the query never takes an empty value from a box.
QString valueOr(const QComboBox *box, int index, const QString &fallback)
{
    const QString value = index >= 0 ? box->itemData(index).toString() : QString();
    return value.isEmpty() ? fallback : value;
}

} // namespace

QString batchListDateText(qint64 epochMs)
{
    return longDateText(epochMs) + QLatin1Char(' ') + shortTimeText(epochMs);
}

QStringList productBatchCells(const ProductBatchModel &batch, const StoreModel &store, qint64 nowMs)
{
    // A batch may lack either time. The words stand in for it so that the list keeps its twelve
    // cells and no later cell shifts.
    const auto date = [](const std::optional<qint64> &time) {
        return time ? batchListDateText(*time) : QStringLiteral("N/A");
    };
    // The first cell stays empty here and is filled in by buildDataGridRows(). The image cell
    // holds the picture's address, which cellData() keeps from showing as text.
    return {QString(),
            batch.image.value_or(QString()),
            batch.skuCode(store.barcodeSuffix.toUpper()),
            batch.name,
            conditionName(batch.condition),
            QString::number(batch.availableStock.toInteger()),
            store.currencySymbol + moneyText(batch.costPrice, store.decimal),
            store.currencySymbol + moneyText(batch.price, store.decimal),
            QString::number(stockAgeDays(batch.createdOn, nowMs)),
            batch.barcode,
            date(batch.createdOn),
            date(batch.updatedOn)};
}

ProductBatchesDataSource::ProductBatchesDataSource(QList<ProductBatchModel> batches, ProductBatchListQuery query,
                                                   QWidget *context, const ScreenContext &services, QObject *parent)
    : KeyedPagedGridSource<ProductBatchModel>(columns(), parent)
    , m_query(std::move(query))
    , m_context(context)
    , m_services(&services)
{
    // The first page's ids count as shown: a further page that repeats one does not show it twice.
    setFirstPage(buildDataGridRows(batches));
    // Takes the records after the rows are built, because the move gives the list away. cellData()
    // and activate() reach a batch through its row number, so rows and records must stay in the
    // same order.
    keep(std::move(batches));
}

// Static because the constructor calls it for the base class, before the members of this object
// exist.
QList<GridColumn> ProductBatchesDataSource::columns()
{
    const auto column = [](const char *key, const char *title, int minimum, int maximum = 0) {
        GridColumn made;
        made.key = QString::fromLatin1(key);
        made.title = QString::fromLatin1(title);
        made.minimumWidth = minimum;
        made.maximumWidth = maximum;
        return made;
    };
    // Actions and image have an equal minimum and maximum, which holds them at 80 pixels; the rest
    // set a minimum alone.
    return {column("actions", "View", 80, 80),
            column("image", "Image", 80, 80),
            column("sku", "SKU", 120),
            column("product", "Product", 200),
            column("condition", "Condition", 120),
            column("availableStock", "In Stock", 120),
            column("costPrice", "Buying", 120),
            column("sellPrice", "Selling", 120),
            column("age", "Age", 100),
            column("barcode", "Barcode", 150),
            column("createdOn", "Created On", 150),
            column("updatedOn", "Updated On", 150)};
}

QList<GridRow> ProductBatchesDataSource::buildDataGridRows(const QList<ProductBatchModel> &batches) const
{
    // The context may bring its own clock, and without one Clock::nowMs() is used. It is read
    // once, so the ages on a page are all counted from the same moment.
    const qint64 now = m_services->nowMs ? m_services->nowMs() : Clock::nowMs();
    QList<GridRow> rows;
    rows.reserve(batches.size());
    for (const ProductBatchModel &batch : batches) {
        QStringList cells = productBatchCells(batch, m_query.store, now);
        cells[actionsColumn] = QStringLiteral("View");
        rows.append({batch.id, cells});
    }
    return rows;
}

// Repeats the request of ProductBatchesDataGrid::build() with another page number. The two must
// send the same filters and order, or later pages would continue a different list from the first.
QCoro::Task<ApiResponse> ProductBatchesDataSource::fetchPage(int page)
{
    return api::getProductBatchInStock(m_query.category ? m_query.category->id : QString(), m_query.orderBy, page,
                                       m_query.productStatus, m_query.type, m_query.search, m_query.sortBy,
                                       m_query.store.id);
}

PagedGridSource::Page ProductBatchesDataSource::readPage(const JsonValue &data)
{
    QList<ProductBatchModel> batches = ProductBatchModel::listFromPage(data.get());
    const Json &json = data.get();
    // The reply's own page number is taken when it is a whole number, so a page of 2 gives 2. A
    // missing one, or one sent as text, falls back to nextPage().
    const int next = json.contains("page") && json["page"].is_number_integer() ? json["page"].get<int>() : nextPage();
    Page page{buildDataGridRows(batches), next};
    keep(std::move(batches));
    return page;
}

// Answers the roles that need more than the plain cell text. Whatever a case does not answer
// leaves the switch by its break and is settled by the base class.
QVariant ProductBatchesDataSource::cellData(int row, int column, int role) const
{
    switch (column) {
    case actionsColumn:
        if (role == ButtonRole)
            return true;
        if (role == Qt::ToolTipRole)
            return QStringLiteral("View");
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        break;
    case imageColumn:
        if (role == Qt::DecorationRole) {
            const QString address = record(row).image.value_or(QString());
            if (address.isEmpty()) {
                // Scaled once and shared by the rows without a picture. Expanding keeps the
                // proportions and fills the square, so the longer side may pass 72: a picture of
                // 200 by 100 becomes 144 by 72.
                static const QPixmap placeholder = FixedSizeNetworkImage::placeholderPicture().scaled(
                    kProductBatchesListingScreenPictureSide, kProductBatchesListingScreenPictureSide,
                    Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
                return placeholder;
            }
            return cellPicture(address, kProductBatchesListingScreenPictureSide);
        }
        // The text of this cell is the picture's address, so text and tooltip are blanked before
        // the base class can give it out.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return QString();
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        break;
    case availableStockColumn:
    case ageColumn:
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        break;
    case costPriceColumn:
    case sellPriceColumn:
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        if (role == Qt::FontRole) {
            QFont medium;
            medium.setWeight(QFont::Medium);
            return medium;
        }
        break;
    default:
        break;
    }
    return PagedGridSource::cellData(row, column, role);
}

// Answers the actions column alone, by the key set in columns(). The row is checked before
// record() is called with it. The task is not awaited: a QCoro task starts at once and goes on
// after its handle is dropped.
void ProductBatchesDataSource::activate(int row, const QString &key)
{
    if (key == QLatin1String("actions") && row >= 0 && row < rowCount())
        view(record(row));
}

// Asks for products by the batch's name, then picks the right one out of the results by its id.
// The batch is a copy, so it stays valid through the wait even if the source is deleted.
QCoro::Task<void> ProductBatchesDataSource::view(ProductBatchModel batch)
{
    // A new search or filter can replace the source while the reply is under way, so members are
    // read after the wait only once this pointer has been found alive.
    QPointer<ProductBatchesDataSource> self(this);
    const QString sku = batch.skuCode(m_query.store.barcodeSuffix.toUpper());
    try {
        const ApiResponse reply = co_await api::getProduct(0, batch.name, m_query.store.id);
        if (!self)
            co_return;
        std::optional<ProductModel> product;
        const Json &data = reply.data.get();
        if (reply.isSuccess() && data.is_object() && data.contains("products") && data["products"].is_array()) {
            // Only the batch's own product: a namesake would open the viewer on batches that are not this one's.
            for (const Json &record : data["products"]) {
                // The type checks come before get(), which throws on a value of another type. A
                // batch without a product id matches no record.
                if (record.is_object() && record.contains("_id") && record["_id"].is_string() && batch.product &&
                    QString::fromStdString(record["_id"].get<std::string>()) == *batch.product) {
                    product = ProductModel::fromJson(record);
                    break;
                }
            }
        }
        // A failed reply, an unexpected shape and a list without the id all end here, with the
        // same message.
        if (!product) {
            toast(QStringLiteral("Product not found"));
            co_return;
        }
        // The grid may be gone or hidden behind another page after the wait, and the viewer is
        // then not opened over whatever the user has moved on to.
        if (!m_context || !m_context->isVisible())
            co_return;
        Navigator::openScreen(m_context,
                              new BatchSelectorAlertDialogForPrintBarcode(*m_services, *product, m_query.store,
                                                                          m_query.terminal, sku, m_query.staff));
    } catch (const std::exception &error) {
        // With the source gone, the error is dropped without a message.
        if (self)
            toast(errorMessage(error));
    }
}

ProductBatchesDataGrid::ProductBatchesDataGrid(const ScreenContext &services, QWidget *parent)
    : PagedGridHolder(parent)
    , m_services(&services)
{
    setObjectName(QStringLiteral("productBatchesGrid"));
    setEmptyText(QStringLiteral("No product batches found"));
}

// Null while there is no grid, and also when the grid's source is of another type.
ProductBatchesDataSource *ProductBatchesDataGrid::source() const
{
    return grid() ? qobject_cast<ProductBatchesDataSource *>(grid()->source()) : nullptr;
}

// Loads the first page and makes a new source for it. Both callbacks hold their own copy of the
// query: the screen goes on changing its own while the request runs, and the source must page with
// the values the first page was asked for.
void ProductBatchesDataGrid::build(const ProductBatchListQuery &query)
{
    QPointer<ProductBatchesDataGrid> self(this);
    // Copied out so that the callback reads no member of a holder that may be gone.
    const ScreenContext *services = m_services;
    load(
        [query] {
            return api::getProductBatchInStock(query.category ? query.category->id : QString(), query.orderBy, 0,
                                               query.productStatus, query.type, query.search, query.sortBy,
                                               query.store.id);
        },
        [self, query, services](const JsonValue &data) -> PagedGridSource * {
            QList<ProductBatchModel> batches = ProductBatchModel::listFromPage(data.get());
            // An empty page makes no source, and neither does a reply that comes after the holder
            // is gone.
            if (batches.isEmpty() || !self)
                return nullptr;
            return new ProductBatchesDataSource(std::move(batches), query, self, *services);
        });
}

ProductBatchesListingScreen::ProductBatchesListingScreen(StoreModel store, TerminalModel terminal,
                                                         std::optional<StaffModel> staff, const ScreenContext &services,
                                                         QWidget *parent)
    : QWidget(parent)
    , m_services(&services)
{
    setObjectName(QStringLiteral("ProductBatchesListingScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#ProductBatchesListingScreen { background: white; }"));
    // The query is filled before the header and filters are made, because the category field takes
    // its store from it.
    m_query.store = std::move(store);
    m_query.terminal = std::move(terminal);
    m_query.staff = std::move(staff);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(headerSection());
    layout->addWidget(buildFilters());
    layout->addSpacing(10);
    m_grid = new ProductBatchesDataGrid(*m_services, this);
    layout->addWidget(m_grid, 1);

    // Each edit restarts the timer, so the search waits for a pause in typing. Keys at 0, 200 and
    // 400 ms give one search at 900 ms instead of three.
    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kDebounceMs);
    connect(m_debounce, &QTimer::timeout, this, [this] {
        m_query.search = m_search->text();
        posDebug(lcBatchList).noquote() << "Searching for:" << m_query.search;
        rebuild();
    });
    // Comes last because rebuild() uses the sort controls and the grid, which have to exist by
    // now.
    rebuild();
}

// The debounce timer is a child: it stops with the screen.
ProductBatchesListingScreen::~ProductBatchesListingScreen() = default;

QWidget *ProductBatchesListingScreen::headerSection()
{
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("productBatchesBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("Product Batches"), bar);
    title->setObjectName(QStringLiteral("productBatchesTitle"));
    QFont font = title->font();
    font.setPointSize(24);
    title->setFont(font);
    // With its own width hint ignored, the title can shrink to 1 pixel in a narrow window, while
    // the search field keeps its fixed width.
    title->setMinimumWidth(1);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title, 1);

    // Lets the suggestion callback notice that the screen is gone; the typed text is then the only
    // suggestion.
    QPointer<ProductBatchesListingScreen> self(this);
    m_search = new SuggestionField(
        [self](QString text) -> QCoro::Task<QStringList> {
            if (!self)
                co_return QStringList{text};
            co_return co_await self->getAutocompleteProduct(text);
        },
        bar);
    m_search->setObjectName(QStringLiteral("batchSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search Product Batches"));
    m_search->setFixedHeight(40);
    // The larger of 160 and 1280 / 5 = 256, so the field is 256 pixels wide.
    m_search->setFixedWidth(qMax(160, 1280 / 5));
    m_search->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    // The constructor makes m_debounce after this header, so the field must not be given text
    // before then.
    connect(m_search, &QLineEdit::textChanged, this, [this] { m_debounce->start(); });
    connect(m_search, &SuggestionField::chosen, this, [this](const QString &text) {
        // A chosen suggestion is searched at once. A pause still running would fetch the first
        // page a second time.
        m_debounce->stop();
        m_query.search = text;
        posDebug(lcBatchList).noquote() << "selected option is" << text;
        rebuild();
    });
    row->addWidget(m_search);

    // Holds both boxes, so that rebuild() shows or hides them in one call.
    m_sortHolder = new QWidget(bar);
    auto *sortRow = new QHBoxLayout(m_sortHolder);
    sortRow->setContentsMargins(0, 0, 0, 0);
    sortRow->setSpacing(10);
    m_orderBox = makeChoiceBox(QStringLiteral("orderBox"), kOrderFields, m_query.orderBy);
    // Qt sends activated for a user's choice alone, also when the same item is picked again, which
    // then fetches anew. Setting the index from code does not rebuild.
    connect(m_orderBox, &QComboBox::activated, this, [this](int index) {
        m_query.orderBy = valueOr(m_orderBox, index, QStringLiteral("createdOn"));
        rebuild();
    });
    sortRow->addWidget(new DropDownWidget(m_orderBox));
    m_directionBox = makeChoiceBox(
        QStringLiteral("directionBox"),
        {{QStringLiteral("Ascending"), QStringLiteral("asc")}, {QStringLiteral("Descending"), QStringLiteral("desc")}},
        m_query.sortBy);
    connect(m_directionBox, &QComboBox::activated, this, [this](int index) {
        m_query.sortBy = valueOr(m_directionBox, index, QStringLiteral("desc"));
        rebuild();
    });
    sortRow->addWidget(new DropDownWidget(m_directionBox));
    row->addWidget(m_sortHolder);
    return bar;
}

QWidget *ProductBatchesListingScreen::buildFilters()
{
    auto *filters = new QWidget(this);
    filters->setObjectName(QStringLiteral("productBatchFilters"));
    auto *row = new QHBoxLayout(filters);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(10);
    row->addStretch(1);
    m_category = new CategoryFilterField(m_query.store, QStringLiteral("Filter Category"),
                                         QStringLiteral("filterCategory"), filters);
    connect(m_category, &CategoryFilterField::chosen, this,
            [this](const CategoryModel &category) { setCategory(category); });
    connect(m_category, &CategoryFilterField::removed, this, [this] {
        // The cross clears the search as well; the field keeps showing its text until it is edited, and a search
        // still waiting for its pause would put the text back.
        m_debounce->stop();
        // Emptied before setCategory(), whose single rebuild then covers both changes.
        m_query.search.clear();
        setCategory(std::nullopt);
    });
    row->addWidget(m_category);
    m_statusBox = makeChoiceBox(QStringLiteral("statusBox"),
                                {{QStringLiteral("All"), QStringLiteral("all")},
                                 {QStringLiteral("In Stock"), QStringLiteral("inStock")},
                                 {QStringLiteral("Out of Stock"), QStringLiteral("outOfStock")},
                                 {QStringLiteral("Lost Stock"), QStringLiteral("lostStock")}},
                                m_query.productStatus);
    connect(m_statusBox, &QComboBox::activated, this, [this](int index) {
        m_query.productStatus = valueOr(m_statusBox, index, QStringLiteral("all"));
        rebuild();
    });
    row->addWidget(new DropDownWidget(m_statusBox, QStringLiteral("Stock Status"), getPrimaryColor(), true));
    m_typeBox = makeChoiceBox(QStringLiteral("typeBox"),
                              {{QStringLiteral("All"), QStringLiteral("all")},
                               {QStringLiteral("Product"), QStringLiteral("product")},
                               {QStringLiteral("Service"), QStringLiteral("service")}},
                              m_query.type);
    connect(m_typeBox, &QComboBox::activated, this, [this](int index) {
        m_query.type = valueOr(m_typeBox, index, QStringLiteral("all"));
        rebuild();
    });
    row->addWidget(new DropDownWidget(m_typeBox, QStringLiteral("Product Type"), getPrimaryColor(), true));
    return filters;
}

// Changes the query and the field together, then fetches the first page again. An empty optional
// removes the filter, and the request then carries an empty category id.
void ProductBatchesListingScreen::setCategory(std::optional<CategoryModel> category)
{
    m_query.category = std::move(category);
    // Read back from the query, because the argument has been moved from.
    m_category->setCategory(m_query.category);
    rebuild();
}

// The text is a copy, since the caller's may be gone when the reply comes. After the wait no
// member is read, as the screen may have been deleted by then; code added there that needs one has
// to check first.
QCoro::Task<QStringList> ProductBatchesListingScreen::getAutocompleteProduct(QString text)
{
    if (text.isEmpty())
        co_return QStringList();
    try {
        const ApiResponse reply = co_await api::getAutocompleteProduct(text, m_query.store.id);
        co_return nameSuggestions(text, reply);
    } catch (const std::exception &error) {
        posDebug(lcBatchList).noquote() << "Suggestions failed:" << errorMessage(error);
    }
    // After a failed request the typed text is offered alone, so the field still has an entry to
    // choose.
    co_return QStringList{text};
}

// The order controls follow the query's search, not the field's text, so they return after the
// category cross even while the old words still show. Hiding does not reset them: orderBy and
// sortBy are still sent with a search.
void ProductBatchesListingScreen::rebuild()
{
    m_sortHolder->setVisible(m_query.search.isEmpty());
    m_grid->build(m_query);
}

} // namespace pos
