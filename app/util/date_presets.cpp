/*
 * Turns period choices into ranges of epoch milliseconds and into the texts that describe them. A
 * moment is first reduced to its local calendar day, the first and last days are worked out on
 * dates, and wholeDays or startOf converts them back to milliseconds. The comparisons are built
 * from the same presets by passing a different moment as "now". Callers pass the current time in,
 * so the results depend on the arguments and the local time zone.
 */
#include "util/date_presets.h"

#include "util/helper.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

namespace pos {

namespace {

qint64 startOf(QDate day)
{
    // startOfDay gives the day's first valid moment, also where a clock change skips midnight itself.
    return day.startOfDay(Qt::LocalTime).toMSecsSinceEpoch();
}

DateRange wholeDays(QDate first, QDate last)
{
    // The end is taken from the start of the following day, not by adding 24 hours, so days of 23
    // or 25 hours come out right and neighbouring ranges neither overlap nor leave a gap.
    return {startOf(first), startOf(last.addDays(1)) - 1};
}

const QLocale &english()
{
    // A fixed locale keeps day and month names in English whatever the system language is.
    static const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    return locale;
}

} // namespace

QString datePresetLabel(int preset)
{
    // The position in this list is the DatePreset value, so the two must keep the same order.
    static const QStringList labels{
        QStringLiteral("Today"),
        QStringLiteral("Yesterday"),
        QStringLiteral("This Week (so far)"),
        QStringLiteral("Last Week"),
        QStringLiteral("This Month (so far)"),
        QStringLiteral("Last Month"),
        QStringLiteral("This Year (so far)"),
        QStringLiteral("Last Year"),
        QStringLiteral("Custom Range"),
        QStringLiteral("All Time"),
    };
    if (preset < 0 || preset >= labels.size())
        return {};
    return labels.at(preset);
}

const QList<int> &reportDatePresets()
{
    // All Time (9) is left out of this list, though datePresetLabel and datePresetRange accept it.
    static const QList<int> presets{0, 1, 2, 3, 4, 5, 6, 7, 8};
    return presets;
}

std::optional<DateRange> datePresetRange(int preset, qint64 nowMs, YearSoFarEnd yearEnd)
{
    const QDate today = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::LocalTime).date();
    const QDate monday = getMostRecentWeekday(today.startOfDay()).date();
    const QDate firstOfMonth(today.year(), today.month(), 1);
    const QDate firstOfYear(today.year(), 1, 1);
    // DatePreset has int as its underlying type, so a number out of range may be cast; it matches
    // no case and ends at the final return.
    switch (static_cast<DatePreset>(preset)) {
    case DatePreset::today:
        return wholeDays(today, today);
    case DatePreset::yesterday:
        return wholeDays(today.addDays(-1), today.addDays(-1));
    case DatePreset::thisWeek:
        return DateRange{startOf(monday), nowMs};
    case DatePreset::lastWeek:
        return wholeDays(monday.addDays(-7), monday.addDays(-1));
    case DatePreset::thisMonth:
        return DateRange{startOf(firstOfMonth), nowMs};
    case DatePreset::lastMonth:
        // Counting back from the first of the month handles month lengths and the turn of the
        // year: in March 2024 this gives 1 to 29 February, in January the whole of December.
        return wholeDays(firstOfMonth.addMonths(-1), firstOfMonth.addDays(-1));
    case DatePreset::thisYear:
        return DateRange{startOf(firstOfYear), yearEnd == YearSoFarEnd::now ? nowMs : nowMs - 1};
    case DatePreset::lastYear:
        return wholeDays(firstOfYear.addYears(-1), firstOfYear.addDays(-1));
    case DatePreset::allTime:
        return DateRange{startOf(QDate(2020, 1, 1)), nowMs};
    case DatePreset::customRange:
        break;
    }
    return std::nullopt;
}

std::optional<DateRange> datePresetRange(int preset, qint64 nowMs, YearSoFarEnd yearEnd, qint64 allTimeFrom)
{
    // Just All Time differs here; the other values go to the overload above.
    if (preset == static_cast<int>(DatePreset::allTime))
        return DateRange{allTimeFrom, nowMs};
    return datePresetRange(preset, nowMs, yearEnd);
}

DateRange customDateRange(QDate first, QDate last)
{
    // Days picked in reverse order are accepted; unswapped, the range would end before it starts.
    if (last < first)
        std::swap(first, last);
    return wholeDays(first, last);
}

QString longDateText(qint64 epochMs)
{
    return english().toString(QDateTime::fromMSecsSinceEpoch(epochMs, Qt::LocalTime).date(),
                              QStringLiteral("dd MMMM yyyy"));
}

QString shortTimeText(qint64 epochMs)
{
    return english().toString(QDateTime::fromMSecsSinceEpoch(epochMs, Qt::LocalTime).time(),
                              QStringLiteral("hh:mm AP"));
}

QString datePeriodLabel(int preset, const DateRange &range)
{
    if (preset != static_cast<int>(DatePreset::customRange))
        return datePresetLabel(preset);
    // The range's end is the last millisecond of its last day, so formatting it names that day and
    // not the next.
    return datePresetLabel(preset) + QLatin1Char(' ') + longDateText(range.from) + QStringLiteral("  TO ") +
           longDateText(range.to) + QLatin1Char(' ');
}

QString comparisonLabel(int index)
{
    // The order must match the case numbers in comparisonPeriods.
    static const QStringList labels{
        QStringLiteral("Today (so far) vs Yesterday"),     QStringLiteral("This Week (so far) vs Last Week"),
        QStringLiteral("Last Week vs Week Before Last"),   QStringLiteral("This Month (so far) vs Last Month"),
        QStringLiteral("This Year (so far) vs Last Year"), QStringLiteral("Custom Comparison"),
    };
    if (index < 0 || index >= labels.size())
        return {};
    return labels.at(index);
}

ComparisonPeriods openingComparison(qint64 dayStartMs, qint64 createdMs)
{
    // Any moment of the opening day would do as dayStartMs, since the preset reduces it to its
    // date. Today and Yesterday always have a range, so the dereference holds.
    const DateRange today = *datePresetRange(int(DatePreset::today), dayStartMs);
    return {{today.from, createdMs}, *datePresetRange(int(DatePreset::yesterday), dayStartMs)};
}

std::optional<ComparisonPeriods> comparisonPeriods(int index, qint64 dayStartMs, qint64 nowMs)
{
    // Dereferences without a check, so it must not be given customRange, which has no range.
    const auto preset = [](DatePreset p, qint64 at) { return *datePresetRange(int(p), at, YearSoFarEnd::now); };
    switch (index) {
    case 0:
        return ComparisonPeriods{preset(DatePreset::today, dayStartMs), preset(DatePreset::yesterday, dayStartMs)};
    case 1:
        // Just the start comes from the preset; its own end would be dayStartMs, not the moment of
        // choosing.
        return ComparisonPeriods{{preset(DatePreset::thisWeek, dayStartMs).from, nowMs},
                                 preset(DatePreset::lastWeek, dayStartMs)};
    // Opened on Wednesday 10 January 2024, this compares 1 to 7 January with 25 to 31 December
    // 2023.
    case 2: {
        const DateRange lastWeek = preset(DatePreset::lastWeek, dayStartMs);
        // The week before last is the week before the Monday of last week.
        return ComparisonPeriods{lastWeek, preset(DatePreset::lastWeek, lastWeek.from)};
    }
    case 3:
        // With a dashboard opened on 31 January and a choice made on 1 February, this compares
        // February with January, while index 0 still means 31 January.
        return ComparisonPeriods{preset(DatePreset::thisMonth, nowMs), preset(DatePreset::lastMonth, nowMs)};
    case 4:
        return ComparisonPeriods{preset(DatePreset::thisYear, nowMs), preset(DatePreset::lastYear, nowMs)};
    // Index 5 lands here too, as its days come through customComparison.
    default:
        return std::nullopt;
    }
}

ComparisonPeriods customComparison(QDate first, QDate last, QDate compareFirst, QDate compareLast)
{
    return {customDateRange(first, last), customDateRange(compareFirst, compareLast)};
}

QString comparisonDateText(qint64 epochMs)
{
    return english().toString(QDateTime::fromMSecsSinceEpoch(epochMs, Qt::LocalTime).date(),
                              QStringLiteral("dddd dd MMMM, yyyy"));
}

QString comparisonRangeText(int index, const ComparisonPeriods &periods)
{
    // Each side of index 0 lies within one day, so one date per side is enough.
    if (index == 0)
        return comparisonDateText(periods.period.from) + QStringLiteral(" vs ") +
               comparisonDateText(periods.comparison.from);
    return comparisonDateText(periods.period.from) + QStringLiteral(" - ") + comparisonDateText(periods.period.to) +
           QStringLiteral(" vs. ") + comparisonDateText(periods.comparison.from) + QStringLiteral(" - ") +
           comparisonDateText(periods.comparison.to);
}

} // namespace pos
