/*
 * Checks the arithmetic that turns a preset number or picked dates into a span of epoch
 * milliseconds, and the texts that name those spans. The fixture puts the process on London time
 * around each test, so a day may last 23 or 25 hours and local midnight may fall at 23:00 UTC. Of
 * the helpers, at() and iso() work with UTC text, while local() and dayStart() follow the local
 * clock and so depend on the fixture. Functions that need the present moment receive it as an
 * argument, which keeps results independent of the day the tests run.
 */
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
    // Runs before each test. Setting the variable changes only the environment; tzset makes the C
    // library read the new zone, so it has to come after.
    void SetUp() override
    {
        // qgetenv returns an empty array both for an unset variable and for one set to nothing, so
        // this flag tells the two apart.
        m_hadZone = qEnvironmentVariableIsSet("TZ");
        m_previous = qgetenv("TZ");
        qputenv("TZ", "Europe/London");
        tzset();
    }
    void TearDown() override
    {
        // An empty TZ is not the same as an unset one, which means the system's default zone, so a
        // variable that was absent is removed rather than set to empty.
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

// The Z at the end of the text makes the instant UTC whatever the local zone. ASSERT macros cannot
// be used in a function that returns a value, so a bad text is reported and the conversion still
// goes on.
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
    // 0 is today, 1 yesterday, 2 and 3 this and last week, 4 and 5 this and last month, 6 and 7
    // this and last year, 9 all time. 8 is the custom range, which needs picked dates and so has
    // no range here.
    int preset;
    const char *from; // UTC
    const char *to;   // UTC
};

// Ends differ by preset. Today runs to the end of the local day even when now is 10:00; this week,
// this month and all time stop at now itself; this year stops a millisecond earlier, at
// 09:59:59.999. Day ends cannot come from adding 24 hours: from midnight on 31 March that reaches
// 01:00 on 1 April by the local clock, and on 27 October it falls an hour short.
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

// Both picked days are included in full. The label is compared with its double space before TO and
// its trailing space, so tidying that format would fail here.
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
    // The order counts as well as the texts. All Time is not in this list, although preset 9 has
    // that label.
    EXPECT_EQ(labels, QStringList({"Today", "Yesterday", "This Week (so far)", "Last Week", "This Month (so far)",
                                   "Last Month", "This Year (so far)", "Last Year", "Custom Range"}));
    EXPECT_EQ(datePresetLabel(9), "All Time");
    EXPECT_EQ(datePresetLabel(10), "");
    EXPECT_EQ(datePresetLabel(-1), "");
    EXPECT_FALSE(datePresetRange(10, 0).has_value());
    EXPECT_EQ(datePeriodLabel(3, {}), "Last Week");
    // 10 March 2024 is a Sunday and goes back six days to Monday the 4th; a Monday gives itself,
    // not the week before.
    EXPECT_EQ(getMostRecentWeekday(QDate(2024, 3, 10).startOfDay()).date(), QDate(2024, 3, 4));
    EXPECT_EQ(getMostRecentWeekday(QDate(2024, 3, 4).startOfDay()).date(), QDate(2024, 3, 4));
}

// Reads its arguments on the process's local clock, so it gives London time only between SetUp and
// TearDown: local(2025, 3, 30, 12) is 11:00 UTC.
qint64 local(int y, int m, int d, int h = 0, int min = 0, int sec = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, sec, ms)).toMSecsSinceEpoch();
}

// Goes through the local date because rounding down to a multiple of 24 hours would give UTC
// midnight, which is 01:00 on the local clock in summer.
qint64 dayStart(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).date().startOfDay().toMSecsSinceEpoch();
}

// These indices are a numbering apart from the presets: 1 is this week here but yesterday there. A
// period that stops at now is still set against the whole previous week, month or year: on
// Wednesday 17 December, 15 December to 15:00 that day is compared with all of 8 to 14 December.
TEST_F(DatePresetsTest, ComparisonPeriodsEndAMillisecondBeforeTheNext)
{
    struct Case
    {
        const char *name;
        int index;
        qint64 now;
        ComparisonPeriods expected;
    };
    // Wednesday 17 December 2025, 15:00.
    const qint64 wednesday = local(2025, 12, 17, 15);
    const Case cases[] = {
        {"today",
         0,
         wednesday,
         {{local(2025, 12, 17), local(2025, 12, 17, 23, 59, 59, 999)},
          {local(2025, 12, 16), local(2025, 12, 16, 23, 59, 59, 999)}}},
        {"this week on a Wednesday",
         1,
         wednesday,
         {{local(2025, 12, 15), wednesday}, {local(2025, 12, 8), local(2025, 12, 14, 23, 59, 59, 999)}}},
        {"last week",
         2,
         wednesday,
         {{local(2025, 12, 8), local(2025, 12, 14, 23, 59, 59, 999)},
          {local(2025, 12, 1), local(2025, 12, 7, 23, 59, 59, 999)}}},
        {"this month on 1 March of a leap year",
         3,
         local(2024, 3, 1, 9),
         {{local(2024, 3, 1), local(2024, 3, 1, 9)}, {local(2024, 2, 1), local(2024, 2, 29, 23, 59, 59, 999)}}},
        {"this month on 1 March",
         3,
         local(2025, 3, 1, 9),
         {{local(2025, 3, 1), local(2025, 3, 1, 9)}, {local(2025, 2, 1), local(2025, 2, 28, 23, 59, 59, 999)}}},
        {"this year on 10 January 2026",
         4,
         local(2026, 1, 10, 8),
         {{local(2026, 1, 1), local(2026, 1, 10, 8)}, {local(2025, 1, 1), local(2025, 12, 31, 23, 59, 59, 999)}}},
        // The clocks go forward on 30 March 2025: a 23-hour day still ends at 23:59:59.999, and so does the day
        // before it.
        {"today on a clock change",
         0,
         local(2025, 3, 30, 12),
         {{local(2025, 3, 30), local(2025, 3, 30, 23, 59, 59, 999)},
          {local(2025, 3, 29), local(2025, 3, 29, 23, 59, 59, 999)}}},
        // And back on 26 October 2025: the day before the Monday is 25 hours long.
        {"last week over a clock change",
         2,
         local(2025, 10, 29, 10),
         {{local(2025, 10, 20), local(2025, 10, 26, 23, 59, 59, 999)},
          {local(2025, 10, 13), local(2025, 10, 19, 23, 59, 59, 999)}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument is the start of the day the dashboard was opened, the third the
        // moment of choosing. The table keeps both on one day; the checks after the loop pull them
        // apart.
        const std::optional<ComparisonPeriods> periods = comparisonPeriods(c.index, dayStart(c.now), c.now);
        ASSERT_TRUE(periods.has_value());
        EXPECT_EQ(iso(periods->period.from), iso(c.expected.period.from));
        EXPECT_EQ(iso(periods->period.to), iso(c.expected.period.to));
        EXPECT_EQ(iso(periods->comparison.from), iso(c.expected.comparison.from));
        EXPECT_EQ(iso(periods->comparison.to), iso(c.expected.comparison.to));
    }
    EXPECT_FALSE(comparisonPeriods(5, dayStart(wednesday), wednesday).has_value());

    // The day ones keep to the day the dashboard was opened; the month is that of the moment of choosing.
    const qint64 nextMonday = local(2025, 12, 22, 9);
    // 22 December 2025 is itself a Monday, so counting the week from the moment of choosing would
    // start it there and not on the 15th.
    EXPECT_EQ(comparisonPeriods(1, dayStart(wednesday), nextMonday)->period.from, local(2025, 12, 15));
    EXPECT_EQ(comparisonPeriods(3, dayStart(local(2025, 11, 30)), local(2025, 12, 1, 9))->period.from,
              local(2025, 12, 1));

    // Before any choice: today up to the moment the dashboard was made, against yesterday.
    EXPECT_EQ(openingComparison(dayStart(wednesday), wednesday),
              (ComparisonPeriods{{local(2025, 12, 17), wednesday},
                                 {local(2025, 12, 16), local(2025, 12, 16, 23, 59, 59, 999)}}));
}

TEST_F(DatePresetsTest, CustomComparisonsAndTheirText)
{
    // The first pair of dates is the period, the second what it is compared with. The two need not
    // adjoin: 8 to 30 April belong to neither.
    const ComparisonPeriods may =
        customComparison(QDate(2025, 5, 1), QDate(2025, 5, 7), QDate(2025, 4, 1), QDate(2025, 4, 7));
    EXPECT_EQ(may.period.to, local(2025, 5, 7, 23, 59, 59, 999));
    EXPECT_EQ(may.comparison.from, local(2025, 4, 1));
    EXPECT_EQ(may.comparison.to, local(2025, 4, 7, 23, 59, 59, 999));
    EXPECT_EQ(comparisonRangeText(5, may),
              "Thursday 01 May, 2025 - Wednesday 07 May, 2025 vs. Tuesday 01 April, 2025 - Monday 07 April, 2025");
    // Index 0 names one day on each side, joined by "vs"; the custom text above gives both ends of
    // each range, joined by "vs.".
    const qint64 monday = local(2026, 1, 5, 10);
    EXPECT_EQ(comparisonRangeText(0, *comparisonPeriods(0, dayStart(monday), monday)),
              "Monday 05 January, 2026 vs Sunday 04 January, 2026");
    EXPECT_EQ(comparisonLabel(0), "Today (so far) vs Yesterday");
    EXPECT_EQ(comparisonLabel(5), "Custom Comparison");
    EXPECT_EQ(comparisonLabel(6), "");
}

// Uses days where month and year arithmetic can slip. 31 March has no counterpart in February, yet
// last month has to come out as 1 to 28 February, and from 3 January it has to go back to December
// 2024.
TEST_F(DatePresetsTest, StaffAndInsightPresetsOnFixedDays)
{
    struct Case
    {
        const char *name;
        int preset;
        qint64 now;
        DateRange expected;
    };
    const Case cases[] = {
        {"Last Year on 15 March 2025",
         7,
         local(2025, 3, 15, 11),
         {local(2024, 1, 1), local(2024, 12, 31, 23, 59, 59, 999)}},
        {"Last Month on 3 January 2025",
         5,
         local(2025, 1, 3, 11),
         {local(2024, 12, 1), local(2024, 12, 31, 23, 59, 59, 999)}},
        {"Last Month on 31 March",
         5,
         local(2025, 3, 31, 23, 30),
         {local(2025, 2, 1), local(2025, 2, 28, 23, 59, 59, 999)}},
        {"This Week on a Sunday", 2, local(2025, 12, 21, 18), {local(2025, 12, 15), local(2025, 12, 21, 18)}},
        {"Last Week on a Monday",
         3,
         local(2025, 12, 15, 9),
         {local(2025, 12, 8), local(2025, 12, 14, 23, 59, 59, 999)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DateRange> range = datePresetRange(c.preset, c.now);
        ASSERT_TRUE(range.has_value());
        EXPECT_EQ(iso(range->from), iso(c.expected.from));
        EXPECT_EQ(iso(range->to), iso(c.expected.to));
    }
    EXPECT_EQ(customDateRange(QDate(2025, 6, 2), QDate(2025, 6, 4)),
              (DateRange{local(2025, 6, 2), local(2025, 6, 4, 23, 59, 59, 999)}));
}

} // namespace
} // namespace pos
