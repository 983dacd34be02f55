#pragma once

// The named patterns that forms and fields use as input filters and checks. Each call gives a new, case-sensitive,
// single-line expression. The patterns keep the meaning they have in the rules that define them: "$" is the very end
// of the text (no trailing line break allowed), \d and \w are ASCII only and \s covers the Unicode blanks.

#include <QRegularExpression>
#include <QString>

namespace pos::regx {

// A positive whole number without leading zeros.
QRegularExpression filterPositiveWholeNumber();
// A non-negative amount: optional plus sign, digits with an optional point and decimals, or a point and digits.
QRegularExpression filterPositiveWholeAndDecimalNumbers();
// 1 to 99.
QRegularExpression filterSingleORTwoDigitPositiveWholeNumber();
// Digits only, at least one.
QRegularExpression filterDigitInEntireString();
// Contains a digit.
QRegularExpression filterOnlySingleDigits();
// Empty, a lone plus sign, or digits with an optional leading plus sign.
QRegularExpression acceptDigitWithPlusSignInFront();
// An e-mail address whose last label has 2 to 7 letters.
QRegularExpression validEmail();
// A run of two or more white-space characters.
QRegularExpression filterMorethanOneWhiteSpaces();
// One character that is neither an ASCII letter nor a digit.
QRegularExpression filterAlphabetsAndNumbers();

// An allow-filter: keeps, of `text`, only the stretches that match `pattern`, in order, and drops the rest. With an
// anchored pattern a text that does not match as a whole becomes empty.
QString allowFilter(const QRegularExpression &pattern, const QString &text);

// The character class that stands for one white-space character in these patterns, for building related ones.
QString whiteSpaceClass();

} // namespace pos::regx
