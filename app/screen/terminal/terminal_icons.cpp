/*
 * Paints the line icons and the round photo pictures. An icon is a set of strokes and outlines
 * whose coordinates lie between 2 and 22 on both axes, y growing downwards. terminalIcon wraps
 * that painting in a callback and leaves pen, colour and scaling to drawnIcon, so a new shape
 * needs just coordinates in the same range. The two photo functions work in real pixels instead
 * and return a transparent square pixmap with a disc in it.
 */
#include "screen/terminal/terminal_icons.h"

#include "widget/drawn_icon.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace pos {

namespace {

// Draws a head and an open shoulder line centred on x. The scale changes the widths and the head's
// radius but not the heights: the head stays centred at y 8 and the shoulders end at y 20, so
// figures of different scales stand on the same line.
void drawPerson(QPainter *painter, double x, double scale)
{
    painter->drawEllipse(QPointF(x, 8), 3 * scale, 3 * scale);
    QPainterPath body;
    body.moveTo(x - 6 * scale, 20);
    body.cubicTo(x - 6 * scale, 13, x + 6 * scale, 13, x + 6 * scale, 20);
    painter->drawPath(body);
}

// Sets neither pen nor brush, so a shape takes whatever the painter arrives with. There is no
// default branch: a new icon without a case paints nothing, and a compiler that checks enum
// switches can point it out.
void draw(TerminalIcon icon, QPainter *painter)
{
    switch (icon) {
    case TerminalIcon::till:
        // Display, body and drawer.
        painter->drawRect(QRectF(6, 3, 12, 5));
        painter->drawLine(QPointF(12, 8), QPointF(12, 11));
        painter->drawRoundedRect(QRectF(3, 11, 18, 6), 1, 1);
        painter->drawRect(QRectF(2, 17, 20, 4));
        painter->drawLine(QPointF(7, 14), QPointF(9, 14));
        painter->drawLine(QPointF(15, 14), QPointF(17, 14));
        break;
    case TerminalIcon::group:
        drawPerson(painter, 8, 1);
        // The smaller figure spans 16.5 ± 5.4, that is 11.1 to 21.9, and so overlaps the first
        // one, which spans 2 to 14.
        drawPerson(painter, 16.5, 0.9);
        break;
    case TerminalIcon::backspace:
        painter->drawPolygon(QPolygonF{QPointF(8, 5), QPointF(21, 5), QPointF(21, 19), QPointF(8, 19), QPointF(2, 12)});
        painter->drawLine(QPointF(11, 9), QPointF(17, 15));
        painter->drawLine(QPointF(17, 9), QPointF(11, 15));
        break;
    case TerminalIcon::bell: {
        QPainterPath bell;
        bell.moveTo(5, 17);
        bell.lineTo(6.5, 15);
        bell.lineTo(6.5, 10);
        bell.cubicTo(6.5, 3.5, 17.5, 3.5, 17.5, 10);
        bell.lineTo(17.5, 15);
        bell.lineTo(19, 17);
        bell.closeSubpath();
        painter->drawPath(bell);
        // drawArc counts in sixteenths of a degree, from three o'clock and counter-clockwise.
        // Starting at 180 and running 180 therefore gives the lower half of the circle, the
        // clapper; a start of 0 gives an upper half, as in the person, bag and lock icons.
        painter->drawArc(QRectF(10, 17, 4, 4), 180 * 16, 180 * 16);
        break;
    }
    case TerminalIcon::logout:
        painter->drawPolyline(QPolygonF{QPointF(14, 4), QPointF(4, 4), QPointF(4, 20), QPointF(14, 20)});
        painter->drawLine(QPointF(9, 12), QPointF(21, 12));
        painter->drawPolyline(QPolygonF{QPointF(17, 8), QPointF(21, 12), QPointF(17, 16)});
        break;
    case TerminalIcon::dashboard:
        painter->drawRoundedRect(QRectF(3, 3, 8, 10), 1, 1);
        painter->drawRoundedRect(QRectF(13, 3, 8, 6), 1, 1);
        painter->drawRoundedRect(QRectF(3, 15, 8, 6), 1, 1);
        painter->drawRoundedRect(QRectF(13, 11, 8, 10), 1, 1);
        break;
    case TerminalIcon::person:
        painter->drawEllipse(QPointF(12, 8), 4, 4);
        painter->drawArc(QRectF(4, 14, 16, 14), 0, 180 * 16);
        break;
    case TerminalIcon::truck:
        painter->drawRect(QRectF(2, 6, 12, 10));
        // The cab is left open on its left side because the right edge of the cargo box, at x 14,
        // already closes it.
        painter->drawPolyline(
            QPolygonF{QPointF(14, 9), QPointF(18, 9), QPointF(22, 13), QPointF(22, 16), QPointF(14, 16)});
        // With centre 18 and radius 2 the wheels touch the underside of the body at y 16.
        painter->drawEllipse(QPointF(6.5, 18), 2, 2);
        painter->drawEllipse(QPointF(17.5, 18), 2, 2);
        break;
    case TerminalIcon::inventory:
        painter->drawRect(QRectF(3, 4, 18, 5));
        painter->drawPolyline(QPolygonF{QPointF(4.5, 9), QPointF(4.5, 20), QPointF(19.5, 20), QPointF(19.5, 9)});
        painter->drawLine(QPointF(10, 13), QPointF(14, 13));
        break;
    case TerminalIcon::barChart:
        painter->drawLine(QPointF(3, 21), QPointF(21, 21));
        painter->drawRect(QRectF(5, 12, 3, 9));
        painter->drawRect(QRectF(10.5, 5, 3, 16));
        painter->drawRect(QRectF(16, 9, 3, 12));
        break;
    case TerminalIcon::construction: {
        // A spanner: a head open at the top right, the handle to the bottom left.
        painter->drawLine(QPointF(4, 20), QPointF(12.5, 11.5));
        QPainterPath head;
        head.moveTo(12.5, 11.5);
        // Unlike drawArc, arcTo takes whole degrees. The angle 225 on this circle (centre 16, 8,
        // radius 5) is about (12.46, 11.54), practically the handle's end, so no visible joining
        // line appears before the arc.
        head.arcTo(QRectF(11, 3, 10, 10), 225, -270);
        painter->drawPath(head);
        break;
    }
    case TerminalIcon::settings: {
        painter->drawEllipse(QPointF(12, 12), 3, 3);
        for (int i = 0; i < 8; ++i) {
            // Eight teeth, 45 degrees apart, run from radius 6, the ring drawn below, out to
            // radius 9. For i = 0 that is (18, 12) to (21, 12).
            const double angle = i * std::numbers::pi / 4;
            painter->drawLine(QPointF(12 + 6 * std::cos(angle), 12 + 6 * std::sin(angle)),
                              QPointF(12 + 9 * std::cos(angle), 12 + 9 * std::sin(angle)));
        }
        painter->drawEllipse(QPointF(12, 12), 6, 6);
        break;
    }
    case TerminalIcon::adminPanel: {
        QPainterPath shield;
        shield.moveTo(12, 2.5);
        shield.lineTo(20, 5.5);
        shield.lineTo(20, 11);
        shield.cubicTo(20, 16, 16.5, 19.5, 12, 21.5);
        // The left half mirrors the right one about x 12, so a change to one curve needs the same
        // change in the other (16.5 pairs with 7.5, 20 with 4).
        shield.cubicTo(7.5, 19.5, 4, 16, 4, 11);
        shield.lineTo(4, 5.5);
        shield.closeSubpath();
        painter->drawPath(shield);
        painter->drawPolyline(QPolygonF{QPointF(8.5, 12), QPointF(11, 14.5), QPointF(15.5, 9.5)});
        break;
    }
    case TerminalIcon::update:
        // The arc runs from 60 degrees round to 360, which leaves a gap at the upper right; the
        // arrowhead sits by its start, near (16, 5.1).
        painter->drawArc(QRectF(4, 4, 16, 16), 60 * 16, 300 * 16);
        painter->drawPolyline(QPolygonF{QPointF(16, 2.5), QPointF(16.5, 6.5), QPointF(12.5, 7.5)});
        painter->drawPolyline(QPolygonF{QPointF(12, 8), QPointF(12, 12), QPointF(15, 14)});
        break;
    case TerminalIcon::help: {
        painter->drawEllipse(QPointF(12, 12), 9, 9);
        QPainterPath mark;
        mark.moveTo(9.5, 9.5);
        mark.cubicTo(9.5, 6, 14.5, 6, 14.5, 9.5);
        mark.cubicTo(14.5, 11.5, 12, 11.5, 12, 14);
        painter->drawPath(mark);
        // A point is as large as the pen is wide, so the dot grows with the stroke.
        painter->drawPoint(QPointF(12, 17));
        break;
    }
    case TerminalIcon::menu:
        painter->drawLine(QPointF(4, 6), QPointF(20, 6));
        painter->drawLine(QPointF(4, 12), QPointF(20, 12));
        painter->drawLine(QPointF(4, 18), QPointF(20, 18));
        break;
    case TerminalIcon::premium:
        painter->drawPolygon(QPolygonF{QPointF(3, 18), QPointF(4, 7), QPointF(9, 12), QPointF(12, 5), QPointF(15, 12),
                                       QPointF(20, 7), QPointF(21, 18)});
        painter->drawLine(QPointF(4, 21), QPointF(20, 21));
        break;
    case TerminalIcon::tick:
        painter->drawPolyline(QPolygonF{QPointF(4, 12.5), QPointF(9.5, 18), QPointF(20, 6)});
        break;
    case TerminalIcon::wallet:
        painter->drawRoundedRect(QRectF(2.5, 6, 19, 14), 2, 2);
        painter->drawPolyline(QPolygonF{QPointF(5, 6), QPointF(16, 2.5), QPointF(17.5, 6)});
        painter->drawRoundedRect(QRectF(14.5, 10.5, 7, 5), 1, 1);
        painter->drawPoint(QPointF(17.5, 13));
        break;
    case TerminalIcon::shoppingBag:
        painter->drawPolygon(QPolygonF{QPointF(4, 8), QPointF(20, 8), QPointF(19, 21), QPointF(5, 21)});
        painter->drawArc(QRectF(8, 3, 8, 9), 0, 180 * 16);
        // The half circle of the handles ends at y 7.5, the middle of its rectangle; these two
        // lines carry it on into the bag.
        painter->drawLine(QPointF(8, 7.5), QPointF(8, 10.5));
        painter->drawLine(QPointF(16, 7.5), QPointF(16, 10.5));
        break;
    case TerminalIcon::close:
        painter->drawLine(QPointF(6, 6), QPointF(18, 18));
        painter->drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case TerminalIcon::search:
        painter->drawEllipse(QPointF(10, 10), 6, 6);
        painter->drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
        break;
    case TerminalIcon::lock:
        painter->drawRoundedRect(QRectF(5, 11, 14, 10), 1.5, 1.5);
        painter->drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16);
        painter->drawLine(QPointF(8, 10), QPointF(8, 11));
        painter->drawLine(QPointF(16, 10), QPointF(16, 11));
        painter->drawLine(QPointF(12, 15), QPointF(12, 17));
        break;
    case TerminalIcon::power:
        // From 120 degrees, 300 degrees on ends at 60, leaving the gap at the top through which
        // the upright line passes.
        painter->drawArc(QRectF(4, 5, 16, 16), 120 * 16, 300 * 16);
        painter->drawLine(QPointF(12, 3), QPointF(12, 12));
        break;
    case TerminalIcon::key:
        painter->drawEllipse(QPointF(7, 12), 4, 4);
        painter->drawLine(QPointF(11, 12), QPointF(21, 12));
        painter->drawLine(QPointF(18, 12), QPointF(18, 16));
        painter->drawLine(QPointF(21, 12), QPointF(21, 15));
        break;
    case TerminalIcon::payments:
        painter->drawRect(QRectF(2, 7, 17, 11));
        painter->drawEllipse(QPointF(10.5, 12.5), 2.5, 2.5);
        painter->drawPolyline(QPolygonF{QPointF(5, 5), QPointF(22, 5), QPointF(22, 15)});
        break;
    }
}

} // namespace

// The icon is captured by value, so the callback stays valid after this call returns. It ignores
// the colour it is handed, since draw uses the painter's own pen.
QIcon terminalIcon(TerminalIcon icon, const QColor &color)
{
    return drawnIcon([icon](QPainter *painter, const QColor &) { draw(icon, painter); }, color,
                     DesignBoxFit::centredSquare);
}

QPixmap emptyPhotoPixmap(int diameter)
{
    QPixmap picture(diameter, diameter);
    // A new pixmap holds undefined pixels; without this fill the corners outside the disc would
    // show them.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xbd, 0xbd, 0xbd), 1));
    painter.setBrush(Qt::white);
    // The half pixel inset keeps the one pixel outline whole: its stroke covers the outermost
    // pixel instead of being cut at the edge.
    painter.drawEllipse(QRectF(0.5, 0.5, diameter - 1, diameter - 1));
    // A figure in the lower two thirds, cut by the circle.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xcf, 0xd8, 0xdc));
    const double d = diameter;
    // For a diameter of 100 the head is centred at (50, 38) with radius 17, well inside the disc,
    // so it needs no clipping.
    painter.drawEllipse(QPointF(d / 2, d * 0.38), d * 0.17, d * 0.17);
    QPainterPath clip;
    clip.addEllipse(QRectF(1, 1, d - 2, d - 2));
    // The shoulders reach below the picture (at 100 across, from y 65 to 125), so they are
    // clipped. The clip lies one pixel in, which leaves the grey outline uncovered.
    painter.setClipPath(clip);
    painter.drawEllipse(QPointF(d / 2, d * 0.95), d * 0.32, d * 0.3);
    return picture;
}

QPixmap circularPhotoPixmap(const QImage &picture, int diameter)
{
    QPixmap round(diameter, diameter);
    round.fill(Qt::transparent);
    // A null picture gives a fully transparent pixmap of the asked size; a diameter of zero or
    // less gives a null pixmap.
    if (picture.isNull() || diameter <= 0)
        return round;
    // Scaling by the shorter side leaves no uncovered strip: 400 by 300 at diameter 100 becomes
    // about 133 by 100, and the offset below, about -16.5, drops the excess equally left and
    // right.
    const QImage covered = picture.scaled(diameter, diameter, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addEllipse(QRectF(0, 0, diameter, diameter));
    painter.setClipPath(clip);
    painter.drawImage(QPointF((diameter - covered.width()) / 2.0, (diameter - covered.height()) / 2.0), covered);
    return round;
}

} // namespace pos
