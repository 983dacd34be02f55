/*
 * Rounds money by writing it as text and, where a number is wanted, reading that text back, so the
 * shown and the compared figure cannot differ.
 */
#include "util/money.h"

#include "util/helper.h"

#include <algorithm>
#include <cmath>

namespace pos {

namespace {

constexpr int kMaxDecimals = 20;

} // namespace

int moneyDecimals(int decimals)
{
    return std::clamp(decimals, 0, kMaxDecimals);
}

QString moneyText(double amount, int decimals)
{
    if (std::isnan(amount))
        return QStringLiteral("NaN");
    if (std::isinf(amount))
        return amount < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    // The grouped form rounds on the exact value already; dropping its separators keeps one rounding rule.
    QString text = westerNumberFormat(moneyDecimals(decimals), std::fabs(amount));
    text.remove(QLatin1Char(','));
    // Decided on the unrounded amount, so -0.001 at 2 decimals becomes "-0.00".
    if (amount < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

double roundMoney(double amount, int decimals)
{
    if (!std::isfinite(amount))
        return amount;
    return moneyText(amount, decimals).toDouble();
}

QString moneyWithSymbol(const QString &symbol, double amount, int decimals)
{
    return symbol + QLatin1Char(' ') + moneyText(amount, decimals);
}

} // namespace pos
