#pragma once

// The input rules of the batch dialogs' number fields.

#include "util/input_formatters.h"

#include <QRegularExpression>

namespace pos {

// Takes an edit only when the whole new text matches (or it is empty); otherwise the field keeps its text.
class WholeMatchFormatter : public TextInputFormatter
{
public:
    explicit WholeMatchFormatter(QRegularExpression pattern);
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;

private:
    QRegularExpression m_pattern;
};

// Keeps the leading part of the new text that matches (12.345 against two decimals keeps 12.34); a text with no
// such part is refused and the field keeps its text.
class LeadingMatchFormatter : public TextInputFormatter
{
public:
    explicit LeadingMatchFormatter(QRegularExpression pattern);
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;

private:
    QRegularExpression m_pattern;
};

} // namespace pos
