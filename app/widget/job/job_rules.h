#pragma once

// The rules every job screen reads off a job: its due-date count and colours, the payment card, the dates as the
// job screens write them, and which actions its status allows. Pure: the current time comes from Clock unless
// given.

#include "model/job_model.h"

#include <QColor>
#include <QString>

namespace pos {

// Whole days from `nowMs` to the job's due date, truncated toward zero (10 hours past due is 0, 30 hours past -1).
qint64 jobDayCount(const JobModel &job, qint64 nowMs);
qint64 jobDayCount(const JobModel &job);
// "4 Days for ETA", "0 Day for ETA", "1 Day Over Due", "3 Days Over Due".
QString jobDayCountText(qint64 days);
// Whether the status is one the due-date card shows in place of the count: completed, collected, cancelled.
bool jobShowsStatusOnDueCard(const QString &status);
// The due-date card of the job screen: the status upper-cased for those three, else the day count text.
QString jobDueCardText(const JobModel &job, qint64 nowMs);
// The due-date card of the job grids: the same, each word title-cased, "Eta" written "ETA" ("4 Days For ETA").
QString jobDueInGridText(const JobModel &job, qint64 nowMs);
// The due date's background (true) or text (false) colour.
QColor getJobETAColor(const JobModel &job, bool background, qint64 nowMs);
QColor getJobETAColor(const JobModel &job, bool background);

struct JobPaymentCard
{
    QString text;
    QColor background;
    QColor foreground;
};
// "Paid" for a completed or collected job, "Refunded" for a cancelled one that took a deposit, "Deposit Paid" for a
// deposit, else "Not Paid".
JobPaymentCard jobPaymentCard(const JobModel &job);

// "05 March 2025, 02:07 PM" in local time; `separator` stands between the year and the hour.
QString jobDateTimeText(qint64 epochMs, const QString &separator = QStringLiteral(", "));
// "05 March 2025".
QString jobDateText(qint64 epochMs);
// "02:07 PM".
QString jobTimeText(qint64 epochMs);

// The action rules by status, on the stored value. Each refusal is the toast text; none when allowed.
std::optional<QString> jobStatusUpdateRefusal(const QString &status);
std::optional<QString> jobCancelRefusal(const QString &status);
std::optional<QString> jobAssignRefusal(const QString &status);
// Completed and cancelled jobs take no price change, no technician removal and no checkout.
bool jobIsClosed(const QString &status);

// The location's label: "In Store", "In House", "Service Center", or the value itself.
QString jobLocationText(const QString &location);
// The text the jobs grids' local filter searches: description, number, serial number, payment method, status and
// location labels and type, joined by blanks.
QString jobSearchText(const JobModel &job);
// Whether the job passes the local filter `filterText` (every job for an empty one), in any mix of cases.
bool jobMatchesFilter(const JobModel &job, const QString &filterText);

} // namespace pos
