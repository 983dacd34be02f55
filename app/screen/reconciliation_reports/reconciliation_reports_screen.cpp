/*
 * Shows a store's stock-take tasks as a filter bar over a paged grid. A change to a filter is
 * written into m_filters and ends in rebuild(), which hands the whole set to the grid holder. The
 * holder requests page 0 and, if it has tasks, creates a source with its own copy of the filters,
 * which then fetches the later pages with them. First and later pages are turned into cells by the
 * same row builder, whose order has to match the column list and the coloured column numbers.
 */
#include "screen/reconciliation_reports/reconciliation_reports_screen.h"

#include "model/json_read.h"
#include "util/api/stock_api.h"
#include "util/clock.h"
#include "util/date_presets.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/line_icons.h"
#include "widget/controls/period_choice.h"
#include "widget/reconciliation/stock_take_period.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "model/json.h"

namespace pos {

namespace {

// These values go through QColor's QRgb constructor, which ignores the leading alpha byte and
// gives an opaque colour.
const QColor kRed{0xFFF44336u};
const QColor kGreen{0xFF4CAF50u};
const QColor kOrange{0xFFFF9800u};
const QColor kPink{0xFFE91E63u};
const QColor kCyan{0xFF00BCD4u};
const QColor kBlue{0xFF2196F3u};

// Zero-based positions in gridColumns(): "Action" is the fourth column, so 3. Inserting or moving
// a column means changing these numbers too, or the colours land on other cells.
enum Column { actionColumn = 3, statusBeforeColumn = 11, statusAfterColumn = 12 };

// The filters hold their bounds as epoch milliseconds; they become local date-times only when a
// request is made.
QDateTime local(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

QList<ReconciliationTaskModel> readTasks(const JsonValue &data)
{
    return ReconciliationTasksModel::fromJson(data.get()).reconciliationTasks;
}

} // namespace

ReconciliationReportsDataGridSource::ReconciliationReportsDataGridSource(ReconciliationReportFilters filters,
                                                                         QList<ReconciliationTaskModel> firstPage,
                                                                         QObject *parent)
    : KeyedPagedGridSource<ReconciliationTaskModel>(gridColumns(), parent)
    , m_filters(std::move(filters))
{
    // The rows have to be built before the next line moves the tasks out of firstPage.
    QList<GridRow> rows = buildPaginatedDataGridRows(firstPage);
    keep(std::move(firstPage));
    setFirstPage(std::move(rows));
}

QList<GridColumn> ReconciliationReportsDataGridSource::gridColumns()
{
    auto at = [](const char *key, const char *title, int minimum = 160) {
        return GridColumn{QString::fromLatin1(key), QString::fromLatin1(title), minimum};
    };
    return {
        at("date", "Date"),
        at("time", "Time"),
        at("reconciliationId", "Reconciliation ID"),
        at("action", "Action"),
        at("product", "Product"),
        at("sku", "SKU"),
        at("serialNumber", "IMEI / SN"),
        at("newSku", "New SKU"),
        at("quantityBeforeAction", "Quantity Before Action", 180),
        at("quantityAffectedDuringAction", "Quantity Affected", 180),
        at("quantityAfterAction", "Quantity After Action", 180),
        at("productStatusBeforeAction", "Product Status Before Action", 240),
        at("productStatusAfterAction", "Product Status After Action", 240),
        at("staffInCharge", "Staff in Charge", 240),
    };
}

// The comparison is exact and case-sensitive, which works because the row builder upper-cases the
// action and both statuses. "Lost" would miss its orange and fall through to the final green.
QColor ReconciliationReportsDataGridSource::getColorForStatus(const QString &text)
{
    if (text == QLatin1String("MOVED TO FOUND"))
        return kGreen;
    if (text == QLatin1String("MARK AS LOST"))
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
    return kGreen;
}

QList<GridRow>
ReconciliationReportsDataGridSource::buildPaginatedDataGridRows(const QList<ReconciliationTaskModel> &tasks)
{
    QList<GridRow> rows;
    rows.reserve(tasks.size());
    for (const ReconciliationTaskModel &t : tasks) {
        GridRow row;
        row.id = t.id;
        // Cells are matched to gridColumns() by position, so both lists must change together. A
        // missing serial number or new SKU still adds an empty cell, which keeps the later ones in
        // place. The last cell joins name and role: "Ann" with role "manager" gives "Ann
        // (MANAGER)".
        row.cells << longDateText(t.createdOn) << shortTimeText(t.createdOn) << QString::number(t.reconciliationId)
                  << t.action.toUpper() << t.name << t.sku.toUpper() << t.serialNumber.value_or(QString())
                  << t.newSku.value_or(QString()) << QString::number(t.quantityBeforeAction)
                  << QString::number(t.quantityAffectedDuringAction) << QString::number(t.quantityAfterAction)
                  << t.productStatusBeforeAction.toUpper() << t.productStatusAfterAction.toUpper()
                  << t.staffData.name + QStringLiteral(" (") + t.staffData.role.toUpper() + QStringLiteral(")");
        rows.append(std::move(row));
    }
    return rows;
}

QVariant ReconciliationReportsDataGridSource::cellData(int row, int column, int role) const
{
    // The colour is worked out from the cell's own display text, fetched through the base class,
    // so it follows whatever the row holds. Other roles and columns go to the base unchanged.
    if (role == Qt::ForegroundRole &&
        (column == actionColumn || column == statusBeforeColumn || column == statusAfterColumn))
        return getColorForStatus(PagedGridSource::cellData(row, column, Qt::DisplayRole).toString());
    return PagedGridSource::cellData(row, column, role);
}

QCoro::Task<ApiResponse> ReconciliationReportsDataGridSource::fetchPage(int page)
{
    // These are the filters the first page was loaded with, not the screen's current ones, so
    // pages of two different searches can't mix in one grid.
    const ReconciliationReportFilters &f = m_filters;
    return api::getReconciliationTasks(local(f.from), page, f.query, f.searchField, f.store, local(f.to), f.type);
}

PagedGridSource::Page ReconciliationReportsDataGridSource::readPage(const JsonValue &data)
{
    QList<ReconciliationTaskModel> tasks = readTasks(data);
    Page page;
    // The following page number is taken from the reply's "page" field, not counted up from the
    // page just requested.
    page.nextPage = read::required<int>(data.get(), "page");
    page.rows = buildPaginatedDataGridRows(tasks);
    keep(std::move(tasks));
    return page;
}

ReconciliationReportsDataGridScreen::ReconciliationReportsDataGridScreen(QWidget *parent)
    : PagedGridHolder(parent)
{
    setObjectName(QStringLiteral("reconciliationReportsGrid"));
}

void ReconciliationReportsDataGridScreen::build(const ReconciliationReportFilters &filters)
{
    // Both callbacks capture the filters by value, so the request and the source built from its
    // reply use the same set even if the user edits the bar meanwhile.
    load(
        [filters] {
            return api::getReconciliationTasks(local(filters.from), 0, filters.query, filters.searchField,
                                               filters.store, local(filters.to), filters.type);
        },
        [filters](const JsonValue &data) -> PagedGridSource * {
            QList<ReconciliationTaskModel> tasks = readTasks(data);
            // An empty first page gives no source at all, so source() can't be relied on to be
            // non-null after a load.
            if (tasks.isEmpty())
                return nullptr;
            return new ReconciliationReportsDataGridSource(filters, std::move(tasks));
        });
}

ReconciliationReportsDataGridSource *ReconciliationReportsDataGridScreen::source() const
{
    // Null while there is no grid, and also when the grid's source is of another type.
    return grid() ? qobject_cast<ReconciliationReportsDataGridSource *>(grid()->source()) : nullptr;
}

ReconciliationReportsScreen::ReconciliationReportsScreen(StoreModel store, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ReconciliationReportsScreen"));
    m_filters.store = std::move(store);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    m_header = new QLabel(bar);
    m_header->setObjectName(QStringLiteral("displayDate"));
    QFont font = m_header->font();
    font.setBold(true);
    font.setPixelSize(18);
    m_header->setFont(font);
    m_header->setAlignment(Qt::AlignCenter);
    row->addWidget(m_header, 1);

    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("reportSearch"));
    m_search->setFixedHeight(40);
    m_search->addAction(lineIcon(LineIcon::search, QColor(0x61, 0x61, 0x61)), QLineEdit::TrailingPosition);
    // textChanged fires on every edit, by typing or by code, so each keystroke starts a new load.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filters.query = text;
        rebuild();
    });
    row->addWidget(m_search);
    // The first text of each pair is what the user sees; the second is the item data, which is
    // sent as the search field.
    m_fieldBox = makeChoiceBox(QStringLiteral("searchFieldBox"),
                               {{QStringLiteral("Reconciliation ID"), QStringLiteral("reconciliationId")},
                                {QStringLiteral("Product"), QStringLiteral("product")}},
                               m_filters.searchField);
    // activated is emitted only for a user's choice, not for setCurrentIndex(), so the code can
    // bring the box into line without starting another load.
    connect(m_fieldBox, &QComboBox::activated, this,
            [this](int index) { chooseSearchField(m_fieldBox->itemData(index).toString()); });
    row->addWidget(new DropDownWidget(m_fieldBox));
    auto *calendar = new QLabel(bar);
    calendar->setPixmap(lineIcon(LineIcon::calendar, QColor(0x42, 0x42, 0x42)).pixmap(20, 20));
    row->addWidget(calendar);

    m_period = makeStockTakePeriodChoice(this);
    connect(m_period, &PeriodChoice::changed, this, [this] {
        takePeriod();
        rebuild();
    });
    row->addWidget(new DropDownWidget(m_period->box()));

    m_actionBox = new QComboBox;
    m_actionBox->setObjectName(QStringLiteral("actionBox"));
    const QStringList actions{QStringLiteral("All"), QStringLiteral("MOVED TO FOUND"), QStringLiteral("MARK AS LOST")};
    // The item data is the action code that _getReconciliationStatus() translates: "MARK AS LOST"
    // is entry 2 and is requested as "mark as lost".
    for (int i = 0; i < actions.size(); ++i)
        m_actionBox->addItem(actions.at(i), i);
    connect(m_actionBox, &QComboBox::activated, this,
            [this](int index) { chooseAction(m_actionBox->itemData(index).toInt()); });
    row->addWidget(new DropDownWidget(m_actionBox));
    column->addWidget(bar);

    m_grid = new ReconciliationReportsDataGridScreen(this);
    column->addWidget(m_grid, 1);
    // Must come before rebuild(), as the range is 0 to 0 until the period is read. Both stay at
    // the end because rebuild() uses the header, search field, action box and grid.
    takePeriod();
    rebuild();
}

QComboBox *ReconciliationReportsScreen::presetBox() const
{
    return m_period->box();
}

// A new entry in the action box needs its own case here, or it would load the unfiltered list.
QString ReconciliationReportsScreen::_getReconciliationStatus(int action)
{
    switch (action) {
    case 1:
        return QStringLiteral("moved to found");
    case 2:
        return QStringLiteral("mark as lost");
    default:
        return QStringLiteral("all");
    }
}

QString ReconciliationReportsScreen::_displayDate() const
{
    return datePeriodLabel(m_preset, {m_filters.from, m_filters.to});
}

// Preset and range are taken together, so the header text and the requested dates describe the
// same period.
void ReconciliationReportsScreen::takePeriod()
{
    m_preset = m_period->preset();
    const DateRange range = stockTakePeriod(*m_period);
    m_filters.from = range.from;
    m_filters.to = range.to;
}

void ReconciliationReportsScreen::rebuild()
{
    m_filters.type = _getReconciliationStatus(m_action);
    m_header->setText(_displayDate());
    // Brings the box into line when the action was set through chooseAction(). A code without an
    // entry gives -1, which leaves the box with nothing selected.
    const int index = m_actionBox->findData(m_action);
    if (m_actionBox->currentIndex() != index)
        m_actionBox->setCurrentIndex(index);
    // A fifth of the window's width but at least 120: a window of 1000 gives 200, one of 500 gives
    // 120 instead of 100.
    m_search->setFixedWidth(qMax(120, window()->width() / 5));
    m_grid->build(m_filters);
}

// Touches only the period control; the filters and the grid follow when that control emits
// changed.
void ReconciliationReportsScreen::choosePreset(int preset)
{
    m_period->choose(preset);
}

void ReconciliationReportsScreen::chooseCustomRange(QDate first, QDate last)
{
    m_period->chooseCustomRange(first, last);
}

void ReconciliationReportsScreen::chooseAction(int action)
{
    m_action = action;
    rebuild();
}

void ReconciliationReportsScreen::chooseSearchField(const QString &field)
{
    // Item data that is missing turns into an empty string, so the current field is kept and
    // nothing is reloaded.
    if (field.isEmpty())
        return;
    m_filters.searchField = field;
    const int index = m_fieldBox->findData(field);
    if (m_fieldBox->currentIndex() != index)
        m_fieldBox->setCurrentIndex(index);
    rebuild();
}

} // namespace pos
