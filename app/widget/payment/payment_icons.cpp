/*
 * Turns an icon kind and a colour into a QIcon by giving drawnIcon() a function that strokes the
 * shape of that kind. The shapes are plain coordinates between 2 and 22 on both axes, so a new one
 * should keep to that range to match the others in size.
 */
#include "widget/payment/payment_icons.h"

#include "widget/drawn_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace pos {

QIcon paymentIcon(PaymentIcon icon, const QColor &color)
{
    // The kind is captured by value, so the function does not depend on this call's parameters.
    // The switch has no default: a value outside its cases draws nothing.
    return drawnIcon(
        [icon](QPainter *p, const QColor &c) {
            switch (icon) {
            case PaymentIcon::cash:
                p->drawRoundedRect(QRectF(2, 6, 20, 12), 2, 2);
                p->drawEllipse(QPointF(12, 12), 3, 3);
                p->drawPoint(QPointF(6, 12));
                p->drawPoint(QPointF(18, 12));
                break;
            // The braces are required: without them the later case labels would jump over the
            // path's initialisation, which does not compile.
            case PaymentIcon::bank: {
                QPainterPath roof;
                roof.moveTo(2, 9);
                roof.lineTo(12, 3);
                roof.lineTo(22, 9);
                roof.closeSubpath();
                p->drawPath(roof);
                // The columns mirror each other about x 12: 5 with 19, and 10 with 14.
                for (double x : {5.0, 10.0, 14.0, 19.0})
                    p->drawLine(QPointF(x, 11), QPointF(x, 18));
                p->drawLine(QPointF(2, 21), QPointF(22, 21));
                break;
            }
            case PaymentIcon::card:
            // Both cards share the outline and the stripe; only the mark in the lower half
            // differs, a tick or a short line.
            case PaymentIcon::cardTick:
                p->drawRoundedRect(QRectF(2, 5, 20, 14), 2, 2);
                p->drawLine(QPointF(2, 10), QPointF(22, 10));
                if (icon == PaymentIcon::cardTick) {
                    p->drawLine(QPointF(12, 15), QPointF(14, 17));
                    p->drawLine(QPointF(14, 17), QPointF(19, 12));
                } else {
                    p->drawLine(QPointF(6, 15), QPointF(10, 15));
                }
                break;
            case PaymentIcon::unknown: {
                QPainterPath mark;
                mark.moveTo(8, 8);
                // The first curve arches from (8, 8) to (16, 8) and peaks at y 4.25; the second
                // leads down to the stem's end at (12, 15).
                mark.cubicTo(8, 3, 16, 3, 16, 8);
                mark.cubicTo(16, 11, 12, 11, 12, 15);
                p->drawPath(mark);
                // Set only after the hook is drawn, because a brush set earlier would fill the
                // open path as well as the dot.
                p->setBrush(c);
                p->drawEllipse(QPointF(12, 19.5), 1, 1);
                break;
            }
            case PaymentIcon::tick:
                p->drawLine(QPointF(4, 12), QPointF(9, 17));
                p->drawLine(QPointF(9, 17), QPointF(20, 6));
                break;
            case PaymentIcon::back:
                p->drawLine(QPointF(20, 12), QPointF(4, 12));
                p->drawLine(QPointF(4, 12), QPointF(10, 6));
                p->drawLine(QPointF(4, 12), QPointF(10, 18));
                break;
            case PaymentIcon::document: {
                QPainterPath page;
                page.moveTo(5, 2);
                page.lineTo(14, 2);
                page.lineTo(19, 7);
                page.lineTo(19, 22);
                page.lineTo(5, 22);
                page.closeSubpath();
                p->drawPath(page);
                // The outline cuts the corner from (14, 2) to (19, 7); this line adds the fold
                // through (14, 7).
                p->drawPolyline(QPolygonF({QPointF(14, 2), QPointF(14, 7), QPointF(19, 7)}));
                p->drawLine(QPointF(8, 12), QPointF(16, 12));
                p->drawLine(QPointF(8, 16), QPointF(16, 16));
                break;
            }
            case PaymentIcon::scanner:
                // Four corner brackets with arms 5 long; the scan line reaches 1 beyond them on
                // each side.
                p->drawPolyline(QPolygonF({QPointF(3, 8), QPointF(3, 3), QPointF(8, 3)}));
                p->drawPolyline(QPolygonF({QPointF(16, 3), QPointF(21, 3), QPointF(21, 8)}));
                p->drawPolyline(QPolygonF({QPointF(21, 16), QPointF(21, 21), QPointF(16, 21)}));
                p->drawPolyline(QPolygonF({QPointF(8, 21), QPointF(3, 21), QPointF(3, 16)}));
                p->drawLine(QPointF(2, 12), QPointF(22, 12));
                break;
            case PaymentIcon::coin:
                p->drawEllipse(QPointF(12, 12), 9, 9);
                p->drawEllipse(QPointF(12, 12), 5.5, 5.5);
                p->drawLine(QPointF(12, 9.5), QPointF(12, 14.5));
                break;
            }
        },
        color, DesignBoxFit::centredSquare);
}

} // namespace pos
