/*
 * Rewrites or refuses a text field's edit on each change. applyFormatters passes the new value
 * through a list of formatters, while the old value stays the same for all of them and is what a
 * refusal returns. The date formatter strips the text to digits and rebuilds it through dateText;
 * the others regroup, filter, cut or accept the text as it stands. Formatters keep only their
 * settings between calls, so a result depends on the two values given and, for dates, the current
 * year.
 */
#include "util/input_formatters.h"

#include "util/clock.h"
#include "util/regx.h"

#include <QDate>
#include <QDateTime>
#include <QLoggingCategory>

#include <algorithm>

namespace pos {

Q_LOGGING_CATEGORY(lcInputFormatter, "pos.util.inputformatter")

namespace {

bool inRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

// Whether some year has this day in this month. A month of just "0" is still being typed: any day 1..31 will do.
bool dayFitsMonth(QStringView day, QStringView month)
{
    // Text that is not a number converts to 0, which the range checks below refuse.
    const int dd = day.toInt();
    if (month == u"0")
        return inRange(dd, 1, 31);
    // A lone "1" counts as January, whose 31 days also leave room for it to become 10, 11 or 12. A
    // lone "4" after day 31 is refused at once.
    const int mm = month.toInt();
    if (!inRange(mm, 1, 12))
        return false;
    // 2000 is a leap year, so February allows the 29th here; the year, once known, decides.
    return inRange(dd, 1, QDate(2000, mm, 1).daysInMonth());
}

// Lays the digits out by their count: up to two are a day, up to four a day and month, and from
// five on a year follows. Returning old refuses the keystroke.
QString dateText(const QString &digits, const QString &old, int currentYear)
{
    const qsizetype n = digits.size();
    // No digits clears the field instead of refusing, so the user can delete everything.
    if (n == 0)
        return QString();

    const QString day = digits.left(2);
    if (n <= 2) {
        // A leading zero is kept as typed, "0" or "07", but "00" can never be a day.
        if (digits.startsWith(QLatin1Char('0')))
            return digits == u"00" ? old : digits;
        // "31" stays, while "45" becomes "05".
        const int dd = digits.toInt();
        if (inRange(dd, 1, 31))
            return digits;
        // Above 31: the first digit cannot start a day, so it becomes 0 and the second digit.
        return QStringLiteral("0") + digits.mid(1, 1);
    }

    const QChar slash = QLatin1Char('/');
    if (n <= 4) {
        const QString month = digits.mid(2);
        QString result;
        if (month.startsWith(QLatin1Char('0'))) {
            if (n == 4 && month == u"00")
                return old;
            // The day has not been range-checked on this path; dayFitsMonth below does it, so
            // "4507" is refused.
            result = day + slash + month;
        } else {
            const int dd = day.toInt();
            const int mm = month.toInt();
            // A month above 12 is repaired like the day: "1513" becomes "15/03". "1520" would give
            // "15/00", which the check below refuses.
            if (inRange(dd, 1, 31) && inRange(mm, 1, 12))
                result = day + slash + month;
            else if (inRange(dd, 1, 31) && mm > 12)
                result = day + QStringLiteral("/0") + digits.mid(3);
            else
                return old;
        }
        // A day the month never has (31/04, 30/02) cannot become a date.
        const qsizetype cut = result.indexOf(slash);
        return dayFitsMonth(QStringView(result).left(cut), QStringView(result).mid(cut + 1)) ? result : old;
    }

    const QString month = digits.mid(2, 2);
    const QString yearDigits = digits.mid(4, 4); // digits after the eighth are dropped
    const int dd = day.toInt();
    const int mm = month.toInt();
    const int year = yearDigits.toInt();
    qCDebug(lcInputFormatter).noquote() << QString::number(dd) + QStringLiteral(":day");
    qCDebug(lcInputFormatter).noquote() << QString::number(mm) + QStringLiteral(":month");
    qCDebug(lcInputFormatter).noquote() << QString::number(year) + QStringLiteral(":year");

    const QString dayMonth = day + slash + month + slash;
    QString result;
    // Tells the last check whether the result holds a year. With 29/02/1899 the year is dropped
    // and "29/02/" stays, so the missing leap day must not refuse it.
    bool yearKept = false;
    // A year still being typed passes as a small number: "2", "20" and "202" all lie within 1 to
    // currentYear.
    if (inRange(dd, 1, 31) && inRange(mm, 1, 12) && inRange(year, 1, currentYear)) {
        // A complete year before 1900 is taken out again, leaving the day and month for another
        // try.
        if (inRange(year, 1000, 1899)) {
            result = dayMonth;
        } else {
            result = dayMonth + yearDigits;
            yearKept = true;
        }
    } else if (dd <= 31 && mm <= 12) {
        // The year is 0 or past the current one: only its digits go, and the day and month stay.
        result = dayMonth;
    } else {
        return old;
    }
    // Also refuses a zero day or month, which the branch above lets through.
    if (!dayFitsMonth(day, month))
        return old;
    // With the whole year typed the date must exist: 29/02 only in a leap year.
    if (yearKept && yearDigits.size() == 4 && !QDate(year, mm, dd).isValid())
        return old;
    return result;
}

} // namespace

TextInputFormatter::~TextInputFormatter() = default;

TextEditingValue applyFormatters(const TextInputFormatterList &formatters, const TextEditingValue &oldValue,
                                 const TextEditingValue &newValue)
{
    TextEditingValue value = newValue;
    // A later formatter that refuses returns oldValue and so discards what the earlier ones made
    // of the edit. Null entries are skipped, and an empty list keeps newValue.
    for (const auto &formatter : formatters) {
        if (formatter)
            value = formatter->formatEditUpdate(oldValue, value);
    }
    return value;
}

// The function is called on every edit rather than once here, so a form left open over New Year
// accepts the new year.
DateInputFormatterDDMMYYYY::DateInputFormatterDDMMYYYY(std::function<int()> currentYear)
    : m_currentYear(currentYear ? std::move(currentYear)
                                : [] { return QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).date().year(); })
{
}

TextEditingValue DateInputFormatterDDMMYYYY::formatEditUpdate(const TextEditingValue &oldValue,
                                                              const TextEditingValue &newValue) const
{
    QString digits;
    digits.reserve(newValue.text.size());
    // Drops the slashes put in by the last edit, so "15/03/2" is read again as 15032. Only ASCII
    // digits count; those of other scripts are dropped.
    for (const QChar c : newValue.text) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    qCDebug(lcInputFormatter).noquote() << QStringLiteral("input Text: ") + digits;
    qCDebug(lcInputFormatter).noquote() << QStringLiteral("oldValue: ") + oldValue.text;
    // A refused edit keeps the old text but not its selection: the cursor still goes to the end.
    return TextEditingValue::withCursorAtEnd(dateText(digits, oldValue.text, m_currentYear()));
}

TextEditingValue SortCodeFormatter::formatEditUpdate(const TextEditingValue &, const TextEditingValue &newValue) const
{
    // With the selection at the very start, as in an emptied field, the text passes through
    // ungrouped.
    if (newValue.selectionStart == 0)
        return newValue;
    const QString &text = newValue.text;
    QString result;
    result.reserve(text.size() + text.size() / 2);
    // Every character counts towards a pair, so the text must arrive without hyphens, for instance
    // from a filter earlier in the list.
    for (qsizetype i = 0; i < text.size(); ++i) {
        result += text.at(i);
        // No hyphen follows the last character: "1234" gives "12-34" and "123" gives "12-3".
        if ((i + 1) % 2 == 0 && i + 1 != text.size())
            result += QLatin1Char('-');
    }
    return TextEditingValue::withCursorAtEnd(result);
}

TextEditingValue MobileNumberFormatter::formatEditUpdate(const TextEditingValue &oldValue,
                                                         const TextEditingValue &newValue) const
{
    // Static, so the pattern is built once and shared by all instances.
    static const QRegularExpression kAccepted = regx::acceptDigitWithPlusSignInFront();
    return kAccepted.match(newValue.text).hasMatch() ? newValue : oldValue;
}

TextEditingValue UpperCaseTextFormatter::formatEditUpdate(const TextEditingValue &,
                                                          const TextEditingValue &newValue) const
{
    return {newValue.text.toUpper(), newValue.selectionStart, newValue.selectionEnd};
}

TextEditingValue AllowFilterFormatter::formatEditUpdate(const TextEditingValue &,
                                                        const TextEditingValue &newValue) const
{
    // A selection end moves left by the characters dropped before it.
    const auto keptBefore = [](const QList<std::pair<qsizetype, qsizetype>> &kept, qsizetype position) {
        // Clamping makes a stretch before the position count in full, one after it count 0, and
        // one around it count up to the position. If "a12b3" keeps its digits, the stretches are
        // 1-3 and 4-5, and position 4 moves to 2.
        qsizetype count = 0;
        for (const auto &[start, end] : kept)
            count += std::clamp(position, start, end) - start;
        return count;
    };
    QList<std::pair<qsizetype, qsizetype>> kept;
    QString text;
    QRegularExpressionMatchIterator it = pattern().globalMatch(newValue.text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        kept.append({match.capturedStart(), match.capturedEnd()});
        text += match.captured(0);
    }
    return {text, keptBefore(kept, newValue.selectionStart), keptBefore(kept, newValue.selectionEnd)};
}

TextEditingValue WholeMatchFormatter::formatEditUpdate(const TextEditingValue &oldValue,
                                                       const TextEditingValue &newValue) const
{
    // Accepted without asking the pattern, which may need at least one character; otherwise the
    // field could not be cleared.
    if (newValue.text.isEmpty())
        return newValue;
    const QRegularExpressionMatch match = pattern().match(newValue.text);
    // The search may match anywhere, so start and length are compared to cover the whole text. The
    // first match found decides: a|ab finds "a" in "ab", and the edit is refused.
    if (match.hasMatch() && match.capturedStart() == 0 && match.capturedLength() == newValue.text.size())
        return newValue;
    return oldValue;
}

TextEditingValue LeadingMatchFormatter::formatEditUpdate(const TextEditingValue &oldValue,
                                                         const TextEditingValue &newValue) const
{
    if (newValue.text.isEmpty())
        return newValue;
    // The match must begin at offset 0. Without the anchor, digits found in "x12" would have
    // length 2 and the cut below would keep "x1".
    const QRegularExpressionMatch match = pattern().match(newValue.text, 0, QRegularExpression::NormalMatch,
                                                          QRegularExpression::AnchorAtOffsetMatchOption);
    // A pattern of optional parts can match nothing at all, which counts as no match.
    if (!match.hasMatch() || match.capturedLength() == 0)
        return oldValue;
    const QString kept = newValue.text.left(match.capturedLength());
    TextEditingValue value;
    value.text = kept;
    // A position beyond the cut moves to the end of the kept text.
    value.selectionStart = std::min(newValue.selectionStart, kept.size());
    value.selectionEnd = std::min(newValue.selectionEnd, kept.size());
    return value;
}

// A negative limit becomes 0, which admits only empty text.
LengthLimitingFormatter::LengthLimitingFormatter(qsizetype maxLength)
    : m_maxLength(std::max<qsizetype>(maxLength, 0))
{
}

TextEditingValue LengthLimitingFormatter::formatEditUpdate(const TextEditingValue &oldValue,
                                                           const TextEditingValue &newValue) const
{
    if (newValue.text.size() <= m_maxLength)
        return newValue;
    // Cutting here would push out the last character when typing in the middle of a full field.
    // With a selection, the edit replaces text, so it goes on to the cut.
    if (oldValue.text.size() == m_maxLength && oldValue.selectionStart == oldValue.selectionEnd)
        return oldValue;
    const QString text = newValue.text.left(m_maxLength);
    return {text, std::min(newValue.selectionStart, text.size()), std::min(newValue.selectionEnd, text.size())};
}

} // namespace pos
