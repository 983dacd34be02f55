#include "util/regx.h"

namespace pos::regx {

namespace {

// The blanks that \s stands for in the patterns' own dialect (ASCII controls, the Unicode space separators, the
// line and paragraph separators and the byte-order mark); PCRE's \s alone is ASCII only.
#define POS_BLANK R"([\t\n\x{0B}\f\r \x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000}\x{FEFF}])"
// \w of the patterns' dialect: ASCII letters, digits and the underscore, whatever options a caller adds.
#define POS_WORD "A-Za-z0-9_"

QRegularExpression make(const char *pattern)
{
    return QRegularExpression(QString::fromLatin1(pattern));
}

} // namespace

QRegularExpression filterPositiveWholeNumber()
{
    return make(R"(^[1-9]+[0-9]*\z)");
}

QRegularExpression filterPositiveWholeAndDecimalNumbers()
{
    return make(R"(^[+]?([0-9]+(?:[.][0-9]*)?|\.[0-9]+)\z)");
}

QRegularExpression filterSingleORTwoDigitPositiveWholeNumber()
{
    return make(R"(^[1-9][0-9]?\z)");
}

QRegularExpression filterDigitInEntireString()
{
    return make(R"(^[0-9]+\z)");
}

QRegularExpression filterOnlySingleDigits()
{
    return make("[0-9]");
}

QRegularExpression acceptDigitWithPlusSignInFront()
{
    return make(R"(^(\+|\+[0-9]+|[0-9]+)?\z)");
}

QRegularExpression validEmail()
{
    return make(R"(^[)" POS_WORD R"(-]+(\.[)" POS_WORD R"(-]+)*@([)" POS_WORD R"(-]+\.)+[a-zA-Z]{2,7}\z)");
}

QRegularExpression filterMorethanOneWhiteSpaces()
{
    return make(POS_BLANK "{2,}");
}

QRegularExpression filterAlphabetsAndNumbers()
{
    return make("[^A-Za-z0-9]");
}

QString allowFilter(const QRegularExpression &pattern, const QString &text)
{
    QString kept;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext())
        kept += it.next().captured(0);
    return kept;
}

QString whiteSpaceClass()
{
    return QString::fromLatin1(POS_BLANK);
}

#undef POS_BLANK
#undef POS_WORD

} // namespace pos::regx
