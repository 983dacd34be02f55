/*
 * Gives a number held as an integer or a real in the form a caller asks for. The free functions
 * wrap a real in Number, so toInteger() settles every value out of range before a cast.
 */
#include "model/number.h"

#include "model/json_read.h"
#include "model/whole_number.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pos {

double Number::toDouble() const
{
    if (const qint64 *integer = std::get_if<qint64>(&m_value))
        return double(*integer);
    return std::get<double>(m_value);
}

namespace {

// 2^63: the first whole real beyond the integer range (the range's lower end, -2^63, is itself a real).
constexpr double kIntegerLimit = 9223372036854775808.0;

} // namespace

bool Number::fitsInteger() const
{
    if (isInteger())
        return true;
    const double whole = std::trunc(std::get<double>(m_value));
    // The upper bound is excluded because 2^63 itself does not fit. NaN fails both comparisons.
    return whole >= -kIntegerLimit && whole < kIntegerLimit;
}

qint64 Number::toInteger() const
{
    if (const qint64 *integer = std::get_if<qint64>(&m_value))
        return *integer;
    const double real = std::get<double>(m_value);
    // Must come before the range check, which NaN fails too: it would then give the lowest
    // integer.
    if (std::isnan(real))
        return 0;
    if (!fitsInteger())
        return real > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return qint64(std::trunc(real));
}

qint64 wholeOf(double real)
{
    return Number(real).toInteger();
}

qint64 roundedOf(double real)
{
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3, where wholeOf gives 2 and -2.
    return Number(std::round(real)).toInteger();
}

int wholeIntOf(double real)
{
    // Clamped while still 64 bits wide, so 3000000000.0 gives 2147483647 instead of wrapping.
    return int(std::clamp<qint64>(wholeOf(real), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QString Number::toString() const
{
    if (const qint64 *integer = std::get_if<qint64>(&m_value))
        return QString::number(*integer);
    return read::textForm(Json(std::get<double>(m_value)));
}

} // namespace pos
