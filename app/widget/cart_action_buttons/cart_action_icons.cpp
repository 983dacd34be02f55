#include "widget/cart_action_buttons/cart_action_icons.h"

#include "widget/drawn_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace pos {

namespace {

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
    painter->setBrush(Qt::NoBrush);
}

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
        painter->drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
        painter->drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
        painter->drawPolyline(QPolygonF{QPointF(19, 3.5), QPointF(19, 8), QPointF(14.5, 8)});
        painter->drawPolyline(QPolygonF{QPointF(5, 20.5), QPointF(5, 16), QPointF(9.5, 16)});
        break;
    }
}

} // namespace

QIcon cartActionIcon(CartActionIcon icon, const QColor &color)
{
    return drawnIcon([icon](QPainter *painter, const QColor &drawn) { draw(icon, painter, drawn); }, color,
                     DesignBoxFit::centredSquare);
}

} // namespace pos
