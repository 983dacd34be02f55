#pragma once

// Runs a coroutine to completion inside a test, spinning the event loop, and fails the test if it takes longer
// than the time limit. Exceptions thrown by the coroutine reach the caller.

#include <QCoreApplication>
#include <QCoroTask>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace pos::test {

class TaskTimeout : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

// Shared with the coroutine, so a task that outlives its time limit writes into live memory.
template<typename T>
struct TaskState
{
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    bool done = false;
};

template<typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::shared_ptr<TaskState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->result.emplace(true);
        } else {
            state->result.emplace(co_await std::move(task));
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
}

// Spins the event loop until `done` or the limit; throws TaskTimeout on the limit.
void spinUntil(const bool &done, std::chrono::milliseconds limit);

} // namespace detail

template<typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    auto state = std::make_shared<detail::TaskState<T>>();
    auto runner = detail::capture<T>(std::move(task), state);
    detail::spinUntil(state->done, limit);
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->result);
}

// Spins the event loop until the predicate holds or the limit passes; returns whether it held.
template<typename Predicate>
bool waitUntil(Predicate predicate, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (predicate())
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (predicate())
        return true;
    poll.start();
    deadline.start(limit);
    loop.exec();
    return predicate();
}

// Waits as waitUntil does, then lets the event loop finish what the settled view left for its next turn: a layout
// shows a widget added under a shown parent only then, and deleteLater() deletes only then, so a view that has just
// settled may still hold its old children and not yet show its new ones.
template<typename Predicate>
bool waitUntilDrawn(Predicate predicate, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    if (!waitUntil(predicate, limit))
        return false;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

} // namespace pos::test
