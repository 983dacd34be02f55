#pragma once

// A paged grid source that keeps the record behind each row, found by the row's id (rows hold only their texts):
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
        const auto found = m_records.constFind(PagedGridSource::row(row).id);
        return found == m_records.constEnd() ? none : *found;
    }

protected:
    // Takes the records over (a record with its terminal and staff member is large: each is moved, not copied).
    void keep(QList<Record> records)
    {
        for (Record &record : records) {
            if (!m_records.contains(record.id))
                m_records.emplace(record.id, std::move(record));
        }
    }
    // The kept record of `id` to change in place; null when none is kept.
    Record *keptRecord(const QString &id)
    {
        const auto found = m_records.find(id);
        return found == m_records.end() ? nullptr : &*found;
    }

private:
    QHash<QString, Record> m_records;
};

} // namespace pos
