#pragma once

// The IANA time-zone names that stand for the computer's offset from UTC, and the name sent to the backend for the
// reports it renders.

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

namespace pos {

// Offset from UTC in milliseconds -> the one zone name listed for it. Built once, on first use.
const QMap<qint64, QString> &timezoneNames();

// The zone name listed for an offset in milliseconds; none when the offset is not listed.
std::optional<QString> timezoneName(qint64 offsetMs);

// The listed name for an offset, or "Europe/London" when the offset is not listed.
QString timeZoneNameForOffset(qint64 offsetMs);

// The computer's current offset from UTC in milliseconds.
qint64 currentUtcOffsetMs();

// The listed name for the computer's current offset ("Europe/London" when unlisted).
QString currentTimeZoneName();

// The zone the backend renders report times in: the system's own IANA id when it has a valid one, since one listed
// name per offset picks the wrong daylight-saving rules for most places; else the listed name for the offset.
QString timeZoneNameForBackend();
QString timeZoneNameForBackend(const QByteArray &systemZoneId, qint64 offsetMs);

} // namespace pos
