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

} // namespace pos
