/*
 * Turns an offset from UTC into a zone name through one fixed table keyed by milliseconds. Lookups
 * go through timezoneName(), and timeZoneNameForOffset() adds the fallback name. The backend's
 * name prefers the system's zone id and turns to the table when that id is empty or unknown to Qt.
 * The current offset comes from the program's Clock, so it follows whatever instant that clock
 * reports.
 */
#include "util/time_zone.h"

#include "util/clock.h"

#include <QDateTime>
#include <QTimeZone>

namespace pos {

namespace {

// A negative offset with minutes has to negate the whole sum: -(2 * kHour + 30 * kMinute) is
// -9000000, while -2 * kHour + 30 * kMinute would be -5400000, an hour and a half.
constexpr qint64 kHour = 3600000;
constexpr qint64 kMinute = 60000;

} // namespace

const QMap<qint64, QString> &timezoneNames()
{
    static const QMap<qint64, QString> names{
        {0, QStringLiteral("UTC")},
        {3 * kHour, QStringLiteral("Indian/Mayotte")},
        {1 * kHour, QStringLiteral("Europe/London")},
        {2 * kHour, QStringLiteral("Europe/Zurich")},
        {-9 * kHour, QStringLiteral("Pacific/Gambier")},
        {-8 * kHour, QStringLiteral("US/Alaska")},
        {-4 * kHour, QStringLiteral("US/Eastern")},
        {-3 * kHour, QStringLiteral("Canada/Atlantic")},
        {-5 * kHour, QStringLiteral("US/Central")},
        {-6 * kHour, QStringLiteral("US/Mountain")},
        {-7 * kHour, QStringLiteral("US/Pacific")},
        {-2 * kHour, QStringLiteral("Atlantic/South_Georgia")},
        {-(2 * kHour + 30 * kMinute), QStringLiteral("Canada/Newfoundland")},
        {11 * kHour, QStringLiteral("Pacific/Pohnpei")},
        {7 * kHour, QStringLiteral("Indian/Christmas")},
        {10 * kHour, QStringLiteral("Pacific/Saipan")},
        {5 * kHour, QStringLiteral("Indian/Maldives")},
        {13 * kHour, QStringLiteral("Pacific/Tongatapu")},
        {6 * kHour, QStringLiteral("Indian/Chagos")},
        {12 * kHour, QStringLiteral("Pacific/Wallis")},
        {4 * kHour, QStringLiteral("Indian/Reunion")},
        {8 * kHour, QStringLiteral("Australia/Perth")},
        {9 * kHour, QStringLiteral("Pacific/Palau")},
        {5 * kHour + 30 * kMinute, QStringLiteral("Asia/Kolkata")},
        {4 * kHour + 30 * kMinute, QStringLiteral("Asia/Kabul")},
        {5 * kHour + 45 * kMinute, QStringLiteral("Asia/Kathmandu")},
        {6 * kHour + 30 * kMinute, QStringLiteral("Indian/Cocos")},
        {3 * kHour + 30 * kMinute, QStringLiteral("Asia/Tehran")},
        {-1 * kHour, QStringLiteral("Atlantic/Cape_Verde")},
        {10 * kHour + 30 * kMinute, QStringLiteral("Australia/Broken_Hill")},
        {9 * kHour + 30 * kMinute, QStringLiteral("Australia/Darwin")},
        {8 * kHour + 45 * kMinute, QStringLiteral("Australia/Eucla")},
        {13 * kHour + 45 * kMinute, QStringLiteral("Pacific/Chatham")},
        {-10 * kHour, QStringLiteral("US/Hawaii")},
        {14 * kHour, QStringLiteral("Pacific/Kiritimati")},
        {-(9 * kHour + 30 * kMinute), QStringLiteral("Pacific/Marquesas")},
        {-11 * kHour, QStringLiteral("Pacific/Pago_Pago")},
    };
    return names;
}

std::optional<QString> timezoneName(qint64 offsetMs)
{
    const auto &names = timezoneNames();
    // The match is exact to the millisecond: 19800000 finds Asia/Kolkata, 19800001 finds nothing,
    // and neither does -12 hours.
    const auto it = names.constFind(offsetMs);
    if (it == names.cend())
        return std::nullopt;
    return *it;
}

QString timeZoneNameForOffset(qint64 offsetMs)
{
    // An offset of one hour gives the same name as an unlisted one; call timezoneName() where the
    // two must be told apart.
    return timezoneName(offsetMs).value_or(QStringLiteral("Europe/London"));
}

qint64 currentUtcOffsetMs()
{
    // Qt gives the offset in seconds for that instant, daylight saving included: 7200 becomes
    // 7200000.
    return qint64(QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).offsetFromUtc()) * 1000;
}

QString currentTimeZoneName()
{
    return timeZoneNameForOffset(currentUtcOffsetMs());
}

QString timeZoneNameForBackend()
{
    return timeZoneNameForBackend(QTimeZone::systemTimeZoneId(), currentUtcOffsetMs());
}

QString timeZoneNameForBackend(const QByteArray &systemZoneId, qint64 offsetMs)
{
    // An id that Qt cannot resolve makes an invalid zone, so it is dropped in favour of the
    // offset.
    if (!systemZoneId.isEmpty() && QTimeZone(systemZoneId).isValid())
        return QString::fromUtf8(systemZoneId);
    return timeZoneNameForOffset(offsetMs);
}

} // namespace pos
