#pragma once

// Reading a page of records that embed the same few records over and over (the till history's terminal and staff
// member in each entry): a list read with a reader of the caller's, and a memo that reads each distinct embedded map
// once and shares the record.

#include "model/json_read.h"

#include <memory>
#include <utility>
#include <vector>

namespace pos::read {

// As read::recordListOf and read::recordListSkippingNulls, with a reader of the caller's in place of R::fromJson.

// A list of records: every element must be a map, read with `reader` (const Json & -> R).
template<typename F>
auto recordListOfWith(const Json &list, std::string_view key, F &&reader) -> QList<std::decay_t<decltype(reader(list))>>
{
    using R = std::decay_t<decltype(reader(list))>;
    if (!list.is_array())
        fail(key, QStringLiteral("must be a list"));
    QList<R> records;
    records.reserve(qsizetype(list.size()));
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json &element = list[i];
        // Spelt out only for an error.
        const auto path = [&] {
            return QString::fromUtf8(key.data(), qsizetype(key.size())) + QStringLiteral("[%1]").arg(i);
        };
        if (!element.is_object())
            fail(path().toStdString(), QStringLiteral("must be a map"));
        try {
            records.append(reader(element));
        } catch (const RecordReadError &error) {
            throw error.nestedIn(path());
        }
    }
    return records;
}

// A page of records whose null elements are skipped (the backend sends them for records it could not populate),
// read with `reader` (const Json & -> R).
template<typename F>
auto recordListSkippingNullsWith(const Json &object, std::string_view key, F &&reader)
    -> QList<std::decay_t<decltype(reader(object))>>
{
    const Json *value = find(object, key);
    if (value == nullptr || value->is_null())
        fail(key, QStringLiteral("is required"));
    if (!value->is_array())
        fail(key, QStringLiteral("must be a list"));
    // A page without nulls, the usual one, is read where it stands: copying a page of records costs as much as
    // reading it.
    if (std::none_of(value->begin(), value->end(), [](const Json &element) { return element.is_null(); }))
        return recordListOfWith(*value, key, reader);
    Json kept = Json::array();
    for (const Json &element : *value) {
        if (!element.is_null())
            kept.push_back(element);
    }
    return recordListOfWith(kept, key, reader);
}

// Whether two values are the same JSON to the letter: of the same types (1 and 1.0 differ, as the readers tell
// them apart), with the same keys in the same order.
bool sameJson(const Json &a, const Json &b);

// The nested records of a page, each distinct map read once and shared: the records of a page often embed the same
// few (the terminal, the staff member), and a map the same to the letter reads to the same record. A map that fails
// to read is not kept, so each of its occurrences fails as it would alone. The maps read must outlive the memo (it
// keeps their addresses); it keeps a few distinct maps, and reads any further ones each time.
template<typename R>
class RecordMemo
{
public:
    // As read::optionalRecordWith: absent or null is none (null), anything else must be a map, and a failure inside
    // names the key.
    template<typename F>
    std::shared_ptr<const R> optionalRecordWith(const Json &object, std::string_view key, F &&reader)
    {
        const Json *value = find(object, key);
        if (value == nullptr || value->is_null())
            return nullptr;
        if (!value->is_object())
            fail(key, QStringLiteral("must be a map"));
        for (const auto &[map, record] : m_read) {
            if (map == value || sameJson(*map, *value))
                return record;
        }
        std::shared_ptr<const R> record;
        try {
            record = std::make_shared<const R>(reader(*value));
        } catch (const RecordReadError &error) {
            throw error.nestedIn(QString::fromUtf8(key.data(), qsizetype(key.size())));
        }
        if (m_read.size() < kKept)
            m_read.emplace_back(value, record);
        return record;
    }

private:
    static constexpr std::size_t kKept = 8;
    std::vector<std::pair<const Json *, std::shared_ptr<const R>>> m_read;
};

} // namespace pos::read
