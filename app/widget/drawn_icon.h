#pragma once

// Line icons drawn in code at any size: one engine for every drawn icon set, each set giving only its drawings.

#include <QColor>
#include <QIcon>

#include <functional>

class QPainter;

namespace pos {

// How the 24 by 24 design box meets the rectangle an icon is painted into.
enum class DesignBoxFit {
    // The largest square, centred on the rectangle's centre pixel.
    centredSquare,
    // The whole rectangle, from its top-left corner.
    stretched,
};

// Draws one icon in design-box units. The pen is set (`color`, width 2, round caps and joins) and there is no brush.
using IconDrawing = std::function<void(QPainter *painter, const QColor &color)>;

// The icon `draw` paints in `color`; disabled icons are faded.
QIcon drawnIcon(IconDrawing draw, const QColor &color, DesignBoxFit fit);

} // namespace pos
