/*
 * Builds ZPL label programs from product, buyback and job data and encodes them into the printer's
 * bytes. The print functions choose by the terminal's label size: the fixed sizes go to builders
 * that place each field by dot position, the custom size fills the terminal's own template. Either
 * way the values pass through zplFieldValue, so a caret or tilde in the data does not enter the
 * program as a command. The order of the placeholder lists decides which value fillTemplate gives
 * to which key. encodeZpl comes last, because it follows the character set commands in the
 * finished text.
 */
#include "print/zpl_labels.h"

#include "print/escpos.h"
#include "print/escpos_code_pages.h"
#include "util/enum/enums.h"
#include "util/string_extensions.h"

#include <cstdlib>

namespace pos {

namespace {

const QString kSeparator = QStringLiteral(" | SN: ");

// A format of its own, from ^XA to ^XZ, that sets the printer up and prints nothing; opening()
// puts it before the label.
QString setUpFormat(const char *printRate)
{
    QString out;
    for (const char *line : {"^XA", "~TA000", "~JSN", "^LT0", "^MNW", "^MTT", "^PON", "^PMN", "^LH0,0", "^JMA"})
        out += QLatin1String(line) + QLatin1Char('\n');
    // The rate has to precede ^JUS, which saves the settings made so far.
    out += QLatin1String(printRate) + QLatin1Char('\n');
    // ^CI27 leaves the printer in Windows-1252, the character set that encodeZpl also starts in.
    for (const char *line : {"~SD15", "^JUS", "^LRN", "^CI27", "^PA0,1,1,0", "^XZ"})
        out += QLatin1String(line) + QLatin1Char('\n');
    return out;
}

// Leaves the label's format open, so each builder must end with kClosing. Width and length are
// whole commands in dots: at 8 dots per millimetre, 60 x 30 mm gives ^PW480 and ^LL240.
QString opening(const char *printRate, const char *width, const char *length)
{
    return setUpFormat(printRate) + QStringLiteral("^XA\n^MMT\n") + QLatin1String(width) + QLatin1Char('\n') +
           QLatin1String(length) + QStringLiteral("\n^LS0\n");
}

const QString kClosing = QStringLiteral("^PQ1,0,1,Y\n^XZ\n");

// One field line: the literal text before, the value escaped for ^FH, the literal text after.
QString field(const char *before, const QString &value, const char *after)
{
    // Only the value is escaped. `before` must hold ^FH ahead of ^FD, or the printer would print
    // an escape such as _5E as text.
    return QLatin1String(before) + zplFieldValue(value) + QLatin1String(after) + QLatin1Char('\n');
}

// The ">:" starts Code 128 in subset B, which covers letters as well as digits. The SKU "AB_1"
// gives the line "^FH^FD>:AB_5F1^FS".
QString barcode(const char *position, const QString &sku)
{
    return QLatin1String(position) + QStringLiteral("\n^FH^FD>:") + zplFieldValue(sku) + QStringLiteral("^FS\n");
}

// Takes a copy because remove() edits in place: 05/03/2024 becomes 05032024.
QString withoutSlashes(QString date)
{
    return date.remove(QLatin1Char('/'));
}

QString firstWord(const QString &name)
{
    const qsizetype space = name.indexOf(QLatin1Char(' '));
    return space < 0 ? name : name.left(space);
}

// 1 gives "Last 1 character of Serial Number", 4 gives "Last 4 characters of Serial Number".
QString tailText(int count)
{
    return QStringLiteral("Last %1 character%2 of Serial Number").arg(count).arg(count == 1 ? "" : "s");
}

// Must equal the number of parts generateProductNameParts returns, since fillTemplate uses it to
// step over the name keys. Without ranges the whole name is one part.
int rangeCount(const LabelSettings &settings)
{
    const auto &ranges = settings.productNameSplit.ranges;
    return ranges && !ranges->isEmpty() ? int(ranges->size()) : 1;
}

// The keys count from 1 and must be spelled as in generateProductNameParts, or the offered
// placeholder would not be the one filled.
ZplPlaceholders namePartPlaceholders(int count)
{
    ZplPlaceholders out;
    for (int i = 1; i <= count; ++i)
        out.append({QStringLiteral("productNamePart%1").arg(i), QStringLiteral("Product Name (part %1)").arg(i)});
    return out;
}

// The reference points into `terminal`, which has to outlive it.
const CustomZPLLabelModel &customLabels(const TerminalModel &terminal)
{
    if (!terminal.customZPLLabel)
        throw PrintError(QStringLiteral("Please provide custom zpl before trying to print label !"));
    return *terminal.customZPLLabel;
}

// The name parts, then the kind's keys (from its placeholder list, after the name parts) with `values` in order.
QString fillTemplate(const LabelBlock &block, const QString &name, const ZplPlaceholders &keys,
                     const QStringList &values)
{
    PlaceholderValues map;
    // The name parts bring their own keys, so they do not depend on the order of `keys`.
    for (const auto &[key, value] : generateProductNameParts(name, block.settings))
        map.append({key, zplFieldValue(value)});
    const int nameParts = rangeCount(block.settings);
    // Pairs by position alone: with two name ranges, value 0 of a product batch goes to
    // keys.at(2), "date". A value added, dropped or moved must change in the placeholder list too,
    // and there may be no more values than keys after the name parts.
    for (qsizetype i = 0; i < values.size(); ++i)
        map.append({keys.at(nameParts + i).first, zplFieldValue(values.at(i))});
    return replacePlaceholders(block.templateText, map);
}

// Zero is settled here as no text; other counts, negative ones included, are left to lastChars.
QString tail(const QString &serial, int count)
{
    // Widened first: the magnitude of the smallest int is no int.
    return count == 0 ? QString() : lastChars(serial, qint64(count));
}

} // namespace

QString zplFieldValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        const char16_t u = c.unicode();
        // The underscore is the character ^FH escapes with, so it needs escaping itself; ^ and ~
        // begin commands. Two digits are always written, as ^FH expects: "A^B_1" becomes
        // "A_5EB_5F1" and a tab becomes "_09".
        if (u == '_' || u == '^' || u == '~' || escpos::isControlCharacter(u))
            out += QStringLiteral("_%1").arg(uint(u), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

QByteArray encodeZpl(const QString &program)
{
    const escpos::CodePageTable *cp1252 = nullptr;
    // The table has to be in the list, since the loop below uses it without a further test.
    for (const escpos::CodePageTable &table : escpos::codePageTables())
        if (table.name == QLatin1String("WPC1252"))
            cp1252 = &table;
    QByteArray out;
    out.reserve(program.size() + program.size() / 8);
    // Follows the printer's character set through the program, so that each stretch of text is
    // encoded as the printer will read it there.
    bool utf8 = false;
    for (qsizetype i = 0; i < program.size(); ++i) {
        const QChar c = program.at(i);
        // Only a command can match: a caret in a value was already turned into _5E by
        // zplFieldValue. The command's own characters are still written below.
        if (c == QLatin1Char('^') && program.mid(i + 1, 2).compare(QLatin1String("CI"), Qt::CaseInsensitive) == 0) {
            qsizetype j = i + 3;
            // Reads the whole number, so that ^CI280 is not taken for ^CI28. A number other than
            // 28 puts the encoding back to Windows-1252.
            while (j < program.size() && program.at(j).isDigit())
                ++j;
            utf8 = program.mid(i + 3, j - i - 3) == QLatin1String("28");
        }
        // The two halves form one character and must be converted together; outside UTF-8 they
        // give one question mark, not two.
        if (c.isHighSurrogate() && i + 1 < program.size() && program.at(i + 1).isLowSurrogate()) {
            out += utf8 ? program.mid(i, 2).toUtf8() : QByteArray("?");
            ++i;
            continue;
        }
        const char16_t u = c.unicode();
        // ASCII is the same byte in both character sets, so the commands come out alike in either
        // mode.
        if (u < 0x80) {
            out += char(u);
        } else if (utf8) {
            out += QString(c).toUtf8();
        } else {
            // The place in the upper half gives the byte: the euro sign comes first and becomes
            // 0x80, where UTF-8 would need E2 82 AC. A character not in the table becomes a
            // question mark.
            const auto found = std::find(cp1252->upper.begin(), cp1252->upper.end(), u);
            out += found != cp1252->upper.end() ? char(0x80 + (found - cp1252->upper.begin())) : '?';
        }
    }
    return out;
}

ZplPlaceholders generateProductNameParts(const QString &name, const LabelSettings &settings)
{
    const auto &ranges = settings.productNameSplit.ranges;
    // No ranges means no split: the whole name goes into productNamePart1, so a template with that
    // key still gets its text.
    if (!ranges || ranges->isEmpty())
        return {{QStringLiteral("productNamePart1"), name}};
    ZplPlaceholders out;
    int k = 1;
    // Parts are numbered in the order of the ranges, not by where they lie in the name; ranges may
    // overlap or leave gaps.
    for (const ProductNameRange &range : *ranges)
        out.append({QStringLiteral("productNamePart%1").arg(k++), substringRange(name, range.start, range.end)});
    return out;
}

// After the name parts, the order is that of the values in printProductBatchZPLLabel, and the two
// must change together.
ZplPlaceholders productBatchPlaceholders(const LabelSettings &settings)
{
    ZplPlaceholders out = namePartPlaceholders(rangeCount(settings));
    out += ZplPlaceholders{
        {QStringLiteral("date"), QStringLiteral("Date")},
        {QStringLiteral("currencySymbol"), QStringLiteral("Currency Symbol (e.g. £, $, €)")},
        {QStringLiteral("price"), QStringLiteral("Price")},
        {QStringLiteral("rrp"), QStringLiteral("Recommended Retail Price")},
        {QStringLiteral("serialNumber"), QStringLiteral("Serial Number")},
        {QStringLiteral("serialNumberLastCharacters"), tailText(settings.serialNumberLast)},
        {QStringLiteral("condition"), QStringLiteral("Product Condition")},
        {QStringLiteral("sku"), QStringLiteral("Stock Keeping Unit")},
    };
    return out;
}

// The order after the name parts is shared with the value list in printJobZPLLabel.
ZplPlaceholders jobPlaceholders(const LabelSettings &settings)
{
    ZplPlaceholders out = namePartPlaceholders(rangeCount(settings));
    out += ZplPlaceholders{
        {QStringLiteral("repairId"), QStringLiteral("Repair ID")},
        {QStringLiteral("dateWithTimeInAmPm"), QStringLiteral("Date with Time (AM/PM format)")},
        {QStringLiteral("expectedDateOfCompletion"), QStringLiteral("Expected Date of Completion")},
        {QStringLiteral("serialNumber"), QStringLiteral("Serial Number")},
        {QStringLiteral("customerName"), QStringLiteral("Customer Name")},
        {QStringLiteral("customerContactNumber"), QStringLiteral("Customer Contact Number")},
        {QStringLiteral("bookInDay"), QStringLiteral("Book-in Day")},
        {QStringLiteral("bookInMonth"), QStringLiteral("Book-in Month")},
        {QStringLiteral("bookInYear"), QStringLiteral("Book-in Year")},
        {QStringLiteral("completeInDay"), QStringLiteral("Completion Day")},
        {QStringLiteral("completeInMonth"), QStringLiteral("Completion Month")},
        {QStringLiteral("completeInYear"), QStringLiteral("Completion Year")},
    };
    return out;
}

// The order after the name parts is shared with the value list in printBuyBackZPLLabel.
ZplPlaceholders buyBackPlaceholders(const LabelSettings &settings)
{
    ZplPlaceholders out = namePartPlaceholders(rangeCount(settings));
    out += ZplPlaceholders{
        {QStringLiteral("expiresOn"), QStringLiteral("Expiry Date")},
        {QStringLiteral("serialNumber"), QStringLiteral("Serial Number")},
        {QStringLiteral("serialNumberLastCharacters"), tailText(settings.serialNumberLast)},
        {QStringLiteral("buyBackId"), QStringLiteral("BuyBack ID")},
        {QStringLiteral("customerFirstName"), QStringLiteral("Customer First Name")},
        {QStringLiteral("customerMobileNumber"), QStringLiteral("Customer Mobile Number")},
        {QStringLiteral("sku"), QStringLiteral("Stock Keeping Unit")},
    };
    return out;
}

QString generateProductBatchZPLLabel60x30mm(const ProductBatchLabelInput &in)
{
    QString out = opening("^PR7,7", "^PW480", "^LL240");
    // The name is sent in UTF-8, and ^CI27 after it returns to Windows-1252 for the fields that
    // set no character set, such as the condition. Text beyond the second piece is not printed.
    out += field("^FT24,50^A0N,28,28^FH^CI28^FD", substringRange(in.productName, 0, 32), "^FS^CI27");
    out += field("^FT24,85^A0N,28,28^FH^CI28^FD", substringRange(in.productName, 32, 64), "^FS^CI27");
    out += barcode("^BY2,3,18^FT41,197^BCN,,Y,N", in.sku);
    out += field("^FT24,106^AAN,18,10^FH^FDCondition - ", in.condition, "^FS");
    // With 01/02/2024 and the serial number 356789012345678 this prints "01022024 | SN: 345678".
    out +=
        field("^FT24,122^AAN,9,5^FH^FD", withoutSlashes(in.date) + kSeparator + lastChars(in.serialNumber, 6), "^FS");
    // The price stays in Windows-1252, so a pound sign goes out as the single byte A3.
    out += field("^FT190,171^A0N,68,68^FH^CI27^FD", in.currencySymbol + in.price, "^FS^CI27");
    return out + kClosing;
}

QString generateProductBatchZPLLabel80x40mm(const ProductBatchLabelInput &in)
{
    QString out = opening("^PR2,2", "^PW671", "^LL320");
    out += barcode("^BY2,3,66^FT42,272^BCN,,Y,N", in.sku);
    // ^FB with R aligns the price to the right of a 624-dot block, so a longer price grows to the
    // left.
    out += field("^FT0,269^A0N,69,71^FB624,1,18,R^FH^CI27^FD", in.currencySymbol + in.price, "^FS^CI27");
    // Three lines of up to 38 characters here, against two of 32 on the small label.
    out += field("^FT39,54^A0N,34,33^FH^CI28^FD", substringRange(in.productName, 0, 38), "^FS^CI27");
    out += field("^FT39,97^A0N,34,33^FH^CI28^FD", substringRange(in.productName, 38, 76), "^FS^CI27");
    out += field("^FT39,140^A0N,34,33^FH^CI28^FD", substringRange(in.productName, 76, 114), "^FS^CI27");
    out += field("^FPH,1^FT39,177^A0N,27,28^FH^CI28^FDCondition: ", in.condition, "^FS^CI27");
    out += field("^FT42,199^A0N,17,18^FH^CI28^FD", withoutSlashes(in.date) + kSeparator + lastChars(in.serialNumber, 6),
                 "^FS^CI27");
    return out + kClosing;
}

QString generateBuyBackZPLLabel60x30mm(const BuyBackLabelInput &in)
{
    QString out = opening("^PR7,7", "^PW480", "^LL240");
    out += field("^FT29,94^A0N,23,23^FH^CI28^FD", substringRange(in.productName, 0, 32), "^FS^CI27");
    out += field("^FT29,123^A0N,23,23^FH^CI28^FD", substringRange(in.productName, 32, 64), "^FS^CI27");
    out += barcode("^BY1,3,21^FT31,205^BCN,,Y,N", in.sku);
    out += field("^FT28,177^AAN,18,10^FH^FDExpires on - ", in.expiryDate, "^FS");
    // The expiry date is on the label twice: with its slashes in the line above, and without them
    // here beside the serial number.
    out += field("^FT244,202^AAN,9,5^FH^FD", withoutSlashes(in.expiryDate) + kSeparator + lastChars(in.serialNumber, 6),
                 "^FS");
    // ^FT gives each field its own position, so this line prints above the name although it is
    // written later.
    out += field("^FT24,60^A0N,31,41^FH^CI28^FDBuyback ID - ", in.buyBackId, "^FS^CI27");
    out += field("^FT28,156^A0N,23,23^FH^CI28^FDCustomer: ",
                 firstWord(in.customerName) + QStringLiteral(", ") + in.customerMobileNumber, "^FS^CI27");
    return out + kClosing;
}

QString generateBuyBackZPLLabel80x40mm(const BuyBackLabelInput &in)
{
    QString out = opening("^PR2,2", "^PW631", "^LL312");
    out += field("^FT21,62^A0N,45,58^FH^CI28^FDBuyback ID - ", in.buyBackId, "^FS^CI27");
    out += field("^FT21,107^A0N,34,33^FH^CI28^FD", substringRange(in.productName, 0, 38), "^FS^CI27");
    out += field("^FT21,150^A0N,34,33^FH^CI28^FD", substringRange(in.productName, 38, 76), "^FS^CI27");
    // Only the first word of the customer's name is printed, followed by the whole mobile number.
    out += field("^FT21,193^A0N,34,33^FH^CI28^FDCustomer: ",
                 firstWord(in.customerName) + QStringLiteral(", ") + in.customerMobileNumber, "^FS^CI27");
    out += field("^FT21,219^AAN,18,10^FH^FDExpires on - ", in.expiryDate, "^FS");
    out += barcode("^BY2,3,36^FT122,262^BCN,,Y,N", in.sku);
    out += field("^FT344,219^AAN,18,10^FH^FD",
                 withoutSlashes(in.expiryDate) + kSeparator + lastChars(in.serialNumber, 6), "^FS");
    return out + kClosing;
}

QString generateJobZPLLabel60x30mm(const JobLabelInput &in)
{
    QString out = opening("^PR7,7", "^PW480", "^LL240");
    // The job text is laid out like a product name, in two pieces, and the rest is dropped.
    out += field("^FT29,89^A0N,23,23^FH^CI28^FD", substringRange(in.jobText, 0, 32), "^FS^CI27");
    out += field("^FT29,118^A0N,23,23^FH^CI28^FD", substringRange(in.jobText, 32, 64), "^FS^CI27");
    out += field("^FT29,146^AAN,18,10^FH^FDDate: ", in.bookedInText, "^FS");
    out += field("^FT27,60^A0N,31,41^FH^CI28^FDRepair ID - ", in.repairId, "^FS^CI27");
    out += field("^FT29,207^A0N,23,23^FH^CI28^FDCustomer: ",
                 firstWord(in.customerName) + QStringLiteral(", ") + in.customerContactNumber, "^FS^CI27");
    out += field("^FT29,172^AAN,18,10^FH^FDIMEI/SN: ", lastChars(in.serialNumber, 6), "^FS");
    return out + kClosing;
}

// Differs from the small job label in more than size: it prints the customer's full name and the
// expected completion date, but no serial number.
QString generateJobZPLLabel80x40mm(const JobLabelInput &in)
{
    QString out = opening("^PR2,2", "^PW687", "^LL320");
    out += field("^FPH,1^FT51,115^A0N,23,23^FH^CI28^FDCustomer: ",
                 in.customerName + QStringLiteral(", ") + in.customerContactNumber, "^FS^CI27");
    out += field("^FPH,1^FT51,144^A0N,23,23^FH^CI28^FDDate Booked In: ", in.bookedInText, "^FS^CI27");
    out += field("^FPH,1^FT51,202^A0N,23,23^FH^CI28^FDDevice/Fault: ", substringRange(in.jobText, 0, 38), "^FS^CI27");
    // This line has no caption to make room for, so it takes 52 characters, 38 to 90, where the
    // one above takes 38.
    out += field("^FPH,1^FT51,231^A0N,23,23^FH^CI28^FD", substringRange(in.jobText, 38, 90), "^FS^CI27");
    out +=
        field("^FPH,1^FT51,289^A0N,23,23^FH^CI28^FDExpected Completion Date: ", in.expectedCompletionText, "^FS^CI27");
    out += field("^FT51,70^A0N,39,38^FH^CI28^FDRepair ID: ", in.repairId, "^FS^CI27");
    return out + kClosing;
}

QString printProductBatchZPLLabel(const ProductBatchLabelInput &in, const TerminalModel &terminal)
{
    switch (printerLabelSizeFromStored(terminal.labelSize)) {
    case PrinterLabelSize::label_80x40mm:
        return generateProductBatchZPLLabel80x40mm(in);
    case PrinterLabelSize::label_custom: {
        const LabelBlock &block = customLabels(terminal).productBatch;
        // The values stand in the order of productBatchPlaceholders. Both the full serial number
        // and its tail are given, so the template can use either.
        return fillTemplate(block, in.productName, productBatchPlaceholders(block.settings),
                            {withoutSlashes(in.date), in.currencySymbol, in.price, in.rrp, in.serialNumber,
                             tail(in.serialNumber, block.settings.serialNumberLast), in.condition, in.sku});
    }
    case PrinterLabelSize::label_60x30mm:
        // Goes on to the return after the switch, which gives the function a result even for a
        // value outside the listed cases.
        break;
    }
    return generateProductBatchZPLLabel60x30mm(in);
}

QString printBuyBackZPLLabel(const BuyBackLabelInput &in, const TerminalModel &terminal)
{
    switch (printerLabelSizeFromStored(terminal.labelSize)) {
    case PrinterLabelSize::label_80x40mm:
        return generateBuyBackZPLLabel80x40mm(in);
    case PrinterLabelSize::label_custom: {
        const LabelBlock &block = customLabels(terminal).buyback;
        // In the order of buyBackPlaceholders. The expiry date keeps its slashes here, while the
        // product batch date loses them.
        return fillTemplate(block, in.productName, buyBackPlaceholders(block.settings),
                            {in.expiryDate, in.serialNumber, tail(in.serialNumber, block.settings.serialNumberLast),
                             in.buyBackId, firstWord(in.customerName), in.customerMobileNumber, in.sku});
    }
    case PrinterLabelSize::label_60x30mm:
        break;
    }
    return generateBuyBackZPLLabel60x30mm(in);
}

QString printJobZPLLabel(const JobLabelInput &in, const TerminalModel &terminal)
{
    switch (printerLabelSizeFromStored(terminal.labelSize)) {
    case PrinterLabelSize::label_80x40mm:
        return generateJobZPLLabel80x40mm(in);
    case PrinterLabelSize::label_custom: {
        const LabelBlock &block = customLabels(terminal).job;
        // The parts are written without leading zeros: 5 March 2024 gives "5", "3" and "2024". An
        // invalid date gives 0 for each part.
        const QDate in1 = in.bookInDate.date();
        const QDate in2 = in.expectedCompletionDate.date();
        // The job text takes the product name's place and is split by the same ranges into the
        // productNamePart keys; the rest follows jobPlaceholders.
        return fillTemplate(block, in.jobText, jobPlaceholders(block.settings),
                            {in.repairId, in.bookedInText, in.expectedCompletionText, in.serialNumber, in.customerName,
                             in.customerContactNumber, QString::number(in1.day()), QString::number(in1.month()),
                             QString::number(in1.year()), QString::number(in2.day()), QString::number(in2.month()),
                             QString::number(in2.year())});
    }
    case PrinterLabelSize::label_60x30mm:
        break;
    }
    return generateJobZPLLabel60x30mm(in);
}

} // namespace pos
