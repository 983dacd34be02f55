#pragma once

// The texts and colours the stock-take grids share: counts with their unit word, and the standard swatch colours
// the statuses are drawn in.

#include <QColor>
#include <QString>

class QWidget;

namespace pos::reconciliation {

inline const QColor kRed{0xFFF44336u};
inline const QColor kGreen{0xFF4CAF50u};
inline const QColor kOrange{0xFFFF9800u};
inline const QColor kPink{0xFFE91E63u};
inline const QColor kCyan{0xFF00BCD4u};
inline const QColor kBlue{0xFF2196F3u};

// "0 Unit", "1 Unit", "2 Units".
QString quantityText(int count);

// A dialog titled "Notes" with `text` and one "Close" button, over `over`; a tap outside closes it too.
void openNotesDialog(QWidget *over, const QString &text);

} // namespace pos::reconciliation
