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
//   default now     read::orNow              absent or null is the current time (util/clock)
//   cut to integer  read::truncated, ...     a number (or a parsed text) cut toward zero
//   integer text    read::integerText        the value's text form must be a whole number (5 and "5", not 5.0)
//
// Types: QString (a JSON text), bool, qint64 (an integer: a real fails), double (any number, kept as a real),
// Number (any number, kept as an integer or a real), JsonValue (any value, as held), QList<JsonValue> (a list of
// values, as held). A failed read throws RecordReadError naming the key.
//
// Include this only from .cpp files: it brings in the whole JSON library.

#include "model/json.h"
#include "model/json_element.h"
#include "model/json_value.h"
#include "model/number.h"
#include "model/record_read_error.h"
#include "model/shared_record.h"
#include "util/enum/enum_traits.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace pos {

namespace read {

// What a record reader reads: the JSON tree, or a value of parsed reply text read in place (model/json_element.h).
// Every helper takes either and reads them alike.
template<typename V>
concept JsonSource = std::is_same_v<V, Json> || std::is_same_v<V, JsonElement>;

// The value's text form, as the parsed and lenient terms see it: a text as itself, numbers in their shortest
// decimal form (a real always with a point: 5.0), true/false, "null" for null or an absent key.
QString textForm(const Json &value);
QString textForm(const JsonElement &value);

// UTF-8 bytes as a text; a short text made again (a map's key that every record of a reply carries) shares the one
// made for it before.
QString text(std::string_view bytes);

// The value under `key`, or nullptr when the key is absent (a null value is returned as it is).
const Json *find(const Json &object, std::string_view key);
[[gnu::always_inline]] inline const JsonElement *find(const JsonElement &object, std::string_view key)
{
    return object.find(key);
}

// True when the key is absent or null.
bool isMissing(const Json &object, std::string_view key);
inline bool isMissing(const JsonElement &object, std::string_view key)
{
    const JsonElement *value = object.find(key);
    return value == nullptr || value->is_null();
}

[[noreturn]] void fail(std::string_view key, const QString &reason);

// Checks that `value` can be read as T; throws naming `key` otherwise.
// T is one of the types above.
template<typename T, JsonSource V>
T as(const V &value, std::string_view key);

// The object being read must be a map.
void requireObject(const Json &object, std::string_view what);
void requireObject(const JsonElement &object, std::string_view what);

// The elements of a list, for a range-for.
template<JsonSource V>
decltype(auto) elementsOf(const V &list)
{
    if constexpr (std::is_same_v<V, Json>)
        return (list);
    else
        return list.elements();
}

// `reader(value)`, with the value built as `Json` first when the reader reads only that.
template<typename F, JsonSource V>
decltype(auto) readWith(F &&reader, const V &value)
{
    if constexpr (std::is_invocable_v<F, const V &>)
        return std::invoke(std::forward<F>(reader), value);
    else
        return std::invoke(std::forward<F>(reader), value.toJson());
}

// R::fromJson(value) (R::fromElement for a record that reads a parsed element in place), with the value built as
// `Json` first when R reads only that. The element reader has its own name: an overload of fromJson taking an
// element would make every `fromJson(json)` ask the JSON library whether Json converts to the element, which
// fails to compile wherever the element's type is only declared.
template<typename R, JsonSource V>
R readRecord(const V &value)
{
    if constexpr (requires { R::fromElement(value); })
        return R::fromElement(value);
    else if constexpr (requires { R::fromJson(value); })
        return R::fromJson(value);
    else
        return R::fromJson(value.toJson());
}

template<typename T, JsonSource V>
T required(const V &object, std::string_view key)
{
    const V *value = find(object, key);
    if (value == nullptr)
        fail(key, QStringLiteral("is required"));
    if (value->is_null() && !std::is_same_v<T, JsonValue>)
        fail(key, QStringLiteral("is required, got null"));
    return as<T>(*value, key);
}

template<typename T, JsonSource V>
std::optional<T> optional(const V &object, std::string_view key)
{
    const V *value = find(object, key);
    if (value == nullptr || value->is_null())
        return std::nullopt;
    return as<T>(*value, key);
}

template<typename T, JsonSource V>
T orDefault(const V &object, std::string_view key, const T &fallback)
{
    const V *value = find(object, key);
    if (value == nullptr || value->is_null())
        return fallback;
    return as<T>(*value, key);
}

// Read and checked, nothing kept.
template<typename T, JsonSource V>
void check(const V &object, std::string_view key)
{
    (void)required<T>(object, key);
}

// Read only when the key is present: an absent key is `fallback`; a present value, null included, must be a T.
template<typename T, JsonSource V>
T ifPresent(const V &object, std::string_view key, const T &fallback)
{
    const V *value = find(object, key);
    if (value == nullptr)
        return fallback;
    return as<T>(*value, key);
}

template<JsonSource V>
QString upperCased(const V &object, std::string_view key);

// Required (absent or null fails); any other value is taken in its text form (a number as "12", a text as itself).
template<JsonSource V>
QString requiredTextForm(const V &object, std::string_view key);

// "read as its text": absent or null is none; any other value is taken in its text form (a number as "12").
template<JsonSource V>
std::optional<QString> optionalTextForm(const V &object, std::string_view key);

// "true only when the bool true": anything else (absent, null, the text "true") is false. Never fails.
template<JsonSource V>
bool trueOnly(const V &object, std::string_view key);

// A map held as it came: absent or null reads as the empty map; any other value must be a map.
template<JsonSource V>
JsonValue mapOrEmpty(const V &object, std::string_view key);

// A text read as the parsed term reads it (util/helper's tryParseDouble: ASCII white space around an optional sign,
// digits with an optional point and exponent), straight from its UTF-8 bytes; none when it is not a number.
std::optional<double> realFromText(std::string_view text);

// The text form parsed as a real; fails when it is not a number (null and absent included).
template<JsonSource V>
double parsed(const V &object, std::string_view key);
// The same, with absent or null replaced by `fallback` first.
template<JsonSource V>
double parsed(const V &object, std::string_view key, double fallback);
// Absent or null reads as none; anything else is parsed.
template<JsonSource V>
std::optional<double> parsedOptional(const V &object, std::string_view key);

// The text form through convertToDouble: anything that is not a number reads as 0.
template<JsonSource V>
double lenient(const V &object, std::string_view key);

// A number cut to its integer part, toward zero (an integer stays as it is); fails when the result does not fit an
// int. The optional form reads absent or null as none.
template<JsonSource V>
int truncated(const V &object, std::string_view key);
template<JsonSource V>
std::optional<int> optionalTruncated(const V &object, std::string_view key);
// Parsed (see above), then cut toward zero; fails when the result does not fit an int.
template<JsonSource V>
int parsedTruncated(const V &object, std::string_view key);

// "integer text": the value's text form must be a whole number ("5" and 5 read as 5; 5.0, "5.5", absent, null and
// anything else fail).
template<JsonSource V>
qint64 integerText(const V &object, std::string_view key);

// A number read under `key`, cut toward zero to an integer; fails naming the key when it does not fit (1e19).
qint64 whole(const Number &number, std::string_view key);

// A map held as it came that may be missing: absent or null is none; any other value must be a map.
template<JsonSource V>
std::optional<JsonValue> optionalMap(const V &object, std::string_view key);

// Read only when the key is present: an absent key is `fallback`; a present value, null included, is parsed (so a
// present null fails).
template<JsonSource V>
double parsedIfPresent(const V &object, std::string_view key, double fallback);
// Read only when the key is present: an absent key is none; a present value, null included, is read leniently.
template<JsonSource V>
std::optional<double> lenientIfPresent(const V &object, std::string_view key);

// A map kept only when the value is one: anything else (absent, null, a list, a number, a text) is none, and never
// fails the read.
template<JsonSource V>
std::optional<JsonValue> mapIfMap(const V &object, std::string_view key);

// Id or record, keeping only the id: a text is the id; a map gives its "_id" text (none when it has none); absent
// or null is none; any other value fails.
template<JsonSource V>
std::optional<QString> idOfIdOrRecord(const V &object, std::string_view key);

// "default now": absent or null reads as the current time (util/clock), taken only then; a present value must be an
// integer.
template<JsonSource V>
qint64 orNow(const V &object, std::string_view key);

// A nested record: a required map read with R::fromJson; a failure inside names the whole key path.
template<typename R, JsonSource V>
R record(const V &object, std::string_view key)
{
    const V *value = find(object, key);
    if (value == nullptr || value->is_null())
        fail(key, QStringLiteral("is required"));
    if (!value->is_object())
        fail(key, QStringLiteral("must be a map"));
    try {
        return readRecord<R>(*value);
    } catch (const RecordReadError &error) {
        throw error.nestedIn(QString::fromUtf8(key.data(), qsizetype(key.size())));
    }
}

// A nested record that may be absent or null.
template<typename R, JsonSource V>
std::optional<R> optionalRecord(const V &object, std::string_view key)
{
    if (isMissing(object, key))
        return std::nullopt;
    return record<R>(object, key);
}

// The last populated record of the type R read in place in the read open on this thread (model/json_element.h,
// OneRead), with the map it was read from: a record read depends on nothing but its map's bytes and that read, so
// a map given again in it, the same to the letter, gives the same record. Let go as the read ends.
template<typename R>
class SeenRecord
{
public:
    template<typename Read>
    static SharedRecord<R> shared(const JsonElement &map, Read &&read)
    {
        SeenRecord &seen = instance();
        const std::uint64_t now = OneRead::current();
        if (seen.m_read == now && seen.m_map && seen.m_map->sameAs(map))
            return seen.m_record;
        SharedRecord<R> made(read());
        // Kept only while the read lets it go at its end.
        if (now != 0 && OneRead::releaseAtEnd(&SeenRecord::release)) {
            seen.m_read = now;
            seen.m_map.emplace(map);
            seen.m_record = made;
        }
        return made;
    }

private:
    static SeenRecord &instance()
    {
        thread_local SeenRecord seen;
        return seen;
    }
    static void release()
    {
        SeenRecord &seen = instance();
        seen.m_read = 0;
        seen.m_map.reset();
        seen.m_record.reset();
    }

    std::uint64_t m_read = 0;
    std::optional<JsonElement> m_map;
    SharedRecord<R> m_record;
};

// A nested record that may be absent or null (as optionalRecord), held to be shared. Read in place, the same map
// given again in one reply (every line of a return naming its original invoice in full) is read once and its
// record shared by every line, as copies of a held record share it until one is changed. A map that fails to read
// is never kept.
template<typename R, JsonSource V>
SharedRecord<R> sharedRecord(const V &object, std::string_view key)
{
    if constexpr (std::is_same_v<V, JsonElement>) {
        const JsonElement *value = find(object, key);
        if (value != nullptr && value->is_object() && OneRead::current() != 0)
            return SeenRecord<R>::shared(*value, [&] { return record<R>(object, key); });
    }
    return SharedRecord<R>(optionalRecord<R>(object, key));
}

// A nested record read with a reader other than R::fromJson (reader: const Json & -> R); absent or null
// is none, anything else must be a map, and a failure inside names the whole key path.
template<typename F, JsonSource V>
auto optionalRecordWith(const V &object, std::string_view key, F &&reader)
    -> std::optional<std::decay_t<decltype(readWith(reader, object))>>
{
    const V *value = find(object, key);
    if (value == nullptr || value->is_null())
        return std::nullopt;
    if (!value->is_object())
        fail(key, QStringLiteral("must be a map"));
    try {
        return readWith(reader, *value);
    } catch (const RecordReadError &error) {
        throw error.nestedIn(QString::fromUtf8(key.data(), qsizetype(key.size())));
    }
}

// A list of records: every element must be a map, read with R::fromJson. With `skipNulls`, null elements are left
// out (and the others counted without them).
template<typename R, JsonSource V>
QList<R> recordListOf(const V &list, std::string_view key, bool skipNulls = false)
{
    if (!list.is_array())
        fail(key, QStringLiteral("must be a list"));
    QList<R> records;
    records.reserve(qsizetype(list.size()));
    std::size_t i = 0;
    for (const auto &element : elementsOf(list)) {
        if (skipNulls && element.is_null())
            continue;
        // Spelt out only for an error.
        const auto path = [&] {
            return QString::fromUtf8(key.data(), qsizetype(key.size())) + QStringLiteral("[%1]").arg(i);
        };
        if (!element.is_object())
            fail(path().toStdString(), QStringLiteral("must be a map"));
        try {
            records.append(readRecord<R>(element));
        } catch (const RecordReadError &error) {
            throw error.nestedIn(path());
        }
        ++i;
    }
    return records;
}

template<typename R, JsonSource V>
QList<R> recordList(const V &object, std::string_view key)
{
    const V *value = find(object, key);
    if (value == nullptr || value->is_null())
        fail(key, QStringLiteral("is required"));
    return recordListOf<R>(*value, key);
}

// Absent or null reads as the empty list.
template<typename R, JsonSource V>
QList<R> optionalRecordList(const V &object, std::string_view key)
{
    if (isMissing(object, key))
        return {};
    return recordList<R>(object, key);
}

// A list of records read only when the key is present: absent is the empty list; a present value, null included,
// must be a list of maps.
template<typename R, JsonSource V>
QList<R> recordListIfPresent(const V &object, std::string_view key)
{
    const V *value = find(object, key);
    if (value == nullptr)
        return {};
    return recordListOf<R>(*value, key);
}

// A page of records whose null elements are skipped (the backend sends them for records it could not populate).
template<typename R, JsonSource V>
QList<R> recordListSkippingNulls(const V &object, std::string_view key)
{
    const V *value = find(object, key);
    if (value == nullptr || value->is_null())
        fail(key, QStringLiteral("is required"));
    return recordListOf<R>(*value, key, true);
}

// Id or record: a text is the linked record's id, a map is the record itself (whose id is taken from R::id()).
// Absent or null gives neither. Any other value fails.
template<typename R, JsonSource V>
void idOrRecord(const V &object, std::string_view key, QString &id, std::optional<R> &linked)
{
    const V *value = find(object, key);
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
template<PosEnum E, JsonSource V>
E enumByName(const V &object, std::string_view key, std::optional<E> fallback = std::nullopt,
             Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    const V *value = find(object, key);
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
