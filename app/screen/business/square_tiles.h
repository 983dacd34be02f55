#pragma once

// The business screens' square cells: `tiles` (and after them `extra`, when given) in `columns` columns across a
// canvas `width` wide, the canvas sized to hold them.

#include <QList>

class QWidget;

namespace pos {

void layoutSquareTiles(const QList<QWidget *> &tiles, QWidget *extra, QWidget *canvas, int width, int columns);

} // namespace pos
