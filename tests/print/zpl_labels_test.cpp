/*
 * Checks the ZPL text built for product batch, buy-back and job labels, and the bytes it is
 * encoded to for the printer. Small builders supply one sample input per label kind and a terminal
 * whose label size selects a fixed layout or the custom templates. Tests change a field or two of
 * those samples, run a generator or print function, and compare text, encoded bytes or placeholder
 * lists. Each test works on fresh copies, so they share no mutable state and can run in any order.
 */
#include "print/escpos.h"
#include "print/print_fixture.h"
#include "print/zpl_labels.h"

#include <gtest/gtest.h>

#include <limits>

namespace pos {
namespace {

using test::goldenPrintFile;

// Seventy characters in blocks of ten, each opened by its own letter, so a cut in the printed name
// shows its exact position: a line ending in C9 stopped after 30 characters.
const QString kLongName = QStringLiteral("A123456789B123456789C123456789D123456789E123456789F123456789G123456789");

// Values are given by position, so their order must follow the struct's fields: condition,
// currency symbol, date, price, name, rrp, serial, SKU. Most are strings, and a swap would still
// compile.
ProductBatchLabelInput product()
{
    return {QStringLiteral("Grade A"),
            QStringLiteral("£"),
            QStringLiteral("05/03/2025"),
            QStringLiteral("99.50"),
            kLongName,
            QStringLiteral("120.00"),
            QStringLiteral("354678901234567"),
            QStringLiteral("SKU42SN0")};
}

// The two-word name with a non-ASCII letter serves two checks: labels print just the first name,
// and the ë has to survive. Here too the order of the values is what assigns them to fields.
BuyBackLabelInput buyBack()
{
    return {QStringLiteral("1042"),       QStringLiteral("07700900123"),        QString::fromUtf8("Zoë Smith"),
            QStringLiteral("05/06/2025"), QStringLiteral("Samsung Galaxy S23"), QStringLiteral("R58M12AB"),
            QStringLiteral("BB7SN1")};
}

// The booking and completion times are given twice, as date-times and as ready-made text. The day,
// month and year placeholders print from the former, the AM/PM ones from the latter, so a changed
// sample time must be changed in both.
JobLabelInput job()
{
    return {QDateTime(QDate(2025, 3, 5), QTime(14, 15)),
            QDateTime(QDate(2025, 3, 12), QTime(17, 0)),
            QStringLiteral("07700900456"),
            QStringLiteral("Priya Patel"),
            QStringLiteral("5/3/2025 02:15 PM"),
            QStringLiteral("12/3/2025 05:00 PM"),
            QStringLiteral("J123456789K123456789L123456789M123456789"),
            QStringLiteral("4013"),
            QStringLiteral("356938035643809")};
}

// Just the label size differs from the loopback terminal. No custom templates are set here, which
// the test for a missing template relies on.
TerminalModel sized(const QString &labelSize)
{
    TerminalModel terminal = test::loopbackTerminal();
    terminal.labelSize = labelSize;
    return terminal;
}

TEST(ZplLabelsTest, FixedProgramsMatchTheirGoldenFiles)
{
    // The comparison is made after encoding, so a golden file pins the character set as well as
    // the layout. An intended layout change therefore needs its golden file updated with it.
    const struct
    {
        const char *file;
        QString program;
    } cases[] = {
        {"product_batch_60x30.zpl", printProductBatchZPLLabel(product(), sized(QStringLiteral("60x30mm")))},
        {"product_batch_80x40.zpl", printProductBatchZPLLabel(product(), sized(QStringLiteral("80x40mm")))},
        {"buyback_60x30.zpl", printBuyBackZPLLabel(buyBack(), sized(QStringLiteral("60x30mm")))},
        {"buyback_80x40.zpl", printBuyBackZPLLabel(buyBack(), sized(QStringLiteral("80x40mm")))},
        {"job_60x30.zpl", printJobZPLLabel(job(), sized(QStringLiteral("60x30mm")))},
        {"job_80x40.zpl", printJobZPLLabel(job(), sized(QStringLiteral("80x40mm")))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(encodeZpl(c.program), goldenPrintFile(QString::fromLatin1(c.file))) << c.file;
}

TEST(ZplLabelsTest, AnyOtherLabelSizeBuildsThe60x30Program)
{
    const QByteArray golden = goldenPrintFile(QStringLiteral("product_batch_60x30.zpl"));
    // Size names match exactly, including case: "80X40MM" does not select the 80x40 layout, and
    // "Custom" does not select the templates as "custom" does. An unrecognised size falls back
    // instead of failing.
    for (const char *size : {"", "100x50mm", "Custom", "80X40MM"})
        EXPECT_EQ(encodeZpl(printProductBatchZPLLabel(product(), sized(QString::fromLatin1(size)))), golden) << size;
}

TEST(ZplLabelsTest, ShortSerialsPrintWholeAndNoSerialEndsWithTheSeparator)
{
    ProductBatchLabelInput input = product();
    input.serialNumber = QStringLiteral("AB12");
    EXPECT_TRUE(generateProductBatchZPLLabel60x30mm(input).contains(QStringLiteral("^FD05032025 | SN: AB12^FS\n")));
    // An empty serial keeps its label and the space after the colon, so the field still closes
    // properly.
    input.serialNumber.clear();
    EXPECT_TRUE(generateProductBatchZPLLabel60x30mm(input).contains(QStringLiteral("^FD05032025 | SN: ^FS\n")));
    BuyBackLabelInput oneWord = buyBack();
    // With no space to split on, the whole name counts as the first name.
    oneWord.customerName = QStringLiteral("Cher");
    EXPECT_TRUE(generateBuyBackZPLLabel60x30mm(oneWord).contains(QStringLiteral("Customer: Cher, 07700900123^FS")));
}

TEST(ZplLabelsTest, ValuesCannotInjectPrinterCommands)
{
    // The name holds the two ZPL command prefixes and the underscore. The underscore must be
    // escaped as well, since it introduces a hex escape: left alone, text such as _5E in a name
    // would turn back into a caret.
    ProductBatchLabelInput input = product();
    input.productName = QStringLiteral("Case ^XA~JUS_x");
    input.sku = QStringLiteral("^XZ");
    const QString program = generateProductBatchZPLLabel60x30mm(input);
    EXPECT_TRUE(program.contains(QStringLiteral("^FDCase _5EXA_7EJUS_5Fx^FS")));
    // The leading >: belongs to the program and stays as it is; just the SKU after it is escaped.
    EXPECT_TRUE(program.contains(QStringLiteral("^FD>:_5EXZ^FS")));
    // The only commands are the program's own: two formats, each opened and closed once.
    EXPECT_EQ(program.count(QStringLiteral("^XA")), 2);
    EXPECT_EQ(program.count(QStringLiteral("^XZ")), 2);
    EXPECT_EQ(program.count(QStringLiteral("~JUS")), 0);
}

TEST(ZplLabelsTest, FieldsAreEncodedByTheirCharacterSet)
{
    // ^CI27 fields in code page 1252, ^CI28 fields in UTF-8.
    EXPECT_EQ(encodeZpl(QStringLiteral("^FD£€^FS")), QByteArray("^FD\xA3\x80^FS"));
    // The encoder has to follow the character set as it changes within one program: the same £ is
    // two bytes after ^CI28 and one byte again after ^CI27. The case above shows that code page
    // 1252 applies before any ^CI command.
    EXPECT_EQ(encodeZpl(QStringLiteral("^CI28^FD£€^FS^CI27^FD£")),
              QByteArray("^CI28^FD\xC2\xA3\xE2\x82\xAC^FS^CI27^FD\xA3"));
    // What code page 1252 lacks becomes a question mark rather than breaking the program.
    EXPECT_EQ(encodeZpl(QString::fromUtf8("^FDЖ")), QByteArray("^FD?"));
}

// Without ranges the default name split of LabelSettings stays in force, which the tests see as a
// single part holding the name.
LabelSettings settings(int serialNumberLast, QList<ProductNameRange> ranges = {})
{
    LabelSettings s;
    s.serialNumberLast = serialNumberLast;
    if (!ranges.isEmpty())
        s.productNameSplit.ranges = ranges;
    return s;
}

TerminalModel customTerminal()
{
    TerminalModel terminal = sized(QStringLiteral("custom"));
    CustomZPLLabelModel labels;
    // The bars keep neighbouring values apart, so an empty value is still visible and a field can
    // be picked by index. The SKU appears twice to prove that repeated keys are filled each time,
    // and the unknown key must come through untouched.
    labels.productBatch.templateText =
        QStringLiteral("{{productNamePart1}}|{{productNamePart2}}|{{date}}|{{currencySymbol}}{{price}}|{{rrp}}|"
                       "{{serialNumber}}|{{serialNumberLastCharacters}}|{{condition}}|{{sku}}|{{sku}}|{{unknown}}");
    // A negative count works by its magnitude, so -4 gives the last four characters, 4567 for the
    // sample serial. The zero used for buy-back labels gives an empty value.
    labels.productBatch.settings = settings(-4, {{0, 10}, {10, 20}});
    labels.buyback.templateText =
        QStringLiteral("{{productNamePart1}}|{{expiresOn}}|{{serialNumber}}|{{serialNumberLastCharacters}}|"
                       "{{buyBackId}}|{{customerFirstName}}|{{customerMobileNumber}}|{{sku}}");
    labels.buyback.settings = settings(0);
    labels.job.templateText = QStringLiteral(
        "{{productNamePart1}}|{{productNamePart2}}|{{repairId}}|{{dateWithTimeInAmPm}}|{{expectedDateOfCompletion}}|"
        "{{serialNumber}}|{{customerName}}|{{customerContactNumber}}|{{bookInDay}}/{{bookInMonth}}/{{bookInYear}}|"
        "{{completeInDay}}/{{completeInMonth}}/{{completeInYear}}");
    labels.job.settings = settings(6, {{0, 5}, {5, 200}});
    terminal.customZPLLabel = labels;
    return terminal;
}

// Every C0 control byte and DEL in any field (ESC, GS, NUL, DLE EOT, CR LF from a product, customer or job text)
// goes out as its ^FH hex escape: the bytes sent carry none of them, on every label kind, size and template.
TEST(ZplLabelsTest, NoControlByteOfAFieldReachesThePrinter)
{
    QList<char16_t> controls;
    for (char16_t c = 0; c < 0x20; ++c)
        controls.append(c);
    controls.append(0x7f);
    // The tested character sits between two letters, followed by the fixed pair DLE EOT, so each
    // value also carries a control sequence of more than one byte.
    const auto dirty = [](char16_t c) {
        return QStringLiteral("A") + QChar(c) + QStringLiteral("B") + QChar(char16_t(0x10)) + QChar(char16_t(0x04));
    };
    const QList<TerminalModel> terminals = {sized(QStringLiteral("60x30mm")), sized(QStringLiteral("80x40mm")),
                                            customTerminal()};
    for (char16_t c : controls) {
        SCOPED_TRACE(int(c));
        const QString value = dirty(c);
        ProductBatchLabelInput batch{value, value, value, value, value, value, value, value};
        BuyBackLabelInput pledge{value, value, value, value, value, value, value};
        JobLabelInput repair = job();
        // The two date-times keep their sample values, as they cannot hold free text.
        repair.customerContactNumber = repair.customerName = repair.bookedInText = repair.expectedCompletionText =
            repair.jobText = repair.repairId = repair.serialNumber = value;
        for (const TerminalModel &terminal : terminals) {
            for (const QString &program :
                 {printProductBatchZPLLabel(batch, terminal), printBuyBackZPLLabel(pledge, terminal),
                  printJobZPLLabel(repair, terminal)}) {
                const QByteArray bytes = encodeZpl(program);
                // Line feeds are let through because the program ends its own lines with them, so
                // a raw one from a field would pass here; the escape check below catches that.
                // Where char is signed, bytes from 0x80 up are negative and fail too, so the test
                // values must stay ASCII.
                for (const char byte : bytes)
                    ASSERT_TRUE((byte >= 0x20 && byte != 0x7f) || byte == '\n')
                        << "byte " << int(byte) << " in " << bytes.toStdString();
                // For ESC, 0x1b, this gives A_1BB_10_04: two zero-padded hex digits, then the
                // letter B. Upper case is needed because the escapes are written that way.
                const QString escaped = QStringLiteral("A_%1B_10_04").arg(uint(c), 2, 16, QLatin1Char('0')).toUpper();
                EXPECT_TRUE(program.contains(escaped)) << program.toStdString();
            }
        }
    }
    // The program's own line ends are its only line breaks.
    ProductBatchLabelInput clean = product();
    ProductBatchLabelInput broken = product();
    // An unescaped line feed would raise the count by one. The names differ in length, so this
    // also relies on the number of lines not depending on the name.
    broken.productName = QStringLiteral("Case\r\n^XA");
    EXPECT_EQ(generateProductBatchZPLLabel60x30mm(broken).count(QLatin1Char('\n')),
              generateProductBatchZPLLabel60x30mm(clean).count(QLatin1Char('\n')));
    EXPECT_TRUE(generateProductBatchZPLLabel60x30mm(broken).contains(QStringLiteral("^FDCase_0D_0A_5EXA^FS")));
}

TEST(ZplLabelsTest, CustomTemplatesFillEveryKeyOfTheirKindAndKeepUnknownKeys)
{
    const TerminalModel terminal = customTerminal();
    ProductBatchLabelInput input = product();
    // Seven characters fit in the first range, 0 to 10, so the second part is empty and two bars
    // meet.
    input.productName = QStringLiteral("Pixel 8");
    EXPECT_EQ(printProductBatchZPLLabel(input, terminal),
              QStringLiteral("Pixel 8||05032025|£99.50|120.00|354678901234567|4567|Grade A|SKU42SN0|SKU42SN0|"
                             "{{unknown}}"));
    // The expiry date keeps its slashes, while the product batch date above loses them. The gap
    // before 1042 is the serial tail with a count of zero.
    EXPECT_EQ(printBuyBackZPLLabel(buyBack(), terminal),
              QString::fromUtf8("Samsung Galaxy S23|05/06/2025|R58M12AB||1042|Zoë|07700900123|BB7SN1"));
    // The 40-character job text splits after five characters, and the second range's end of 200 is
    // cut back to the text's length. Day and month print without leading zeros.
    EXPECT_EQ(printJobZPLLabel(job(), terminal),
              QStringLiteral("J1234|56789K123456789L123456789M123456789|4013|5/3/2025 02:15 PM|12/3/2025 05:00 PM|"
                             "356938035643809|Priya Patel|07700900456|5/3/2025|12/3/2025"));
}

// The serial count comes from the stored settings: its smallest value, whose magnitude is no int, takes the whole
// serial as any count past its length does.
TEST(ZplLabelsTest, TheSmallestSerialCountTakesTheWholeSerial)
{
    TerminalModel terminal = customTerminal();
    terminal.customZPLLabel->productBatch.settings.serialNumberLast = std::numeric_limits<int>::min();
    ProductBatchLabelInput input = product();
    input.productName = QStringLiteral("Pixel 8");
    // Index 6 is the seventh value of the template, the serial tail. None of the values before it
    // may contain a bar, or the index would shift.
    EXPECT_EQ(printProductBatchZPLLabel(input, terminal).section(QLatin1Char('|'), 6, 6),
              QStringLiteral("354678901234567"));
}

TEST(ZplLabelsTest, CustomTemplateValuesAreEscapedToo)
{
    const TerminalModel terminal = customTerminal();
    ProductBatchLabelInput input = product();
    // The raw name has seven characters but eleven once escaped. The first part, limited to ten,
    // still holds it whole, so the split comes before the escaping; the other way round could cut
    // an escape in half.
    input.productName = QStringLiteral("^XA~JUS");
    EXPECT_TRUE(printProductBatchZPLLabel(input, terminal).startsWith(QStringLiteral("_5EXA_7EJUS|")));
}

TEST(ZplLabelsTest, CustomSizeWithoutTemplatesFailsWithTheMessage)
{
    const TerminalModel terminal = sized(QStringLiteral("custom"));
    for (int kind = 0; kind < 3; ++kind) {
        // The try block sits inside the loop so that one label kind failing to throw does not hide
        // the results of the others. The failure line is reached just when the call returns
        // normally.
        try {
            if (kind == 0)
                printProductBatchZPLLabel(product(), terminal);
            else if (kind == 1)
                printBuyBackZPLLabel(buyBack(), terminal);
            else
                printJobZPLLabel(job(), terminal);
            ADD_FAILURE() << "kind " << kind << " built without templates";
        } catch (const PrintError &error) {
            EXPECT_EQ(error.message(), QStringLiteral("Please provide custom zpl before trying to print label !"));
        }
    }
}

TEST(ZplLabelsTest, NamePartsFollowTheRanges)
{
    EXPECT_EQ(generateProductNameParts(QStringLiteral("Short"), settings(1)),
              ZplPlaceholders({{"productNamePart1", "Short"}}));
    // A range beyond the end of the name still yields its key with an empty value. Dropping the
    // key would leave its placeholder text on the label.
    EXPECT_EQ(generateProductNameParts(QStringLiteral("Short"), settings(1, {{0, 10}, {10, 20}})),
              ZplPlaceholders({{"productNamePart1", "Short"}, {"productNamePart2", ""}}));
    // The end of a range is exclusive. A start of -3 is raised to 0, giving 0123; an end of 100 is
    // lowered to 10, giving 89; and a range whose end lies before its start gives an empty part.
    EXPECT_EQ(generateProductNameParts(QStringLiteral("0123456789"), settings(1, {{-3, 4}, {8, 100}, {6, 2}})),
              ZplPlaceholders({{"productNamePart1", "0123"}, {"productNamePart2", "89"}, {"productNamePart3", ""}}));
}

TEST(ZplLabelsTest, PlaceholderListsAreTheKeysTheBuildersFill)
{
    const LabelSettings three = settings(1, {{0, 1}, {1, 2}, {2, 3}});
    const ZplPlaceholders productKeys = productBatchPlaceholders(three);
    // Three name parts plus eight other keys. The number of parts follows the ranges, so the
    // positions of the later keys shift with it.
    ASSERT_EQ(productKeys.size(), 11);
    EXPECT_EQ(productKeys.at(2),
              std::make_pair(QStringLiteral("productNamePart3"), QStringLiteral("Product Name (part 3)")));
    // The description carries the configured count and uses the singular for one.
    EXPECT_EQ(productKeys.at(8), std::make_pair(QStringLiteral("serialNumberLastCharacters"),
                                                QStringLiteral("Last 1 character of Serial Number")));
    EXPECT_EQ(buyBackPlaceholders(settings(4)).at(3).second, QStringLiteral("Last 4 characters of Serial Number"));
    // One name part plus twelve other keys; job labels have no key for the serial tail.
    EXPECT_EQ(jobPlaceholders(settings(4)).size(), 13);
    // A template naming every listed key leaves no placeholder behind.
    TerminalModel terminal = customTerminal();
    const auto templateOf = [](const ZplPlaceholders &keys) {
        QString text;
        for (const auto &[key, description] : keys)
            text += QStringLiteral("{{") + key + QStringLiteral("}}");
        return text;
    };
    terminal.customZPLLabel->productBatch.templateText = templateOf(productBatchPlaceholders(three));
    // The settings must be the ones the key list was built from. With the terminal's two ranges,
    // productNamePart3 would be unknown and stay in the output.
    terminal.customZPLLabel->productBatch.settings = three;
    terminal.customZPLLabel->buyback.templateText = templateOf(buyBackPlaceholders(settings(0)));
    terminal.customZPLLabel->job.templateText = templateOf(jobPlaceholders(terminal.customZPLLabel->job.settings));
    // The sample values contain no braces, so an opening pair in the result can just be a key that
    // was listed but not filled.
    EXPECT_FALSE(printProductBatchZPLLabel(product(), terminal).contains(QStringLiteral("{{")));
    EXPECT_FALSE(printBuyBackZPLLabel(buyBack(), terminal).contains(QStringLiteral("{{")));
    EXPECT_FALSE(printJobZPLLabel(job(), terminal).contains(QStringLiteral("{{")));
}

} // namespace
} // namespace pos
