#pragma once

// A paged grid source that keeps the record behind each row, found by the row's id (rows hold only their texts, or
// only their ids where the texts are made when shown):
// the first page's records and those of every further page. A repeated id keeps the record kept first, as the
// rows keep the row shown first.

#include "widget/grid/paged_grid_source.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

namespace pos {

// `Record` has an `id`.
template<typename Record>
class KeyedPagedGridSource : public PagedGridSource
{
public:
    using PagedGridSource::PagedGridSource;

    // The record shown in `row`; an empty record for a row that has none.
    const Record &record(int row) const
    {
        static const Record none;
        const auto found = m_index.constFind(PagedGridSource::row(row).id);
        return found == m_index.constEnd() ? none : m_pages.at(found->first).at(found->second);
    }

protected:
    // Rows that hold only their records' ids, for a source that makes each cell's text from the kept record when
    // the grid shows or measures it (a page's rows mostly never come into view).
    static QList<GridRow> idRows(const QList<Record> &records)
    {
        QList<GridRow> rows;
        rows.reserve(records.size());
        for (const Record &record : records)
            rows.append(GridRow{record.id, {}});
        return rows;
    }
    // Takes a page of records over. Records are large (one with its terminal and staff member is a few hundred
    // fields) and a long list holds thousands: each page's list is kept as it came, never moved record by record,
    // and only an index of ids grows.
    void keep(QList<Record> records)
    {
        const qsizetype page = m_pages.size();
        for (qsizetype i = 0; i < records.size(); ++i) {
            if (!m_index.contains(records.at(i).id))
                m_index.insert(records.at(i).id, {page, i});
        }
        m_pages.append(std::move(records));
    }
    // The kept record of `id` to change in place; null when none is kept.
    Record *keptRecord(const QString &id)
    {
        const auto found = m_index.constFind(id);
        return found == m_index.constEnd() ? nullptr : &m_pages[found->first][found->second];
    }

private:
    // The pages of records as they were kept, and where each id's record is among them.
    QList<QList<Record>> m_pages;
    QHash<QString, std::pair<qsizetype, qsizetype>> m_index;
};

} // namespace pos
