/*
 * Fetches a store's jobs page by page and feeds them to a grid. ServicesDataGrid asks for page 0
 * and, when the reply holds jobs, builds a ServicesJobsSource from it for the holder; further
 * pages go through that source's fetchPage and readPage. The source keeps every distinct job it
 * has read, with the places takeIn gave them, so the local filter can be run again without a
 * fetch. A changed request or a row's refresh callback starts over from page 0 with a new source.
 */
#include "screen/services/services_data_grid.h"

#include "model/json.h"
#include "model/json_value.h"
#include "screen/services/manage_reprint_buttons.h"
#include "util/api/job_api.h"
#include "util/clock.h"
#include "widget/grid/paged_grid_view.h"
#include "widget/job/manage_service_button.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QVBoxLayout>

namespace pos {

namespace {
Q_LOGGING_CATEGORY(lcJobsGrid, "pos.services.grid")
} // namespace

// The last two keys, time and reference, stand after the button columns. Of all these keys,
// cellWidget builds widgets for action and print only.
const QStringList &ServicesJobsSource::columnKeys()
{
    static const QStringList keys = {
        QStringLiteral("date"),   QStringLiteral("dueIn"),         QStringLiteral("id"),       QStringLiteral("job"),
        QStringLiteral("client"), QStringLiteral("phone"),         QStringLiteral("location"), QStringLiteral("status"),
        QStringLiteral("quote"),  QStringLiteral("paymentStatus"), QStringLiteral("action"),   QStringLiteral("print"),
        QStringLiteral("time"),   QStringLiteral("reference")};
    return keys;
}

ServicesJobsSource::ServicesJobsSource(StoreModel store, StaffModel staff, TerminalModel terminal,
                                       ServicesGridRequest request, const ScreenContext &context,
                                       std::function<void()> refresh, qint64 nowMs, QObject *parent)
    : JobGridSource(columnKeys(), std::move(store), nowMs, parent)
    , m_staff(std::move(staff))
    , m_terminal(std::move(terminal))
    , m_request(std::move(request))
    , m_context(&context)
    , m_refresh(std::move(refresh))
{
    setLoadMoreEnabled(!m_request.removePagination);
}

// Replaces whatever was loaded. Jobs keep the order of the reply, and of several with one id the
// first wins.
void ServicesJobsSource::setFirstJobs(const QList<JobModel> &jobs)
{
    m_allJobs.clear();
    m_allIds.clear();
    m_allJobs.reserve(jobs.size());
    // The first page's ids count as shown too, so a later page cannot show its jobs twice.
    for (const JobModel &job : jobs) {
        if (m_allIds.contains(job.id))
            continue;
        m_allIds.insert(job.id);
        m_allJobs.append(job);
    }
    // Places are kept for all jobs, also those the filter hides now, so that a later filter can
    // bring them back.
    m_allPlaces = takeIn(m_allJobs);
    setFirstPage(rowsPassing(m_allPlaces, m_request.filterText));
}

// The text is stored in the request as well, because readPage filters later pages by it.
void ServicesJobsSource::setFilterText(const QString &filterText)
{
    m_request.filterText = filterText;
    refilterRows(rowsPassing(m_allPlaces, filterText));
}

// The filter text is not sent: it works only on jobs already loaded. The other filters match those
// of the first page's fetch in ServicesDataGrid::refresh.
QCoro::Task<ApiResponse> ServicesJobsSource::fetchPage(int page)
{
    return api::getJob(page, m_request.query, m_request.removePagination, m_request.searchField, m_request.status,
                       store().id);
}

// Takes in one further page: drops jobs already held, decides whether more can follow, and returns
// only the rows passing the filter. That row list can be empty although new jobs were stored.
PagedGridSource::Page ServicesJobsSource::readPage(const JsonValue &data)
{
    const JobsModel reply = JobsModel::fromJson(data.get());
    QList<JobModel> kept;
    for (const JobModel &job : reply.jobs) {
        // Jobs can move between pages while the user scrolls, so the same id may come back in a
        // later reply.
        if (m_allIds.contains(job.id)) {
            qCDebug(lcJobsGrid).noquote() << "Repeating Id : " + job.id;
            continue;
        }
        m_allIds.insert(job.id);
        kept.append(job);
    }
    // An empty page, or one that names no later page, is the end: asking again would fetch the same rows forever.
    if (reply.jobs.isEmpty() || reply.page <= nextPage())
        setLoadMoreEnabled(false);
    // Must run before `kept` is moved into m_allJobs below. Both lists are appended in the same
    // order, which keeps place and job at the same index.
    const QList<qsizetype> places = takeIn(kept);
    m_allPlaces.append(places);
    m_allJobs.append(std::move(kept));
    return Page{rowsPassing(places, m_request.filterText), reply.page};
}

QWidget *ServicesJobsSource::cellWidget(int row, const QString &key, QWidget *parent)
{
    const JobModel *shown = job(row);
    if (!shown)
        return nullptr;
    if (key == QLatin1String("action"))
        return new ManageServiceButton(m_context->router, store(), *shown, m_staff, m_terminal, m_refresh,
                                       m_request.allowCheckout, parent);
    if (key == QLatin1String("print"))
        return new ManageReprintButtons(store(), *shown, m_terminal, m_context->session, parent);
    return nullptr;
}

// refresh() comes last because it loads into m_holder.
ServicesDataGrid::ServicesDataGrid(StoreModel store, StaffModel staff, TerminalModel terminal,
                                   ServicesGridRequest request, const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_staff(std::move(staff))
    , m_terminal(std::move(terminal))
    , m_request(std::move(request))
    , m_context(&context)
{
    setObjectName(QStringLiteral("servicesDataGrid"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_holder = new PagedGridHolder(this);
    column->addWidget(m_holder);
    refresh();
}

// Null as long as the holder has no grid.
ServicesJobsSource *ServicesDataGrid::source() const
{
    return m_holder->grid() ? qobject_cast<ServicesJobsSource *>(m_holder->grid()->source()) : nullptr;
}

void ServicesDataGrid::setRequest(ServicesGridRequest request)
{
    m_request = std::move(request);
    refresh();
}

void ServicesDataGrid::setFilterText(const QString &filterText)
{
    m_request.filterText = filterText;
    // Only a whole list can be filtered in place. With paging on, or with no source shown yet, the
    // new text travels in m_request and is applied when the fetched jobs are taken in.
    if (ServicesJobsSource *shown = source(); shown && m_request.removePagination) {
        shown->setFilterText(filterText);
        return;
    }
    refresh();
}

void ServicesDataGrid::refresh()
{
    // A copy shared by both callbacks: the source built from the reply pages on with the very
    // filters that reply was fetched with, even if m_request has changed meanwhile.
    const ServicesGridRequest request = m_request;
    const QString storeId = m_store.id;
    QPointer<ServicesDataGrid> self(this);
    m_holder->load(
        [request, storeId]() {
            return api::getJob(0, request.query, request.removePagination, request.searchField, request.status,
                               storeId);
        },
        [self, request](const JsonValue &data) -> PagedGridSource * {
            const JobsModel first = JobsModel::fromJson(data.get());
            if (!self || first.jobs.isEmpty())
                return nullptr;
            const qint64 now = self->m_context->nowMs ? self->m_context->nowMs() : Clock::nowMs();
            auto *source = new ServicesJobsSource(
                self->m_store, self->m_staff, self->m_terminal, request, *self->m_context,
                [self] {
                    // The row buttons hold this callback and may call it late, so it checks that
                    // the grid still exists.
                    if (self)
                        self->refresh();
                },
                now);
            // Filled before it is handed over, so the holder receives a source that already has
            // its first rows.
            source->setFirstJobs(first.jobs);
            return source;
        });
}

} // namespace pos
