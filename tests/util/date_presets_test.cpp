#include "util/date_presets.h"
#include "util/helper.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace pos {
namespace {

// The presets on a London clock: the local zone is put back afterwards.
class DatePresetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hadZone = qEnvironmentVariableIsSet("TZ");
        m_previous = qgetenv("TZ");
        qputenv("TZ", "Europe/London");
        tzset();
    }
    void TearDown() override
    {
        if (m_hadZone)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_hadZone = false;
    QByteArray m_previous;
};

qint64 at(const char *iso)
{
    const QDateTime time = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
    EXPECT_TRUE(time.isValid()) << iso;
    return time.toMSecsSinceEpoch();
}

QString iso(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

struct PresetCase
{
    const char *name;
    const char *now; // UTC
    int preset;
    const char *from; // UTC
    const char *to;   // UTC
};

TEST_F(DatePresetsTest, EachPresetCoversWholeLocalDaysAcrossBothClockChanges)
{
    const PresetCase cases[] = {
        // Monday 4 March 2024, 10:00 GMT.
        {"monday today", "2024-03-04T10:00:00.000Z", 0, "2024-03-04T00:00:00.000Z", "2024-03-04T23:59:59.999Z"},
        {"monday yesterday", "2024-03-04T10:00:00.000Z", 1, "2024-03-03T00:00:00.000Z", "2024-03-03T23:59:59.999Z"},
        {"monday this week", "2024-03-04T10:00:00.000Z", 2, "2024-03-04T00:00:00.000Z", "2024-03-04T10:00:00.000Z"},
        {"monday last week", "2024-03-04T10:00:00.000Z", 3, "2024-02-26T00:00:00.000Z", "2024-03-03T23:59:59.999Z"},
        {"monday this month", "2024-03-04T10:00:00.000Z", 4, "2024-03-01T00:00:00.000Z", "2024-03-04T10:00:00.000Z"},
        {"monday last month", "2024-03-04T10:00:00.000Z", 5, "2024-02-01T00:00:00.000Z", "2024-02-29T23:59:59.999Z"},
        {"monday this year", "2024-03-04T10:00:00.000Z", 6, "2024-01-01T00:00:00.000Z", "2024-03-04T09:59:59.999Z"},
        {"monday last year", "2024-03-04T10:00:00.000Z", 7, "2023-01-01T00:00:00.000Z", "2023-12-31T23:59:59.999Z"},
        {"monday all time", "2024-03-04T10:00:00.000Z", 9, "2020-01-01T00:00:00.000Z", "2024-03-04T10:00:00.000Z"},
        // A Sunday belongs to the week that began six days before.
        {"sunday this week", "2024-03-10T18:00:00.000Z", 2, "2024-03-04T00:00:00.000Z", "2024-03-10T18:00:00.000Z"},
        // January: last month is December of last year.
        {"january last month", "2024-01-10T12:00:00.000Z", 5, "2023-12-01T00:00:00.000Z", "2023-12-31T23:59:59.999Z"},
        {"january this year", "2024-01-10T12:00:00.000Z", 6, "2024-01-01T00:00:00.000Z", "2024-01-10T11:59:59.999Z"},
        // Sunday 31 March 2024: the clocks go forward at 01:00 GMT, a day of 23 hours.
        {"spring day today", "2024-03-31T12:00:00.000Z", 0, "2024-03-31T00:00:00.000Z", "2024-03-31T22:59:59.999Z"},
        {"after spring yesterday", "2024-04-01T09:00:00.000Z", 1, "2024-03-31T00:00:00.000Z",
         "2024-03-31T22:59:59.999Z"},
        {"after spring today", "2024-04-01T09:00:00.000Z", 0, "2024-03-31T23:00:00.000Z", "2024-04-01T22:59:59.999Z"},
        {"after spring last week", "2024-04-01T09:00:00.000Z", 3, "2024-03-25T00:00:00.000Z",
         "2024-03-31T22:59:59.999Z"},
        {"after spring last month", "2024-04-01T09:00:00.000Z", 5, "2024-03-01T00:00:00.000Z",
         "2024-03-31T22:59:59.999Z"},
        // Sunday 27 October 2024: the clocks go back at 01:00 GMT, a day of 25 hours.
        {"autumn day today", "2024-10-27T12:00:00.000Z", 0, "2024-10-26T23:00:00.000Z", "2024-10-27T23:59:59.999Z"},
        {"after autumn yesterday", "2024-10-28T09:00:00.000Z", 1, "2024-10-26T23:00:00.000Z",
         "2024-10-27T23:59:59.999Z"},
        {"after autumn today", "2024-10-28T09:00:00.000Z", 0, "2024-10-28T00:00:00.000Z", "2024-10-28T23:59:59.999Z"},
        {"after autumn this week", "2024-10-28T09:00:00.000Z", 2, "2024-10-28T00:00:00.000Z",
         "2024-10-28T09:00:00.000Z"},
    };
    for (const PresetCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DateRange> range = datePresetRange(c.preset, at(c.now));
        ASSERT_TRUE(range.has_value());
        EXPECT_EQ(iso(range->from).toStdString(), c.from);
        EXPECT_EQ(iso(range->to).toStdString(), c.to);
    }
}

TEST_F(DatePresetsTest, ACustomRangeRunsFromTheFirstDaysMidnightToTheEndOfTheLast)
{
    const DateRange range = customDateRange(QDate(2024, 3, 5), QDate(2024, 3, 12));
    EXPECT_EQ(iso(range.from), "2024-03-05T00:00:00.000Z");
    EXPECT_EQ(iso(range.to), "2024-03-12T23:59:59.999Z");
    EXPECT_EQ(datePeriodLabel(8, range), "Custom Range 05 March 2024  TO 12 March 2024 ");
    // Picked the other way round, the same days.
    EXPECT_EQ(customDateRange(QDate(2024, 3, 12), QDate(2024, 3, 5)), range);
    // A range over the spring change ends at the local midnight, an hour earlier in UTC.
    EXPECT_EQ(iso(customDateRange(QDate(2024, 3, 30), QDate(2024, 3, 31)).to), "2024-03-31T22:59:59.999Z");
    EXPECT_FALSE(datePresetRange(8, at("2024-03-04T10:00:00.000Z")).has_value());
}

TEST_F(DatePresetsTest, LabelsAreTheHeadersTexts)
{
    QStringList labels;
    for (int preset : reportDatePresets())
        labels.append(datePresetLabel(preset));
    EXPECT_EQ(labels, QStringList({"Today", "Yesterday", "This Week (so far)", "Last Week", "This Month (so far)",
                                   "Last Month", "This Year (so far)", "Last Year", "Custom Range"}));
    EXPECT_EQ(datePresetLabel(9), "All Time");
    EXPECT_EQ(datePresetLabel(10), "");
    EXPECT_EQ(datePresetLabel(-1), "");
    EXPECT_FALSE(datePresetRange(10, 0).has_value());
    EXPECT_EQ(datePeriodLabel(3, {}), "Last Week");
    EXPECT_EQ(getMostRecentWeekday(QDate(2024, 3, 10).startOfDay()).date(), QDate(2024, 3, 4));
    EXPECT_EQ(getMostRecentWeekday(QDate(2024, 3, 4).startOfDay()).date(), QDate(2024, 3, 4));
}

} // namespace
} // namespace pos
