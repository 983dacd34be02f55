/*
 * Reshapes text for display and turns doubles into text or whole numbers. The case helpers share
 * an ASCII-only character classifier, while the capitalizing ones rely on Qt's Unicode case
 * mapping. Number text is built in layers: toCleanString trims what shortestDoubleText writes, and
 * wholeNumberText prints what wholePart cuts. The functions keep no state between calls except
 * constant compiled patterns, and they work on copies, leaving the caller's text unchanged.
 */
#include "util/string_extensions.h"

#include "util/enum/enums.h"
#include "util/regx.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pos {

namespace {

// Capitals after the first character are lost: "McDonald" becomes "Mcdonald".
QString upperFirstLowerRest(const QString &text)
{
    return text.left(1).toUpper() + text.mid(1).toLower();
}

CamelCaseType camelCaseTypeOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return CamelCaseType::digit;
    if (u >= u'A' && u <= u'Z')
        return CamelCaseType::upper;
    if (u >= u'a' && u <= u'z')
        return CamelCaseType::lower;
    return CamelCaseType::other;
}

bool isAsciiLetterOrDigit(QChar c)
{
    return camelCaseTypeOf(c) != CamelCaseType::other;
}

} // namespace

QString titleCaseChar(const QString &text)
{
    if (text.isEmpty())
        return text;
    // Splitting keeps empty parts, so runs of spaces come back unchanged from the join.
    QStringList words = text.split(QLatin1Char(' '));
    for (QString &word : words) {
        if (!word.isEmpty())
            word = upperFirstLowerRest(word);
    }
    return words.join(QLatin1Char(' '));
}

QString capitalizeFirstChar(const QString &text)
{
    if (text.isEmpty())
        return text;
    return upperFirstLowerRest(text);
}

// Every capital gets its own space, so "orderId" gives "Order Id" but "orderID" gives "Order I D";
// separateCamelCase keeps such runs together.
QString convertCamelOrPascalToTitleCase(const QString &text)
{
    static const QRegularExpression kCapital(QStringLiteral("([A-Z])"));
    static const QRegularExpression kLeadingBlank(QLatin1Char('^') + regx::whiteSpaceClass());
    QString result = text;
    result.replace(kCapital, QStringLiteral(" \\1"));
    // A Pascal-case name now starts with the space put before its first capital.
    result.remove(kLeadingBlank);
    if (!result.isEmpty() && result.at(0) >= u'a' && result.at(0) <= u'z')
        result[0] = result.at(0).toUpper();
    return result;
}

QString separateCamelCase(const QString &text)
{
    if (text.isEmpty())
        return text;
    QStringList parts;
    QString current;
    CamelCaseType previous = CamelCaseType::other;
    for (const QChar c : text) {
        const CamelCaseType type = camelCaseTypeOf(c);
        // Only a lower-case letter followed directly by a capital starts a new part: "orderID"
        // gives "order ID", while "item2Go" stays whole because a digit precedes the G.
        if (!current.isEmpty() && previous == CamelCaseType::lower && type == CamelCaseType::upper) {
            parts.append(current);
            current.clear();
        }
        current += c;
        previous = type;
    }
    parts.append(current);
    return parts.join(QLatin1Char(' '));
}

QString replaceMorethan1WhiteSpacesWithWhiteSpace(const QString &text)
{
    // Only runs of two or more blanks match, so a single tab or line break stays as it is.
    QString result = text;
    return result.replace(regx::filterMorethanOneWhiteSpaces(), QStringLiteral(" "));
}

QString replaceSpecialCharactersWithWhiteSpace(const QString &text)
{
    // Character by character (UTF-16 units), so a character outside the basic plane becomes two spaces, as the
    // pattern's own dialect counts it; the receipts collapse the spaces afterwards anyway.
    QString result = text;
    for (QChar &c : result) {
        if (!isAsciiLetterOrDigit(c))
            c = QLatin1Char(' ');
    }
    return result;
}

QString replacePlaceholders(const QString &text, const PlaceholderValues &values)
{
    QString result = text;
    // The key must stand between the braces exactly, without spaces; placeholders with no entry in
    // values stay in the text.
    for (const auto &[key, value] : values)
        result.replace(QStringLiteral("{{") + key + QStringLiteral("}}"), value);
    return result;
}

QString lastChars(const QString &text, qint64 n)
{
    // A negative n counts like its positive: -3 on "abcdef" gives "def". A text shorter than the
    // count is returned whole.
    const qint64 count = n < 0 ? -n : n;
    if (text.size() < count)
        return text;
    return text.right(count);
}

QString substringRange(const QString &text, qint64 start, qint64 end)
{
    const qint64 length = text.size();
    // Clamping lets out-of-range positions through: -2 to 3 on "abcdef" gives "abc". The end is
    // exclusive, and a reversed range gives an empty string.
    const qint64 from = std::clamp<qint64>(start, 0, length);
    const qint64 to = std::clamp<qint64>(end, 0, length);
    if (from >= length || from >= to)
        return QString();
    return text.mid(from, to - from);
}

QString toCleanString(double value)
{
    // Matches only when nothing but one or two zeros follows the point: 12.0 becomes "12", while
    // 12.5 and 12.05 stay.
    static const QRegularExpression kNeedlessDecimals(QStringLiteral(R"(\.0{1,2}\z)"));
    QString text = shortestDoubleText(value);
    const QRegularExpressionMatch match = kNeedlessDecimals.match(text);
    if (match.hasMatch())
        text.remove(match.capturedStart(), match.capturedLength());
    return text;
}

QString shortestDoubleText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    const double magnitude = std::fabs(value);
    // Zero is excluded because it lies below 1e-6 and would otherwise be written with an exponent.
    if (magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21)) {
        // Qt writes at least two exponent digits ("1e-07"); the usual form has none to spare ("1e-7").
        QString text = QString::number(value, 'e', QLocale::FloatingPointShortest);
        static const QRegularExpression kExponent(QStringLiteral("e([+-])0*([0-9])"));
        text.replace(kExponent, QStringLiteral("e\\1\\2"));
        return text;
    }
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // The shortest form of a whole number has no point, so 12 becomes "12.0" here; toCleanString
    // removes that ending again.
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

// Cuts toward zero, so -2.7 gives -2. NaN and values beyond the range are handled before the cast,
// whose result C++ leaves undefined for them.
qint64 wholePart(double value)
{
    if (std::isnan(value))
        return 0;
    const double cut = std::trunc(value);
    // 2^63 itself is not a qint64; the double below it is.
    if (cut >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (cut <= double(std::numeric_limits<qint64>::min()))
        return std::numeric_limits<qint64>::min();
    return qint64(cut);
}

QString wholeNumberText(double value)
{
    return QString::number(wholePart(value));
}

} // namespace pos
