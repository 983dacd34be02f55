/*
 * Draws the assistant's line icons with QPainter calls instead of image files. One switch picks a
 * drawing for the requested icon, and the shared helper turns that drawing and the colour into a
 * QIcon. The shapes use one coordinate system, with x and y between 0 and 24 and y growing
 * downwards. The drawings ignore the colour argument and set no pen, so line style and colour have
 * to come from the painter they are given.
 */
#include "screen/self_checkout/ai_assistant/assistant_icons.h"

#include "widget/drawn_icon.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace pos {

QIcon assistantIcon(AssistantIcon icon, const QColor &color)
{
    IconDrawing draw;
    // There is no default case, so a new enumerator needs its own case here; without one `draw`
    // reaches drawnIcon with no drawing in it.
    switch (icon) {
    case AssistantIcon::robot:
        draw = [](QPainter *p, const QColor &) {
            p->drawRoundedRect(QRectF(4, 8, 16, 12), 3, 3);
            // The stalk ends at y 4, inside the circle around (12, 3.5), so the two join without a
            // gap.
            p->drawLine(QPointF(12, 8), QPointF(12, 4));
            p->drawEllipse(QPointF(12, 3.5), 1, 1);
            p->drawEllipse(QPointF(9, 13), 1.2, 1.2);
            p->drawEllipse(QPointF(15, 13), 1.2, 1.2);
            p->drawLine(QPointF(9, 17), QPointF(15, 17));
            p->drawLine(QPointF(2, 12), QPointF(2, 16));
            p->drawLine(QPointF(22, 12), QPointF(22, 16));
        };
        break;
    case AssistantIcon::addToCart:
        draw = [](QPainter *p, const QColor &) {
            p->drawPolyline(QPolygonF(
                {QPointF(2, 4), QPointF(5, 4), QPointF(8, 16), QPointF(19, 16), QPointF(21, 7), QPointF(6.5, 7)}));
            p->drawEllipse(QPointF(9, 20), 1.5, 1.5);
            p->drawEllipse(QPointF(18, 20), 1.5, 1.5);
            // Both strokes of the plus are 5.5 long and cross at (13.5, 11.25); move them together
            // to keep it even.
            p->drawLine(QPointF(13.5, 8.5), QPointF(13.5, 14));
            p->drawLine(QPointF(10.75, 11.25), QPointF(16.25, 11.25));
        };
        break;
    case AssistantIcon::settings:
        draw = [](QPainter *p, const QColor &) {
            p->drawEllipse(QPointF(12, 12), 3, 3);
            // Eight spokes, 45 degrees apart, run from radius 6 to radius 9: i = 0 gives (18, 12)
            // to (21, 12), i = 2 gives (12, 18) to (12, 21). The ring of radius 6 drawn afterwards
            // joins their inner ends.
            for (int i = 0; i < 8; ++i) {
                const double angle = i * std::numbers::pi / 4;
                p->drawLine(QPointF(12 + 6 * std::cos(angle), 12 + 6 * std::sin(angle)),
                            QPointF(12 + 9 * std::cos(angle), 12 + 9 * std::sin(angle)));
            }
            p->drawEllipse(QPointF(12, 12), 6, 6);
        };
        break;
    case AssistantIcon::forward:
        draw = [](QPainter *p, const QColor &) {
            p->drawLine(QPointF(4, 12), QPointF(20, 12));
            p->drawPolyline(QPolygonF({QPointF(13, 5), QPointF(20, 12), QPointF(13, 19)}));
        };
        break;
    case AssistantIcon::category:
        draw = [](QPainter *p, const QColor &) {
            p->drawPolygon(QPolygonF({QPointF(12, 3), QPointF(17, 11), QPointF(7, 11)}));
            p->drawEllipse(QPointF(17, 17), 4, 4);
            p->drawRect(QRectF(3, 13, 8, 8));
        };
        break;
    case AssistantIcon::picture:
        draw = [](QPainter *p, const QColor &) {
            p->drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
            p->drawPolyline(
                QPolygonF({QPointF(3, 17), QPointF(9, 11), QPointF(14, 16), QPointF(17, 13), QPointF(21, 17)}));
            p->drawEllipse(QPointF(16, 8.5), 1.5, 1.5);
        };
        break;
    case AssistantIcon::speaker:
        draw = [](QPainter *p, const QColor &) {
            p->drawPolygon(QPolygonF(
                {QPointF(3, 9), QPointF(7, 9), QPointF(12, 4), QPointF(12, 20), QPointF(7, 15), QPointF(3, 15)}));
            // Qt counts arc angles in sixteenths of a degree from three o'clock, so both waves run
            // from -60 to +60 degrees and bulge to the right, away from the cone.
            p->drawArc(QRectF(10, 8, 6, 8), -60 * 16, 120 * 16);
            p->drawArc(QRectF(10, 4, 10, 16), -60 * 16, 120 * 16);
        };
        break;
    case AssistantIcon::send:
        draw = [](QPainter *p, const QColor &) {
            p->drawPolygon(QPolygonF({QPointF(3, 3), QPointF(21, 12), QPointF(3, 21), QPointF(6, 12)}));
            p->drawLine(QPointF(6, 12), QPointF(14, 12));
        };
        break;
    case AssistantIcon::list:
        draw = [](QPainter *p, const QColor &) {
            for (int y : {6, 12, 18}) {
                p->drawEllipse(QPointF(4, y), 1, 1);
                p->drawLine(QPointF(8, y), QPointF(21, y));
            }
        };
        break;
    case AssistantIcon::print:
        draw = [](QPainter *p, const QColor &) {
            p->drawRect(QRectF(6, 3, 12, 5));
            p->drawRoundedRect(QRectF(3, 8, 18, 9), 2, 2);
            p->drawRect(QRectF(6, 14, 12, 7));
        };
        break;
    }
    return drawnIcon(draw, color, DesignBoxFit::centredSquare);
}

} // namespace pos
