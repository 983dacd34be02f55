#include "util/helper.h"

#include "util/clock.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <vector>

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

namespace {

// The exact decimal expansion of a finite, non-negative double, rounded to `decimals` places with halves away
// from zero. Returns the integer digits and the decimals.
std::pair<QByteArray, QByteArray> roundedDecimal(double magnitude, int decimals)
{
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);
    auto mantissa = static_cast<quint64>(std::ldexp(fraction, 53));
    exponent -= 53; // magnitude == mantissa * 2^exponent exactly
    while (mantissa != 0 && (mantissa & 1) == 0 && exponent < 0) {
        mantissa >>= 1;
        ++exponent;
    }

    // The exact expansion has as many decimals as the power of two divides: printed to exactly that many, fixed
    // notation holds every digit and rounds none (a grid of a report formats thousands of amounts).
    const int fractionDigits = exponent < 0 ? -exponent : 0;
    // At most 309 integer digits, the point and 1074 decimals.
    char buffer[1400];
    const std::to_chars_result printed =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, fractionDigits);
    const std::string_view text(buffer, printed.ptr - buffer);
    const std::size_t point = text.find('.');
    const std::string_view integerText = text.substr(0, point);
    const std::string_view fractionText = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    std::vector<quint8> intPart;
    intPart.reserve(integerText.size());
    for (char c : integerText)
        intPart.push_back(static_cast<quint8>(c - '0'));
    std::vector<quint8> fracPart;
    fracPart.reserve(fractionText.size());
    for (char c : fractionText)
        fracPart.push_back(static_cast<quint8>(c - '0'));
    const auto keep = static_cast<std::size_t>(decimals);
    if (fracPart.size() < keep + 1)
        fracPart.resize(keep + 1, 0);
    // The first dropped digit decides: 5 or more is at least half way, and a half goes up.
    const bool roundUp = fracPart[keep] >= 5;
    fracPart.resize(keep);
    if (roundUp) {
        bool carry = true;
        for (auto it = fracPart.rbegin(); carry && it != fracPart.rend(); ++it) {
            *it = static_cast<quint8>((*it + 1) % 10);
            carry = *it == 0;
        }
        for (auto it = intPart.rbegin(); carry && it != intPart.rend(); ++it) {
            *it = static_cast<quint8>((*it + 1) % 10);
            carry = *it == 0;
        }
        if (carry)
            intPart.insert(intPart.begin(), 1);
    }

    QByteArray whole;
    for (quint8 d : intPart) {
        if (!whole.isEmpty() || d != 0)
            whole.append(static_cast<char>('0' + d));
    }
    if (whole.isEmpty())
        whole = "0";
    QByteArray decimalsText;
    for (quint8 d : fracPart)
        decimalsText.append(static_cast<char>('0' + d));
    return {whole, decimalsText};
}

// "-" for a negative value whose rounded text is not all zeros: a value that rounds to zero shows no sign.
QString signOf(double value, const QByteArray &whole, const QByteArray &decimals)
{
    const auto allZero = [](const QByteArray &text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return c == '0'; });
    };
    return std::signbit(value) && !(allZero(whole) && allZero(decimals)) ? QStringLiteral("-") : QString();
}

} // namespace

QVariant convertToNum(const QString &text)
{
    static const QRegularExpression kWhole(QStringLiteral(R"(^\s*[+-]?[0-9]+\s*$)"));
    if (kWhole.match(text).hasMatch()) {
        bool ok = false;
        const qint64 whole = text.trimmed().toLongLong(&ok);
        if (ok)
            return QVariant::fromValue<qint64>(whole);
    }
    return QVariant::fromValue<double>(convertToDouble(text));
}

double calculateDecreasedValue(double percentage, double value)
{
    if (!(percentage >= 0 && percentage <= 100))
        throw std::invalid_argument("Percentage decrease must be between 0 and 100.");
    return value - (percentage / 100) * value;
}

int Age::calculateAge(const QDate &dateOfBirth)
{
    return calculateAge(dateOfBirth, QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).date());
}

int Age::calculateAge(const QDate &dateOfBirth, const QDate &today)
{
    if (!dateOfBirth.isValid() || !today.isValid())
        return 0;
    int years = today.year() - dateOfBirth.year();
    if (today.month() < dateOfBirth.month() ||
        (today.month() == dateOfBirth.month() && today.day() < dateOfBirth.day()))
        --years;
    return years;
}

QString formatNum(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    const auto [whole, decimals] = roundedDecimal(std::fabs(value), 2);
    QString text = signOf(value, whole, decimals) + QString::fromLatin1(whole);
    if (decimals != "00")
        text += QLatin1Char('.') + QString::fromLatin1(decimals);
    return text;
}

double calculateReverseTax(double price, double quantity, double taxRate)
{
    const double gross = price * quantity;
    return gross - gross / (taxRate / 100 + 1);
}

QString westerNumberFormat(int decimals, double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
    // A count from a corrupt record must not make a text of billions of digits; 20 is past any currency's need.
    const auto [whole, decimalsText] = roundedDecimal(std::fabs(value), std::clamp(decimals, 0, 20));
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += QLatin1Char(whole.at(i));
    }
    QString text = signOf(value, whole, decimalsText) + grouped;
    if (!decimalsText.isEmpty())
        text += QLatin1Char('.') + QString::fromLatin1(decimalsText);
    return text;
}

QDateTime getMostRecentWeekday(const QDateTime &dateTime)
{
    const QDate date = dateTime.date();
    // The start of that day, which is not 00:00 where a clock change skips midnight.
    return date.addDays(-(date.dayOfWeek() - 1)).startOfDay(Qt::LocalTime);
}

} // namespace pos
