#pragma once

// The period choices of the report and dashboard headers: Today … Last Year, a custom range of days and "All Time".
// Periods are whole local calendar days (a day of a clock change is 23 or 25 hours long) and travel as epoch
// milliseconds; a period ends at the millisecond before the next one starts.

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace pos {

enum class DatePreset : int {
    today = 0,
    yesterday = 1,
    thisWeek = 2,
    lastWeek = 3,
    thisMonth = 4,
    lastMonth = 5,
    thisYear = 6,
    lastYear = 7,
    customRange = 8,
    allTime = 9,
};

struct DateRange
{
    qint64 from = 0;
    qint64 to = 0;

    bool operator==(const DateRange &) const = default;
};

// "Today" … "Custom Range", "All Time"; empty for a value out of range.
QString datePresetLabel(int preset);
// The report headers' choices, in order: 0 to 8.
const QList<int> &reportDatePresets();

// Where "This Year (so far)" ends: the till reports stop it a millisecond short of the moment of choosing; the
// other reports and the dashboards run it to that moment, as every other "so far" period.
enum class YearSoFarEnd { justBeforeNow, now };

// The period of `preset` chosen at `nowMs`, in local time; none for "Custom Range" (it needs the picked days) and
// for values out of range. "All Time" runs from 1 January 2020.
std::optional<DateRange> datePresetRange(int preset, qint64 nowMs, YearSoFarEnd yearEnd = YearSoFarEnd::justBeforeNow);
// The same with "All Time" running from `allTimeFrom` (a store's creation) to `nowMs`.
std::optional<DateRange> datePresetRange(int preset, qint64 nowMs, YearSoFarEnd yearEnd, qint64 allTimeFrom);
// The days from `first` to `last`, both whole.
DateRange customDateRange(QDate first, QDate last);

// "05 March 2024": the day, the English month name and the year.
QString longDateText(qint64 epochMs);
// "03:07 PM": the two-digit hour of the 12-hour clock (12 at noon and midnight), the minutes and AM or PM.
QString shortTimeText(qint64 epochMs);
// The period label of a header: the preset's label, or for "Custom Range" the label, the first and the last day
// ("Custom Range 05 March 2024  TO 12 March 2024 ").
QString datePeriodLabel(int preset, const DateRange &range);

// The main dashboard's comparisons: a period beside the period before it. Indexes 0 to 4 are presets, 5 the two
// custom ranges. The day ones (0 to 2) count from the day the dashboard was opened (`dayStartMs`), the others from
// the moment of choosing; every period ends a millisecond before the next one starts.
struct ComparisonPeriods
{
    DateRange period;
    DateRange comparison;

    bool operator==(const ComparisonPeriods &) const = default;
};

// "Today (so far) vs Yesterday" … "Custom Comparison"; empty out of range.
QString comparisonLabel(int index);
// Before any choice: the opening day up to the moment the dashboard was made, against the day before.
ComparisonPeriods openingComparison(qint64 dayStartMs, qint64 createdMs);
// Presets 0 to 4 chosen at `nowMs`; none for 5 and out of range.
std::optional<ComparisonPeriods> comparisonPeriods(int index, qint64 dayStartMs, qint64 nowMs);
// Two custom ranges of whole days.
ComparisonPeriods customComparison(QDate first, QDate last, QDate compareFirst, QDate compareLast);
// "Monday 05 January, 2026".
QString comparisonDateText(qint64 epochMs);
// The header's text: "<from> vs <compareFrom>" for index 0, else "<from> - <to> vs. <compareFrom> - <compareTo>".
QString comparisonRangeText(int index, const ComparisonPeriods &periods);

} // namespace pos
