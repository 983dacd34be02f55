/*
 * Draws the tile icons as strokes on a small grid, with coordinates from 2 to 21. tileIcon wraps
 * the chosen drawing in a callback for drawnIcon, which receives the colour. The drawing functions
 * set no pen or brush and work with the painter as they get it.
 */
#include "widget/tiles/tile_icons.h"

#include "widget/drawn_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace pos {

namespace {

// The base of both cart icons. The basket's floor is at y 15, and the callers draw their sign
// between 5 and 11, clear of it.
void drawTileCart(QPainter *painter)
{
    QPainterPath basket;
    basket.moveTo(2, 3);
    basket.lineTo(5, 3);
    basket.lineTo(7.5, 15);
    basket.lineTo(19, 15);
    basket.lineTo(21, 6);
    painter->drawPath(basket);
    painter->drawEllipse(QPointF(9, 19.5), 1.5, 1.5);
    painter->drawEllipse(QPointF(17, 19.5), 1.5, 1.5);
}

// The base of both bin icons. The body narrows from 12 units at the rim (6 to 18) to 10 at the
// floor (7 to 17), so marks added by the callers must stay inside that.
void drawBin(QPainter *painter)
{
    painter->drawLine(QPointF(4, 6), QPointF(20, 6));
    painter->drawPolyline(QPolygonF{QPointF(9, 6), QPointF(9, 3), QPointF(15, 3), QPointF(15, 6)});
    painter->drawPolyline(QPolygonF{QPointF(6, 6), QPointF(7, 21), QPointF(17, 21), QPointF(18, 6)});
}

void drawTileIcon(TileIcon icon, QPainter *painter)
{
    // With no default case, a new TileIcon value draws nothing until it gets a case here.
    switch (icon) {
    case TileIcon::addShoppingCart:
        drawTileCart(painter);
        painter->drawLine(QPointF(13, 5), QPointF(13, 11));
        painter->drawLine(QPointF(10, 8), QPointF(16, 8));
        break;
    case TileIcon::cartCheckout:
        drawTileCart(painter);
        painter->drawLine(QPointF(9, 8), QPointF(16, 8));
        painter->drawPolyline(QPolygonF{QPointF(13, 5), QPointF(16, 8), QPointF(13, 11)});
        break;
    case TileIcon::deleteOutline:
        drawBin(painter);
        painter->drawLine(QPointF(10, 11), QPointF(10, 17));
        painter->drawLine(QPointF(14, 11), QPointF(14, 17));
        break;
    case TileIcon::deleteForever:
        drawBin(painter);
        painter->drawLine(QPointF(9.5, 11), QPointF(14.5, 16));
        painter->drawLine(QPointF(14.5, 11), QPointF(9.5, 16));
        break;
    case TileIcon::brokenImage:
        painter->drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
        painter->drawPolyline(
            QPolygonF{QPointF(5, 17), QPointF(10, 11), QPointF(13, 14), QPointF(15, 12), QPointF(19, 16)});
        painter->drawLine(QPointF(4, 20), QPointF(20, 4));
        break;
    }
}

} // namespace

QIcon tileIcon(TileIcon icon, const QColor &color)
{
    // `icon` is captured by value, so the callback does not depend on this call's locals if it
    // runs later. It ignores its own colour argument.
    return drawnIcon([icon](QPainter *painter, const QColor &) { drawTileIcon(icon, painter); }, color,
                     DesignBoxFit::stretched);
}

} // namespace pos
