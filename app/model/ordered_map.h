#pragma once

// A map that keeps its keys in insertion order and finds a key in constant time: a cart's lines and payments are
// shown and sent in the order they were added, and the cart engine looks a line up by its key on every scan.

#include <QHash>
#include <QList>

#include <utility>

namespace pos {

template<typename K, typename V>
class OrderedMap
{
public:
    using Entry = std::pair<K, V>;
    using const_iterator = typename QList<Entry>::const_iterator;

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool contains(const K &key) const { return m_index.contains(key); }
    void reserve(qsizetype size)
    {
        m_entries.reserve(size);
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
        if (V *held = find(key)) {
            *held = std::forward<U>(value);
            return;
        }
        m_index.insert(key, m_entries.size());
        m_entries.append(Entry(key, std::forward<U>(value)));
    }

    // The value under `key`, or nullptr.
    const V *find(const K &key) const
    {
        const auto it = m_index.constFind(key);
        return it == m_index.cend() ? nullptr : &m_entries[*it].second;
    }
    V *find(const K &key)
    {
        const auto it = m_index.constFind(key);
        return it == m_index.cend() ? nullptr : &m_entries[*it].second;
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
        return m_entries.last().second;
    }

    // Removes the key (the others keep their order); false when it was not there.
    bool remove(const K &key)
    {
        const auto it = m_index.constFind(key);
        if (it == m_index.cend())
            return false;
        const qsizetype position = *it;
        m_entries.removeAt(position);
        m_index.erase(it);
        for (qsizetype i = position; i < m_entries.size(); ++i)
            m_index[m_entries[i].first] = i;
        return true;
    }

    QList<K> keys() const
    {
        QList<K> keys;
        keys.reserve(m_entries.size());
        for (const Entry &entry : m_entries)
            keys.append(entry.first);
        return keys;
    }

    const QList<Entry> &entries() const { return m_entries; }
    const_iterator begin() const { return m_entries.cbegin(); }
    const_iterator end() const { return m_entries.cend(); }

    // Equal when both hold the same keys with equal values in the same order.
    bool operator==(const OrderedMap &other) const { return m_entries == other.m_entries; }

private:
    QList<Entry> m_entries;
    QHash<K, qsizetype> m_index;
};

} // namespace pos
