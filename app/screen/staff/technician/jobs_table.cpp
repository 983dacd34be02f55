/*
 * Lists jobs for one status and time range in a grid filled from a single reply. refresh() gives
 * the grid holder two callables: one asks the backend, the other turns the reply into a row
 * source, or into null when there are no jobs. Load-more is switched off in that source, so its
 * page overrides just return empty values. Each row's Manage button is handed a callback to
 * refresh(), which fetches the list again.
 */
#include "screen/staff/technician/jobs_table.h"

#include "model/json.h"
#include "model/json_read.h"
#include "model/json_value.h"
#include "util/api/job_api.h"
#include "util/clock.h"
#include "widget/grid/paged_grid_view.h"
#include "widget/job/manage_service_button.h"

#include <QPointer>
#include <QVBoxLayout>

namespace pos {

// Built once on the first call and shared afterwards, so the returned reference stays valid.
// cellWidget() depends on the "action" key being in this list.
const QStringList &TechnicianJobsSource::columnKeys()
{
    static const QStringList keys = {
        QStringLiteral("date"),     QStringLiteral("dueIn"),  QStringLiteral("id"),
        QStringLiteral("job"),      QStringLiteral("client"), QStringLiteral("phone"),
        QStringLiteral("location"), QStringLiteral("quote"),  QStringLiteral("paymentStatus"),
        QStringLiteral("action"),   QStringLiteral("time"),   QStringLiteral("reference")};
    return keys;
}

TechnicianJobsSource::TechnicianJobsSource(StoreModel store, QString status, StaffModel staff, TerminalModel terminal,
                                           const ScreenContext &context, std::function<void()> refresh, qint64 nowMs,
                                           QObject *parent)
    : JobGridSource(columnKeys(), std::move(store), nowMs, parent)
    , m_status(std::move(status))
    , m_staff(std::move(staff))
    , m_terminal(std::move(terminal))
    , m_context(&context)
    , m_refresh(std::move(refresh))
{
    // The reply is the whole list.
    setLoadMoreEnabled(false);
}

QWidget *TechnicianJobsSource::cellWidget(int row, const QString &key, QWidget *parent)
{
    // A row without a job gives null here, and a column other than "action" gets no widget from
    // this class; the caller receives null in both cases.
    const JobModel *shown = job(row);
    if (!shown || key != QLatin1String("action"))
        return nullptr;
    // A job opened from here is never checked out from its screen.
    return new ManageServiceButton(m_context->router, store(), *shown, m_staff, m_terminal, m_refresh, false, parent);
}

QCoro::Task<ApiResponse> TechnicianJobsSource::fetchPage(int)
{
    // Never asked for: the list has no further pages.
    co_return ApiResponse();
}

PagedGridSource::Page TechnicianJobsSource::readPage(const JsonValue &)
{
    return {};
}

JobsDataGrid::JobsDataGrid(StoreModel store, QString status, StaffModel staff, TerminalModel terminal, qint64 from,
                           qint64 to, const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_status(std::move(status))
    , m_staff(std::move(staff))
    , m_terminal(std::move(terminal))
    , m_from(from)
    , m_to(to)
    , m_context(&context)
{
    setObjectName(QStringLiteral("jobsDataGrid"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_holder = new PagedGridHolder(this);
    m_holder->setMinimumHeight(300);
    column->addWidget(m_holder);
    refresh();
}

TechnicianJobsSource *JobsDataGrid::source() const
{
    // Null until the holder has a grid, and also when the grid's source is of another type.
    return m_holder->grid() ? qobject_cast<TechnicianJobsSource *>(m_holder->grid()->source()) : nullptr;
}

void JobsDataGrid::refresh()
{
    // The request callable takes copies instead of `this`, so it reads no member of a widget that
    // may be gone by then.
    const qint64 from = m_from;
    const qint64 to = m_to;
    const QString status = m_status;
    const StoreModel store = m_store;
    QPointer<JobsDataGrid> self(this);
    m_holder->load([from, to, status, store]() { return api::getJobsByStaff(from, to, status, store); },
                   [self](const JsonValue &data) -> PagedGridSource * {
                       // Null goes back to the holder if the widget was deleted while the reply
                       // was under way, or if the reply held no jobs.
                       const QList<JobModel> jobs = read::recordListOf<JobModel>(data.get(), "jobs");
                       if (!self || jobs.isEmpty())
                           return nullptr;
                       // A clock supplied by the context wins over the default one.
                       const qint64 now = self->m_context->nowMs ? self->m_context->nowMs() : Clock::nowMs();
                       auto *source = new TechnicianJobsSource(
                           self->m_store, self->m_status, self->m_staff, self->m_terminal, *self->m_context,
                           [self] {
                               // The Manage buttons receive this callback, so the widget is
                               // checked again at the moment of the call.
                               if (self)
                                   self->refresh();
                           },
                           now);
                       source->setFirstPage(source->buildPaginatedDataGridRows(jobs, QString()));
                       return source;
                   });
}

} // namespace pos
