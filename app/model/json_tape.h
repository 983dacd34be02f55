#pragma once

// The one place that knows how simdjson lays out a parsed text. simdjson writes every value of the text, in order,
// to one array of 64-bit words, its tape (in the layout its documentation describes): a value's word begins with
// its kind; a number's value is the word after it; a text's word holds where the text is in the document's string
// buffer, which keeps its 32-bit length before its bytes; a list's or map's opening word holds the place after its
// closing word and its count of elements (stopping at a mask); a map's members are its keys (texts) each followed
// by its value.
//
// The reader (model/json.cpp, model/json_element.cpp) asks only what this file answers: a value's kind and the
// place after it, a list's or map's end and count, a text, a number, whether two values are the same to the letter.
// A change of simdjson's layout is then this file and its tests (model/json_element_test.cpp).
//
// Include this only from the reader's .cpp files: it brings in simdjson.

#include "model/json.h"
#include "model/json_element.h"

#include <simdjson.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace pos::tape {

static_assert(simdjson::SIMDJSON_VERSION_MAJOR == 3, "the tape layout read here is simdjson 3's");

using Document = simdjson::dom::document;
using Kind = simdjson::internal::tape_type;

// The root value of the text the parser read last: the tape's first word is the root's own, the value follows.
inline JsonPlace rootOf(const simdjson::dom::parser &parser)
{
    return JsonPlace{&parser.doc, 1};
}

[[gnu::always_inline]] inline const Document &documentOf(const JsonPlace &place)
{
    return *static_cast<const Document *>(place.document);
}

[[gnu::always_inline]] inline const std::uint64_t *tapeOf(const JsonPlace &place)
{
    return documentOf(place).tape.get();
}

[[gnu::always_inline]] inline Kind kindOf(std::uint64_t word)
{
    return Kind(word >> 56);
}

// The place of a list's or map's closing word, from its opening word.
[[gnu::always_inline]] inline std::size_t endAt(std::uint64_t word)
{
    return std::size_t(std::uint32_t(word)) - 1;
}

// A list's or map's count from its opening word; kCountStops for that many or more.
inline constexpr std::size_t kCountStops = simdjson::internal::JSON_COUNT_MASK;
[[gnu::always_inline]] inline std::size_t countAt(std::uint64_t word)
{
    return std::size_t((word >> 32) & simdjson::internal::JSON_COUNT_MASK);
}

// The kind of the value at `at`, as the tree keeps it (a whole number is unsigned unless it is negative), and the
// place after it, in one look at its word.
[[gnu::always_inline]] inline Json::value_t kindAndPlaceAfter(const std::uint64_t *tape, std::size_t &at)
{
    const std::uint64_t word = tape[at];
    switch (kindOf(word)) {
    case Kind::START_OBJECT:
        at = endAt(word) + 1;
        return Json::value_t::object;
    case Kind::START_ARRAY:
        at = endAt(word) + 1;
        return Json::value_t::array;
    case Kind::STRING:
        at += 1;
        return Json::value_t::string;
    case Kind::INT64: {
        const bool negative = std::int64_t(tape[at + 1]) < 0;
        at += 2;
        return negative ? Json::value_t::number_integer : Json::value_t::number_unsigned;
    }
    case Kind::UINT64:
        at += 2;
        return Json::value_t::number_unsigned;
    case Kind::DOUBLE:
        at += 2;
        return Json::value_t::number_float;
    case Kind::TRUE_VALUE:
    case Kind::FALSE_VALUE:
        at += 1;
        return Json::value_t::boolean;
    default:
        at += 1;
        return Json::value_t::null;
    }
}

[[gnu::always_inline]] inline Json::value_t kindAt(const JsonPlace &place)
{
    std::size_t at = place.at;
    return kindAndPlaceAfter(tapeOf(place), at);
}

[[gnu::always_inline]] inline std::size_t placeAfter(const std::uint64_t *tape, std::size_t at)
{
    kindAndPlaceAfter(tape, at);
    return at;
}

// The text (or key) whose word is `word`.
[[gnu::always_inline]] inline std::string_view textAt(const Document &document, std::uint64_t word)
{
    const std::uint8_t *at = document.string_buf.get() + (word & simdjson::internal::JSON_VALUE_MASK);
    std::uint32_t length;
    std::memcpy(&length, at, sizeof(length));
    return std::string_view(reinterpret_cast<const char *>(at + sizeof(length)), length);
}

[[gnu::always_inline]] inline std::string_view textAt(const JsonPlace &place)
{
    return textAt(documentOf(place), tapeOf(place)[place.at]);
}

[[gnu::always_inline]] inline bool isTrue(const JsonPlace &place)
{
    return kindOf(tapeOf(place)[place.at]) == Kind::TRUE_VALUE;
}

// The number at `place` (of one of the three kinds of number) as T, converted as `Json::get` converts.
template<typename T>
[[gnu::always_inline]] inline T numberAt(const JsonPlace &place)
{
    const std::uint64_t *word = tapeOf(place) + place.at;
    switch (kindOf(word[0])) {
    case Kind::INT64:
        return T(std::int64_t(word[1]));
    case Kind::UINT64:
        return T(word[1]);
    case Kind::DOUBLE:
        return T(std::bit_cast<double>(word[1]));
    default:
        return T();
    }
}

// The place of a list's or map's closing word (its elements, or its keys and values, lie between).
[[gnu::always_inline]] inline std::size_t endOf(const JsonPlace &place)
{
    return endAt(tapeOf(place)[place.at]);
}

// The count of a list's elements or a map's keys (a key given twice counts twice), counted where it is past the
// count the tape holds.
inline std::size_t countOf(const JsonPlace &place, bool map)
{
    const std::uint64_t *tape = tapeOf(place);
    const std::size_t count = countAt(tape[place.at]);
    if (count < kCountStops)
        return count;
    const std::size_t end = endAt(tape[place.at]);
    std::size_t counted = 0;
    for (std::size_t at = place.at + 1; at < end; ++counted)
        at = placeAfter(tape, map ? at + 1 : at);
    return counted;
}

// Each member of the map at `place` in the text's order, a key given twice each time: visit(key, value's place,
// value's kind).
template<typename Visit>
[[gnu::always_inline]] inline void forEachMember(const JsonPlace &place, Visit &&visit)
{
    const Document &document = documentOf(place);
    const std::uint64_t *tape = document.tape.get();
    const std::size_t end = endAt(tape[place.at]);
    for (std::size_t at = place.at + 1; at < end;) {
        const std::string_view key = textAt(document, tape[at]);
        const std::size_t valueAt = at + 1;
        at = valueAt;
        const Json::value_t kind = kindAndPlaceAfter(tape, at);
        visit(key, JsonPlace{place.document, valueAt}, kind);
    }
}

// The value at `place` written out in `capacity` bytes at most at `out`: each value as a kind byte, then a text's
// length and bytes, a number's eight bytes as read, or a list's or map's count and its elements (a map's each
// after its key's length and bytes), so that no value's bytes begin another's. The count of bytes, or 0 when they
// do not fit.
class IdentityWriter
{
public:
    IdentityWriter(const JsonPlace &place, char *out, std::size_t capacity)
        : m_document(documentOf(place))
        , m_tape(m_document.tape.get())
        , m_out(out)
        , m_at(out)
        , m_end(out + capacity)
    {
    }

    std::size_t write(std::size_t at) { return writeAt(at) != 0 ? std::size_t(m_at - m_out) : 0; }

private:
    // Writes the value at tape place `at`; the place after it, or 0 when it does not fit.
    std::size_t writeAt(std::size_t at)
    {
        const std::uint64_t word = m_tape[at];
        switch (kindOf(word)) {
        case Kind::START_OBJECT:
        case Kind::START_ARRAY: {
            const bool map = kindOf(word) == Kind::START_OBJECT;
            const std::size_t count = countAt(word);
            // A count the tape does not hold is past any identity's room.
            if (count == kCountStops || !put(map ? '{' : '[') || !putSize(count))
                return 0;
            const std::size_t end = endAt(word);
            for (std::size_t next = at + 1; next < end;) {
                if (map) {
                    if (!putText(textAt(m_document, m_tape[next])))
                        return 0;
                    ++next;
                }
                next = writeAt(next);
                if (next == 0)
                    return 0;
            }
            return end + 1;
        }
        case Kind::STRING:
            return put('"') && putText(textAt(m_document, word)) ? at + 1 : 0;
        case Kind::INT64:
            return put('i') && putBytes(m_tape[at + 1]) ? at + 2 : 0;
        case Kind::UINT64:
            return put('u') && putBytes(m_tape[at + 1]) ? at + 2 : 0;
        case Kind::DOUBLE:
            return put('d') && putBytes(m_tape[at + 1]) ? at + 2 : 0;
        case Kind::TRUE_VALUE:
            return put('t') ? at + 1 : 0;
        case Kind::FALSE_VALUE:
            return put('f') ? at + 1 : 0;
        case Kind::NULL_VALUE:
            return put('n') ? at + 1 : 0;
        default:
            return 0;
        }
    }

    bool put(char kind)
    {
        if (m_at == m_end)
            return false;
        *m_at++ = kind;
        return true;
    }
    template<typename T>
    bool putBytes(const T &value)
    {
        if (std::size_t(m_end - m_at) < sizeof(T))
            return false;
        std::memcpy(m_at, &value, sizeof(T));
        m_at += sizeof(T);
        return true;
    }
    bool putSize(std::size_t size) { return size <= 0xFFFFFFFFu && putBytes(std::uint32_t(size)); }
    bool putText(std::string_view text)
    {
        if (!putSize(text.size()) || std::size_t(m_end - m_at) < text.size())
            return false;
        std::memcpy(m_at, text.data(), text.size());
        m_at += text.size();
        return true;
    }

    const Document &m_document;
    const std::uint64_t *m_tape;
    char *const m_out;
    char *m_at;
    char *const m_end;
};

// Whether the values at `a` and `b` are the same to the letter: the same kinds (as simdjson read them), keys in the
// same order, the same texts and the same numbers. Two such values build the same `Json` and read as the same record.
inline bool same(const JsonPlace &a, const JsonPlace &b)
{
    const Document &da = documentOf(a);
    const Document &db = documentOf(b);
    const std::uint64_t *ta = da.tape.get();
    const std::uint64_t *tb = db.tape.get();
    if (ta == tb && a.at == b.at)
        return true;
    std::size_t i = a.at;
    std::size_t j = b.at;
    const std::size_t end = placeAfter(ta, i);
    while (i < end) {
        const std::uint64_t wa = ta[i];
        const std::uint64_t wb = tb[j];
        const Kind kind = kindOf(wa);
        if (kind != kindOf(wb))
            return false;
        switch (kind) {
        case Kind::START_OBJECT:
        case Kind::START_ARRAY:
            // The same count, then the elements in turn (a count that stopped is compared element by element).
            if (countAt(wa) != countAt(wb))
                return false;
            i += 1;
            j += 1;
            break;
        case Kind::END_OBJECT:
        case Kind::END_ARRAY:
        case Kind::TRUE_VALUE:
        case Kind::FALSE_VALUE:
        case Kind::NULL_VALUE:
            i += 1;
            j += 1;
            break;
        case Kind::STRING:
            if (!sameJsonKey(textAt(da, wa), textAt(db, wb)))
                return false;
            i += 1;
            j += 1;
            break;
        case Kind::INT64:
        case Kind::UINT64:
        case Kind::DOUBLE:
            if (ta[i + 1] != tb[j + 1])
                return false;
            i += 2;
            j += 2;
            break;
        default:
            return false;
        }
    }
    return true;
}

// The starts of the values and brackets that simdjson's first stage found in the text it read last, in the order
// of the text.
inline std::pair<const std::uint32_t *, const std::uint32_t *> structuralStarts(const simdjson::dom::parser &parser)
{
    const auto &stage = *parser.implementation;
    const std::uint32_t *starts = stage.structural_indexes.get();
    return {starts, starts + stage.n_structural_indexes};
}

} // namespace pos::tape
