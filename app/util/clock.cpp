/*
 * Gives the current time in epoch milliseconds, from a process-wide override while one is set,
 * otherwise the system clock.
 */
#include "util/clock.h"

#include <QDateTime>

namespace pos {

namespace {
std::optional<qint64> g_fixedNowMs;
}

qint64 Clock::nowMs()
{
    if (g_fixedNowMs)
        return *g_fixedNowMs;
    return QDateTime::currentMSecsSinceEpoch();
}

void Clock::setNowMsForTesting(std::optional<qint64> nowMs)
{
    g_fixedNowMs = nowMs;
}

} // namespace pos
