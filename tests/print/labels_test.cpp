/*
 * Checks the labels for sold units, buybacks, reprinted stock and repair jobs. The generate
 * functions return one LabelDocuments that holds the same label as a ZPL program and as ESC/POS
 * bytes, and the print functions send one of them to a printer. The tests build models with the
 * small helpers, read the ZPL as text and the ESC/POS through decodeEscPos, and use a loopback
 * printer to see what is really sent. Input that cannot be labelled throws PrintError from the
 * generate functions, while the print functions show it as a toast.
 */
#include "model/condition_names.h"
#include "print/escpos.h"
#include "print/job_documents.h"
#include "print/print_fixture.h"
#include "print/product_labels.h"
#include "support/escpos_decoder.h"
#include "support/loopback_printer.h"
#include "support/recording_toast_sink.h"
#include "support/run_task.h"
#include "support/screenshot.h"

#include <QDateTime>

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

namespace pos {
namespace {

using test::decodeEscPos;
using test::LoopbackPrinter;
using test::loopbackTerminal;
using test::printStore;
using test::RecordingToastSink;
using test::runTask;

// The time is built in the local time zone, as the labels print local dates, so the expected dates
// hold wherever the tests run. The default of ten in the morning stays well clear of midnight.
qint64 localMs(int y, int m, int d, int h = 10, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min)).toMSecsSinceEpoch();
}

// One sold line in batch 42 at 150. The name carries brackets on purpose, since the ESC/POS label
// drops them. Quantity and serial numbers are independent, so a test can make them disagree.
PurchaseModel purchase(double quantity, QStringList serials = {})
{
    PurchaseModel line;
    line.name = QStringLiteral("Apple iPhone 14 (Blue)");
    line.condition = QStringLiteral("Grade A");
    line.price = 150;
    line.quantitySold = quantity;
    line.serialNumberSold = serials;
    line.batchId = QStringLiteral("42");
    line.createdOn = localMs(2025, 3, 5);
    return line;
}

// Leaves the customer unset, which the buyback labels do not accept; their tests add one.
SalesModelAPI bundleOf(QList<PurchaseModel> lines)
{
    SalesModelAPI bundle;
    bundle.purchases = std::move(lines);
    bundle.invoice.number = 1042;
    return bundle;
}

// The ZPL programs' SKUs in order.
QStringList skusOf(const QByteArray &zpl)
{
    // The prefix is eight characters long and the field's closing ^FS three, so
    // "^FH^FD>:RM42SN0^FS" gives "RM42SN0". A unit without a code still gives an empty entry,
    // which keeps the list in step with the units.
    QStringList skus;
    for (const QString &line : QString::fromLatin1(zpl).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("^FH^FD>:")))
            skus.append(line.mid(8).chopped(3));
    return skus;
}

TEST(ProductLabelsTest, SerialisedUnitsGetTheirOwnStockCodesAndTails)
{
    const LabelDocuments documents =
        generateProductLabel(bundleOf({purchase(3, {"A1", "B2", "C3"})}), printStore(), loopbackTerminal());
    // The number after SN is the unit's place in the serial list, counted from zero, not the
    // serial number itself.
    EXPECT_EQ(skusOf(documents.zpl), QStringList({"RM42SN0", "RM42SN1", "RM42SN2"}));
    // Each unit takes two ZPL programs, so three units open with ^XA six times.
    EXPECT_EQ(QString::fromLatin1(documents.zpl).count(QStringLiteral("^XA")), 6);

    // Per unit the info block, then the price block.
    const QStringList lines = decodeEscPos(documents.escPos);
    const QStringList firstUnit = {
        "{init}Apple iPhone 14 Blue",
        "Grade A",
        "{table 16}05/03/2025 A1 \\xA3 150.00",
        "{code39 h60 w2 text below *RM42SN0*}{init}Apple iPhone 14 Blue",
        "Condition Grade A",
        "{size 3x3}{table 16}\\xA3 150.00",
        "{size 1x1}",
    };
    // One unit decodes to seven lines, so the second unit's date line is at 7 + 2 = 9 below.
    EXPECT_EQ(lines.mid(0, 7), firstUnit);
    EXPECT_EQ(lines.at(9), QStringLiteral("{table 16}05/03/2025 B2 \\xA3 150.00"));
    // These bytes start a Code 39 barcode, and each unit has one.
    EXPECT_EQ(documents.escPos.count("\x1d\x6b\x04"), 3);
}

TEST(ProductLabelsTest, UnitsWithoutSerialsShareTheBatchCodeAndFractionsGetALabel)
{
    const LabelDocuments documents =
        generateProductLabel(bundleOf({purchase(2.5), purchase(0)}), printStore(), loopbackTerminal());
    // 2.5 units are rounded up to three labels and the line with quantity 0 adds none. Without
    // serial numbers they share the batch's code.
    EXPECT_EQ(skusOf(documents.zpl), QStringList({"RM42", "RM42", "RM42"}));
    // No serial: two spaces between the date and the currency symbol.
    EXPECT_TRUE(decodeEscPos(documents.escPos).contains(QStringLiteral("{table 16}05/03/2025  \\xA3 150.00")));
}

// The bars carry the code in upper case with the printer's own text switched off, and the code as
// the store writes it is printed beneath.
TEST(ProductLabelsTest, LowerCaseStockCodesStillPrintTheirBarcode)
{
    StoreModel store = printStore();
    store.barcodeSuffix = QStringLiteral("rm");
    const QStringList lines =
        decodeEscPos(generateProductLabel(bundleOf({purchase(1)}), store, loopbackTerminal()).escPos);
    EXPECT_TRUE(lines.contains(QStringLiteral("{code39 h60 w2 text none *RM42*}"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("*rm42*")));
}

// The terminal's device command picks the document: ESC/POS as loopbackTerminal() sets it up, ZPL
// after the change. Each job is a connection of its own, and as the first print has finished
// before the second starts, their order is fixed.
TEST(ProductLabelsTest, PrintSendsTheDocumentTheLabelPrinterLanguageAsksFor)
{
    LoopbackPrinter printer;
    RecordingToastSink toasts;
    TerminalModel terminal = loopbackTerminal(9100, printer.port());
    const SalesModelAPI bundle = bundleOf({purchase(2)});
    const LabelDocuments documents = generateProductLabel(bundle, printStore(), terminal);
    runTask(printProductLabel(bundle, printStore(), terminal));
    terminal.labelPrinterDeviceCommand = QStringLiteral("zpl");
    runTask(printProductLabel(bundle, printStore(), terminal));
    // The connections are read by index below, so the test has to wait until both have arrived.
    ASSERT_TRUE(printer.waitForConnections(2));
    // Printing adds a closing reset, 1B40, to the ESC/POS document; the ZPL document is sent as it
    // is.
    EXPECT_EQ(printer.connections().at(0), documents.escPos + test::hexBytes("1B40"));
    EXPECT_EQ(printer.connections().at(1), documents.zpl);
    EXPECT_TRUE(toasts.messages().isEmpty());
    // An invoice without a unit sends the printer nothing (not even the closing reset) and says so.
    runTask(printProductLabel(bundleOf({}), printStore(), loopbackTerminal(9100, printer.port())));
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("There is no unit to print a label for")});
    // Waits a short while for a third connection that must not come; the count then confirms there
    // are still two.
    EXPECT_FALSE(printer.waitForConnections(3, std::chrono::milliseconds(300)));
    EXPECT_EQ(printer.connections().size(), 2);
}

// The print function builds both documents before it connects, so a failure in either one stops
// the job: the user gets one toast and the printer gets nothing.
TEST(ProductLabelsTest, BuildFailuresAreToastedAndNothingIsSent)
{
    LoopbackPrinter printer;
    PurchaseModel noCondition = purchase(1);
    // The condition is optional in the model, but a label cannot be made without it.
    noCondition.condition.reset();
    TerminalModel custom = loopbackTerminal(9100, printer.port());
    // A custom size needs a template of its own, and none is set here.
    custom.labelSize = QStringLiteral("custom");
    const struct
    {
        SalesModelAPI bundle;
        TerminalModel terminal;
        const char *message;
    } cases[] = {
        {bundleOf({noCondition}), loopbackTerminal(9100, printer.port()),
         "The item 'Apple iPhone 14 (Blue)' has no condition"},
        {bundleOf({purchase(3, {"A1"})}), loopbackTerminal(9100, printer.port()),
         "The item 'Apple iPhone 14 (Blue)' has fewer serial numbers than units"},
        // The ZPL side fails an ESC/POS printer's print too.
        {bundleOf({purchase(1)}), custom, "Please provide custom zpl before trying to print label !"},
    };
    for (const auto &c : cases) {
        // A new sink for each case, so the comparison shows exactly the one message that this case
        // raised.
        RecordingToastSink toasts;
        runTask(printProductLabel(c.bundle, printStore(), c.terminal));
        EXPECT_EQ(toasts.messages(), QStringList({QString::fromLatin1(c.message)}));
    }
    EXPECT_FALSE(printer.waitForConnections(1, std::chrono::milliseconds(200)));
}

// The limit of 1000 applies to the whole document, not to each line. No integer type can hold
// 1e300 or infinity, and C++ leaves such a conversion undefined, so the limit has to be tested
// before one is made.
TEST(ProductLabelsTest, ALabelCountPastTheMaximumIsRefusedBeforeAnythingIsBuilt)
{
    const QString tooMany = QStringLiteral("The item 'Apple iPhone 14 (Blue)' has too many units to label (%1): at "
                                           "most 1000 labels print at a time");
    // Nothing sold but a huge pledged quantity, so this case can fail just on the buyback count.
    PurchaseModel pledged = purchase(0);
    pledged.buyBackQuantitySold = 1e300;
    SalesModelAPI buyBack = bundleOf({pledged});
    // An empty customer is enough to get past the check for a missing one and reach the count.
    buyBack.customer = CustomerModel();
    const struct
    {
        const char *what;
        std::function<LabelDocuments()> build;
        QString message;
    } cases[] = {
        {"a huge count",
         [] { return generateProductLabel(bundleOf({purchase(1e18)}), printStore(), loopbackTerminal()); },
         tooMany.arg(QStringLiteral("1e+18"))},
        {"an endless one",
         [] {
             return generateProductLabel(bundleOf({purchase(std::numeric_limits<double>::infinity())}), printStore(),
                                         loopbackTerminal());
         },
         tooMany.arg(QStringLiteral("inf"))},
        {"lines that pass it together",
         [] {
             // 600 labels fit, but 400.5 rounds up to 401 and makes 1001. The message names the
             // quantity of the line that crossed the limit, not the sum.
             return generateProductLabel(bundleOf({purchase(600), purchase(400.5)}), printStore(), loopbackTerminal());
         },
         tooMany.arg(QStringLiteral("400.5"))},
        {"pledged units", [&] { return generateBuyBackLabel(buyBack, printStore(), loopbackTerminal()); },
         tooMany.arg(QStringLiteral("1e+300"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.build();
            ADD_FAILURE() << "built";
        } catch (const PrintError &error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
    // The maximum itself prints; not a number gives no label.
    EXPECT_EQ(skusOf(generateProductLabel(bundleOf({purchase(999.5), purchase(std::nan(""))}), printStore(),
                                          loopbackTerminal())
                         .zpl)
                  .size(),
              1000);
}

// The batch code comes first, then the product's own barcode, then no code at all.
TEST(ProductLabelsTest, ALineWithoutABatchPrintsTheProductsOwnCodeOrNone)
{
    PurchaseModel coded = purchase(1);
    coded.batchId.clear();
    coded.barcode = QStringLiteral("4006381333931");
    PurchaseModel bare = coded;
    bare.barcode.reset();
    // The text "null" as a batch id counts as no batch, so it must not turn up in a stock code.
    bare.batchId = QStringLiteral("null");
    const LabelDocuments documents = generateProductLabel(bundleOf({coded, bare}), printStore(), loopbackTerminal());
    // The unit without a code keeps its ZPL label, with an empty field, while its ESC/POS label
    // leaves the barcode out; hence two entries here and one barcode command below.
    EXPECT_EQ(skusOf(documents.zpl), QStringList({"4006381333931", ""}));
    const QByteArray escPos = documents.escPos;
    EXPECT_EQ(escPos.count("\x1d\x6b\x04"), 1);
    EXPECT_TRUE(escPos.contains("*4006381333931*"));
    // The store's prefix on its own would look like a stock code, so it must not be printed when
    // there is no batch.
    EXPECT_FALSE(escPos.contains("*RM*"));
    EXPECT_FALSE(documents.zpl.contains("RM"));
}

// encodeText() throws for a character its table lacks, but a label must still print, so the
// currency symbol is dropped instead.
TEST(ProductLabelsTest, ASymbolTheLabelsTableLacksIsLeftOut)
{
    StoreModel store = printStore();
    store.currencySymbol = QString::fromUtf8("\u20b9"); // not in WPC1252
    const QByteArray escPos = generateProductLabel(bundleOf({purchase(1)}), store, loopbackTerminal()).escPos;
    // The whole document is compared byte for byte, so any change in the layout shows up here. The
    // size byte 22 in the last part stands for three times the width and the height: 2 in each
    // half.
    const QByteArray golden = test::hexBytes(
        "1b401c2e4170706c65206950686f6e6520313420426c75650a" // reset, the name
        "1c2e477261646520410a"                               // the condition
        "1c2e1b741030352f30332f3230323520203135302e30300a" // WPC1252, "05/03/2025  150.00": no symbol, no blank for it
        "1d48021d77021d683c1d6b042a524d34322a00"           // the stock code's barcode
        "1b401c2e4170706c65206950686f6e6520313420426c75650a1c2e436f6e646974696f6e20477261646520410a" // reset, name,
                                                                                                     // condition
        "1d21221c2e1b74103135302e30300a1d21001c2e0a"); // "150.00" large, then a blank line
    EXPECT_EQ(escPos, golden);
    store.currencySymbol.clear();
    // A store with no symbol must give the very same bytes as one whose symbol cannot be printed.
    EXPECT_EQ(generateProductLabel(bundleOf({purchase(1)}), store, loopbackTerminal()).escPos, escPos);
}

// Three serial numbers were once in the batch and two are still in stock: "SN-1", at index 1, has
// been sold. The index refers to the full list, so it does not shift when a unit is sold.
ProductBatchModel batch()
{
    ProductBatchModel b;
    b.name = QStringLiteral("Pixel 8");
    b.condition = QStringLiteral("Used");
    b.price = 299;
    b.createdOn = localMs(2025, 1, 2);
    b.batchId = 77;
    b.serialNumberIndexes = {"SN-0", "SN-1", "AB"};
    b.serialNumberAvailable = {"SN-0", "AB"};
    b.availableStock = 2;
    return b;
}

// A refusal comes as a PrintError that names the stock code: the batch's own code when the whole
// batch has run out, or the unit's code when just that serial number is gone.
TEST(ProductLabelsTest, ReprintRefusesUnitsThatAreNotInStock)
{
    StoreModel store = printStore();
    // The store writes its prefix in lower case, yet the messages below show RM77, so the code is
    // raised to upper case for the message.
    store.barcodeSuffix = QStringLiteral("rm");
    ProductBatchModel empty = batch();
    empty.availableStock = 0;
    // Gives the refusal's message, or an empty string when the label was built, so one comparison
    // covers both outcomes.
    const auto refusal = [&](const ProductBatchModel &b, int index, const QString &serial) {
        try {
            generateReprintProductBatch(b, index, store, loopbackTerminal(), serial);
        } catch (const PrintError &error) {
            return error.message();
        }
        return QString();
    };
    EXPECT_EQ(refusal(empty, 0, QString()),
              QStringLiteral("RM77 label reprint is disabled before the item is out of stock !"));
    // A sold serial is refused even while the batch has stock.
    EXPECT_EQ(refusal(batch(), 1, QStringLiteral("SN-1")),
              QStringLiteral("RM77SN1 label reprint is disabled before the item is out of stock !"));
    // "AB" is still available and sits at index 2, so its label is built.
    EXPECT_EQ(refusal(batch(), 2, QStringLiteral("AB")), QString());
}

TEST(ProductLabelsTest, ReprintPrintsTheUnitAndItsPriceAsTheRrp)
{
    TerminalModel terminal = loopbackTerminal();
    // A custom size makes the ZPL come from the template alone, so the result is just the four
    // filled fields. The ESC/POS document keeps its usual layout.
    terminal.labelSize = QStringLiteral("custom");
    CustomZPLLabelModel labels;
    labels.productBatch.templateText = QStringLiteral("{{sku}} {{price}} {{rrp}} {{serialNumber}}");
    terminal.customZPLLabel = labels;
    const LabelDocuments documents =
        generateReprintProductBatch(batch(), 2, printStore(), terminal, QStringLiteral("AB"));
    // The unit is at index 2 of the batch's serial list, hence SN2. The batch has one price, 299,
    // which fills both price fields with two decimals.
    EXPECT_EQ(documents.zpl, QByteArray("RM77SN2 299.00 299.00 AB"));
    const QStringList lines = decodeEscPos(documents.escPos);
    EXPECT_EQ(lines.at(2), QStringLiteral("{table 16}02/01/2025 AB \\xA3 299.00"));
    EXPECT_TRUE(lines.at(3).startsWith(QStringLiteral("{code39 h60 w2 text below *RM77SN2*}")));
}

// Labels name the condition as the store does, whether the line or the batch carries its id.
TEST(ProductLabelsTest, LabelsPrintTheStoresConditionNameForAConditionId)
{
    // The names are held for the whole process, so they are cleared before the test as well as
    // after it, and neither an earlier nor a later test is affected.
    forgetConditionNames();
    rememberConditionNames({{QStringLiteral("used-a"), QStringLiteral("Used - Grade A")}});
    LoopbackPrinter printer;
    PurchaseModel line = purchase(1);
    line.condition = QStringLiteral("used-a");
    runTask(printProductLabel(bundleOf({line}), printStore(), loopbackTerminal(9100, printer.port())));
    TerminalModel zpl = loopbackTerminal(9100, printer.port());
    zpl.labelPrinterDeviceCommand = QStringLiteral("zpl");
    runTask(printProductLabel(bundleOf({line}), printStore(), zpl));
    ProductBatchModel stocked = batch();
    stocked.condition = QStringLiteral("used-a");
    // The reprint takes its condition from the batch rather than from a sold line, so this covers
    // the second way an id can reach a label.
    const LabelDocuments reprint = generateReprintProductBatch(stocked, 2, printStore(), loopbackTerminal(), "AB");
    // Cleared before the assertion below, which may end the test early, and after the last label
    // has been built.
    forgetConditionNames();
    ASSERT_TRUE(printer.waitForConnections(2));
    const QStringList escPos = decodeEscPos(printer.connections().at(0));
    // The label's own text rule drops the dash; the name is the store's, never the id.
    EXPECT_TRUE(escPos.contains(QStringLiteral("Used Grade A"))) << escPos.join('\n').toStdString();
    EXPECT_TRUE(escPos.contains(QStringLiteral("Condition Used Grade A")));
    // The search is case-sensitive: it finds the id "used-a" but not the name "Used", which is
    // meant to be there.
    EXPECT_FALSE(escPos.join('\n').contains(QStringLiteral("used")));
    test::saveScreenshot(test::paperOf(escPos).get(), QStringLiteral("label_condition_name"));
    // Unlike the ESC/POS text, the ZPL keeps the dash in the name.
    EXPECT_TRUE(printer.connections().at(1).contains("Used - Grade A"));
    EXPECT_FALSE(printer.connections().at(1).contains("used-a"));
    EXPECT_TRUE(decodeEscPos(reprint.escPos).contains(QStringLiteral("Condition Used Grade A")));
    EXPECT_FALSE(reprint.zpl.contains("used-a"));
}

// Buyback labels count the pledged quantity and take the pledged serial numbers, so a line with
// nothing sold still gives two labels. The ZPL adds the customer, the invoice number and the
// expiry date.
TEST(BuyBackLabelsTest, PledgedUnitsPrintWithoutAPrice)
{
    PurchaseModel line = purchase(0);
    line.buyBackQuantitySold = 2;
    line.buyBackSerialNumberSold = {"IMEI1", "IMEI2"};
    line.buyBackExpireOn = localMs(2025, 4, 5);
    SalesModelAPI bundle = bundleOf({line});
    CustomerModel customer;
    customer.name = QStringLiteral("Sam Smith");
    customer.phone = QStringLiteral("07700900123");
    bundle.customer = customer;
    const LabelDocuments documents = generateBuyBackLabel(bundle, printStore(), loopbackTerminal());
    EXPECT_EQ(skusOf(documents.zpl), QStringList({"RM42SN0", "RM42SN1"}));
    const QString zpl = QString::fromLatin1(documents.zpl);
    // One customer line for each of the two units, with the first word of the name and the phone
    // number.
    EXPECT_EQ(zpl.count(QStringLiteral("^FDCustomer: Sam, 07700900123^FS")), 2);
    EXPECT_TRUE(zpl.contains(QStringLiteral("Buyback ID - 1042")));
    EXPECT_TRUE(zpl.contains(QStringLiteral("Expires on - 05/04/2025")));
    const QStringList lines = decodeEscPos(documents.escPos);
    // The serial number is cut to its last three characters, so "IMEI1" prints as "EI1". The price
    // of 150 is left out and a plain 0 stands in its place, here and in the large price line.
    EXPECT_EQ(lines.at(2), QStringLiteral("{table 16}05/03/2025 EI1 \\xA3 0"));
    EXPECT_EQ(lines.at(5), QStringLiteral("{size 3x3}{table 16}\\xA3 0"));

    RecordingToastSink toasts;
    // Without a customer the label is refused with a toast.
    bundle.customer.reset();
    runTask(printBuyBackLabel(bundle, printStore(), loopbackTerminal()));
    EXPECT_EQ(toasts.messages(), QStringList({"The buyback has no customer"}));
}

// Created at five past midnight, the hour that a twelve-hour clock has to write as 12 AM and not
// 0. The job text is longer than a label line and holds signs that the ESC/POS label drops.
JobModel repairJob()
{
    JobModel job;
    job.jobId = 4013;
    job.job = QStringLiteral("Pixel 7 Pro - cracked screen & battery swelling");
    job.type = QStringLiteral("REPAIR");
    job.createdOn = localMs(2025, 3, 5, 0, 5);
    job.estimatedDateOfCompletion = localMs(2025, 3, 12, 17, 0);
    job.location = QStringLiteral("inStore");
    job.status = QStringLiteral("onHold");
    return job;
}

// Name and phone number together are longer than a label line, so the test can see where the line
// is cut.
CustomerModel jobCustomer()
{
    CustomerModel customer;
    customer.name = QStringLiteral("Priya Patel-Longname");
    customer.phone = QStringLiteral("07700900456");
    customer.email = QStringLiteral("priya@example.com");
    return customer;
}

TEST(JobLabelTest, EscPosLabelLinesAndZplTimesOnTheTwelveHourClock)
{
    TerminalModel terminal = loopbackTerminal();
    const LabelDocuments documents = buildJobLabel(jobCustomer(), repairJob(), terminal);
    // Lines are cut to 30 characters before their signs are dropped. The first 30 of the job text
    // end at the "&", which then goes together with the dash; the customer line loses the last two
    // digits of the phone number.
    EXPECT_EQ(decodeEscPos(documents.escPos),
              QStringList({"{init}ID:4013, 05/03/2025 12:05 AM", "Pixel 7 Pro cracked screen", "Repair",
                           "IMEI/SN : ", "Priya Patel Longname 077009004", "priya example com"}));
    // The ZPL writes day and month without leading zeros, while the ESC/POS line above has
    // 05/03/2025.
    EXPECT_TRUE(QString::fromLatin1(documents.zpl).contains(QStringLiteral("^FDDate: 5/3/2025 12:05 AM^FS")));
    EXPECT_TRUE(QString::fromLatin1(documents.zpl).contains(QStringLiteral("^FDIMEI/SN: ^FS")));

    LoopbackPrinter printer;
    RecordingToastSink toasts;
    JobModel untyped = repairJob();
    // A job without a type is refused before anything is sent, so the first connection the printer
    // sees below belongs to the complete job.
    untyped.type.reset();
    runTask(printJobLabel(jobCustomer(), untyped, loopbackTerminal(9100, printer.port())));
    EXPECT_EQ(toasts.messages(), QStringList({"The job has no type"}));
    runTask(printJobLabel(jobCustomer(), repairJob(), loopbackTerminal(9100, printer.port())));
    ASSERT_TRUE(printer.waitForConnections(1));
    EXPECT_EQ(printer.connections().at(0), documents.escPos + test::hexBytes("1B40"));
}

} // namespace
} // namespace pos
