/*
 * Builds receipts as ESC/POS byte strings; nothing is sent from here, each call returns its bytes.
 * Text passes through encodeText into one byte a character, then through line() or row(), which
 * put style and code-table commands before it. Generator remembers the bold, alignment and size it
 * last emitted and writes only the differences, so the returned pieces must reach the printer
 * complete and in call order. Input that can't be printed ends in a PrintError.
 */
#include "print/escpos.h"

#include "print/escpos_code_pages.h"

#include <algorithm>

namespace pos {

PrintError::PrintError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

// toStdString and fromStdString both use UTF-8, so accented text survives the trip through what().
QString PrintError::message() const
{
    return QString::fromStdString(what());
}

PaperSize getPaperSize(int widthMm)
{
    if (widthMm == 58)
        return PaperSize::mm58;
    if (widthMm == 72)
        return PaperSize::mm72;
    return PaperSize::mm80;
}

namespace {

struct PaperMetrics
{
    int characters;
    int dots;
};

// Characters per line at normal size and printable dots, in the order of PaperSize.
constexpr PaperMetrics kPaperMetrics[] = {{32, 372}, {42, 503}, {48, 558}};

} // namespace

int paperCharactersPerLine(PaperSize size)
{
    // The enum value is the index: mm72 is 1 and gives 42. A new PaperSize needs its row at the
    // same place in kPaperMetrics.
    return kPaperMetrics[int(size)].characters;
}

int paperWidthDots(PaperSize size)
{
    return kPaperMetrics[int(size)].dots;
}

namespace escpos {

namespace {

// Commands are chained from a QByteArray so that + appends bytes; two chars added first would be
// summed as integers.
const QByteArray kEsc("\x1b", 1);
const QByteArray kGs("\x1d", 1);

struct ProfileEntry
{
    const char *name;
    QList<std::pair<int, QString>> codePages;
};

// The printers we know: a generic profile, one that only has the printer's first table, and the receipt printer
// terminals are set up with. Numbers are the printers' ESC t numbers.
const QList<ProfileEntry> &profileTable()
{
    // The generic profile's tables; the terminals' printer has these and three more.
    static const QList<std::pair<int, QString>> common = {
        {0, QStringLiteral("CP437")},  {2, QStringLiteral("CP850")},  {3, QStringLiteral("CP860")},
        {4, QStringLiteral("CP863")},  {5, QStringLiteral("CP865")},  {16, QStringLiteral("WPC1252")},
        {17, QStringLiteral("CP866")}, {18, QStringLiteral("CP852")}, {19, QStringLiteral("CP858")}};
    // The order here is the order profileNames() and capabilitiesJson() give. `common` has to be
    // declared before it, since the entries copy it.
    static const QList<ProfileEntry> table = {
        {"default", common},
        {"simple", {{0, QStringLiteral("CP437")}}},
        {"TP806L", common + QList<std::pair<int, QString>>{{40, QStringLiteral("ISO_8859-15")},
                                                           {45, QStringLiteral("WPC1250")},
                                                           {46, QStringLiteral("WPC1251")}}},
    };
    return table;
}

// Null for an unknown name leaves the error to the caller. The pointer leads into the list
// codePageTables() hands out.
const CodePageTable *findCodePage(const QString &name)
{
    for (const CodePageTable &table : codePageTables())
        if (table.name == name)
            return &table;
    return nullptr;
}

// Lower-case letters fail here, so code39Data upper-cases before it asks.
bool isCode39Character(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || u == ' ' || u == '$' || u == '%' || u == '*' ||
           u == '+' || u == '-' || u == '.' || u == '/';
}

char alignByte(Align align)
{
    switch (align) {
    case Align::left:
        return 0x30;
    case Align::center:
        return 0x31;
    case Align::right:
        return 0x32;
    }
    // Reached only by a value outside the enum, which then counts as left.
    return 0x30;
}

char hriByte(BarcodeText position)
{
    switch (position) {
    case BarcodeText::none:
        return 0;
    case BarcodeText::above:
        return 1;
    case BarcodeText::below:
        return 2;
    case BarcodeText::both:
        return 3;
    }
    return 0;
}

// Takes ints so that computed lengths and sizes can stand among the constants without narrowing
// errors. Zero bytes are kept, as each value is appended by itself.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    out.reserve(int(values.size()));
    for (int v : values)
        out.append(char(v & 0xff));
    return out;
}

} // namespace

CapabilityProfile CapabilityProfile::load(const QString &name)
{
    for (const ProfileEntry &entry : profileTable()) {
        // The match is exact, case included.
        if (name == QLatin1String(entry.name))
            return CapabilityProfile{name, entry.codePages};
    }
    throw PrintError(QStringLiteral("Exception: The CapabilityProfile '%1' does not exist").arg(name));
}

int CapabilityProfile::codePageNumber(const QString &codePage) const
{
    for (const auto &[number, pageName] : codePages)
        if (pageName == codePage)
            return number;
    throw PrintError(QStringLiteral("Exception: Code Page '%1' isn't defined for this profile").arg(codePage));
}

QByteArray capabilitiesJson()
{
    // Written by hand rather than through QJsonObject, which would sort the profiles by name.
    QByteArray out = "{\"profiles\":{";
    bool firstProfile = true;
    for (const ProfileEntry &entry : profileTable()) {
        if (!firstProfile)
            out += ',';
        firstProfile = false;
        // The names are our own plain ASCII constants: nothing to escape.
        const QByteArray name = '"' + QByteArray(entry.name) + '"';
        // The profile "simple" comes out as "simple":{"name":"simple","codePages":{"0":"CP437"}}.
        out += name + ":{\"name\":" + name + ",\"codePages\":{";
        bool firstPage = true;
        for (const auto &[number, pageName] : entry.codePages) {
            if (!firstPage)
                out += ',';
            firstPage = false;
            out += '"' + QByteArray::number(number) + "\":\"" + pageName.toLatin1() + '"';
        }
        out += "}}";
    }
    out += "}}";
    return out;
}

QStringList profileNames()
{
    QStringList names;
    for (const ProfileEntry &entry : profileTable())
        names.append(QLatin1String(entry.name));
    return names;
}

char32_t printedCharacter(char32_t c)
{
    if (c == 0x2019 || c == 0x00B4)
        return '\'';
    if (c == 0x00BB)
        return '"';
    if (c == 0x2022)
        return '.';
    return c;
}

QByteArray encodeText(const QString &text, const std::optional<QString> &codePage)
{
    // Stays null when no table is named, which means Latin-1 below; a name that isn't known is an
    // error, not a fallback.
    const CodePageTable *table = nullptr;
    if (codePage) {
        table = findCodePage(*codePage);
        if (!table)
            throw PrintError(QStringLiteral("Exception: Code Page '%1' isn't defined for this profile").arg(*codePage));
    }
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        // Replacement comes before the look-up, so a typographic apostrophe prints even with a
        // table that lacks it.
        const char16_t u = char16_t(printedCharacter(c.unicode()));
        if (isControlCharacter(u))
            continue;
        if (u < 0x80) {
            out.append(char(u));
            continue;
        }
        if (!table) {
            // Latin-1 bytes equal the code points: é, U+00E9, becomes 0xE9.
            if (u <= 0xff) {
                out.append(char(u));
                continue;
            }
        } else {
            // `upper` lists the characters of the bytes from 0x80 on, so the place in it gives the
            // byte: index 2 becomes 0x82.
            const auto found = std::find(table->upper.begin(), table->upper.end(), u);
            if (found != table->upper.end()) {
                out.append(char(0x80 + (found - table->upper.begin())));
                continue;
            }
        }
        throw PrintError(QStringLiteral("Exception: The character '%1' can't be printed in code page %2")
                             .arg(QString(c), codePage.value_or(QStringLiteral("Latin-1"))));
    }
    return out;
}

Generator::Generator(PaperSize paperSize, CapabilityProfile profile)
    : m_paperSize(paperSize)
    , m_profile(std::move(profile))
{
}

// Sets the tracked style and the printer back together. A document should begin with it:
// styleChanges takes the printer to be at these values and would otherwise leave out commands that
// a differently set printer needs.
QByteArray Generator::reset()
{
    m_bold = false;
    m_align = Align::left;
    m_height = 1;
    m_width = 1;
    QByteArray out = kEsc + '@';
    if (m_globalCodeTable)
        out += kEsc + 't' + char(m_profile.codePageNumber(*m_globalCodeTable));
    return out;
}

QByteArray Generator::setGlobalCodeTable(const QString &codePage)
{
    // Looked up before it is stored: an unknown name throws and leaves the old table in force, and
    // reset() can rely on the stored name being in the profile.
    const int number = m_profile.codePageNumber(codePage);
    m_globalCodeTable = codePage;
    return kEsc + 't' + char(number);
}

// Returns the commands that lead from the tracked style to `styles` and records the new one at
// once, so a caller that drops the result puts the record out of step with the printer. Asking for
// the same style twice gives no bytes the second time.
QByteArray Generator::styleChanges(const Styles &styles)
{
    QByteArray out;
    if (styles.align != m_align) {
        out += kEsc + 'a' + alignByte(styles.align);
        m_align = styles.align;
    }
    if (styles.bold != m_bold) {
        out += kEsc + 'E' + char(styles.bold ? 1 : 0);
        m_bold = styles.bold;
    }
    // Clamped before comparing, so a height of 0 counts as 1 and causes no needless command.
    const int height = std::clamp(styles.height, 1, 8);
    const int width = std::clamp(styles.width, 1, 8);
    if (height != m_height || width != m_width) {
        // One byte holds both multipliers, width in the upper half: width 2 and height 3 give 16 +
        // 2 = 0x12.
        out += kGs + '!' + char((width - 1) * 16 + (height - 1));
        m_height = height;
        m_width = width;
    }
    return out;
}

QByteArray Generator::alignment(Align align)
{
    // The tracked values are copied so that styleChanges sees a difference in alignment alone.
    Styles styles;
    styles.align = align;
    styles.bold = m_bold;
    styles.height = m_height;
    styles.width = m_width;
    return styleChanges(styles);
}

QByteArray Generator::codeTableSelect(const Styles &styles) const
{
    // A text's own table goes before the global one. The selection isn't tracked but sent with
    // each line or cell, so a global table is back in force after a text that used its own.
    const std::optional<QString> &table = styles.codeTable ? styles.codeTable : m_globalCodeTable;
    if (!table)
        return {};
    return kEsc + 't' + char(m_profile.codePageNumber(*table));
}

QByteArray Generator::line(const QByteArray &encoded, const Styles &styles, int linesAfter)
{
    QByteArray out = styleChanges(styles);
    // FS . ends the two-byte Kanji mode, in which bytes from 0x80 up would be read in pairs
    // instead of through the code table.
    out += bytes({0x1c, 0x2e});
    out += codeTableSelect(styles);
    out += encoded;
    out += '\n';
    out += emptyLines(linesAfter);
    return out;
}

QByteArray Generator::text(const QString &text, const Styles &styles, int linesAfter)
{
    // The same choice as in codeTableSelect: the bytes must be encoded in the very table the
    // printer is told to use.
    const std::optional<QString> table = styles.codeTable ? styles.codeTable : m_globalCodeTable;
    return line(encodeText(text, table), styles, linesAfter);
}

QByteArray Generator::textEncoded(const QByteArray &encoded, const Styles &styles, int linesAfter)
{
    // Nothing is checked or filtered here: the bytes must already suit the table that line()
    // selects.
    return line(encoded, styles, linesAfter);
}

// Lays the cells out in dots, then prints line after line, taking from each cell as many
// characters as fit until all are used up. Widths are checked and texts encoded before the first
// command is made.
QByteArray Generator::row(const QList<Column> &columns)
{
    int total = 0;
    for (const Column &column : columns) {
        if (column.width < 1 || column.width > 12)
            throw PrintError(QStringLiteral("Exception: Column width must be between 1..12"));
        total += column.width;
    }
    if (total != 12)
        throw PrintError(QStringLiteral("Exception: Total columns width must be equal to 12"));

    const double dots = paperWidthDots(m_paperSize);
    const double unit = dots / 12.0;
    // On mm80 a twelfth is 558 / 12 = 46.5 dots and a normal character 558 / 48 = 11.625.
    const double normalCharWidth = dots / charactersPerLine();

    struct Cell
    {
        QByteArray rest;
        double from = 0;
        double to = 0;
        int maxChars = 1;
        double charWidth = 1;
        // Points into the caller's list, which outlives the cells.
        const Column *column = nullptr;
    };
    QList<Cell> cells;
    int position = 0;
    for (const Column &column : columns) {
        Cell cell;
        cell.column = &column;
        cell.from = position * unit;
        // Five dots stay free as a gap to the next cell. On mm80 a first column of width 6 runs
        // from 0 to 274.
        cell.to = (position + column.width) * unit - 5;
        cell.charWidth = normalCharWidth * std::clamp(column.styles.width, 1, 8);
        // Those 274 dots hold 23 normal characters, or 11 of double width. At least one is allowed
        // even where none fits, since a cell that took nothing would keep the loop below running
        // for ever.
        cell.maxChars = std::max(1, int((cell.to - cell.from) / cell.charWidth));
        const std::optional<QString> table = column.styles.codeTable ? column.styles.codeTable : m_globalCodeTable;
        // Encoded before it is split: with one byte a character, cutting the bytes below can't
        // break a character.
        cell.rest = column.encoded ? *column.encoded : encodeText(column.text, table);
        cells.append(cell);
        position += column.width;
    }

    QByteArray out;
    // Cells are placed by absolute position, which only holds on a left-justified line.
    bool first = true;
    // `first` gives a row of empty cells its one blank line.
    while (first || std::any_of(cells.begin(), cells.end(), [](const Cell &c) { return !c.rest.isEmpty(); })) {
        for (Cell &cell : cells) {
            if (!first && cell.rest.isEmpty())
                continue;
            const QByteArray part = cell.rest.left(cell.maxChars);
            cell.rest = cell.rest.mid(part.size());
            Styles styles = cell.column->styles;
            const Align within = styles.align;
            // The cell's own alignment becomes a start position instead, and the printer stays
            // left-aligned.
            styles.align = Align::left;
            double x = cell.from;
            // On mm80 five normal characters take 58.125 dots. In a second column of width 6, from
            // 279 to 553, they start at dot 494 when right-aligned and 386 when centred. Text
            // wider than its cell starts at the cell's left edge.
            const double textWidth = part.size() * cell.charWidth;
            if (within == Align::center)
                x = cell.from + std::max(0.0, (cell.to - cell.from - textWidth) / 2);
            else if (within == Align::right)
                x = std::max(cell.from, cell.to - textWidth);
            const int pos = int(x);
            out += styleChanges(styles);
            // The position goes low byte first: 494 is 0x01EE, sent as 0xEE 0x01.
            out += kEsc + '$' + char(pos & 0xff) + char((pos >> 8) & 0xff);
            out += bytes({0x1c, 0x2e});
            out += codeTableSelect(styles);
            out += part;
        }
        out += '\n';
        first = false;
    }
    return out;
}

QByteArray Generator::hr(QChar character, int linesAfter)
{
    // Default styles end any bold or enlarged print; at double width a full line of characters
    // would wrap. The character has to be in the global code table, or text() throws.
    return text(QString(charactersPerLine(), character), Styles(), linesAfter);
}

QByteArray Generator::emptyLines(int n)
{
    return QByteArray(std::max(0, n), '\n');
}

QByteArray Generator::feed(int n)
{
    // The count is a single byte, hence the limit of 255.
    return kEsc + 'd' + char(std::clamp(n, 0, 255));
}

QByteArray Generator::cut()
{
    // The line feeds come first, to move the last printed lines past the blade. The '0' is the
    // ASCII digit, not a zero byte.
    return emptyLines(5) + kGs + 'V' + '0';
}

QByteArray Generator::drawer(int pin)
{
    // Every pin number but 5 pulses pin 2. The last two bytes are the pulse's on and off times.
    return kEsc + 'p' + char(pin == 5 ? 0x31 : 0x30) + char(0x33) + char(0x30);
}

QByteArray Generator::barcode39(const Barcode39 &barcode)
{
    // Checks come before alignment(), which changes the tracked style: a rejected barcode must not
    // record an alignment whose bytes are never returned.
    if (barcode.data.size() < 2)
        throw PrintError(QStringLiteral("Exception: Barcode: Wrong data range"));
    for (QChar c : barcode.data)
        if (!isCode39Character(c))
            throw PrintError(QStringLiteral("Exception: Barcode: Data is not valid"));
    QByteArray out = alignment(barcode.align);
    out += kGs + 'H' + hriByte(barcode.textPosition);
    // With no module width given, the printer keeps the one it has.
    if (barcode.moduleWidth)
        out += kGs + 'w' + char(std::clamp(*barcode.moduleWidth, 1, 6));
    out += kGs + 'h' + char(std::clamp(barcode.height, 1, 255));
    // This form of GS k has no length; a zero byte ends the data. The check above keeps zero bytes
    // and non-ASCII characters out, so toLatin1 loses nothing.
    out += kGs + 'k' + char(4) + barcode.data.toLatin1() + char(0);
    return out;
}

// For "ab_1" the bars carry AB1 and "ab_1" is printed beneath. If fewer than two characters remain
// for the bars, barcode39 throws.
QByteArray Generator::barcode39Readable(const Barcode39 &barcode)
{
    Barcode39 bars = barcode;
    bars.data = code39Data(barcode.data);
    // Nothing was altered, so the printer's own text line already shows the right text.
    if (bars.data == barcode.data)
        return barcode39(barcode);
    const bool below = barcode.textPosition == BarcodeText::below || barcode.textPosition == BarcodeText::both;
    bars.textPosition = BarcodeText::none;
    QByteArray out = barcode39(bars);
    if (below) {
        Styles styles;
        styles.align = barcode.align;
        out += '\n';
        out += text(barcode.data, styles);
    }
    return out;
}

QByteArray Generator::barcode128(const QString &data, int height, Align align, BarcodeText textPosition)
{
    // The code-set choice is part of the data and counts towards its length.
    QByteArray encoded = "{B";
    for (QChar c : data) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u > 0x7e)
            throw PrintError(QStringLiteral("Exception: Barcode: Data is not valid"));
        encoded += char(u);
        // A brace starts a code-set switch: it is sent twice to stand for itself.
        if (u == '{')
            encoded += '{';
    }
    // Three bytes are the code-set choice and one character. The upper limit comes from the length
    // byte, and a brace counts twice: "A{1" is sent as {BA{{1, six bytes.
    if (encoded.size() < 3 || encoded.size() > 255)
        throw PrintError(QStringLiteral("Exception: Barcode: Wrong data range"));
    QByteArray out = alignment(align);
    out += kGs + 'H' + hriByte(textPosition);
    out += kGs + 'h' + char(std::clamp(height, 1, 255));
    // Unlike barcode39's form, this one gives the length ahead of the data and has no end byte.
    out += kGs + 'k' + char(73) + char(encoded.size()) + encoded;
    return out;
}

QByteArray Generator::qrcode(const QString &text, int moduleSize, Align align)
{
    QString printable;
    printable.reserve(text.size());
    for (QChar c : text) {
        if (!isControlCharacter(c.unicode()))
            printable += c;
    }
    // The limits apply to the UTF-8 bytes left after filtering, so a text of control characters
    // alone is refused as empty.
    const QByteArray data = printable.toUtf8();
    if (data.isEmpty() || data.size() > 7089)
        throw PrintError(QStringLiteral("Exception: QR code: Wrong data range"));
    QByteArray out = alignment(align);
    // Model 2, module size, error correction L, store the data, print it.
    out += kGs + bytes({'(', 'k', 4, 0, 0x31, 0x41, 0x32, 0x00});
    out += kGs + bytes({'(', 'k', 3, 0, 0x31, 0x43, std::clamp(moduleSize, 1, 16)});
    out += kGs + bytes({'(', 'k', 3, 0, 0x31, 0x45, 0x30});
    // The length covers the three bytes 0x31 0x50 0x30 as well, low byte first: 300 bytes of data
    // give 303, sent as 0x2F 0x01. A length that is off would make the printer read data as
    // commands or commands as data.
    const int length = int(data.size()) + 3;
    out += kGs + bytes({'(', 'k', length & 0xff, (length >> 8) & 0xff, 0x31, 0x50, 0x30}) + data;
    out += kGs + bytes({'(', 'k', 3, 0, 0x31, 0x51, 0x30});
    out += '\n';
    return out;
}

// "ab-12é" becomes "AB-12". The result may be empty or too short for barcode39, which then throws.
QString code39Data(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const QChar upper = c.toUpper();
        if (isCode39Character(upper))
            out.append(upper);
    }
    return out;
}

} // namespace escpos
} // namespace pos
