// The pledge date texts: whole 24-hour periods truncated, a one-digit count with its leading zero, the hours within
// the first day, and "ago" or "from now" by the side of now the moment lies on (never a negative count).

#include "util/day_texts.h"

#include <gtest/gtest.h>

#include <QString>

#include <limits>

namespace pos {
namespace {

constexpr qint64 kNow = 1'800'000'000'000;
constexpr qint64 kHour = 3'600'000;
constexpr qint64 kMinute = 60'000;

TEST(DayTextsTest, StartDayCountsWholeDaysSinceTheMoment)
{
    const struct
    {
        qint64 age;
        const char *text;
    } cases[] = {
        {0, "Today"},
        {23 * kHour, "Today"},
        {25 * kHour, "01 day ago"},
        {5 * 24 * kHour, "05 days ago"},
        {12 * 24 * kHour + 3 * kHour, "12 days ago"},
        // A moment stamped ahead of this till's clock reads as made today.
        {-2 * 24 * kHour, "Today"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(startDayText(kNow - c.age, kNow), QString::fromLatin1(c.text)) << c.age;
}

TEST(DayTextsTest, DistanceReadsAheadOrPastByItsSignNeverNegative)
{
    const struct
    {
        qint64 offset; // target - now
        DayTextTie tie;
        const char *text;
    } cases[] = {
        {30 * kMinute, DayTextTie::fromNow, "0hr from now"},
        {5 * kHour, DayTextTie::fromNow, "5hr from now"},
        {30 * kHour, DayTextTie::fromNow, "01 day from now"},
        {49 * kHour, DayTextTie::fromNow, "02 days from now"},
        {-2 * kHour, DayTextTie::ago, "2hr ago"},
        {-25 * kHour, DayTextTie::fromNow, "01 day ago"},
        {-3 * 24 * kHour, DayTextTie::ago, "03 days ago"},
        {-12 * 24 * kHour, DayTextTie::fromNow, "12 days ago"},
        // A forward form whose moment has passed, and a backward one still ahead, read by the sign.
        {-3 * kHour, DayTextTie::fromNow, "3hr ago"},
        {12 * 24 * kHour, DayTextTie::ago, "12 days from now"},
        {0, DayTextTie::fromNow, "0hr from now"},
        {0, DayTextTie::ago, "0hr ago"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dayDistanceText(kNow + c.offset, kNow, c.tie), QString::fromLatin1(c.text)) << c.offset;
}

TEST(DayTextsTest, AMomentAtEitherEndOfTheIntegerRangeReadsAsTheLongestSpanNeverWrapped)
{
    constexpr qint64 kLowest = std::numeric_limits<qint64>::min();
    constexpr qint64 kHighest = std::numeric_limits<qint64>::max();
    const QString longest = QString::number(kHighest / (24 * kHour)) + QStringLiteral(" days");
    EXPECT_EQ(startDayText(kLowest, kNow), longest + QStringLiteral(" ago"));
    EXPECT_EQ(dayDistanceText(kLowest, kNow), longest + QStringLiteral(" ago"));
    EXPECT_EQ(dayDistanceText(kHighest, -kNow), longest + QStringLiteral(" from now"));
}

} // namespace
} // namespace pos
