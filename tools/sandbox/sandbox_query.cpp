/*
 * Answers search, flag and period questions about single JSON records and sorts lists of them.
 * Both search functions split the text into words and hand them to one matcher, which reads each
 * key through fieldText. Sorting uses that same text form when neither of two values is a number.
 * A missing key is no error: it reads as empty text, as false or as outside the period.
 */
#include "sandbox_query.h"

#include <QRegularExpression>
#include <QStringList>

#include "model/json.h"

#include <algorithm>

namespace pos::sandbox {

QString fieldText(const Json &record, const char *key)
{
    // The pointer steps one map down per dotted part without copying, so a key that itself holds a
    // dot cannot be reached. A missing part, or a value on the way that is no map, ends in empty
    // text.
    const Json *value = &record;
    for (const QString &part : QString::fromLatin1(key).split(QLatin1Char('.'))) {
        if (!value->is_object())
            return {};
        auto it = value->find(part.toStdString());
        if (it == value->end())
            return {};
        value = &*it;
    }
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    // Asked before is_number, which is true for integers too: going through a double would lose
    // digits beyond 2^53.
    if (value->is_number_integer())
        return QString::number(value->get<qint64>());
    if (value->is_number())
        return QString::number(value->get<double>());
    // The texts of a list are joined so that one search can hit any of them; its other elements
    // are skipped.
    if (value->is_array()) {
        QStringList parts;
        for (const Json &element : *value) {
            if (element.is_string())
                parts.append(QString::fromStdString(element.get<std::string>()));
        }
        return parts.join(QLatin1Char(' '));
    }
    return {};
}

namespace {

QStringList wordsOf(const QString &search)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return search.split(space, Qt::SkipEmptyParts);
}

bool matchesIn(const Json &record, const QStringList &words, const QList<const char *> &keys)
{
    // Each word may be found under a different key. With no words the loop never runs and the
    // record matches.
    for (const QString &word : words) {
        bool found = false;
        for (const char *key : keys) {
            if (fieldText(record, key).contains(word, Qt::CaseInsensitive)) {
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

} // namespace

bool matchesWords(const Json &record, const QString &search, std::initializer_list<const char *> keys)
{
    return matchesIn(record, wordsOf(search), QList<const char *>(keys));
}

bool matchesSearch(const Json &record, const QString &search, const QString &field,
                   std::initializer_list<const char *> keys)
{
    // A field that is not among the keys falls through to a search of them all, so a request
    // cannot reach a key the caller did not list.
    for (const char *key : keys) {
        if (!field.isEmpty() && field == QLatin1String(key))
            return matchesIn(record, wordsOf(search), {key});
    }
    return matchesIn(record, wordsOf(search), QList<const char *>(keys));
}

namespace {

// The text a record is ordered by: what the lists show. A person's name is their first and last name when their
// "name" is missing or blank (customers are made with an empty one).
QString sortText(const Json &record, const std::string &key)
{
    if (key == "name") {
        const QString name = fieldText(record, "name").trimmed();
        if (!name.isEmpty())
            return name;
        return (fieldText(record, "firstName").trimmed() + QLatin1Char(' ') + fieldText(record, "lastName").trimmed())
            .trimmed();
    }
    return fieldText(record, key.c_str());
}

} // namespace

void sortRecords(QList<Json> &records, const QString &orderBy, const QString &sortBy, const char *fallback)
{
    const std::string key = orderBy.isEmpty() ? std::string(fallback) : orderBy.toStdString();
    const bool descending = sortBy.compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
    // Numbers compare by value, so 9 comes before 10, where their texts would put "10" first.
    const auto less = [&key](const Json &a, const Json &b) {
        const Json x = a.contains(key) ? a[key] : Json();
        const Json y = b.contains(key) ? b[key] : Json();
        if (x.is_number() && y.is_number())
            return x.get<double>() < y.get<double>();
        if (x.is_number() != y.is_number())
            return x.is_number(); // numbers before texts and nothing
        const int order = QString::compare(sortText(a, key), sortText(b, key), Qt::CaseInsensitive);
        return order < 0;
    };
    const auto id = [](const Json &record) { return record.value("_id", std::string()); };
    // Descending swaps only the two unequal answers, so records that tie still go by ascending id
    // in both directions.
    std::stable_sort(records.begin(), records.end(), [&](const Json &a, const Json &b) {
        if (less(a, b))
            return !descending;
        if (less(b, a))
            return descending;
        return id(a) < id(b);
    });
}

bool flag(const Json &record, const char *key)
{
    auto it = record.find(key);
    return it != record.end() && it->is_boolean() && it->get<bool>();
}

bool inPeriod(const Json &record, const char *key, qint64 from, qint64 to)
{
    auto it = record.find(key);
    if (it == record.end() || !it->is_number())
        return false;
    // Both ends count as inside. A real loses its fraction here before it is compared.
    const qint64 at = it->get<qint64>();
    return at >= from && at <= to;
}

} // namespace pos::sandbox
