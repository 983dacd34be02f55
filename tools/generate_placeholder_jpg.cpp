// Writes placeholder.jpg: what a picture box shows while its picture loads (a light grey card with a picture sign),
// 400 x 400, so that it stays sharp when cropped to fill a box.
//
// clang-format off
//   g++ -std=c++17 -fPIC tools/generate_placeholder_jpg.cpp $(pkg-config --cflags --libs Qt6Gui) -o generate_placeholder_jpg
//   QT_QPA_PLATFORM=offscreen ./generate_placeholder_jpg app/assets/placeholder.jpg
// clang-format on

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(QColor(0xEE, 0xEE, 0xEE));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor sign(0xBD, 0xBD, 0xBD);
    // A framed picture: a sun over two hills.
    painter.setPen(QPen(sign, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(110, 130, 180, 140), 14, 14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(sign);
    painter.drawEllipse(QPointF(165, 180), 18, 18);
    QPainterPath hills;
    hills.moveTo(120, 262);
    hills.lineTo(185, 200);
    hills.lineTo(225, 238);
    hills.lineTo(250, 215);
    hills.lineTo(282, 262);
    hills.closeSubpath();
    painter.drawPath(hills);
    painter.end();
    return image.save(QString::fromLocal8Bit(argc > 1 ? argv[1] : "placeholder.jpg"), "JPG", 85) ? 0 : 1;
}
