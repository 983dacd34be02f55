#pragma once

// A JSON number kept as it came: an integer stays an integer and a real a real, so a record writes it back in the
// same form and shows it in the same text form ("3" or "4.0").

#include <QString>
#include <QtGlobal>

#include <variant>

namespace pos {

class Number
{
public:
    Number() = default; // the integer 0
    Number(int integer)
        : m_value(qint64(integer))
    {
    }
    Number(qint64 integer)
        : m_value(integer)
    {
    }
    Number(double real)
        : m_value(real)
    {
    }

    bool isInteger() const { return std::holds_alternative<qint64>(m_value); }
    double toDouble() const;
    // Whether toInteger() gives the value cut toward zero: an integer, or a finite real whose whole part lies within
    // the integer range.
    bool fitsInteger() const;
    // Reals are cut toward zero; one that does not fit gives the nearest end of the range (NaN gives 0). Readers
    // and callers that need the exact value check fitsInteger() first.
    qint64 toInteger() const;
    // "3" for an integer, the shortest form with a point for a real ("4.0", "12.5").
    QString toString() const;

    bool operator==(const Number &other) const = default;

private:
    std::variant<qint64, double> m_value = qint64(0);
};

} // namespace pos
