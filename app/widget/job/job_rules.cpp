/*
 * Derives what the job screens show and allow from a job's status, completion date and deposit:
 * day counts, card texts and colours, dates and times, refusals and search text. Most of it is
 * free of state, and the functions that depend on the present take it as nowMs, with short
 * overloads that read the clock. The due card goes from jobDayCount through jobDayCountText to
 * jobDueCardText, and jobDueInGridText recases the result for the grid. Statuses are compared as
 * exact lower-case words, and a missing status counts as an empty one, which matches none of them.
 */
#include "widget/job/job_rules.h"

#include "print/job_documents.h"
#include "util/clock.h"
#include "util/string_extensions.h"

#include <QDateTime>
#include <QLocale>

#include <cstdlib>
#include <limits>

namespace pos {

namespace {

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

// A fixed locale keeps month names in English whatever the system's language; it is built once, on
// first use.
const QLocale &jobRulesEnglish()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    return locale;
}

QString statusOf(const JobModel &job)
{
    return job.status.value_or(QString());
}

} // namespace

qint64 jobDayCount(const JobModel &job, qint64 nowMs)
{
    // A completion date anywhere in the integer range: the span past the range counts as the range's end.
    qint64 spanMs = 0;
    // The builtin returns true when the exact difference does not fit, and spanMs then holds a
    // wrapped value. Comparing the two times gives the true sign and so the end to use.
    if (__builtin_sub_overflow(job.estimatedDateOfCompletion, nowMs, &spanMs))
        spanMs = job.estimatedDateOfCompletion < nowMs ? std::numeric_limits<qint64>::min()
                                                       : std::numeric_limits<qint64>::max();
    // Integer division truncates toward zero, as the count must.
    return spanMs / kDayMs;
}

qint64 jobDayCount(const JobModel &job)
{
    return jobDayCount(job, Clock::nowMs());
}

// The sign picks the wording and the number is shown without it: 2 gives "2 Days for ETA", 0 gives
// "0 Day for ETA", -1 gives "1 Day Over Due" and -3 gives "3 Days Over Due". Counts from
// jobDayCount have been divided by a day's milliseconds, so llabs cannot overflow on them.
QString jobDayCountText(qint64 days)
{
    const QString count = QString::number(std::llabs(days)) + QLatin1Char(' ');
    if (days >= 2)
        return count + QStringLiteral("Days for ETA");
    if (days >= 0)
        return count + QStringLiteral("Day for ETA");
    if (days == -1)
        return count + QStringLiteral("Day") + QStringLiteral(" Over Due");
    return count + QStringLiteral("Days") + QStringLiteral(" Over Due");
}

bool jobShowsStatusOnDueCard(const QString &status)
{
    return status == QLatin1String("completed") || status == QLatin1String("collected") ||
           status == QLatin1String("cancelled");
}

QString jobDueCardText(const JobModel &job, qint64 nowMs)
{
    const QString status = statusOf(job);
    // For these statuses the card shows the status in capitals and the completion date plays no
    // part.
    if (jobShowsStatusOnDueCard(status))
        return status.toUpper();
    return jobDayCountText(jobDayCount(job, nowMs));
}

QString jobDueInGridText(const JobModel &job, qint64 nowMs)
{
    QString text = titleCaseChar(jobDueCardText(job, nowMs));
    // Puts the capitals back where title-casing has left "Eta".
    text.replace(QStringLiteral("Eta"), QStringLiteral("ETA"));
    return text;
}

QColor getJobETAColor(const JobModel &job, bool background, qint64 nowMs)
{
    const qint64 days = jobDayCount(job, nowMs);
    QColor back = Qt::white;
    QColor text = Qt::black;
    // The tests run from wide to narrow, and the later one overwrites the earlier: 6 days or more
    // stays black on white, 4 turns orange, and 2 turns red, as does any negative count.
    if (days < 6) {
        back = QColor(0xFF, 0xE0, 0xB2);
        text = QColor(0xE6, 0x51, 0x00);
    }
    if (days < 3) {
        back = QColor(0xFF, 0xCD, 0xD2);
        text = QColor(0xB7, 0x1C, 0x1C);
    }
    // Comes after the day tests so that a finished or cancelled job keeps its own colours however
    // late its date is.
    const QString status = statusOf(job);
    if (status == QLatin1String("completed") || status == QLatin1String("collected")) {
        back = QColor(0xC8, 0xE6, 0xC9);
        text = QColor(0x1B, 0x5E, 0x20);
    } else if (status == QLatin1String("cancelled")) {
        back = QColor(0xBB, 0xDE, 0xFB);
        text = QColor(0x0D, 0x47, 0xA1);
    }
    return background ? back : text;
}

QColor getJobETAColor(const JobModel &job, bool background)
{
    return getJobETAColor(job, background, Clock::nowMs());
}

// The first match wins. A completed or collected job reads "Paid" whatever its deposit; after that
// the deposit decides, so a cancelled job reads "Refunded" with one and "Not Paid" without.
JobPaymentCard jobPaymentCard(const JobModel &job)
{
    const QString status = statusOf(job);
    if (status == QLatin1String("completed") || status == QLatin1String("collected"))
        return {QStringLiteral("Paid"), QColor(0xC8, 0xE6, 0xC9), QColor(0x1B, 0x5E, 0x20)};
    // A cancelled job refunds only what it took: without a deposit nothing was paid.
    if (status == QLatin1String("cancelled") && job.advance > 0)
        return {QStringLiteral("Refunded"), QColor(0xFF, 0xE0, 0xB2), QColor(0xE6, 0x51, 0x00)};
    if (status != QLatin1String("cancelled") && job.advance > 0)
        return {QStringLiteral("Deposit Paid"), QColor(0xFF, 0xF9, 0xC4), QColor(0xF5, 0x7F, 0x17)};
    return {QStringLiteral("Not Paid"), QColor(0xFF, 0xCD, 0xD2), QColor(0xB7, 0x1C, 0x1C)};
}

QString jobDateTimeText(qint64 epochMs, const QString &separator)
{
    return jobDateText(epochMs) + separator + jobTimeText(epochMs);
}

QString jobDateText(qint64 epochMs)
{
    // The day is taken in the machine's local time zone, so the same instant can give different
    // dates on two machines.
    return jobRulesEnglish().toString(QDateTime::fromMSecsSinceEpoch(epochMs, Qt::LocalTime).date(),
                                      QStringLiteral("dd MMMM yyyy"));
}

QString jobTimeText(qint64 epochMs)
{
    // The AP part switches hh to the twelve-hour clock, so 14:05 is written as 02:05 with the
    // afternoon mark.
    return jobRulesEnglish().toString(QDateTime::fromMSecsSinceEpoch(epochMs, Qt::LocalTime).time(),
                                      QStringLiteral("hh:mm AP"));
}

// A returned text is the reason to show, and nullopt means the change may go ahead. A completed
// job is not refused here, so its status can still move on.
std::optional<QString> jobStatusUpdateRefusal(const QString &status)
{
    if (status == QLatin1String("collected") || status == QLatin1String("cancelled"))
        return QStringLiteral("status cannot be updated for ") + status.toUpper() + QStringLiteral(" job");
    return std::nullopt;
}

std::optional<QString> jobCancelRefusal(const QString &status)
{
    if (jobIsClosed(status))
        return status.toUpper() + QStringLiteral(" job cannot be cancelled");
    return std::nullopt;
}

std::optional<QString> jobAssignRefusal(const QString &status)
{
    if (jobIsClosed(status))
        return QStringLiteral("Technician cannot be assigned for ") + status.toUpper() + QStringLiteral(" job");
    return std::nullopt;
}

bool jobIsClosed(const QString &status)
{
    return status == QLatin1String("completed") || status == QLatin1String("cancelled");
}

QString jobLocationText(const QString &location)
{
    return jobLocationLabel(location);
}

// Status and location go in as their display wording, so a filter matches what the user reads and
// not the stored code. A missing part still adds its separating space, and a filter that spans two
// parts must follow this order: task "Screen" with id 12 is found by "Screen 12".
QString jobSearchText(const JobModel &job)
{
    const QStringList parts = {job.job,
                               job.jobId ? QString::number(*job.jobId) : QString(),
                               job.serialNumber.value_or(QString()),
                               job.advancePaymentMethod.value_or(QString()),
                               decodeJobStatus(job.status.value_or(QString())),
                               job.location ? jobLocationText(*job.location) : QString(),
                               capitalizeFirstChar(job.type.value_or(QString()))};
    return parts.join(QLatin1Char(' '));
}

bool jobMatchesFilter(const JobModel &job, const QString &filterText)
{
    if (filterText.isEmpty())
        return true;
    // Builds the search text anew on each call, unlike JobGridSource, which keeps a lower-cased
    // copy for repeated filtering.
    return jobSearchText(job).contains(filterText, Qt::CaseInsensitive);
}

} // namespace pos
