/*
 * Places widgets row by row as equal squares and fixes the canvas's size to hold them.
 */
#include "widget/grid/square_cells.h"

#include <QWidget>

#include <algorithm>

namespace pos {

void layoutSquareCells(const QList<QWidget *> &cells, QWidget *canvas, int width, int columns)
{
    constexpr int kSpacing = 8;
    const int cols = std::max(1, columns);
    // The gaps include both outer edges: width 400 in 2 columns gives (400 - 24) / 2 = 188.
    const int side = std::max(1, (width - kSpacing * (cols + 1)) / cols);
    int index = 0;
    for (QWidget *cell : cells) {
        cell->setGeometry(kSpacing + (index % cols) * (side + kSpacing), kSpacing + (index / cols) * (side + kSpacing),
                          side, side);
        cell->show();
        ++index;
    }
    // Rounded up: 7 cells in 6 columns take 2 rows.
    const int rows = (index + cols - 1) / cols;
    canvas->setFixedSize(width, kSpacing + rows * (side + kSpacing));
}

} // namespace pos
