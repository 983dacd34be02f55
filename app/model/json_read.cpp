#include "model/json_read.h"

#include "model/json_element.h"
#include "model/length_and_ends.h"

#include "util/helper.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace pos {

RecordReadError::RecordReadError(const QString &key, const QString &reason)
    : std::runtime_error((key + QStringLiteral(": ") + reason).toStdString())
    , m_key(key)
    , m_reason(reason)
{
}

RecordReadError RecordReadError::nestedIn(const QString &outerKey) const
{
    return RecordReadError(outerKey + QLatin1Char('.') + m_key, m_reason);
}

namespace read {

namespace {

QString keyText(std::string_view key)
{
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

template<JsonSource V>
QString typeOf(const V &value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return QStringLiteral("null");
    case Json::value_t::boolean:
        return QStringLiteral("a bool");
    case Json::value_t::string:
        return QStringLiteral("a text");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return QStringLiteral("an integer");
    case Json::value_t::number_float:
        return QStringLiteral("a real");
    case Json::value_t::object:
        return QStringLiteral("a map");
    case Json::value_t::array:
        return QStringLiteral("a list");
    default:
        return QStringLiteral("an unsupported value");
    }
}

template<JsonSource V>
[[noreturn]] void wrongType(std::string_view key, const char *expected, const V &value)
{
    fail(key, QStringLiteral("expected %1, got %2").arg(QLatin1String(expected), typeOf(value)));
}

QString realText(double value);

// NaN and the infinities come only from documents; as JSON they are written as null, so a record holding one
// would not read back. They are refused wherever a number is read.
double finite(double real, std::string_view key)
{
    if (!std::isfinite(real))
        fail(key, QStringLiteral("%1 is not a finite number").arg(realText(real)));
    return real;
}

// Shortest decimal text that reads back to the same double, with a point for whole reals ("5.0").
QString realText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// Short texts come again and again in one reply (every line of a bundle names the same store, staff and invoice;
// every product of a page its store, its creator and the batches it lists), and so do small lists and maps (a
// line's categories, a product's stock by condition): each is made once, and later reads share what was made, as
// any copy of a QString, a QStringList or a held value shares it. What the values last read were made into is kept
// per thread, in one of a fixed set of places found from the value's bytes (a text's own, a list's or map's
// identity: model/json_element.h); it is taken from its place only when the bytes are the same, and replaced there
// otherwise.
template<typename T, std::size_t Longest>
class Repeated
{
public:
    static constexpr std::size_t kLongest = Longest;
    static_assert(kLongest < 255);

    template<typename Make>
    T made(std::string_view bytes, Make &&make)
    {
        Place &place = m_places[placeOf(bytes)];
        if (place.size == bytes.size() && sameJsonKey(std::string_view(place.bytes, bytes.size()), bytes))
            return place.made;
        place.made = make();
        std::memcpy(place.bytes, bytes.data(), bytes.size());
        place.size = std::uint8_t(bytes.size());
        return place.made;
    }

private:
    struct Place
    {
        T made;
        // No bytes kept are this long, so an unused place matches none.
        std::uint8_t size = std::uint8_t(kLongest + 1);
        char bytes[kLongest];
    };

    [[gnu::always_inline]] static unsigned placeOf(std::string_view bytes)
    {
        const std::size_t size = bytes.size();
        const auto *at = reinterpret_cast<const unsigned char *>(bytes.data());
        std::uint64_t mixed = lengthAndEnds(bytes);
        // Lists and maps that differ only in their middle bytes still mostly land apart.
        if (size > 16) {
            std::uint64_t middle;
            std::memcpy(&middle, at + size / 2 - 4, 8);
            mixed ^= middle * 0xD6E8FEB86659FD93ull;
        }
        return unsigned(mixed >> 56);
    }

    std::array<Place, 256> m_places;
};

// Texts up to this many bytes are shared.
constexpr std::size_t kSharedText = 30;
// Lists and maps whose identity is up to this many bytes are shared.
constexpr std::size_t kSharedIdentity = 126;

QString makeText(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

QString textOf(std::string_view text)
{
    // The empty text is made without allocating; a long one is rarely given twice.
    if (text.empty() || text.size() > kSharedText)
        return makeText(text);
    thread_local Repeated<QString, kSharedText> repeated;
    return repeated.made(text, [text] { return makeText(text); });
}

std::string_view stringOf(const Json &value)
{
    return value.get_ref<const std::string &>();
}

std::string_view stringOf(const JsonElement &value)
{
    return value.text();
}

JsonValue heldOf(const Json &value)
{
    return JsonValue(value);
}

JsonValue heldOf(const JsonElement &value)
{
    // A held value is never changed, so a list or map held again shares the value made for it before. (Texts held
    // again were shared too, which saved nothing the benchmarks show.)
    if (value.is_string())
        return JsonValue(Json(std::string(value.text())));
    if (value.is_object() || value.is_array()) {
        char identity[kSharedIdentity];
        if (const std::size_t size = value.writeIdentity(identity, sizeof identity)) {
            thread_local Repeated<JsonValue, kSharedIdentity> repeatedValues;
            return repeatedValues.made(std::string_view(identity, size),
                                       [&value] { return JsonValue(value.toJson()); });
        }
    }
    return JsonValue(value.toJson());
}

// An integer's decimal digits, as QString::number writes them; a number given again (a line's batch) shares them.
template<typename I>
QString digitsOf(I number)
{
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    return textOf(std::string_view(digits, std::size_t(written.ptr - digits)));
}

} // namespace

QString text(std::string_view bytes)
{
    return textOf(bytes);
}

QString textForm(const JsonElement &value)
{
    switch (value.type()) {
    case Json::value_t::object:
    case Json::value_t::array:
        return textForm(value.toJson());
    case Json::value_t::null:
        return QStringLiteral("null");
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::string:
        return textOf(value.text());
    case Json::value_t::number_integer:
        return digitsOf(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return digitsOf(value.get<quint64>());
    case Json::value_t::number_float:
        return realText(value.get<double>());
    default:
        return QStringLiteral("null");
    }
}

QString textForm(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return QStringLiteral("null");
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string &>());
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float:
        return realText(value.get<double>());
    default:
        // A list or map as its JSON text; text that is not UTF-8 is replaced rather than thrown on, so a reader
        // fails with its own error.
        return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
}

const Json *find(const Json &object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    if (it == object.end())
        return nullptr;
    return &*it;
}

bool isMissing(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    return value == nullptr || value->is_null();
}

void fail(std::string_view key, const QString &reason)
{
    throw RecordReadError(keyText(key), reason);
}

void requireObject(const Json &object, std::string_view what)
{
    if (!object.is_object())
        fail(what, QStringLiteral("expected a map, got %1").arg(typeOf(object)));
}

void requireObject(const JsonElement &object, std::string_view what)
{
    if (!object.is_object())
        fail(what, QStringLiteral("expected a map, got %1").arg(typeOf(object)));
}

namespace {

template<JsonSource V>
QString asText(const V &value, std::string_view key)
{
    if (!value.is_string())
        wrongType(key, "a text", value);
    return textOf(stringOf(value));
}

template<JsonSource V>
bool asBool(const V &value, std::string_view key)
{
    if (!value.is_boolean())
        wrongType(key, "a bool", value);
    return value.template get<bool>();
}

template<JsonSource V>
qint64 asInt64(const V &value, std::string_view key)
{
    if (value.is_number_unsigned()) {
        if (value.template get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            fail(key, QStringLiteral("integer out of range"));
        return qint64(value.template get<quint64>());
    }
    if (!value.is_number_integer())
        wrongType(key, "an integer", value);
    return value.template get<qint64>();
}

template<JsonSource V>
int asInt(const V &value, std::string_view key)
{
    const qint64 wide = as<qint64>(value, key);
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        fail(key, QStringLiteral("integer out of range"));
    return int(wide);
}

template<JsonSource V>
double asDouble(const V &value, std::string_view key)
{
    if (!value.is_number())
        wrongType(key, "a number", value);
    return finite(value.template get<double>(), key);
}

template<JsonSource V>
JsonValue asHeld(const V &value, std::string_view)
{
    return heldOf(value);
}

template<JsonSource V>
QStringList textsOf(const V &value, std::string_view key)
{
    QStringList texts;
    texts.reserve(qsizetype(value.size()));
    std::size_t i = 0;
    for (const auto &text : elementsOf(value)) {
        // The element's own key is spelt out only when it fails: lists of serial numbers are long.
        if (!text.is_string())
            wrongType((keyText(key) + QStringLiteral("[%1]").arg(i)).toStdString(), "a text", text);
        texts.append(textOf(stringOf(text)));
        ++i;
    }
    return texts;
}

template<JsonSource V>
QStringList asTexts(const V &value, std::string_view key)
{
    if (!value.is_array())
        wrongType(key, "a list of texts", value);
    if constexpr (std::is_same_v<V, JsonElement>) {
        // A short list read again shares the one made before (one that failed was never kept).
        char identity[kSharedIdentity];
        if (const std::size_t size = value.writeIdentity(identity, sizeof identity)) {
            thread_local Repeated<QStringList, kSharedIdentity> repeated;
            return repeated.made(std::string_view(identity, size), [&] { return textsOf(value, key); });
        }
    }
    return textsOf(value, key);
}

template<JsonSource V>
Number asNumber(const V &value, std::string_view key)
{
    if (value.is_number_float())
        return Number(finite(value.template get<double>(), key));
    if (!value.is_number())
        wrongType(key, "a number", value);
    return Number(as<qint64>(value, key));
}

template<JsonSource V>
QList<JsonValue> heldListOf(const V &value)
{
    QList<JsonValue> values;
    values.reserve(qsizetype(value.size()));
    for (const auto &element : elementsOf(value))
        values.append(heldOf(element));
    return values;
}

template<JsonSource V>
QList<JsonValue> asHeldList(const V &value, std::string_view key)
{
    if (!value.is_array())
        wrongType(key, "a list", value);
    if constexpr (std::is_same_v<V, JsonElement>) {
        // A short list read again shares the one made before.
        char identity[kSharedIdentity];
        if (const std::size_t size = value.writeIdentity(identity, sizeof identity)) {
            thread_local Repeated<QList<JsonValue>, kSharedIdentity> repeated;
            return repeated.made(std::string_view(identity, size), [&] { return heldListOf(value); });
        }
    }
    return heldListOf(value);
}

} // namespace

template<JsonSource V>
QString requiredTextForm(const V &object, std::string_view key)
{
    const V *value = find(object, key);
    if (value == nullptr)
        fail(key, QStringLiteral("is required"));
    if (value->is_null())
        fail(key, QStringLiteral("is required, got null"));
    return textForm(*value);
}

template<JsonSource V>
std::optional<QString> optionalTextForm(const V &object, std::string_view key)
{
    const V *value = find(object, key);
    if (value == nullptr || value->is_null())
        return std::nullopt;
    return textForm(*value);
}

template<JsonSource V>
bool trueOnly(const V &object, std::string_view key)
{
    const V *value = find(object, key);
    return value != nullptr && value->is_boolean() && value->template get<bool>();
}

template<JsonSource V>
JsonValue mapOrEmpty(const V &object, std::string_view key)
{
    const V *value = find(object, key);
    if (value == nullptr || value->is_null())
        return JsonValue::emptyObject();
    if (!value->is_object())
        wrongType(key, "a map", *value);
    return heldOf(*value);
}

template<JsonSource V>
QString upperCased(const V &object, std::string_view key)
{
    return required<QString>(object, key).toUpper();
}

namespace {

namespace {

// A JSON number as the parsed and lenient terms read it, without the round trip through its text form (which reads
// back to the same double: the shortest form for reals, the digits for integers). None for a text, and for a
// non-finite real, which the text form's own path refuses.
template<JsonSource V>
std::optional<double> numberAsParsed(const V &value)
{
    switch (value.type()) {
    case Json::value_t::number_integer:
        return double(value.template get<qint64>());
    case Json::value_t::number_unsigned:
        return double(value.template get<quint64>());
    case Json::value_t::number_float:
        if (std::isfinite(value.template get<double>()))
            return value.template get<double>();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

} // namespace

std::optional<double> realFromText(std::string_view text)
{
    const char *begin = text.data();
    const char *end = begin + text.size();
    while (begin != end && isAsciiSpace(*begin))
        ++begin;
    while (end != begin && isAsciiSpace(end[-1]))
        --end;
    const char *p = begin;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const char *digits = p;
    bool nonZero = false;
    int integerDigits = 0;
    int fractionDigits = 0;
    for (; p != end && isAsciiDigit(*p); ++p, ++integerDigits)
        nonZero |= *p != '0';
    if (p != end && *p == '.') {
        ++p;
        for (; p != end && isAsciiDigit(*p); ++p, ++fractionDigits)
            nonZero |= *p != '0';
    }
    if (integerDigits + fractionDigits == 0)
        return std::nullopt;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end && (*p == '+' || *p == '-'))
            ++p;
        if (p == end || !isAsciiDigit(*p))
            return std::nullopt;
        while (p != end && isAsciiDigit(*p))
            ++p;
    }
    if (p != end)
        return std::nullopt;
    double value = 0;
    const auto read = std::from_chars(digits, end, value);
    // Only a plainly normal result is taken from here; values out of range, subnormal or read otherwise go through
    // the text conversion itself, so the two never differ.
    if (read.ec == std::errc{} && read.ptr == end && std::isfinite(value) &&
        (nonZero ? std::fabs(value) >= std::numeric_limits<double>::min() : value == 0))
        return negative ? -value : value;
    return tryParseDouble(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

template<JsonSource V>
double parsed(const V &object, std::string_view key)
{
    const V *value = find(object, key);
    if (value != nullptr) {
        if (const std::optional<double> number = numberAsParsed(*value))
            return *number;
        if (value->is_string()) {
            // A number held as text, read without making a QString of it.
            const std::optional<double> number = realFromText(stringOf(*value));
            if (!number || !std::isfinite(*number))
                fail(key, QStringLiteral("\"%1\" is not a number").arg(textForm(*value)));
            return *number;
        }
    }
    const QString text = value == nullptr ? QStringLiteral("null") : textForm(*value);
    if (value != nullptr && !value->is_string() && !value->is_number())
        fail(key, QStringLiteral("\"%1\" is not a number").arg(text));
    std::optional<double> number = tryParseDouble(text);
    if (!number || !std::isfinite(*number))
        fail(key, QStringLiteral("\"%1\" is not a number").arg(text));
    return *number;
}

template<JsonSource V>
double parsed(const V &object, std::string_view key, double fallback)
{
    if (isMissing(object, key))
        return fallback;
    return parsed(object, key);
}

template<JsonSource V>
std::optional<double> parsedOptional(const V &object, std::string_view key)
{
    if (isMissing(object, key))
        return std::nullopt;
    return parsed(object, key);
}

template<JsonSource V>
double lenient(const V &object, std::string_view key)
{
    const V *value = find(object, key);
    if (value == nullptr)
        return 0.0;
    if (value->is_number_float())
        finite(value->template get<double>(), key);
    if (const std::optional<double> number = numberAsParsed(*value))
        return *number;
    if (value->is_string())
        return realFromText(stringOf(*value)).value_or(0.0);
    return convertToDouble(textForm(*value));
}

namespace {

namespace {

int wholeInt(double real, std::string_view key)
{
    const double whole = std::trunc(real);
    if (!std::isfinite(whole) || whole < double(std::numeric_limits<int>::min()) ||
        whole > double(std::numeric_limits<int>::max()))
        fail(key, QStringLiteral("%1 is out of range").arg(realText(real)));
    return int(whole);
}

} // namespace

} // namespace

template<JsonSource V>
int truncated(const V &object, std::string_view key)
{
    const V *value = find(object, key);
    if (value != nullptr && (value->is_number_integer() || value->is_number_unsigned()))
        return as<int>(*value, key);
    return wholeInt(required<double>(object, key), key);
}

template<JsonSource V>
std::optional<int> optionalTruncated(const V &object, std::string_view key)
{
    if (isMissing(object, key))
        return std::nullopt;
    return truncated(object, key);
}

template<JsonSource V>
qint64 integerText(const V &object, std::string_view key)
{
    const V *value = find(object, key);
    if (value == nullptr || value->is_null())
        fail(key, QStringLiteral("is required"));
    if (value->is_number_integer() || value->is_number_unsigned())
        return as<qint64>(*value, key);
    if (!value->is_string())
        fail(key, QStringLiteral("\"%1\" is not a whole number").arg(textForm(*value)));
    const QString text = textForm(*value);
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    if (!ok)
        fail(key, QStringLiteral("\"%1\" is not a whole number").arg(text));
    return number;
}

qint64 whole(const Number &number, std::string_view key)
{
    if (!number.fitsInteger())
        fail(key, QStringLiteral("%1 is out of range").arg(number.toString()));
    return number.toInteger();
}

template<JsonSource V>
int parsedTruncated(const V &object, std::string_view key)
{
    return wholeInt(parsed(object, key), key);
}

template<JsonSource V>
std::optional<JsonValue> optionalMap(const V &object, std::string_view key)
{
    const V *value = find(object, key);
    if (value == nullptr || value->is_null())
        return std::nullopt;
    if (!value->is_object())
        wrongType(key, "a map", *value);
    return heldOf(*value);
}

template<JsonSource V>
double parsedIfPresent(const V &object, std::string_view key, double fallback)
{
    if (find(object, key) == nullptr)
        return fallback;
    return parsed(object, key);
}

template<JsonSource V>
std::optional<double> lenientIfPresent(const V &object, std::string_view key)
{
    if (find(object, key) == nullptr)
        return std::nullopt;
    return lenient(object, key);
}

template<JsonSource V>
std::optional<JsonValue> mapIfMap(const V &object, std::string_view key)
{
    const V *value = find(object, key);
    if (value == nullptr || !value->is_object())
        return std::nullopt;
    return heldOf(*value);
}

template<JsonSource V>
std::optional<QString> idOfIdOrRecord(const V &object, std::string_view key)
{
    const V *value = find(object, key);
    if (value == nullptr || value->is_null())
        return std::nullopt;
    if (value->is_object()) {
        try {
            return optional<QString>(*value, "_id");
        } catch (const RecordReadError &error) {
            throw error.nestedIn(keyText(key));
        }
    }
    if (!value->is_string())
        fail(key, QStringLiteral("must be an id or a map, got %1").arg(typeOf(*value)));
    return as<QString>(*value, key);
}

template<typename T, JsonSource V>
T as(const V &value, std::string_view key)
{
    if constexpr (std::is_same_v<T, QString>)
        return asText(value, key);
    else if constexpr (std::is_same_v<T, bool>)
        return asBool(value, key);
    else if constexpr (std::is_same_v<T, qint64>)
        return asInt64(value, key);
    else if constexpr (std::is_same_v<T, int>)
        return asInt(value, key);
    else if constexpr (std::is_same_v<T, double>)
        return asDouble(value, key);
    else if constexpr (std::is_same_v<T, JsonValue>)
        return asHeld(value, key);
    else if constexpr (std::is_same_v<T, QStringList>)
        return asTexts(value, key);
    else if constexpr (std::is_same_v<T, Number>)
        return asNumber(value, key);
    else if constexpr (std::is_same_v<T, QList<JsonValue>>)
        return asHeldList(value, key);
    else
        static_assert(!sizeof(T), "no read of this type");
}

// Every type and term, built for both sources.
#define POS_READ_AS(T)                                                                                                 \
    template T as<T, Json>(const Json &, std::string_view);                                                            \
    template T as<T, JsonElement>(const JsonElement &, std::string_view);
POS_READ_AS(QString)
POS_READ_AS(bool)
POS_READ_AS(qint64)
POS_READ_AS(int)
POS_READ_AS(double)
POS_READ_AS(JsonValue)
POS_READ_AS(QStringList)
POS_READ_AS(Number)
POS_READ_AS(QList<JsonValue>)
#undef POS_READ_AS

#define POS_READ_TERM(R, NAME, ...)                                                                                    \
    template R NAME<Json>(const Json &, std::string_view __VA_OPT__(, ) __VA_ARGS__);                                  \
    template R NAME<JsonElement>(const JsonElement &, std::string_view __VA_OPT__(, ) __VA_ARGS__);
POS_READ_TERM(QString, upperCased)
POS_READ_TERM(QString, requiredTextForm)
POS_READ_TERM(std::optional<QString>, optionalTextForm)
POS_READ_TERM(bool, trueOnly)
POS_READ_TERM(JsonValue, mapOrEmpty)
POS_READ_TERM(double, parsed)
POS_READ_TERM(double, parsed, double)
POS_READ_TERM(std::optional<double>, parsedOptional)
POS_READ_TERM(double, lenient)
POS_READ_TERM(int, truncated)
POS_READ_TERM(std::optional<int>, optionalTruncated)
POS_READ_TERM(int, parsedTruncated)
POS_READ_TERM(qint64, integerText)
POS_READ_TERM(std::optional<JsonValue>, optionalMap)
POS_READ_TERM(double, parsedIfPresent, double)
POS_READ_TERM(std::optional<double>, lenientIfPresent)
POS_READ_TERM(std::optional<JsonValue>, mapIfMap)
POS_READ_TERM(std::optional<QString>, idOfIdOrRecord)
#undef POS_READ_TERM

} // namespace read

namespace write {

Json value(const Number &number)
{
    if (number.isInteger())
        return number.toInteger();
    return number.toDouble();
}

Json value(const QStringList &texts)
{
    Json list = Json::array();
    for (const QString &text : texts)
        list.push_back(text.toStdString());
    return list;
}

} // namespace write

} // namespace pos
