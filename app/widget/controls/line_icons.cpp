/*
 * Turns an icon's name and a colour into a QIcon by handing drawnIcon a function that strokes the
 * shape. The coordinates lie between 2 and 22 on both axes, around a centre at (12, 12), and new
 * shapes should keep to that range to match in size. The cases use the pen they are given for
 * their outlines; calendar, truck and settings also change the brush or the pen, and do so after
 * the parts that must not be affected.
 */
#include "widget/controls/line_icons.h"

#include "widget/drawn_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

namespace pos {

QIcon lineIcon(LineIcon icon, const QColor &color)
{
    // The icon is captured by value, so the function can still be run after this call has
    // returned.
    return drawnIcon(
        [icon](QPainter *p, const QColor &c) {
            // There is no default case: an enumerator added without a case of its own draws
            // nothing and gives a blank icon.
            switch (icon) {
            case LineIcon::person: {
                p->drawEllipse(QPointF(12, 8), 4, 4);
                QPainterPath shoulders;
                shoulders.moveTo(4, 21);
                // The curve does not reach its control points: its top is at y = (21 + 3*14 + 3*14
                // + 21) / 8 = 15.75, which leaves a gap below the head, whose foot is at 12.
                shoulders.cubicTo(4, 14, 20, 14, 20, 21);
                p->drawPath(shoulders);
                break;
            }
            case LineIcon::mail:
                p->drawRoundedRect(QRectF(3, 6, 18, 12), 1.5, 1.5);
                // The flap's lines start one unit below the top edge, clear of most of the rounded
                // corner, and meet at (12, 13), just under the body's middle.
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
                // Ends at the starting point (6, 3), so the outline is closed without
                // closeSubpath.
                handset.cubicTo(3, 5, 4, 3, 6, 3);
                p->drawPath(handset);
                break;
            }
            case LineIcon::print:
                p->drawRect(QRectF(7, 3, 10, 5));
                p->drawRoundedRect(QRectF(3, 8, 18, 9), 1.5, 1.5);
                // The lower sheet starts at y 14, inside the body that ends at 17, and hangs out
                // to 21; the upper one ends at 8, where the body begins.
                p->drawRect(QRectF(7, 14, 10, 7));
                p->drawPoint(QPointF(18, 11));
                break;
            case LineIcon::key:
                p->drawEllipse(QPointF(7.5, 12), 4, 4);
                // The shaft starts at the ring's right edge, 7.5 + 4 = 11.5.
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
                // (14.5, 14.5) is about 6.4 from the lens's centre, just outside its radius of 6,
                // so the handle does not enter the lens.
                p->drawLine(QPointF(14.5, 14.5), QPointF(21, 21));
                break;
            case LineIcon::calendar:
                p->drawRoundedRect(QRectF(3, 5, 18, 16), 1.5, 1.5);
                p->drawLine(QPointF(3, 10), QPointF(21, 10));
                p->drawLine(QPointF(8, 3), QPointF(8, 7));
                p->drawLine(QPointF(16, 3), QPointF(16, 7));
                // Set after the page and its lines, which would otherwise be filled too; only the
                // three day marks are solid.
                p->setBrush(c);
                p->drawRect(QRectF(7, 13, 2, 2));
                p->drawRect(QRectF(11, 13, 2, 2));
                p->drawRect(QRectF(15, 13, 2, 2));
                break;
            case LineIcon::storefront: {
                QPainterPath awning;
                awning.moveTo(3, 9);
                awning.lineTo(5, 4);
                awning.lineTo(19, 4);
                awning.lineTo(21, 9);
                awning.closeSubpath();
                p->drawPath(awning);
                // The stripes lean outwards, 0.7 over the awning's height, to follow its slanted
                // sides.
                p->drawLine(QPointF(9.7, 4), QPointF(9, 9));
                p->drawLine(QPointF(14.3, 4), QPointF(15, 9));
                p->drawLine(QPointF(4.5, 9), QPointF(4.5, 20));
                p->drawLine(QPointF(19.5, 9), QPointF(19.5, 20));
                p->drawLine(QPointF(3, 20), QPointF(21, 20));
                p->drawRect(QRectF(8, 13, 4, 7));
                p->drawRect(QRectF(14, 12, 3.5, 3.5));
                break;
            }
            case LineIcon::people: {
                p->drawEllipse(QPointF(9, 8), 3.2, 3.2);
                QPainterPath front;
                front.moveTo(2.5, 20);
                front.cubicTo(2.5, 14, 15.5, 14, 15.5, 20);
                p->drawPath(front);
                p->drawEllipse(QPointF(16, 7), 2.7, 2.7);
                QPainterPath back;
                // Only the right side of the second figure is drawn. It starts at x 16, past the
                // front figure's right end at 15.5, so the two do not cross.
                back.moveTo(16, 12.5);
                back.cubicTo(19, 12.5, 21.5, 14.5, 21.5, 18.5);
                p->drawPath(back);
                break;
            }
            case LineIcon::settings: {
                p->drawEllipse(QPointF(12, 12), 2.8, 2.8);
                p->drawEllipse(QPointF(12, 12), 6.2, 6.2);
                // The teeth use a widened copy of the pen, set after both rings so that these keep
                // the thin line. A pen 2 wide gives teeth 3.6 wide.
                QPen teeth = p->pen();
                teeth.setWidthF(teeth.widthF() * 1.8);
                // A flat cap ends the teeth exactly at radius 9.2; a round or square one would
                // lengthen them by half the pen's width.
                teeth.setCapStyle(Qt::FlatCap);
                p->setPen(teeth);
                for (int tooth = 0; tooth < 8; ++tooth) {
                    QTransform turn;
                    // Qt applies the last call first, so the tooth is turned about the origin and
                    // then moved to the centre. Tooth 2, at 90 degrees, runs from (18.2, 12) to
                    // (21.2, 12).
                    turn.translate(12, 12);
                    turn.rotate(tooth * 45.0);
                    p->drawLine(turn.map(QLineF(0, -6.2, 0, -9.2)));
                }
                break;
            }
            case LineIcon::bank: {
                QPainterPath roof;
                roof.moveTo(2.5, 9);
                roof.lineTo(12, 3);
                roof.lineTo(21.5, 9);
                roof.closeSubpath();
                p->drawPath(roof);
                // The columns stand in pairs at equal distances from x 12: 6.5 for the outer and 2
                // for the inner.
                for (double x : {5.5, 10.0, 14.0, 18.5})
                    p->drawLine(QPointF(x, 11), QPointF(x, 18));
                p->drawLine(QPointF(3, 18.5), QPointF(21, 18.5));
                p->drawLine(QPointF(2, 21), QPointF(22, 21));
                break;
            }
            case LineIcon::runner: {
                p->drawEllipse(QPointF(14.5, 4.5), 2, 2);
                QPainterPath body;
                body.moveTo(8, 10);
                body.lineTo(12, 8);
                body.lineTo(15.5, 10);
                body.lineTo(18, 13);
                p->drawPath(body);
                QPainterPath legs;
                legs.moveTo(5, 21);
                legs.lineTo(9, 17);
                legs.lineTo(11, 13.5);
                legs.lineTo(12.5, 9);
                // Goes back to the hip as a new subpath; without it the second leg would be joined
                // to the top of the trunk at (12.5, 9).
                legs.moveTo(11, 13.5);
                legs.lineTo(15, 16);
                legs.lineTo(14, 21);
                p->drawPath(legs);
                break;
            }
            case LineIcon::cloudUpload: {
                QPainterPath cloud;
                cloud.moveTo(7, 18);
                cloud.cubicTo(3, 18, 2, 13.5, 5.5, 12);
                cloud.cubicTo(5.5, 7, 12, 5, 14.5, 9);
                cloud.cubicTo(18, 8, 21, 11, 19.5, 14);
                // The cloud's foot between x 7 and 18 stays open, which leaves room for the
                // arrow's shaft at x 12.
                cloud.cubicTo(22, 15, 21, 18, 18, 18);
                p->drawPath(cloud);
                p->drawLine(QPointF(12, 20), QPointF(12, 12));
                p->drawLine(QPointF(9, 15), QPointF(12, 12));
                p->drawLine(QPointF(15, 15), QPointF(12, 12));
                break;
            }
            case LineIcon::truck: {
                p->drawRect(QRectF(2, 6, 12, 10));
                QPainterPath cab;
                cab.moveTo(14, 9);
                cab.lineTo(18.5, 9);
                cab.lineTo(22, 12.5);
                cab.lineTo(22, 16);
                // The cab is left open on its left, where the right edge of the load box, 2 + 12 =
                // 14, closes it.
                cab.lineTo(14, 16);
                p->drawPath(cab);
                // Makes sure the wheels are rings, whatever brush was set; their tops touch the
                // body's foot at y 16.
                p->setBrush(Qt::NoBrush);
                p->drawEllipse(QPointF(6.5, 18), 2, 2);
                p->drawEllipse(QPointF(17.5, 18), 2, 2);
                break;
            }
            case LineIcon::pointOfSale:
                p->drawRect(QRectF(6, 3, 12, 7));
                // The stand fills the gap from the screen's foot, 3 + 7 = 10, to the top of the
                // base at 13.
                p->drawLine(QPointF(12, 10), QPointF(12, 13));
                p->drawRoundedRect(QRectF(3, 13, 18, 8), 1.5, 1.5);
                p->drawLine(QPointF(7, 17), QPointF(17, 17));
                break;
            }
        },
        color, DesignBoxFit::centredSquare);
}

} // namespace pos
