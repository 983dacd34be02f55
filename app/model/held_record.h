#pragma once

// A populated record that a larger record may carry (a sold line's invoice, batch, customer), held on the heap so
// that the carrying record stays small: a page of a thousand lines does not construct and move a thousand absent
// invoices. Absent or a record, like std::optional, with a record's value semantics: copies share the record until
// one of them is changed (the changed one then gets its own), and two compare by value. It reads as the
// std::optional it stands for, so code that takes a `const std::optional<T> &` takes it as it is.

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace pos {

template<typename T>
class HeldRecord
{
public:
    HeldRecord() = default;
    HeldRecord(std::nullopt_t) noexcept {}

    // Set from a record or an optional (no converting constructor: a conditional between a held record and an
    // optional then reads the held one as the optional, without ambiguity).
    HeldRecord &operator=(std::nullopt_t) noexcept
    {
        m_value.reset();
        return *this;
    }
    HeldRecord &operator=(std::optional<T> value)
    {
        if (value)
            m_value = std::make_shared<std::optional<T>>(std::move(value));
        else
            m_value.reset();
        return *this;
    }
    HeldRecord &operator=(T value)
    {
        m_value = std::make_shared<std::optional<T>>(std::move(value));
        return *this;
    }

    bool has_value() const noexcept { return m_value != nullptr; }
    explicit operator bool() const noexcept { return has_value(); }

    const T &operator*() const { return **m_value; }
    const T *operator->() const { return &**m_value; }
    const T &value() const
    {
        if (!m_value)
            throw std::bad_optional_access();
        return **m_value;
    }
    template<typename U>
    T value_or(U &&fallback) const
    {
        return m_value ? **m_value : T(std::forward<U>(fallback));
    }

    // Changing access: the record is first made this holder's own when a copy shares it.
    T &operator*() { return *own(); }
    T *operator->() { return &*own(); }
    T &value()
    {
        if (!m_value)
            throw std::bad_optional_access();
        return *own();
    }
    template<typename... Args>
    T &emplace(Args &&...args)
    {
        m_value = std::make_shared<std::optional<T>>(std::in_place, std::forward<Args>(args)...);
        return **m_value;
    }
    void reset() noexcept { m_value.reset(); }

    // The optional it stands for (a shared empty one when absent).
    const std::optional<T> &asOptional() const
    {
        static const std::optional<T> none;
        return m_value ? *m_value : none;
    }
    operator const std::optional<T> &() const { return asOptional(); } // NOLINT: reads as the optional

    friend bool operator==(const HeldRecord &a, const HeldRecord &b)
    {
        if (a.m_value == b.m_value)
            return true;
        return a.m_value && b.m_value && **a.m_value == **b.m_value;
    }
    friend bool operator==(const HeldRecord &a, std::nullopt_t) noexcept { return !a.has_value(); }

private:
    std::optional<T> &own()
    {
        if (m_value.use_count() > 1)
            m_value = std::make_shared<std::optional<T>>(*m_value);
        return *m_value;
    }

    // Null when absent; otherwise an engaged optional, shared between copies until one changes it.
    std::shared_ptr<std::optional<T>> m_value;
};

} // namespace pos
