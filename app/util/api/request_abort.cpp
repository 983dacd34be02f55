/*
 * Keeps one current abort per thread: each AbortScope swaps its own in and puts the previous one
 * back when it ends, so scopes must end in reverse order of their start.
 */
#include "util/api/request_abort.h"

#include <utility>

namespace pos::api {

namespace {

std::shared_ptr<RequestAbort> &innermostAbort()
{
    thread_local std::shared_ptr<RequestAbort> abort;
    return abort;
}

} // namespace

ApiRequestAborted::ApiRequestAborted()
    : std::runtime_error("The request was no longer needed and was stopped.")
{
}

void RequestAbort::abort()
{
    if (m_aborted)
        return;
    // Set before the signal, so a slot that calls abort() again returns at once instead of
    // emitting a second time.
    m_aborted = true;
    emit aborted();
}

AbortScope::AbortScope(std::shared_ptr<RequestAbort> abort)
    : m_previous(std::exchange(innermostAbort(), std::move(abort)))
{
}

AbortScope::~AbortScope()
{
    innermostAbort() = std::move(m_previous);
}

std::shared_ptr<RequestAbort> AbortScope::current()
{
    return innermostAbort();
}

SupersededReads::~SupersededReads()
{
    abortAll();
}

std::shared_ptr<RequestAbort> SupersededReads::next()
{
    // The old read is ended before the new abort exists, so it can't touch the new read.
    abortAll();
    m_current = std::make_shared<RequestAbort>();
    return m_current;
}

void SupersededReads::abortAll()
{
    if (m_current)
        m_current->abort();
    m_current.reset();
}

} // namespace pos::api
