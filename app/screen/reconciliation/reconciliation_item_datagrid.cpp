/*
 * Shows the lines of one stock-take and, on a screen of its own, the scan history of one line.
 * build() fetches page 0 and makes a row source from it; the source fetches later pages itself and
 * works out text, colours and buttons from the kept record when the table asks. What a cell offers
 * depends on the line's status and on whether the stock-take is in progress, and activate()
 * follows the same rules. After an undone scan the source runs the callback it was given, which
 * leads to a fresh load. The history's source is simpler: its rows carry finished text.
 */
#include "screen/reconciliation/reconciliation_item_datagrid.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/json_read.h"
#include "platform/dialog_wait.h"
#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "screen/reconciliation/alert/change_status_reconciliation_alert_dialog.h"
#include "screen/reconciliation/alert/move_to_found_alert_dialog.h"
#include "screen/reconciliation/alert/print_sku_alert_dialog.h"
#include "screen/reconciliation/reconciliation_texts.h"
#include "util/api/stock_api.h"
#include "util/date_presets.h"
#include "util/toast.h"
#include "widget/controls/picture_viewer.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <QCoroSignal>

#include "model/json.h"

namespace pos {

namespace {

using reconciliation::quantityText;

// Positions of the line columns, in the same order as gridColumns(). referenceColumn must stay
// last, because buildPaginatedDataGridRows() counts up to it: it is 21, which makes 22 cells.
enum ItemColumn {
    historyColumn,
    statusColumn,
    scannedColumn,
    skuColumn,
    imageColumn,
    nameColumn,
    stockColumn,
    reserveColumn,
    transferColumn,
    transferredColumn,
    buybackColumn,
    snColumn,
    productStatusColumn,
    dateColumn,
    timeColumn,
    troubleshootColumn,
    newSkuColumn,
    undoScanColumn,
    lostStockColumn,
    lostReserveColumn,
    lostBuyBackColumn,
    referenceColumn,
};

constexpr int kPictureSide = 60;

// Draws the status cell's coloured parts one after another, and the "Undo Scan" button in red.
class LineCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Chooses between three ways of painting: coloured parts if the cell has segments, bold
    // coloured text if it is a button, the standard painting otherwise. The undo cell of a closed
    // stock-take is no button and takes the last way with empty text.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QVariant segments = index.data(ReconciliationItemDataGridDataGridSource::SegmentsRole);
        if (segments.isValid()) {
            painter->save();
            QFont font = option.font;
            font.setBold(true);
            painter->setFont(font);
            // The widths must be measured with the bold font the parts are drawn in, or the parts
            // would overlap or drift apart.
            const QFontMetrics metrics(font);
            int x = option.rect.left() + 12;
            for (const QVariant &part : segments.toList()) {
                const QVariantList pair = part.toList();
                const QString text = pair.value(0).toString();
                painter->setPen(pair.value(1).value<QColor>());
                // Each part starts where the one before it ended: in a cell with its left edge at
                // 100 the first part starts at 112, and if it is 60 wide the next starts at 172.
                painter->drawText(QRect(x, option.rect.top(), option.rect.right() - x, option.rect.height()),
                                  Qt::AlignLeft | Qt::AlignVCenter, text);
                x += metrics.horizontalAdvance(text);
            }
            painter->restore();
            return;
        }
        if (index.data(PagedGridSource::ButtonRole).toBool()) {
            painter->save();
            QFont font = option.font;
            font.setBold(true);
            painter->setFont(font);
            const QVariant color = index.data(Qt::ForegroundRole);
            painter->setPen(color.isValid() ? color.value<QColor>() : getPrimaryColor());
            painter->drawText(option.rect.adjusted(8, 0, -8, 0), Qt::AlignCenter, index.data().toString());
            painter->restore();
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

    // The width is measured in bold, as paint() draws, with 36 added, of which paint() uses 12 as
    // the left margin of the status parts. The status cell's display text is its parts joined, so
    // the width fits them.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        QFont font = option.font;
        font.setBold(true);
        return {QFontMetrics(font).horizontalAdvance(index.data().toString()) + 36, qMax(size.height(), 36)};
    }
};

// A model role hands over a QVariant, so a part becomes a list of two, text first and colour
// second, the order in which paint() reads them.
QVariantList segmentsVariant(const QList<QPair<QString, QColor>> &segments)
{
    QVariantList list;
    for (const auto &[text, color] : segments)
        list.append(QVariant(QVariantList{text, QVariant::fromValue(color)}));
    return list;
}

} // namespace

// ---- lines ----

ReconciliationItemDataGridDataGridSource::ReconciliationItemDataGridDataGridSource(
    ReconciliationModel reconciliation, StoreModel store, const ScreenContext &context,
    QList<ReconciliationItemModel> firstPage, std::function<void()> refresh, QObject *parent)
    : KeyedPagedGridSource<ReconciliationItemModel>(gridColumns(), parent)
    , m_reconciliation(std::move(reconciliation))
    , m_store(std::move(store))
    , m_context(&context)
    , m_refresh(std::move(refresh))
{
    // idRows() must read the lines before keep() takes them by move. The text shown is not settled
    // here: cellData() derives it from the kept record.
    QList<GridRow> rows = idRows(firstPage);
    keep(std::move(firstPage));
    setFirstPage(std::move(rows));
}

// The keys are what activate() compares with; "history", "image", "troubleshoot" and "undoScan"
// start an action there, so a key renamed in one place alone leaves its cell dead. Static, because
// the constructor needs the columns before the object exists.
QList<GridColumn> ReconciliationItemDataGridDataGridSource::gridColumns()
{
    auto at = [](const char *key, const char *title, int minimum = 160) {
        return GridColumn{QString::fromLatin1(key), QString::fromLatin1(title), minimum};
    };
    QList<GridColumn> columns{
        GridColumn{QStringLiteral("history"), QStringLiteral("Scan History"), 0, 140},
        at("status", "Status", 240),
        at("quantityScanned", "Items Scanned"),
        at("sku", "SKU"),
        GridColumn{QStringLiteral("image"), QString(), 49, 70, Qt::AlignCenter},
        at("name", "Product Name"),
        at("quantityInStock", "Items in Stock"),
        at("quantityInReserve", "Items in Reserve"),
        at("quantityInTransfer", "Items in Transfer"),
        at("quantityTransferred", "Items Transferred"),
        at("quantityInBuyback", "Items in Buyback"),
        at("sn", "IMEI / SN"),
        at("productStatus", "Product Status", 240),
        at("date", "Date"),
        at("time", "Time"),
        at("troubleshoot", "Troubleshoot"),
        at("newSku", "New SKU"),
        at("undoScan", "Undo Scan"),
        at("lostStock", "Old Lost Stock"),
        at("lostReserve", "Old Lost Reserve"),
        at("lostBuyBack", "Old Lost Buyback"),
        at("reference", "Reference"),
    };
    return columns;
}

// Expects upper case text, as its callers here pass it. An exact match decides first; the rest is
// red if it contains LOST and green otherwise. So "LOST" alone is orange, "LOST SOLD" is red, and
// "MOVED TO FOUND" is green.
QColor ReconciliationItemDataGridDataGridSource::getColorForStatus(const QString &text)
{
    using namespace reconciliation;
    if (text == QLatin1String("INVALID"))
        return kRed;
    if (text == QLatin1String("BUYBACK"))
        return kPink;
    if (text == QLatin1String("RESERVE"))
        return kCyan;
    if (text == QLatin1String("FOUND"))
        return kGreen;
    if (text == QLatin1String("NOT FOUND"))
        return kRed;
    if (text == QLatin1String("LOST"))
        return kOrange;
    if (text == QLatin1String("ALREADY SCANNED"))
        return kBlue;
    return text.contains(QLatin1String("LOST")) ? kRed : kGreen;
}

// Splits the status cell into coloured parts. A line without counts gives one part, its status in
// capitals. With counts, a zero is left out and parts after the first begin with a space: 2 found,
// 0 lost and 1 not found give "2 FOUND" and " 1 NOT FOUND", while three zeros give an empty list
// and an empty cell.
QList<QPair<QString, QColor>>
ReconciliationItemDataGridDataGridSource::statusSegments(const ReconciliationItemModel &line)
{
    const std::optional<ReconciliationItemModel::Counts> counts = line.shownCounts();
    if (!counts) {
        const QString status = line.status.toUpper();
        return {{status, getColorForStatus(status)}};
    }
    QList<QPair<QString, QColor>> parts;
    if (counts->found != 0)
        parts.append({QString::number(counts->found) + QStringLiteral(" FOUND"), getColorForStatus("FOUND")});
    if (counts->lost != 0)
        parts.append(
            {QStringLiteral(" ") + QString::number(counts->lost) + QStringLiteral(" LOST"), getColorForStatus("LOST")});
    if (counts->notFound != 0)
        parts.append({QStringLiteral(" ") + QString::number(counts->notFound) + QStringLiteral(" NOT FOUND"),
                      getColorForStatus("NOT FOUND")});
    // Without a found part the first one keeps its leading space out.
    if (!parts.isEmpty() && parts.first().first.startsWith(QLatin1Char(' ')))
        parts.first().first.remove(0, 1);
    return parts;
}

// Names the correction a line can have, or nothing. A product already lost rules a correction out
// whatever the line's own status, so that test comes first. The statuses are compared in lower
// case as they arrive. The label is also the switch activate() acts on, so its wording must match
// there and in cellData().
QString ReconciliationItemDataGridDataGridSource::troubleshootLabel(const ReconciliationItemModel &line)
{
    if (line.productStatus == QLatin1String("lost"))
        return {};
    if (line.status == QLatin1String("lost"))
        return QStringLiteral("Change Status");
    if (line.status == QLatin1String("not found"))
        return QStringLiteral("Move to Found");
    if (line.status == QLatin1String("moved to found") || line.status == QLatin1String("already moved to found"))
        return QStringLiteral("Print New SKU");
    return {};
}

// The plain text of a cell, taken from the line alone. The image column falls to the default and
// has no text.
QString ReconciliationItemDataGridDataGridSource::cellText(const ReconciliationItemModel &l, int column)
{
    switch (column) {
    case historyColumn:
        return QStringLiteral("View");
    case statusColumn: {
        QString status;
        for (const auto &part : statusSegments(l))
            status += part.first;
        return status;
    }
    case scannedColumn:
        return quantityText(l.quantityScanned);
    case skuColumn:
        return l.sku.toUpper();
    case nameColumn:
        return l.name;
    case stockColumn:
        return quantityText(l.quantityInStock);
    case reserveColumn:
        return quantityText(l.quantityInReserve);
    case transferColumn:
        return quantityText(l.quantityInTransfer);
    case transferredColumn:
        return quantityText(l.quantityTranferred);
    case buybackColumn:
        return quantityText(l.quantityInBuyback);
    case snColumn:
        return l.serialNumber.value_or(QStringLiteral("-"));
    case productStatusColumn:
        // A line marked as lost with product status "sold" reads "LOST SOLD", which
        // getColorForStatus() turns red.
        return (l.markedAsLost ? QStringLiteral("LOST ") : QString()) + l.productStatus.toUpper();
    case dateColumn:
        return longDateText(l.updatedOn);
    case timeColumn:
        return shortTimeText(l.updatedOn);
    case troubleshootColumn:
        return troubleshootLabel(l);
    case newSkuColumn:
        return l.newSku.value_or(QString());
    case undoScanColumn:
        return QStringLiteral("Undo Scan");
    case lostStockColumn:
        return QString::number(l.lostStock);
    case lostReserveColumn:
        return QString::number(l.lostReserve);
    case lostBuyBackColumn:
        return QString::number(l.lostBuyBack);
    case referenceColumn:
        return l.id;
    default:
        return {};
    }
}

// These texts do not take account of the stock-take's own status: "Undo Scan" is in the row of a
// closed stock-take too, and cellData() is what hides it.
QList<GridRow>
ReconciliationItemDataGridDataGridSource::buildPaginatedDataGridRows(const QList<ReconciliationItemModel> &lines) const
{
    QList<GridRow> rows;
    rows.reserve(lines.size());
    for (const ReconciliationItemModel &l : lines) {
        GridRow row;
        row.id = l.id;
        row.cells.reserve(referenceColumn + 1);
        for (int column = 0; column <= referenceColumn; ++column)
            row.cells.append(cellText(l, column));
        rows.append(std::move(row));
    }
    return rows;
}

// Judged by the copy of the stock-take this source was made with, so a change of status elsewhere
// is not noticed here.
bool ReconciliationItemDataGridDataGridSource::inProgress() const
{
    return m_reconciliation.status == QLatin1String("IN PROGRESS");
}

// Answers the roles that need the record. A case that does not know the role breaks out to the
// general answer below, cellText() for display and tooltip, and what is left goes to the base
// class.
QVariant ReconciliationItemDataGridDataGridSource::cellData(int row, int column, int role) const
{
    const ReconciliationItemModel &l = record(row);
    switch (column) {
    case imageColumn:
        if (role == Qt::DecorationRole)
            return cellPicture(l.image, kPictureSide);
        if (role == ClickableRole)
            return !l.image.isEmpty();
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        break;
    case historyColumn:
        if (role == ButtonRole)
            return true;
        break;
    case statusColumn:
        if (role == SegmentsRole)
            return segmentsVariant(statusSegments(l));
        break;
    case troubleshootColumn: {
        // A closed stock-take takes no correction; its new labels can still be printed.
        const QString label = troubleshootLabel(l);
        // For a closed stock-take a "not found" line thus shows nothing, while a "moved to found"
        // one still offers "Print New SKU". Text and button role both follow this value, so that a
        // blank cell is not a button.
        const bool offered = !label.isEmpty() && (inProgress() || label == QLatin1String("Print New SKU"));
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return offered ? label : QString();
        if (role == ButtonRole)
            return offered;
        break;
    }
    case undoScanColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return inProgress() ? QStringLiteral("Undo Scan") : QString();
        if (role == ButtonRole)
            return inProgress();
        if (role == Qt::ForegroundRole)
            return reconciliation::kRed;
        break;
    case productStatusColumn:
        if (role == Qt::ForegroundRole)
            return getColorForStatus(cellText(l, column));
        break;
    default:
        break;
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return cellText(l, column);
    return PagedGridSource::cellData(row, column, role);
}

// The widget the source hangs under, or nullptr: build() makes the source without a parent, so
// callers must allow for none.
QWidget *ReconciliationItemDataGridDataGridSource::view() const
{
    return qobject_cast<QWidget *>(QObject::parent());
}

void ReconciliationItemDataGridDataGridSource::activate(int row, const QString &key)
{
    const ReconciliationItemModel l = record(row);
    QWidget *over = view() ? view()->window() : nullptr;
    try {
        if (key == QLatin1String("image")) {
            if (!l.image.isEmpty())
                PictureViewer::open(l.image, over);
        } else if (key == QLatin1String("history")) {
            // The task is dropped, so nothing waits for the history to close and the lines are not
            // reloaded afterwards.
            Navigator::openScreen(view(), new ReconciliationScanHistoryScreen(l, m_store));
        } else if (key == QLatin1String("troubleshoot")) {
            // The label is asked from cellData() and not from troubleshootLabel(), because
            // cellData() blanks what a closed stock-take does not allow. With an empty label no
            // dialog is made.
            const QString label = cellData(row, troubleshootColumn, Qt::DisplayRole).toString();
            QDialog *dialog = nullptr;
            if (label == QLatin1String("Change Status"))
                dialog = new ChangeStatusReconciliationAlertDialog(m_store, l, m_refresh, over);
            else if (label == QLatin1String("Move to Found"))
                dialog = new MoveToFoundReconciliationAlertDialog(m_store, l, m_refresh, *m_context, over);
            else if (label == QLatin1String("Print New SKU"))
                printNewSku(l);
            if (dialog) {
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                dialog->open();
            }
        } else if (key == QLatin1String("undoScan") && inProgress()) {
            undoScan(l);
        }
    } catch (const std::exception &error) {
        handleError(error);
    }
}

// Unlike the other two dialogs of this column, this one gets no refresh callback, so the lines
// stay as they are after it.
void ReconciliationItemDataGridDataGridSource::printNewSku(const ReconciliationItemModel &line)
{
    QWidget *over = view() ? view()->window() : nullptr;
    auto *dialog = new PrintSkuAlertDialog(m_store, line.labelSku(), false, *m_context, over);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Asks for confirmation, then has the scan undone and reloads the lines. It suspends twice, at the
// question and at the request, and the source may be gone after either; so the line is held by
// value and what is needed later is guarded or copied.
QCoro::Task<void> ReconciliationItemDataGridDataGridSource::undoScan(ReconciliationItemModel line)
{
    QPointer<ReconciliationItemDataGridDataGridSource> self(this);
    QWidget *over = view() ? view()->window() : nullptr;
    // The buttons have to exist before the dialog they close. They share this holder, which is
    // empty at first and is filled once the dialog is made; the guarded pointer inside turns null
    // if the dialog is destroyed.
    auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
    CustomAlertDialogButtons buttons{
        std::make_shared<CancelAlertDialogButton>(
            [holder] {
                if (*holder)
                    (*holder)->closeWithoutValue();
            },
            QStringLiteral("No")),
        std::make_shared<AlertDialogCustomButton>(
            QStringLiteral("Yes"),
            [holder] {
                if (*holder)
                    (*holder)->closeWithValue(true);
            },
            QIcon(), reconciliation::kRed),
    };
    auto *question = new CustomAlertDialog(
        std::move(buttons), QStringLiteral("Are you sure you want to undo this scan ?"),
        QStringLiteral("Please choose an option !"), nullptr, reconciliation::kRed, QIcon(), {}, false, over);
    question->setObjectName(QStringLiteral("undoScanQuestion"));
    *holder = question;
    QPointer<CustomAlertDialog> guarded(question);
    co_await openDialogAndWait(question);
    // "Yes" closes with true; "No" closes without a value and counts as a refusal, as does a
    // dialog destroyed during the wait.
    const bool yes = guarded && guarded->value() && guarded->value()->toBool();
    // The value has been read by now, so the dialog can go; it was not set to delete itself on
    // closing.
    if (guarded)
        guarded->deleteLater();
    if (!yes || !self)
        co_return;
    // Copied while the source is known to exist; the reload can replace the source, and with it
    // m_refresh, while the callback is still running.
    std::function<void()> refresh = m_refresh;
    toast(QStringLiteral("Please wait ..."));
    try {
        const ApiResponse response = co_await api::undoScanSkuForReconciliation(line);
        if (!response.isSuccess()) {
            toast(response.message);
            co_return;
        }
        if (refresh)
            refresh();
    } catch (const std::exception &error) {
        handleError(error);
    }
}

QCoro::Task<ApiResponse> ReconciliationItemDataGridDataGridSource::fetchPage(int page)
{
    return api::getReconciliationItems(page, m_reconciliation);
}

PagedGridSource::Page ReconciliationItemDataGridDataGridSource::readPage(const JsonValue &data)
{
    ReconciliationItemsModel items = ReconciliationItemsModel::fromJson(data.get());
    Page page;
    // The next page's number is the reply's, not a count kept here.
    page.nextPage = read::required<int>(data.get(), "page");
    page.rows = idRows(items.reconciliationItems);
    keep(std::move(items.reconciliationItems));
    return page;
}

ReconciliationItemDataGridScreen::ReconciliationItemDataGridScreen(ReconciliationModel reconciliation, StoreModel store,
                                                                   const ScreenContext &context,
                                                                   std::function<void()> onChange, QWidget *parent)
    : PagedGridHolder(parent)
    , m_reconciliation(std::move(reconciliation))
    , m_store(std::move(store))
    , m_context(&context)
    , m_onChange(std::move(onChange))
{
    setObjectName(QStringLiteral("reconciliationItemGrid"));
    // Styling waits for a load to settle, since there may be no table before, and is repeated for
    // a later load, which can bring a new table.
    connect(this, &PagedGridHolder::settled, this, [this] {
        if (grid())
            styleTable(grid()->table());
    });
}

void ReconciliationItemDataGridScreen::styleTable(PagedGridTable *table)
{
    table->verticalHeader()->setDefaultSectionSize(ReconciliationItemDataGridDataGridSource::kRowHeight);
    // The table is the delegate's parent and deletes it; setItemDelegateForColumn() does not take
    // ownership, so one delegate can serve both columns.
    auto *delegate = new LineCellDelegate(table);
    table->setItemDelegateForColumn(statusColumn, delegate);
    table->setItemDelegateForColumn(undoScanColumn, delegate);
}

// Starts again from page 0. The second step works on copies and makes a source whose refresh is
// m_onChange, so an undone scan ends up back here through the screen that owns this grid.
void ReconciliationItemDataGridScreen::build()
{
    QPointer<ReconciliationItemDataGridScreen> self(this);
    const ReconciliationModel reconciliation = m_reconciliation;
    const StoreModel store = m_store;
    const ScreenContext *context = m_context;
    const std::function<void()> onChange = m_onChange;
    load([reconciliation] { return api::getReconciliationItems(0, reconciliation); },
         [self, reconciliation, store, context, onChange](const JsonValue &data) -> PagedGridSource * {
             QList<ReconciliationItemModel> lines = ReconciliationItemsModel::fromJson(data.get()).reconciliationItems;
             if (lines.isEmpty() || !self)
                 return nullptr;
             return new ReconciliationItemDataGridDataGridSource(reconciliation, store, *context, std::move(lines),
                                                                 onChange);
         });
}

ReconciliationItemDataGridDataGridSource *ReconciliationItemDataGridScreen::source() const
{
    return grid() ? qobject_cast<ReconciliationItemDataGridDataGridSource *>(grid()->source()) : nullptr;
}

// ---- scans of a line ----

ReconciliationScanHistoryDataGridDataGridSource::ReconciliationScanHistoryDataGridDataGridSource(
    ReconciliationItemModel line, QList<ReconciliationScanHistoryModel> firstPage, QObject *parent)
    : KeyedPagedGridSource<ReconciliationScanHistoryModel>(gridColumns(), parent)
    , m_line(std::move(line))
{
    QList<GridRow> rows = buildPaginatedDataGridRows(firstPage);
    keep(std::move(firstPage));
    setFirstPage(std::move(rows));
}

// No enum names these columns; their order must match the cells filled in
// buildPaginatedDataGridRows(), thirteen in both.
QList<GridColumn> ReconciliationScanHistoryDataGridDataGridSource::gridColumns()
{
    auto at = [](const char *key, const char *title, int minimum = 160) {
        return GridColumn{QString::fromLatin1(key), QString::fromLatin1(title), minimum};
    };
    return {
        at("quantityScanned", "Items Scanned"),
        at("quantityFound", "Found"),
        at("quantityNotFound", "Not Found"),
        at("quantityInStock", "Items in Stock"),
        at("quantityInReserve", "Items in Reserve"),
        at("quantityInTransfer", "Items in Transfer"),
        at("quantityTransferred", "Items Transferred"),
        at("quantityInBuyback", "Items in Buyback"),
        at("date", "Scan Date"),
        at("time", "Scan Time"),
        at("name", "Product Name"),
        at("sn", "IMEI / SN", 240),
        at("reference", "Reference"),
    };
}

// Turns scans into finished text. Unlike the lines, whose text is worked out on request, these
// cells are filled when the page is read.
QList<GridRow> ReconciliationScanHistoryDataGridDataGridSource::buildPaginatedDataGridRows(
    const QList<ReconciliationScanHistoryModel> &scans)
{
    QList<GridRow> rows;
    rows.reserve(scans.size());
    for (const ReconciliationScanHistoryModel &s : scans) {
        GridRow row;
        row.id = s.id;
        row.cells << quantityText(s.quantityScanned) << quantityText(s.found) << quantityText(s.notFound)
                  << quantityText(s.quantityInStock) << quantityText(s.quantityInReserve)
                  << quantityText(s.quantityInTransfer) << quantityText(s.quantityTranferred)
                  << quantityText(s.quantityInBuyback) << longDateText(s.updatedOn) << shortTimeText(s.updatedOn)
                  << s.name << s.serialNumber << s.id;
        rows.append(std::move(row));
    }
    return rows;
}

QCoro::Task<ApiResponse> ReconciliationScanHistoryDataGridDataGridSource::fetchPage(int page)
{
    return api::getReconciliationScanHistory(page, m_line);
}

PagedGridSource::Page ReconciliationScanHistoryDataGridDataGridSource::readPage(const JsonValue &data)
{
    ReconciliationScanHistoriesModel scans = ReconciliationScanHistoriesModel::fromJson(data.get());
    Page page;
    page.nextPage = read::required<int>(data.get(), "page");
    page.rows = buildPaginatedDataGridRows(scans.reconciliationScanHistories);
    keep(std::move(scans.reconciliationScanHistories));
    return page;
}

ReconciliationScanHistoryScreen::ReconciliationScanHistoryScreen(ReconciliationItemModel line, StoreModel,
                                                                 QWidget *parent)
    : QWidget(parent)
    , m_line(std::move(line))
{
    setObjectName(QStringLiteral("ReconciliationScanHistoryScreen"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("scanHistoryBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#scanHistoryBar { background: %1; } QLabel, QPushButton { color: white; }")
                           .arg(getPrimaryColor().name()));
    auto *row = new QHBoxLayout(bar);
    auto *back = new QPushButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setFlat(true);
    back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    connect(back, &QPushButton::clicked, this, [this] { Navigator::closeScreen(this); });
    row->addWidget(back);
    m_title = new QLabel(m_line.sku.toUpper() + QStringLiteral(" Scan History"), bar);
    m_title->setObjectName(QStringLiteral("scanHistoryTitle"));
    QFont font = m_title->font();
    font.setBold(true);
    font.setPixelSize(18);
    m_title->setFont(font);
    row->addWidget(m_title, 1);
    column->addWidget(bar);
    m_grid = new PagedGridHolder(this);
    m_grid->setObjectName(QStringLiteral("scanHistoryGrid"));
    m_grid->setEmptyText(QStringLiteral("No history found !"));
    column->addWidget(m_grid, 1);
    // Comes last because it loads into m_grid, whose empty text should be set by then.
    _buildScanHistoryDataGrid();
}

// Fetches the first page of the line's scans. No scans give no source, and the grid place then has
// its empty text to show. The screen is not captured, so neither step depends on it still being
// open.
void ReconciliationScanHistoryScreen::_buildScanHistoryDataGrid()
{
    const ReconciliationItemModel line = m_line;
    m_grid->load([line] { return api::getReconciliationScanHistory(0, line); },
                 [line](const JsonValue &data) -> PagedGridSource * {
                     QList<ReconciliationScanHistoryModel> scans =
                         ReconciliationScanHistoriesModel::fromJson(data.get()).reconciliationScanHistories;
                     if (scans.isEmpty())
                         return nullptr;
                     return new ReconciliationScanHistoryDataGridDataGridSource(line, std::move(scans));
                 });
}

} // namespace pos
