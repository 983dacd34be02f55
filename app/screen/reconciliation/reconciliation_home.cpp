/*
 * Shows the stock-takes of one store as a paged grid under a filter bar. A control on the bar
 * changes m_filters or m_status and ends in rebuild(), which brings the header and status box into
 * line and has the grid place fetch page 0. The reply becomes a row source holding its own copy of
 * the filters, so its later pages answer the same question as the first. Clicking a row's manage
 * button opens the stock-take's working screen, and the callback handed down from rebuild() resets
 * the list once that screen closes.
 */
#include "screen/reconciliation/reconciliation_home.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/json_read.h"
#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "screen/reconciliation/manage_reconciliation.h"
#include "screen/reconciliation/reconciliation_texts.h"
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

// Positions of the grid's columns. The order must stay that of gridColumns() and of the cells in
// buildPaginatedDataGridRows(); otherwise the colour and the buttons land in the wrong column.
// takeStatusColumn is 3, the fourth place in all three.
enum TakeColumn {
    takeDateColumn,
    takeTimeColumn,
    takeIdColumn,
    takeStatusColumn,
    takeNotesColumn,
    takeManageColumn,
    takeCompletionDateColumn,
    takeCompletionTimeColumn
};

QDateTime local(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

QList<ReconciliationModel> readReconciliations(const JsonValue &data)
{
    return ReconciliationsModel::fromJson(data.get()).reconciliations;
}

} // namespace

// ---- row source ----

ReconciliationDataGridDataGridSource::ReconciliationDataGridDataGridSource(ReconciliationListFilters filters,
                                                                           const ScreenContext &context,
                                                                           QList<ReconciliationModel> firstPage,
                                                                           std::function<void()> refresh,
                                                                           QObject *parent)
    : KeyedPagedGridSource<ReconciliationModel>(gridColumns(), parent)
    , m_filters(std::move(filters))
    , m_context(&context)
    , m_refresh(std::move(refresh))
{
    // The rows are built before keep() takes the list by move, since the list cannot be relied on
    // afterwards.
    QList<GridRow> rows = buildPaginatedDataGridRows(firstPage);
    keep(std::move(firstPage));
    setFirstPage(std::move(rows));
}

// Static, because the constructor passes the result to the base class before the object itself
// exists. The keys "notes" and "manage" are the ones activate() compares with, so they must change
// together.
QList<GridColumn> ReconciliationDataGridDataGridSource::gridColumns()
{
    return {
        {QStringLiteral("date"), QStringLiteral("Date of Creation"), 160},
        {QStringLiteral("time"), QStringLiteral("Time of Creation"), 160},
        {QStringLiteral("id"), QStringLiteral("Stock Take ID"), 160},
        {QStringLiteral("status"), QStringLiteral("Status"), 160},
        {QStringLiteral("notes"), QStringLiteral("Notes"), 160},
        {QStringLiteral("manage"), QStringLiteral("Manage / Take Stock"), 160},
        {QStringLiteral("dateOfCompletion"), QStringLiteral("Date of Completion"), 180},
        {QStringLiteral("timeOfCompletion"), QStringLiteral("Time of Completion"), 180},
    };
}

QList<GridRow>
ReconciliationDataGridDataGridSource::buildPaginatedDataGridRows(const QList<ReconciliationModel> &records) const
{
    QList<GridRow> rows;
    rows.reserve(records.size());
    for (const ReconciliationModel &r : records) {
        GridRow row;
        row.id = r.id;
        // Eight cells in column order. A stock-take not yet completed has no completedOn and shows
        // "-" in its last two cells.
        row.cells << longDateText(r.createdOn) << shortTimeText(r.createdOn) << QString::number(r.reconciliationId)
                  << r.status << QStringLiteral("View Notes") << QStringLiteral("Manage")
                  << (r.completedOn ? longDateText(*r.completedOn) : QStringLiteral("-"))
                  << (r.completedOn ? shortTimeText(*r.completedOn) : QStringLiteral("-"));
        rows.append(std::move(row));
    }
    return rows;
}

// Answers the button question and the status colour itself and leaves other roles to the base
// class. The status text is compared exactly, so "COMPLETED" and a status unknown here both come
// out green.
QVariant ReconciliationDataGridDataGridSource::cellData(int row, int column, int role) const
{
    if (role == ButtonRole)
        return column == takeNotesColumn || column == takeManageColumn;
    if (column == takeStatusColumn && role == Qt::ForegroundRole) {
        const QString status = record(row).status;
        return status == QLatin1String("IN PROGRESS") ? reconciliation::kBlue
               : status == QLatin1String("CANCELLED") ? reconciliation::kRed
                                                      : reconciliation::kGreen;
    }
    return PagedGridSource::cellData(row, column, role);
}

void ReconciliationDataGridDataGridSource::activate(int row, const QString &key)
{
    const ReconciliationModel &reconciliation = record(row);
    auto *view = qobject_cast<QWidget *>(QObject::parent());
    if (key == QLatin1String("notes")) {
        reconciliation::openNotesDialog(view ? view->window() : nullptr, reconciliation.notes);
        return;
    }
    // The task is not awaited: it runs on by itself after this method returns, which is why
    // manage() takes its stock-take by value rather than as a reference to the kept record.
    if (key == QLatin1String("manage"))
        manage(reconciliation);
}

// Opens the working screen and stays suspended until openScreen() finishes, then runs the refresh
// callback. After the wait it uses its own locals alone, since the source may have been replaced
// meanwhile. If opening throws, the error goes to handleError() and the list is not reloaded.
QCoro::Task<void> ReconciliationDataGridDataGridSource::manage(ReconciliationModel reconciliation)
{
    QPointer<ReconciliationDataGridDataGridSource> self(this);
    auto *view = qobject_cast<QWidget *>(QObject::parent());
    std::function<void()> refresh = m_refresh;
    try {
        co_await Navigator::openScreen(view,
                                       new ManageReconciliationScreen(reconciliation, m_filters.store, *m_context));
    } catch (const std::exception &error) {
        handleError(error);
        co_return;
    }
    // The list resets and reloads, which replaces this source: the operation was copied first.
    if (refresh)
        refresh();
}

// Asks for a further page with the filters the first page was fetched with; the filter bar may
// have changed since, but m_filters here is a copy.
QCoro::Task<ApiResponse> ReconciliationDataGridDataGridSource::fetchPage(int page)
{
    const ReconciliationListFilters &f = m_filters;
    return api::getReconciliations(local(f.from), page, f.query, f.searchField, f.store, local(f.to), f.type);
}

PagedGridSource::Page ReconciliationDataGridDataGridSource::readPage(const JsonValue &data)
{
    QList<ReconciliationModel> records = readReconciliations(data);
    Page page;
    page.nextPage = read::required<int>(data.get(), "page");
    page.rows = buildPaginatedDataGridRows(records);
    keep(std::move(records));
    return page;
}

// ---- grid place ----

ReconciliationDataGridScreen::ReconciliationDataGridScreen(const ScreenContext &context, QWidget *parent)
    : PagedGridHolder(parent)
    , m_context(&context)
{
    setObjectName(QStringLiteral("reconciliationDataGrid"));
}

// Hands load() two steps: fetching page 0, and turning the reply into a row source. Both capture
// the filters by copy, so a later change on the bar does not alter a request under way.
void ReconciliationDataGridScreen::build(const ReconciliationListFilters &filters, std::function<void()> refresh)
{
    QPointer<ReconciliationDataGridScreen> self(this);
    const ScreenContext *context = m_context;
    load(
        [filters] {
            return api::getReconciliations(local(filters.from), 0, filters.query, filters.searchField, filters.store,
                                           local(filters.to), filters.type);
        },
        [self, filters, context, refresh](const JsonValue &data) -> PagedGridSource * {
            QList<ReconciliationModel> records = readReconciliations(data);
            // No stock-takes, or a grid place already destroyed, yields no source.
            if (records.isEmpty() || !self)
                return nullptr;
            return new ReconciliationDataGridDataGridSource(filters, *context, std::move(records), refresh);
        });
}

ReconciliationDataGridDataGridSource *ReconciliationDataGridScreen::source() const
{
    return grid() ? qobject_cast<ReconciliationDataGridDataGridSource *>(grid()->source()) : nullptr;
}

// ---- list screen ----

ReconciliationHomeScreen::ReconciliationHomeScreen(StoreModel store, const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(&context)
{
    setObjectName(QStringLiteral("ReconciliationHomeScreen"));
    m_filters.store = std::move(store);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("reconciliationFilterBar"));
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
    m_search->setObjectName(QStringLiteral("reconciliationSearch"));
    m_search->setFixedHeight(40);
    m_search->addAction(lineIcon(LineIcon::search, QColor(0x61, 0x61, 0x61)), QLineEdit::TrailingPosition);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filters.query = text;
        rebuild();
    });
    row->addWidget(m_search);

    auto *fieldBox = makeChoiceBox(QStringLiteral("searchFieldBox"),
                                   {{QStringLiteral("Notes"), QStringLiteral("notes")}}, m_filters.searchField);
    connect(fieldBox, &QComboBox::activated, this, [this, fieldBox](int index) {
        const QString field = fieldBox->itemData(index).toString();
        if (field.isEmpty())
            return;
        m_filters.searchField = field;
        rebuild();
    });
    row->addWidget(new DropDownWidget(fieldBox));

    auto *calendar = new QLabel(bar);
    calendar->setObjectName(QStringLiteral("calendarIcon"));
    calendar->setPixmap(lineIcon(LineIcon::calendar, QColor(0x42, 0x42, 0x42)).pixmap(20, 20));
    row->addWidget(calendar);

    m_period = makeStockTakePeriodChoice(this);
    connect(m_period, &PeriodChoice::changed, this, [this] {
        takePeriod();
        rebuild();
    });
    row->addWidget(new DropDownWidget(m_period->box()));

    m_statusBox = new QComboBox;
    m_statusBox->setObjectName(QStringLiteral("statusBox"));
    // A status's place in this list is its item data and so the value of m_status;
    // _getReconciliationStatus() must use the same numbers. "CANCELLED" stands at 2 in both.
    const QStringList statuses{QStringLiteral("All"), QStringLiteral("IN PROGRESS"), QStringLiteral("CANCELLED"),
                               QStringLiteral("COMPLETED")};
    for (int i = 0; i < statuses.size(); ++i)
        m_statusBox->addItem(statuses.at(i), i);
    // activated is sent for a user's choice and not for setCurrentIndex(), so rebuild() can move
    // this box without calling itself again.
    connect(m_statusBox, &QComboBox::activated, this,
            [this](int index) { chooseStatus(m_statusBox->itemData(index).toInt()); });
    row->addWidget(new DropDownWidget(m_statusBox));
    column->addWidget(bar);

    m_grid = new ReconciliationDataGridScreen(*m_context, this);
    column->addWidget(m_grid, 1);
    // Between them these two calls touch the header, the search field, the status box, the period
    // choice and the grid, so they come after all of these exist.
    takePeriod();
    rebuild();
}

QComboBox *ReconciliationHomeScreen::presetBox() const
{
    return m_period->box();
}

QString ReconciliationHomeScreen::_getReconciliationStatus(int status)
{
    switch (status) {
    case 1:
        return QStringLiteral("IN PROGRESS");
    case 2:
        return QStringLiteral("CANCELLED");
    case 3:
        return QStringLiteral("COMPLETED");
    default:
        return QStringLiteral("all");
    }
}

QString ReconciliationHomeScreen::_displayDate() const
{
    return datePeriodLabel(m_preset, {m_filters.from, m_filters.to});
}

// Copies the preset and its range from the period choice. It must run before rebuild() when the
// period changes, because the header and the request read these copies.
void ReconciliationHomeScreen::takePeriod()
{
    m_preset = m_period->preset();
    const DateRange range = stockTakePeriod(*m_period);
    m_filters.from = range.from;
    m_filters.to = range.to;
}

// Brings the bar and the grid in line with m_filters, m_status and m_preset; the controls'
// handlers store their value first and then come here.
void ReconciliationHomeScreen::rebuild()
{
    m_filters.type = _getReconciliationStatus(m_status);
    m_header->setText(_displayDate());
    // A status the box does not have, say 7, gives index -1: the box then shows no choice while
    // the request asks for "all".
    const int index = m_statusBox->findData(m_status);
    if (m_statusBox->currentIndex() != index)
        m_statusBox->setCurrentIndex(index);
    // A fifth of the window's width but at least 120: a window 1280 wide gives 256, one 500 wide
    // gives 100 and so 120.
    m_search->setFixedWidth(qMax(120, window()->width() / 5));
    QPointer<ReconciliationHomeScreen> self(this);
    m_grid->build(m_filters, [self] {
        if (self)
            self->refresh();
    });
}

void ReconciliationHomeScreen::choosePreset(int preset)
{
    m_period->choose(preset);
}

void ReconciliationHomeScreen::chooseCustomRange(QDate first, QDate last)
{
    m_period->chooseCustomRange(first, last);
}

void ReconciliationHomeScreen::chooseStatus(int status)
{
    m_status = status;
    rebuild();
}

void ReconciliationHomeScreen::refresh()
{
    // Status and query are reset first because choosing the preset leads to rebuild(), which reads
    // both.
    m_status = 0;
    m_filters.query.clear();
    // Choosing the preset again computes its period anew and rebuilds.
    m_period->choose(static_cast<int>(DatePreset::allTime));
}

} // namespace pos
