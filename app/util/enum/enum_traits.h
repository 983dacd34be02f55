#pragma once

// The operations every enumeration offers: its values' names, positions, qualified texts ("CartType.sales") and the
// list of all values in declaration order. Each enumeration specialises EnumInfo with its type name and names.

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

namespace pos {

template<typename E>
struct EnumInfo; // specialised per enumeration: typeName, names (std::array<std::string_view, N>)

template<typename E>
concept PosEnum = std::is_enum_v<E> && requires
{
    EnumInfo<E>::typeName;
    EnumInfo<E>::names;
};

namespace detail {

constexpr bool isEnumBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

constexpr std::string_view trimEnumName(std::string_view v)
{
    while (!v.empty() && isEnumBlank(v.front()))
        v.remove_prefix(1);
    while (!v.empty() && isEnumBlank(v.back()))
        v.remove_suffix(1);
    return v;
}

constexpr std::size_t countEnumNames(std::string_view list)
{
    std::size_t n = 1;
    for (char c : list)
        n += c == ',' ? 1 : 0;
    return n;
}

// Splits the stringised value list of POS_ENUM into the values' names.
template<std::size_t N>
constexpr std::array<std::string_view, N> splitEnumNames(std::string_view list)
{
    std::array<std::string_view, N> names{};
    std::size_t index = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == ',') {
            names[index++] = trimEnumName(list.substr(start, i - start));
            start = i + 1;
        }
    }
    names[index] = trimEnumName(list.substr(start));
    return names;
}

} // namespace detail

// Declares `enum class Name { values... }` and its EnumInfo in one go. Use inside namespace pos; the values must be
// plain identifiers without initialisers (their positions are their declaration order).
#define POS_ENUM(Name, ...)                                                                                            \
    enum class Name { __VA_ARGS__ };                                                                                   \
    template<>                                                                                                         \
    struct EnumInfo<Name>                                                                                              \
    {                                                                                                                  \
        static constexpr std::string_view typeName = #Name;                                                            \
        static constexpr auto names =                                                                                  \
            ::pos::detail::splitEnumNames<::pos::detail::countEnumNames(#__VA_ARGS__)>(#__VA_ARGS__);                  \
    }

template<PosEnum E>
constexpr std::size_t enumCount()
{
    return EnumInfo<E>::names.size();
}

// Position in declaration order, counted from 0.
template<PosEnum E>
constexpr int enumIndex(E value)
{
    return static_cast<int>(value);
}

template<PosEnum E>
constexpr std::string_view enumNameView(E value)
{
    return EnumInfo<E>::names[static_cast<std::size_t>(value)];
}

template<PosEnum E>
QString enumName(E value)
{
    const std::string_view name = enumNameView(value);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// The enumeration's name, a point and the value's name: the form shown in messages and log lines.
template<PosEnum E>
QString enumQualified(E value)
{
    const std::string_view type = EnumInfo<E>::typeName;
    return QString::fromLatin1(type.data(), static_cast<qsizetype>(type.size())) + QLatin1Char('.') + enumName(value);
}

template<PosEnum E>
constexpr std::array<E, enumCount<E>()> enumValues()
{
    std::array<E, enumCount<E>()> values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<E>(i);
    return values;
}

// The value whose name is exactly the text (or equal ignoring case); none when no name matches.
template<PosEnum E>
std::optional<E> enumFromName(QStringView text, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    for (std::size_t i = 0; i < enumCount<E>(); ++i) {
        const std::string_view name = EnumInfo<E>::names[i];
        if (QLatin1StringView(name.data(), static_cast<qsizetype>(name.size())).compare(text, cs) == 0)
            return static_cast<E>(i);
    }
    return std::nullopt;
}

} // namespace pos
