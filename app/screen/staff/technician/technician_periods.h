#pragma once

// The technician dashboard's periods and chart labels, pure: the preset ranges in local calendar days, the custom
// range's frequency, and the label of a chart point by the reply's frequency.

#include "model/insight/job_insights.h"

#include <QDate>
#include <QString>

namespace pos {

struct TechnicianPeriod
{
    qint64 from = 0;
    qint64 to = 0;
    QString frequency;

    bool operator==(const TechnicianPeriod &) const = default;
};

// Presets 0 to 7 at `nowMs` (local time); none for 8 (the custom range) and anything else.
std::optional<TechnicianPeriod> technicianPresetPeriod(int preset, qint64 nowMs);
// The first to the last picked day, whole local days, with the frequency its length gives.
TechnicianPeriod technicianCustomPeriod(QDate first, QDate last);
// By the whole local days from `from` to `to` (a one-day range counts 0, even on a 25-hour day of a clock change):
// 0 "hourly", 1-7 "weekly", 8-31 "daily", 32-366 "monthly", more "yearly".
QString customRangeFrequency(qint64 from, qint64 to);
// "3 PM", "12 AM" (hour 0), "12 PM" (hour 12), "Mon-Dec", "14-Dec", "Dec-2026", "2026"; empty for another frequency.
QString repairCountLabel(const QString &frequency, const DateId &id);

} // namespace pos
