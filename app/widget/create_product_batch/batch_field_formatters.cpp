/*
 * Two rules that decide what an edit leaves in a field: one takes or refuses the new text as a
 * whole, the other cuts it to its matching start. Both let an empty text through, so a field can
 * be cleared.
 */
#include "widget/create_product_batch/batch_field_formatters.h"

#include <algorithm>

namespace pos {

WholeMatchFormatter::WholeMatchFormatter(QRegularExpression pattern)
    : m_pattern(std::move(pattern))
{
}

TextEditingValue WholeMatchFormatter::formatEditUpdate(const TextEditingValue &oldValue,
                                                       const TextEditingValue &newValue) const
{
    if (newValue.text.isEmpty())
        return newValue;
    const QRegularExpressionMatch match = m_pattern.match(newValue.text);
    // A pattern may match only a part: [0-9]+ on 12a captures 2 of 3 characters, so the edit is
    // refused.
    if (match.hasMatch() && match.capturedStart() == 0 && match.capturedLength() == newValue.text.size())
        return newValue;
    return oldValue;
}

LeadingMatchFormatter::LeadingMatchFormatter(QRegularExpression pattern)
    : m_pattern(std::move(pattern))
{
}

TextEditingValue LeadingMatchFormatter::formatEditUpdate(const TextEditingValue &oldValue,
                                                         const TextEditingValue &newValue) const
{
    if (newValue.text.isEmpty())
        return newValue;
    const QRegularExpressionMatch match = m_pattern.match(newValue.text, 0, QRegularExpression::NormalMatch,
                                                          QRegularExpression::AnchorAtOffsetMatchOption);
    // A pattern made of optional parts can match nothing at all; that counts as a refusal, or the
    // edit would empty the field.
    if (!match.hasMatch() || match.capturedLength() == 0)
        return oldValue;
    const QString kept = newValue.text.left(match.capturedLength());
    TextEditingValue value;
    value.text = kept;
    // The caret must stay inside the shortened text: after 12.345 is cut to 12.34 a caret at 6
    // moves to 5.
    value.selectionStart = std::min(newValue.selectionStart, kept.size());
    value.selectionEnd = std::min(newValue.selectionEnd, kept.size());
    return value;
}

} // namespace pos
