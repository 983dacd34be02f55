#include "widget/tiles/tile_icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace pos {

namespace {

// Draws into a 24 by 24 design box scaled to the requested size.
class DrawnIconEngine : public QIconEngine
{
public:
    DrawnIconEngine(TileIcon icon, QColor color)
        : m_icon(icon)
        , m_color(color)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / 24.0, rect.height() / 24.0);
        QColor color = m_color;
        if (mode == QIcon::Disabled)
            color.setAlphaF(0.38);
        QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        switch (m_icon) {
        case TileIcon::addShoppingCart:
            drawCart(painter);
            painter->drawLine(QPointF(13, 5), QPointF(13, 11));
            painter->drawLine(QPointF(10, 8), QPointF(16, 8));
            break;
        case TileIcon::cartCheckout:
            drawCart(painter);
            painter->drawLine(QPointF(9, 8), QPointF(16, 8));
            painter->drawPolyline(QPolygonF{QPointF(13, 5), QPointF(16, 8), QPointF(13, 11)});
            break;
        case TileIcon::deleteOutline:
            drawBin(painter);
            painter->drawLine(QPointF(10, 11), QPointF(10, 17));
            painter->drawLine(QPointF(14, 11), QPointF(14, 17));
            break;
        case TileIcon::deleteForever:
            drawBin(painter);
            painter->drawLine(QPointF(9.5, 11), QPointF(14.5, 16));
            painter->drawLine(QPointF(14.5, 11), QPointF(9.5, 16));
            break;
        case TileIcon::brokenImage:
            painter->drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
            painter->drawPolyline(
                QPolygonF{QPointF(5, 17), QPointF(10, 11), QPointF(13, 14), QPointF(15, 12), QPointF(19, 16)});
            painter->drawLine(QPointF(4, 20), QPointF(20, 4));
            break;
        }
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap result(size);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return result;
    }

    QIconEngine *clone() const override { return new DrawnIconEngine(m_icon, m_color); }

private:
    static void drawCart(QPainter *painter)
    {
        QPainterPath basket;
        basket.moveTo(2, 3);
        basket.lineTo(5, 3);
        basket.lineTo(7.5, 15);
        basket.lineTo(19, 15);
        basket.lineTo(21, 6);
        painter->drawPath(basket);
        painter->drawEllipse(QPointF(9, 19.5), 1.5, 1.5);
        painter->drawEllipse(QPointF(17, 19.5), 1.5, 1.5);
    }

    static void drawBin(QPainter *painter)
    {
        painter->drawLine(QPointF(4, 6), QPointF(20, 6));
        painter->drawPolyline(QPolygonF{QPointF(9, 6), QPointF(9, 3), QPointF(15, 3), QPointF(15, 6)});
        painter->drawPolyline(QPolygonF{QPointF(6, 6), QPointF(7, 21), QPointF(17, 21), QPointF(18, 6)});
    }

    TileIcon m_icon;
    QColor m_color;
};

} // namespace

QIcon tileIcon(TileIcon icon, const QColor &color)
{
    return QIcon(new DrawnIconEngine(icon, color));
}

} // namespace pos
