#pragma once

// A value of reply text as simdjson's parser left it, read in place. The readers of the bulk replies (a posted
// bundle and its lines, a page of products) read these directly, through the same read helpers as `Json`, so that
// a reply of a thousand lines is not first built as a JSON tree and then freed again. Whatever a reader keeps as
// held JSON (a line's metadata, a nested record without a reader of its own) is built as `Json` from the element.
//
// A reply read this way gives the same records, and fails with the same errors, as the same text read with
// parseJson and then the `Json` readers: the values, the kinds of numbers, the key given twice (its last value
// wins) and the nesting limit are all as parseJson has them.
//
// Include this only from .cpp files: it brings in the whole JSON library. simdjson itself stays in model/json.cpp.

#include "model/json.h"
#include "model/json_value.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace pos {

// Where a value lies in parsed text: the parsed document and the value's place in it, as model/json_tape.h (the
// only code that knows what they hold) reads them.
struct JsonPlace
{
    const void *document = nullptr;
    std::size_t at = 0;
};

class JsonElement
{
public:
    explicit JsonElement(const JsonPlace &place) noexcept;
    // A copy views the same value; it finds its keys again on its own.
    JsonElement(const JsonElement &other) noexcept
        : m_place(other.m_place)
        , m_type(other.m_type)
    {
    }
    JsonElement &operator=(const JsonElement &other) noexcept
    {
        if (this != &other) {
            m_place = other.m_place;
            m_type = other.m_type;
            m_index.reset();
        }
        return *this;
    }
    JsonElement(JsonElement &&other) noexcept = default;
    JsonElement &operator=(JsonElement &&other) noexcept = default;
    ~JsonElement() = default;

    // The kind of value as `Json` would hold it: a whole number is unsigned unless it is negative.
    Json::value_t type() const { return m_type; }
    bool is_null() const { return m_type == Json::value_t::null; }
    bool is_boolean() const { return m_type == Json::value_t::boolean; }
    bool is_string() const { return m_type == Json::value_t::string; }
    bool is_object() const { return m_type == Json::value_t::object; }
    bool is_array() const { return m_type == Json::value_t::array; }
    bool is_number_unsigned() const { return m_type == Json::value_t::number_unsigned; }
    bool is_number_integer() const
    {
        return m_type == Json::value_t::number_integer || m_type == Json::value_t::number_unsigned;
    }
    bool is_number_float() const { return m_type == Json::value_t::number_float; }
    bool is_number() const { return is_number_integer() || is_number_float(); }

    // The value converted as `Json::get` converts it (a number to any number type); only for a value of that kind.
    template<typename T>
    T get() const;

    // A text's UTF-8 bytes, valid while the parsed reply is.
    std::string_view text() const;

    // The count of a list's elements or of a map's keys as given (a key given twice counts twice).
    std::size_t size() const;

    // The value under `key` of a map (when the key is given twice, the last one), or nullptr. The result lives as
    // long as this element.
    const JsonElement *find(std::string_view key) const;

    // The keys of a map in the text's order, a key given twice once, at its first place: the order the tree keeps
    // them in (find() gives each one's value, the last given).
    std::vector<std::string_view> keys() const;

    // The elements of a list, in order.
    class Elements
    {
    public:
        class iterator
        {
        public:
            explicit iterator(const JsonPlace &at)
                : m_at(at)
            {
            }
            JsonElement operator*() const;
            iterator &operator++();
            bool operator!=(const iterator &other) const;
            bool operator==(const iterator &other) const { return !(*this != other); }

        private:
            JsonPlace m_at;
        };

        explicit Elements(const JsonElement &list)
            : m_list(list.m_place)
        {
        }
        iterator begin() const;
        iterator end() const;

    private:
        JsonPlace m_list;
    };
    // Only for a list.
    Elements elements() const { return Elements(*this); }

    // The value built as `Json`, as parseJson would have built it.
    Json toJson() const;

    // The value written out in `capacity` bytes at most at `out`, so that two values write the same bytes exactly
    // when they build the same `Json` (the same kinds, keys in the same order, texts, and numbers as read); the
    // count of bytes, or 0 when they do not fit.
    std::size_t writeIdentity(char *out, std::size_t capacity) const;

    // Whether the two values are the same to the letter (what writeIdentity writes the same for), compared in place:
    // a look at each up to their first difference.
    bool sameAs(const JsonElement &other) const;

    // A key of a map and its value.
    struct Member;

private:
    // A map's keys, found on its first look-up (model/json.cpp): the keys and their values in the text's order, in
    // one block, and beyond a few keys their buckets or (for a large map) their order by key, so that no choice of
    // keys slows a look-up down and a key given twice is seen. It begins with what the look-up made here reads.
    struct Index;
    struct Head
    {
        Member *members = nullptr;
        std::uint32_t count = 0;
        // Readers mostly ask for the keys in the order they were written: the one after the last found is tried
        // first, where no key is given twice (and the map is past the few keys that are simply scanned).
        std::uint32_t next = 0;
        bool inOrder = false;
    };
    struct IndexDeleter
    {
        void operator()(Head *index) const noexcept;
    };
    void index() const;
    // find() past the key after the last one found.
    const JsonElement *lookUp(std::string_view key) const;
    JsonElement(const JsonPlace &place, Json::value_t type) noexcept
        : m_place(place)
        , m_type(type)
    {
    }

    JsonPlace m_place;
    mutable std::unique_ptr<Head, IndexDeleter> m_index;
    Json::value_t m_type;
};

struct JsonElement::Member
{
    std::string_view key;
    JsonElement value;
};

// Whether two keys are the same, compared in place: keys are short, and most that differ differ in length.
[[gnu::always_inline]] inline bool sameJsonKey(std::string_view a, std::string_view b)
{
    const std::size_t size = a.size();
    if (size != b.size())
        return false;
    const char *x = a.data();
    const char *y = b.data();
    const auto load8 = [](const char *at) {
        std::uint64_t bytes;
        std::memcpy(&bytes, at, 8);
        return bytes;
    };
    const auto load4 = [](const char *at) {
        std::uint32_t bytes;
        std::memcpy(&bytes, at, 4);
        return bytes;
    };
    if (size >= 8) {
        // Eight bytes at a time, the last eight overlapping the ones before.
        for (std::size_t at = 0; at + 8 < size; at += 8) {
            if (load8(x + at) != load8(y + at))
                return false;
        }
        return load8(x + size - 8) == load8(y + size - 8);
    }
    if (size >= 4)
        return load4(x) == load4(y) && load4(x + size - 4) == load4(y + size - 4);
    for (std::size_t at = 0; at < size; ++at) {
        if (x[at] != y[at])
            return false;
    }
    return true;
}

[[gnu::always_inline]] inline const JsonElement *JsonElement::find(std::string_view key) const
{
    if (Head *head = m_index.get(); head != nullptr && head->inOrder) {
        const std::uint32_t next = head->next;
        if (next < head->count && sameJsonKey(head->members[next].key, key)) {
            head->next = next + 1;
            return &head->members[next].value;
        }
    }
    return lookUp(key);
}

template<>
bool JsonElement::get<bool>() const;
template<>
std::int64_t JsonElement::get<std::int64_t>() const;
template<>
long long JsonElement::get<long long>() const;
template<>
std::uint64_t JsonElement::get<std::uint64_t>() const;
template<>
unsigned long long JsonElement::get<unsigned long long>() const;
template<>
double JsonElement::get<double>() const;

// The room past a text's end that lets it be parsed where it lies: a buffer that holds at least this many bytes
// beyond the text (whatever they are) is read without being copied first.
inline constexpr std::size_t kJsonTextRoom = 64;

// Reply text parsed for reading in place. Parsing fails as parseJson fails (Json::parse_error, JsonNestingError).
// The few texts simdjson does not read as parseJson does (a whole number it cannot hold, "-0") are built as `Json`
// instead, so a reader takes whichever `root()` or `tree()` gives.
class ParsedJsonText
{
public:
    // `readable`: the bytes from text.data() that may be read (the capacity of the buffer that holds the text):
    // where they reach kJsonTextRoom past the text, it is parsed where it lies; otherwise it is copied first.
    explicit ParsedJsonText(std::string_view text, std::size_t readable = 0);
    ~ParsedJsonText();
    ParsedJsonText(const ParsedJsonText &) = delete;
    ParsedJsonText &operator=(const ParsedJsonText &) = delete;

    // The parsed value, or nullptr when the text was built as `Json`.
    const JsonElement *root() const { return m_root.get(); }
    // The built value when root() is nullptr.
    const Json &tree() const { return m_tree; }

    // What holds the parsed text (model/json.cpp).
    struct Storage;

private:
    std::unique_ptr<Storage> m_storage;
    std::unique_ptr<JsonElement> m_root;
    Json m_tree;
};

// One read of parsed text as a record (a reply read as its record, a held value read as its own), during which a
// populated map given again, to the letter, is read once (read::sharedRecord: every line of a return naming its
// original invoice in full). Open for the time of that read, on its thread; one opened inside another is a read of
// its own. Nothing read is shared past it, so what a read depends on besides the bytes (the time, for a default of
// now) is the same for each place the map is given, and the sharing does not depend on the clock.
class OneRead
{
public:
    OneRead() noexcept;
    ~OneRead();
    OneRead(const OneRead &) = delete;
    OneRead &operator=(const OneRead &) = delete;

    // The number of the read open on this thread (each read has its own); 0 when none is open.
    static std::uint64_t current() noexcept;
    // `release` is called as the open read ends (once, however often it is asked for), to let go of what a reader
    // kept for it; false when no read is open or it cannot take more.
    static bool releaseAtEnd(void (*release)()) noexcept;

private:
    std::uint64_t m_number;
    OneRead *m_outer;
    void (*m_releases[8])() = {};
    unsigned m_releaseCount = 0;
};

// Text read as the record R, with R::fromElement where the text allows, with R::fromJson otherwise (`readable` as
// ParsedJsonText takes it).
template<typename R>
R readJsonText(std::string_view text, std::size_t readable = 0)
{
    const ParsedJsonText parsed(text, readable);
    if (const JsonElement *root = parsed.root()) {
        const OneRead read;
        return R::fromElement(*root);
    }
    return R::fromJson(parsed.tree());
}

// A value as the record R: read in place (a copy of the element, so that nothing shared is changed) when it holds
// parsed reply text, from the tree otherwise.
template<typename R>
R readValue(const JsonValue &value)
{
    if (const JsonElement *element = value.element()) {
        const JsonElement own(*element);
        const OneRead read;
        return R::fromElement(own);
    }
    return R::fromJson(value.get());
}

} // namespace pos
