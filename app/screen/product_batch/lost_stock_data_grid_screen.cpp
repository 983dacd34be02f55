/*
 * Loads a store's lost stock into a paged grid, where a row can be marked as found alone or, if it
 * holds a serial number, ticked for a bulk marking elsewhere. build() asks for page 0 and makes
 * the source from the answer; when the load settles, attach() gives the table its own selection
 * model. Later pages go through fetchPage() and readPage() into the same row builder. The ticks
 * are the table's row selection: LostStockSelectionModel::select() may refuse a change, and what
 * passes goes on to the callback given to build(). Each row's id is its upper-case SKU, which
 * leads back to its batch and serial number.
 */
#include "screen/product_batch/lost_stock_data_grid_screen.h"

#include "model/condition_names.h"

#include "bloc/lost_stock_checkbox_counter.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/json_read.h"
#include "model/whole_number.h"
#include "platform/dialog_wait.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "screen/product_batch/alert_dialog/mark_as_found_for_sn_disabled_product_alert_dialog.h"
#include "util/api/product_api.h"
#include "util/toast.h"
#include "widget/controls/picture_viewer.h"

#include <QEvent>
#include <QHeaderView>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <QCoroSignal>

#include <cmath>

#include "model/json.h"
#include "util/logging.h"

Q_LOGGING_CATEGORY(lcLostStock, "pos.lost_stock")

namespace pos {

namespace {

// The values are column positions, so they must keep step with the list in gridColumns() and with
// the cells appended in buildDataGridRow(). A column added in one of the three places but not the
// others would shift the text, clicks and pictures of those after it.
enum LostColumn {
    lostTickColumn,
    lostImageColumn,
    lostMoveToFoundColumn,
    lostSkuColumn,
    lostProductColumn,
    lostSnColumn,
    lostStockColumn,
    lostRemainingStockColumn,
    lostAvailableStockColumn,
    lostBarcodeColumn,
    lostConditionColumn
};
constexpr int kPictureSide = 56;
const QColor kRed(0xE5, 0x39, 0x35);

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString wholeText(double value)
{
    return QString::number(wholeOf(value));
}

// Draws the select-all heading: an outlined white square while nothing is ticked, or a filled
// white one with a check mark in the primary colour. The square runs from 1 to 17 in an 18 pixel
// pixmap, which leaves room for the 2 pixel pen at the edges.
QIcon tickHeadingIcon(bool ticked)
{
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    if (ticked) {
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(1, 1, 16, 16), 2, 2);
        painter.setPen(QPen(getPrimaryColor(), 2));
        painter.drawPolyline(QPolygonF({QPointF(4, 9), QPointF(8, 13), QPointF(14, 5)}));
    } else {
        painter.drawRoundedRect(QRectF(1, 1, 16, 16), 2, 2);
    }
    // Painting must end before the pixmap is copied into the icon, as the painter would otherwise
    // still be active on it.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

// Named outside the unnamed namespace: a coroutine's frame holds one (util/logging.h says why).
// The one-serial question. While its request runs it stays (Escape, the window's close, its close mark and "Cancel"
// are refused) and its "Mark as Found" sends nothing more: the list comes again only once the mark has landed.
class MarkSerialQuestion : public CustomAlertDialog
{
public:
    using CustomAlertDialog::CustomAlertDialog;

    bool isBusy() const { return m_busy; }
    // Finds the close mark and the two buttons by object name and passes over any that is not
    // there. Renaming those objects would leave them usable during a request, though reject() and
    // the check at the start of markOneSerial() would still hold.
    void setBusy(bool busy)
    {
        m_busy = busy;
        if (auto *close = findChild<QWidget *>(QStringLiteral("closeButton")))
            close->setVisible(!busy);
        for (const char *name : {"dialogButton0", "dialogButton1"}) {
            if (auto *button = findChild<QPushButton *>(QLatin1String(name)))
                button->setEnabled(!busy);
        }
    }

protected:
    // QDialog sends both Escape and the window's close through reject(), so this one check covers
    // the two of them.
    void reject() override
    {
        if (m_busy)
            return;
        CustomAlertDialog::reject();
    }

private:
    bool m_busy = false;
};

namespace {

// The question's "Mark as Found": one serial number, quantity 1. A refusal keeps the question open.
QCoro::Task<void> markOneSerial(std::shared_ptr<QPointer<MarkSerialQuestion>> question, QString batchId, QString serial)
{
    // The question is reached through a guarded pointer in a shared holder, because the button
    // handlers are made before the dialog exists. A second press while the first request runs ends
    // here.
    if (!*question || (*question)->isBusy())
        co_return;
    (*question)->setBusy(true);
    bool taken = false;
    try {
        const QStringList serialNumbers{serial};
        const ApiResponse response = co_await api::markAsFoundOnProductBatchLostItems(batchId, 1, serialNumbers);
        taken = response.isSuccess();
        if (!taken)
            toast(response.message);
    } catch (const std::exception &error) {
        handleError(error);
    }
    // The dialog may have been destroyed while the request was under way, so the pointer is
    // checked again before it is used.
    if (!*question)
        co_return;
    (*question)->setBusy(false);
    // Closing with true happens after a success alone. After a refusal or an error the buttons are
    // enabled again and the user can retry or cancel.
    if (taken)
        (*question)->closeWithValue(true);
}

} // namespace

// ---- source ----

ProductBatchLostStockDataGridSource::ProductBatchLostStockDataGridSource(
    const ScreenContext &context, std::function<void()> refresh, QList<ProductBatchModel> firstPage,
    LostStockQuery query, LostStockCheckboxCounterBloc *counter, QObject *parent)
    : PagedGridSource(gridColumns(), parent)
    , m_context(&context)
    , m_refresh(std::move(refresh))
    , m_query(std::move(query))
    , m_counter(counter)
{
    // The first page's ids are noted so that readPage() can drop a batch that turns up again on a
    // later page, as happens when the list shifts between two requests.
    for (const ProductBatchModel &batch : std::as_const(firstPage))
        m_seenBatchIds.insert(batch.id);
    setFirstPage(buildPaginatedDataGridRows(firstPage));
    if (m_counter) {
        QPointer<ProductBatchLostStockDataGridSource> self(this);
        m_counter->counter()
            .subscribe(this,
                       [self](const int &count) {
                           // The heading shows just whether anything is ticked, so it is redrawn
                           // when the count leaves or reaches zero: 0 to 1 and 1 to 0 send a
                           // change, 1 to 2 does not.
                           if (!self || self->m_anyTicked == (count > 0))
                               return;
                           self->m_anyTicked = count > 0;
                           emit self->headerDataChanged(Qt::Horizontal, lostTickColumn, lostTickColumn);
                       })
            .release();
    }
}

// The keys matter beyond this list: activate() compares the key it is given with "image" and
// "moveToFound". Static, so that the constructor can pass the columns to the base class before
// this object is built.
QList<GridColumn> ProductBatchLostStockDataGridSource::gridColumns()
{
    return {
        {QStringLiteral("tick"), QString(), 50, 50, Qt::AlignCenter},
        {QStringLiteral("image"), QString(), 49, 70, Qt::AlignCenter},
        {QStringLiteral("moveToFound"), QStringLiteral("Move to Found"), 160, 160},
        {QStringLiteral("sku"), QStringLiteral("SKU")},
        {QStringLiteral("product"), QStringLiteral("Product")},
        {QStringLiteral("sn"), QStringLiteral("IMEI / SN")},
        {QStringLiteral("lostStock"), QStringLiteral("Lost Stock")},
        {QStringLiteral("remainingStock"), QStringLiteral("Remaining Stock")},
        {QStringLiteral("availableStock"), QStringLiteral("Available Stock")},
        {QStringLiteral("barcode"), QStringLiteral("Barcode")},
        {QStringLiteral("condition"), QStringLiteral("Condition")},
    };
}

GridRow ProductBatchLostStockDataGridSource::buildDataGridRow(const ProductBatchModel &batch,
                                                              const std::optional<QString> &serialNumber,
                                                              const QString &sku) const
{
    // A serial row stands for a single unit, so its lost and remaining figures are fixed at 1 and
    // its available figure at 0, whatever the batch holds. A batch with three lost serial numbers
    // thus gives three rows of 1, not rows of 3. A batch row takes its figures from the batch:
    // "Remaining Stock" from availableStock and "Available Stock" from getAvailableToSale().
    const bool serial = serialNumber && !serialNumber->isEmpty();
    GridRow row;
    row.id = sku;
    row.cells << QString() << QString() << QStringLiteral("Move to Found") << orDash(sku) << orDash(batch.name)
              << orDash(serialNumber.value_or(QString()))
              << (serial ? QStringLiteral("1") : wholeText(batch.lostStock.value_or(0)))
              << (serial ? QStringLiteral("1") : wholeText(batch.availableStock.toDouble()))
              << (serial ? QStringLiteral("0") : batch.getAvailableToSale().toString()) << orDash(batch.barcode)
              << orDash(conditionName(batch.condition));
    return row;
}

// Makes the rows of one page and also records them in m_batches and m_rows, so it must run once
// for each page whose rows are shown. The first page and the later ones both come through here.
QList<GridRow> ProductBatchLostStockDataGridSource::buildPaginatedDataGridRows(const QList<ProductBatchModel> &batches)
{
    QList<GridRow> rows;
    const QString suffix = m_query.store.barcodeSuffix;
    for (const ProductBatchModel &batch : batches) {
        // The batch's place in m_batches, taken before the append. The list only grows, so the
        // number stays right as pages arrive: with 20 batches held, the next one gets index 20,
        // and its serial rows all share that one copy.
        const qsizetype index = m_batches.size();
        m_batches.append(std::make_shared<const ProductBatchModel>(batch));
        if (batch.serialNumberLost.isEmpty()) {
            const QString sku = batch.skuCode(suffix).toUpper();
            rows.append(buildDataGridRow(batch, std::nullopt, sku));
            m_rows.insert(sku, Held{index, std::nullopt});
            continue;
        }
        for (const QString &serialNumber : batch.serialNumberLost) {
            // A unit missing from the batch's index list has no SKU of its own.
            const std::optional<QString> sku = batch.unitSkuCode(suffix, serialNumber);
            if (!sku) {
                posDebug(lcLostStock).noquote() << "No position for" << serialNumber << "in batch" << batch.id;
                continue;
            }
            // The row's id and its key in m_rows must be the same text, so the upper-case form is
            // made once and used for both. entry() and isSerialRow() would find nothing if the two
            // differed.
            const QString upper = sku->toUpper();
            rows.append(buildDataGridRow(batch, serialNumber, upper));
            m_rows.insert(upper, Held{index, serialNumber});
        }
    }
    return rows;
}

// Goes from the row's id to its record in m_rows and from there to the batch. The result shares
// the batch by pointer, so it stays usable after this source has been replaced.
LostStockSelectionEntry ProductBatchLostStockDataGridSource::entry(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const QString &sku = this->row(row).id;
    const auto found = m_rows.constFind(sku);
    if (found == m_rows.constEnd())
        return {};
    return {sku, found->serialNumber, m_batches.at(found->batch)};
}

// An empty serial number counts as none, as it does in buildDataGridRow() and moveToFound(). The
// three must agree, or a row could be ticked as a serial number yet open the dialog meant for a
// batch.
bool ProductBatchLostStockDataGridSource::isSerialRow(int row) const
{
    if (row < 0 || row >= rowCount())
        return false;
    const auto found = m_rows.constFind(this->row(row).id);
    return found != m_rows.constEnd() && found->serialNumber && !found->serialNumber->isEmpty();
}

// Reads the live selection, so there is no second copy of the ticks to keep in step. Until
// attach() has set the selection model, each row reads as unticked.
bool ProductBatchLostStockDataGridSource::isTicked(int row) const
{
    return m_selection && m_selection->isRowSelected(row, QModelIndex());
}

QVariant ProductBatchLostStockDataGridSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == lostTickColumn && role == Qt::DecorationRole)
        return tickHeadingIcon(m_anyTicked);
    if (orientation == Qt::Horizontal && section == lostImageColumn && role == Qt::DecorationRole)
        return QIcon();
    return PagedGridSource::headerData(section, orientation, role);
}

Qt::ItemFlags ProductBatchLostStockDataGridSource::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // These cells are selectable so that a row selection can span them, but they are not
    // user-checkable: the tick box is just a picture of the row's selection, and a click on it
    // changes the selection, not the data.
    if (index.column() == lostTickColumn || index.column() == lostImageColumn ||
        index.column() == lostMoveToFoundColumn)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return PagedGridSource::flags(index) | Qt::ItemIsSelectable;
}

QVariant ProductBatchLostStockDataGridSource::cellData(int row, int column, int role) const
{
    switch (column) {
    case lostTickColumn:
        if (role == Qt::CheckStateRole)
            return isTicked(row) ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole)
            return QString();
        break;
    // The batch is looked up by the row's id, since a row's number is not its batch's index: one
    // batch with several serial numbers fills several rows. A cell without an address is not
    // clickable, in line with activate(), which opens nothing for it.
    case lostImageColumn: {
        const auto found = m_rows.constFind(this->row(row).id);
        const QString address =
            found == m_rows.constEnd() ? QString() : m_batches.at(found->batch)->image.value_or(QString());
        if (role == Qt::DecorationRole)
            return cellPicture(address, kPictureSide);
        if (role == ClickableRole)
            return !address.isEmpty();
        if (role == Qt::DisplayRole)
            return QString();
        break;
    }
    case lostMoveToFoundColumn:
        if (role == ButtonRole)
            return true;
        break;
    default:
        break;
    }
    return PagedGridSource::cellData(row, column, role);
}

void ProductBatchLostStockDataGridSource::activate(int row, const QString &key)
{
    // An unknown row gives an empty entry, whose batch() is a blank batch, so the checks below can
    // read it without testing for null first.
    const LostStockSelectionEntry picked = entry(row);
    // The class is named because a Qt model's own parent(index) hides QObject's parent(). Without
    // a widget as parent, the viewer opens with no window above it.
    auto *view = qobject_cast<QWidget *>(QObject::parent());
    if (key == QLatin1String("image")) {
        if (picked.batch().image && !picked.batch().image->isEmpty())
            PictureViewer::open(*picked.batch().image, view ? view->window() : nullptr);
        return;
    }
    if (key == QLatin1String("moveToFound") && !picked.sku.isEmpty())
        moveToFound(picked);
}

// Asks for the marking in one of two dialogs, waits for it, then refreshes the list. The entry is
// taken by value because the coroutine outlives the call in activate() and must keep the batch
// alive during the wait.
QCoro::Task<void> ProductBatchLostStockDataGridSource::moveToFound(LostStockSelectionEntry picked)
{
    // Marking found is an administrator's task: a till linked to this computer is refused.
    if (m_context->session && m_context->session->terminal()) {
        toast(QStringLiteral("Please login from admin panel to mark as found !"));
        co_return;
    }
    auto *view = qobject_cast<QWidget *>(QObject::parent());
    QWidget *over = view ? view->window() : nullptr;
    // The refresh replaces this source: it is copied first.
    const std::function<void()> refresh = m_refresh;
    try {
        QDialog *dialog = nullptr;
        if (!picked.serialNumber || picked.serialNumber->isEmpty()) {
            dialog = new MarkAsFoundForSNDisabledProductAlertDialog(picked.batch(), over);
        } else {
            // Filled once the question is made, a few steps below. The handlers share this holder,
            // so they see the dialog when pressed although it did not exist when they were
            // created.
            auto holder = std::make_shared<QPointer<MarkSerialQuestion>>();
            const ProductBatchModel batch = picked.batch();
            const QString serialNumber = *picked.serialNumber;
            CustomAlertDialogButtons buttons{
                std::make_shared<AlertDialogCustomButton>(
                    QStringLiteral("Mark as Found"),
                    [holder, batch, serialNumber] { markOneSerial(holder, batch.id, serialNumber); }, QIcon(),
                    getPrimaryColor()),
                std::make_shared<CancelAlertDialogButton>([holder] {
                    if (*holder && !(*holder)->isBusy())
                        (*holder)->closeWithoutValue();
                }),
            };
            auto *question = new MarkSerialQuestion(
                std::move(buttons),
                QStringLiteral("Are you sure you want to mark ") + picked.sku + QStringLiteral(" as found ?"),
                QStringLiteral("Please choose an option !"), nullptr, getPrimaryColor(), QIcon(), {}, false, over);
            question->setObjectName(QStringLiteral("markSerialAsFoundQuestion"));
            *holder = question;
            dialog = question;
        }
        // The dialog can be deleted during the wait, which leaves the raw pointer dangling, so the
        // guarded one is used afterwards. This source may be gone by then too: the steps after the
        // wait keep to local variables and must not read members.
        QPointer<QDialog> guarded(dialog);
        // Gone with its screen: nothing is left to refresh.
        if (!co_await openDialogAndWait(dialog))
            co_return;
        if (guarded)
            guarded->deleteLater();
    } catch (const std::exception &error) {
        handleError(error);
    }
    if (refresh)
        refresh();
}

// Must use the same search and store as the request for page 0 in build(), or later pages would
// continue a different list.
QCoro::Task<ApiResponse> ProductBatchLostStockDataGridSource::fetchPage(int page)
{
    return api::getProductBatchLostStock(page, m_query.query, m_query.searchField, m_query.store.id);
}

PagedGridSource::Page ProductBatchLostStockDataGridSource::readPage(const JsonValue &data)
{
    QList<ProductBatchModel> kept;
    // Each id is noted as soon as it is met, so a repeat within one page is dropped as well as one
    // from an earlier page. A page made up of repeats adds no rows but still passes on its next
    // page number.
    for (ProductBatchModel &batch : ProductBatchModel::listFromPage(data.get())) {
        if (m_seenBatchIds.contains(batch.id)) {
            posDebug(lcLostStock).noquote() << "Repeating Id : " + batch.id;
            continue;
        }
        m_seenBatchIds.insert(batch.id);
        kept.append(std::move(batch));
    }
    Page page;
    page.nextPage = read::required<int>(data.get(), "page");
    page.rows = buildPaginatedDataGridRows(kept);
    return page;
}

// ---- ticks ----

LostStockSelectionModel::LostStockSelectionModel(ProductBatchLostStockDataGridSource *source, QObject *parent)
    : QItemSelectionModel(source, parent)
    , m_source(source)
{
}

// Looks at the rows a change would newly tick and, if one of them is not a serial row, returns
// before the base class is called, so none of the change is applied. Selecting rows 3 to 5 where
// row 4 is a batch row ticks none of the three.
void LostStockSelectionModel::select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command)
{
    // A press on a button or picture is dropped here, but a command that clears still goes
    // through, so that a reset of the selection is not lost.
    if (m_ignoring && !(command & QItemSelectionModel::Clear))
        return;
    if (command & (QItemSelectionModel::Select | QItemSelectionModel::Toggle)) {
        // A selection can hold several ranges that cover the same row in different columns; the
        // set makes each row count once.
        QSet<int> rows;
        for (const QItemSelectionRange &range : selection) {
            for (int r = range.top(); r <= range.bottom(); ++r)
                rows.insert(r);
        }
        const bool clearing = command & QItemSelectionModel::Clear;
        for (const int r : std::as_const(rows)) {
            // Toggling ticks a row that is not ticked now. With Clear the old ticks are about to
            // go, so a row already ticked counts as ticked anew; without it such a row is no
            // change and is not checked.
            const bool added = (command & QItemSelectionModel::Toggle) ? !isRowSelected(r, QModelIndex())
                                                                       : clearing || !isRowSelected(r, QModelIndex());
            if (added && !m_source->isSerialRow(r)) {
                if (!m_refusalShown)
                    toast(QStringLiteral("Please mark this item as found individually !"));
                // Remembered during a drag alone. A refusal from the keyboard leaves the flag
                // false, so the next one shows its toast again.
                m_refusalShown = m_dragging;
                return;
            }
        }
    }
    QItemSelectionModel::select(selection, command);
}

void LostStockSelectionModel::setDragging(bool dragging)
{
    m_dragging = dragging;
    m_refusalShown = false;
}

// ---- grid place ----

ProductBatchLostStockDataGridScreen::ProductBatchLostStockDataGridScreen(const ScreenContext &context, QWidget *parent)
    : PagedGridHolder(parent)
    , m_context(&context)
{
    setObjectName(QStringLiteral("lostStockDataGrid"));
    setEmptyText(QStringLiteral("No items found in lost !"));
    connect(this, &PagedGridHolder::settled, this, &ProductBatchLostStockDataGridScreen::attach);
}

// The callback is stored before the load starts, so it is there when attach() connects the ticks.
// The loading functions hold copies of the query and of refresh, not this widget.
void ProductBatchLostStockDataGridScreen::build(const LostStockQuery &query, std::function<void()> refresh,
                                                SelectRows selectRows, LostStockCheckboxCounterBloc *counter)
{
    m_selectRows = std::move(selectRows);
    const ScreenContext *context = m_context;
    load([query] { return api::getProductBatchLostStock(0, query.query, query.searchField, query.store.id); },
         [context, refresh, query, counter](const JsonValue &data) -> PagedGridSource * {
             QList<ProductBatchModel> batches = ProductBatchModel::listFromPage(data.get());
             // No source is made for an empty first page; attach() then finds none and leaves.
             if (batches.isEmpty())
                 return nullptr;
             return new ProductBatchLostStockDataGridSource(*context, refresh, std::move(batches), query, counter);
         });
}

ProductBatchLostStockDataGridSource *ProductBatchLostStockDataGridScreen::source() const
{
    return grid() ? qobject_cast<ProductBatchLostStockDataGridSource *>(grid()->source()) : nullptr;
}

LostStockSelectionModel *ProductBatchLostStockDataGridScreen::selection() const
{
    return grid() ? qobject_cast<LostStockSelectionModel *>(grid()->table()->selectionModel()) : nullptr;
}

// Runs when a load has settled, because the table and its source exist only from then on. It works
// on the grid of that load, so a new build sets up its table afresh.
void ProductBatchLostStockDataGridScreen::attach()
{
    ProductBatchLostStockDataGridSource *source = this->source();
    if (!source)
        return;
    PagedGridTable *table = grid()->table();
    // High enough for the pictures of 56 pixels, with 14 to spare.
    table->verticalHeader()->setDefaultSectionSize(70);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // In this mode a plain click toggles a row and keeps the others, so ticking several needs no
    // modifier key.
    table->setSelectionMode(QAbstractItemView::MultiSelection);
    QItemSelectionModel *old = table->selectionModel();
    auto *selection = new LostStockSelectionModel(source, table);
    table->setSelectionModel(selection);
    // Setting a new selection model does not delete the one it replaces. It goes after the swap,
    // once the table no longer uses it.
    delete old;
    source->setSelectionModel(selection);
    table->viewport()->installEventFilter(this);
    QPointer<ProductBatchLostStockDataGridSource> guarded(source);
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            [this, guarded](const QItemSelection &selected, const QItemSelection &deselected) {
                if (!guarded)
                    return;
                // Newly ticked rows are passed as whole entries, since the receiver has to keep
                // their serial number and batch, while for unticked ones the SKU is enough to find
                // them.
                QList<LostStockSelectionEntry> ticked;
                QStringList unticked;
                QSet<int> seen;
                for (const QItemSelectionRange &range : selected) {
                    for (int r = range.top(); r <= range.bottom(); ++r) {
                        if (!seen.contains(r)) {
                            seen.insert(r);
                            ticked.append(guarded->entry(r));
                        }
                    }
                }
                seen.clear();
                for (const QItemSelectionRange &range : deselected) {
                    for (int r = range.top(); r <= range.bottom(); ++r) {
                        if (!seen.contains(r)) {
                            seen.insert(r);
                            unticked.append(guarded->row(r).id);
                        }
                    }
                }
                // The tick boxes are drawn from the selection, of which the model's data knows
                // nothing, so the whole tick column is announced as changed. The check avoids an
                // invalid index when there are no rows.
                const int last = guarded->rowCount() - 1;
                if (last >= 0)
                    emit guarded->dataChanged(guarded->index(0, lostTickColumn), guarded->index(last, lostTickColumn));
                // Read at the time of the change, so a callback given later through
                // setSelectRows() takes effect without connecting again.
                if (m_selectRows)
                    m_selectRows(ticked, unticked);
            });
    QHeaderView *header = table->horizontalHeader();
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        if (section == lostTickColumn)
            toggleAll();
    });
}

void ProductBatchLostStockDataGridScreen::toggleAll()
{
    ProductBatchLostStockDataGridSource *source = this->source();
    LostStockSelectionModel *selection = this->selection();
    if (!source || !selection)
        return;
    // A single ticked row is enough to make the heading untick; ticking the rest takes a second
    // click.
    if (selection->hasSelection()) {
        selection->clearSelection();
        return;
    }
    // Runs of serial rows go in as one range each.
    QItemSelection serialRows;
    const int columns = source->columnCount();
    int start = -1;
    // Goes one step past the last row so that a run reaching the end is closed too. With rows 0,
    // 1, 3 and 4 serial and row 2 a batch, the ranges are 0 to 1, added at r = 2, and 3 to 4,
    // added at r = 5. Batch rows stay out, since one of them would make select() refuse the lot.
    for (int r = 0; r <= source->rowCount(); ++r) {
        const bool serial = r < source->rowCount() && source->isSerialRow(r);
        if (serial && start < 0)
            start = r;
        if (!serial && start >= 0) {
            serialRows.append(QItemSelectionRange(source->index(start, 0), source->index(r - 1, columns - 1)));
            start = -1;
        }
    }
    if (!serialRows.isEmpty())
        selection->select(serialRows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Sees a press before the table does, so the selection model already knows whether to ignore it
// when the table turns it into a selection. The event is then passed on, as the cell's own action
// still needs it.
bool ProductBatchLostStockDataGridScreen::eventFilter(QObject *watched, QEvent *event)
{
    LostStockSelectionModel *selection = this->selection();
    const bool onGrid = selection && grid() && watched == grid()->table()->viewport();
    if (onGrid && event->type() == QEvent::MouseButtonRelease)
        selection->setDragging(false);
    if (onGrid && event->type() == QEvent::MouseButtonPress) {
        selection->setDragging(true);
        const auto *press = static_cast<QMouseEvent *>(event);
        const QModelIndex index = grid()->table()->indexAt(press->position().toPoint());
        const bool cellAction =
            index.isValid() && (index.column() == lostMoveToFoundColumn || index.column() == lostImageColumn);
        selection->setIgnoring(cellAction);
        if (cellAction) {
            QPointer<LostStockSelectionModel> guarded(selection);
            // The zero timer fires once control is back in the event loop, after the table has
            // dealt with this press. Without it the ignoring would last until the next press and
            // swallow ticks made by keyboard or by the heading.
            QTimer::singleShot(0, selection, [guarded] {
                if (guarded)
                    guarded->setIgnoring(false);
            });
        }
    }
    return PagedGridHolder::eventFilter(watched, event);
}

} // namespace pos
