#include "model/json_element.h"

#include "model/json_tape.h"
#include "model/length_and_ends.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace pos {

static_assert(!std::is_convertible_v<JsonElement, Json>, "a JsonElement must never become a Json unasked");
static_assert(!std::is_convertible_v<Json, JsonElement>, "a Json must never become a JsonElement unasked");

namespace {

// Builds the tree from a value of parsed text, with the same depth limit and the same handling of a key
// given twice.
class TreeBuilder
{
public:
    Json build(const JsonPlace &item, int depth)
    {
        // The kinds as the library reads them: a whole number is unsigned unless it is negative.
        switch (tape::kindAt(item)) {
        case Json::value_t::object:
            return object(item, depth);
        case Json::value_t::array:
            return array(item, depth);
        case Json::value_t::string:
            return Json(std::string(tape::textAt(item)));
        case Json::value_t::number_unsigned:
            return Json(Json::number_unsigned_t(tape::numberAt<std::uint64_t>(item)));
        case Json::value_t::number_integer:
            return Json(Json::number_integer_t(tape::numberAt<std::int64_t>(item)));
        case Json::value_t::number_float:
            return Json(tape::numberAt<double>(item));
        case Json::value_t::boolean:
            return Json(tape::isTrue(item));
        default:
            return Json(nullptr);
        }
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

    Json object(const JsonPlace &members, int depth)
    {
        enter(depth);
        // The pairs are gathered apart (in storage kept per level) and handed to the map at the end, so that the
        // map is sized and indexed once.
        if (m_pairs.size() <= std::size_t(depth))
            m_pairs.resize(std::size_t(depth) + 1);
        if (!m_pairs[std::size_t(depth)])
            m_pairs[std::size_t(depth)] = std::make_unique<std::vector<std::pair<Json::string_t, Json>>>();
        std::vector<std::pair<Json::string_t, Json>> &pairs = *m_pairs[std::size_t(depth)];
        pairs.clear();
        tape::forEachMember(members, [&](std::string_view key, const JsonPlace &value, Json::value_t) {
            Json built = build(value, depth + 1);
            pairs.emplace_back(Json::string_t(key), std::move(built));
        });
        Json result(Json::value_t::object);
        Json::object_t &map = result.get_ref<Json::object_t &>();
        map = Json::object_t(std::make_move_iterator(pairs.begin()), std::make_move_iterator(pairs.end()));
        pairs.clear();
        if (!keysDiffer(map)) {
            // A key came twice, which is rare: added again one by one, the first place and last value kept.
            Json::object_t given = std::move(map);
            map.clear(); // NOLINT(bugprone-use-after-move): clear() makes the moved-from map empty again
            for (auto &[name, value] : given)
                map[name] = std::move(value);
        }
        return result;
    }

    Json array(const JsonPlace &list, int depth)
    {
        enter(depth);
        Json result(Json::value_t::array);
        Json::array_t &items = result.get_ref<Json::array_t &>();
        items.reserve(tape::countOf(list, false));
        const std::uint64_t *words = tape::tapeOf(list);
        const std::size_t end = tape::endOf(list);
        for (std::size_t at = list.at + 1; at < end; at = tape::placeAfter(words, at))
            items.push_back(build(JsonPlace{list.document, at}, depth + 1));
        return result;
    }

    // Gathered pairs per level of nesting, made as deep as the value goes (each level apart, so that a deeper one
    // made leaves the levels above where they are); kept between the objects of one value.
    std::vector<std::unique_ptr<std::vector<std::pair<Json::string_t, Json>>>> m_pairs;
};

} // namespace

JsonElement::JsonElement(const JsonPlace &place) noexcept
    : m_place(place)
    , m_type(tape::kindAt(place))
{
}

std::string_view JsonElement::text() const
{
    assert(m_type == Json::value_t::string);
    return tape::textAt(m_place);
}

JsonElement JsonElement::Elements::iterator::operator*() const
{
    return JsonElement(m_at);
}

JsonElement::Elements::iterator &JsonElement::Elements::iterator::operator++()
{
    m_at.at = tape::placeAfter(tape::tapeOf(m_at), m_at.at);
    return *this;
}

bool JsonElement::Elements::iterator::operator!=(const iterator &other) const
{
    return m_at.at != other.m_at.at;
}

JsonElement::Elements::iterator JsonElement::Elements::begin() const
{
    return iterator(JsonPlace{m_list.document, m_list.at + 1});
}

JsonElement::Elements::iterator JsonElement::Elements::end() const
{
    return iterator(JsonPlace{m_list.document, tape::endOf(m_list)});
}

template<>
bool JsonElement::get<bool>() const
{
    return tape::isTrue(m_place);
}

// The numbers are converted as `Json::get` converts them, by the kind simdjson read.
template<>
std::int64_t JsonElement::get<std::int64_t>() const
{
    return tape::numberAt<std::int64_t>(m_place);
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
    return tape::numberAt<std::uint64_t>(m_place);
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
    return tape::numberAt<double>(m_place);
}

std::size_t JsonElement::size() const
{
    if (m_type != Json::value_t::array && m_type != Json::value_t::object)
        return 0;
    return tape::countOf(m_place, m_type == Json::value_t::object);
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

// An index's block, from the allocator: keeping the blocks of the last indexes let go for the next maps saved 0.5 to
// 2.6 per cent of the benchmarks' instructions, too little to keep.
std::pair<void *, std::size_t> takeIndexBlock(std::size_t bytes)
{
    return {::operator new(bytes), bytes};
}

void giveIndexBlock(void *at, std::size_t) noexcept
{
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
    const auto [block, bytes] = takeIndexBlock(Index::blockSize(size()));
    Index *index = new (block) Index;
    index->blockBytes = bytes;
    // Held here until it is whole: a look-up that failed for want of memory leaves no half-made index behind.
    std::unique_ptr<Head, IndexDeleter> made(index);
    Member *members = index->membersInBlock();
    index->members = members;
    // The members are read off the tape in one pass.
    std::uint32_t count = 0;
    tape::forEachMember(m_place, [&](std::string_view key, const JsonPlace &value, Json::value_t kind) {
        new (&members[count++]) Member{key, JsonElement(value, kind)};
    });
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
    // A builder of its own: one kept per thread for the next value saved nothing the benchmarks show.
    TreeBuilder builder;
    return builder.build(m_place, 0);
}

bool JsonElement::sameAs(const JsonElement &other) const
{
    return tape::same(m_place, other.m_place);
}

namespace {

// The reads open on this thread, the innermost first, and how many were opened.
struct OpenReads
{
    OneRead *innermost = nullptr;
    std::uint64_t opened = 0;
};
thread_local constinit OpenReads tOpenReads;

} // namespace

OneRead::OneRead() noexcept
    : m_number(++tOpenReads.opened)
    , m_outer(tOpenReads.innermost)
{
    tOpenReads.innermost = this;
}

OneRead::~OneRead()
{
    tOpenReads.innermost = m_outer;
    for (unsigned i = 0; i < m_releaseCount; ++i)
        m_releases[i]();
}

std::uint64_t OneRead::current() noexcept
{
    return tOpenReads.innermost != nullptr ? tOpenReads.innermost->m_number : 0;
}

bool OneRead::releaseAtEnd(void (*release)()) noexcept
{
    OneRead *read = tOpenReads.innermost;
    if (read == nullptr)
        return false;
    for (unsigned i = 0; i < read->m_releaseCount; ++i) {
        if (read->m_releases[i] == release)
            return true;
    }
    if (read->m_releaseCount == std::size(read->m_releases))
        return false;
    read->m_releases[read->m_releaseCount++] = release;
    return true;
}

std::size_t JsonElement::writeIdentity(char *out, std::size_t capacity) const
{
    return tape::IdentityWriter(m_place, out, capacity).write(m_place.at);
}

} // namespace pos
