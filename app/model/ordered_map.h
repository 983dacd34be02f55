#pragma once

// A map that keeps its keys in insertion order and finds a key in constant time: a cart's lines and payments are
// shown and sent in the order they were added, and the cart engine looks a line up by its key on every scan.
//
// A map of large values (a cart's lines, each with its product and batch) holds each entry in a box of its own that
// copies of the map share: the cart engine makes a new cart for every change, and changing one line then copies that
// line, not all of them. A box is copied only when it is changed while shared, so every copy keeps its own values.
// Small values are held in place.

#include <QHash>
#include <QList>

#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>

namespace pos {

template<typename K, typename V>
class OrderedMap
{
public:
    using Entry = std::pair<K, V>;

private:
    static constexpr bool kBoxed = sizeof(Entry) > 64;
    using Slot = std::conditional_t<kBoxed, std::shared_ptr<Entry>, Entry>;
    using Slots = QList<Slot>;

    static const Entry &entryOf(const Slot &slot)
    {
        if constexpr (kBoxed)
            return *slot;
        else
            return slot;
    }

public:
    // Walks the entries in order, as `const Entry &`.
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = const Entry *;
        using reference = const Entry &;

        const_iterator() = default;
        explicit const_iterator(typename Slots::const_iterator at)
            : m_at(at)
        {
        }

        reference operator*() const { return entryOf(*m_at); }
        pointer operator->() const { return &entryOf(*m_at); }
        reference operator[](difference_type n) const { return entryOf(m_at[n]); }
        const_iterator &operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++m_at;
            return was;
        }
        const_iterator &operator--()
        {
            --m_at;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator was = *this;
            --m_at;
            return was;
        }
        const_iterator &operator+=(difference_type n)
        {
            m_at += n;
            return *this;
        }
        const_iterator &operator-=(difference_type n)
        {
            m_at -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator &a, const const_iterator &b) { return a.m_at - b.m_at; }
        friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.m_at == b.m_at; }
        friend bool operator!=(const const_iterator &a, const const_iterator &b) { return a.m_at != b.m_at; }
        friend bool operator<(const const_iterator &a, const const_iterator &b) { return a.m_at < b.m_at; }
        friend bool operator>(const const_iterator &a, const const_iterator &b) { return a.m_at > b.m_at; }
        friend bool operator<=(const const_iterator &a, const const_iterator &b) { return a.m_at <= b.m_at; }
        friend bool operator>=(const const_iterator &a, const const_iterator &b) { return a.m_at >= b.m_at; }

    private:
        typename Slots::const_iterator m_at;
    };

    // The entries in order, read only.
    class Entries
    {
    public:
        explicit Entries(const Slots &held)
            : m_slots(&held)
        {
        }
        qsizetype size() const { return m_slots->size(); }
        bool isEmpty() const { return m_slots->isEmpty(); }
        const Entry &at(qsizetype i) const { return entryOf(m_slots->at(i)); }
        const Entry &operator[](qsizetype i) const { return at(i); }
        const Entry &first() const { return entryOf(m_slots->first()); }
        const Entry &last() const { return entryOf(m_slots->last()); }
        const_iterator begin() const { return const_iterator(m_slots->cbegin()); }
        const_iterator end() const { return const_iterator(m_slots->cend()); }

    private:
        const Slots *m_slots;
    };

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool contains(const K &key) const { return position(key) >= 0; }
    void reserve(qsizetype size)
    {
        m_entries.reserve(size);
        if (size > kScanLimit)
            m_index.reserve(size);
    }
    void clear()
    {
        m_entries.clear();
        m_index.clear();
    }

    // A key already held keeps its place and takes the new value; a new key goes last. Both are taken by
    // reference so that `insert(line.id, std::move(line))` reads the key before the value is moved from.
    template<typename U>
    void insert(const K &key, U &&value)
    {
        if (const qsizetype at = position(key); at >= 0) {
            if constexpr (kBoxed) {
                // A new box: copies of the map that share the old one keep it.
                Slot &slot = m_entries[at];
                slot = std::make_shared<Entry>(slot->first, std::forward<U>(value));
            } else {
                m_entries[at].second = std::forward<U>(value);
            }
            return;
        }
        if constexpr (kBoxed)
            m_entries.append(std::make_shared<Entry>(key, std::forward<U>(value)));
        else
            m_entries.append(Entry(key, std::forward<U>(value)));
        indexLast();
    }

    // The value under `key`, or nullptr.
    const V *find(const K &key) const
    {
        const qsizetype at = position(key);
        return at < 0 ? nullptr : &entryOf(m_entries.at(at)).second;
    }
    // The value under `key` to change in place (its box copied first when a copy of the map shares it), or nullptr.
    V *find(const K &key)
    {
        const qsizetype at = position(key);
        return at < 0 ? nullptr : &writable(at).second;
    }

    // The value under `key`, or a default-built value when there is none.
    V value(const K &key, const V &fallback = V()) const
    {
        const V *held = find(key);
        return held == nullptr ? fallback : *held;
    }

    // The value under `key`; a missing key is added last with a default-built value.
    V &operator[](const K &key)
    {
        if (V *held = find(key))
            return *held;
        insert(key, V());
        return writable(m_entries.size() - 1).second;
    }

    // Removes the key (the others keep their order); false when it was not there.
    bool remove(const K &key)
    {
        const qsizetype at = position(key);
        if (at < 0)
            return false;
        // Out of the index first: `key` may be the removed entry's own.
        if (!m_index.isEmpty())
            m_index.remove(key);
        m_entries.removeAt(at);
        if (!m_index.isEmpty()) {
            for (qsizetype i = at; i < m_entries.size(); ++i)
                m_index[entryOf(m_entries.at(i)).first] = i;
        }
        return true;
    }

    QList<K> keys() const
    {
        QList<K> keys;
        keys.reserve(m_entries.size());
        for (const Slot &slot : m_entries)
            keys.append(entryOf(slot).first);
        return keys;
    }

    Entries entries() const { return Entries(m_entries); }
    const_iterator begin() const { return const_iterator(m_entries.cbegin()); }
    const_iterator end() const { return const_iterator(m_entries.cend()); }

    // Equal when both hold the same keys with equal values in the same order.
    bool operator==(const OrderedMap &other) const
    {
        if (m_entries.size() != other.m_entries.size())
            return false;
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            const Slot &mine = m_entries.at(i);
            const Slot &theirs = other.m_entries.at(i);
            if constexpr (kBoxed) {
                if (mine == theirs)
                    continue;
            }
            if (!(entryOf(mine) == entryOf(theirs)))
                return false;
        }
        return true;
    }

    // Whether the entry at `position` is the very one `other` holds there (shared, not merely equal): the offer pass
    // reads again only the lines a change replaced. Always false for small values, which are not shared.
    bool sharesEntryAt(qsizetype position, const OrderedMap &other) const
    {
        if constexpr (kBoxed)
            return position < m_entries.size() && position < other.m_entries.size() &&
                   m_entries.at(position) == other.m_entries.at(position);
        else
            return false;
    }

private:
    // Maps up to this size (the lines an offer falls on, a cart's payments) are scanned: hashing and the index's
    // own storage cost more than a few comparisons.
    static constexpr qsizetype kScanLimit = 8;

    qsizetype position(const K &key) const
    {
        if (m_index.isEmpty()) {
            const qsizetype n = m_entries.size();
            for (qsizetype i = 0; i < n; ++i) {
                if (entryOf(m_entries.at(i)).first == key)
                    return i;
            }
            return -1;
        }
        const auto it = m_index.constFind(key);
        return it == m_index.cend() ? -1 : *it;
    }

    // Files the last entry in the index, building the index once the map outgrows a scan.
    void indexLast()
    {
        const qsizetype n = m_entries.size();
        if (!m_index.isEmpty()) {
            m_index.insert(entryOf(m_entries.at(n - 1)).first, n - 1);
        } else if (n > kScanLimit) {
            m_index.reserve(n);
            for (qsizetype i = 0; i < n; ++i)
                m_index.insert(entryOf(m_entries.at(i)).first, i);
        }
    }

    Entry &writable(qsizetype position)
    {
        Slot &slot = m_entries[position];
        if constexpr (kBoxed) {
            if (slot.use_count() != 1)
                slot = std::make_shared<Entry>(*slot);
            return *slot;
        } else {
            return slot;
        }
    }

    Slots m_entries;
    QHash<K, qsizetype> m_index;
};

} // namespace pos
