#pragma once

// A populated record that another record carries (a sold line's invoice and batch, a till history entry's
// terminal), held on the heap so that the carrying record stays small and a copy of it copies a pointer, not a
// whole invoice. Absent or a record, like std::optional, with a record's value semantics: copies share the record
// until one of them is changed (the changed one then gets its own), and two compare by value.
//
// It may also point into a larger record that keeps it (a batch timeline entry's line inside the history it was
// built from), keeping that one alive; a change then gives it its own copy, never touching the larger record.
//
// It reads as the std::optional it stands for, so code that takes a `const std::optional<T> &` takes it as it is.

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
    SharedRecord(std::nullopt_t) noexcept {}
    // Explicit, so that a conditional between a held record and an optional reads the held one as the optional,
    // without ambiguity.
    explicit SharedRecord(T value) { hold(std::move(value)); }
    explicit SharedRecord(std::optional<T> value)
    {
        if (value)
            hold(std::move(*value));
    }
    // A record kept elsewhere (read once for a whole page), shared as it is; none when null.
    explicit SharedRecord(std::shared_ptr<const T> record) noexcept
        : m_record(std::move(record))
    {
    }

    // `record` inside what `owner` keeps, without a copy; none when `record` is none.
    template<typename Owner>
    static SharedRecord inside(const std::shared_ptr<const Owner> &owner, const std::optional<T> &record)
    {
        SharedRecord made;
        if (record) {
            made.m_record = std::shared_ptr<const T>(owner, &*record);
            made.m_optional = &record;
        }
        return made;
    }
    template<typename Owner>
    static SharedRecord inside(const std::shared_ptr<const Owner> &owner, const T &record)
    {
        SharedRecord made;
        made.m_record = std::shared_ptr<const T>(owner, &record);
        return made;
    }

    SharedRecord &operator=(std::nullopt_t) noexcept
    {
        reset();
        return *this;
    }
    SharedRecord &operator=(std::optional<T> value)
    {
        if (value)
            hold(std::move(*value));
        else
            reset();
        return *this;
    }
    SharedRecord &operator=(T value)
    {
        hold(std::move(value));
        return *this;
    }

    bool has_value() const noexcept { return m_record != nullptr; }
    explicit operator bool() const noexcept { return has_value(); }

    const T &operator*() const { return *m_record; }
    const T *operator->() const { return m_record.get(); }
    const T &value() const
    {
        if (!m_record)
            throw std::bad_optional_access();
        return *m_record;
    }
    template<typename U>
    T value_or(U &&fallback) const
    {
        return m_record ? *m_record : T(std::forward<U>(fallback));
    }

    // Changing access: the record is first made this holder's own when a copy shares it, or when it lies inside a
    // record another keeps.
    T &operator*() { return own(); }
    T *operator->() { return &own(); }
    T &value()
    {
        if (!m_record)
            throw std::bad_optional_access();
        return own();
    }
    template<typename... Args>
    T &emplace(Args &&...args)
    {
        return hold(std::in_place, std::forward<Args>(args)...);
    }
    void reset() noexcept
    {
        m_record.reset();
        m_optional = nullptr;
        m_mine = false;
    }

    // The optional it stands for (a shared empty one when absent). A record inside a list another keeps, or kept
    // elsewhere, lies in no optional: it is given one of its own (a copy) the first time it is asked for.
    const std::optional<T> &asOptional() const
    {
        static const std::optional<T> none;
        if (!m_record)
            return none;
        if (m_optional == nullptr)
            hold(*m_record);
        return *m_optional;
    }
    operator const std::optional<T> &() const { return asOptional(); } // NOLINT: reads as the optional

    friend bool operator==(const SharedRecord &a, const SharedRecord &b)
    {
        if (a.m_record == b.m_record)
            return true;
        return a.m_record && b.m_record && *a.m_record == *b.m_record;
    }
    friend bool operator==(const SharedRecord &a, std::nullopt_t) noexcept { return !a.has_value(); }

private:
    template<typename... Args>
    T &hold(Args &&...args) const
    {
        auto box = std::make_shared<std::optional<T>>(std::in_place, std::forward<Args>(args)...);
        m_optional = box.get();
        T &record = **box;
        m_record = std::shared_ptr<const T>(std::move(box), &record);
        m_mine = true;
        return record;
    }

    T &own()
    {
        if (!m_mine || m_record.use_count() > 1)
            return hold(*m_record);
        return const_cast<T &>(*m_record);
    }

    // Null when absent; otherwise the record, in a box of this holder's (shared by its copies) or inside what
    // another record keeps. Mutable only for asOptional(), which may give a record inside a list its own box.
    mutable std::shared_ptr<const T> m_record;
    // The optional the record lies in, when it lies in one.
    mutable const std::optional<T> *m_optional = nullptr;
    // The record lies in a box this holder made, which it may change when no copy shares it.
    mutable bool m_mine = false;
};

} // namespace pos
