/*
 * Shows the in-stock batches of one store as pages of rows and passes ticks on to the
 * TransferStockBloc. A search or sort change runs rebuild(), which has the table load page 0 into
 * a new Source; that Source then fetches later pages with the same query. Ticks go one way, from
 * box or heading to the bloc, and come back through its selection stream, which updates the boxes,
 * the heading and the proceed button. The upper-cased SKU is the key shared by grid rows, the row
 * lookup and the bloc.
 */
#include "screen/transfer_stock/create/transfer_stock_home_screen.h"

#include "model/condition_names.h"

#include "model/json_read.h"
#include "platform/platform_helpers.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/transfer_stock/transfer_grid.h"
#include "util/api/product_api.h"
#include "util/toast.h"
#include "widget/barcode_keyboard_listener.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/line_icons.h"
#include "widget/controls/picture_viewer.h"
#include "widget/controls/suggestion_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QVBoxLayout>

#include "model/json.h"

Q_LOGGING_CATEGORY(lcTransferPicker, "pos.transfer.picker")

namespace pos {

namespace {

// The order is that of gridColumns() and of the cells filled in buildPaginatedDataGridRows(); a
// column moved in one must move in all three.
enum Column {
    checkboxColumn,
    imageColumn,
    skuColumn,
    productColumn,
    snColumn,
    stockColumn,
    barcodeColumn,
    conditionColumn
};
constexpr int kPictureSide = 40;

QList<ProductBatchModel> readBatches(const JsonValue &data)
{
    return ProductBatchModel::listFromPage(data.get());
}

} // namespace

std::optional<QString> transferTickRefusal(const ProductBatchModel &batch)
{
    // The barcode is checked first, so a batch lacking both barcode and stock is refused for its
    // barcode.
    if (batch.barcode.isEmpty())
        return QStringLiteral("To avoid duplicate listings, please ensure your ") + batch.name +
               QStringLiteral(" includes a valid EAN/Barcode before initiating transfer !");
    // Available serial numbers are enough on their own here; the stock figure only decides for a
    // batch without them.
    if (batch.serialNumberAvailable.isEmpty() && batch.getAvailableToSale().toDouble() <= 0)
        return QStringLiteral("No stock is available to transfer");
    return std::nullopt;
}

namespace create {

Source::Source(ProductBatchQuery query, TransferStockBloc &bloc, QList<ProductBatchModel> firstPage, QObject *parent)
    : PagedGridSource(gridColumns(), parent)
    , m_query(std::move(query))
    , m_bloc(bloc)
{
    // The first page arrives already read, so its ids are recorded here; readPage() then drops any
    // of these batches that a later page repeats.
    for (const ProductBatchModel &batch : std::as_const(firstPage))
        m_seenBatchIds.insert(batch.id);
    setFirstPage(buildPaginatedDataGridRows(firstPage));
    QPointer<Source> self(this);
    follow(m_bloc.selectedProductBatchList(), this, [self](const ProductBatchSelection &selection) {
        // Only a change between nothing ticked and something ticked matters to the heading: going
        // from 1 to 2 ticks returns here, going from 0 to 1 or back to 0 redraws it.
        if (!self || self->m_anySelected == !selection.isEmpty())
            return;
        self->m_anySelected = !selection.isEmpty();
        emit self->headerDataChanged(Qt::Horizontal, checkboxColumn, checkboxColumn);
    });
}

QList<GridColumn> Source::gridColumns()
{
    GridColumn checkbox{QStringLiteral("checkbox"), QString(), 165, 165};
    // The tick boxes are real widgets, made by cellWidget().
    checkbox.widgetCells = true;
    return {
        checkbox,
        {QStringLiteral("image"), QString(), 49, 70, Qt::AlignCenter},
        {QStringLiteral("sku"), QStringLiteral("SKU")},
        {QStringLiteral("product"), QStringLiteral("Product")},
        {QStringLiteral("sn"), QStringLiteral("IMEI / SN")},
        {QStringLiteral("availableStock"), QStringLiteral("Available Stock")},
        {QStringLiteral("barcode"), QStringLiteral("Barcode")},
        {QStringLiteral("condition"), QStringLiteral("Condition")},
    };
}

// Adds to m_batches and m_rowsBySku as well as returning rows, so it must run once for each page.
// A batch of 5 without serial numbers gives one row showing "5"; one with two listed units gives
// two rows showing "1", both pointing at the same batch.
QList<GridRow> Source::buildPaginatedDataGridRows(const QList<ProductBatchModel> &batches)
{
    QList<GridRow> rows;
    const QString suffix = m_query.store.barcodeSuffix;
    for (const ProductBatchModel &batch : batches) {
        const double available = batch.getAvailableToSale().toDouble();
        if (available <= 0)
            continue;
        // Taken before the append, so it is the position the batch is about to get. Rows keep this
        // index and not a pointer because the list may move its elements as pages are added.
        const qsizetype index = m_batches.size();
        m_batches.append(batch);
        const auto addRow = [&](const QString &sku, const QString &serialNumber, const QString &stock) {
            GridRow row;
            row.id = sku;
            // The first two cells stay empty: cellWidget() supplies the tick box and cellData()
            // the picture.
            row.cells << QString() << QString() << sku << transfer::orDash(batch.name) << transfer::orDash(serialNumber)
                      << stock << transfer::orDash(batch.barcode) << transfer::orDash(conditionName(batch.condition));
            m_rowsBySku.insert(sku, PickerRow{sku, index, serialNumber});
            rows.append(std::move(row));
        };
        if (batch.serialNumberAvailable.isEmpty()) {
            // Upper case here, as for units below, since this text becomes the bloc's key and
            // lookups by SKU are case-sensitive.
            addRow(batch.skuCode(suffix).toUpper(), QString(), batch.getAvailableToSale().toString());
            continue;
        }
        for (const QString &serialNumber : batch.serialNumberAvailable) {
            // A unit missing from the batch's index list has no SKU to be sent under.
            const std::optional<QString> sku = batch.unitSkuCode(suffix, serialNumber);
            if (!sku) {
                qCDebug(lcTransferPicker).noquote() << "No position for" << serialNumber << "in batch" << batch.id;
                continue;
            }
            addRow(sku->toUpper(), serialNumber, QStringLiteral("1"));
        }
    }
    return rows;
}

QList<std::pair<QString, ProductBatchModel>> Source::heldRows() const
{
    QList<std::pair<QString, ProductBatchModel>> held;
    held.reserve(rowCount());
    for (int r = 0; r < rowCount(); ++r) {
        const QString &sku = row(r).id;
        if (const ProductBatchModel *batch = batchOf(sku))
            held.append({sku, *batch});
    }
    return held;
}

// Null for an unknown SKU. The pointer leads into m_batches, so use it at once or copy the batch;
// loading another page may invalidate it.
const ProductBatchModel *Source::batchOf(const QString &sku) const
{
    const auto found = m_rowsBySku.constFind(sku);
    return found == m_rowsBySku.constEnd() ? nullptr : &m_batches.at(found->batch);
}

void Source::toggleAll()
{
    // hasValue() comes first because the stream may not have published a selection yet. Clearing
    // empties the whole selection, including SKUs ticked under an earlier search that this grid
    // does not show.
    if (m_bloc.selectedProductBatchList().hasValue() && !m_bloc.selectedProductBatchList().value().isEmpty()) {
        m_bloc.clearSelectedProductBatchMap();
        return;
    }
    QList<std::pair<QString, ProductBatchModel>> taken;
    std::optional<QString> refusal;
    taken.reserve(rowCount());
    for (int r = 0; r < rowCount(); ++r) {
        const QString &sku = row(r).id;
        const ProductBatchModel *batch = batchOf(sku);
        if (!batch)
            continue;
        if (const std::optional<QString> refused = transferTickRefusal(*batch)) {
            // Only the first reason is kept, so ten refused rows still give a single toast while
            // the others are ticked.
            if (!refusal)
                refusal = refused;
            continue;
        }
        taken.append({sku, *batch});
    }
    if (refusal)
        toast(*refusal);
    m_bloc.addAllToList(taken);
}

QVariant Source::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Text and icon both follow m_anySelected, so the heading shows what a press on it will do in
    // toggleAll().
    if (orientation == Qt::Horizontal && section == checkboxColumn) {
        if (role == Qt::DisplayRole)
            return transfer::selectAllText(m_anySelected);
        if (role == Qt::DecorationRole)
            return transfer::selectAllIcon(m_anySelected);
    }
    if (orientation == Qt::Horizontal && section == imageColumn && role == Qt::DecorationRole)
        return lineIcon(LineIcon::search, Qt::white);
    return PagedGridSource::headerData(section, orientation, role);
}

Qt::ItemFlags Source::flags(const QModelIndex &index) const
{
    // Enabled but not selectable.
    if (index.isValid() && (index.column() == checkboxColumn || index.column() == imageColumn))
        return Qt::ItemIsEnabled;
    return PagedGridSource::flags(index);
}

QVariant Source::cellData(int row, int column, int role) const
{
    // A row without a picture address is not clickable, which matches activate() opening nothing
    // for it. Roles not handled here fall through to the base class.
    if (column == imageColumn) {
        const ProductBatchModel *batch = batchOf(this->row(row).id);
        const QString address = batch ? batch->image.value_or(QString()) : QString();
        if (role == Qt::DecorationRole)
            return cellPicture(address, kPictureSide);
        if (role == ClickableRole)
            return !address.isEmpty();
        if (role == Qt::DisplayRole)
            return QString();
    }
    return PagedGridSource::cellData(row, column, role);
}

void Source::activate(int row, const QString &key)
{
    if (key != QLatin1String("image"))
        return;
    const ProductBatchModel *batch = batchOf(this->row(row).id);
    // The source's parent need not be a widget; without one the viewer opens with no parent
    // window.
    auto *view = qobject_cast<QWidget *>(QObject::parent());
    if (batch && batch->image && !batch->image->isEmpty())
        PictureViewer::open(*batch->image, view ? view->window() : nullptr);
}

// Null for other columns, for a row out of range and for a SKU without a batch. The box receives
// its own SKU and batch, so it does not depend on the row number staying the same.
QWidget *Source::cellWidget(int row, const QString &key, QWidget *parent)
{
    if (key != QLatin1String("checkbox") || row < 0 || row >= rowCount())
        return nullptr;
    const QString sku = this->row(row).id;
    const ProductBatchModel *batch = batchOf(sku);
    if (!batch)
        return nullptr;
    auto *cell = new QWidget(parent);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(12, 0, 0, 0);
    layout->addWidget(new StockTransferCheckBox(m_bloc, sku, *batch, cell));
    layout->addStretch(1);
    return cell;
}

QCoro::Task<ApiResponse> Source::fetchPage(int page)
{
    // Filters and sort order must stay equal to those of the page 0 request in
    // ProductBatchListingTable::build(); otherwise later pages would continue a different list.
    return api::getProductBatchInStock(QString(), m_query.orderBy, page, QStringLiteral("inStock"),
                                       QStringLiteral("all"), m_query.query, m_query.sortBy, m_query.store.id);
}

PagedGridSource::Page Source::readPage(const JsonValue &data)
{
    QList<ProductBatchModel> kept;
    for (ProductBatchModel &batch : readBatches(data)) {
        if (m_seenBatchIds.contains(batch.id)) {
            qCDebug(lcTransferPicker).noquote() << "Repeating Id : " + batch.id;
            continue;
        }
        // The id is recorded before the batch is moved from, and at once, so a repeat within the
        // same page is dropped too.
        m_seenBatchIds.insert(batch.id);
        kept.append(std::move(batch));
    }
    Page page;
    // The next page number is taken from the response and not counted here.
    page.nextPage = read::required<int>(data.get(), "page");
    page.rows = buildPaginatedDataGridRows(kept);
    return page;
}

} // namespace create

// ---- tick box ----

StockTransferCheckBox::StockTransferCheckBox(TransferStockBloc &bloc, QString sku, ProductBatchModel batch,
                                             QWidget *parent)
    : QCheckBox(parent)
    , m_bloc(bloc)
    , m_sku(std::move(sku))
    , m_batch(std::move(batch))
{
    setObjectName(QStringLiteral("stockTransferCheckBox:") + m_sku);
    QPointer<StockTransferCheckBox> self(this);
    follow(m_bloc.selectedProductBatchList(), this, [self](const ProductBatchSelection &selection) {
        if (!self)
            return;
        // Keeps this update from emitting toggled(), as the change comes from the bloc and not
        // from the user.
        const QSignalBlocker blocker(self);
        self->setChecked(selection.contains(self->m_sku));
    });
    // clicked() and not toggled(): setChecked() does not emit clicked(), so an update from the
    // bloc never comes back as a new tick or untick.
    connect(this, &QCheckBox::clicked, this, &StockTransferCheckBox::changed);
}

void StockTransferCheckBox::changed(bool ticked)
{
    if (!ticked) {
        m_bloc.removeFromList(m_sku);
        return;
    }
    if (const std::optional<QString> refusal = transferTickRefusal(m_batch)) {
        // Qt has already ticked the box by now. The bloc was not changed and so publishes nothing
        // that would reset it, which is why it is unticked by hand.
        const QSignalBlocker blocker(this);
        setChecked(false);
        toast(*refusal);
        return;
    }
    m_bloc.addToList(m_batch, m_sku);
}

// ---- grid place ----

ProductBatchListingTable::ProductBatchListingTable(TransferStockBloc &bloc, QWidget *parent)
    : PagedGridHolder(parent)
    , m_bloc(bloc)
{
    setObjectName(QStringLiteral("productBatchListingTable"));
    setEmptyText(QStringLiteral("No items found"));
    // Waits for a load to settle because there may be no grid before that, or after a load without
    // rows. The source is held weakly, so a press after it is gone does nothing.
    connect(this, &PagedGridHolder::settled, this, [this] {
        if (grid()) {
            QPointer<create::Source> source = this->source();
            transfer::onSelectAllPressed(grid(), [source] {
                if (source)
                    source->toggleAll();
            });
        }
    });
}

void ProductBatchListingTable::build(const ProductBatchQuery &query)
{
    // Both callbacks run later, so they hold a copy of the query and a pointer to the bloc, which
    // must outlive the load.
    TransferStockBloc *bloc = &m_bloc;
    load(
        [query] {
            return api::getProductBatchInStock(QString(), query.orderBy, 0, QStringLiteral("inStock"),
                                               QStringLiteral("all"), query.query, query.sortBy, query.store.id);
        },
        [query, bloc](const JsonValue &data) -> PagedGridSource * {
            QList<ProductBatchModel> batches = readBatches(data);
            // An empty first page makes no source, so source() has to be checked for null by its
            // callers.
            if (batches.isEmpty())
                return nullptr;
            return new create::Source(query, *bloc, std::move(batches));
        });
}

create::Source *ProductBatchListingTable::source() const
{
    return grid() ? qobject_cast<create::Source *>(grid()->source()) : nullptr;
}

// ---- screen ----

TransferStockHomeScreen::TransferStockHomeScreen(StoreModel store, TransferStockBloc &bloc,
                                                 const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_context(&context)
{
    setObjectName(QStringLiteral("TransferStockHomeScreen"));
    // Set before anything below reads it: the suggestions take the store id from here, and
    // rebuild() sends it with the request.
    m_query.store = std::move(store);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("pickerHeader"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    auto *title = new QLabel(QStringLiteral("Products"), bar);
    QFont font = title->font();
    font.setPixelSize(22);
    title->setFont(font);
    row->addWidget(title, 1);

    QPointer<TransferStockHomeScreen> self(this);
    const QString storeId = m_query.store.id;
    // The controls are given pointers to the fields of m_query, the same ones rebuild() reads, so
    // m_query has to stay a member that lives as long as they do.
    m_controls = transfer::addSearchSortControls(
        row, bar, this, [storeId](QString typed) { return api::getAutocompleteProduct(typed, storeId); },
        &m_query.query, &m_query.orderBy, &m_query.sortBy, [this] { rebuild(); });
    m_search = m_controls.search;
    m_sortField = m_controls.sortField;
    m_sortDirection = m_controls.sortDirection;
    connect(m_search, &SuggestionField::chosen, this,
            [](const QString &text) { qCDebug(lcTransferPicker).noquote() << "selected option is" << text; });

    // A scanned code replaces the search text.
    auto *listener = new BarcodeKeyboardListener(
        bar,
        [self](const QString &code) {
            // A scan while this screen is hidden leaves the search text alone.
            if (!self || !self->isVisible())
                return;
            self->m_search->setText(code);
        },
        std::chrono::milliseconds(100), this);
    column->addWidget(listener);

    m_table = new ProductBatchListingTable(m_bloc, this);
    column->addWidget(m_table, 1);

    // Not part of the layout: the button floats over the table, and placeProceed() positions it.
    m_proceed = new CountBadgeButton(QStringLiteral("Proceed transfer"), getPrimaryColor(), this);
    m_proceed->setObjectName(QStringLiteral("proceedTransfer"));
    m_proceed->hide();
    connect(m_proceed, &QPushButton::clicked, this, [this] {
        if (m_context->router)
            m_context->router->openScreen(paths::stockTransferCreate);
    });
    // Comes after the button is made, since the handler uses it. A new count can change the
    // button's width, so it is placed again each time.
    follow(m_bloc.selectedProductBatchList(), this, [self](const ProductBatchSelection &selection) {
        if (!self)
            return;
        self->m_proceed->setCount(selection.size());
        self->m_proceed->setVisible(!selection.isEmpty());
        self->placeProceed();
    });
    // Last, as it needs both the controls and the table.
    rebuild();
}

void TransferStockHomeScreen::rebuild()
{
    transfer::fitSearchSortControls(m_controls, window(), m_query.query.isEmpty());
    m_table->build(m_query);
}

void TransferStockHomeScreen::placeProceed()
{
    // Size first, since the position depends on it: in a 1000 by 600 screen a 200 by 40 button
    // lands at 784, 544, which leaves 16 pixels to the right and below. Raising it keeps the table
    // from covering it.
    m_proceed->adjustSize();
    m_proceed->move(width() - m_proceed->width() - 16, height() - m_proceed->height() - 16);
    m_proceed->raise();
}

void TransferStockHomeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A fifth of the window's width but at least 160: a window of 1000 gives 200, one of 600 gives
    // 160 and not 120.
    m_search->setFixedWidth(qMax(160, window()->width() / 5));
    placeProceed();
}

} // namespace pos
