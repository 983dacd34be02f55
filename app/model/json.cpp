#include "model/json.h"

#include "model/json_element.h"
#include "model/length_and_ends.h"

#include <QRandomGenerator>

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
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
bool parseInPlace(std::string_view &text, ParsedJsonText::Storage &storage, simdjson::dom::element &root)
{
    if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0)
        text.remove_prefix(3);

    const std::shared_ptr<KeptParser> &keptShared = keptParser();
    KeptParser &kept = *keptShared;
    const bool own = text.size() > kKeptParserLimit || kept.busy.load(std::memory_order_acquire);
    const std::size_t capacity = text.size() + simdjson::SIMDJSON_PADDING;
    char *buffer = nullptr;
    if (own) {
        storage.ownBuffer.reset(new char[capacity]);
        buffer = storage.ownBuffer.get();
        storage.ownParser = newParser();
    } else {
        if (kept.capacity < capacity) {
            kept.buffer.reset();
            kept.capacity = 0;
            kept.buffer.reset(new char[std::max(capacity, std::size_t(64) << 10)]);
            kept.capacity = std::max(capacity, std::size_t(64) << 10);
        }
        if (!kept.parser)
            kept.parser = newParser();
        buffer = kept.buffer.get();
        kept.busy.store(true, std::memory_order_relaxed);
        storage.leased = keptShared;
    }
    std::memcpy(buffer, text.data(), text.size());
    std::memset(buffer + text.size(), ' ', capacity - text.size());
    simdjson::dom::parser &parser = own ? *storage.ownParser : *kept.parser;

    if (const simdjson::error_code error = parser.parse(buffer, text.size(), false).get(root)) {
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

namespace {

[[gnu::always_inline]] inline Json::value_t kindOf(const simdjson::dom::element &element)
{
    switch (element.type()) {
    case simdjson::dom::element_type::OBJECT:
        return Json::value_t::object;
    case simdjson::dom::element_type::ARRAY:
        return Json::value_t::array;
    case simdjson::dom::element_type::STRING:
        return Json::value_t::string;
    case simdjson::dom::element_type::INT64:
        // As the tree builder keeps them: a whole number is unsigned unless it is negative.
        return element.get_int64().value_unsafe() >= 0 ? Json::value_t::number_unsigned : Json::value_t::number_integer;
    case simdjson::dom::element_type::UINT64:
        return Json::value_t::number_unsigned;
    case simdjson::dom::element_type::DOUBLE:
        return Json::value_t::number_float;
    case simdjson::dom::element_type::BOOL:
        return Json::value_t::boolean;
    case simdjson::dom::element_type::NULL_VALUE:
        break;
    }
    return Json::value_t::null;
}

} // namespace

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

} // namespace

JsonElement::JsonElement(const Raw &element) noexcept
    : m_element(element)
    , m_type(kindOf(elementOf(element)))
{
}

std::string_view JsonElement::text() const
{
    return std::string_view(elementOf(m_element).get_string().value_unsafe());
}

JsonElement JsonElement::Elements::iterator::operator*() const
{
    return JsonElement(rawOf(*heldOf<simdjson::dom::array::iterator>(m_at)));
}

JsonElement::Elements::iterator &JsonElement::Elements::iterator::operator++()
{
    auto at = heldOf<simdjson::dom::array::iterator>(m_at);
    ++at;
    m_at = rawOf(at);
    return *this;
}

bool JsonElement::Elements::iterator::operator!=(const iterator &other) const
{
    return heldOf<simdjson::dom::array::iterator>(m_at) != heldOf<simdjson::dom::array::iterator>(other.m_at);
}

JsonElement::Elements::iterator JsonElement::Elements::begin() const
{
    return iterator(rawOf(elementOf(m_list).get_array().value_unsafe().begin()));
}

JsonElement::Elements::iterator JsonElement::Elements::end() const
{
    return iterator(rawOf(elementOf(m_list).get_array().value_unsafe().end()));
}

template<>
bool JsonElement::get<bool>() const
{
    return elementOf(m_element).get_bool().value_unsafe();
}

// The numbers are converted as `Json::get` converts them, by the kind simdjson read.
template<>
std::int64_t JsonElement::get<std::int64_t>() const
{
    const simdjson::dom::element element = elementOf(m_element);
    switch (element.type()) {
    case simdjson::dom::element_type::INT64:
        return element.get_int64().value_unsafe();
    case simdjson::dom::element_type::UINT64:
        return std::int64_t(element.get_uint64().value_unsafe());
    case simdjson::dom::element_type::DOUBLE:
        return std::int64_t(element.get_double().value_unsafe());
    default:
        return 0;
    }
}

template<>
long long JsonElement::get<long long>() const
{
    return static_cast<long long>(get<std::int64_t>());
}

template<>
std::uint64_t JsonElement::get<std::uint64_t>() const
{
    const simdjson::dom::element element = elementOf(m_element);
    switch (element.type()) {
    case simdjson::dom::element_type::INT64:
        return std::uint64_t(element.get_int64().value_unsafe());
    case simdjson::dom::element_type::UINT64:
        return element.get_uint64().value_unsafe();
    case simdjson::dom::element_type::DOUBLE:
        return std::uint64_t(element.get_double().value_unsafe());
    default:
        return 0;
    }
}

template<>
unsigned long long JsonElement::get<unsigned long long>() const
{
    return static_cast<unsigned long long>(get<std::uint64_t>());
}

template<>
double JsonElement::get<double>() const
{
    const simdjson::dom::element element = elementOf(m_element);
    switch (element.type()) {
    case simdjson::dom::element_type::DOUBLE:
        return element.get_double().value_unsafe();
    case simdjson::dom::element_type::INT64:
        return double(element.get_int64().value_unsafe());
    case simdjson::dom::element_type::UINT64:
        return double(element.get_uint64().value_unsafe());
    default:
        return 0;
    }
}

std::size_t JsonElement::size() const
{
    if (m_type == Json::value_t::array)
        return elementOf(m_element).get_array().value_unsafe().size();
    if (m_type == Json::value_t::object)
        return elementOf(m_element).get_object().value_unsafe().size();
    return 0;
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

void JsonElement::IndexDeleter::operator()(Head *head) const noexcept
{
    Index *index = static_cast<Index *>(head);
    Member *members = index->members;
    for (std::uint32_t i = 0; i < index->count; ++i)
        members[i].~Member();
    index->~Index();
    ::operator delete(static_cast<void *>(index));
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
    const simdjson::dom::object object = elementOf(m_element).get_object().value_unsafe();
    const std::size_t size = object.size();
    void *block = ::operator new(Index::blockSize(size));
    Index *index = new (block) Index;
    m_index.reset(index);
    Member *members = index->membersInBlock();
    index->members = members;
    for (const simdjson::dom::key_value_pair member : object) {
        new (&members[index->count]) Member{member.key, JsonElement(rawOf(member.value), kindOf(member.value))};
        ++index->count;
    }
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
    IdentityWriter(char *out, std::size_t capacity)
        : m_at(out)
        , m_end(out + capacity)
    {
    }

    bool write(const simdjson::dom::element &value)
    {
        switch (value.type()) {
        case simdjson::dom::element_type::OBJECT: {
            const simdjson::dom::object members = value.get_object().value_unsafe();
            if (!put('{') || !putSize(members.size()))
                return false;
            for (const simdjson::dom::key_value_pair member : members) {
                if (!putText(member.key) || !write(member.value))
                    return false;
            }
            return true;
        }
        case simdjson::dom::element_type::ARRAY: {
            const simdjson::dom::array elements = value.get_array().value_unsafe();
            if (!put('[') || !putSize(elements.size()))
                return false;
            for (const simdjson::dom::element element : elements) {
                if (!write(element))
                    return false;
            }
            return true;
        }
        case simdjson::dom::element_type::STRING:
            return put('"') && putText(value.get_string().value_unsafe());
        case simdjson::dom::element_type::INT64:
            return put('i') && putBytes(value.get_int64().value_unsafe());
        case simdjson::dom::element_type::UINT64:
            return put('u') && putBytes(value.get_uint64().value_unsafe());
        case simdjson::dom::element_type::DOUBLE:
            return put('d') && putBytes(value.get_double().value_unsafe());
        case simdjson::dom::element_type::BOOL:
            return put(value.get_bool().value_unsafe() ? 't' : 'f');
        case simdjson::dom::element_type::NULL_VALUE:
            return put('n');
        }
        return false;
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

    char *m_at;
    char *const m_end;
};

} // namespace

std::size_t JsonElement::writeIdentity(char *out, std::size_t capacity) const
{
    IdentityWriter writer(out, capacity);
    return writer.write(elementOf(m_element)) ? writer.written(out) : 0;
}

ParsedJsonText::ParsedJsonText(std::string_view text)
    : m_storage(std::make_unique<Storage>())
{
    simdjson::dom::element root;
    if (parseInPlace(text, *m_storage, root))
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
