#include "screen/terminal/terminal_icons.h"

#include "widget/drawn_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace pos {

namespace {

void drawPerson(QPainter *painter, double x, double scale)
{
    painter->drawEllipse(QPointF(x, 8), 3 * scale, 3 * scale);
    QPainterPath body;
    body.moveTo(x - 6 * scale, 20);
    body.cubicTo(x - 6 * scale, 13, x + 6 * scale, 13, x + 6 * scale, 20);
    painter->drawPath(body);
}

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
        painter->drawArc(QRectF(10, 17, 4, 4), 180 * 16, 180 * 16);
        break;
    }
    case TerminalIcon::logout:
        painter->drawPolyline(QPolygonF{QPointF(14, 4), QPointF(4, 4), QPointF(4, 20), QPointF(14, 20)});
        painter->drawLine(QPointF(9, 12), QPointF(21, 12));
        painter->drawPolyline(QPolygonF{QPointF(17, 8), QPointF(21, 12), QPointF(17, 16)});
        break;
    }
}

} // namespace

QIcon terminalIcon(TerminalIcon icon, const QColor &color)
{
    return drawnIcon([icon](QPainter *painter, const QColor &) { draw(icon, painter); }, color,
                     DesignBoxFit::centredSquare);
}

QPixmap emptyPhotoPixmap(int diameter)
{
    QPixmap picture(diameter, diameter);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xbd, 0xbd, 0xbd), 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(0.5, 0.5, diameter - 1, diameter - 1));
    // A figure in the lower two thirds, cut by the circle.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xcf, 0xd8, 0xdc));
    const double d = diameter;
    painter.drawEllipse(QPointF(d / 2, d * 0.38), d * 0.17, d * 0.17);
    QPainterPath clip;
    clip.addEllipse(QRectF(1, 1, d - 2, d - 2));
    painter.setClipPath(clip);
    painter.drawEllipse(QPointF(d / 2, d * 0.95), d * 0.32, d * 0.3);
    return picture;
}

} // namespace pos
