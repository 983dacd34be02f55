#include "model/json.h"

#include "model/json_element.h"
#include "model/length_and_ends.h"

#include <QRandomGenerator>

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <atomic>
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

// Builds the tree from simdjson's reading of the text, with the same depth limit and the same handling of a key
// given twice.
class TreeBuilder
{
public:
    TreeBuilder()
        : m_pairs(std::size_t(kMaxJsonDepth))
    {
    }

    Json build(const simdjson::dom::element &item, int depth)
    {
        switch (item.type()) {
        case simdjson::dom::element_type::OBJECT:
            return object(simdjson::dom::object(item), depth);
        case simdjson::dom::element_type::ARRAY:
            return array(simdjson::dom::array(item), depth);
        case simdjson::dom::element_type::STRING:
            return Json(std::string(std::string_view(item)));
        case simdjson::dom::element_type::INT64: {
            // As the library reads them: a whole number is unsigned unless it is negative.
            const std::int64_t value = std::int64_t(item);
            if (value >= 0)
                return Json(Json::number_unsigned_t(value));
            return Json(Json::number_integer_t(value));
        }
        case simdjson::dom::element_type::UINT64:
            return Json(Json::number_unsigned_t(std::uint64_t(item)));
        case simdjson::dom::element_type::DOUBLE:
            return Json(double(item));
        case simdjson::dom::element_type::BOOL:
            return Json(bool(item));
        case simdjson::dom::element_type::NULL_VALUE:
            return Json(nullptr);
        }
        return Json(nullptr);
    }

private:
    static void enter(int depth)
    {
        if (depth >= kMaxJsonDepth)
            throw JsonNestingError();
    }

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

    Json object(const simdjson::dom::object &members, int depth)
    {
        enter(depth);
        // The pairs are gathered apart (in storage kept per level) and handed to the map at the end, so that the
        // map is sized and indexed once.
        std::vector<std::pair<Json::string_t, Json>> &pairs = m_pairs[std::size_t(depth)];
        pairs.clear();
        for (const simdjson::dom::key_value_pair member : members) {
            Json built = build(member.value, depth + 1);
            pairs.emplace_back(Json::string_t(member.key), std::move(built));
        }
        Json result(Json::value_t::object);
        Json::object_t &map = result.get_ref<Json::object_t &>();
        map = Json::object_t(std::make_move_iterator(pairs.begin()), std::make_move_iterator(pairs.end()));
        pairs.clear();
        if (!keysDiffer(map)) {
            // A key came twice, which is rare: added again one by one, the first place and last value kept.
            Json::object_t given = std::move(map);
            map.clear();
            for (auto &[name, value] : given)
                map[name] = std::move(value);
        }
        return result;
    }

    Json array(const simdjson::dom::array &elements, int depth)
    {
        enter(depth);
        Json result(Json::value_t::array);
        Json::array_t &items = result.get_ref<Json::array_t &>();
        items.reserve(elements.size());
        for (const simdjson::dom::element element : elements)
            items.push_back(build(element, depth + 1));
        return result;
    }

    // Gathered pairs per level of nesting; kept between objects for their storage.
    std::vector<std::vector<std::pair<Json::string_t, Json>>> m_pairs;
};

// simdjson reads the whole number "-0" as 0, where the library keeps it apart (signed, where "0" is unsigned).
// Whether a value of the text just parsed is one: each "-0" followed by neither a digit nor a point nor an exponent
// (most are inside strings: "SN-0") is looked for among the starts of the values and brackets that simdjson's first
// stage found, which are in the order of the text.
bool holdsNegativeZero(std::string_view text, const simdjson::dom::parser &parser)
{
    const auto &stage = *parser.implementation;
    const std::uint32_t *starts = stage.structural_indexes.get();
    const std::uint32_t *startsEnd = starts + stage.n_structural_indexes;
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

// Texts longer than this are read by a parser of their own, so that the one kept for the next reply does not hold
// their buffers: a parser holds about 15 bytes for each byte of the longest text it has read.
constexpr std::size_t kKeptParserLimit = 2u << 20;

// simdjson refuses a text nested deeper than this many objects and lists, where the tree builder would: a text read
// in place is held to the same limit as one built.
constexpr std::size_t kParserDepth = std::size_t(kMaxJsonDepth);

// The parser and buffer kept for the next reply of this thread, while no text read in place holds them.
struct KeptParser
{
    std::unique_ptr<char[]> buffer;
    std::size_t capacity = 0;
    std::unique_ptr<simdjson::dom::parser> parser;
    // Set while a parsed text holds them; that text may be let go on another thread (a reply's value is).
    std::atomic<bool> busy = false;
};

// Held by the thread and by the parsed text that leases it, so that either may end first.
const std::shared_ptr<KeptParser> &keptParser()
{
    thread_local const std::shared_ptr<KeptParser> kept = std::make_shared<KeptParser>();
    return kept;
}

std::unique_ptr<simdjson::dom::parser> newParser()
{
    auto parser = std::make_unique<simdjson::dom::parser>();
    if (parser->allocate(64u << 10, kParserDepth) != simdjson::SUCCESS)
        throw std::bad_alloc();
    return parser;
}

} // namespace

// The parser and buffer one parsed text uses: the thread's kept ones, or its own.
struct ParsedJsonText::Storage
{
    std::unique_ptr<char[]> ownBuffer;
    std::unique_ptr<simdjson::dom::parser> ownParser;
    // The thread's kept parser and buffer when they were free.
    std::shared_ptr<KeptParser> leased;

    Storage() = default;
    Storage(const Storage &) = delete;
    Storage &operator=(const Storage &) = delete;
    ~Storage()
    {
        if (leased)
            leased->busy.store(false, std::memory_order_release);
    }
};

namespace {

// simdjson's reading of the text into `root`; false when the text is one parseJson reads with the library instead
// (`text` is then without its byte-order mark). Refuses as parseJson refuses.
bool parseInPlace(std::string_view &text, ParsedJsonText::Storage &storage, simdjson::dom::element &root,
                  std::size_t readable = 0)
{
    if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) {
        text.remove_prefix(3);
        readable = readable >= 3 ? readable - 3 : 0;
    }
    // Text whose buffer has the parser's room past its end is read where it lies; other text is copied into a buffer
    // that has it (what the room holds does not matter to the parser).
    static_assert(kJsonTextRoom == simdjson::SIMDJSON_PADDING);
    const bool copy = readable < text.size() + kJsonTextRoom;

    const std::shared_ptr<KeptParser> &keptShared = keptParser();
    KeptParser &kept = *keptShared;
    const bool own = text.size() > kKeptParserLimit || kept.busy.load(std::memory_order_acquire);
    const std::size_t capacity = text.size() + simdjson::SIMDJSON_PADDING;
    char *buffer = nullptr;
    if (own) {
        if (copy) {
            storage.ownBuffer.reset(new char[capacity]);
            buffer = storage.ownBuffer.get();
        }
        storage.ownParser = newParser();
    } else {
        if (copy && kept.capacity < capacity) {
            kept.buffer.reset();
            kept.capacity = 0;
            kept.buffer.reset(new char[std::max(capacity, std::size_t(64) << 10)]);
            kept.capacity = std::max(capacity, std::size_t(64) << 10);
        }
        if (!kept.parser)
            kept.parser = newParser();
        if (copy)
            buffer = kept.buffer.get();
        kept.busy.store(true, std::memory_order_relaxed);
        storage.leased = keptShared;
    }
    if (copy) {
        std::memcpy(buffer, text.data(), text.size());
        std::memset(buffer + text.size(), ' ', capacity - text.size());
    }
    const char *parsed = copy ? buffer : text.data();
    simdjson::dom::parser &parser = own ? *storage.ownParser : *kept.parser;

    if (const simdjson::error_code error = parser.parse(parsed, text.size(), false).get(root)) {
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
    return true;
}

TreeBuilder &treeBuilder()
{
    thread_local TreeBuilder builder;
    return builder;
}

Json parseText(std::string_view text)
{
    ParsedJsonText::Storage storage;
    simdjson::dom::element root;
    if (!parseInPlace(text, storage, root))
        return parseWithLibrary(text);
    return treeBuilder().build(root, 0);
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

static_assert(!std::is_convertible_v<JsonElement, Json>, "a JsonElement must never become a Json unasked");
static_assert(!std::is_convertible_v<Json, JsonElement>, "a Json must never become a JsonElement unasked");

namespace {

template<typename T>
JsonElement::Raw rawOf(const T &held)
{
    static_assert(sizeof(T) == sizeof(JsonElement::Raw) && std::is_trivially_copyable_v<T> &&
                  alignof(T) <= alignof(JsonElement::Raw));
    JsonElement::Raw raw;
    std::memcpy(raw.bytes, &held, sizeof(T));
    return raw;
}

template<typename T>
T heldOf(const JsonElement::Raw &raw)
{
    T held;
    std::memcpy(&held, raw.bytes, sizeof(T));
    return held;
}

simdjson::dom::element elementOf(const JsonElement::Raw &raw)
{
    return heldOf<simdjson::dom::element>(raw);
}

// An element, a list's place and a map's place are each one place on simdjson's tape, its only member.
using TapePlace = simdjson::internal::tape_ref;
static_assert(sizeof(simdjson::dom::element) == sizeof(TapePlace) && std::is_standard_layout_v<TapePlace> &&
              offsetof(TapePlace, doc) == 0);
// The tape is read as simdjson 3 lays it out; another major version is to be checked against its documentation.
static_assert(simdjson::SIMDJSON_VERSION_MAJOR == 3, "the tape layout read here is simdjson 3's");

// The values are read off simdjson's tape, in the layout the library documents: a value's word begins with its
// kind and a number's value is the word after it; a text's word holds where it is in the string buffer, after its
// 32-bit length; a list's or map's first word holds where it ends, plus one, and its count (stopping at
// JSON_COUNT_MASK). Reading the words here, inline, keeps the calls and the checked results of the library's
// getters (which go through memory on every call) out of the readers' loops.
using TapeType = simdjson::internal::tape_type;

[[gnu::always_inline]] inline const std::uint64_t *wordAt(const TapePlace &place)
{
    return place.doc->tape.get() + place.json_index;
}

[[gnu::always_inline]] inline TapeType typeOf(std::uint64_t word)
{
    return TapeType(word >> 56);
}

// The place of a list's or map's closing word, from its opening word.
[[gnu::always_inline]] inline std::size_t endAt(std::uint64_t word)
{
    return std::size_t(std::uint32_t(word)) - 1;
}

// A list's or map's count from its opening word; JSON_COUNT_MASK for that many or more.
[[gnu::always_inline]] inline std::size_t countAt(std::uint64_t word)
{
    return std::size_t((word >> 32) & simdjson::internal::JSON_COUNT_MASK);
}

// The kind of the value at `at`, as the tree builder keeps it (a whole number is unsigned unless it is negative),
// and the place after it, in one look at its word.
[[gnu::always_inline]] inline Json::value_t kindAndPlaceAfter(const std::uint64_t *tape, std::size_t &at)
{
    const std::uint64_t word = tape[at];
    switch (typeOf(word)) {
    case TapeType::START_OBJECT:
        at = endAt(word) + 1;
        return Json::value_t::object;
    case TapeType::START_ARRAY:
        at = endAt(word) + 1;
        return Json::value_t::array;
    case TapeType::STRING:
        at += 1;
        return Json::value_t::string;
    case TapeType::INT64: {
        const bool negative = std::int64_t(tape[at + 1]) < 0;
        at += 2;
        return negative ? Json::value_t::number_integer : Json::value_t::number_unsigned;
    }
    case TapeType::UINT64:
        at += 2;
        return Json::value_t::number_unsigned;
    case TapeType::DOUBLE:
        at += 2;
        return Json::value_t::number_float;
    case TapeType::TRUE_VALUE:
    case TapeType::FALSE_VALUE:
        at += 1;
        return Json::value_t::boolean;
    default:
        at += 1;
        return Json::value_t::null;
    }
}

[[gnu::always_inline]] inline Json::value_t kindAt(const TapePlace &place)
{
    std::size_t at = place.json_index;
    return kindAndPlaceAfter(place.doc->tape.get(), at);
}

[[gnu::always_inline]] inline std::size_t placeAfter(const std::uint64_t *tape, std::size_t at)
{
    kindAndPlaceAfter(tape, at);
    return at;
}

[[gnu::always_inline]] inline std::string_view textAt(const simdjson::dom::document *document, std::uint64_t word)
{
    const std::uint8_t *at = document->string_buf.get() + (word & simdjson::internal::JSON_VALUE_MASK);
    std::uint32_t length;
    std::memcpy(&length, at, sizeof(length));
    return std::string_view(reinterpret_cast<const char *>(at + sizeof(length)), length);
}

// The number of the value at `word` (of one of the three kinds of number) as T, converted as `Json::get` converts.
template<typename T>
[[gnu::always_inline]] inline T numberAt(const std::uint64_t *word)
{
    switch (typeOf(word[0])) {
    case TapeType::INT64:
        return T(std::int64_t(word[1]));
    case TapeType::UINT64:
        return T(word[1]);
    case TapeType::DOUBLE:
        return T(std::bit_cast<double>(word[1]));
    default:
        return T();
    }
}

} // namespace

JsonElement::JsonElement(const Raw &element) noexcept
    : m_element(element)
    , m_type(kindAt(heldOf<TapePlace>(element)))
{
}

std::string_view JsonElement::text() const
{
    assert(m_type == Json::value_t::string);
    const TapePlace place = heldOf<TapePlace>(m_element);
    return textAt(place.doc, *wordAt(place));
}

JsonElement JsonElement::Elements::iterator::operator*() const
{
    return JsonElement(m_at);
}

JsonElement::Elements::iterator &JsonElement::Elements::iterator::operator++()
{
    TapePlace at = heldOf<TapePlace>(m_at);
    at.json_index = placeAfter(at.doc->tape.get(), at.json_index);
    m_at = rawOf(at);
    return *this;
}

bool JsonElement::Elements::iterator::operator!=(const iterator &other) const
{
    return heldOf<TapePlace>(m_at).json_index != heldOf<TapePlace>(other.m_at).json_index;
}

JsonElement::Elements::iterator JsonElement::Elements::begin() const
{
    TapePlace at = heldOf<TapePlace>(m_list);
    at.json_index += 1;
    return iterator(rawOf(at));
}

JsonElement::Elements::iterator JsonElement::Elements::end() const
{
    TapePlace at = heldOf<TapePlace>(m_list);
    at.json_index = endAt(*wordAt(at));
    return iterator(rawOf(at));
}

template<>
bool JsonElement::get<bool>() const
{
    return typeOf(*wordAt(heldOf<TapePlace>(m_element))) == TapeType::TRUE_VALUE;
}

// The numbers are converted as `Json::get` converts them, by the kind simdjson read.
template<>
std::int64_t JsonElement::get<std::int64_t>() const
{
    return numberAt<std::int64_t>(wordAt(heldOf<TapePlace>(m_element)));
}

// Where std::int64_t is long (LP64 Linux), long long is a type of its own; on Windows (LLP64) it is std::int64_t.
#ifndef _WIN32
template<>
long long JsonElement::get<long long>() const
{
    return static_cast<long long>(get<std::int64_t>());
}
#endif

template<>
std::uint64_t JsonElement::get<std::uint64_t>() const
{
    return numberAt<std::uint64_t>(wordAt(heldOf<TapePlace>(m_element)));
}

#ifndef _WIN32
template<>
unsigned long long JsonElement::get<unsigned long long>() const
{
    return static_cast<unsigned long long>(get<std::uint64_t>());
}
#endif

template<>
double JsonElement::get<double>() const
{
    return numberAt<double>(wordAt(heldOf<TapePlace>(m_element)));
}

// The count of a list's elements or a map's keys, counted where it is past the count the tape holds.
std::size_t JsonElement::size() const
{
    if (m_type != Json::value_t::array && m_type != Json::value_t::object)
        return 0;
    const TapePlace place = heldOf<TapePlace>(m_element);
    const std::uint64_t *tape = place.doc->tape.get();
    const std::size_t count = countAt(tape[place.json_index]);
    if (count < simdjson::internal::JSON_COUNT_MASK)
        return count;
    const std::size_t end = endAt(tape[place.json_index]);
    std::size_t counted = 0;
    for (std::size_t at = place.json_index + 1; at < end; ++counted)
        at = placeAfter(tape, m_type == Json::value_t::object ? at + 1 : at);
    return counted;
}

namespace {

// Up to eight bytes of a key from `at` as one number, big-endian, so that numbers order as the bytes do (zeros
// past the end).
std::uint64_t eightBytesOf(const char *at, std::size_t size)
{
    std::uint64_t bytes = 0;
    if (size >= 8) {
        std::memcpy(&bytes, at, 8);
    } else {
        for (std::size_t i = 0; i < size; ++i)
            bytes |= std::uint64_t(static_cast<unsigned char>(at[i])) << (8 * i);
    }
    if constexpr (std::endian::native == std::endian::little)
        bytes = __builtin_bswap64(bytes);
    return bytes;
}

// Maps of up to this many keys are scanned for a key: ordering or placing their keys costs more than a few
// comparisons.
constexpr std::uint32_t kScannedMembers = 8;
// Maps of up to this many keys find them through 256 buckets, by a number made of their length and first and last
// eight bytes; larger ones through their keys in order. Either way no choice of keys makes a look-up slower than a
// scan of this many keys or a binary search.
constexpr std::uint32_t kBucketedMembers = 128;

unsigned bucketOf(std::string_view key)
{
    return unsigned(lengthAndEnds(key) >> 56);
}

// A key as the larger maps order theirs: by length, then by its first eight bytes as one number, then by the rest,
// then by place; only keys sharing their length and first eight bytes are compared in full.
struct SortKey
{
    std::uint64_t head;
    std::uint32_t size;
    std::uint32_t at;
};

using SortedKeys = std::vector<SortKey>;

using Member = JsonElement::Member;

} // namespace

struct JsonElement::Index : Head
{
    // How a key is found.
    enum class Way : std::uint8_t { scanned, bucketed, sorted };

    // Set for a sorted map.
    std::unique_ptr<const SortedKeys> sorted;
    // The bytes of the block the index heads.
    std::size_t blockBytes = 0;
    Way way = Way::scanned;
    // A key is given twice (not looked for in a scanned map).
    bool repeats = false;

    static Way wayFor(std::size_t members) noexcept
    {
        return members <= kScannedMembers ? Way::scanned : members <= kBucketedMembers ? Way::bucketed : Way::sorted;
    }
    // The members follow the index in its block; for a bucketed map, then the last member of each of the 256
    // buckets, plus one (0 for none), then for each member the one before it in its bucket, the same way.
    static std::size_t membersAt() noexcept
    {
        return (sizeof(Index) + alignof(Member) - 1) / alignof(Member) * alignof(Member);
    }
    static std::size_t blockSize(std::size_t members) noexcept
    {
        return membersAt() + members * sizeof(Member) + (wayFor(members) == Way::bucketed ? 256 + members : 0);
    }
    Member *membersInBlock() noexcept
    {
        return std::launder(reinterpret_cast<Member *>(reinterpret_cast<unsigned char *>(this) + membersAt()));
    }
    std::uint8_t *lastInBucket() noexcept
    {
        return reinterpret_cast<unsigned char *>(this) + membersAt() + count * sizeof(Member);
    }
    std::uint8_t *before() noexcept { return lastInBucket() + 256; }
};

namespace {

// The blocks of the indexes a thread let go of last, kept for the next maps it reads: a reply's maps are mostly
// read one after another (each product of a page, each line of a bundle), so the next map's index takes the block
// the one before it left, still in the cache, and the allocator is not asked for a block of kilobytes each time.
// The kept blocks are plain thread data, never destroyed, so that an index let go while the thread ends (held by
// another thread-local value) still finds them; the thread's ending frees them and from then on nothing is kept.
struct KeptIndexBlock
{
    void *at;
    std::size_t bytes;
};
// A map read while the one holding it is read (a product's discounts inside the product) keeps its own.
thread_local constinit std::array<KeptIndexBlock, 4> tKeptIndexBlocks{};
thread_local constinit bool tKeptIndexBlocksFreed = false;
// Blocks of maps of up to about 128 keys are kept; a larger map's is given back.
constexpr std::size_t kLargestKeptIndexBlock = std::size_t(8) << 10;

struct KeptIndexBlocksRelease
{
    ~KeptIndexBlocksRelease()
    {
        for (KeptIndexBlock &block : tKeptIndexBlocks)
            ::operator delete(std::exchange(block.at, nullptr));
        tKeptIndexBlocksFreed = true;
    }
};
thread_local KeptIndexBlocksRelease tKeptIndexBlocksRelease;

// A block of at least `bytes`, and its size: the smallest kept one that is large enough, so that a small map read
// inside a large one does not take the large one's block.
std::pair<void *, std::size_t> takeIndexBlock(std::size_t bytes)
{
    KeptIndexBlock *best = nullptr;
    for (KeptIndexBlock &block : tKeptIndexBlocks) {
        if (block.at != nullptr && block.bytes >= bytes && (best == nullptr || block.bytes < best->bytes))
            best = &block;
    }
    if (best == nullptr)
        return {::operator new(bytes), bytes};
    return {std::exchange(best->at, nullptr), best->bytes};
}

// Into a free place, else in place of a smaller block.
void giveIndexBlock(void *at, std::size_t bytes) noexcept
{
    if (bytes <= kLargestKeptIndexBlock && !tKeptIndexBlocksFreed) {
        // (Its first use sets up the release at the thread's end.)
        static_cast<void>(&tKeptIndexBlocksRelease);
        KeptIndexBlock *smallest = &tKeptIndexBlocks[0];
        for (KeptIndexBlock &block : tKeptIndexBlocks) {
            if (block.at == nullptr) {
                block = KeptIndexBlock{at, bytes};
                return;
            }
            if (block.bytes < smallest->bytes)
                smallest = &block;
        }
        if (smallest->bytes < bytes) {
            ::operator delete(smallest->at);
            *smallest = KeptIndexBlock{at, bytes};
            return;
        }
    }
    ::operator delete(at);
}

} // namespace

void JsonElement::IndexDeleter::operator()(Head *head) const noexcept
{
    Index *index = static_cast<Index *>(head);
    Member *members = index->members;
    for (std::uint32_t i = 0; i < index->count; ++i)
        members[i].~Member();
    const std::size_t bytes = index->blockBytes;
    index->~Index();
    giveIndexBlock(static_cast<void *>(index), bytes);
}

namespace {

bool keyBefore(const SortKey &a, const SortKey &b, const Member *members)
{
    if (a.size != b.size)
        return a.size < b.size;
    if (a.head != b.head)
        return a.head < b.head;
    if (a.size > 8) {
        const int rest = std::memcmp(members[a.at].key.data() + 8, members[b.at].key.data() + 8, a.size - 8);
        if (rest != 0)
            return rest < 0;
    }
    return a.at < b.at;
}

SortedKeys sortedKeysOf(const Member *members, std::uint32_t n, bool &repeats)
{
    SortedKeys keys(n);
    for (std::uint32_t i = 0; i < n; ++i)
        keys[i] = SortKey{eightBytesOf(members[i].key.data(), members[i].key.size()),
                          std::uint32_t(members[i].key.size()), i};
    std::sort(keys.begin(), keys.end(),
              [members](const SortKey &a, const SortKey &b) { return keyBefore(a, b, members); });
    repeats = false;
    for (std::uint32_t i = 1; i < n && !repeats; ++i)
        repeats = keys[i - 1].size == keys[i].size && keys[i - 1].head == keys[i].head &&
                  sameJsonKey(members[keys[i - 1].at].key, members[keys[i].at].key);
    return keys;
}

} // namespace

void JsonElement::index() const
{
    // The members are read off the tape in one pass that makes no calls.
    const auto object = heldOf<TapePlace>(m_element);
    const simdjson::dom::document *document = object.doc;
    const std::uint64_t *tape = document->tape.get();
    const std::size_t end = endAt(tape[object.json_index]);
    const auto [block, bytes] = takeIndexBlock(Index::blockSize(size()));
    Index *index = new (block) Index;
    index->blockBytes = bytes;
    // Held here until it is whole: a look-up that failed for want of memory leaves no half-made index behind.
    std::unique_ptr<Head, IndexDeleter> made(index);
    Member *members = index->membersInBlock();
    index->members = members;
    std::uint32_t count = 0;
    for (std::size_t at = object.json_index + 1; at < end; ++count) {
        const std::string_view key = textAt(document, tape[at]);
        const std::size_t valueAt = at + 1;
        at = valueAt;
        const Json::value_t kind = kindAndPlaceAfter(tape, at);
        new (&members[count]) Member{key, JsonElement(rawOf(TapePlace(document, valueAt)), kind)};
    }
    index->count = count;
    const std::uint32_t n = index->count;
    index->way = Index::wayFor(n);
    if (index->way == Index::Way::sorted) {
        bool repeats = false;
        index->sorted = std::make_unique<const SortedKeys>(sortedKeysOf(members, n, repeats));
        index->repeats = repeats;
    } else if (index->way == Index::Way::bucketed) {
        std::uint8_t *lastInBucket = index->lastInBucket();
        std::uint8_t *before = index->before();
        std::memset(lastInBucket, 0, 256);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::string_view key = members[i].key;
            std::uint8_t &last = lastInBucket[bucketOf(key)];
            for (std::uint32_t j = last; j != 0 && !index->repeats; j = before[j - 1])
                index->repeats = sameJsonKey(members[j - 1].key, key);
            before[i] = last;
            last = std::uint8_t(i + 1);
        }
    }
    index->inOrder = index->way != Index::Way::scanned && !index->repeats;
    m_index = std::move(made);
}

const JsonElement *JsonElement::lookUp(std::string_view key) const
{
    if (m_type != Json::value_t::object)
        return nullptr;
    if (!m_index) {
        index();
        // The first key asked for is most often the first written.
        if (m_index->inOrder)
            return find(key);
    }
    Index &index = static_cast<Index &>(*m_index);
    Member *members = index.members;
    const std::uint32_t n = index.count;
    if (index.way == Index::Way::scanned) {
        // From the end: a key given twice is read with its last value, as the tree keeps it.
        for (std::uint32_t i = n; i-- > 0;) {
            if (sameJsonKey(members[i].key, key))
                return &members[i].value;
        }
        return nullptr;
    }
    // The key after the last found was tried (find); the same key may be asked again (whether it is there, then its
    // value).
    if (!index.repeats && index.next > 0 && sameJsonKey(members[index.next - 1].key, key))
        return &members[index.next - 1].value;
    if (index.way == Index::Way::bucketed) {
        // From the last of its bucket: a key given twice is read with its last value.
        const std::uint8_t *before = index.before();
        for (std::uint32_t j = index.lastInBucket()[bucketOf(key)]; j != 0; j = before[j - 1]) {
            if (sameJsonKey(members[j - 1].key, key)) {
                index.next = j;
                return &members[j - 1].value;
            }
        }
        return nullptr;
    }
    // The wanted key sorts after every equal key (its place is past the end).
    const SortKey wanted{eightBytesOf(key.data(), key.size()), std::uint32_t(key.size()),
                         std::numeric_limits<std::uint32_t>::max()};
    const auto after =
        std::upper_bound(index.sorted->begin(), index.sorted->end(), wanted, [&](const SortKey &a, const SortKey &b) {
            if (a.size != b.size)
                return a.size < b.size;
            if (a.head != b.head)
                return a.head < b.head;
            if (a.size > 8) {
                const int rest = std::memcmp(key.data() + 8, members[b.at].key.data() + 8, a.size - 8);
                if (rest != 0)
                    return rest < 0;
            }
            return false;
        });
    if (after == index.sorted->begin())
        return nullptr;
    const SortKey &found = *std::prev(after);
    if (!sameJsonKey(members[found.at].key, key))
        return nullptr;
    // The last of the equal keys, which kept their order among themselves.
    index.next = found.at + 1;
    return &members[found.at].value;
}

std::vector<std::string_view> JsonElement::keys() const
{
    std::vector<std::string_view> keys;
    if (m_type != Json::value_t::object)
        return keys;
    if (!m_index)
        index();
    Index &index = static_cast<Index &>(*m_index);
    Member *members = index.members;
    const std::uint32_t n = index.count;
    keys.reserve(n);
    if (index.way != Index::Way::scanned && !index.repeats) {
        for (std::uint32_t i = 0; i < n; ++i)
            keys.push_back(members[i].key);
        return keys;
    }
    // A key is kept at its first place: the first of its run in the sorted order (equal keys keep their order), or
    // the one with no equal key before it (in its bucket).
    std::vector<bool> first(n, true);
    if (index.way == Index::Way::sorted) {
        const SortedKeys &sorted = *index.sorted;
        for (std::uint32_t i = 1; i < n; ++i)
            first[sorted[i].at] = !sameJsonKey(members[sorted[i - 1].at].key, members[sorted[i].at].key);
    } else if (index.way == Index::Way::bucketed) {
        const std::uint8_t *before = index.before();
        for (std::uint32_t i = 0; i < n; ++i) {
            for (std::uint32_t j = before[i]; j != 0 && first[i]; j = before[j - 1])
                first[i] = !sameJsonKey(members[j - 1].key, members[i].key);
        }
    } else {
        for (std::uint32_t i = 0; i < n; ++i) {
            for (std::uint32_t j = 0; j < i && first[i]; ++j)
                first[i] = !sameJsonKey(members[j].key, members[i].key);
        }
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        if (first[i])
            keys.push_back(members[i].key);
    }
    return keys;
}

Json JsonElement::toJson() const
{
    return treeBuilder().build(elementOf(m_element), 0);
}

namespace {

// Writes each value as a kind byte, then a text's length and bytes, a number's eight bytes as read, or a list's or
// map's count and its elements (a map's each after its key's length and bytes): no value's bytes begin another's.
class IdentityWriter
{
public:
    IdentityWriter(const simdjson::dom::document *document, char *out, std::size_t capacity)
        : m_document(document)
        , m_tape(document->tape.get())
        , m_at(out)
        , m_end(out + capacity)
    {
    }

    // Writes the value at tape place `at`; the place after it, or 0 when it does not fit.
    std::size_t write(std::size_t at)
    {
        const std::uint64_t word = m_tape[at];
        switch (typeOf(word)) {
        case TapeType::START_OBJECT:
        case TapeType::START_ARRAY: {
            const bool map = typeOf(word) == TapeType::START_OBJECT;
            const std::size_t count = countAt(word);
            // A count the tape does not hold is past any identity's room.
            if (count == simdjson::internal::JSON_COUNT_MASK || !put(map ? '{' : '[') || !putSize(count))
                return 0;
            const std::size_t end = endAt(word);
            for (std::size_t next = at + 1; next < end;) {
                if (map) {
                    if (!putText(textAt(m_document, m_tape[next])))
                        return 0;
                    ++next;
                }
                next = write(next);
                if (next == 0)
                    return 0;
            }
            return end + 1;
        }
        case TapeType::STRING:
            return put('"') && putText(textAt(m_document, word)) ? at + 1 : 0;
        case TapeType::INT64:
            return put('i') && putBytes(m_tape[at + 1]) ? at + 2 : 0;
        case TapeType::UINT64:
            return put('u') && putBytes(m_tape[at + 1]) ? at + 2 : 0;
        case TapeType::DOUBLE:
            return put('d') && putBytes(m_tape[at + 1]) ? at + 2 : 0;
        case TapeType::TRUE_VALUE:
            return put('t') ? at + 1 : 0;
        case TapeType::FALSE_VALUE:
            return put('f') ? at + 1 : 0;
        case TapeType::NULL_VALUE:
            return put('n') ? at + 1 : 0;
        default:
            return 0;
        }
    }

    std::size_t written(const char *out) const { return std::size_t(m_at - out); }

private:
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

    const simdjson::dom::document *m_document;
    const std::uint64_t *m_tape;
    char *m_at;
    char *const m_end;
};

} // namespace

std::size_t JsonElement::writeIdentity(char *out, std::size_t capacity) const
{
    const TapePlace place = heldOf<TapePlace>(m_element);
    IdentityWriter writer(place.doc, out, capacity);
    return writer.write(place.json_index) != 0 ? writer.written(out) : 0;
}

ParsedJsonText::ParsedJsonText(std::string_view text, std::size_t readable)
    : m_storage(std::make_unique<Storage>())
{
    simdjson::dom::element root;
    if (parseInPlace(text, *m_storage, root, readable))
        m_root = std::make_unique<JsonElement>(rawOf(root));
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
