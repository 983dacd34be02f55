#pragma once

// The square cells of the tile grids: `cells` in `columns` columns across a canvas `width` wide, 8 logical pixels
// apart and around, shown; the canvas sized to hold them.

#include <QList>

class QWidget;

namespace pos {

void layoutSquareCells(const QList<QWidget *> &cells, QWidget *canvas, int width, int columns);

} // namespace pos
