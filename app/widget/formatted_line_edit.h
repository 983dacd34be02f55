#pragma once

// Lets a QLineEdit use text-input formatters while the user types.

#include "util/input_formatters.h"

#include <memory>

class QLineEdit;

namespace pos {

// Runs the formatters, in order, on every edit the user makes in `edit` (typing, deleting, pasting) and puts the
// text and the cursor or selection where they say. The old value they see is the text the field last kept, including
// text set by code. Installing again replaces the earlier formatters; the binding lives as long as the line edit.
void installFormatters(QLineEdit *edit, TextInputFormatterList formatters);
void installFormatter(QLineEdit *edit, std::shared_ptr<TextInputFormatter> formatter);

} // namespace pos
