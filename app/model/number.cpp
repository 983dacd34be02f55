#include "model/number.h"

#include "model/json_read.h"

#include <cmath>

namespace pos {

double Number::toDouble() const
{
    if (const qint64 *integer = std::get_if<qint64>(&m_value))
        return double(*integer);
    return std::get<double>(m_value);
}

qint64 Number::toInteger() const
{
    if (const qint64 *integer = std::get_if<qint64>(&m_value))
        return *integer;
    const double real = std::get<double>(m_value);
    if (!std::isfinite(real))
        return 0;
    return qint64(std::trunc(real));
}

QString Number::toString() const
{
    if (const qint64 *integer = std::get_if<qint64>(&m_value))
        return QString::number(*integer);
    return read::textForm(ordered_json(std::get<double>(m_value)));
}

} // namespace pos
