#pragma once

// Small shared number, date and list helpers.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>

namespace pos {

// The real number a text denotes: the ordinary decimal and exponent forms, surrounding blanks allowed. None for
// anything else (including the empty text, "null", "NaN" and "Infinity").
std::optional<double> tryParseDouble(QStringView text);

// The text parsed as a real number; 0 when it is not a number. Never fails.
double convertToDouble(const QString &text);

// The text parsed as a number: a qint64 for a whole number (optional sign, surrounding blanks allowed) that fits,
// else a double as convertToDouble reads it, so 0.0 when it is not a number. Never fails.
QVariant convertToNum(const QString &text);

// value less percentage % of it. Throws std::invalid_argument for a percentage outside 0..100.
double calculateDecreasedValue(double percentage, double value);

class Age
{
public:
    // Whole years from the date of birth to today (the clock's local date); the time of day plays no part. 0 for an
    // invalid date.
    static int calculateAge(const QDate &dateOfBirth);
    static int calculateAge(const QDate &dateOfBirth, const QDate &today);
};

// Two decimals, without a trailing ".00": 12.5 gives "12.50", 12 gives "12", 3.456 gives "3.46". Halves round away
// from zero, judged on the double's exact value.
QString formatNum(double value);

// The tax held in a tax-inclusive line amount: price times quantity, less that amount without the tax.
double calculateReverseTax(double price, double quantity, double taxRate);

// The items of array, in order, that are not among elements; duplicates of a kept item are all kept.
template<typename T>
QList<T> removeElementsFromArray(const QList<T> &elements, const QList<T> &array)
{
    QList<T> kept;
    for (const T &item : array) {
        if (!elements.contains(item))
            kept.append(item);
    }
    return kept;
}

// The value with comma grouping every three digits and exactly `decimals` decimals after a point (none when
// decimals is below 1; at most 20): 1234.5 with 2 gives "1,234.50". Halves round away from zero, judged on the
// double's exact value.
QString westerNumberFormat(int decimals, double value);

// The start (midnight, local time) of the Monday of the date-time's week (weeks run Monday to Sunday).
QDateTime getMostRecentWeekday(const QDateTime &dateTime);

} // namespace pos
