#pragma once

// The project's JSON type in full (see model/json_fwd.h), and the one way text from outside becomes JSON.
//
// Include this only from .cpp files: it brings in the whole JSON library.

#include "model/json_fwd.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace pos {

// The hash of the object map's keys: SipHash-1-3 under a key drawn once per process from the system's random
// source, so that a reply or document cannot be written with keys that all land in one place of the index.
std::size_t jsonKeyHash(std::string_view key) noexcept;

// The object map of `Json`: the same container and behaviour as the library's insertion-ordered map (a vector of
// key/value pairs, a key kept once at the place it first came, a parsed duplicate key overwriting the value in
// that place), with a hash index over the keys so that a lookup no longer scans the whole object. Small objects,
// where a scan is cheaper than hashing, have no index.
//
// Every operation the JSON library uses that changes the pairs is defined here and keeps the index; the vector's
// own inserting and resizing members are hidden.
template<class Key, class T, class IgnoredLess = std::less<Key>,
         class Allocator = std::allocator<std::pair<const Key, T>>>
struct JsonObjectMap : std::vector<std::pair<const Key, T>, Allocator>
{
    using key_type = Key;
    using mapped_type = T;
    using Container = std::vector<std::pair<const Key, T>, Allocator>;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;
    using size_type = typename Container::size_type;
    using value_type = typename Container::value_type;
    using key_compare = std::equal_to<>;

    JsonObjectMap() noexcept(noexcept(Container()))
        : Container{}
    {
    }
    explicit JsonObjectMap(const Allocator &alloc) noexcept(noexcept(Container(alloc)))
        : Container{alloc}
    {
    }
    template<class It>
    JsonObjectMap(It first, It last, const Allocator &alloc = Allocator())
        : Container{first, last, alloc}
    {
        reindex();
    }
    JsonObjectMap(std::initializer_list<value_type> init, const Allocator &alloc = Allocator())
        : Container{init, alloc}
    {
        reindex();
    }
    JsonObjectMap(const JsonObjectMap &other) = default;
    JsonObjectMap(JsonObjectMap &&other) noexcept
        : Container(std::move(static_cast<Container &>(other)))
        , m_slots(std::move(other.m_slots))
    {
        other.Container::clear();
        other.m_slots.clear();
    }
    JsonObjectMap &operator=(const JsonObjectMap &other) = default;
    JsonObjectMap &operator=(JsonObjectMap &&other) noexcept
    {
        if (this != &other) {
            Container::operator=(std::move(static_cast<Container &>(other)));
            m_slots = std::move(other.m_slots);
            other.Container::clear();
            other.m_slots.clear();
        }
        return *this;
    }

    std::pair<iterator, bool> emplace(const key_type &key, T &&t)
    {
        if (const size_type at = position(key); at != npos)
            return {this->begin() + difference(at), false};
        makeRoom();
        Container::emplace_back(key, std::forward<T>(t));
        indexLast();
        return {std::prev(this->end()), true};
    }

    template<class KeyType,
             nlohmann::detail::enable_if_t<
                 nlohmann::detail::is_usable_as_key_type<key_compare, key_type, KeyType>::value, int> = 0>
    std::pair<iterator, bool> emplace(KeyType &&key, T &&t)
    {
        if (const size_type at = position(key); at != npos)
            return {this->begin() + difference(at), false};
        makeRoom();
        Container::emplace_back(std::forward<KeyType>(key), std::forward<T>(t));
        indexLast();
        return {std::prev(this->end()), true};
    }

    T &operator[](const key_type &key) { return emplace(key, T{}).first->second; }

    template<class KeyType,
             nlohmann::detail::enable_if_t<
                 nlohmann::detail::is_usable_as_key_type<key_compare, key_type, KeyType>::value, int> = 0>
    T &operator[](KeyType &&key)
    {
        return emplace(std::forward<KeyType>(key), T{}).first->second;
    }

    const T &operator[](const key_type &key) const { return at(key); }

    template<class KeyType,
             nlohmann::detail::enable_if_t<
                 nlohmann::detail::is_usable_as_key_type<key_compare, key_type, KeyType>::value, int> = 0>
    const T &operator[](KeyType &&key) const
    {
        return at(std::forward<KeyType>(key));
    }

    T &at(const key_type &key) { return atPosition(position(key)); }

    template<class KeyType,
             nlohmann::detail::enable_if_t<
                 nlohmann::detail::is_usable_as_key_type<key_compare, key_type, KeyType>::value, int> = 0>
    T &at(KeyType &&key)
    {
        return atPosition(position(key));
    }

    const T &at(const key_type &key) const { return const_cast<JsonObjectMap *>(this)->atPosition(position(key)); }

    template<class KeyType,
             nlohmann::detail::enable_if_t<
                 nlohmann::detail::is_usable_as_key_type<key_compare, key_type, KeyType>::value, int> = 0>
    const T &at(KeyType &&key) const
    {
        return const_cast<JsonObjectMap *>(this)->atPosition(position(key));
    }

    size_type erase(const key_type &key) { return eraseKey(key); }

    template<class KeyType,
             nlohmann::detail::enable_if_t<
                 nlohmann::detail::is_usable_as_key_type<key_compare, key_type, KeyType>::value, int> = 0>
    size_type erase(KeyType &&key)
    {
        return eraseKey(key);
    }

    iterator erase(iterator pos) { return erase(pos, std::next(pos)); }

    iterator erase(iterator first, iterator last)
    {
        if (first == last)
            return first;
        const auto elements_affected = std::distance(first, last);
        const auto offset = std::distance(Container::begin(), first);
        // Keys are const, so the pairs after the gap are rebuilt in place rather than assigned.
        for (auto it = first; std::next(it, elements_affected) != Container::end(); ++it) {
            it->~value_type();
            new (&*it) value_type{std::move(*std::next(it, elements_affected))};
        }
        Container::resize(this->size() - static_cast<size_type>(elements_affected));
        reindex();
        return Container::begin() + offset;
    }

    void clear() noexcept
    {
        Container::clear();
        m_slots.clear();
    }

    size_type count(const key_type &key) const { return position(key) == npos ? 0 : 1; }

    template<class KeyType,
             nlohmann::detail::enable_if_t<
                 nlohmann::detail::is_usable_as_key_type<key_compare, key_type, KeyType>::value, int> = 0>
    size_type count(KeyType &&key) const
    {
        return position(key) == npos ? 0 : 1;
    }

    iterator find(const key_type &key) { return iteratorAt(position(key)); }

    template<class KeyType,
             nlohmann::detail::enable_if_t<
                 nlohmann::detail::is_usable_as_key_type<key_compare, key_type, KeyType>::value, int> = 0>
    iterator find(KeyType &&key)
    {
        return iteratorAt(position(key));
    }

    const_iterator find(const key_type &key) const
    {
        const size_type at = position(key);
        return at == npos ? Container::end() : Container::begin() + difference(at);
    }

    template<class KeyType,
             nlohmann::detail::enable_if_t<
                 nlohmann::detail::is_usable_as_key_type<key_compare, key_type, KeyType>::value, int> = 0>
    const_iterator find(KeyType &&key) const
    {
        const size_type at = position(key);
        return at == npos ? Container::end() : Container::begin() + difference(at);
    }

    std::pair<iterator, bool> insert(value_type &&value) { return emplace(value.first, std::move(value.second)); }

    std::pair<iterator, bool> insert(const value_type &value)
    {
        if (const size_type at = position(value.first); at != npos)
            return {this->begin() + difference(at), false};
        makeRoom();
        Container::push_back(value);
        indexLast();
        return {std::prev(this->end()), true};
    }

    // The longest run of slots a lookup of a held key walks (1 when every key is where its hash puts it; 0 for a
    // small, scanned object). Tests use it to see that no set of keys crowds the index.
    size_type longestProbe() const
    {
        if (m_slots.empty())
            return 0;
        const std::size_t mask = m_slots.size() - 1;
        size_type longest = 0;
        for (std::size_t slot = 0; slot < m_slots.size(); ++slot) {
            if (m_slots[slot] == 0)
                continue;
            const std::size_t home = hashOf(keyAt(m_slots[slot] - 1)) & mask;
            longest = std::max<size_type>(longest, ((slot - home) & mask) + 1);
        }
        return longest;
    }

    template<typename InputIt>
    using require_input_iter =
        typename std::enable_if<std::is_convertible<typename std::iterator_traits<InputIt>::iterator_category,
                                                    std::input_iterator_tag>::value>::type;

    template<typename InputIt, typename = require_input_iter<InputIt>>
    void insert(InputIt first, InputIt last)
    {
        for (auto it = first; it != last; ++it)
            insert(*it);
    }

    // Changing the pairs behind the index's back is not possible.
    void push_back(const value_type &) = delete;
    void push_back(value_type &&) = delete;
    template<class... Args>
    void emplace_back(Args &&...) = delete;
    void pop_back() = delete;
    void resize(size_type) = delete;
    template<class... Args>
    void assign(Args &&...) = delete;
    template<class... Args>
    void swap(Args &&...) = delete;

private:
    static constexpr size_type npos = static_cast<size_type>(-1);
    // Objects up to this size are scanned: most records' objects are small, and hashing costs more than a few
    // comparisons.
    static constexpr size_type kScanLimit = 8;

    static typename Container::difference_type difference(size_type at)
    {
        return static_cast<typename Container::difference_type>(at);
    }

    template<class K>
    static std::string_view view(const K &key)
    {
        return std::string_view(key);
    }

    static std::size_t hashOf(std::string_view key) { return jsonKeyHash(key); }

    std::string_view keyAt(size_type at) const { return view(Container::data()[at].first); }

    template<class K>
    size_type position(const K &key) const
    {
        const std::string_view wanted = view(key);
        const size_type n = this->size();
        if (m_slots.empty()) {
            for (size_type i = 0; i < n; ++i) {
                if (keyAt(i) == wanted)
                    return i;
            }
            return npos;
        }
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = hashOf(wanted) & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t held = m_slots[slot];
            if (held == 0)
                return npos;
            if (keyAt(held - 1) == wanted)
                return held - 1;
        }
    }

    T &atPosition(size_type at)
    {
        if (at == npos)
            throw std::out_of_range("key not found");
        return Container::data()[at].second;
    }

    iterator iteratorAt(size_type at) { return at == npos ? Container::end() : Container::begin() + difference(at); }

    template<class K>
    size_type eraseKey(const K &key)
    {
        const size_type at = position(key);
        if (at == npos)
            return 0;
        erase(Container::begin() + difference(at));
        return 1;
    }

    // The keys are const, so the pairs cannot be moved, and the vector's own growth would copy every value (a whole
    // subtree each) into the larger storage. Grown here instead: the keys are copied, the values moved (which
    // cannot fail); should a key's copy fail, the values go back and the map is as it was.
    void makeRoom()
    {
        if (this->size() < this->capacity())
            return;
        Container larger(this->get_allocator());
        larger.reserve(std::max<size_type>(4, 2 * this->size()));
        Container &pairs = *this;
        try {
            for (value_type &pair : pairs)
                larger.emplace_back(pair.first, std::move(pair.second));
        } catch (...) {
            for (size_type i = 0; i < larger.size(); ++i)
                pairs[i].second = std::move(larger[i].second);
            throw;
        }
        Container::swap(larger);
    }

    // Slots hold a pair's position + 1 (0 is free); linear probing, at most half full.
    void place(size_type at)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t slot = hashOf(keyAt(at)) & mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = static_cast<std::uint32_t>(at + 1);
    }

    void reindex()
    {
        m_slots.clear();
        const size_type n = this->size();
        if (n <= kScanLimit)
            return;
        std::size_t capacity = 32;
        while (capacity < 2 * n)
            capacity *= 2;
        m_slots.assign(capacity, 0);
        for (size_type i = 0; i < n; ++i)
            place(i);
    }

    void indexLast()
    {
        if (m_slots.empty() ? this->size() > kScanLimit : 2 * this->size() > m_slots.size())
            reindex();
        else if (!m_slots.empty())
            place(this->size() - 1);
    }

    std::vector<std::uint32_t> m_slots;
};

// The map of `Json` is built once, optimised, in model/json.cpp (see there).
extern template struct JsonObjectMap<std::string, Json, std::less<>,
                                     std::allocator<std::pair<const std::string, Json>>>;

// Replies and documents nested deeper than this are refused while they are parsed: copying, writing or walking a
// JSON value recurses once per level, and a few hundred kilobytes of brackets would overflow the stack.
inline constexpr int kMaxJsonDepth = 512;

class JsonNestingError : public std::runtime_error
{
public:
    JsonNestingError();
};

// JSON text from outside (a reply, a document, a stored value) as `Json`. Throws Json::parse_error when the text is
// not JSON and JsonNestingError when it is nested deeper than kMaxJsonDepth.
Json parseJson(std::string_view text);
// The same, giving a discarded value instead of throwing.
Json parseJsonOrDiscarded(std::string_view text);

} // namespace pos
