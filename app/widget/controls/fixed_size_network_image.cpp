/*
 * Sets up a network image as a 50 by 50 picture with a placeholder that is drawn in code rather
 * than loaded from a resource.
 */
#include "widget/controls/fixed_size_network_image.h"

#include <QPainter>
#include <QPainterPath>

namespace pos {

QPixmap FixedSizeNetworkImage::placeholderPicture()
{
    // Painted on the first call and kept for later ones, so the widgets share one picture. A
    // pixmap needs the running GUI application, so this must not be called before that exists.
    static const QPixmap picture = [] {
        QPixmap pixmap(100, 100);
        pixmap.fill(QColor(0xe0, 0xe0, 0xe0));
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xbd, 0xbd, 0xbd));
        painter.drawEllipse(QPointF(68, 32), 9, 9);
        QPainterPath hills;
        hills.moveTo(10, 80);
        hills.lineTo(38, 44);
        hills.lineTo(58, 68);
        hills.lineTo(70, 56);
        hills.lineTo(90, 80);
        hills.closeSubpath();
        painter.drawPath(hills);
        return pixmap;
    }();
    return picture;
}

FixedSizeNetworkImage::FixedSizeNetworkImage(const QString &address, QWidget *parent)
    : NetworkImage(parent)
{
    setObjectName(QStringLiteral("fixedSizeNetworkImage"));
    setImageSize(QSize(50, 50));
    setFit(Fit::fill);
    setPlaceholder(placeholderPicture());
    setPlaceholderFit(Fit::cover);
    // Set last, when the size, the fits and the placeholder are already in place.
    setAddress(address);
}

} // namespace pos
