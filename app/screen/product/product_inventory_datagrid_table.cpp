/*
 * Pages a store's products through a grid and opens the screens and dialogs that its cells lead
 * to. The table's build fetches page 0 and hands the parsed products to a new source, while later
 * pages come through fetchPage and readPage with the same query and row builder. The source keeps
 * the product records beside the text rows, and painting, action buttons and clicks look a product
 * up by row number, so rows and records must be added in the same order. Dialog buttons, replies
 * and the refresh callback can run late, so they check a QPointer before touching their object.
 */
#include "screen/product/product_inventory_datagrid_table.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "screen/product/action_buttons.h"
#include "screen/product/add_product_screen.h"
#include "screen/product/product_dashboard_screen.h"
#include "util/api/product_api.h"
#include "util/money.h"
#include "util/string_extensions.h"
#include "util/toast.h"
#include "widget/buy_in/buy_in_dialog.h"
#include "widget/controls/picture_viewer.h"
#include "widget/create_product_batch/create_product_batch.h"
#include "widget/drawn_icon.h"

#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QPolygonF>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "model/json.h"

namespace pos {

namespace {

// One page of the list as the query filters it: the first page and every later one ask alike.
QCoro::Task<ApiResponse> fetchProducts(int page, const ProductListQuery &query)
{
    // The search text and store id are arguments of their own and the filter carries the rest. The
    // query's staff and terminal are not sent, as they only serve the screens opened from the
    // rows.
    api::ProductFilter filter;
    filter.category = query.category;
    filter.orderBy = query.orderBy;
    filter.sortBy = query.sortBy;
    filter.productStatus = query.productStatus;
    filter.type = query.type;
    filter.remainingStockCondition = query.remainingStockCondition;
    filter.outOfStockCondition = query.outOfStockCondition;
    return api::getProduct(page, query.search, query.store.id, filter);
}

} // namespace

namespace {

constexpr int kProductInventoryDatagridTablePictureSide = 40;
const QColor kProductInventoryDatagridTableRed(0xF4, 0x43, 0x36);
const QColor kOrange(0xFF, 0x98, 0x00);
const QColor kGreen(0x4C, 0xAF, 0x50);
const QColor kProductInventoryDatagridTableBlue(0x21, 0x96, 0xF3);

// These values are positions in the list from columns() and in each row's cells, so all three must
// keep one order. For example enquireBuyInColumn is 6, the seventh entry in both lists; a column
// added in one place only would shift the colours and buttons onto the wrong cells.
enum Column {
    imageColumn,
    productColumn,
    totalstockColumn,
    priceFromColumn,
    costPriceFromColumn,
    actionsColumn,
    enquireBuyInColumn,
    serialNumberEnabledColumn,
    typeColumn,
    createdOnColumn,
    updatedOnColumn,
};

QString money(const StoreModel &store, double amount)
{
    return store.currencySymbol + moneyText(amount, store.decimal);
}

QString stockText(const ProductModel &product)
{
    // The switch is tested before the quantity, so a product with stock off and 0 remaining reads
    // "Stock Disabled", not "Out of stock".
    if (!product.enableStock)
        return QStringLiteral("Stock Disabled");
    // Zero and negative quantities both land here: -2 reads "Out of stock" rather than showing the
    // number.
    if (!(product.remainingStock > 0))
        return QStringLiteral("Out of stock");
    return toCleanString(product.remainingStock);
}

} // namespace

QString productGridDateText(qint64 epochMs)
{
    // The locale is fixed so the text does not follow the machine's language, though the time zone
    // is still the machine's. AP in the pattern makes hh a 12-hour value, so 21:05 becomes "09:05
    // PM". An epoch of 0 prints as a date around the start of 1970, not as a blank.
    static const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    return english.toString(QDateTime::fromMSecsSinceEpoch(epochMs, Qt::LocalTime),
                            QStringLiteral("dd MM yyyy ,hh:mm AP"));
}

// The base class is initialised before the members, so columns() reads query.terminal before the
// query is moved into m_query.
ProductsDataGridSource::ProductsDataGridSource(QList<ProductModel> products, ProductListQuery query, QWidget *context,
                                               const ScreenContext &services, std::function<void()> refresh,
                                               QObject *parent)
    : KeyedPagedGridSource(columns(query.terminal.has_value()), parent)
    , m_query(std::move(query))
    , m_context(context)
    , m_services(&services)
    , m_refresh(std::move(refresh))
{
    // The rows are built while the products are still here, because keep() then takes them by
    // move. Building also reads m_query.store for the currency, so it needs the member already
    // set.
    setFirstPage(buildPaginatedDataGridRows(products));
    keep(std::move(products));
}

QList<GridColumn> ProductsDataGridSource::columns(bool onTerminal)
{
    const Qt::Alignment centred = Qt::AlignCenter;
    const int actions = onTerminal ? 175 : 275;
    // The order follows the Column enum. The keys matter too: cellWidget looks for "actions", and
    // activate for "image" and "enquireBuyIn", so renaming one here alone would silently disable
    // that cell.
    return {
        {QStringLiteral("image"), QString(), 49, 70, centred},
        {QStringLiteral("product"), QStringLiteral("Product"), 160},
        // Wide enough for its longest words, "Stock Disabled", with the cell's padding.
        {QStringLiteral("totalstock"), QStringLiteral("Total Stock"), 140, 140, centred},
        {QStringLiteral("priceFrom"), QStringLiteral("Selling From"), 160},
        {QStringLiteral("costPriceFrom"), QStringLiteral("Buying From"), 160},
        {QStringLiteral("actions"), QStringLiteral("Actions"), actions, actions, centred, true},
        {QStringLiteral("enquireBuyIn"), QStringLiteral("Buy In"), 160, 0, centred},
        {QStringLiteral("serialNumberEnabled"), QStringLiteral("IMEI / SN Enabled"), 100, 160, centred},
        {QStringLiteral("type"), QStringLiteral("Type"), 160},
        {QStringLiteral("createdOn"), QStringLiteral("Created On"), 160},
        {QStringLiteral("updatedOn"), QStringLiteral("Updated On"), 160},
    };
}

QList<GridRow> ProductsDataGridSource::buildPaginatedDataGridRows(const QList<ProductModel> &products) const
{
    QList<GridRow> rows;
    rows.reserve(products.size());
    for (const ProductModel &product : products) {
        // The "from" price wins whenever it is set, even at 0, and the plain price is used only
        // when it is absent. The actions cell is empty because cellWidget puts buttons there, and
        // the image cell holds the picture's source, which cellData hides from view.
        rows.append(
            {product.id,
             {product.image, product.name, stockText(product),
              money(m_query.store, product.priceFrom.value_or(product.price)),
              money(m_query.store, product.costPriceFrom.value_or(product.costPrice)), QString(),
              product.enableStock ? QStringLiteral("Buy In / Enquire") : QStringLiteral("Dashboard"),
              product.enableSerialNumber ? QStringLiteral("Enabled") : QStringLiteral("Disabled"),
              product.type.toUpper(), productGridDateText(product.createdOn), productGridDateText(product.updatedOn)}});
    }
    return rows;
}

CustomAlertDialog *ProductsDataGridSource::dialog() const
{
    // Becomes null by itself once the dialog is destroyed, since the dialog deletes itself on
    // close and m_dialog is a QPointer.
    return m_dialog;
}

QCoro::Task<ApiResponse> ProductsDataGridSource::fetchPage(int page)
{
    return fetchProducts(page, m_query);
}

PagedGridSource::Page ProductsDataGridSource::readPage(const JsonValue &data)
{
    ProductsModel page = ProductsModel::fromValue(data);
    // Same order as in the constructor: rows first, then the products are moved into the kept
    // records. Skipping keep() would leave the new rows without a product to look up.
    QList<GridRow> rows = buildPaginatedDataGridRows(page.products);
    keep(std::move(page.products));
    return {std::move(rows), page.page};
}

QVariant ProductsDataGridSource::cellData(int row, int column, int role) const
{
    // Each case answers only the roles it changes and breaks for the others, which then get the
    // base class's answer from the stored row. The image column is the exception and answers all
    // roles itself.
    const ProductModel &shown = product(row);
    switch (column) {
    case imageColumn:
        if (role == Qt::DecorationRole)
            return cellPicture(shown.image, kProductInventoryDatagridTablePictureSide);
        // A product without a picture is not clickable, matching the check in activate.
        if (role == ClickableRole)
            return !shown.image.isEmpty();
        // The stored cell text is the picture's source, so without this blank it would show as
        // text and tooltip.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return QString();
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return {};
    case totalstockColumn:
        // With stock disabled no colour is given here, so "Stock Disabled" keeps the base colour
        // instead of looking like a shortage.
        if (role == Qt::ForegroundRole && shown.enableStock)
            return shown.remainingStock > 0 ? getPrimaryColor() : kProductInventoryDatagridTableRed;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        break;
    case actionsColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return QString();
        break;
    case enquireBuyInColumn:
        if (role == ButtonRole)
            return true;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        break;
    case serialNumberEnabledColumn:
        if (role == Qt::ForegroundRole)
            return shown.enableSerialNumber ? getPrimaryColor() : kProductInventoryDatagridTableRed;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        break;
    case typeColumn:
        // The comparison is made in upper case, so "product" and "Product" both get the primary
        // colour and other types turn orange.
        if (role == Qt::ForegroundRole)
            return shown.type.toUpper() == QLatin1String("PRODUCT") ? getPrimaryColor() : kOrange;
        break;
    default:
        break;
    }
    return PagedGridSource::cellData(row, column, role);
}

QVariant ProductsDataGridSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The image column has an empty title, so a drawn picture serves as its header. The static
    // icon is created on first use and shared by all sources.
    if (orientation == Qt::Horizontal && section == imageColumn && role == Qt::DecorationRole) {
        static const QIcon picture = drawnIcon(
            [](QPainter *painter, const QColor &) {
                painter->drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
                painter->drawEllipse(QPointF(8.5, 9.5), 1.5, 1.5);
                painter->drawPolyline(
                    QPolygonF({QPointF(4, 18), QPointF(10, 12), QPointF(14, 16), QPointF(16, 14), QPointF(20, 18)}));
            },
            Qt::white, DesignBoxFit::centredSquare);
        return picture;
    }
    return PagedGridSource::headerData(section, orientation, role);
}

QWidget *ProductsDataGridSource::cellWidget(int row, const QString &key, QWidget *parent)
{
    // The range check comes before product(row), which needs an existing record. Null is returned
    // for the other columns, whose cells need no widget.
    if (key != QLatin1String("actions") || row < 0 || row >= rowCount())
        return nullptr;
    return new ActionButtons(product(row), m_query.store, m_query.terminal, m_refresh, m_query.search, m_query.staff,
                             *m_services, parent);
}

void ProductsDataGridSource::activate(int row, const QString &key)
{
    // The context is the widget that screens and dialogs open over; once it is destroyed the
    // QPointer is null and clicks do nothing.
    if (row < 0 || row >= rowCount() || !m_context)
        return;
    // A copy, so the steps below do not depend on the kept records staying unchanged.
    const ProductModel shown = product(row);
    if (key == QLatin1String("image")) {
        if (!shown.image.isEmpty())
            PictureViewer::open(shown.image, m_context);
    } else if (key == QLatin1String("enquireBuyIn")) {
        // Mirrors the button's text: "Buy In / Enquire" with stock enabled opens the dialog, and
        // "Dashboard" without it goes straight to the dashboard with buying in not allowed.
        if (shown.enableStock)
            openBuyInDialog(shown);
        else
            openDashboard(shown, false);
    }
}

void ProductsDataGridSource::openDashboard(const ProductModel &product, bool buyIn)
{
    if (m_context)
        Navigator::openScreen(m_context, new ProductDashboardScreen(product, m_query.store, buyIn, *m_services));
}

void ProductsDataGridSource::openBuyInDialog(const ProductModel &product)
{
    QPointer<ProductsDataGridSource> self(this);
    // Shared by the buttons below. It checks both the source and the dialog, so calling it after
    // either has gone does nothing.
    const auto close = [self] {
        if (self && self->m_dialog)
            self->m_dialog->closeWithoutValue();
    };
    CustomAlertDialogButtons buttons{
        std::make_shared<AlertDialogCustomButton>(
            QStringLiteral("Dashboard"),
            [self, close, product] {
                // The choice dialog closes before the dashboard opens. The dashboard gets true
                // here because this dialog is reached only for stock-enabled products.
                close();
                if (self)
                    self->openDashboard(product, true);
            },
            QApplication::style()->standardIcon(QStyle::SP_FileDialogInfoView), kOrange),
        // The batch page in its enquiry mode, for the purchase flow.
        std::make_shared<AlertDialogCustomButton>(
            QStringLiteral("Enquire"),
            [self, close, product] {
                close();
                if (self && self->m_context)
                    Navigator::openScreen(self->m_context,
                                          new CreateProductBatch(product, CartType::purchase, true, self->m_query.store,
                                                                 self->m_query.staff, *self->m_services));
            },
            QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView), kGreen),
        std::make_shared<AlertDialogCustomButton>(
            QStringLiteral("Buy In"),
            [self, close, product] {
                // Unlike the other two buttons, this one leaves the dialog open, since the party
                // dialog opens over it. The close callback is passed on so that the next step can
                // dismiss this one.
                if (!self || !self->m_dialog)
                    return;
                openBuyInPartyDialog(self->m_dialog, *self->m_services, product, close);
            },
            shoppingCartIcon(Qt::white), kProductInventoryDatagridTableBlue),
    };
    m_dialog =
        new CustomAlertDialog(buttons, QStringLiteral("Do you want to buy in or enquire this product ?"),
                              QStringLiteral("Please choose an option"), nullptr, kProductInventoryDatagridTableBlue,
                              shoppingCartIcon(kProductInventoryDatagridTableBlue), {}, false, m_context);
    m_dialog->setObjectName(QStringLiteral("buyInDialog"));
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the button callbacks run after this method has ended; that is why
    // they hold their own copy of the product and a guarded pointer.
    m_dialog->open();
}

ProductInventoryDatagridTable::ProductInventoryDatagridTable(const ScreenContext &services, QWidget *parent)
    : PagedGridHolder(parent)
    , m_services(&services)
{
    setObjectName(QStringLiteral("ProductInventoryDatagridTable"));
}

ProductsDataGridSource *ProductInventoryDatagridTable::source() const
{
    // Null while there is no grid, so callers must check the result.
    return grid() ? qobject_cast<ProductsDataGridSource *>(grid()->source()) : nullptr;
}

void ProductInventoryDatagridTable::build(const ProductListQuery &query)
{
    // Kept for refresh() and createProduct(). When refresh() calls, query is m_query itself and
    // this assigns it to itself, which leaves it unchanged.
    m_query = query;
    QPointer<ProductInventoryDatagridTable> self(this);
    const ScreenContext *services = m_services;
    setEmptyButton(QStringLiteral("productEmpty"), QStringLiteral("Create Product \"%1\"").arg(query.search),
                   [self](QWidget *) {
                       if (self)
                           self->createProduct();
                   });
    // Both lambdas copy the query, so a reply arriving later still belongs to the query that asked
    // for it, even if m_query has changed since.
    load([query] { return fetchProducts(0, query); },
         [self, query, services](const JsonValue &data) -> PagedGridSource * {
             const ProductsModel page = ProductsModel::fromValue(data);
             // Returning null means no grid is made, either because nothing matched or because the
             // table was destroyed before the reply.
             if (page.products.isEmpty() || !self)
                 return nullptr;
             QPointer<ProductInventoryDatagridTable> table = self;
             return new ProductsDataGridSource(page.products, query, self, *services, [table] {
                 if (table)
                     table->refresh();
             });
         });
}

void ProductInventoryDatagridTable::refresh()
{
    // Starts again from page 0, so further pages loaded by scrolling have to be fetched anew.
    build(m_query);
}

ProductModel ProductInventoryDatagridTable::productFromGlobalInventory(const GlobalInventoryModel &item,
                                                                       const StoreModel &store)
{
    ProductModel product;
    product.id = QString();
    product.name = item.name;
    product.description = item.description.value_or(QString());
    // The one optional code fills both eanOrUpc and barcode; when the item has none, both are
    // empty strings.
    product.eanOrUpc = item.eanOrUpc.value_or(QString());
    product.barcode = item.eanOrUpc.value_or(QString());
    product.image = item.image.value_or(QString());
    product.imeiOrSn = QString();
    product.condition = QStringLiteral("New");
    product.type = QStringLiteral("product");
    product.store = store.id;
    product.serverTimestamp = 0;
    // Stock tracking starts switched on, while the quantity and prices are not set here and keep
    // the model's defaults.
    product.enableStock = true;
    return product;
}

QCoro::Task<void> ProductInventoryDatagridTable::createProduct()
{
    QPointer<ProductInventoryDatagridTable> self(this);
    // Copied before the await, because build() may replace m_query or the table may be destroyed
    // while the lookup runs.
    const ProductListQuery query = m_query;
    const ScreenContext *services = m_services;
    try {
        std::optional<QString> barcode;
        std::optional<ProductModel> product;
        // A text that cannot be a path segment (an empty search) is no code to look up: the form opens empty.
        const bool lookUp =
            !query.search.isEmpty() && query.search != QLatin1String(".") && query.search != QLatin1String("..");
        if (lookUp) {
            const ApiResponse reply = co_await api::getScannedProduct(query.search, query.store.id);
            // The table has gone: nothing opens.
            if (!self)
                co_return;
            // A failed reply is not reported: barcode and product stay empty and the form opens
            // blank, as it does when the scan finds something other than a global-inventory item.
            if (reply.isSuccess()) {
                const ProductScanModel scan = ProductScanModel::fromValue(reply.data);
                // The type and the value are both checked, since the optional is dereferenced just
                // below.
                if (scan.resultType == ProductScanResultType::GLOBAL_INVENTORY && scan.globalInventory) {
                    barcode = scan.barcode;
                    product = productFromGlobalInventory(*scan.globalInventory, query.store);
                }
            }
        }
        // Using this is valid here: either nothing was awaited, or the check after the await has
        // passed.
        Navigator::openScreen(this, new AddProductScreen(query.store, barcode, product, *services));
    } catch (const std::exception &error) {
        // The exception may come out of the await after the table was destroyed, and then no
        // message is shown.
        if (!self)
            co_return;
        toast(errorMessage(error));
    }
}

} // namespace pos
