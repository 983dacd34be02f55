/*
 * Pins the results of the small conversion, arithmetic, formatting, list and date helpers. Most
 * tests walk a table of inputs beside the expected result, and the others call a helper directly
 * with literal values. The tests share nothing except the clock override in the age test, which
 * would carry over into later tests if it were left in place.
 */
#include "util/helper.h"

#include "util/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace pos;

TEST(Helper, ConvertToNumKeepsWholeNumbersWhole)
{
    struct Case
    {
        QString text;
        QMetaType::Type type;
        double value;
    };
    // The type is compared beside the value because 7 and 7.0 are equal as doubles: "7" has to
    // come back as LongLong, "7.0" and "1e3" as Double, and text that is no number as the Double
    // 0.
    const QList<Case> cases{
        {"7", QMetaType::LongLong, 7},
        {" -12 ", QMetaType::LongLong, -12},
        {"+3", QMetaType::LongLong, 3},
        {"7.5", QMetaType::Double, 7.5},
        {"7.0", QMetaType::Double, 7.0},
        {"1e3", QMetaType::Double, 1000},
        {"", QMetaType::Double, 0},
        {"abc", QMetaType::Double, 0},
        {"null", QMetaType::Double, 0},
        // Too large for an integer: read as a real, as the text says.
        {"99999999999999999999", QMetaType::Double, 1e20},
    };
    for (const Case &c : cases) {
        const QVariant num = convertToNum(c.text);
        EXPECT_EQ(num.typeId(), int(c.type)) << c.text.toStdString();
        EXPECT_DOUBLE_EQ(num.toDouble(), c.value) << c.text.toStdString();
    }
    // This is 2^53 + 1, which a double cannot hold, so the check passes only if the text never
    // goes through a double on its way to the integer.
    EXPECT_EQ(convertToNum("9007199254740993").toLongLong(), 9007199254740993LL);
    EXPECT_EQ(convertToDouble("abc"), 0.0);
}

TEST(Helper, DecreasedValueAcceptsZeroToHundredPercent)
{
    EXPECT_DOUBLE_EQ(calculateDecreasedValue(0, 80), 80);
    EXPECT_DOUBLE_EQ(calculateDecreasedValue(25, 80), 60);
    EXPECT_DOUBLE_EQ(calculateDecreasedValue(100, 80), 0);
    // NaN compares false with both bounds, so a range check written as "below 0 or above 100"
    // would let it through.
    for (const double bad : {-0.5, 100.5, std::numeric_limits<double>::quiet_NaN()}) {
        try {
            calculateDecreasedValue(bad, 80);
            ADD_FAILURE() << "no error for " << bad;
        } catch (const std::invalid_argument &error) {
            EXPECT_STREQ(error.what(), "Percentage decrease must be between 0 and 100.");
        }
    }
}

TEST(Helper, AgeCountsTheNewYearOnTheBirthday)
{
    const QDate born(1990, 6, 15);
    EXPECT_EQ(Age::calculateAge(born, QDate(2025, 6, 15)), 35);
    EXPECT_EQ(Age::calculateAge(born, QDate(2025, 6, 14)), 34);
    EXPECT_EQ(Age::calculateAge(born, QDate(2025, 5, 31)), 34);
    EXPECT_EQ(Age::calculateAge(born, QDate(2025, 7, 1)), 35);
    // Someone born on 29 February is still 24 on 28 February of a common year and turns 25 on 1
    // March.
    EXPECT_EQ(Age::calculateAge(QDate(2000, 2, 29), QDate(2025, 2, 28)), 24);
    EXPECT_EQ(Age::calculateAge(QDate(2000, 2, 29), QDate(2025, 3, 1)), 25);
    EXPECT_EQ(Age::calculateAge(QDate(), QDate(2025, 3, 1)), 0);

    // Without a date given, today is the clock's.
    Clock::setNowMsForTesting(QDateTime(QDate(2025, 6, 15), QTime(0, 0, 1)).toMSecsSinceEpoch());
    EXPECT_EQ(Age::calculateAge(born), 35);
    Clock::setNowMsForTesting(QDateTime(QDate(2025, 6, 14), QTime(23, 59, 59)).toMSecsSinceEpoch());
    EXPECT_EQ(Age::calculateAge(born), 34);
    // Lifts the override, or later tests would go on reading 14 June 2025 as now.
    Clock::setNowMsForTesting(std::nullopt);
}

TEST(Helper, FormatNumShowsTwoDecimalsUnlessWhole)
{
    struct Case
    {
        double value;
        QString expected;
    };
    // Rounding works on the stored double: 0.125 is exact and goes away from zero to 0.13, while
    // 1.005 is stored just below and gives 1.00. Wholeness is judged after rounding, so 1.005
    // shows "1" and 9.9951 shows "10". A result of zero loses its minus sign.
    const QList<Case> cases{
        {3, "3"},
        {3.456, "3.46"},
        {3.5, "3.50"},
        {12.5, "12.50"},
        {12, "12"},
        {0.125, "0.13"},
        {-0.125, "-0.13"},
        {1.005, "1"},
        {2.675, "2.67"},
        {9.995, "9.99"},
        {9.9951, "10"},
        {-2, "-2"},
        {-0.001, "0"},
        {0, "0"},
        {1e15 + 0.5, "1000000000000000.50"},
        {std::nan(""), "NaN"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatNum(c.value), c.expected) << c.value;
}

TEST(Helper, WesterNumberFormatGroupsThousands)
{
    struct Case
    {
        int decimals;
        double value;
        QString expected;
    };
    // A negative count of decimals acts as 0 and a huge one is cut to a short fixed length.
    // Rounding comes before grouping, so 999.5 gains its comma as 1,000.
    const QList<Case> cases{
        {0, 1234.4, "1,234"},
        {2, 1234.5, "1,234.50"},
        {0, 1234.5, "1,235"},
        {-1, 999.5, "1,000"},
        {3, 1234567.8915, "1,234,567.891"}, // the double lies just below ...8915
        {2, -1234567.005, "-1,234,567.00"}, // ... and this one just below .005
        {2, 0.125, "0.13"},
        {1, -0.25, "-0.3"},
        {2, -0.004, "0.00"},
        {0, 0, "0"},
        {2, 123, "123.00"},
        {0, 100000, "100,000"},
        {0, 1e21, "1,000,000,000,000,000,000,000"},
        {2, 5e-324, "0.00"},
        {2147483647, 0.5, "0.50000000000000000000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(westerNumberFormat(c.decimals, c.value), c.expected) << c.decimals << " " << c.value;
}

TEST(Helper, ReverseTaxIsTheTaxInsideTheGross)
{
    // 2 units at 12 make 24 gross; at 20 % the tax inside is 24 x 20 / 120 = 4.
    EXPECT_NEAR(calculateReverseTax(12, 2, 20), 4, 1e-9);
    EXPECT_NEAR(calculateReverseTax(10, 1, 0), 0, 1e-12);
    EXPECT_NEAR(calculateReverseTax(10.5, 3, 5), 1.5, 1e-9);
}

TEST(Helper, RemoveElementsKeepsOrderAndDuplicates)
{
    // The first list names what to remove, the second is the one filtered; "X" is not in it and
    // changes nothing.
    EXPECT_EQ(removeElementsFromArray<QString>({"B", "X"}, {"A", "B", "C", "A", "B"}), QList<QString>({"A", "C", "A"}));
    EXPECT_EQ(removeElementsFromArray<int>({}, {3, 1, 3}), QList<int>({3, 1, 3}));
    EXPECT_EQ(removeElementsFromArray<int>({1, 3}, {3, 1, 3}), QList<int>());
}

TEST(Helper, MostRecentWeekdayIsMondayMidnight)
{
    struct Case
    {
        QDateTime at;
        QDate monday;
    };
    const QList<Case> cases{
        {QDateTime(QDate(2025, 3, 2), QTime(18, 30)), QDate(2025, 2, 24)}, // Sunday, across the month
        {QDateTime(QDate(2025, 3, 3), QTime(15, 0)), QDate(2025, 3, 3)},   // Monday afternoon
        {QDateTime(QDate(2025, 3, 3), QTime(0, 0)), QDate(2025, 3, 3)},
        {QDateTime(QDate(2026, 1, 1), QTime(9, 0)), QDate(2025, 12, 29)}, // Thursday, across the year
    };
    for (const Case &c : cases) {
        const QDateTime monday = getMostRecentWeekday(c.at);
        EXPECT_EQ(monday, QDateTime(c.monday, QTime(0, 0), Qt::LocalTime)) << c.at.toString().toStdString();
        // Equality of QDateTime compares instants, so a UTC value for the same moment would pass
        // the line above; the time spec needs its own check.
        EXPECT_EQ(monday.timeSpec(), Qt::LocalTime);
    }
}
