#pragma once

// Letting go of a read that is no longer wanted (the suggestions of a text the user has typed past, the list of a
// search that has been replaced): the GET calls started while an AbortScope is alive are tied to its RequestAbort;
// abort() ends the ones still on the wire at once and keeps the others from being sent, each then failing with
// ApiRequestAborted. Only reads are tied: a call that books something is always sent and always read to its end.

#include <QObject>
#include <QString>

#include <memory>
#include <stdexcept>

namespace pos::api {

class ApiRequestAborted : public std::runtime_error
{
public:
    ApiRequestAborted();
};

class RequestAbort : public QObject
{
    Q_OBJECT
public:
    bool isAborted() const { return m_aborted; }
    // Once only; later calls do nothing.
    void abort();

signals:
    void aborted();

private:
    bool m_aborted = false;
};

// Ties the reads started on this thread while it lives to `abort` (the innermost scope wins). A call reads the
// scope once, as it starts, so the scope only needs to span the call's start, not its await.
class AbortScope
{
public:
    explicit AbortScope(std::shared_ptr<RequestAbort> abort);
    ~AbortScope();
    AbortScope(const AbortScope &) = delete;
    AbortScope &operator=(const AbortScope &) = delete;

    // The innermost scope's abort, or null outside any.
    static std::shared_ptr<RequestAbort> current();

private:
    std::shared_ptr<RequestAbort> m_previous;
};

// Holds the abort of the newest read of one caller: each next() aborts the previous read and gives the new one's.
class SupersededReads
{
public:
    ~SupersededReads();
    std::shared_ptr<RequestAbort> next();
    // Aborts the newest read too (the caller is going, or its text was cleared).
    void abortAll();

private:
    std::shared_ptr<RequestAbort> m_current;
};

} // namespace pos::api
