/*
 * Turns jobs into grid rows in two steps: takeIn files each new job under its id and prepares its
 * lower-cased search text, then rowsPassing picks the places whose text holds the filter and
 * builds a row on first use. Both share m_filtered, in which a place is an index; m_filteredAt
 * leads from an id to its place and m_jobs holds the record. Places must therefore come from
 * takeIn on the same object. Cell text is stored in the row, while the look of the two card
 * columns is worked out each time cellData is asked.
 */
#include "widget/job/job_grid_source.h"

#include "print/job_documents.h"
#include "util/money.h"
#include "util/person_name.h"
#include "widget/job/job_rules.h"

#include <QColor>
#include <QFont>
#include <QStringMatcher>

namespace pos {

namespace {

struct ColumnTitle
{
    const char *key;
    const char *title;
    bool widget;
};

// The flag marks action and print as widget cells; buildRow has no branch for these two keys and
// leaves their text empty.
constexpr ColumnTitle kColumns[] = {
    {"date", "Booking Date", false}, {"dueIn", "Due In", false},
    {"id", "Job ID", false},         {"job", "Task", false},
    {"client", "Client", false},     {"phone", "Phone", false},
    {"location", "Location", false}, {"status", "Status", false},
    {"quote", "Quote", false},       {"paymentStatus", "Payment Status", false},
    {"action", "Action", true},      {"print", "Print", true},
    {"time", "Time", false},         {"reference", "Reference", false},
};

} // namespace

GridColumn JobGridSource::column(const QString &key)
{
    for (const ColumnTitle &c : kColumns) {
        if (key == QLatin1String(c.key)) {
            GridColumn column{key, QString::fromUtf8(c.title)};
            column.minimumWidth = 110;
            column.widgetCells = c.widget;
            return column;
        }
    }
    // An unlisted key still gives a column, headed by the key itself and with GridColumn's own
    // defaults for the rest.
    return GridColumn{key, key};
}

static QList<GridColumn> columnsOf(const QStringList &keys)
{
    QList<GridColumn> columns;
    for (const QString &key : keys)
        columns.append(JobGridSource::column(key));
    return columns;
}

// The base class is initialised first, so columnsOf reads the keys before the move into m_keys
// empties them.
JobGridSource::JobGridSource(QStringList keys, StoreModel store, qint64 nowMs, QObject *parent)
    : PagedGridSource(columnsOf(keys), parent)
    , m_keys(std::move(keys))
    , m_store(std::move(store))
    , m_nowMs(nowMs)
{
}

QList<GridRow> JobGridSource::buildPaginatedDataGridRows(const QList<JobModel> &jobs, const QString &filterText)
{
    return rowsPassing(takeIn(jobs), filterText);
}

QList<qsizetype> JobGridSource::takeIn(const QList<JobModel> &jobs)
{
    QList<qsizetype> places;
    places.reserve(jobs.size());
    for (const JobModel &job : jobs) {
        // The first record of an id is the one its row shows.
        auto at = m_filteredAt.constFind(job.id);
        if (at == m_filteredAt.constEnd()) {
            m_jobs.insert(job.id, job);
            // The size before the append is the index the new entry gets: with three entries held,
            // the next job is put at place 3. The append below must stay paired with this insert.
            at = m_filteredAt.insert(job.id, m_filtered.size());
            m_filtered.append({job.id, jobSearchText(job).toLower(), std::nullopt});
        }
        places.append(*at);
    }
    return places;
}

QList<GridRow> JobGridSource::rowsPassing(const QList<qsizetype> &places, const QString &filterText)
{
    const QString wanted = filterText.toLower();
    const QStringMatcher matcher(wanted);
    QList<GridRow> rows;
    rows.reserve(places.size());
    for (const qsizetype place : places) {
        // Held by reference so that the row built below stays in m_filtered for the next filter.
        // buildRow is const and does not touch the list, which keeps the reference valid.
        Filtered &filtered = m_filtered[place];
        // Both sides are lower-cased, so a case-sensitive matcher is enough. An empty filter lets
        // every place through.
        if (!wanted.isEmpty() && matcher.indexIn(filtered.search) < 0)
            continue;
        if (!filtered.row)
            filtered.row = buildRow(m_jobs.value(filtered.id));
        rows.append(*filtered.row);
    }
    return rows;
}

GridRow JobGridSource::buildRow(const JobModel &job) const
{
    GridRow row;
    row.id = job.id;
    row.cells.reserve(m_keys.size());
    for (const QString &key : m_keys) {
        QString cell;
        if (key == QLatin1String("date"))
            cell = jobDateText(job.createdOn);
        else if (key == QLatin1String("dueIn"))
            cell = jobDueInGridText(job, m_nowMs);
        else if (key == QLatin1String("id"))
            cell = job.jobId ? QString::number(*job.jobId) : QString();
        else if (key == QLatin1String("job"))
            cell = job.job;
        else if (key == QLatin1String("client"))
            cell = job.customerData
                       ? personName(job.customerData->name, job.customerData->firstName, job.customerData->lastName)
                       : QString();
        else if (key == QLatin1String("phone"))
            cell = job.customerData ? job.customerData->phone : QString();
        else if (key == QLatin1String("location"))
            cell = jobLocationText(job.location.value_or(QString()));
        else if (key == QLatin1String("status"))
            cell = decodeJobStatus(job.status.value_or(QString()));
        else if (key == QLatin1String("quote"))
            cell = moneyWithSymbol(m_store.currencySymbol, job.estimatedCostForService, m_store.decimal);
        else if (key == QLatin1String("paymentStatus"))
            cell = jobPaymentCard(job).text;
        else if (key == QLatin1String("time"))
            cell = jobTimeText(job.createdOn);
        else if (key == QLatin1String("reference"))
            cell = job.id;
        // Appended even when no branch matched, so that cell n belongs to m_keys[n], the pairing
        // cellData relies on.
        row.cells.append(cell);
    }
    return row;
}

// The pointer leads into m_jobs, so use it before the next takeIn, whose insert may move the
// records. A row out of range gives null.
const JobModel *JobGridSource::job(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    // The parameter hides the inherited row(), hence the qualified call.
    const auto found = m_jobs.constFind(PagedGridSource::row(row).id);
    return found == m_jobs.constEnd() ? nullptr : &*found;
}

QVariant JobGridSource::cellData(int row, int column, int role) const
{
    const QString &key = m_keys.at(column);
    const bool card = key == QLatin1String("dueIn") || key == QLatin1String("paymentStatus");
    // The two card columns differ from the base only in these four roles; their text still comes
    // from the stored row.
    if (!card || (role != Qt::BackgroundRole && role != Qt::ForegroundRole && role != Qt::FontRole &&
                  role != Qt::TextAlignmentRole))
        return PagedGridSource::cellData(row, column, role);
    const JobModel *shown = job(row);
    if (!shown)
        return PagedGridSource::cellData(row, column, role);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    if (role == Qt::FontRole) {
        QFont font;
        font.setBold(key == QLatin1String("dueIn"));
        return font;
    }
    const bool background = role == Qt::BackgroundRole;
    // Counts from the same m_nowMs as the cell's text, so colour and day count agree however long
    // the grid stays open.
    if (key == QLatin1String("dueIn"))
        return getJobETAColor(*shown, background, m_nowMs);
    const JobPaymentCard payment = jobPaymentCard(*shown);
    return background ? payment.background : payment.foreground;
}

} // namespace pos
