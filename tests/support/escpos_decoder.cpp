/*
 * Walks a printer byte stream once and spells out its commands and characters as text. A command
 * such as bold or cut adds a braced word to the line being built, and a line feed closes that
 * line. The barcode settings (text position, height, module width) add nothing themselves but are
 * held for a barcode that follows. Each recognised command moves the index to its own last byte,
 * and the loop then steps past it.
 */
#include "support/escpos_decoder.h"

namespace pos::test {

namespace {

QString hex(unsigned char byte)
{
    return QStringLiteral("\\x") + QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

// Takes the value as a number or as its ASCII digit. Whatever is not listed, 3 included, reads as
// "both".
QString hriName(int n)
{
    switch (n) {
    case 0:
    case '0':
        return QStringLiteral("none");
    case 1:
    case '1':
        return QStringLiteral("above");
    case 2:
    case '2':
        return QStringLiteral("below");
    default:
        return QStringLiteral("both");
    }
}

} // namespace

QStringList decodeEscPos(const QByteArray &bytes)
{
    QStringList lines;
    QString current;
    int hri = 0;
    int height = 162;
    // -1 means no width was set, and the barcode then shows no " w" part.
    int moduleWidth = -1;
    // Gives -1 past the end of the input, which no real byte can be since bytes come back as 0 to
    // 255.
    const auto at = [&bytes](qsizetype i) -> int { return i < bytes.size() ? (unsigned char)bytes[i] : -1; };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char b = bytes[i];
        if (b == '\n') {
            lines.append(current);
            current.clear();
        } else if (b == 0x1b) {
            const int c = at(i + 1);
            if (c == '@') {
                current += QStringLiteral("{init}");
                i += 1;
            } else if (c == 't') {
                current += QStringLiteral("{table %1}").arg(at(i + 2));
                i += 2;
            } else if (c == 'E') {
                current += at(i + 2) ? QStringLiteral("{bold on}") : QStringLiteral("{bold off}");
                i += 2;
            } else if (c == 'a') {
                const int n = at(i + 2);
                current += n == '1' || n == 1   ? QStringLiteral("{align center}")
                           : n == '2' || n == 2 ? QStringLiteral("{align right}")
                                                : QStringLiteral("{align left}");
                i += 2;
            } else if (c == '$') {
                // Low byte first: 0x2C 0x01 gives 44 + 256 * 1 = 300.
                current += QStringLiteral("{pos %1}").arg(at(i + 2) + 256 * at(i + 3));
                i += 3;
            } else if (c == 'd') {
                current += QStringLiteral("{feed %1}").arg(at(i + 2));
                i += 2;
            } else if (c == 'p') {
                current += QStringLiteral("{drawer pin %1 on %2 off %3}")
                               .arg(at(i + 2) == '1' || at(i + 2) == 1 ? 5 : 2)
                               .arg(at(i + 3))
                               .arg(at(i + 4));
                i += 4;
            } else {
                // Only the ESC byte is used up, so the bytes after it are decoded as if they stood
                // alone.
                current += QStringLiteral("{0x1B}");
            }
        } else if (b == 0x1d) {
            const int c = at(i + 1);
            if (c == '!') {
                const int n = at(i + 2);
                // The high half of the byte is the width less one, the low half the height less
                // one: 0x11 gives 2x2, 0 gives 1x1.
                current += QStringLiteral("{size %1x%2}").arg(n / 16 + 1).arg(n % 16 + 1);
                i += 2;
            } else if (c == 'H') {
                hri = at(i + 2);
                i += 2;
            } else if (c == 'h') {
                height = at(i + 2);
                i += 2;
            } else if (c == 'w') {
                moduleWidth = at(i + 2);
                i += 2;
            } else if (c == 'V') {
                current += QStringLiteral("{cut}");
                i += 2;
            } else if (c == 'k' && at(i + 2) == 4) {
                // This form has no length: the data runs up to a zero byte. The index is left on
                // that byte for the loop to step over.
                qsizetype j = i + 3;
                QByteArray data;
                while (j < bytes.size() && bytes[j] != 0)
                    data += bytes[j++];
                current += QStringLiteral("{code39 h%1%2 text %3 %4}")
                               .arg(height)
                               .arg(moduleWidth > 0 ? QStringLiteral(" w%1").arg(moduleWidth) : QString())
                               .arg(hriName(hri), QString::fromLatin1(data));
                i = j;
                // A width counts for one code39 only, while height and text position stay in force
                // for later barcodes.
                moduleWidth = -1;
            } else if (c == 'k' && at(i + 2) == 73) {
                const int n = at(i + 3);
                current += QStringLiteral("{code128 h%1 text %2 %3}")
                               .arg(height)
                               .arg(hriName(hri), QString::fromLatin1(bytes.mid(i + 4, n)));
                i += 3 + n;
            } else if (c == '(' && at(i + 2) == 'k') {
                // The length counts everything after its own two bytes, including three parameter
                // bytes before the text. For 10 bytes of text it is 13: the text is 13 - 3 long,
                // and 4 + 13 reaches the last byte.
                const int length = at(i + 3) + 256 * at(i + 4);
                const int fn = at(i + 6);
                if (fn == 0x50)
                    current += QStringLiteral("{qr %1}").arg(QString::fromUtf8(bytes.mid(i + 8, length - 3)));
                i += 4 + length;
            } else {
                current += QStringLiteral("{0x1D}");
            }
        } else if (b == 0x1c && at(i + 1) == '.') {
            // Cancel Kanji comes before every text: left out to keep lines readable.
            i += 1;
        } else if (b >= 0x20 && b < 0x7f) {
            current += QChar(b);
        } else {
            current += b >= 0x80 ? hex(b) : QStringLiteral("{0x%1}").arg(b, 2, 16, QLatin1Char('0'));
        }
    }
    // Text with no line feed after it still makes a line, but a final line feed adds no empty one.
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

} // namespace pos::test
