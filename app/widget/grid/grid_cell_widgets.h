#pragma once

// The controls a grid row shows in its widget cells: a control in the cell's padding, and a state chip (a coloured
// pill of white text).

#include <QColor>
#include <QString>

class QWidget;

namespace pos {

// `control` in a cell of `parent`, with the cells' padding; the cell takes it.
QWidget *inGridCell(QWidget *control, QWidget *parent);
// A chip reading `text` in white on `colour` ("statusChip").
QWidget *statusChipCell(const QString &text, const QColor &colour, QWidget *parent);

} // namespace pos
