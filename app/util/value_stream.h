#pragma once

// A stream that holds its latest value: publishing replaces the value at once and hands it to every listener; a
// new listener first receives the current value (when there is one), then every later value. Listeners are tied
// to a QObject context: when the context is destroyed, its subscriptions end. Every listener of one publication
// receives the same value object.
//
// Everything runs on the UI thread; listeners are called synchronously, in subscription order. A listener may
// publish, subscribe or unsubscribe while it is being called.

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace pos {

// Reading the value of a stream that never received one.
class StreamHasNoValue : public std::logic_error
{
public:
    StreamHasNoValue()
        : std::logic_error("the stream has no value yet")
    {
    }
};

// Publishing on a stream that has been closed.
class StreamClosed : public std::logic_error
{
public:
    StreamClosed()
        : std::logic_error("the stream is closed")
    {
    }
};

template<typename T>
class ValueStream;

// Ends one subscription when cancelled or destroyed (move-only). Dropping it without cancel() keeps the
// subscription alive until its context goes: call release() to make that explicit.
class StreamSubscription
{
public:
    StreamSubscription() = default;
    explicit StreamSubscription(std::function<void()> cancel)
        : m_cancel(std::move(cancel))
    {
    }
    StreamSubscription(StreamSubscription &&other) noexcept
        : m_cancel(std::exchange(other.m_cancel, nullptr))
    {
    }
    StreamSubscription &operator=(StreamSubscription &&other) noexcept
    {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, nullptr);
        }
        return *this;
    }
    StreamSubscription(const StreamSubscription &) = delete;
    StreamSubscription &operator=(const StreamSubscription &) = delete;
    ~StreamSubscription() { cancel(); }

    void cancel()
    {
        if (auto c = std::exchange(m_cancel, nullptr))
            c();
    }
    // Keeps the subscription for the lifetime of its context.
    void release() { m_cancel = nullptr; }
    bool isActive() const { return static_cast<bool>(m_cancel); }

private:
    std::function<void()> m_cancel;
};

namespace detail {

template<typename T>
struct StreamState
{
    struct Listener
    {
        quint64 id;
        QPointer<QObject> context;
        bool hasContext;
        std::function<void(const T &)> onValue;
        std::function<void()> onClose;
        QMetaObject::Connection contextWatch;
        bool active = true;
    };

    std::shared_ptr<const T> current;
    bool closed = false;
    quint64 nextId = 1;
    std::vector<std::shared_ptr<Listener>> listeners;

    void remove(quint64 id)
    {
        for (auto it = listeners.begin(); it != listeners.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->active = false;
                QObject::disconnect((*it)->contextWatch);
                listeners.erase(it);
                return;
            }
        }
    }

    bool alive(const Listener &l) const { return l.active && (!l.hasContext || !l.context.isNull()); }

    void deliver(const std::shared_ptr<const T> &value)
    {
        // A copy: listeners may change the list while they run.
        const auto snapshot = listeners;
        for (const auto &l : snapshot) {
            if (alive(*l) && value)
                l->onValue(*value);
        }
    }
};

} // namespace detail

// A read-only view of a stream: all views share the stream's one current value.
template<typename T>
class ValueStreamView
{
public:
    ValueStreamView() = default;

    bool hasValue() const { return m_state && m_state->current != nullptr; }
    // The current value; throws StreamHasNoValue when there is none.
    const T &value() const
    {
        if (!hasValue())
            throw StreamHasNoValue();
        return *m_state->current;
    }
    // The shared value object (null when there is none).
    std::shared_ptr<const T> valuePointer() const { return m_state ? m_state->current : nullptr; }
    bool isClosed() const { return m_state && m_state->closed; }

    // Calls `onValue` with the current value now (when there is one) and with every later value, until the
    // context is destroyed or the returned subscription is cancelled. `onClose` runs once when the stream closes.
    [[nodiscard]] StreamSubscription subscribe(QObject *context, std::function<void(const T &)> onValue,
                                               std::function<void()> onClose = {}) const
    {
        auto state = m_state;
        if (!state || state->closed) {
            if (onClose)
                onClose();
            return {};
        }
        auto listener = std::make_shared<typename detail::StreamState<T>::Listener>();
        listener->id = state->nextId++;
        listener->context = context;
        listener->hasContext = context != nullptr;
        listener->onValue = std::move(onValue);
        listener->onClose = std::move(onClose);
        state->listeners.push_back(listener);
        const quint64 id = listener->id;
        std::weak_ptr<detail::StreamState<T>> weak = state;
        if (context != nullptr) {
            listener->contextWatch = QObject::connect(context, &QObject::destroyed, [weak, id] {
                if (auto s = weak.lock())
                    s->remove(id);
            });
        }
        if (state->current)
            listener->onValue(*state->current);
        return StreamSubscription([weak, id] {
            if (auto s = weak.lock())
                s->remove(id);
        });
    }

    // Number of live subscriptions (for tests and diagnostics).
    int listenerCount() const
    {
        if (!m_state)
            return 0;
        int n = 0;
        for (const auto &l : m_state->listeners)
            n += m_state->alive(*l) ? 1 : 0;
        return n;
    }

protected:
    explicit ValueStreamView(std::shared_ptr<detail::StreamState<T>> state)
        : m_state(std::move(state))
    {
    }
    std::shared_ptr<detail::StreamState<T>> m_state;

    friend class ValueStream<T>;
};

// The owner's side: publish and close. The owner hands out views.
template<typename T>
class ValueStream : public ValueStreamView<T>
{
public:
    ValueStream()
        : ValueStreamView<T>(std::make_shared<detail::StreamState<T>>())
    {
    }
    explicit ValueStream(T initial)
        : ValueStream()
    {
        this->m_state->current = std::make_shared<const T>(std::move(initial));
    }
    ValueStream(const ValueStream &) = delete;
    ValueStream &operator=(const ValueStream &) = delete;

    ValueStreamView<T> view() const { return ValueStreamView<T>(this->m_state); }

    // Replaces the current value and hands it to every listener. Throws StreamClosed after close().
    void add(T value)
    {
        if (this->m_state->closed)
            throw StreamClosed();
        auto shared = std::make_shared<const T>(std::move(value));
        this->m_state->current = shared;
        this->m_state->deliver(shared);
    }

    // Ends the stream: listeners get their close callback and are dropped; the last value stays readable.
    void close()
    {
        auto &state = *this->m_state;
        if (state.closed)
            return;
        state.closed = true;
        auto listeners = std::move(state.listeners);
        state.listeners.clear();
        for (const auto &l : listeners) {
            const bool wasAlive = state.alive(*l);
            l->active = false;
            QObject::disconnect(l->contextWatch);
            if (wasAlive && l->onClose)
                l->onClose();
        }
    }
};

} // namespace pos
