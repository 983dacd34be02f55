/*
 * Turns a drawing function into a QIcon. The engine maps the 24-unit design box onto the requested
 * rectangle, prepares the pen and calls the drawing; pixmap does this once per size, mode and
 * state and keeps the result.
 */
#include "widget/drawn_icon.h"

#include <QIconEngine>
#include <QList>
#include <QPainter>
#include <QPixmap>

#include <tuple>
#include <utility>

namespace pos {

namespace {

class DrawnIconEngine : public QIconEngine
{
public:
    DrawnIconEngine(IconDrawing draw, QColor color, DesignBoxFit fit)
        : m_draw(std::move(draw))
        , m_color(color)
        , m_fit(fit)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (m_fit == DesignBoxFit::centredSquare) {
            const double side = qMin(rect.width(), rect.height());
            // center() names a whole pixel, so half is added to reach its middle: a 25-pixel
            // square starts at 12 + 0.5 - 12.5 = 0.
            painter->translate(rect.center().x() + 0.5 - side / 2, rect.center().y() + 0.5 - side / 2);
            painter->scale(side / 24.0, side / 24.0);
        } else {
            painter->translate(rect.topLeft());
            // The axes scale separately, so in a rectangle that is not square the pen's width is
            // stretched along with the shape.
            painter->scale(rect.width() / 24.0, rect.height() / 24.0);
        }
        QColor color = m_color;
        if (mode == QIcon::Disabled)
            color.setAlphaF(0.38);
        painter->setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        if (m_draw)
            m_draw(painter, color);
        painter->restore();
    }

    // Drawn once for each size, mode and state: a button asks for its picture at every paint.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // The colour is not part of the key because it stays fixed for the engine's life.
        const auto key = std::make_tuple(size.width(), size.height(), int(mode), int(state));
        for (const auto &[drawnKey, drawn] : m_drawn) {
            if (drawnKey == key)
                return drawn;
        }
        QPixmap result(size);
        result.fill(Qt::transparent);
        {
            QPainter painter(&result);
            paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        }
        m_drawn.append({key, result});
        return result;
    }

    // The copy starts with an empty picture cache and draws again when asked.
    QIconEngine *clone() const override { return new DrawnIconEngine(m_draw, m_color, m_fit); }

private:
    IconDrawing m_draw;
    QColor m_color;
    DesignBoxFit m_fit;
    QList<std::pair<std::tuple<int, int, int, int>, QPixmap>> m_drawn;
};

} // namespace

QIcon drawnIcon(IconDrawing draw, const QColor &color, DesignBoxFit fit)
{
    return QIcon(new DrawnIconEngine(std::move(draw), color, fit));
}

} // namespace pos
