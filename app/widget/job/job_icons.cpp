#include "widget/job/job_icons.h"

#include "widget/controls/line_icons.h"
#include "widget/drawn_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace pos {

QIcon jobIcon(JobIcon icon, const QColor &color)
{
    if (icon == JobIcon::print)
        return lineIcon(LineIcon::print, color);
    return drawnIcon(
        [icon](QPainter *painter, const QColor &) {
            switch (icon) {
            case JobIcon::construction: {
                painter->drawLine(QPointF(4, 20), QPointF(12.5, 11.5));
                QPainterPath head;
                head.moveTo(12.5, 11.5);
                head.arcTo(QRectF(11, 3, 10, 10), 225, -270);
                painter->drawPath(head);
                break;
            }
            case JobIcon::label: {
                QPainterPath tag;
                tag.moveTo(3, 12);
                tag.lineTo(11, 4);
                tag.lineTo(20, 4);
                tag.lineTo(20, 13);
                tag.lineTo(12, 21);
                tag.closeSubpath();
                painter->drawPath(tag);
                painter->drawEllipse(QPointF(16, 8), 1.5, 1.5);
                break;
            }
            case JobIcon::camera:
                painter->drawRoundedRect(QRectF(3, 7, 18, 13), 2, 2);
                painter->drawLine(QPointF(8, 7), QPointF(10, 4));
                painter->drawLine(QPointF(10, 4), QPointF(14, 4));
                painter->drawLine(QPointF(14, 4), QPointF(16, 7));
                painter->drawEllipse(QPointF(12, 13.5), 3.5, 3.5);
                break;
            case JobIcon::remove:
                painter->drawLine(QPointF(4, 6), QPointF(20, 6));
                painter->drawLine(QPointF(9, 6), QPointF(10, 3));
                painter->drawLine(QPointF(10, 3), QPointF(14, 3));
                painter->drawLine(QPointF(14, 3), QPointF(15, 6));
                painter->drawRect(QRectF(6, 6, 12, 15));
                break;
            case JobIcon::addPhoto:
                painter->drawRect(QRectF(3, 6, 14, 14));
                painter->drawLine(QPointF(5, 18), QPointF(10, 12));
                painter->drawLine(QPointF(10, 12), QPointF(15, 18));
                painter->drawLine(QPointF(19, 2), QPointF(19, 8));
                painter->drawLine(QPointF(16, 5), QPointF(22, 5));
                break;
            case JobIcon::print:
                break;
            }
        },
        color, DesignBoxFit::centredSquare);
}

} // namespace pos
