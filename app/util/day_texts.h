#pragma once

// The texts of a pledge's dates as the buyback list, the buyback reports and the saleback screen show them: whole
// elapsed 24-hour periods (truncated), a one-digit count with a leading "0", the hours within the first day. The
// sign of the distance decides "ago" or "from now", so a count is never shown negative.

#include <QString>
#include <QtGlobal>

namespace pos {

inline constexpr qint64 kDayTextDayMs = 86'400'000;
inline constexpr qint64 kDayTextHourMs = 3'600'000;

// "01 day", "05 days", "12 days": the count of days with its leading zero and its unit.
QString dayCountText(qint64 days);

// The age of a moment: "Today" within the first 24 hours (and for a moment ahead of now), else "01 day ago",
// "05 days ago", "12 days ago".
QString startDayText(qint64 createdOnMs, qint64 nowMs);

// Which way a distance of exactly 0 reads.
enum class DayTextTie { fromNow, ago };

// The distance from now to `targetMs`: "5hr from now", "01 day from now", "12 days from now" while it lies ahead,
// "2hr ago", "03 days ago" once it has passed. At exactly now it reads as `tie` says.
QString dayDistanceText(qint64 targetMs, qint64 nowMs, DayTextTie tie = DayTextTie::fromNow);

} // namespace pos
