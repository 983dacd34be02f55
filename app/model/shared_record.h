#pragma once

// A read-only record populated into another (the terminal and staff member of a till history entry), held once and
// shared by the copies of the record that embeds it and by the records of a page that embed the same one: copying
// or moving the embedding record copies a pointer, not a whole terminal. It may also point into a larger record
// that keeps it (a batch timeline entry's line inside the history it was built from), keeping that one alive.
// Absent or a record, like std::optional; compared by value.

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace pos {

template<typename T>
class SharedRecord
{
public:
    SharedRecord() = default;
    SharedRecord(T value)
        : m_value(std::make_shared<const T>(std::move(value)))
    {
    }
    SharedRecord(std::optional<T> value)
    {
        if (value)
            m_value = std::make_shared<const T>(std::move(*value));
    }
    explicit SharedRecord(std::shared_ptr<const T> value)
        : m_value(std::move(value))
    {
    }
    // `record` inside what `owner` keeps, without a copy; none when `record` is none.
    template<typename Owner>
    static SharedRecord inside(const std::shared_ptr<const Owner> &owner, const std::optional<T> &record)
    {
        SharedRecord made;
        if (record)
            made.m_value = std::shared_ptr<const T>(owner, &*record);
        return made;
    }
    template<typename Owner>
    static SharedRecord inside(const std::shared_ptr<const Owner> &owner, const T &record)
    {
        SharedRecord made;
        made.m_value = std::shared_ptr<const T>(owner, &record);
        return made;
    }

    bool has_value() const { return m_value != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T &operator*() const { return *m_value; }
    const T *operator->() const { return m_value.get(); }
    const T &value() const
    {
        if (!m_value)
            throw std::bad_optional_access();
        return *m_value;
    }
    void reset() { m_value.reset(); }

    friend bool operator==(const SharedRecord &a, const SharedRecord &b)
    {
        if (a.m_value == b.m_value)
            return true;
        return a.m_value && b.m_value && *a.m_value == *b.m_value;
    }

private:
    std::shared_ptr<const T> m_value;
};

} // namespace pos
