#pragma once

// The Read and Write terms in which every record states its keys. Record readers are written with these and
// nothing else, so each term behaves the same in every record:
//
//   required        read::required<T>        present, of the stated type
//   optional        read::optional<T>        absent or null is none; a present value must have the type
//   default V       read::orDefault<T>       absent or null is V; a present value must have the type
//   upper-cased     read::upperCased         required text, upper-cased
//   parsed          read::parsed             the value's text form parsed as a real number
//   lenient         read::lenient            the value's text form through convertToDouble (0 when not a number)
//   id or record    read::idOrRecord         a linked record's id (text) or the record itself (map)
//   not kept        read::check<T>           read and checked, nothing kept
//   parsed with X   read::enumByName, ...    decoded by the named operation
//   text form       read::requiredTextForm   required, any value taken in its text form
//   read as text    read::optionalTextForm   absent or null is none, any other value taken in its text form
//   only true       read::trueOnly           true only when the value is the bool true
//   read if present read::ifPresent<T>       absent is the fallback; a present value (null too) must have the type
//   default now     read::orNow              absent or null is the current time (Clock::nowMs)
//   cut to integer  read::truncated, ...     a number (or a parsed text) cut toward zero
//   integer text    read::integerText        the value's text form must be a whole number (5 and "5", not 5.0)
//
// Types: QString (a JSON text), bool, qint64 (an integer: a real fails), double (any number, kept as a real),
// Number (any number, kept as an integer or a real), JsonValue (any value, as held), QList<JsonValue> (a list of
// values, as held). A failed read throws RecordReadError naming the key.
//
// Include this only from .cpp files: it brings in the whole JSON library.

#include "model/json.h"
#include "model/json_value.h"
#include "model/number.h"
#include "model/record_read_error.h"
#include "util/enum/enum_traits.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <string_view>
#include <type_traits>

namespace pos {

namespace read {

// The value's text form, as the parsed and lenient terms see it: a text as itself, numbers in their shortest
// decimal form (a real always with a point: 5.0), true/false, "null" for null or an absent key.
QString textForm(const Json &value);

// The value under `key`, or nullptr when the key is absent (a null value is returned as it is).
const Json *find(const Json &object, std::string_view key);

// True when the key is absent or null.
bool isMissing(const Json &object, std::string_view key);

[[noreturn]] void fail(std::string_view key, const QString &reason);

// Checks that `value` can be read as T; throws naming `key` otherwise.
template<typename T>
T as(const Json &value, std::string_view key);

template<>
QString as<QString>(const Json &value, std::string_view key);
template<>
bool as<bool>(const Json &value, std::string_view key);
template<>
qint64 as<qint64>(const Json &value, std::string_view key);
template<>
int as<int>(const Json &value, std::string_view key);
template<>
double as<double>(const Json &value, std::string_view key);
template<>
JsonValue as<JsonValue>(const Json &value, std::string_view key);
template<>
QStringList as<QStringList>(const Json &value, std::string_view key);
template<>
Number as<Number>(const Json &value, std::string_view key);
template<>
QList<JsonValue> as<QList<JsonValue>>(const Json &value, std::string_view key);

// The object being read must be a map.
void requireObject(const Json &object, std::string_view what);

template<typename T>
T required(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    if (value == nullptr)
        fail(key, QStringLiteral("is required"));
    if (value->is_null() && !std::is_same_v<T, JsonValue>)
        fail(key, QStringLiteral("is required, got null"));
    return as<T>(*value, key);
}

template<typename T>
std::optional<T> optional(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    if (value == nullptr || value->is_null())
        return std::nullopt;
    return as<T>(*value, key);
}

template<typename T>
T orDefault(const Json &object, std::string_view key, const T &fallback)
{
    const Json *value = find(object, key);
    if (value == nullptr || value->is_null())
        return fallback;
    return as<T>(*value, key);
}

// Read and checked, nothing kept.
template<typename T>
void check(const Json &object, std::string_view key)
{
    (void)required<T>(object, key);
}

// Read only when the key is present: an absent key is `fallback`; a present value, null included, must be a T.
template<typename T>
T ifPresent(const Json &object, std::string_view key, const T &fallback)
{
    const Json *value = find(object, key);
    if (value == nullptr)
        return fallback;
    return as<T>(*value, key);
}

QString upperCased(const Json &object, std::string_view key);

// Required (absent or null fails); any other value is taken in its text form (a number as "12", a text as itself).
QString requiredTextForm(const Json &object, std::string_view key);

// "read as its text": absent or null is none; any other value is taken in its text form (a number as "12").
std::optional<QString> optionalTextForm(const Json &object, std::string_view key);

// "true only when the bool true": anything else (absent, null, the text "true") is false. Never fails.
bool trueOnly(const Json &object, std::string_view key);

// A map held as it came: absent or null reads as the empty map; any other value must be a map.
JsonValue mapOrEmpty(const Json &object, std::string_view key);

// A text read as the parsed term reads it (util/helper's tryParseDouble: ASCII white space around an optional sign,
// digits with an optional point and exponent), straight from its UTF-8 bytes; none when it is not a number.
std::optional<double> realFromText(std::string_view text);

// The text form parsed as a real; fails when it is not a number (null and absent included).
double parsed(const Json &object, std::string_view key);
// The same, with absent or null replaced by `fallback` first.
double parsed(const Json &object, std::string_view key, double fallback);
// Absent or null reads as none; anything else is parsed.
std::optional<double> parsedOptional(const Json &object, std::string_view key);

// The text form through convertToDouble: anything that is not a number reads as 0.
double lenient(const Json &object, std::string_view key);

// A number cut to its integer part, toward zero (an integer stays as it is); fails when the result does not fit an
// int. The optional form reads absent or null as none.
int truncated(const Json &object, std::string_view key);
std::optional<int> optionalTruncated(const Json &object, std::string_view key);
// Parsed (see above), then cut toward zero; fails when the result does not fit an int.
int parsedTruncated(const Json &object, std::string_view key);

// "integer text": the value's text form must be a whole number ("5" and 5 read as 5; 5.0, "5.5", absent, null and
// anything else fail).
qint64 integerText(const Json &object, std::string_view key);

// A number read under `key`, cut toward zero to an integer; fails naming the key when it does not fit (1e19).
qint64 whole(const Number &number, std::string_view key);

// A map held as it came that may be missing: absent or null is none; any other value must be a map.
std::optional<JsonValue> optionalMap(const Json &object, std::string_view key);

// Read only when the key is present: an absent key is `fallback`; a present value, null included, is parsed (so a
// present null fails).
double parsedIfPresent(const Json &object, std::string_view key, double fallback);
// Read only when the key is present: an absent key is none; a present value, null included, is read leniently.
std::optional<double> lenientIfPresent(const Json &object, std::string_view key);

// A map kept only when the value is one: anything else (absent, null, a list, a number, a text) is none, and never
// fails the read.
std::optional<JsonValue> mapIfMap(const Json &object, std::string_view key);

// Id or record, keeping only the id: a text is the id; a map gives its "_id" text (none when it has none); absent
// or null is none; any other value fails.
std::optional<QString> idOfIdOrRecord(const Json &object, std::string_view key);

// "default now": absent or null reads as Clock::nowMs(), taken only then; a present value must be an integer.
qint64 orNow(const Json &object, std::string_view key);

// A nested record: a required map read with R::fromJson; a failure inside names the whole key path.
template<typename R>
R record(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    if (value == nullptr || value->is_null())
        fail(key, QStringLiteral("is required"));
    if (!value->is_object())
        fail(key, QStringLiteral("must be a map"));
    try {
        return R::fromJson(*value);
    } catch (const RecordReadError &error) {
        throw error.nestedIn(QString::fromUtf8(key.data(), qsizetype(key.size())));
    }
}

// A nested record that may be absent or null.
template<typename R>
std::optional<R> optionalRecord(const Json &object, std::string_view key)
{
    if (isMissing(object, key))
        return std::nullopt;
    return record<R>(object, key);
}

// A nested record read with a reader other than R::fromJson (reader: const Json & -> R); absent or null
// is none, anything else must be a map, and a failure inside names the whole key path.
template<typename F>
auto optionalRecordWith(const Json &object, std::string_view key, F &&reader)
    -> std::optional<std::decay_t<decltype(reader(object))>>
{
    const Json *value = find(object, key);
    if (value == nullptr || value->is_null())
        return std::nullopt;
    if (!value->is_object())
        fail(key, QStringLiteral("must be a map"));
    try {
        return reader(*value);
    } catch (const RecordReadError &error) {
        throw error.nestedIn(QString::fromUtf8(key.data(), qsizetype(key.size())));
    }
}

// A list of records: every element must be a map, read with R::fromJson.
template<typename R>
QList<R> recordListOf(const Json &list, std::string_view key)
{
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
            records.append(R::fromJson(element));
        } catch (const RecordReadError &error) {
            throw error.nestedIn(path());
        }
    }
    return records;
}

template<typename R>
QList<R> recordList(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    if (value == nullptr || value->is_null())
        fail(key, QStringLiteral("is required"));
    return recordListOf<R>(*value, key);
}

// Absent or null reads as the empty list.
template<typename R>
QList<R> optionalRecordList(const Json &object, std::string_view key)
{
    if (isMissing(object, key))
        return {};
    return recordList<R>(object, key);
}

// A list of records read only when the key is present: absent is the empty list; a present value, null included,
// must be a list of maps.
template<typename R>
QList<R> recordListIfPresent(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    if (value == nullptr)
        return {};
    return recordListOf<R>(*value, key);
}

// A page of records whose null elements are skipped (the backend sends them for records it could not populate).
template<typename R>
QList<R> recordListSkippingNulls(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    if (value == nullptr || value->is_null())
        fail(key, QStringLiteral("is required"));
    if (!value->is_array())
        fail(key, QStringLiteral("must be a list"));
    // A page without nulls, the usual one, is read where it stands: copying a page of records costs as much as
    // reading it.
    if (std::none_of(value->begin(), value->end(), [](const Json &element) { return element.is_null(); }))
        return recordListOf<R>(*value, key);
    Json kept = Json::array();
    for (const Json &element : *value) {
        if (!element.is_null())
            kept.push_back(element);
    }
    return recordListOf<R>(kept, key);
}

// Id or record: a text is the linked record's id, a map is the record itself (whose id is taken from R::id()).
// Absent or null gives neither. Any other value fails.
template<typename R>
void idOrRecord(const Json &object, std::string_view key, QString &id, std::optional<R> &linked)
{
    const Json *value = find(object, key);
    if (value == nullptr || value->is_null())
        return;
    if (value->is_string()) {
        id = as<QString>(*value, key);
        return;
    }
    if (value->is_object()) {
        linked = record<R>(object, key);
        return;
    }
    fail(key, QStringLiteral("must be an id or a map"));
}

// An enumeration by name: exactly, or ignoring case. A text that names no value fails, unless a fallback is given.
template<PosEnum E>
E enumByName(const Json &object, std::string_view key, std::optional<E> fallback = std::nullopt,
             Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    const Json *value = find(object, key);
    if (value == nullptr || value->is_null()) {
        if (fallback)
            return *fallback;
        fail(key, QStringLiteral("is required"));
    }
    const QString text = as<QString>(*value, key);
    if (std::optional<E> e = enumFromName<E>(text, cs))
        return *e;
    if (fallback)
        return *fallback;
    fail(key, QStringLiteral("\"%1\" is not a %2")
                  .arg(text, QLatin1String(EnumInfo<E>::typeName.data(), qsizetype(EnumInfo<E>::typeName.size()))));
}

} // namespace read

namespace write {

inline Json value(const QString &text)
{
    return text.toStdString();
}
inline Json value(bool flag)
{
    return flag;
}
inline Json value(int number)
{
    return number;
}
inline Json value(qint64 number)
{
    return number;
}
inline Json value(double number)
{
    return number;
}
inline Json value(const JsonValue &held)
{
    return held.get();
}
Json value(const QStringList &texts);
Json value(const Number &number);

template<PosEnum E>
Json value(E e)
{
    return enumName(e).toStdString();
}

// A nested record through its writer.
template<typename R>
requires requires(const R &r)
{
    r.toJson();
}
Json value(const R &record)
{
    return record.toJson();
}

// Declared ahead so that an optional list finds it.
template<typename T>
Json value(const QList<T> &items);

template<typename T>
Json value(const std::optional<T> &maybe)
{
    if (!maybe)
        return nullptr;
    return value(*maybe);
}

template<typename T>
Json value(const QList<T> &items)
{
    Json list = Json::array();
    for (const T &item : items)
        list.push_back(value(item));
    return list;
}

// Written with the field's value, null included.
template<typename T>
void always(Json &object, std::string_view key, const T &field)
{
    object[std::string(key)] = value(field);
}

// Written only when the field holds a value.
template<typename T>
void omittedWhenNull(Json &object, std::string_view key, const std::optional<T> &field)
{
    if (field)
        object[std::string(key)] = value(*field);
}

} // namespace write

} // namespace pos
