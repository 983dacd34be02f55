/*
 * Places widgets row by row by setting their geometry directly, then fixes the canvas size to the
 * rows used.
 */
#include "screen/business/square_tiles.h"

#include <QWidget>

#include <algorithm>

namespace pos {

void layoutSquareTiles(const QList<QWidget *> &tiles, QWidget *extra, QWidget *canvas, int width, int columns)
{
    constexpr int kSpacing = 8;
    const int cols = std::max(1, columns);
    // One more gap than columns: width 440 in 4 columns gives (440 - 8 * 5) / 4 = 100.
    const int cell = std::max(1, (width - kSpacing * (cols + 1)) / cols);
    int index = 0;
    auto place = [&](QWidget *widget) {
        widget->setGeometry(kSpacing + (index % cols) * (cell + kSpacing),
                            kSpacing + (index / cols) * (cell + kSpacing), cell, cell);
        widget->show();
        ++index;
    };
    for (QWidget *tile : tiles)
        place(tile);
    if (extra)
        place(extra);
    // Rounds up: 5 tiles in 4 columns need 2 rows.
    const int rows = (index + cols - 1) / cols;
    canvas->setFixedSize(width, kSpacing + rows * (cell + kSpacing));
}

} // namespace pos
