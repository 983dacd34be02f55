#pragma once

// Our ESC/POS command generator: paper sizes, capability profiles with their code tables, text styles, rows of
// columns, barcodes, QR codes, the drawer pulse and the cut. Every document is built in memory as bytes and handed
// to the printer transport whole.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace pos {

// A failure while a printer document is built; what() is the text the user is shown.
class PrintError : public std::runtime_error
{
public:
    explicit PrintError(const QString &message);
    QString message() const;
};

enum class PaperSize { mm58, mm72, mm80 };

// 58 gives mm58, 72 mm72, every other width mm80.
PaperSize getPaperSize(int widthMm);
// Characters per line at normal size: 32, 42, 48.
int paperCharactersPerLine(PaperSize size);
// Printable width in dots: 372, 503, 558.
int paperWidthDots(PaperSize size);

namespace escpos {

// A printer's capabilities as the generator knows them: its code tables by number.
class CapabilityProfile
{
public:
    QString name;
    // Code-page number and name, in the table's order.
    QList<std::pair<int, QString>> codePages;

    // Throws PrintError "Exception: The CapabilityProfile '<name>' does not exist".
    static CapabilityProfile load(const QString &name);
    // Throws PrintError "Exception: Code Page '<name>' isn't defined for this profile".
    int codePageNumber(const QString &codePage) const;
};

// The capability table as JSON text: {"profiles": {name: {"name", "codePages": {number: code-page name}}}}, the
// profiles in the table's order. The configuration screen lists its names.
QByteArray capabilitiesJson();
// The profile names in the table's order.
QStringList profileNames();

// What a character is sent as before it is encoded: ’ and ´ as ', » as " and • as a full stop; every other
// character as it is.
char32_t printedCharacter(char32_t c);
// C0 control characters and DEL: a text never carries them, since they could start printer commands.
inline bool isControlCharacter(char32_t c)
{
    return c < 0x20 || c == 0x7f;
}

// The text in the named code table (none: Latin-1). ’ and ´ become ', » becomes " and • a full stop; C0 control
// characters are dropped. Throws PrintError for a character the table lacks.
QByteArray encodeText(const QString &text, const std::optional<QString> &codePage);

enum class Align { left, center, right };

struct Styles
{
    bool bold = false;
    Align align = Align::left;
    // Multipliers 1 to 8.
    int height = 1;
    int width = 1;
    // A code table for this text only, by name.
    std::optional<QString> codeTable;
};

// Bold or not, aligned, and `size` times as high and as wide.
inline Styles style(bool bold, Align align = Align::left, int size = 1)
{
    Styles s;
    s.bold = bold;
    s.align = align;
    s.height = size;
    s.width = size;
    return s;
}

struct Column
{
    Column(QString text, int width, Styles styles = Styles())
        : text(std::move(text))
        , width(width)
        , styles(std::move(styles))
    {
    }

    QString text;
    // Twelfths of the line.
    int width = 1;
    Styles styles;
    // Bytes sent as they are, in place of the encoded text.
    std::optional<QByteArray> encoded;
};

enum class BarcodeText { none, above, below, both };

struct Barcode39
{
    QString data;
    int height = 162;
    std::optional<int> moduleWidth;
    Align align = Align::center;
    BarcodeText textPosition = BarcodeText::below;
};

class Generator
{
public:
    Generator(PaperSize paperSize, CapabilityProfile profile);

    PaperSize paperSize() const { return m_paperSize; }
    int charactersPerLine() const { return paperCharactersPerLine(m_paperSize); }

    // ESC @, then the global code table's selection when one is set. The style state starts afresh.
    QByteArray reset();
    // Makes the named code table the global one and selects it (ESC t n).
    QByteArray setGlobalCodeTable(const QString &codePage);

    // One line of text (longer text is the printer's to wrap), then `linesAfter` empty lines.
    QByteArray text(const QString &text, const Styles &styles = Styles(), int linesAfter = 0);
    QByteArray textEncoded(const QByteArray &bytes, const Styles &styles = Styles(), int linesAfter = 0);
    // Columns whose widths add up to 12; a cell's text that does not fit goes on within the cell on further lines.
    QByteArray row(const QList<Column> &columns);
    // The character once per character of the line, then a line feed.
    QByteArray hr(QChar character = QLatin1Char('-'), int linesAfter = 0);
    // n line feeds.
    QByteArray emptyLines(int n);
    // Prints and feeds n lines (ESC d n).
    QByteArray feed(int n);
    // Five line feeds, then a full cut (GS V 0).
    QByteArray cut();
    // Pulses drawer pin 2 (ESC p 0) or pin 5 (ESC p 1).
    QByteArray drawer(int pin);
    // CODE39: at least two characters of 0-9 A-Z space $ % * + - . /; throws "Exception: Barcode: Data is not
    // valid" or "Exception: Barcode: Wrong data range".
    QByteArray barcode39(const Barcode39 &barcode);
    // The same for free text: letters upper-cased and characters CODE39 cannot carry dropped from the bars. When
    // that changed the text, the bars print without their own text line and the original text follows them, so
    // what a person reads stays whole.
    QByteArray barcode39Readable(const Barcode39 &barcode);
    // CODE128 in code set B; any printable ASCII.
    QByteArray barcode128(const QString &data, int height = 162, Align align = Align::center,
                          BarcodeText textPosition = BarcodeText::below);
    // Model 2 QR code, module size 1 to 16, error correction level L. Control characters are left out of its data:
    // a printer acts on some (DLE EOT) wherever they stand.
    QByteArray qrcode(const QString &text, int moduleSize = 4, Align align = Align::center);

private:
    QByteArray styleChanges(const Styles &styles);
    // Only the alignment changed, bold and size kept: what barcodes and QR codes need.
    QByteArray alignment(Align align);
    QByteArray codeTableSelect(const Styles &styles) const;
    QByteArray line(const QByteArray &encoded, const Styles &styles, int linesAfter);

    PaperSize m_paperSize;
    CapabilityProfile m_profile;
    std::optional<QString> m_globalCodeTable;
    // What the printer is set to now.
    bool m_bold = false;
    Align m_align = Align::left;
    int m_height = 1;
    int m_width = 1;
};

// A CODE39 text with every character the symbology cannot carry dropped and letters upper-cased, for barcodes
// whose source is free text (a stock code, a phone number).
QString code39Data(const QString &text);

} // namespace escpos
} // namespace pos
