#include "widget/controls/line_icons.h"

#include "widget/drawn_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace pos {

QIcon lineIcon(LineIcon icon, const QColor &color)
{
    return drawnIcon(
        [icon](QPainter *p, const QColor &c) {
            switch (icon) {
            case LineIcon::person: {
                p->drawEllipse(QPointF(12, 8), 4, 4);
                QPainterPath shoulders;
                shoulders.moveTo(4, 21);
                shoulders.cubicTo(4, 14, 20, 14, 20, 21);
                p->drawPath(shoulders);
                break;
            }
            case LineIcon::mail:
                p->drawRoundedRect(QRectF(3, 6, 18, 12), 1.5, 1.5);
                p->drawLine(QPointF(3, 7), QPointF(12, 13));
                p->drawLine(QPointF(12, 13), QPointF(21, 7));
                break;
            case LineIcon::phone: {
                QPainterPath handset;
                handset.moveTo(6, 3);
                handset.lineTo(9, 3);
                handset.lineTo(10.5, 8);
                handset.lineTo(8.5, 10);
                handset.cubicTo(10, 13, 11, 14, 14, 15.5);
                handset.lineTo(16, 13.5);
                handset.lineTo(21, 15);
                handset.lineTo(21, 18);
                handset.cubicTo(21, 20, 19, 21, 17, 21);
                handset.cubicTo(10, 20, 4, 14, 3, 7);
                handset.cubicTo(3, 5, 4, 3, 6, 3);
                p->drawPath(handset);
                break;
            }
            case LineIcon::print:
                p->drawRect(QRectF(7, 3, 10, 5));
                p->drawRoundedRect(QRectF(3, 8, 18, 9), 1.5, 1.5);
                p->drawRect(QRectF(7, 14, 10, 7));
                p->drawPoint(QPointF(18, 11));
                break;
            case LineIcon::key:
                p->drawEllipse(QPointF(7.5, 12), 4, 4);
                p->drawLine(QPointF(11.5, 12), QPointF(21, 12));
                p->drawLine(QPointF(18, 12), QPointF(18, 16));
                p->drawLine(QPointF(21, 12), QPointF(21, 15));
                break;
            case LineIcon::plus:
                p->drawLine(QPointF(12, 5), QPointF(12, 19));
                p->drawLine(QPointF(5, 12), QPointF(19, 12));
                break;
            case LineIcon::search:
                p->drawEllipse(QPointF(10, 10), 6, 6);
                p->drawLine(QPointF(14.5, 14.5), QPointF(21, 21));
                break;
            case LineIcon::calendar:
                p->drawRoundedRect(QRectF(3, 5, 18, 16), 1.5, 1.5);
                p->drawLine(QPointF(3, 10), QPointF(21, 10));
                p->drawLine(QPointF(8, 3), QPointF(8, 7));
                p->drawLine(QPointF(16, 3), QPointF(16, 7));
                p->setBrush(c);
                p->drawRect(QRectF(7, 13, 2, 2));
                p->drawRect(QRectF(11, 13, 2, 2));
                p->drawRect(QRectF(15, 13, 2, 2));
                break;
            case LineIcon::pointOfSale:
                p->drawRect(QRectF(6, 3, 12, 7));
                p->drawLine(QPointF(12, 10), QPointF(12, 13));
                p->drawRoundedRect(QRectF(3, 13, 18, 8), 1.5, 1.5);
                p->drawLine(QPointF(7, 17), QPointF(17, 17));
                break;
            }
        },
        color, DesignBoxFit::centredSquare);
}

} // namespace pos
