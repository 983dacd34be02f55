/*
 * Builds sample documents for trying out printers: a receipt and a label in ESC/POS, and three
 * labels in ZPL. The functions only return the bytes and leave the sending to their caller. The
 * ESC/POS ones take the paper size from the given width, and the profile and code page from the
 * terminal: the receipt from its receipt printer fields, the label from its label printer fields.
 * Apart from the current time on the tickets and the store's currency symbol in the ZPL, the
 * sample texts are constant.
 */
#include "print/test_prints.h"

#include "print/escpos.h"
#include "print/zpl_labels.h"
#include "util/clock.h"

#include <QDateTime>

namespace pos {

namespace {

using escpos::Align;
using escpos::Column;
using escpos::Styles;

// A codeTable left out stays unset in the style. The tickets pass the terminal's table on the rows
// that carry a pound sign, the one character in their texts outside ASCII.
Styles sized(int width, int height, Align align = Align::left, std::optional<QString> codeTable = std::nullopt)
{
    Styles s;
    s.width = width;
    s.height = height;
    s.align = align;
    s.codeTable = std::move(codeTable);
    return s;
}

QByteArray oneBytePerCharacter(const QString &text)
{
    // Keeps the low byte of each UTF-16 unit, which is Latin-1 up to U+00FF: the pound sign U+00A3
    // becomes the single byte A3, where UTF-8 would give two. Higher characters lose their upper
    // byte, so the text must stay within Latin-1.
    QByteArray out;
    for (QChar c : text)
        out.append(char(c.unicode() & 0xff));
    return out;
}

} // namespace

QByteArray testTicket(int paperWidthMm, const TerminalModel &terminal)
{
    escpos::Generator g(getPaperSize(paperWidthMm), escpos::CapabilityProfile::load(terminal.receiptPrinterEscProfile));
    const std::optional<QString> table = terminal.receiptPrinterEscCodePage;
    const Styles right = sized(1, 1, Align::right);
    // The reset goes first so that styles left over from an earlier job do not carry into this
    // ticket.
    QByteArray out = g.reset();
    out += g.text(QStringLiteral("TEST SHOP"), sized(2, 2, Align::center), 1);
    out += g.text(QStringLiteral("1 Sample Street"), sized(1, 1, Align::center));
    out += g.text(QStringLiteral("Sampletown, ST1 2AB"), sized(1, 1, Align::center));
    out += g.text(QStringLiteral("Tel: 01234 567890"), sized(1, 1, Align::center));
    out += g.text(QStringLiteral("www.example.com"), sized(1, 1, Align::center), 1);
    out += g.hr();
    // The widths in each row of this ticket add up to 12 (1+7+2+2, 6+6, 8+4), so widening one
    // column means narrowing another.
    out += g.row({Column{QStringLiteral("Qty"), 1}, Column{QStringLiteral("Item"), 7},
                  Column{QStringLiteral("Price"), 2, right}, Column{QStringLiteral("Total"), 2, right}});
    // The loop reads indexes 0 to 3 unchecked, so an item needs all four texts. Nothing is summed:
    // 1.98 + 3.45 + 2.99 + 2.55 is the 10.97 typed in below, and 15.00 less that is the 4.03
    // change, so these texts must be changed together.
    const QList<QStringList> items = {{"2", "ONION RINGS", "0.99", "1.98"},
                                      {"1", "PIZZA", "3.45", "3.45"},
                                      {"1", "SPRING ROLLS", "2.99", "2.99"},
                                      {"3", "CRUNCHY STICKS", "0.85", "2.55"}};
    for (const QStringList &item : items)
        out += g.row({Column{item[0], 1}, Column{item[1], 7}, Column{item[2], 2, right}, Column{item[3], 2, right}});
    out += g.hr();
    out += g.row({Column{QStringLiteral("TOTAL"), 6, sized(2, 2, Align::left, table)},
                  Column{QStringLiteral("£10.97"), 6, sized(2, 2, Align::right, table)}});
    out += g.hr(QLatin1Char('='), 1);
    out += g.row({Column{QStringLiteral("Cash"), 8, sized(2, 1, Align::right, table)},
                  Column{QStringLiteral("£15.00"), 4, sized(2, 1, Align::right, table)}});
    out += g.row({Column{QStringLiteral("Change"), 8, sized(2, 1, Align::right, table)},
                  Column{QStringLiteral("£4.03"), 4, sized(2, 1, Align::right, table)}});
    out += g.feed(2);
    Styles bold;
    bold.bold = true;
    out += g.text(QStringLiteral("Thank you!"), bold);
    out +=
        g.text(QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).toString(QStringLiteral("MM/dd/yyyy H:m")), Styles(), 2);
    out += g.text(QString());
    escpos::Barcode39 bars;
    bars.data = QStringLiteral("-0123456789-");
    bars.height = 162;
    bars.moduleWidth = 2;
    out += g.barcode39(bars);
    out += g.text(QString());
    out += g.feed(1);
    // The cut has to stay last, as anything appended after it would print on the next piece of
    // paper.
    out += g.cut();
    return out;
}

QByteArray testLabelTicket(int paperWidthMm, const TerminalModel &terminal)
{
    escpos::Generator g(getPaperSize(paperWidthMm), escpos::CapabilityProfile::load(terminal.labelPrinterEscProfile));
    const std::optional<QString> table = terminal.labelPrinterEscCodePage;
    QByteArray out = g.reset();
    out += g.text(QStringLiteral("iPhone 14 Pro Max 512 GB"));
    const QString today = QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).toString(QStringLiteral("dd/MM/yyyy"));
    // Both columns leave their text empty and supply ready bytes in encoded instead. Those bytes
    // are Latin-1, so the pound sign comes out right only where the printer's active table has it
    // at A3.
    Column left{QString(), 6, sized(1, 1, Align::left, table)};
    left.encoded = oneBytePerCharacter(QStringLiteral("Used Like New, ") + today + QStringLiteral(", ABAC"));
    Column right{QString(), 6, sized(2, 2, Align::right, table)};
    right.encoded = oneBytePerCharacter(QStringLiteral("£ 1099.99"));
    out += g.row({left, right});
    escpos::Barcode39 bars;
    bars.data = QStringLiteral("*SKU-123*");
    bars.height = 40;
    bars.moduleWidth = 2;
    bars.align = Align::left;
    out += g.barcode39(bars);
    return out;
}

QByteArray testZplLabels(const StoreModel &store, const TerminalModel &terminal)
{
    // The inputs are filled by position and hold runs of neighbouring strings, so two swapped
    // values would still compile and merely print in the wrong place.
    const ProductBatchLabelInput product{QStringLiteral("Used Very New"),
                                         store.currencySymbol,
                                         QStringLiteral("12/23/2024"),
                                         QStringLiteral("99999.99"),
                                         QStringLiteral("Apple iPhone 14 Pro Max"),
                                         QStringLiteral("1223"),
                                         QStringLiteral("234SDFSDFSSADFDF"),
                                         QStringLiteral("RM1234444")};
    const BuyBackLabelInput buyBack{QStringLiteral("123444"),
                                    QStringLiteral("4999512112234"),
                                    QStringLiteral("Sam Sample"),
                                    QStringLiteral("12/23/2025"),
                                    QStringLiteral("Apple iPad Mini 7th Gen, 256 GB"),
                                    QStringLiteral("SDFSDF232444"),
                                    QStringLiteral("CH2444SN44")};
    const JobLabelInput job{QDateTime(QDate(2021, 1, 1), QTime(0, 0)),
                            QDateTime(QDate(2023, 1, 1), QTime(0, 0)),
                            QStringLiteral("123-456-1388"),
                            QStringLiteral("Alex Example"),
                            QStringLiteral("24 August 10:30 PM"),
                            QStringLiteral("25 September 2026"),
                            QStringLiteral("Samsung Galaxy Fold 4, 512 GB"),
                            QStringLiteral("4013"),
                            QStringLiteral("BMESFXVWERQQEPPP")};
    // Each label is encoded on its own and the results are joined, so one send carries all three.
    return encodeZpl(printProductBatchZPLLabel(product, terminal)) +
           encodeZpl(printBuyBackZPLLabel(buyBack, terminal)) + encodeZpl(printJobZPLLabel(job, terminal));
}

} // namespace pos
