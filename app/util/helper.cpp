#include "util/helper.h"

#include <QRegularExpression>

namespace pos {

std::optional<double> tryParseDouble(QStringView text)
{
    static const QRegularExpression kReal(
        QStringLiteral(R"(^\s*[+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?\s*$)"));
    if (!kReal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

double convertToDouble(const QString &text)
{
    return tryParseDouble(text).value_or(0.0);
}

} // namespace pos
