/*
 * Builds an icon for each JobIcon value by handing drawnIcon a function that strokes the shape
 * with the pen already set on the painter. Only the printer takes another way, through the shared
 * lineIcon. Shapes are laid out on one small design grid, with x and y running from about 2 to 22
 * and y growing downwards, and drawnIcon is told to fit that box as a centred square. Two icons
 * also erase parts of what they have drawn, so in those the order of the painter calls matters.
 */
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
    // The icon is captured by value, so the drawing does not depend on this call's parameter still
    // existing when it runs.
    return drawnIcon(
        [icon](QPainter *painter, const QColor &) {
            switch (icon) {
            case JobIcon::construction: {
                painter->drawLine(QPointF(4, 20), QPointF(12.5, 11.5));
                QPainterPath head;
                head.moveTo(12.5, 11.5);
                // The box has its centre at (16, 8) and a radius of 5, so 225 degrees lies at
                // about (12.46, 11.54), where the handle ends. The negative sweep runs clockwise
                // over the top to the lower right and leaves a quarter open at the bottom as the
                // spanner's jaw.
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
                // Draws the last slanted edge, from (12, 21) back to the tip at (3, 12).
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
                // The two strokes cross at (19, 5), above and to the right of the frame's corner
                // at (17, 6), so the plus does not touch the picture.
                painter->drawLine(QPointF(19, 2), QPointF(19, 8));
                painter->drawLine(QPointF(16, 5), QPointF(22, 5));
                break;
            case JobIcon::warning: {
                QPainterPath triangle;
                triangle.moveTo(12, 3);
                triangle.lineTo(22, 20);
                triangle.lineTo(2, 20);
                triangle.closeSubpath();
                painter->drawPath(triangle);
                painter->drawLine(QPointF(12, 9), QPointF(12, 14));
                // A point has no size of its own: the dot is as large as the pen is wide.
                painter->drawPoint(QPointF(12, 17));
                break;
            }
            case JobIcon::pendingActions:
                painter->drawRoundedRect(QRectF(4, 4, 13, 17), 1.5, 1.5);
                painter->drawLine(QPointF(8, 3), QPointF(13, 3));
                painter->drawLine(QPointF(7, 9), QPointF(13, 9));
                painter->drawLine(QPointF(7, 13), QPointF(10, 13));
                // The clock stands clear of the board behind it.
                painter->setCompositionMode(QPainter::CompositionMode_Clear);
                // Clear mode ignores the colour, but a brush is needed for the inside of the disc
                // to be erased and not just its rim. The erased radius of 5.5 against the clock's
                // 4.5 leaves the gap around it.
                painter->setBrush(Qt::black);
                painter->drawEllipse(QPointF(17, 17), 5.5, 5.5);
                // Back to normal painting before the clock is drawn, or its strokes would erase as
                // well. Dropping the brush keeps the clock face an outline.
                painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
                painter->setBrush(Qt::NoBrush);
                painter->drawEllipse(QPointF(17, 17), 4.5, 4.5);
                painter->drawLine(QPointF(17, 15), QPointF(17, 17));
                painter->drawLine(QPointF(17, 17), QPointF(18.5, 18));
                break;
            case JobIcon::pauseCircle: {
                // Filled, with the bars cut through to what lies beneath.
                painter->setBrush(painter->pen().color());
                painter->drawEllipse(QPointF(12, 12), 9.5, 9.5);
                // Clear sets the pixels to fully transparent, which takes a paint target with an
                // alpha channel. The disc must already be there, so the bars come last.
                painter->setCompositionMode(QPainter::CompositionMode_Clear);
                // Without a pen the bars keep their exact width of 2.5. They span 8.5 to 11 and 13
                // to 15.5, evenly placed about the centre at 12.
                painter->setPen(Qt::NoPen);
                painter->drawRect(QRectF(8.5, 7.5, 2.5, 9));
                painter->drawRect(QRectF(13, 7.5, 2.5, 9));
                break;
            }
            case JobIcon::checkCircle:
                painter->drawEllipse(QPointF(12, 12), 9.5, 9.5);
                painter->drawLine(QPointF(7.5, 12.5), QPointF(10.5, 15.5));
                painter->drawLine(QPointF(10.5, 15.5), QPointF(16.5, 9));
                break;
            case JobIcon::cancel:
                painter->drawEllipse(QPointF(12, 12), 9.5, 9.5);
                painter->drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
                painter->drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
                break;
            case JobIcon::buildCircle: {
                painter->drawEllipse(QPointF(12, 12), 9.5, 9.5);
                painter->drawLine(QPointF(7.5, 16.5), QPointF(12, 12));
                QPainterPath head;
                head.moveTo(12, 12);
                // The same open arc as the larger spanner, with its centre at (14, 9) and a radius
                // of 3. It starts near (11.9, 11.1), so arcTo first adds a short neck from the
                // handle's end at (12, 12).
                head.arcTo(QRectF(11, 6, 6, 6), 225, -270);
                painter->drawPath(head);
                break;
            }
            case JobIcon::message: {
                QPainterPath bubble;
                bubble.moveTo(4, 4);
                bubble.lineTo(20, 4);
                bubble.lineTo(20, 16);
                bubble.lineTo(8, 16);
                // Pulls the lower left corner down to y 20 while the bubble's base stays at 16,
                // which makes the tail.
                bubble.lineTo(4, 20);
                bubble.closeSubpath();
                painter->drawPath(bubble);
                painter->drawLine(QPointF(8, 8.5), QPointF(16, 8.5));
                painter->drawLine(QPointF(8, 12), QPointF(13, 12));
                break;
            }
            // Already returned above; the case is kept so that the switch names every JobIcon
            // value.
            case JobIcon::print:
                break;
            }
        },
        color, DesignBoxFit::centredSquare);
}

} // namespace pos
