#pragma once

// Money reduced to a number of decimals. Every figure that is shown or compared goes through these two, so a total
// reads the same on a screen, a receipt and in a check.

#include <QString>

namespace pos {

// The amount rounded to `decimals` places (0 to 20): a remainder of half a unit of the last kept digit or more goes
// away from zero, judged on the exact value of the double (0.125 gives 0.13, 1.005 gives 1.0, -2.5 gives -3). A
// negative amount that rounds to nothing stays negative (-0.0). Infinite and NaN amounts come back as they are.
double roundMoney(double amount, int decimals);

// The number of decimals money is written with: a store's count kept within 0 to 20, so that a corrupt count
// cannot ask for a text of billions of digits.
int moneyDecimals(int decimals);

// The same rounding as fixed-point text without grouping: "5.00", "-5.00", "13"; a negative amount keeps its minus
// sign even when only zeros are left ("-0.00").
QString moneyText(double amount, int decimals);

// Money as the screens show it: the currency symbol, a blank and moneyText ("£ -5.00").
QString moneyWithSymbol(const QString &symbol, double amount, int decimals);

} // namespace pos
