#include "model/json.h"

#include "model/json_element.h"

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
#include <locale.h>
#include <string>
#include <type_traits>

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

// simdjson reads the whole number "-0" as 0, where the library keeps it apart (signed, where "0" is unsigned). A
// quick look for "-0" followed by neither a digit nor a point nor an exponent finds the texts that may hold one;
// most such "-0" are inside strings ("SN-0").
bool mayHoldNegativeZero(std::string_view text)
{
    const char *at = text.data();
    const char *end = at + text.size();
    while (at != end) {
        const void *found = std::memchr(at, '-', std::size_t(end - at));
        if (found == nullptr)
            return false;
        at = static_cast<const char *>(found) + 1;
        if (at != end && *at == '0') {
            const char *next = at + 1;
            if (next == end || !((*next >= '0' && *next <= '9') || *next == '.' || *next == 'e' || *next == 'E'))
                return true;
        }
    }
    return false;
}

// Whether a value of the text just parsed is the whole number "-0": its tokens (the starts of the values and the
// brackets, from simdjson's first stage) are looked at, so a "-0" inside a string does not count. `buffer` holds
// the text with its padding.
bool holdsNegativeZero(const simdjson::dom::parser &parser, const char *buffer)
{
    const auto &stage = *parser.implementation;
    for (std::uint32_t i = 0; i < stage.n_structural_indexes; ++i) {
        const char *token = buffer + stage.structural_indexes[i];
        if (token[0] == '-' && token[1] == '0') {
            const char next = token[2];
            if (!((next >= '0' && next <= '9') || next == '.' || next == 'e' || next == 'E'))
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
    if (mayHoldNegativeZero(text) && holdsNegativeZero(parser, buffer))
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

Json::value_t kindOf(const simdjson::dom::element &element)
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

// Maps up to this size are scanned for a key: ordering their keys costs more than a few comparisons.
constexpr std::size_t kScannedMembers = 8;

bool keyBefore(std::string_view a, std::string_view b)
{
    // By length first: most keys of a record differ in length, which is one comparison.
    if (a.size() != b.size())
        return a.size() < b.size();
    return std::memcmp(a.data(), b.data(), a.size()) < 0;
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

template<>
std::int64_t JsonElement::get<std::int64_t>() const
{
    if (elementOf(m_element).is_int64())
        return elementOf(m_element).get_int64().value_unsafe();
    if (elementOf(m_element).is_uint64())
        return std::int64_t(elementOf(m_element).get_uint64().value_unsafe());
    if (elementOf(m_element).is_double())
        return std::int64_t(elementOf(m_element).get_double().value_unsafe());
    return 0;
}

template<>
long long JsonElement::get<long long>() const
{
    return static_cast<long long>(get<std::int64_t>());
}

template<>
std::uint64_t JsonElement::get<std::uint64_t>() const
{
    if (elementOf(m_element).is_uint64())
        return elementOf(m_element).get_uint64().value_unsafe();
    if (elementOf(m_element).is_int64())
        return std::uint64_t(elementOf(m_element).get_int64().value_unsafe());
    if (elementOf(m_element).is_double())
        return std::uint64_t(elementOf(m_element).get_double().value_unsafe());
    return 0;
}

template<>
unsigned long long JsonElement::get<unsigned long long>() const
{
    return static_cast<unsigned long long>(get<std::uint64_t>());
}

template<>
double JsonElement::get<double>() const
{
    if (elementOf(m_element).is_double())
        return elementOf(m_element).get_double().value_unsafe();
    if (elementOf(m_element).is_int64())
        return double(elementOf(m_element).get_int64().value_unsafe());
    if (elementOf(m_element).is_uint64())
        return double(elementOf(m_element).get_uint64().value_unsafe());
    return 0;
}

std::size_t JsonElement::size() const
{
    if (m_type == Json::value_t::array)
        return elementOf(m_element).get_array().value_unsafe().size();
    if (m_type == Json::value_t::object) {
        index();
        return m_members.size();
    }
    return 0;
}

namespace {

// The order found for the keys of a map, kept for the next maps of the same keys: the lines of a list and the
// products of a page mostly share theirs, and comparing the keys costs a fraction of ordering them again.
struct KeyOrder
{
    // The keys one after another, and where each ends.
    std::string keys;
    std::vector<std::uint32_t> ends;
    std::shared_ptr<const std::vector<std::uint32_t>> sorted;
    bool repeats = false;
};

// Maps of up to this many keys have their order kept, in this many places (a line, its invoice, ...).
constexpr std::size_t kKeptOrderMembers = 256;
constexpr std::size_t kKeptOrders = 4;

using Members = std::vector<std::pair<std::string_view, JsonElement>>;

bool sameKeys(const KeyOrder &order, const Members &members)
{
    if (order.ends.size() != members.size())
        return false;
    std::uint32_t start = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const std::string_view key = members[i].first;
        const std::uint32_t end = order.ends[i];
        if (end - start != key.size() || std::memcmp(order.keys.data() + start, key.data(), key.size()) != 0)
            return false;
        start = end;
    }
    return true;
}

} // namespace

void JsonElement::index() const
{
    if (m_indexed)
        return;
    m_indexed = true;
    const simdjson::dom::object members = elementOf(m_element).get_object().value_unsafe();
    m_members.reserve(members.size());
    for (const simdjson::dom::key_value_pair member : members)
        m_members.emplace_back(member.key, JsonElement(rawOf(member.value)));
    const std::size_t n = m_members.size();
    if (n <= kScannedMembers)
        return;
    thread_local std::array<KeyOrder, kKeptOrders> kept;
    thread_local std::size_t nextKept = 0;
    const bool keep = n <= kKeptOrderMembers;
    if (keep) {
        for (const KeyOrder &order : kept) {
            if (order.sorted && sameKeys(order, m_members)) {
                m_sorted = order.sorted;
                m_repeats = order.repeats;
                return;
            }
        }
    }
    // Ordered by length, then by the first eight bytes as one number, then by the rest and by place: the few keys
    // that share their length and first eight bytes are the only ones compared in full.
    struct SortKey
    {
        std::uint64_t head;
        std::uint32_t size;
        std::uint32_t at;
    };
    thread_local std::vector<SortKey> keys;
    keys.clear();
    keys.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::string_view key = m_members[i].first;
        std::uint64_t head = 0;
        for (std::size_t b = 0; b < 8; ++b)
            head = (head << 8) | (b < key.size() ? static_cast<unsigned char>(key[b]) : 0u);
        keys.push_back(SortKey{head, std::uint32_t(key.size()), i});
    }
    const auto before = [this](const SortKey &a, const SortKey &b) {
        if (a.size != b.size)
            return a.size < b.size;
        if (a.head != b.head)
            return a.head < b.head;
        if (a.size > 8) {
            const int rest =
                std::memcmp(m_members[a.at].first.data() + 8, m_members[b.at].first.data() + 8, a.size - 8);
            if (rest != 0)
                return rest < 0;
        }
        return a.at < b.at;
    };
    std::sort(keys.begin(), keys.end(), before);
    std::vector<std::uint32_t> sorted(n);
    for (std::size_t i = 0; i < n; ++i) {
        sorted[i] = keys[i].at;
        if (i > 0 && !m_repeats && keys[i - 1].size == keys[i].size && keys[i - 1].head == keys[i].head &&
            m_members[keys[i - 1].at].first == m_members[keys[i].at].first)
            m_repeats = true;
    }
    m_sorted = std::make_shared<const std::vector<std::uint32_t>>(std::move(sorted));
    if (!keep)
        return;
    KeyOrder &order = kept[nextKept++ % kKeptOrders];
    order.keys.clear();
    order.ends.clear();
    for (const auto &member : m_members) {
        order.keys.append(member.first);
        order.ends.push_back(std::uint32_t(order.keys.size()));
    }
    order.sorted = m_sorted;
    order.repeats = m_repeats;
}

const JsonElement *JsonElement::find(std::string_view key) const
{
    if (m_type != Json::value_t::object)
        return nullptr;
    index();
    const std::size_t n = m_members.size();
    if (!m_sorted) {
        // Scanned from the end: a key given twice is read with its last value, as the tree keeps it.
        for (std::size_t i = n; i-- > 0;) {
            if (m_members[i].first == key)
                return &m_members[i].second;
        }
        return nullptr;
    }
    // Readers mostly ask for the keys in the order they were written: the one after the last found is tried
    // first.
    if (!m_repeats) {
        if (m_next < n && m_members[m_next].first == key)
            return &m_members[m_next++].second;
        // The same key asked again (whether it is there, then its value).
        if (m_next > 0 && m_members[m_next - 1].first == key)
            return &m_members[m_next - 1].second;
    }
    const auto after =
        std::upper_bound(m_sorted->begin(), m_sorted->end(), key, [this](std::string_view wanted, std::uint32_t at) {
            return keyBefore(wanted, m_members[at].first);
        });
    if (after == m_sorted->begin() || m_members[*std::prev(after)].first != key)
        return nullptr;
    // The last of the equal keys, which kept their order among themselves.
    const std::uint32_t at = *std::prev(after);
    m_next = std::size_t(at) + 1;
    return &m_members[at].second;
}

Json JsonElement::toJson() const
{
    return treeBuilder().build(elementOf(m_element), 0);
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
