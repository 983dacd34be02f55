/*
 * Checks how a UTC offset is turned into a time zone name, and which name the backend is sent. The
 * first tests pass offsets and zone ids in directly. The last one changes the process's TZ
 * variable and pins the clock, so that the computer's own zone and offset become predictable, and
 * it undoes both afterwards.
 */
#include "util/time_zone.h"

#include "util/clock.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>

using namespace pos;

namespace {

constexpr qint64 kOneHour = 3600000;
constexpr qint64 kOneMinute = 60000;

// Runs `body` with the process's local zone set to `zone`, then puts the old one back.
template<typename Body>
void withLocalZone(const QByteArray &zone, Body body)
{
    // qgetenv gives an empty array both for an unset variable and for an empty one, so whether TZ
    // existed is remembered separately.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", zone);
    // Makes the C library read TZ again; changing the variable alone may leave the old zone in
    // use.
    tzset();
    body();
    if (hadZone)
        qputenv("TZ", previous);
    else
        qunsetenv("TZ");
    tzset();
}

} // namespace

TEST(TimeZone, TableHasOneNamePerListedOffset)
{
    const auto &names = timezoneNames();
    EXPECT_EQ(names.size(), 37);
    EXPECT_EQ(&names, &timezoneNames()); // built once
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        // Offsets are in milliseconds and fall on quarter hours. The remainder is 0 for negative
        // offsets as well.
        EXPECT_EQ(it.key() % (15 * kOneMinute), 0) << it.value().toStdString();
        // Each name must also be one that Qt can resolve on the machine running the test.
        EXPECT_TRUE(QTimeZone(it.value().toUtf8()).isValid()) << it.value().toStdString();
    }

    struct Case
    {
        qint64 offset;
        std::optional<QString> name;
    };
    // Some names sit at their summer offset, such as London at +1 and US/Eastern at -4 hours. The
    // lookup is exact: an offset of 1 ms finds nothing instead of rounding to UTC.
    const QList<Case> cases{
        {0, "UTC"},
        {3 * kOneHour, "Indian/Mayotte"},
        {1 * kOneHour, "Europe/London"},
        {-4 * kOneHour, "US/Eastern"},
        {-(2 * kOneHour + 30 * kOneMinute), "Canada/Newfoundland"},
        {5 * kOneHour + 45 * kOneMinute, "Asia/Kathmandu"},
        {13 * kOneHour + 45 * kOneMinute, "Pacific/Chatham"},
        {-(9 * kOneHour + 30 * kOneMinute), "Pacific/Marquesas"},
        {-11 * kOneHour, "Pacific/Pago_Pago"},
        {9 * kOneHour + 15 * kOneMinute, std::nullopt},
        {-12 * kOneHour, std::nullopt},
        {1, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(timezoneName(c.offset), c.name) << c.offset;
        // The same lookup with a fallback: offsets without a name give London.
        EXPECT_EQ(timeZoneNameForOffset(c.offset), c.name.value_or("Europe/London")) << c.offset;
    }
}

TEST(TimeZone, BackendGetsTheSystemZoneWhenThereIsOne)
{
    // A valid system id wins over the table, which lists another name for -5 hours.
    EXPECT_EQ(timeZoneNameForBackend("America/New_York", -5 * kOneHour), "America/New_York");
    EXPECT_EQ(timeZoneNameForBackend("Europe/Paris", 1 * kOneHour), "Europe/Paris");
    // No usable system id: the listed name for the offset, then London.
    EXPECT_EQ(timeZoneNameForBackend("", 3 * kOneHour), "Indian/Mayotte");
    EXPECT_EQ(timeZoneNameForBackend("Not/A_Zone", -4 * kOneHour), "US/Eastern");
    EXPECT_EQ(timeZoneNameForBackend("", 9 * kOneHour + 15 * kOneMinute), "Europe/London");
}

TEST(TimeZone, CurrentOffsetAndSystemZoneOfTheComputer)
{
    // A fixed instant in January: Kolkata is +05:30 all year, New York -05:00 in winter.
    Clock::setNowMsForTesting(QDateTime(QDate(2025, 1, 15), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch());
    withLocalZone("Asia/Kolkata", [] {
        EXPECT_EQ(currentUtcOffsetMs(), 5 * kOneHour + 30 * kOneMinute);
        EXPECT_EQ(currentTimeZoneName(), "Asia/Kolkata");
        EXPECT_EQ(timeZoneNameForBackend(), "Asia/Kolkata");
    });
    withLocalZone("America/New_York", [] {
        // The offset is taken at the pinned January instant; in summer New York would be at -4
        // hours.
        EXPECT_EQ(currentUtcOffsetMs(), -5 * kOneHour);
        EXPECT_EQ(currentTimeZoneName(), "US/Central"); // the table's one name for -05:00
        EXPECT_EQ(timeZoneNameForBackend(), "America/New_York");
    });
    // There is no fixture to do this, so the clock is released by hand.
    Clock::setNowMsForTesting(std::nullopt);
}
