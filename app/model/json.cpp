#include "model/json.h"

#include <QRandomGenerator>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <locale.h>
#include <string>

namespace pos {

template struct JsonObjectMap<std::string, Json, std::less<>, std::allocator<std::pair<const std::string, Json>>>;

namespace {

struct SipKey
{
    std::uint64_t k0;
    std::uint64_t k1;
};

const SipKey &sipKey()
{
    static const SipKey key = [] {
        QRandomGenerator *random = QRandomGenerator::system();
        return SipKey{random->generate64(), random->generate64()};
    }();
    return key;
}

struct SipState
{
    std::uint64_t v0, v1, v2, v3;

    void round()
    {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }

    void absorb(std::uint64_t word)
    {
        v3 ^= word;
        round();
        v0 ^= word;
    }
};

} // namespace

std::size_t jsonKeyHash(std::string_view key) noexcept
{
    // SipHash-1-3: one compression round per word, three to finish.
    const SipKey &k = sipKey();
    SipState s{k.k0 ^ 0x736f6d6570736575ULL, k.k1 ^ 0x646f72616e646f6dULL, k.k0 ^ 0x6c7967656e657261ULL,
               k.k1 ^ 0x7465646279746573ULL};
    const char *at = key.data();
    std::size_t left = key.size();
    for (; left >= 8; left -= 8, at += 8) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        if constexpr (std::endian::native == std::endian::big)
            word = __builtin_bswap64(word);
        s.absorb(word);
    }
    std::uint64_t last = std::uint64_t(key.size()) << 56;
    for (std::size_t i = 0; i < left; ++i)
        last |= std::uint64_t(static_cast<unsigned char>(at[i])) << (8 * i);
    s.absorb(last);
    s.v2 ^= 0xff;
    s.round();
    s.round();
    s.round();
    return std::size_t(s.v0 ^ s.v1 ^ s.v2 ^ s.v3);
}

namespace {

// Builds the tree as the library's own builder does (a key given twice keeps its first place and its last value),
// counting how deep it is: the count is checked as each object or list opens, so nothing deeper than the limit is
// ever built.
class DepthLimitedBuilder
{
public:
    DepthLimitedBuilder(Json &root, bool allowExceptions)
        : m_root(root)
        , m_allowExceptions(allowExceptions)
    {
    }

    void null() { place(Json(nullptr)); }
    void boolean(bool value) { place(Json(value)); }
    void number_integer(Json::number_integer_t value) { place(Json(value)); }
    void number_unsigned(Json::number_unsigned_t value) { place(Json(value)); }
    void number_float(Json::number_float_t value) { place(Json(value)); }
    void string(Json::string_t &&value) { place(Json(std::move(value))); }

    // An object's pairs are gathered apart and handed to its map when it closes, so that the map is sized and
    // indexed once.
    void start_object()
    {
        enter();
        Json *object = place(Json(Json::value_t::object));
        if (m_pairs.size() == m_openObjects)
            m_pairs.emplace_back();
        m_open.push_back({object, m_openObjects++});
    }
    void key(Json::string_t &&name) { m_pairs[m_open.back().pairs].emplace_back(std::move(name), Json()); }
    void start_array()
    {
        enter();
        m_open.push_back({place(Json(Json::value_t::array)), kArray});
    }
    void end()
    {
        const Open open = m_open.back();
        if (open.pairs != kArray) {
            std::vector<std::pair<Json::string_t, Json>> &pairs = m_pairs[open.pairs];
            Json::object_t &map = open.container->get_ref<Json::object_t &>();
            map = Json::object_t(std::make_move_iterator(pairs.begin()), std::make_move_iterator(pairs.end()));
            pairs.clear();
            if (!keysDiffer(map)) {
                // A key came twice, which is rare: added again one by one, the first place and last value kept.
                Json::object_t given = std::move(map);
                map.clear();
                for (auto &[name, value] : given)
                    map[name] = std::move(value);
            }
            --m_openObjects;
        }
        m_open.pop_back();
    }

    // Throws the error, or returns false.
    bool parse_error(const Json::parse_error &error)
    {
        if (m_allowExceptions)
            throw error;
        return false;
    }

private:
    static constexpr std::size_t kArray = std::size_t(-1);

    // Whether no key of the map is there twice: each key's lookup finds its own pair.
    static bool keysDiffer(const Json::object_t &map)
    {
        const auto begin = map.begin();
        for (auto it = begin; it != map.end(); ++it) {
            if (map.find(it->first) != it)
                return false;
        }
        return true;
    }

    // An open container, and for an object which gathered pairs are its.
    struct Open
    {
        Json *container;
        std::size_t pairs;
    };

    Json *place(Json &&value)
    {
        if (m_open.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        const Open &open = m_open.back();
        if (open.pairs == kArray) {
            Json::array_t &items = open.container->get_ref<Json::array_t &>();
            items.push_back(std::move(value));
            return &items.back();
        }
        // The pairs of an open object do not move while a value inside it is being built: they grow only at its
        // next key.
        Json &slot = m_pairs[open.pairs].back().second;
        slot = std::move(value);
        return &slot;
    }

    void enter()
    {
        if (m_open.size() >= std::size_t(kMaxJsonDepth))
            throw JsonNestingError();
    }

    Json &m_root;
    std::vector<Open> m_open;
    // Gathered pairs per open object, outermost first; kept between objects for their storage.
    std::vector<std::vector<std::pair<Json::string_t, Json>>> m_pairs;
    std::size_t m_openObjects = 0;
    bool m_allowExceptions;
};

// The JSON grammar (RFC 8259) read straight from the text, accepting and giving exactly what the library's parser
// does: the same numbers (integers as signed or unsigned, others as doubles), strings checked as UTF-8, a leading
// byte-order mark skipped. It exists because the library reads a character at a time through a general input
// layer, and megabyte replies are read on the UI thread. One difference, on purpose: a number too large for a
// double is a parse error here (the library throws its out-of-range error, which callers expecting a parse error
// did not catch).
class TextParser
{
public:
    TextParser(std::string_view text, DepthLimitedBuilder &builder)
        : m_begin(text.data())
        , m_at(text.data())
        , m_end(text.data() + text.size())
        , m_builder(builder)
    {
    }

    bool parse()
    {
        if (m_at != m_end && byte(*m_at) == 0xEF) {
            if (m_end - m_at < 3 || byte(m_at[1]) != 0xBB || byte(m_at[2]) != 0xBF)
                return fail("invalid BOM; must be 0xEF 0xBB 0xBF if given");
            m_at += 3;
        }
        skipSpace();
        if (!value())
            return false;
        skipSpace();
        if (m_at != m_end)
            return fail("syntax error while parsing value - expected end of input");
        return true;
    }

private:
    static unsigned char byte(char c) { return static_cast<unsigned char>(c); }

    bool fail(const std::string &message)
    {
        const std::size_t at = std::size_t(m_at - m_begin) + 1;
        return m_builder.parse_error(Json::parse_error::create(101, at, message, nullptr));
    }

    void skipSpace()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    bool value()
    {
        if (m_at == m_end)
            return fail("syntax error while parsing value - unexpected end of input");
        switch (*m_at) {
        case '{':
            return object();
        case '[':
            return array();
        case '"': {
            Json::string_t text;
            if (!string(text))
                return false;
            m_builder.string(std::move(text));
            return true;
        }
        case 't':
            return literal("true", [this] { m_builder.boolean(true); });
        case 'f':
            return literal("false", [this] { m_builder.boolean(false); });
        case 'n':
            return literal("null", [this] { m_builder.null(); });
        case '-':
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
            return number();
        default:
            return fail("syntax error while parsing value - invalid literal");
        }
    }

    template<class Add>
    bool literal(std::string_view word, Add add)
    {
        if (std::size_t(m_end - m_at) < word.size() || std::string_view(m_at, word.size()) != word)
            return fail("syntax error while parsing value - invalid literal");
        m_at += word.size();
        add();
        return true;
    }

    bool object()
    {
        ++m_at;
        m_builder.start_object();
        skipSpace();
        if (m_at != m_end && *m_at == '}') {
            ++m_at;
            m_builder.end();
            return true;
        }
        for (;;) {
            if (m_at == m_end || *m_at != '"')
                return fail("syntax error while parsing object key - expected string literal");
            Json::string_t name;
            if (!string(name))
                return false;
            m_builder.key(std::move(name));
            skipSpace();
            if (m_at == m_end || *m_at != ':')
                return fail("syntax error while parsing object separator - expected ':'");
            ++m_at;
            skipSpace();
            if (!value())
                return false;
            if (const Next next = afterMember('}', "object"); next != Next::more)
                return next == Next::closed;
        }
    }

    bool array()
    {
        ++m_at;
        m_builder.start_array();
        skipSpace();
        if (m_at != m_end && *m_at == ']') {
            ++m_at;
            m_builder.end();
            return true;
        }
        for (;;) {
            if (!value())
                return false;
            if (const Next next = afterMember(']', "array"); next != Next::more)
                return next == Next::closed;
        }
    }

    enum class Next { more, closed, failed };

    // After a member of an object or list: a comma (another member follows) or the closing bracket.
    Next afterMember(char closing, const char *container)
    {
        skipSpace();
        if (m_at != m_end && *m_at == ',') {
            ++m_at;
            skipSpace();
            return Next::more;
        }
        if (m_at != m_end && *m_at == closing) {
            ++m_at;
            m_builder.end();
            return Next::closed;
        }
        fail(std::string("syntax error while parsing ") + container + " - expected '" + closing + "' or ','");
        return Next::failed;
    }

    bool isDigit() const { return m_at != m_end && *m_at >= '0' && *m_at <= '9'; }

    bool number()
    {
        const char *start = m_at;
        const bool negative = *m_at == '-';
        if (negative)
            ++m_at;
        if (!isDigit())
            return fail("syntax error while parsing value - invalid number; expected digit after '-'");
        if (*m_at == '0')
            ++m_at;
        else
            while (isDigit())
                ++m_at;
        bool whole = true;
        if (m_at != m_end && *m_at == '.') {
            whole = false;
            ++m_at;
            if (!isDigit())
                return fail("syntax error while parsing value - invalid number; expected digit after '.'");
            while (isDigit())
                ++m_at;
        }
        if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
            whole = false;
            ++m_at;
            if (m_at != m_end && (*m_at == '+' || *m_at == '-'))
                ++m_at;
            if (!isDigit())
                return fail("syntax error while parsing value - invalid number; expected digit after exponent sign");
            while (isDigit())
                ++m_at;
        }
        const char *end = m_at;
        if (whole) {
            // As the library does: integers that fit are kept exactly (unsigned unless negative), others become
            // doubles.
            if (negative) {
                Json::number_integer_t value = 0;
                if (const auto read = std::from_chars(start, end, value); read.ec == std::errc{}) {
                    m_builder.number_integer(value);
                    return true;
                }
            } else {
                Json::number_unsigned_t value = 0;
                if (const auto read = std::from_chars(start, end, value); read.ec == std::errc{}) {
                    m_builder.number_unsigned(value);
                    return true;
                }
            }
        }
        double value = 0;
        const auto read = std::from_chars(start, end, value);
        if (read.ec == std::errc::result_out_of_range) {
            // Too small for a double reads as the C library reads it (zero or the nearest subnormal); too large
            // is refused below.
            static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
            const std::string copy(start, end);
            value = strtod_l(copy.c_str(), nullptr, c);
        }
        if (!std::isfinite(value)) {
            m_at = start;
            return fail("number overflow parsing '" + std::string(start, end) + "'");
        }
        m_builder.number_float(value);
        return true;
    }

    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Four hex digits after "\u", or -1.
    int codeUnit()
    {
        if (m_end - m_at < 4)
            return -1;
        int unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(m_at[i]);
            if (digit < 0)
                return -1;
            unit = unit * 16 + digit;
        }
        m_at += 4;
        return unit;
    }

    static void appendUtf8(Json::string_t &out, std::uint32_t code)
    {
        if (code < 0x80) {
            out.push_back(char(code));
        } else if (code < 0x800) {
            out.push_back(char(0xC0 | (code >> 6)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(char(0xE0 | (code >> 12)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (code >> 18)));
            out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        }
    }

    bool escape(Json::string_t &out)
    {
        ++m_at; // the backslash
        if (m_at == m_end)
            return fail("syntax error while parsing value - invalid string: missing closing quote");
        const char c = *m_at++;
        switch (c) {
        case '"':
        case '\\':
        case '/':
            out.push_back(c);
            return true;
        case 'b':
            out.push_back('\b');
            return true;
        case 'f':
            out.push_back('\f');
            return true;
        case 'n':
            out.push_back('\n');
            return true;
        case 'r':
            out.push_back('\r');
            return true;
        case 't':
            out.push_back('\t');
            return true;
        case 'u': {
            const int first = codeUnit();
            if (first < 0)
                return fail("syntax error while parsing value - invalid string: '\\u' must be followed by 4 hex "
                            "digits");
            std::uint32_t code = std::uint32_t(first);
            if (first >= 0xD800 && first <= 0xDBFF) {
                if (m_end - m_at < 2 || m_at[0] != '\\' || m_at[1] != 'u')
                    return fail("syntax error while parsing value - invalid string: surrogate U+D800..U+DBFF must be "
                                "followed by U+DC00..U+DFFF");
                m_at += 2;
                const int second = codeUnit();
                if (second < 0)
                    return fail("syntax error while parsing value - invalid string: '\\u' must be followed by 4 "
                                "hex digits");
                if (second < 0xDC00 || second > 0xDFFF)
                    return fail("syntax error while parsing value - invalid string: surrogate U+D800..U+DBFF must be "
                                "followed by U+DC00..U+DFFF");
                code = 0x10000 + ((code - 0xD800) << 10) + (std::uint32_t(second) - 0xDC00);
            } else if (first >= 0xDC00 && first <= 0xDFFF) {
                return fail("syntax error while parsing value - invalid string: surrogate U+DC00..U+DFFF must follow "
                            "U+D800..U+DBFF");
            }
            appendUtf8(out, code);
            return true;
        }
        default:
            --m_at;
            return fail("syntax error while parsing value - invalid string: forbidden character after backslash");
        }
    }

    // One UTF-8 sequence of two to four bytes, as RFC 3629 allows (no overlong forms, no surrogates, nothing past
    // U+10FFFF).
    bool multiByte(Json::string_t &out)
    {
        const unsigned char lead = byte(*m_at);
        int following = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            following = 1;
        } else if (lead == 0xE0) {
            following = 2;
            low = 0xA0;
        } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
            following = 2;
        } else if (lead == 0xED) {
            following = 2;
            high = 0x9F;
        } else if (lead == 0xF0) {
            following = 3;
            low = 0x90;
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            following = 3;
        } else if (lead == 0xF4) {
            following = 3;
            high = 0x8F;
        } else {
            return fail("syntax error while parsing value - invalid string: ill-formed UTF-8 byte");
        }
        if (m_end - m_at <= following)
            return fail("syntax error while parsing value - invalid string: ill-formed UTF-8 byte");
        for (int i = 1; i <= following; ++i) {
            const unsigned char next = byte(m_at[i]);
            if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
                m_at += i;
                return fail("syntax error while parsing value - invalid string: ill-formed UTF-8 byte");
            }
        }
        out.append(m_at, std::size_t(following + 1));
        m_at += following + 1;
        return true;
    }

    bool string(Json::string_t &out)
    {
        ++m_at; // the opening quote
        for (;;) {
            const char *run = m_at;
            while (m_at != m_end) {
                const unsigned char c = byte(*m_at);
                if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\')
                    break;
                ++m_at;
            }
            out.append(run, std::size_t(m_at - run));
            if (m_at == m_end)
                return fail("syntax error while parsing value - invalid string: missing closing quote");
            const unsigned char c = byte(*m_at);
            if (c == '"') {
                ++m_at;
                return true;
            }
            if (c == '\\') {
                if (!escape(out))
                    return false;
            } else if (c < 0x20) {
                return fail("syntax error while parsing value - invalid string: control character must be escaped");
            } else if (!multiByte(out)) {
                return false;
            }
        }
    }

    const char *m_begin;
    const char *m_at;
    const char *m_end;
    DepthLimitedBuilder &m_builder;
};

bool parseInto(std::string_view text, DepthLimitedBuilder &builder)
{
    return TextParser(text, builder).parse();
}

} // namespace

JsonNestingError::JsonNestingError()
    : std::runtime_error("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels")
{
}

Json parseJson(std::string_view text)
{
    Json result;
    DepthLimitedBuilder builder(result, true);
    parseInto(text, builder);
    return result;
}

Json parseJsonOrDiscarded(std::string_view text)
{
    Json result;
    try {
        DepthLimitedBuilder builder(result, false);
        if (!parseInto(text, builder))
            result = Json(Json::value_t::discarded);
    } catch (const JsonNestingError &) {
        result = Json(Json::value_t::discarded);
    }
    return result;
}

} // namespace pos
