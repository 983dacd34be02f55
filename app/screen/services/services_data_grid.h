#pragma once

// The paged grid of a store's repair jobs: the first page fetched at each build (only the newest answer shown),
// further pages as the grid is scrolled to its end (unless paging is off), the local filter over the rows, and the
// Manage and reprint buttons of each row.

#include "model/job_model.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "widget/job/job_grid_source.h"
#include "widget/job/job_screen_values.h"

#include <QWidget>

namespace pos {

class PagedGridHolder;

// The jobs grid source: the jobs of the first page given, further pages fetched with the grid's filters.
class ServicesJobsSource : public JobGridSource
{
    Q_OBJECT
public:
    ServicesJobsSource(StoreModel store, StaffModel staff, TerminalModel terminal, ServicesGridRequest request,
                       const ScreenContext &context, std::function<void()> refresh, qint64 nowMs,
                       QObject *parent = nullptr);

    static const QStringList &columnKeys();
    // Takes the first page's jobs.
    void setFirstJobs(const QList<JobModel> &jobs);
    // Shows only the loaded jobs that pass `filterText`.
    void setFilterText(const QString &filterText);
    const QList<JobModel> &loadedJobs() const { return m_allJobs; }

    QWidget *cellWidget(int row, const QString &key, QWidget *parent) override;

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;

private:
    StaffModel m_staff;
    TerminalModel m_terminal;
    ServicesGridRequest m_request;
    const ScreenContext *m_context = nullptr;
    std::function<void()> m_refresh;
    QList<JobModel> m_allJobs;
    // Where each of m_allJobs was taken in for filtering.
    QList<qsizetype> m_allPlaces;
    QSet<QString> m_allIds;
};

class ServicesDataGrid : public QWidget
{
    Q_OBJECT
public:
    ServicesDataGrid(StoreModel store, StaffModel staff, TerminalModel terminal, ServicesGridRequest request,
                     const ScreenContext &context, QWidget *parent = nullptr);

    const ServicesGridRequest &request() const { return m_request; }
    // New filters: the first page is fetched again.
    void setRequest(ServicesGridRequest request);
    // A new local filter. A whole list (paging off) is filtered again as it stands; a paged one is fetched again.
    void setFilterText(const QString &filterText);
    // Fetches the first page again; pages loaded before are dropped.
    void refresh();

    PagedGridHolder *holder() const { return m_holder; }
    // The source shown, else null.
    ServicesJobsSource *source() const;

private:
    StoreModel m_store;
    StaffModel m_staff;
    TerminalModel m_terminal;
    ServicesGridRequest m_request;
    const ScreenContext *m_context = nullptr;
    PagedGridHolder *m_holder = nullptr;
};

} // namespace pos
