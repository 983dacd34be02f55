#pragma once

// How the sandbox's lists answer what the application asks of them: a search text matched word by word, the
// order asked for and a period.

#include <QList>
#include <QString>

#include "model/json_fwd.h"

#include <initializer_list>

namespace pos::sandbox {

// The text form of a record's value under a key ("a.b" reaches into a map), or empty.
QString fieldText(const Json &record, const char *key);

// True when every word of `search` (split on white space, case ignored) is found in the text of at least one of
// `keys`; an empty search matches everything. "Aurora 128" matches "Aurora X 128GB".
bool matchesWords(const Json &record, const QString &search, std::initializer_list<const char *> keys);
// As matchesWords, searching only `field` when it names one of `keys` (the screen's search field).
bool matchesSearch(const Json &record, const QString &search, const QString &field,
                   std::initializer_list<const char *> keys);

// Sorts by the value under `orderBy` (numbers as numbers, texts without case), ties by id, descending when
// `sortBy` is "desc". An empty `orderBy` keeps `fallback`.
void sortRecords(QList<Json> &records, const QString &orderBy, const QString &sortBy, const char *fallback = "name");

// Whether the record's `key` holds true (a missing or null flag is false).
bool flag(const Json &record, const char *key);

// Whether the record's `key` (ms since 1970) lies in [from, to].
bool inPeriod(const Json &record, const char *key, qint64 from, qint64 to);

} // namespace pos::sandbox
