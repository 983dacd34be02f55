/*
 * Words the distance between two moments as days or hours. Both public texts measure through
 * differenceMs and divide by the length of a day, dropping the remainder: 47 hours read as "01
 * day".
 */
#include "util/day_texts.h"

#include <limits>

namespace pos {

namespace {

// `later` less `earlier`, two moments from records anywhere in the integer range: a difference past the range is the
// range's end.
qint64 differenceMs(qint64 later, qint64 earlier)
{
    qint64 difference = 0;
    // Limiting the result keeps the sign right where a wrapped difference would flip it.
    if (__builtin_sub_overflow(later, earlier, &difference))
        return later < earlier ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return difference;
}

} // namespace

QString dayCountText(qint64 days)
{
    const QString count = days >= 0 && days < 10 ? QStringLiteral("0") + QString::number(days) : QString::number(days);
    return count + (days == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

QString startDayText(qint64 createdOnMs, qint64 nowMs)
{
    const qint64 days = differenceMs(nowMs, createdOnMs) / kDayTextDayMs;
    // Moments ahead of now give zero or a negative count and also read "Today".
    if (days <= 0)
        return QStringLiteral("Today");
    return dayCountText(days) + QStringLiteral(" ago");
}

QString dayDistanceText(qint64 targetMs, qint64 nowMs, DayTextTie tie)
{
    const bool past = targetMs < nowMs || (targetMs == nowMs && tie == DayTextTie::ago);
    // The earlier moment is always subtracted, so the span is never negative.
    const qint64 span = past ? differenceMs(nowMs, targetMs) : differenceMs(targetMs, nowMs);
    const QString ending = past ? QStringLiteral(" ago") : QStringLiteral(" from now");
    const qint64 days = span / kDayTextDayMs;
    if (days != 0)
        return dayCountText(days) + ending;
    // Hours get no leading zero, and under one hour this reads "0hr".
    return QString::number(span / kDayTextHourMs) + QStringLiteral("hr") + ending;
}

} // namespace pos
