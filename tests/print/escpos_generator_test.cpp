/*
 * Pins down the exact bytes that the ESC/POS generator sends for text, rows, barcodes, QR codes
 * and the cutter, drawer and feed commands. A Generator remembers the style and code table it last
 * sent, so the order of calls within a test decides which bytes are expected. Most layouts are
 * compared as hex, while wrapped rows and readable barcodes go through the decoder, which turns
 * the bytes back into lines. The later tests cover text encoding and the capability profiles that
 * tie code page names to the numbers a printer understands.
 */
#include "print/escpos.h"
#include "print/print_fixture.h"
#include "support/escpos_decoder.h"

#include "model/json.h"

#include <gtest/gtest.h>

namespace pos {
namespace {

using escpos::Align;
using escpos::CapabilityProfile;
using escpos::Column;
using escpos::Generator;
using escpos::Styles;
using test::hexBytes;

// Each call returns a fresh generator with no style or code table sent yet, so tests do not affect
// each other.
Generator generator(PaperSize size = PaperSize::mm80)
{
    return Generator(size, CapabilityProfile::load(QStringLiteral("TP806L")));
}

// Widths that are not listed, here 76 and 0, fall back to 80 mm paper with its 48 characters and
// 558 dots.
TEST(PaperSizeTest, StoredWidthsMapToPaperSizes)
{
    const struct
    {
        int width;
        PaperSize size;
        int characters;
        int dots;
    } cases[] = {{58, PaperSize::mm58, 32, 372},
                 {72, PaperSize::mm72, 42, 503},
                 {80, PaperSize::mm80, 48, 558},
                 {76, PaperSize::mm80, 48, 558},
                 {0, PaperSize::mm80, 48, 558}};
    for (const auto &c : cases) {
        EXPECT_EQ(getPaperSize(c.width), c.size) << c.width;
        EXPECT_EQ(paperCharactersPerLine(getPaperSize(c.width)), c.characters) << c.width;
        EXPECT_EQ(paperWidthDots(getPaperSize(c.width)), c.dots) << c.width;
    }
}

// ESC @ puts the printer back to its defaults, code table included, so reset() has to select the
// table again. The last byte, 0x10, is 16, the number the profile gives WPC1252.
TEST(EscPosGeneratorTest, ResetSelectsTheGlobalCodeTableOnceOneIsSet)
{
    Generator g = generator();
    EXPECT_EQ(g.reset(), hexBytes("1B40"));
    EXPECT_EQ(g.setGlobalCodeTable(QStringLiteral("WPC1252")), hexBytes("1B7410"));
    EXPECT_EQ(g.reset(), hexBytes("1B40 1B7410"));
}

TEST(EscPosGeneratorTest, TextSendsOnlyTheStyleChangesThenKanjiCancelAndCodeTable)
{
    Generator g = generator();
    g.setGlobalCodeTable(QStringLiteral("WPC1252"));
    Styles heading;
    heading.bold = true;
    heading.align = Align::center;
    // In order: centre, bold on, cancel Kanji mode, select the code table, the two letters and a
    // line feed.
    EXPECT_EQ(g.text(QStringLiteral("Hi"), heading), hexBytes("1B6131 1B4501 1C2E 1B7410 4869 0A"));
    // Same style again: no style bytes.
    EXPECT_EQ(g.text(QStringLiteral("Hi"), heading), hexBytes("1C2E 1B7410 4869 0A"));
    Styles big = heading;
    big.width = 2;
    big.height = 2;
    // The size byte holds width less one in its high half and height less one in its low half, so
    // 2 by 2 gives 0x11. The last argument adds one more line feed.
    EXPECT_EQ(g.text(QStringLiteral("A"), big, 1), hexBytes("1D2111 1C2E 1B7410 41 0A 0A"));
    // Default styles after a large bold heading: alignment, bold and size each differ from what
    // was last sent, so each is sent back.
    EXPECT_EQ(g.text(QStringLiteral("£")), hexBytes("1B6130 1B4500 1D2100 1C2E 1B7410 A3 0A"));
}

TEST(EscPosGeneratorTest, RowPlacesEachCellAtItsTwelfthAndAlignsWithinIt)
{
    Generator g = generator(PaperSize::mm80);
    Styles right;
    right.align = Align::right;
    // 558 dots: a twelfth is 46.5 dots, a character 11.625; right-aligned cells end 5 dots before their boundary.
    EXPECT_EQ(g.row({Column(QStringLiteral("Qty"), 1), Column(QStringLiteral("Item"), 7),
                     Column(QStringLiteral("Price"), 2, right), Column(QStringLiteral("Total"), 2, right)}),
              hexBytes("1B240000 1C2E 517479"
                       "1B242E00 1C2E 4974656D"
                       "1B249101 1C2E 5072696365"
                       "1B24EE01 1C2E 546F74616C 0A"));
}

TEST(EscPosGeneratorTest, RowTextLongerThanItsCellContinuesWithinTheCell)
{
    Generator g = generator(PaperSize::mm80);
    const QStringList lines =
        test::decodeEscPos(g.row({Column(QStringLiteral("ABCDEFGH"), 1), Column(QStringLiteral("x"), 11)}));
    // A cell of one twelfth is 46.5 dots, room for four characters by width alone, yet three are
    // expected on a line. The short neighbour appears on the first line and is not repeated.
    EXPECT_EQ(lines, QStringList({"{pos 0}ABC{pos 46}x", "{pos 0}DEF", "{pos 0}GH"}));
    // The widths must add up to twelve; 5 + 6 makes eleven, so the row is refused.
    EXPECT_THROW(g.row({Column(QStringLiteral("a"), 5), Column(QStringLiteral("b"), 6)}), PrintError);
}

// The rule is 32 dashes because 58 mm paper holds 32 characters. cut() feeds five lines first, and
// drawer() takes the connector pin, 2 or 5, which goes out as the digit 0 or 1.
TEST(EscPosGeneratorTest, RuleCutDrawerAndFeedBytes)
{
    Generator g = generator(PaperSize::mm58);
    EXPECT_EQ(g.hr(), hexBytes("1C2E") + QByteArray(32, '-') + '\n');
    EXPECT_EQ(g.cut(), hexBytes("0A0A0A0A0A 1D5630"));
    EXPECT_EQ(g.drawer(2), hexBytes("1B7030 3330"));
    EXPECT_EQ(g.drawer(5), hexBytes("1B7031 3330"));
    EXPECT_EQ(g.feed(2), hexBytes("1B6402"));
}

TEST(EscPosGeneratorTest, Code39ChecksItsDataAndSendsTheBarcodeCommands)
{
    Generator g = generator();
    escpos::Barcode39 bars;
    bars.data = QStringLiteral("*RM42*");
    bars.height = 60;
    bars.moduleWidth = 2;
    bars.align = Align::left;
    // Text below the bars, module width 2, height 60 (0x3C), then the data closed by a zero byte.
    // Left alignment sends nothing, since it is already in force.
    EXPECT_EQ(g.barcode39(bars), hexBytes("1D4802 1D7702 1D683C 1D6B04 2A524D34322A 00"));

    bars.data = QStringLiteral("*rm42*");
    // Caught by hand rather than with EXPECT_THROW, because the message is compared as well as the
    // type.
    try {
        g.barcode39(bars);
        ADD_FAILURE() << "lower case accepted";
    } catch (const PrintError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Exception: Barcode: Data is not valid"));
    }
    bars.data = QStringLiteral("A");
    try {
        g.barcode39(bars);
        ADD_FAILURE() << "one character accepted";
    } catch (const PrintError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Exception: Barcode: Wrong data range"));
    }
}

TEST(EscPosGeneratorTest, ReadableCode39DropsWhatTheBarsCannotCarryAndPrintsTheTextWhole)
{
    // Brackets are dropped and the lower-case letter is raised, while the space, the hyphen and
    // the framing asterisks are kept.
    EXPECT_EQ(escpos::code39Data(QStringLiteral("*(0770) 090-12a*")), QStringLiteral("*0770 090-12A*"));
    Generator g = generator();
    escpos::Barcode39 bars;
    bars.data = QStringLiteral("*rm42*");
    bars.height = 60;
    bars.align = Align::left;
    // The bars can hold just the upper-case form, so the printer's own text is turned off and the
    // original text follows as a line of its own.
    EXPECT_EQ(test::decodeEscPos(g.barcode39Readable(bars)), QStringList({"{code39 h60 text none *RM42*}", "*rm42*"}));
    // Data the bars can carry keeps the printer's own text line.
    bars.data = QStringLiteral("*RM42*");
    EXPECT_EQ(test::decodeEscPos(g.barcode39Readable(bars)), QStringList({"{code39 h60 text below *RM42*}"}));
}

TEST(EscPosGeneratorTest, Code128AndQrCodeBytes)
{
    Generator g = generator();
    // The length byte is 7: two bytes to choose code set B, then five for the data, because a
    // literal brace is sent twice.
    EXPECT_EQ(g.barcode128(QStringLiteral("AB{1"), 80, Align::left),
              hexBytes("1D4802 1D6850 1D6B49 07 7B42 41427B7B31"));
    // Model, module size and error correction come first, then the data is stored and at last
    // printed. The store command's length is 5: three fixed bytes and the two letters.
    EXPECT_EQ(g.qrcode(QStringLiteral("hi"), 6, Align::left), hexBytes("1D286B 0400 3141 3200"
                                                                       "1D286B 0300 3143 06"
                                                                       "1D286B 0300 3145 30"
                                                                       "1D286B 0500 3150 30 6869"
                                                                       "1D286B 0300 3151 30 0A"));
}

// The same sign gets another byte in each table: the pound sign is A3 in WPC1252 but 9C in CP437.
// Without a table, typographic marks are replaced by plain ones.
TEST(EscPosEncodingTest, TextIsEncodedThroughTheCodeTable)
{
    const struct
    {
        const char *text;
        std::optional<QString> table;
        QByteArray bytes;
    } cases[] = {
        {"£5", std::nullopt, hexBytes("A335")},
        {"£€", QStringLiteral("WPC1252"), hexBytes("A380")},
        {"£é", QStringLiteral("CP437"), hexBytes("9C82")},
        {"€", QStringLiteral("CP858"), hexBytes("D5")},
        {"’´»•", std::nullopt, QByteArray("''\".")},
        // Control characters in a name could start printer commands.
        {"a\x1b@b\tc\x7f", std::nullopt, QByteArray("a@bc")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(escpos::encodeText(QString::fromUtf8(c.text), c.table), c.bytes) << c.text;
    // A character the target cannot express throws rather than printing as something else.
    EXPECT_THROW(escpos::encodeText(QStringLiteral("€"), std::nullopt), PrintError);
    EXPECT_THROW(escpos::encodeText(QString::fromUtf8("\xF0\x9F\x98\x80"), QStringLiteral("WPC1252")), PrintError);
}

TEST(EscPosProfileTest, UnknownProfilesAndCodePagesFailWithTheirNames)
{
    try {
        CapabilityProfile::load(QStringLiteral("XYZ"));
        ADD_FAILURE() << "unknown profile loaded";
    } catch (const PrintError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Exception: The CapabilityProfile 'XYZ' does not exist"));
    }
    Generator g = generator();
    try {
        g.setGlobalCodeTable(QStringLiteral("CP999"));
        ADD_FAILURE() << "unknown code page selected";
    } catch (const PrintError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Exception: Code Page 'CP999' isn't defined for this profile"));
    }
}

TEST(EscPosProfileTest, CapabilityTableListsTheProfilesInOrderWithTheirCodePages)
{
    const auto json = Json::parse(escpos::capabilitiesJson().toStdString());
    QStringList names;
    for (const auto &[name, profile] : json.at("profiles").items())
        names.append(QString::fromStdString(name));
    // Comparing the two lists whole checks their order as well as their names.
    EXPECT_EQ(names, escpos::profileNames());
    const auto &tp806l = json.at("profiles").at("TP806L");
    EXPECT_EQ(tp806l.at("codePages").at("16"), "WPC1252");
    EXPECT_EQ(tp806l.at("codePages").at("0"), "CP437");
    // Every code page a profile names can encode text.
    for (const auto &[name, profile] : json.at("profiles").items())
        for (const auto &[number, page] : profile.at("codePages").items())
            EXPECT_NO_THROW(escpos::encodeText(QStringLiteral("abc"), QString::fromStdString(page.get<std::string>())))
                << page;
}

} // namespace
} // namespace pos
