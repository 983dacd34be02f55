/*
 * Paints the line icons of the cart's buttons and steppers from coordinates instead of image
 * files. cartActionIcon() wraps the chosen icon and its colour in a drawing function for
 * drawnIcon(), and draw() then picks the strokes in a switch. The shapes share one design grid,
 * with points between 2 and 22 on both axes. Strokes rely on the pen the painter arrives with,
 * except where a case sets its own, and a brush is set only around small solid details.
 */
#include "widget/cart_action_buttons/cart_action_icons.h"

#include "widget/drawn_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace pos {

namespace {

// Traces the cart in one open stroke: handle, stem, floor, sloping front, then back along the rim.
// The rim stops at x 6, just beside the stem, which at y 6.5 has reached about x 5.7, so the
// basket looks closed.
void drawCart(QPainter *painter, const QColor &color)
{
    QPainterPath basket;
    basket.moveTo(2, 3);
    basket.lineTo(5, 3);
    basket.lineTo(7.5, 15);
    basket.lineTo(19, 15);
    basket.lineTo(21, 6.5);
    basket.lineTo(6, 6.5);
    painter->drawPath(basket);
    painter->setBrush(color);
    painter->drawEllipse(QPointF(9, 19.5), 1.4, 1.4);
    painter->drawEllipse(QPointF(17.5, 19.5), 1.4, 1.4);
    // Only the wheels are solid; without this reset, closed shapes drawn afterwards would be
    // filled too.
    painter->setBrush(Qt::NoBrush);
}

// The switch has no default, so a new enumerator needs its own case here or its icon stays blank.
// Pen changes made in a case are not undone, so they must come after the strokes that want the
// incoming pen.
void draw(CartActionIcon icon, QPainter *painter, const QColor &color)
{
    switch (icon) {
    case CartActionIcon::checkoutCart:
        drawCart(painter, color);
        painter->drawLine(QPointF(9.5, 10.75), QPointF(16.5, 10.75));
        painter->drawPolyline(QPolygonF{QPointF(14, 8.5), QPointF(16.5, 10.75), QPointF(14, 13)});
        break;
    case CartActionIcon::cart:
        drawCart(painter, color);
        break;
    case CartActionIcon::discount: {
        QPainterPath tag;
        tag.moveTo(3, 12);
        tag.lineTo(11, 4);
        tag.lineTo(20, 4);
        tag.lineTo(20, 13);
        tag.lineTo(12, 21);
        tag.closeSubpath();
        painter->drawPath(tag);
        // The tag's outline is already drawn, so this pen affects only the percent sign and the
        // small hole near the tag's upper right corner.
        painter->setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter->drawEllipse(QPointF(10.5, 11), 1.3, 1.3);
        painter->drawEllipse(QPointF(14.5, 15), 1.3, 1.3);
        painter->drawLine(QPointF(15.5, 9.5), QPointF(9.5, 16.5));
        painter->drawEllipse(QPointF(16.8, 7.2), 0.9, 0.9);
        break;
    }
    case CartActionIcon::giftCard:
        painter->drawRoundedRect(QRectF(2, 7, 20, 13), 2, 2);
        painter->drawLine(QPointF(2, 12), QPointF(22, 12));
        painter->drawLine(QPointF(9, 7), QPointF(9, 20));
        // The two loops of the bow touch at x 9, right above the vertical ribbon, and rest on the
        // card's top edge at y 7.
        painter->drawEllipse(QRectF(5.5, 3.5, 3.5, 3.5));
        painter->drawEllipse(QRectF(9, 3.5, 3.5, 3.5));
        break;
    case CartActionIcon::add:
        painter->drawLine(QPointF(12, 5), QPointF(12, 19));
        painter->drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case CartActionIcon::remove:
        painter->drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case CartActionIcon::close:
        painter->drawLine(QPointF(6, 6), QPointF(18, 18));
        painter->drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case CartActionIcon::backspace: {
        QPainterPath key;
        key.moveTo(8, 5);
        key.lineTo(21, 5);
        key.lineTo(21, 19);
        key.lineTo(8, 19);
        key.lineTo(2, 12);
        key.closeSubpath();
        painter->drawPath(key);
        painter->drawLine(QPointF(11, 9), QPointF(17, 15));
        painter->drawLine(QPointF(17, 9), QPointF(11, 15));
        break;
    }
    case CartActionIcon::update:
        // drawArc() takes sixteenths of a degree, counted anticlockwise from three o'clock. The
        // arcs run from 30 to 180 and from 210 to 360 degrees, leaving two gaps of 30. On this
        // circle of radius 8 around (12, 12), the 30 degree end lies near (19, 8), which is where
        // the first arrowhead has its corner; the second sits opposite at (5, 16).
        painter->drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
        painter->drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
        painter->drawPolyline(QPolygonF{QPointF(19, 3.5), QPointF(19, 8), QPointF(14.5, 8)});
        painter->drawPolyline(QPolygonF{QPointF(5, 20.5), QPointF(5, 16), QPointF(9.5, 16)});
        break;
    case CartActionIcon::pause:
        // Round caps add half the pen width at each end, so the bars reach from y 3.5 to 20.5, and
        // 4 units stay clear between them.
        painter->setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap));
        painter->drawLine(QPointF(8.5, 5), QPointF(8.5, 19));
        painter->drawLine(QPointF(15.5, 5), QPointF(15.5, 19));
        break;
    case CartActionIcon::bin:
        painter->drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        painter->drawPolyline(QPolygonF{QPointF(9.5, 6.5), QPointF(9.5, 3.5), QPointF(14.5, 3.5), QPointF(14.5, 6.5)});
        painter->drawPolyline(QPolygonF{QPointF(6, 6.5), QPointF(7.2, 20.5), QPointF(16.8, 20.5), QPointF(18, 6.5)});
        painter->drawLine(QPointF(10, 10), QPointF(10, 17));
        painter->drawLine(QPointF(14, 10), QPointF(14, 17));
        break;
    case CartActionIcon::wallet:
        painter->drawRoundedRect(QRectF(2.5, 6, 19, 14), 2, 2);
        painter->drawPolyline(QPolygonF{QPointF(4, 6), QPointF(16, 3), QPointF(17, 6)});
        // The clasp ends flush with the wallet's right edge: 15 + 6.5 and 2.5 + 19 both give 21.5.
        painter->drawRoundedRect(QRectF(15, 11, 6.5, 4.5), 1, 1);
        painter->setBrush(color);
        painter->drawEllipse(QPointF(17.5, 13.25), 0.8, 0.8);
        painter->setBrush(Qt::NoBrush);
        break;
    case CartActionIcon::check:
        painter->drawPolyline(QPolygonF{QPointF(4.5, 12.5), QPointF(9.5, 17.5), QPointF(19.5, 6.5)});
        break;
    case CartActionIcon::people:
        painter->drawEllipse(QPointF(9, 8), 3, 3);
        // Half an ellipse, upper side only: the box reaches down to y 23, but the shoulders end at
        // its middle, y 18.
        painter->drawArc(QRectF(3, 13, 12, 10), 0, 180 * 16);
        painter->drawEllipse(QPointF(16.5, 8.5), 2.5, 2.5);
        painter->drawArc(QRectF(13, 13.5, 9, 8), 0, 180 * 16);
        break;
    case CartActionIcon::bag:
        painter->drawPolyline(QPolygonF{QPointF(5, 8), QPointF(4, 21), QPointF(20, 21), QPointF(19, 8), QPointF(5, 8)});
        // The handle's ends stop at the middle of the arc's box, y 7.5, just above the bag's top
        // edge at y 8.
        painter->drawArc(QRectF(8.5, 3, 7, 9), 0, 180 * 16);
        break;
    case CartActionIcon::qrScanner:
        painter->drawPolyline(QPolygonF{QPointF(3, 8), QPointF(3, 3), QPointF(8, 3)});
        painter->drawPolyline(QPolygonF{QPointF(16, 3), QPointF(21, 3), QPointF(21, 8)});
        painter->drawPolyline(QPolygonF{QPointF(21, 16), QPointF(21, 21), QPointF(16, 21)});
        painter->drawPolyline(QPolygonF{QPointF(8, 21), QPointF(3, 21), QPointF(3, 16)});
        painter->drawRect(QRectF(7, 7, 4, 4));
        painter->drawRect(QRectF(13, 13, 4, 4));
        painter->drawLine(QPointF(13, 8), QPointF(17, 8));
        painter->drawLine(QPointF(8, 15), QPointF(8, 17));
        break;
    case CartActionIcon::receipt:
        // The foot zigzags between y 21 and 19.5 in steps of 2, and the first point is repeated at
        // the end because a polyline does not close itself.
        painter->drawPolyline(QPolygonF{QPointF(6, 21), QPointF(6, 3), QPointF(18, 3), QPointF(18, 21),
                                        QPointF(16, 19.5), QPointF(14, 21), QPointF(12, 19.5), QPointF(10, 21),
                                        QPointF(8, 19.5), QPointF(6, 21)});
        painter->drawLine(QPointF(9, 8), QPointF(15, 8));
        painter->drawLine(QPointF(9, 11.5), QPointF(15, 11.5));
        painter->drawLine(QPointF(9, 15), QPointF(13, 15));
        break;
    case CartActionIcon::label:
        // drawPolygon() joins the last point to the first, so these five corners give the same
        // outline as the discount tag.
        painter->drawPolygon(
            QPolygonF{QPointF(3, 12), QPointF(11, 4), QPointF(20, 4), QPointF(20, 13), QPointF(12, 21)});
        painter->drawEllipse(QPointF(16, 8), 1.5, 1.5);
        break;
    }
}

} // namespace

QIcon cartActionIcon(CartActionIcon icon, const QColor &color)
{
    // The icon is captured by value, so the function can still be run after this call has
    // returned. It paints with the colour handed to it, `drawn`, rather than capturing `color`.
    return drawnIcon([icon](QPainter *painter, const QColor &drawn) { draw(icon, painter, drawn); }, color,
                     DesignBoxFit::centredSquare);
}

} // namespace pos
