#include "util/day_texts.h"

namespace pos {

QString dayCountText(qint64 days)
{
    const QString count = days >= 0 && days < 10 ? QStringLiteral("0") + QString::number(days) : QString::number(days);
    return count + (days == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

QString startDayText(qint64 createdOnMs, qint64 nowMs)
{
    const qint64 days = (nowMs - createdOnMs) / kDayTextDayMs;
    if (days <= 0)
        return QStringLiteral("Today");
    return dayCountText(days) + QStringLiteral(" ago");
}

QString dayDistanceText(qint64 targetMs, qint64 nowMs, DayTextTie tie)
{
    const bool past = targetMs < nowMs || (targetMs == nowMs && tie == DayTextTie::ago);
    const qint64 span = past ? nowMs - targetMs : targetMs - nowMs;
    const QString ending = past ? QStringLiteral(" ago") : QStringLiteral(" from now");
    const qint64 days = span / kDayTextDayMs;
    if (days != 0)
        return dayCountText(days) + ending;
    return QString::number(span / kDayTextHourMs) + QStringLiteral("hr") + ending;
}

} // namespace pos
