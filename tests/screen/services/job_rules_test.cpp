// The job screens' rules: the day count and its texts, the due-date colours, the payment card and the action rules.

#include "widget/job/job_rules.h"

#include <QColor>
#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>

namespace pos {
namespace {

// The LL suffix makes every multiple a 64-bit calculation, which day counts in milliseconds soon
// need.
constexpr qint64 kHour = 3600 * 1000LL;
// A fixed present, handed to the rules as an argument, so the results do not change with the day
// on which the tests run.
constexpr qint64 kNow = 1765800000000;

// Builds a job due the given number of milliseconds after the fixed present; a negative offset is
// overdue. The default status is one for which days are counted, not one with a text of its own.
JobModel jobDue(qint64 offset, const QString &status = QStringLiteral("onHold"), double advance = 0)
{
    JobModel job;
    job.estimatedDateOfCompletion = kNow + offset;
    job.status = status;
    job.advance = advance;
    return job;
}

// Taking the present from the smallest value, or a negative present from the largest, leaves the
// 64-bit range. The difference must stop at the limit and not wrap round to the other sign, which
// would turn a long overdue job into one due far ahead.
TEST(JobRulesTest, ADueDateAtEitherEndOfTheIntegerRangeCountsTheDaysWithoutWrapping)
{
    constexpr qint64 kDay = 24 * kHour;
    JobModel job;
    job.estimatedDateOfCompletion = std::numeric_limits<qint64>::min();
    // The limit divided by 86,400,000 ms in a day, rounded towards zero, is 106,751,991,167 days,
    // here with a minus sign.
    EXPECT_EQ(jobDayCount(job, kNow), std::numeric_limits<qint64>::min() / kDay);
    job.estimatedDateOfCompletion = std::numeric_limits<qint64>::max();
    EXPECT_EQ(jobDayCount(job, -kNow), std::numeric_limits<qint64>::max() / kDay);
}

// Days are whole and rounded towards zero: 5 days 23 hours counts as 5, and 10 hours late counts
// as 0, so it still reads as not overdue. From 30 hours late, which is 1.25 days, the text becomes
// "1 Day Over Due".
TEST(JobRulesTest, DueCardTextAndColoursByDays)
{
    const QColor white(Qt::white), orange(0xFF, 0xE0, 0xB2), red(0xFF, 0xCD, 0xD2);
    const QColor green(0xC8, 0xE6, 0xC9), blue(0xBB, 0xDE, 0xFB);
    struct Case
    {
        qint64 offset;
        QString status;
        QString panel;
        QString grid;
        QColor background;
        QColor text;
    };
    // The colour changes between 5 and 6 days and between 2 and 3: 6 or more is white, 3 to 5
    // orange, 2 or fewer red, overdue included. Completed, collected and cancelled override the
    // count, so a completed job that is 49 hours late is still green. The panel and the grid word
    // the same result differently, hence two texts per row.
    const Case cases[] = {
        {6 * 24 * kHour + kHour, "onHold", "6 Days for ETA", "6 Days For ETA", white, Qt::black},
        {5 * 24 * kHour + 23 * kHour, "onHold", "5 Days for ETA", "5 Days For ETA", orange, QColor(0xE6, 0x51, 0x00)},
        {3 * 24 * kHour + kHour, "onHold", "3 Days for ETA", "3 Days For ETA", orange, QColor(0xE6, 0x51, 0x00)},
        {2 * 24 * kHour + 23 * kHour, "onHold", "2 Days for ETA", "2 Days For ETA", red, QColor(0xB7, 0x1C, 0x1C)},
        {4 * 24 * kHour + 5 * kHour, "inProgress", "4 Days for ETA", "4 Days For ETA", orange,
         QColor(0xE6, 0x51, 0x00)},
        {20 * kHour, "onHold", "0 Day for ETA", "0 Day For ETA", red, QColor(0xB7, 0x1C, 0x1C)},
        {-10 * kHour, "onHold", "0 Day for ETA", "0 Day For ETA", red, QColor(0xB7, 0x1C, 0x1C)},
        {-30 * kHour, "onHold", "1 Day Over Due", "1 Day Over Due", red, QColor(0xB7, 0x1C, 0x1C)},
        {-49 * kHour, "onHold", "2 Days Over Due", "2 Days Over Due", red, QColor(0xB7, 0x1C, 0x1C)},
        {-49 * kHour, "completed", "COMPLETED", "Completed", green, QColor(0x1B, 0x5E, 0x20)},
        {10 * 24 * kHour, "collected", "COLLECTED", "Collected", green, QColor(0x1B, 0x5E, 0x20)},
        {10 * 24 * kHour, "cancelled", "CANCELLED", "Cancelled", blue, QColor(0x0D, 0x47, 0xA1)},
        // A value outside the set counts days like any other.
        {10 * 24 * kHour, "awaitingParts", "10 Days for ETA", "10 Days For ETA", white, Qt::black},
    };
    for (const Case &c : cases) {
        const JobModel job = jobDue(c.offset, c.status);
        EXPECT_EQ(jobDueCardText(job, kNow), c.panel) << c.panel.toStdString();
        EXPECT_EQ(jobDueInGridText(job, kNow), c.grid) << c.panel.toStdString();
        // The flag picks which of the two colours is returned: true gives the background, false
        // the text colour.
        EXPECT_EQ(getJobETAColor(job, true, kNow), c.background) << c.panel.toStdString();
        EXPECT_EQ(getJobETAColor(job, false, kNow), c.text) << c.panel.toStdString();
    }
}

// Completed and collected jobs read as paid whatever the deposit. For the others the deposit
// decides: a cancelled job with 20 taken is "Refunded", with 0 it is "Not Paid".
TEST(JobRulesTest, PaymentCard)
{
    struct Case
    {
        QString status;
        double advance;
        QString text;
    };
    const Case cases[] = {
        {"completed", 0, "Paid"},     {"collected", 20, "Paid"},      {"cancelled", 20, "Refunded"},
        {"cancelled", 0, "Not Paid"}, {"onHold", 20, "Deposit Paid"}, {"onHold", 0, "Not Paid"},
    };
    // The offset is 0 in every row, as the due date plays no part in the payment text.
    for (const Case &c : cases)
        EXPECT_EQ(jobPaymentCard(jobDue(0, c.status, c.advance)).text, c.text) << c.status.toStdString();
    EXPECT_EQ(jobPaymentCard(jobDue(0, "cancelled", 5)).background, QColor(0xFF, 0xE0, 0xB2));
}

// Each rule returns the message to show, or nullopt when the action is allowed. The rules block
// different statuses: a collected job refuses a new status but may be cancelled, while a completed
// one is the other way round.
TEST(JobRulesTest, ActionRulesByStatus)
{
    EXPECT_EQ(jobStatusUpdateRefusal("collected"), "status cannot be updated for COLLECTED job");
    EXPECT_EQ(jobStatusUpdateRefusal("cancelled"), "status cannot be updated for CANCELLED job");
    EXPECT_EQ(jobStatusUpdateRefusal("completed"), std::nullopt);
    EXPECT_EQ(jobCancelRefusal("completed"), "COMPLETED job cannot be cancelled");
    EXPECT_EQ(jobCancelRefusal("collected"), std::nullopt);
    EXPECT_EQ(jobAssignRefusal("cancelled"), "Technician cannot be assigned for CANCELLED job");
    EXPECT_EQ(jobAssignRefusal("collected"), std::nullopt);
    // A status the rules do not know is treated like an open job and blocks nothing.
    for (const char *status : {"weird", "onHold", "partOrdered"}) {
        EXPECT_EQ(jobStatusUpdateRefusal(status), std::nullopt);
        EXPECT_EQ(jobCancelRefusal(status), std::nullopt);
        EXPECT_EQ(jobAssignRefusal(status), std::nullopt);
    }
}

// The search runs over the texts the user sees, not the stored codes: "not repairable" finds the
// status notServiceable, and "SERVICE CENTER" finds serviceCenter although the code has no space.
TEST(JobRulesTest, LocalFilterSearchesTheLabelsInAnyCase)
{
    JobModel job;
    job.job = QStringLiteral("Back glass");
    job.jobId = 1042;
    job.serialNumber = QStringLiteral("SN-77");
    job.advancePaymentMethod = QStringLiteral("Card");
    job.status = QStringLiteral("notServiceable");
    job.location = QStringLiteral("serviceCenter");
    job.type = QStringLiteral("labour");
    for (const char *text : {"", "GLASS", "1042", "sn-77", "card", "not repairable", "SERVICE CENTER", "Labour"})
        EXPECT_TRUE(jobMatchesFilter(job, QString::fromLatin1(text))) << text;
    // The same word fails first and matches once the description holds it, which shows that the
    // hit comes from the description.
    EXPECT_FALSE(jobMatchesFilter(job, QStringLiteral("SCREEN")));
    job.job = QStringLiteral("Screen swap");
    EXPECT_TRUE(jobMatchesFilter(job, QStringLiteral("SCREEN")));
    // An unknown location is shown as stored, so a new value from the server stays readable.
    EXPECT_EQ(jobLocationText(QStringLiteral("warehouse")), "warehouse");
}

TEST(JobRulesTest, DatesInLocalTime)
{
    // The texts are in local time, so the zone is set to make them the same on every machine. The
    // setting stays in place for the rest of the process.
    qputenv("TZ", "UTC");
    const qint64 at = QDateTime(QDate(2025, 3, 5), QTime(14, 7), Qt::UTC).toMSecsSinceEpoch();
    EXPECT_EQ(jobDateTimeText(at), "05 March 2025, 02:07 PM");
    // The second argument replaces the comma and space between the date and the time.
    EXPECT_EQ(jobDateTimeText(at, QStringLiteral("  ")), "05 March 2025  02:07 PM");
    // 14:07 less 14 hours is 00:07, which a twelve-hour clock writes as 12:07 AM and not 00:07 AM.
    EXPECT_EQ(jobTimeText(at - 14 * kHour), "12:07 AM");
}

} // namespace
} // namespace pos
