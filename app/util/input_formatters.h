#pragma once

// Formatters that rewrite a field's text while the user types. A
// formatter receives the field's old value and the value after the edit and returns the value the field keeps; it
// is a pure function of them (the date formatter also reads the current year).

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pos {

// A field's text with its selection; a collapsed selection (start == end) is the cursor.
struct TextEditingValue
{
    QString text;
    qsizetype selectionStart = 0;
    qsizetype selectionEnd = 0;

    static TextEditingValue withCursorAtEnd(const QString &text) { return {text, text.size(), text.size()}; }

    bool operator==(const TextEditingValue &) const = default;
};

class TextInputFormatter
{
public:
    virtual ~TextInputFormatter();
    virtual TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                              const TextEditingValue &newValue) const = 0;
};

using TextInputFormatterList = QList<std::shared_ptr<TextInputFormatter>>;

// Runs the formatters in order, each on what the one before kept, all against the same old value.
TextEditingValue applyFormatters(const TextInputFormatterList &formatters, const TextEditingValue &oldValue,
                                 const TextEditingValue &newValue);

// Builds a day/month/year date from the digits typed and refuses a keystroke (keeps the old value) that cannot lead
// to a real date. The cursor goes to the end.
class DateInputFormatterDDMMYYYY : public TextInputFormatter
{
public:
    // currentYear gives today's year (the latest year accepted); by default the clock's (util/clock.h).
    explicit DateInputFormatterDDMMYYYY(std::function<int()> currentYear = {});

    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;

private:
    std::function<int()> m_currentYear;
};

// A hyphen after every second character: 123456 becomes 12-34-56. The cursor goes to the end.
class SortCodeFormatter : public TextInputFormatter
{
public:
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;
};

// Keeps the new value when it is empty, a lone plus sign or digits with an optional leading plus sign; otherwise
// keeps the old value.
class MobileNumberFormatter : public TextInputFormatter
{
public:
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;
};

// The new text in upper case, selection unchanged.
class UpperCaseTextFormatter : public TextInputFormatter
{
public:
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;
};

// A formatter ruled by one pattern.
class PatternFormatter : public TextInputFormatter
{
protected:
    explicit PatternFormatter(QRegularExpression pattern)
        : m_pattern(std::move(pattern))
    {
    }
    const QRegularExpression &pattern() const { return m_pattern; }

private:
    QRegularExpression m_pattern;
};

// An allow-filter as a formatter: keeps only the stretches of the new text that match the pattern; the selection
// moves with the characters kept.
class AllowFilterFormatter : public PatternFormatter
{
public:
    explicit AllowFilterFormatter(QRegularExpression pattern)
        : PatternFormatter(std::move(pattern))
    {
    }

    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;
};

// Takes an edit only when the whole new text matches (or it is empty); otherwise the field keeps its text.
class WholeMatchFormatter : public PatternFormatter
{
public:
    explicit WholeMatchFormatter(QRegularExpression pattern)
        : PatternFormatter(std::move(pattern))
    {
    }

    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;
};

// Keeps the leading part of the new text that matches (12.345 against two decimals keeps 12.34); a text with no
// such part is refused and the field keeps its text.
class LeadingMatchFormatter : public PatternFormatter
{
public:
    explicit LeadingMatchFormatter(QRegularExpression pattern)
        : PatternFormatter(std::move(pattern))
    {
    }

    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;
};

// At most maxLength characters: typing into a full field with no selection keeps the old value, anything longer
// (a paste) is cut.
class LengthLimitingFormatter : public TextInputFormatter
{
public:
    explicit LengthLimitingFormatter(qsizetype maxLength);

    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;

private:
    qsizetype m_maxLength;
};

} // namespace pos
