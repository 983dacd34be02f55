// Draws the application's icons from its mark (an SVG file): the Windows icon file with the six sizes the executable
// carries, and one PNG a size for the Linux icon theme.
//
//   make_icons <mark.svg> <out.ico> <png folder>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <cstdio>

namespace {

// The order counts: main appends one image for each entry here and later takes the size of
// directory entry i from the same index.
constexpr int kSizes[] = {16, 32, 48, 64, 128, 256};

void put16(QByteArray &out, quint16 value)
{
    // Icon files hold their numbers little-endian; converting first keeps the raw byte copy right
    // on a big-endian build machine too.
    value = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&value), 2);
}

void put32(QByteArray &out, quint32 value)
{
    value = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&value), 4);
}

// A 32-bit DIB as icon files hold it: the header with twice the height, the pixels bottom-up, an empty AND mask (the
// alpha channel decides).
QByteArray iconDib(const QImage &image)
{
    // The image must be square and in Format_ARGB32: the width serves for both sides, and the
    // pixels are read as QRgb.
    const int size = image.width();
    // One mask bit a pixel, with each row padded to a multiple of four bytes: size 16 gives 4
    // bytes, size 48 gives (79 / 32) * 4 = 8.
    const int maskRow = ((size + 31) / 32) * 4;
    QByteArray out;
    put32(out, 40);
    put32(out, quint32(size));
    put32(out, quint32(size * 2));
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);
    // Pixels and mask without the 40 header bytes: size 16 gives 1024 + 64 = 1088.
    put32(out, quint32(size * size * 4 + maskRow * size));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (int y = size - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < size; ++x) {
            const QRgb p = line[x];
            out.append(char(qBlue(p)));
            out.append(char(qGreen(p)));
            out.append(char(qRed(p)));
            out.append(char(qAlpha(p)));
        }
    }
    out.append(QByteArray(maskRow * size, '\0'));
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, which picks its platform plugin while it is
    // constructed; no display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_icons <mark.svg> <out.ico> <png folder>\n");
        return 2;
    }
    QSvgRenderer mark(QString::fromLocal8Bit(argv[1]));
    if (!mark.isValid()) {
        std::fprintf(stderr, "make_icons: %s is not a readable SVG\n", argv[1]);
        return 1;
    }
    const QDir pngFolder(QString::fromLocal8Bit(argv[3]));
    pngFolder.mkpath(QStringLiteral("."));

    QList<QByteArray> images;
    for (int size : kSizes) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        mark.render(&painter, QRectF(0, 0, size, size));
        // Painting has to end before the image is saved and its pixels are read.
        painter.end();
        if (!image.save(pngFolder.filePath(QStringLiteral("%1.png").arg(size)))) {
            std::fprintf(stderr, "make_icons: cannot write the %d px PNG\n", size);
            return 1;
        }
        if (size == 256) {
            // The largest size as PNG, as Windows expects it.
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            images.append(png);
        } else {
            images.append(iconDib(image));
        }
    }

    QByteArray ico;
    put16(ico, 0);
    put16(ico, 1);
    put16(ico, quint16(images.size()));
    // Image data starts behind the 6-byte header and 16 bytes for each directory entry, so six
    // images give 102. The 16 px image takes 40 + 1088 = 1128 bytes, which puts the next one at
    // 1230.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        const int size = kSizes[i];
        // A side has one byte in the entry, too small for 256, which the format writes as 0.
        ico.append(char(size == 256 ? 0 : size));
        ico.append(char(size == 256 ? 0 : size));
        ico.append('\0');
        ico.append('\0');
        put16(ico, 1);
        put16(ico, 32);
        put32(ico, quint32(images[i].size()));
        put32(ico, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray &image : images)
        ico.append(image);
    QFile out(QString::fromLocal8Bit(argv[2]));
    // A short write counts as a failure, just as a file that cannot be opened.
    if (!out.open(QIODevice::WriteOnly) || out.write(ico) != ico.size()) {
        std::fprintf(stderr, "make_icons: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
