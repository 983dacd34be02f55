#pragma once

// The search box of the report bars: one line, 40 high, a search icon at its end and no hint, a fifth of the width
// of the window it is shown in (at least `minimumWidth`), following that window as it is resized.

#include <QString>

class QLineEdit;
class QWidget;

namespace pos {

QLineEdit *reportSearchField(const QString &objectName, QWidget *parent = nullptr, int minimumWidth = 160);

} // namespace pos
