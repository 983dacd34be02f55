#pragma once

// The rows of the job grids (the repair jobs list and the technician's table): one row per job with the cells of
// the columns it is given, the due-date and payment cards in their colours, and the jobs kept by id for the cells
// that act on them. A concrete grid says how further pages come (or that none do).

#include "model/job_model.h"
#include "model/store.h"
#include "widget/grid/paged_grid_source.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>

namespace pos {

class JobGridSource : public PagedGridSource
{
    Q_OBJECT
public:
    // `keys` name the columns in order, out of: date, dueIn, id, job, client, phone, location, status, quote,
    // paymentStatus, action, print, time, reference. `nowMs` is when the due-date cards count from.
    JobGridSource(QStringList keys, StoreModel store, qint64 nowMs, QObject *parent = nullptr);

    static GridColumn column(const QString &key);
    // One row per job of `jobs` that passes `filterText` (in any mix of cases).
    QList<GridRow> buildPaginatedDataGridRows(const QList<JobModel> &jobs, const QString &filterText);
    // Takes `jobs` in for filtering: each job's search text is made once (its row when it first passes). Returns
    // the place of each job among those taken in; a job whose id was taken in before keeps its first record.
    QList<qsizetype> takeIn(const QList<JobModel> &jobs);
    // One row per job at `places` (as takeIn gave them) that passes `filterText`: filtering again looks nothing up.
    QList<GridRow> rowsPassing(const QList<qsizetype> &places, const QString &filterText);
    // The job of a row (looked up by its id).
    const JobModel *job(int row) const;
    const StoreModel &store() const { return m_store; }

protected:
    QVariant cellData(int row, int column, int role) const override;
    GridRow buildRow(const JobModel &job) const;

private:
    QStringList m_keys;
    StoreModel m_store;
    qint64 m_nowMs = 0;
    QHash<QString, JobModel> m_jobs;
    // Each job taken in: its lower-cased search text, and its row once it passed a filter.
    struct Filtered
    {
        QString id;
        QString search;
        std::optional<GridRow> row;
    };
    QList<Filtered> m_filtered;
    QHash<QString, qsizetype> m_filteredAt;
};

} // namespace pos
