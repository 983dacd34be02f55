/*
 * Turns a dashboard preset or a pair of picked days into a time range with its frequency name, and
 * a reply's date parts into a chart label. Preset and custom periods both leave here as a
 * TechnicianPeriod. A preset takes its frequency from a fixed table, a custom range from its
 * length through customRangeFrequency. The frequency names are the link to repairCountLabel, which
 * compares the same literals, so a new or renamed one has to be changed in both places.
 */
#include "screen/staff/technician/technician_periods.h"

#include "util/date_presets.h"

#include <QDateTime>
#include <QLocale>

namespace pos {

namespace {

QString monthName(const std::optional<int> &month)
{
    // A missing or out-of-range month gives an empty name, so a label built on it keeps its dash
    // but has nothing after it.
    if (!month || *month < 1 || *month > 12)
        return {};
    return QLocale(QLocale::English).monthName(*month, QLocale::ShortFormat).left(3);
}

} // namespace

std::optional<TechnicianPeriod> technicianPresetPeriod(int preset, qint64 nowMs)
{
    // Indexed by preset, so the order is fixed: preset 2 is "weekly", preset 7 "monthly". The
    // range check below has to come before the lookup.
    static const char *const frequencies[] = {"hourly", "hourly", "weekly",  "weekly",
                                              "daily",  "daily",  "monthly", "monthly"};
    if (preset < 0 || preset > 7)
        return std::nullopt;
    const std::optional<DateRange> range = datePresetRange(preset, nowMs, YearSoFarEnd::now);
    if (!range)
        return std::nullopt;
    return TechnicianPeriod{range->from, range->to, QString::fromLatin1(frequencies[preset])};
}

TechnicianPeriod technicianCustomPeriod(QDate first, QDate last)
{
    const DateRange range = customDateRange(first, last);
    return TechnicianPeriod{range.from, range.to, customRangeFrequency(range.from, range.to)};
}

QString customRangeFrequency(qint64 from, qint64 to)
{
    // Calendar days, not 24-hour blocks: the day the clocks go back is 25 hours long.
    const qint64 days = QDateTime::fromMSecsSinceEpoch(from, Qt::LocalTime)
                            .date()
                            .daysTo(QDateTime::fromMSecsSinceEpoch(to, Qt::LocalTime).date());
    // Picking one day gives 0 and "hourly"; the 1st to the 8th gives 7 and "weekly", and to the
    // 9th gives 8 and "daily".
    if (days <= 0)
        return QStringLiteral("hourly");
    if (days <= 7)
        return QStringLiteral("weekly");
    if (days <= 31)
        return QStringLiteral("daily");
    if (days <= 366)
        return QStringLiteral("monthly");
    return QStringLiteral("yearly");
}

QString repairCountLabel(const QString &frequency, const DateId &id)
{
    if (frequency == QLatin1String("hourly")) {
        const int hour = id.hour.value_or(0);
        // Midnight is 12 AM and noon 12 PM, as a clock reads.
        const int shown = hour % 12 == 0 ? 12 : hour % 12;
        return QString::number(shown) + (hour >= 12 ? QStringLiteral(" PM") : QStringLiteral(" AM"));
    }
    if (frequency == QLatin1String("weekly")) {
        static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        // Days count from 1 for Sunday, so 2 gives "Mon"; a missing day becomes 0, fails the range
        // test and leaves that part empty.
        const int week = id.week.value_or(0);
        const QString day = week >= 1 && week <= 7 ? QString::fromLatin1(days[week - 1]) : QString();
        return day + QLatin1Char('-') + monthName(id.month);
    }
    if (frequency == QLatin1String("daily"))
        return QString::number(id.day.value_or(0)) + QLatin1Char('-') + monthName(id.month);
    if (frequency == QLatin1String("monthly"))
        return monthName(id.month) + QLatin1Char('-') + QString::number(id.year);
    if (frequency == QLatin1String("yearly"))
        return QString::number(id.year);
    return {};
}

} // namespace pos
