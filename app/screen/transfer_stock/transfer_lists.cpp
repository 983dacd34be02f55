/*
 * Loads paged lists of stock transfers and of one transfer's items, for a sent and a received
 * side, and lets the user tick items for a follow-up screen. A screen keeps the query and hands it
 * to its table's build, which loads page 0 and makes a source from the reply. That source then
 * fetches and reads the later pages with its own copy of the query. Ticks live in the shared
 * selection bloc, not in the widgets: tick boxes, the select-all heading and the floating buttons
 * follow it, and "Update" empties it before opening another transfer.
 */
#include "screen/transfer_stock/transfer_lists.h"

#include "model/json_read.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/navigator.h"
#include "route/route_paths.h"
#include "screen/transfer_stock/received/stock_transfer_received_home.h"
#include "screen/transfer_stock/sent/stock_transfer_sent_home.h"
#include "screen/transfer_stock/transfer_grid.h"
#include "util/api/stock_api.h"
#include "util/date_presets.h"
#include "util/money.h"
#include "widget/batch_selector_alert_dialog_for_print_barcode/batch_selector_alert_dialog_for_print_barcode.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/line_icons.h"
#include "widget/controls/picture_viewer.h"
#include "widget/controls/suggestion_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QVBoxLayout>

#include "model/json.h"

Q_LOGGING_CATEGORY(lcTransferLists, "pos.transfer.lists")

namespace pos {

namespace {

constexpr int kTransferListsPictureSide = 40;

// Callers create the content without a parent; setParent hands it to the cell, which then deletes
// it with itself. The trailing stretch takes the spare width, so the content keeps to the left
// instead of filling the cell.
QWidget *inCell(QWidget *content, QWidget *parent, int left = 8)
{
    auto *cell = new QWidget(parent);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(left, 4, 8, 4);
    content->setParent(cell);
    layout->addWidget(content);
    layout->addStretch(1);
    return cell;
}

QList<StockTransferModel> readTransfers(const JsonValue &data)
{
    return StockTransfersModel::fromJson(data.get()).stockTransfers;
}

QList<StockTransferItemModel> readItems(const JsonValue &data)
{
    return StockTransferItemsModel::fromJson(data.get()).stockTransferItems;
}

// Used both for a table's first load and for a source's later pages, so the two can't drift apart
// in what they ask for.
QCoro::Task<ApiResponse> transfersPage(TransferSide side, const TransferListQuery &query, int page)
{
    return side == TransferSide::sent ? api::getSendStockTransferSearch(query.store, page, query.query)
                                      : api::getReceivedStockTransferSearch(query.store, page, query.query);
}

// By the defaults in TransferItemQuery, orderBy holds the field ("name") and sortBy the direction
// ("asc"). The search text and both sort values are plain QString, so the compiler would not
// notice if two of them changed places.
QCoro::Task<ApiResponse> itemsPage(TransferSide side, const TransferItemQuery &query, int page)
{
    return side == TransferSide::sent
               ? api::getSendStockTransferItemSearch(query.store, query.orderBy, page, query.query, query.sortBy,
                                                     query.transferId)
               : api::getReceivedStockTransferItemSearch(query.store, query.orderBy, page, query.query, query.sortBy,
                                                         query.transferId);
}

QLabel *bigTitle(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setObjectName(QStringLiteral("listTitle"));
    QFont font = title->font();
    font.setPixelSize(24);
    title->setFont(font);
    return title;
}

} // namespace

// ---- transfers ----

TransferListSource::TransferListSource(TransferSide side, TransferListQuery query, StockItemSelectionBloc &bloc,
                                       const ScreenContext &context, QList<StockTransferModel> firstPage,
                                       QObject *parent)
    : KeyedPagedGridSource<StockTransferModel>(gridColumns(side), parent)
    , m_side(side)
    , m_query(std::move(query))
    , m_bloc(bloc)
    , m_context(&context)
{
    // The first page's ids are recorded here because readPage, which does the check for repeats,
    // sees just the later pages.
    for (const StockTransferModel &transfer : std::as_const(firstPage))
        m_seen.insert(transfer.id);
    // The rows must be built before keep, since the move empties firstPage. The records are then
    // handed over before the rows appear, because cellData and cellWidget look up record(row) for
    // a row that is shown.
    QList<GridRow> rows = buildPaginatedDataGridRows(firstPage);
    keep(std::move(firstPage));
    setFirstPage(std::move(rows));
}

// Static, as the constructor calls it for the base class before m_side is set. The order here
// fixes the order of the cells in buildPaginatedDataGridRows.
QList<GridColumn> TransferListSource::gridColumns(TransferSide side)
{
    // Made apart from the list so that widgetCells can be set; flags reads that mark to tell
    // button cells from text cells.
    GridColumn action{QStringLiteral("action"), QStringLiteral("Action"), 130, 130};
    action.widgetCells = true;
    // The action (the way into a transfer's items) stands beside the reference: the row is wider than a till's
    // screen, and the button at its far end was only reached by scrolling sideways.
    return {
        {QStringLiteral("reference"), QStringLiteral("Reference"), 120, 120, Qt::AlignCenter},
        action,
        {QStringLiteral("date"), QStringLiteral("Date"), 100},
        {QStringLiteral("time"), QStringLiteral("Time"), 100},
        {QStringLiteral("from-store"), QStringLiteral("From")},
        {QStringLiteral("to-store"), side == TransferSide::sent ? QStringLiteral("To") : QStringLiteral("To store")},
        {QStringLiteral("total-stock"), QStringLiteral("Total stock"), 120, 120},
        {QStringLiteral("pending"), QStringLiteral("Pending"), 120, 120},
        {QStringLiteral("totalCostPrice"), QStringLiteral("Cost price"), 120, 120},
        {QStringLiteral("status"), QStringLiteral("Status"), 200, 200},
        {QStringLiteral("createdby"), QStringLiteral("Created")},
    };
}

// Cells are matched to columns by position, so the eleven values stand in the order of
// gridColumns. A column added or moved there needs the same change here, or texts land under the
// wrong heading.
QList<GridRow> TransferListSource::buildPaginatedDataGridRows(const QList<StockTransferModel> &transfers) const
{
    QList<GridRow> rows;
    rows.reserve(transfers.size());
    const StoreModel &store = m_query.store;
    for (const StockTransferModel &t : transfers) {
        GridRow row;
        row.id = t.id;
        // The number shown is transferId, so 12 reads "TR12", while row.id is the separate string
        // id that m_seen checks. The empty second cell keeps the place of the "Action" column,
        // whose button comes from cellWidget.
        row.cells << QStringLiteral("TR") + QString::number(t.transferId) << QString() << longDateText(t.created)
                  << shortTimeText(t.created) << transfer::orDash(t.fromStore ? t.fromStore->name : QString())
                  << transfer::orDash(t.toStore ? t.toStore->name : QString()) << t.totalQuantity.toString()
                  << t.totalQuantityToTransfer.toString()
                  << moneyWithSymbol(store.currencySymbol, t.totalCostPrice.toDouble(), store.decimal)
                  << t.status.toUpper() << transfer::orDash(t.createdStaff ? t.createdStaff->name : QString());
        rows.append(std::move(row));
    }
    return rows;
}

// Adds colours and the reference's font on top of the plain cells; text and the remaining roles
// come from PagedGridSource. The status colour is chosen from the record's own status, not from
// the upper-case text in the cell.
QVariant TransferListSource::cellData(int row, int column, int role) const
{
    const QString &key = columns().at(column).key;
    if (key == QLatin1String("status")) {
        if (role == Qt::BackgroundRole)
            return transfer::statusColor(record(row).status, true);
        if (role == Qt::ForegroundRole)
            return QColor(Qt::white);
    }
    if (key == QLatin1String("reference") && role == Qt::FontRole) {
        QFont font;
        font.setBold(true);
        font.setPixelSize(14);
        return font;
    }
    if (key == QLatin1String("reference") && role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return PagedGridSource::cellData(row, column, role);
}

Qt::ItemFlags TransferListSource::flags(const QModelIndex &index) const
{
    // Leaving out ItemIsSelectable keeps the button's cell from being selected, while enabled
    // keeps it usable.
    if (index.isValid() && columns().at(index.column()).widgetCells)
        return Qt::ItemIsEnabled;
    return KeyedPagedGridSource<StockTransferModel>::flags(index);
}

// Returns null for a column without a widget and for a row outside the loaded range, which is
// tested before record(row) is read. The button gets the numeric transferId, as the item list is
// opened by that number and not by the string id.
QWidget *TransferListSource::cellWidget(int row, const QString &key, QWidget *parent)
{
    if (key != QLatin1String("action") || row < 0 || row >= rowCount())
        return nullptr;
    const int transferId = record(row).transferId;
    if (m_side == TransferSide::sent)
        return inCell(new SentTransferIdButton(transferId, m_bloc, *m_context), parent);
    return inCell(new ReceivedTransferIdButton(transferId, m_bloc, *m_context), parent);
}

QCoro::Task<ApiResponse> TransferListSource::fetchPage(int page)
{
    return transfersPage(m_side, m_query, page);
}

// Drops transfers whose id came on an earlier page or earlier in this one, so a list that shifts
// between two fetches doesn't show a row twice. The next page number is taken from the reply even
// when nothing is kept, so a page of repeats gives no rows but still moves on.
PagedGridSource::Page TransferListSource::readPage(const JsonValue &data)
{
    QList<StockTransferModel> kept;
    // The loop holds the returned list alive and takes its elements by non-const reference, which
    // lets the kept ones be moved out instead of copied.
    for (StockTransferModel &transfer : readTransfers(data)) {
        if (m_seen.contains(transfer.id)) {
            qCDebug(lcTransferLists).noquote() << "Repeating Id : " + transfer.id;
            continue;
        }
        // The id is read before the move below, after which the transfer's strings can no longer
        // be relied on.
        m_seen.insert(transfer.id);
        kept.append(std::move(transfer));
    }
    Page page;
    page.nextPage = read::required<int>(data.get(), "page");
    page.rows = buildPaginatedDataGridRows(kept);
    keep(std::move(kept));
    return page;
}

TransferIdButton::TransferIdButton(TransferSide side, int transferId, StockItemSelectionBloc &bloc,
                                   const ScreenContext &context, QWidget *parent)
    : QPushButton(QStringLiteral("Update"), parent)
{
    setObjectName(QStringLiteral("transferIdButton:") + QString::number(transferId));
    setStyleSheet(QStringLiteral("QPushButton { background:#EEEEEE; color:black; font-weight:bold; border:none;"
                                 " border-radius:4px; padding:4px 12px; }"));
    StockItemSelectionBloc *shared = &bloc;
    // The init-capture stores the address of the context itself, not of the constructor's
    // parameter, so it stays valid after the constructor returns. The context and the bloc must
    // both outlive the button.
    connect(this, &QPushButton::clicked, this, [side, transferId, shared, context = &context] {
        // Cleared before the screen opens: the selection is shared, and ticks left from another
        // transfer would otherwise count in the new list and its floating buttons. Without a
        // router the ticks are still cleared, but nothing opens.
        shared->clearSelectedStock();
        if (context->router)
            context->router->openScreen(side == TransferSide::sent ? paths::stockTransferSentItemList
                                                                   : paths::stockTransferReceivedItemList,
                                        transferId);
    });
}

TransferListTable::TransferListTable(TransferSide side, StockItemSelectionBloc &bloc, const ScreenContext &context,
                                     QWidget *parent)
    : PagedGridHolder(parent)
    , m_side(side)
    , m_bloc(bloc)
    , m_context(&context)
{
    setObjectName(QStringLiteral("transferListTable"));
    setEmptyText(QStringLiteral("No items found"));
}

// Members are copied into locals first, so the two callbacks hold no pointer to the table and keep
// the query as it was at this call, even if the screen changes its own copy meanwhile.
void TransferListTable::build(const TransferListQuery &query)
{
    const TransferSide side = m_side;
    StockItemSelectionBloc *bloc = &m_bloc;
    const ScreenContext *context = m_context;
    load([side, query] { return transfersPage(side, query, 0); },
         [side, query, bloc, context](const JsonValue &data) -> PagedGridSource * {
             QList<StockTransferModel> transfers = readTransfers(data);
             // An empty first page gives no source at all, so source() has to be checked for null
             // before use.
             if (transfers.isEmpty())
                 return nullptr;
             // TransferListSource's constructor is protected, so the side's own class is created;
             // both take the same arguments.
             if (side == TransferSide::sent)
                 return new sent::Source(query, *bloc, *context, std::move(transfers));
             return new received::Source(query, *bloc, *context, std::move(transfers));
         });
}

// Null while there is no grid, or when the grid's source is of another type.
TransferListSource *TransferListTable::source() const
{
    return grid() ? qobject_cast<TransferListSource *>(grid()->source()) : nullptr;
}

TransferListScreen::TransferListScreen(TransferSide side, StoreModel store, StockItemSelectionBloc &bloc,
                                       const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
{
    m_query.store = std::move(store);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->addWidget(bigTitle(side == TransferSide::sent ? QStringLiteral("Stock sent invoice")
                                                       : QStringLiteral("Stock received invoice"),
                            bar),
                   1);
    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("searchTransferId"));
    m_search->setPlaceholderText(QStringLiteral("Search transfer id"));
    m_search->setFixedHeight(40);
    m_search->setFixedWidth(240);
    m_search->addAction(lineIcon(LineIcon::search, QColor(0x61, 0x61, 0x61)), QLineEdit::TrailingPosition);
    row->addWidget(m_search);
    column->addWidget(bar);
    m_table = new TransferListTable(side, bloc, context, this);
    column->addWidget(m_table, 1);
    // textChanged also fires when the text is set from code, and there is no delay: typing "12"
    // starts two loads, one for "1" and one for "12". The query is stored before build, which
    // copies it.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_query.query = text;
        m_table->build(m_query);
    });
    // The first load, with an empty search text.
    m_table->build(m_query);
}

// ---- a transfer's items ----

TransferItemSource::TransferItemSource(TransferSide side, TransferItemQuery query, StockItemSelectionBloc &bloc,
                                       const ScreenContext &context, QList<StockTransferItemModel> firstPage,
                                       QObject *parent)
    : KeyedPagedGridSource<StockTransferItemModel>(gridColumns(side), parent)
    , m_side(side)
    , m_query(std::move(query))
    , m_bloc(bloc)
    , m_context(&context)
{
    for (const StockTransferItemModel &item : std::as_const(firstPage))
        m_seen.insert(item.id);
    QList<GridRow> rows = buildPaginatedDataGridRows(firstPage);
    keep(std::move(firstPage));
    setFirstPage(std::move(rows));
    QPointer<TransferItemSource> self(this);
    // The heading depends just on whether something is ticked, so it is refreshed only when that
    // changes: going from 0 to 1 ticks emits, 1 to 2 doesn't, and 2 to 0 emits again. The guarded
    // pointer covers a call that comes after the source is gone.
    follow(m_bloc.selectedStocks(), this, [self](const StockItemSelection &selection) {
        if (!self || self->m_anySelected == !selection.isEmpty())
            return;
        self->m_anySelected = !selection.isEmpty();
        emit self->headerDataChanged(Qt::Horizontal, 0, 0);
    });
}

// The received side has 13 columns and the sent side 11: "From SKU" and "To SKU" replace the
// single "SKU", and an action column is added. The tick box must stay at index 0 and the picture
// at index 1, because headerData and flags refer to them by number.
QList<GridColumn> TransferItemSource::gridColumns(TransferSide side)
{
    GridColumn checkbox{QStringLiteral("checkbox"), QString(), 165, 165};
    checkbox.widgetCells = true;
    QList<GridColumn> columns{checkbox, {QStringLiteral("image"), QString(), 49, 70, Qt::AlignCenter}};
    if (side == TransferSide::sent) {
        columns.append({QStringLiteral("sku"), QStringLiteral("SKU")});
    } else {
        columns.append({QStringLiteral("from-sku"), QStringLiteral("From SKU")});
        columns.append({QStringLiteral("to-sku"), QStringLiteral("To SKU")});
    }
    columns.append({QStringLiteral("product"), QStringLiteral("Product"), 200, 200});
    columns.append({QStringLiteral("sn"), QStringLiteral("IMEI / SN")});
    columns.append({QStringLiteral("status"), QStringLiteral("Status")});
    columns.append({QStringLiteral("qty-transfered"), QStringLiteral("Qty"), 90, 90});
    if (side == TransferSide::received) {
        GridColumn action{QStringLiteral("view/action"), QStringLiteral("Action"), 175, 175};
        action.widgetCells = true;
        columns.append(action);
    }
    columns.append({QStringLiteral("from-store"), QStringLiteral("From")});
    columns.append({QStringLiteral("to-store"), QStringLiteral("To")});
    columns.append({QStringLiteral("from-staff"), QStringLiteral("Send")});
    columns.append({QStringLiteral("to-staff"), QStringLiteral("Received")});
    return columns;
}

// The two tests of the side mirror those in gridColumns, since cells are placed by position. Empty
// strings hold the places of the tick box, the picture and, on the received side, the action
// button; absent optional values go through orDash as empty text.
QList<GridRow> TransferItemSource::buildPaginatedDataGridRows(const QList<StockTransferItemModel> &items) const
{
    QList<GridRow> rows;
    rows.reserve(items.size());
    for (const StockTransferItemModel &item : items) {
        GridRow row;
        row.id = item.id;
        row.cells << QString() << QString() << transfer::orDash(item.fromSku);
        if (m_side == TransferSide::received)
            row.cells << transfer::orDash(item.toSku.value_or(QString()));
        row.cells << transfer::orDash(item.name) << transfer::orDash(item.serialNumber.value_or(QString()))
                  << item.status.toUpper() << QString::number(item.quantityToTransfer);
        if (m_side == TransferSide::received)
            row.cells << QString();
        row.cells << transfer::orDash(item.fromStore.name) << transfer::orDash(item.toStore.name)
                  << transfer::orDash(item.fromInChargeStaff.name)
                  << transfer::orDash(item.toInChargeStaff ? item.toInChargeStaff->name : QString());
        rows.append(std::move(row));
    }
    return rows;
}

QList<StockTransferItemModel> TransferItemSource::tickableItems() const
{
    QList<StockTransferItemModel> items;
    for (int r = 0; r < rowCount(); ++r) {
        const StockTransferItemModel &item = record(r);
        // Ticks are keyed by id, so an item without one could be neither found again nor unticked
        // and is left out. Items on pages not loaded yet are not covered either.
        if (!item.id.isEmpty() && transfer::isTickable(item.status))
            items.append(item);
    }
    return items;
}

// A single tick is enough to make this a clear: with 2 of 5 tickable items ticked, the first press
// unticks both and the second ticks all 5. The clear empties the whole selection, including ticks
// on items that the present search doesn't show.
void TransferItemSource::toggleAll()
{
    // hasValue comes first because the stream may not have published a selection yet; that case
    // counts as nothing ticked.
    if (m_bloc.selectedStocks().hasValue() && !m_bloc.selectedStocks().value().isEmpty()) {
        m_bloc.clearSelectedStock();
        return;
    }
    m_bloc.addAllToList(tickableItems());
}

// The tick-box column has an empty title in gridColumns, so its text and icon come from here and
// switch with m_anySelected.
QVariant TransferItemSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0) {
        if (role == Qt::DisplayRole)
            return transfer::selectAllText(m_anySelected);
        if (role == Qt::DecorationRole)
            return transfer::selectAllIcon(m_anySelected);
    }
    return KeyedPagedGridSource<StockTransferItemModel>::headerData(section, orientation, role);
}

Qt::ItemFlags TransferItemSource::flags(const QModelIndex &index) const
{
    // Column 1 is the picture. It holds no widget but is likewise kept out of selection, as a
    // press on it is meant to open the picture.
    if (index.isValid() && (columns().at(index.column()).widgetCells || index.column() == 1))
        return Qt::ItemIsEnabled;
    return KeyedPagedGridSource<StockTransferItemModel>::flags(index);
}

QVariant TransferItemSource::cellData(int row, int column, int role) const
{
    const QString &key = columns().at(column).key;
    const StockTransferItemModel &item = record(row);
    if (key == QLatin1String("status")) {
        if (role == Qt::BackgroundRole)
            return transfer::statusColor(item.status, false);
        if (role == Qt::ForegroundRole)
            return QColor(Qt::white);
    }
    if (key == QLatin1String("image")) {
        if (role == Qt::DecorationRole)
            return cellPicture(item.image, kTransferListsPictureSide);
        // The same test as in activate, so a cell without a picture isn't offered as clickable.
        if (role == ClickableRole)
            return !item.image.isEmpty();
    }
    return PagedGridSource::cellData(row, column, role);
}

void TransferItemSource::activate(int row, const QString &key)
{
    const StockTransferItemModel &item = record(row);
    // The qualified call is needed because the item model's own parent(QModelIndex) hides
    // QObject's. If the source's parent isn't a widget, the viewer gets no window.
    auto *view = qobject_cast<QWidget *>(QObject::parent());
    if (key == QLatin1String("image") && !item.image.isEmpty())
        PictureViewer::open(item.image, view ? view->window() : nullptr);
}

QWidget *TransferItemSource::cellWidget(int row, const QString &key, QWidget *parent)
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    const StockTransferItemModel &item = record(row);
    // The two box classes have no common type for the conditional operator, so one side is cast to
    // QWidget. The left margin of 12 replaces the default 8.
    if (key == QLatin1String("checkbox"))
        return inCell(m_side == TransferSide::sent ? static_cast<QWidget *>(new SentStockTableCheckbox(item, m_bloc))
                                                   : new ReceivedStockTableCheckBox(item, m_bloc),
                      parent, 12);
    // The "view/action" column exists on the received side alone, so the side needs no test here.
    // The button appears once the status contains "transferred", in any letter case, and the item
    // has a product to open.
    if (key == QLatin1String("view/action") && item.status.toLower().contains(QLatin1String("transferred")) &&
        item.toProduct)
        return inCell(new ReceivedStockActionButton(item, *m_context), parent);
    return nullptr;
}

QCoro::Task<ApiResponse> TransferItemSource::fetchPage(int page)
{
    return itemsPage(m_side, m_query, page);
}

// Works as for transfers. Here the kept items also feed tickableItems, so dropping a repeat keeps
// it from being handed to the selection twice by select-all.
PagedGridSource::Page TransferItemSource::readPage(const JsonValue &data)
{
    QList<StockTransferItemModel> kept;
    for (StockTransferItemModel &item : readItems(data)) {
        if (m_seen.contains(item.id)) {
            qCDebug(lcTransferLists).noquote() << "Repeating Id : " + item.id;
            continue;
        }
        m_seen.insert(item.id);
        kept.append(std::move(item));
    }
    Page page;
    page.nextPage = read::required<int>(data.get(), "page");
    page.rows = buildPaginatedDataGridRows(kept);
    keep(std::move(kept));
    return page;
}

StockItemTickBox::StockItemTickBox(StockTransferItemModel item, StockItemSelectionBloc &bloc, QWidget *parent)
    : QCheckBox(parent)
    , m_item(std::move(item))
    , m_bloc(bloc)
{
    setObjectName(QStringLiteral("itemTickBox:") + m_item.id);
    // Returns before the selection is followed and the click connected, so a box that can't be
    // ticked stays clear whatever the selection holds.
    if (!transfer::isTickable(m_item.status)) {
        setEnabled(false);
        return;
    }
    QPointer<StockItemTickBox> self(this);
    follow(m_bloc.selectedStocks(), this, [self](const StockItemSelection &selection) {
        if (!self)
            return;
        // setChecked would emit toggled; the blocker keeps a change that came from the selection
        // from looking like a new one. The user's own change arrives through clicked, which
        // setChecked doesn't emit, so the two directions don't loop.
        const QSignalBlocker blocker(self);
        self->setChecked(selection.contains(self->m_item.id));
    });
    // clicked carries the state after the press. The whole item is stored with its id, so the
    // selection can be used without this row's widget or the list it came from.
    connect(this, &QCheckBox::clicked, this, [this](bool ticked) {
        if (ticked)
            m_bloc.addToList(m_item.id, m_item);
        else
            m_bloc.removeFromList(m_item.id);
    });
}

ReceivedStockActionButton::ReceivedStockActionButton(StockTransferItemModel item, const ScreenContext &context,
                                                     QWidget *parent)
    : QPushButton(lineIcon(LineIcon::print, getPrimaryColor()), QStringLiteral("View/Edit"), parent)
{
    setObjectName(QStringLiteral("viewEdit:") + item.id);
    // The item is captured by value because the constructor's argument is gone by the time of the
    // press. Session and store are read at the press, so a change of either after the row was
    // drawn is respected; if one is missing, or there is no product, nothing opens.
    connect(this, &QPushButton::clicked, this, [this, item, context = &context] {
        const AuthenticationProvider *session = context->session;
        if (!item.toProduct || !session || !session->store())
            return;
        Navigator::openScreen(this, new BatchSelectorAlertDialogForPrintBarcode(
                                        *context, *item.toProduct, *session->store(), session->terminal(),
                                        item.toSku.value_or(QString()), session->staff()));
    });
}

TransferItemTable::TransferItemTable(TransferSide side, StockItemSelectionBloc &bloc, const ScreenContext &context,
                                     QWidget *parent)
    : PagedGridHolder(parent)
    , m_side(side)
    , m_bloc(bloc)
    , m_context(&context)
{
    setObjectName(QStringLiteral("transferItemTable"));
    setEmptyText(QStringLiteral("No items found"));
    // A load can bring a new grid, so the heading's handler is attached after each load has
    // settled, and skipped when the load left no grid. The guarded pointer turns a press into
    // nothing once its source has been replaced.
    connect(this, &PagedGridHolder::settled, this, [this] {
        if (!grid())
            return;
        QPointer<TransferItemSource> source = this->source();
        transfer::onSelectAllPressed(grid(), [source] {
            if (source)
                source->toggleAll();
        });
    });
}

// The selection isn't touched here, so ticks outlast a new search or sort order; they are emptied
// by "Update" or by the select-all heading.
void TransferItemTable::build(const TransferItemQuery &query)
{
    const TransferSide side = m_side;
    StockItemSelectionBloc *bloc = &m_bloc;
    const ScreenContext *context = m_context;
    load([side, query] { return itemsPage(side, query, 0); },
         [side, query, bloc, context](const JsonValue &data) -> PagedGridSource * {
             QList<StockTransferItemModel> items = readItems(data);
             if (items.isEmpty())
                 return nullptr;
             if (side == TransferSide::sent)
                 return new sent::items::Source(query, *bloc, *context, std::move(items));
             return new received::items::Source(query, *bloc, *context, std::move(items));
         });
}

TransferItemSource *TransferItemTable::source() const
{
    return grid() ? qobject_cast<TransferItemSource *>(grid()->source()) : nullptr;
}

TransferItemListScreen::TransferItemListScreen(TransferSide side, StoreModel store, int transferId,
                                               StockItemSelectionBloc &bloc, const ScreenContext &context,
                                               QWidget *parent)
    : QWidget(parent)
    , m_side(side)
    , m_bloc(bloc)
    , m_context(&context)
{
    m_query.store = std::move(store);
    m_query.transferId = transferId;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->addWidget(bigTitle(QStringLiteral("TR") + QString::number(transferId), bar), 1);
    // Read from m_query, since store has already been moved into it. The copy lets the suggestion
    // callback do without the screen.
    const QString storeId = m_query.store.id;
    // The controls get the addresses of the three query fields, and rebuild reads the same fields,
    // so m_query must live as long as the controls do.
    m_controls = transfer::addSearchSortControls(
        row, bar, this, [storeId](QString typed) { return api::getStockTransferAutocomplete(typed, storeId); },
        &m_query.query, &m_query.orderBy, &m_query.sortBy, [this] { rebuild(); });
    m_search = m_controls.search;
    m_sortField = m_controls.sortField;
    m_sortDirection = m_controls.sortDirection;
    column->addWidget(bar);
    m_table = new TransferItemTable(side, bloc, context, this);
    column->addWidget(m_table, 1);

    // The router, not the context: the buttons outlive this call.
    const QPointer<AppRouter> router(context.router);
    m_cancel = new CountBadgeButton(QStringLiteral("Cancel"), QColor(0xE5, 0x39, 0x35), this);
    m_cancel->setObjectName(QStringLiteral("cancelTicked"));
    connect(m_cancel, &QPushButton::clicked, this, [side, router] {
        if (!router)
            return;
        // Cancel and accept on the received side share one path; the flag tells them apart, false
        // for cancel and true for accept. The sent side has cancel alone and passes no flag.
        if (side == TransferSide::sent)
            router->openScreen(paths::stockTransferSentItemListAction);
        else
            router->openScreen(paths::stockTransferReceivedItemListAction, false);
    });
    if (side == TransferSide::received) {
        m_accept = new CountBadgeButton(QStringLiteral("Accept"), getPrimaryColor(), this);
        m_accept->setObjectName(QStringLiteral("acceptTicked"));
        connect(m_accept, &QPushButton::clicked, this, [router] {
            if (router)
                router->openScreen(paths::stockTransferReceivedItemListAction, true);
        });
    }
    QPointer<TransferItemListScreen> self(this);
    // Both buttons show the same count and are shown or hidden together. On the sent side m_accept
    // stays null and is skipped. They are placed again after each change, as the count can alter a
    // button's width.
    const auto showButtons = [self](qsizetype count) {
        if (!self)
            return;
        for (CountBadgeButton *button : {self->m_cancel, self->m_accept}) {
            if (!button)
                continue;
            button->setCount(count);
            button->setVisible(count > 0);
        }
        self->placeButtons();
    };
    // Hides the buttons until a selection with at least one tick arrives.
    showButtons(0);
    follow(m_bloc.selectedStocks(), this,
           [showButtons](const StockItemSelection &selection) { showButtons(selection.size()); });
    rebuild();
}

// Also the constructor's last step, because it needs both m_controls and m_table to be set.
void TransferItemListScreen::rebuild()
{
    transfer::fitSearchSortControls(m_controls, window(), m_query.query.isEmpty());
    m_table->build(m_query);
}

// The buttons are in no layout and are placed from the bottom right corner, accept first. With a
// width of 800, an accept of 120 and a cancel of 110, right starts at 784, accept goes to x 664,
// right drops to 652 and cancel goes to 542. Without accept, cancel takes the corner, at 674.
void TransferItemListScreen::placeButtons()
{
    int right = width() - 16;
    for (CountBadgeButton *button : {m_accept, m_cancel}) {
        if (!button)
            continue;
        button->adjustSize();
        button->move(right - button->width(), height() - button->height() - 16);
        // The table fills the same area, so the buttons have to be lifted above it to be seen and
        // pressed.
        button->raise();
        right -= button->width() + 12;
    }
}

void TransferItemListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A fifth of the window's width, but at least 160: a window of 1280 gives 256, while one of
    // 700 would give 140 and gets 160.
    m_search->setFixedWidth(qMax(160, window()->width() / 5));
    placeButtons();
}

} // namespace pos
