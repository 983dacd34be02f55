#include "model/json.h"

#include "model/json_element.h"
#include "model/json_tape.h"

#include <QRandomGenerator>

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <locale.h>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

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

[[noreturn]] void refuse(std::size_t at, const std::string &message)
{
    throw Json::parse_error::create(101, at, message, nullptr);
}

// Builds the tree as the library's own builder does (a key given twice keeps its first place and its last value),
// counting how deep it is: the count is checked as each object or list opens, so nothing deeper than the limit is
// ever built. The library's parser drives it, through its event interface, for the few texts simdjson does not
// read as the library would (see parseText).
class LibraryEventBuilder
{
public:
    explicit LibraryEventBuilder(Json &root)
        : m_root(root)
    {
    }

    bool null() { return place(Json(nullptr)); }
    bool boolean(bool value) { return place(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return place(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return place(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t &) { return place(Json(value)); }
    bool string(Json::string_t &value) { return place(Json(std::move(value))); }
    bool binary(Json::binary_t &value) { return place(Json::binary(std::move(value))); }

    bool start_object(std::size_t)
    {
        enter();
        m_open.push_back(placed(Json(Json::value_t::object)));
        return true;
    }
    bool key(Json::string_t &name)
    {
        Json::object_t &map = m_open.back()->get_ref<Json::object_t &>();
        // A key given twice keeps its first place; its value is replaced.
        m_key = &map[name];
        *m_key = Json();
        return true;
    }
    bool end_object()
    {
        m_open.pop_back();
        return true;
    }
    bool start_array(std::size_t)
    {
        enter();
        m_open.push_back(placed(Json(Json::value_t::array)));
        return true;
    }
    bool end_array()
    {
        m_open.pop_back();
        return true;
    }

    bool parse_error(std::size_t position, const std::string &token, const nlohmann::detail::exception &error)
    {
        if (const auto *parseError = dynamic_cast<const Json::parse_error *>(&error))
            throw *parseError;
        // A number no double holds: the library calls it out of range; callers expect a parse error.
        refuse(position, "number overflow parsing '" + token + "'");
    }

private:
    bool place(Json &&value)
    {
        placed(std::move(value));
        return true;
    }

    Json *placed(Json &&value)
    {
        if (m_open.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Json &open = *m_open.back();
        if (open.is_array()) {
            Json::array_t &items = open.get_ref<Json::array_t &>();
            items.push_back(std::move(value));
            return &items.back();
        }
        *m_key = std::move(value);
        return m_key;
    }

    void enter()
    {
        if (m_open.size() >= std::size_t(kMaxJsonDepth))
            throw JsonNestingError();
    }

    Json &m_root;
    std::vector<Json *> m_open;
    Json *m_key = nullptr;
};

// simdjson reads the whole number "-0" as 0, where the library keeps it apart (signed, where "0" is unsigned).
// Whether a value of the text just parsed is one: each "-0" followed by neither a digit nor a point nor an exponent
// (most are inside strings: "SN-0") is looked for among the starts of the values and brackets that simdjson's first
// stage found, which are in the order of the text.
bool holdsNegativeZero(std::string_view text, const simdjson::dom::parser &parser)
{
    const auto [starts, startsEnd] = tape::structuralStarts(parser);
    const char *at = text.data();
    const char *end = at + text.size();
    while (at != end) {
        const void *found = std::memchr(at, '-', std::size_t(end - at));
        if (found == nullptr)
            return false;
        const char *minus = static_cast<const char *>(found);
        at = minus + 1;
        if (at != end && *at == '0') {
            const char *next = at + 1;
            if ((next == end || !((*next >= '0' && *next <= '9') || *next == '.' || *next == 'e' || *next == 'E')) &&
                std::binary_search(starts, startsEnd, std::uint32_t(minus - text.data())))
                return true;
        }
    }
    return false;
}

Json parseWithLibrary(std::string_view text)
{
    Json result;
    LibraryEventBuilder builder(result);
    Json::sax_parse(text.begin(), text.end(), &builder);
    return result;
}

// simdjson refuses a text nested deeper than this many objects and lists, where the tree builder would: a text read
// in place is held to the same limit as one built.
constexpr std::size_t kParserDepth = std::size_t(kMaxJsonDepth);

// Each text has a parser of its own, sized for it: one kept per thread for the next text saved no instructions in
// the benchmarks and held the buffers of the largest text read (about 15 bytes a byte).
std::unique_ptr<simdjson::dom::parser> newParser(std::size_t capacity)
{
    auto parser = std::make_unique<simdjson::dom::parser>();
    if (parser->allocate(std::max(capacity, std::size_t(4096)), kParserDepth) != simdjson::SUCCESS)
        throw std::bad_alloc();
    return parser;
}

} // namespace

// The parser and buffer one parsed text uses.
struct ParsedJsonText::Storage
{
    std::unique_ptr<char[]> buffer;
    std::unique_ptr<simdjson::dom::parser> parser;
};

namespace {

// simdjson's reading of the text into `root`; false when the text is one parseJson reads with the library instead
// (`text` is then without its byte-order mark). Refuses as parseJson refuses.
bool parseInPlace(std::string_view &text, ParsedJsonText::Storage &storage, JsonPlace &root, std::size_t readable = 0)
{
    if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) {
        text.remove_prefix(3);
        readable = readable >= 3 ? readable - 3 : 0;
    }
    // No JSON text holds a raw NUL byte (not even inside a text, where control bytes must be escaped), yet the
    // parsers may take one for the end of the text: "123\0garbage" would read as 123. Refused before either reads.
    if (const void *nul = std::memchr(text.data(), '\0', text.size()); nul != nullptr)
        refuse(std::size_t(static_cast<const char *>(nul) - text.data()) + 1,
               "syntax error while parsing value - a NUL byte is not JSON text");
    // Text whose buffer has the parser's room past its end is read where it lies; other text is copied into a buffer
    // that has it (what the room holds does not matter to the parser).
    static_assert(kJsonTextRoom == simdjson::SIMDJSON_PADDING);
    const bool copy = readable < text.size() + kJsonTextRoom;

    const std::size_t capacity = text.size() + simdjson::SIMDJSON_PADDING;
    char *buffer = nullptr;
    if (copy) {
        storage.buffer.reset(new char[capacity]);
        buffer = storage.buffer.get();
        std::memcpy(buffer, text.data(), text.size());
        std::memset(buffer + text.size(), ' ', capacity - text.size());
    }
    storage.parser = newParser(text.size());
    const char *parsed = copy ? buffer : text.data();
    simdjson::dom::parser &parser = *storage.parser;

    if (const simdjson::error_code error = parser.parse(parsed, text.size(), false).error()) {
        switch (error) {
        case simdjson::DEPTH_ERROR:
            throw JsonNestingError();
        case simdjson::NUMBER_ERROR:
            // A whole number too long for 64 bits, which the library reads as a double, or one too large for a
            // double, which the library refuses with its own message.
            return false;
        case simdjson::MEMALLOC:
            throw std::bad_alloc();
        default:
            refuse(0, std::string("syntax error while parsing value - ") + simdjson::error_message(error));
        }
    }
    if (holdsNegativeZero(text, parser))
        return false;
    root = tape::rootOf(parser);
    return true;
}

Json parseText(std::string_view text)
{
    ParsedJsonText::Storage storage;
    JsonPlace root;
    if (!parseInPlace(text, storage, root))
        return parseWithLibrary(text);
    return JsonElement(root).toJson();
}

} // namespace

JsonNestingError::JsonNestingError()
    : std::runtime_error("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels")
{
}

Json parseJson(std::string_view text)
{
    return parseText(text);
}

ParsedJsonText::~ParsedJsonText() = default;

ParsedJsonText::ParsedJsonText(std::string_view text, std::size_t readable)
    : m_storage(std::make_unique<Storage>())
{
    JsonPlace root;
    if (parseInPlace(text, *m_storage, root, readable))
        m_root = std::make_unique<JsonElement>(root);
    else
        m_tree = parseWithLibrary(text);
}

Json parseJsonOrDiscarded(std::string_view text)
{
    try {
        return parseText(text);
    } catch (const Json::parse_error &) {
    } catch (const JsonNestingError &) {
    }
    return Json(Json::value_t::discarded);
}

} // namespace pos
