/*
 * Checks the bytes that the receipt, invoice and label builders produce, either by calling a build
 * function directly or by sending the document to a loopback printer over a real connection.
 * Shared helpers make bundles of model data. A test changes a field or two, then compares the
 * decoded lines with literal text, or the raw bytes where drawer pulses, cuts and resets matter.
 * The fixture pins the time zone and the clock before each of its tests and restores both
 * afterwards, because dates on paper come from local time. Line positions matter: the store header
 * takes five lines and a rule, so the title is looked up at index 6.
 */
#include "print/print_fixture.h"
#include "print/purchase_receipts.h"
#include "print/purchase_vat.h"
#include "print/receipt_frame.h"
#include "print/return_labels.h"
#include "print/sales_receipts.h"
#include "print/zpl_labels.h"
#include "support/escpos_decoder.h"
#include "support/loopback_printer.h"
#include "support/recording_toast_sink.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "util/clock.h"

#include <QDateTime>
#include <QTimeZone>

#include "model/condition_names.h"
#include "model/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>

namespace pos {
namespace {

using test::hexBytes;
using test::LoopbackPrinter;
using test::loopbackTerminal;
using test::printedLines;
using test::printStore;
using test::RecordingToastSink;
using test::runTask;

// Two ESC p commands back to back, the drawer pulses a checkout document carries. Tests count this
// exact sequence to see how many copies opened the drawer, and search for the shorter 1B70 to
// prove that a document holds no pulse at all.
const QByteArray kPulses = QByteArray::fromHex("1B703033301B70313330");

// Receipts print in the machine's zone: these tests run in one that is not UTC, with "now" fixed.
class ReceiptTest : public ::testing::Test
{
protected:
    // Runs before each test in the fixture. The steps depend on their order: the old zone is read
    // before it is overwritten, and the clock is set last because at() converts through the zone
    // that has just been put in place.
    void SetUp() override
    {
        m_savedTz = qgetenv("TZ");
        // Kept apart from the saved text because qgetenv gives an empty array both for an unset
        // variable and for one set to nothing, and TearDown has to restore those two states
        // differently.
        m_hadTz = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "America/New_York");
        // The C library keeps its own copy of the zone, so changing the environment is not enough;
        // without this call local-time conversions could go on using the zone that was read
        // earlier.
        tzset();
        // Fixes "now" at 14:07 on 5 March 2024. The label tests rely on it: a label whose batch is
        // not in the bundle is expected to carry 05/03/2024.
        Clock::setNowMsForTesting(at(2024, 3, 5, 14, 7));
    }
    // Undoes both process-wide changes, the clock override and the zone, so that tests run later
    // in the same process do not inherit them.
    void TearDown() override
    {
        Clock::setNowMsForTesting(std::nullopt);
        // Putting back an empty string where TZ had been unset would change the zone, since an
        // empty TZ means UTC on common C libraries while an unset one means the system default.
        if (m_hadTz)
            qputenv("TZ", m_savedTz);
        else
            qunsetenv("TZ");
        tzset();
    }

    // Turns a wall-clock time into epoch milliseconds through the process's current zone. It gives
    // New York times only while the fixture is set up, so it must not be used to initialise a
    // static or global value.
    static qint64 at(int y, int m, int d, int h, int min)
    {
        return QDateTime(QDate(y, m, d), QTime(h, min)).toMSecsSinceEpoch();
    }

    // Adds to the shared print store the settings these receipts read. Each terms field gets a
    // different text, so a printed line shows which of the five was picked; a test that needs
    // another currency, decimal count or VAT setting changes its own copy.
    static StoreModel store()
    {
        StoreModel s = printStore();
        s.currencyCode = QStringLiteral("GBP");
        s.enableVATReceipt = true;
        s.urlForQRCode = QStringLiteral("https://shop.example.com");
        s.thanksNote = QStringLiteral("Thank you");
        s.salesTermsAndConditions = QStringLiteral("Sales terms");
        s.salesReserveTermsAndConditions = QStringLiteral("Reserve terms");
        s.serviceTermsAndCondtions = QStringLiteral("Service terms");
        s.purchaseFromCustomerTermsAndConditions = QStringLiteral("Purchase terms");
        s.buyBackTermsAndConditions = QStringLiteral("Buyback terms");
        return s;
    }

    // A paid sale with two lines whose figures agree: goods of 120 less a discount of 5 give 115,
    // paid as 100 in cash and 15 by card. It has no customer, so the receipt names a guest. Many
    // tests change one field of it, so altering a number here moves the expected text in several
    // places.
    static SalesModelAPI saleBundle()
    {
        SalesModelAPI bundle;
        TerminalModel till = loopbackTerminal();
        bundle.terminal = till;
        StaffModel staff;
        staff.firstName = QStringLiteral("ALEX");
        bundle.staff = staff;
        InvoiceModel &invoice = bundle.invoice;
        invoice.number = 1042;
        invoice.transaction = QStringLiteral("tx-9");
        invoice.createdOn = at(2024, 3, 5, 0, 5);
        // Differs from createdOn in both day and time, so the settle rows, which show 09 March and
        // 12:30 PM, cannot be confused with the ordinary date rows.
        invoice.updatedOn = at(2024, 3, 9, 12, 30);
        invoice.reference = QStringLiteral("REF1");
        // The gross goods figure. With VAT shown, the receipt takes the VAT off for its subtotal,
        // 120 - 20 = 100; with VAT switched off the subtotal is this figure unchanged.
        invoice.totalPriceBeforeAdjustments = 120;
        invoice.totalVat = 20;
        invoice.totalPrice = 115;
        invoice.totalPaid = 115;
        FeeOrDiscountModel discount;
        discount.amount = 5;
        invoice.feeOrDiscount = {discount};
        // One method is in lower case and the other capitalised, yet both print in capitals on a
        // sales receipt, in the order they are written here rather than sorted.
        invoice.paymentMethods = Json::parse(R"({"cash": 100, "Card": 15})");

        SaleModel phone;
        // The brackets do not reach the paper: the expected item row reads "iPhone 14".
        phone.name = QStringLiteral("iPhone (14)");
        phone.price = 100;
        phone.quantitySold = 1;
        // Prices include VAT, so the row shows the part contained in the price: 100 × 20 / 120 =
        // 16.67. The cable works the same way on its line value of 20: 20 × 20 / 120 = 3.33.
        phone.vat = 20;
        phone.batchId = QStringLiteral("1042");
        phone.productBatch = QStringLiteral("b1");
        phone.serialNumberSold = {QStringLiteral("IMEI-A")};
        phone.condition = QStringLiteral("Used");
        // The title has spaces around it to show that it is trimmed before printing. The offer
        // rows are informational here: the item still prints at its price of 100.00.
        phone.metadata = Json::parse(R"({"offer": {"perUnitDiscount": 2, "applied": [{"title": " Spring "}]}})");
        SaleModel cable;
        cable.name = QStringLiteral("Cable");
        cable.price = 10;
        cable.quantitySold = 2;
        cable.vat = 20;
        // The word "null" as text counts as having no batch, so the cable gets no SKU row at all.
        // That differs from a line with a batch id whose batch is absent, which prints an empty
        // SKU row.
        cable.batchId = QStringLiteral("null");
        ProductDiscountModel off;
        off.type = QStringLiteral("percentage");
        off.value = 10;
        cable.productDiscount = off;
        bundle.sales = {phone, cable};

        ProductBatchModel batch;
        batch.id = QStringLiteral("b1");
        batch.batchId = 1042;
        // The position in this list becomes the unit's suffix in the stock code. IMEI-A stands
        // second, at index 1, which gives RM1042SN1; swapping the two entries would change the
        // expected SKU.
        batch.serialNumberIndexes = {QStringLiteral("IMEI-X"), QStringLiteral("IMEI-A")};
        bundle.productBatches = {batch};
        return bundle;
    }

private:
    QByteArray m_savedTz;
    bool m_hadTz = false;
};

// The one test that pins the whole body of a sales receipt line by line; the others look for
// single rows. It sends the document through the loopback printer, so it also covers the framing
// bytes around the text.
TEST_F(ReceiptTest, SalesReceiptPrintsEveryPartInOrderAndReachesThePrinterOnce)
{
    LoopbackPrinter printer;
    const TerminalModel terminal = loopbackTerminal(printer.port());
    runTask(printSalesInvoice(saleBundle(), store(), terminal, PrintOccasion::checkout));
    ASSERT_TRUE(printer.waitForConnections(1));
    const QByteArray bytes = printer.connections().at(0);
    // 42 dashes are one full line for the paper size that loopbackTerminal sets, the same width a
    // stored size of 72 gives in the paper size test.
    const QString rule(42, QLatin1Char('-'));
    const QStringList expected = {
        "Phone Shop",
        "1 High Street",
        "Phone : 01234 567890",
        "Email : shop@example.com",
        "VAT : GB123456789",
        rule,
        "SALES RECEIPT",
        rule,
        "Transaction ID : tx-9",
        rule,
        "Invoice No. |  :  | 1042",
        "POS |  :  | Till 1",
        "Staff |  :  | ALEX",
        "Date |  :  | 05 March 2024",
        "Time |  :  | 12:05 AM",
        rule,
        "Reference : REF1",
        rule,
        "Customer |  :  | Guest",
        rule,
        "# | Item | Rate | Qty | Value",
        rule,
        "1 | iPhone 14 | 100.00 | 1 | 100.00",
        "| SKU |  :  | RM1042SN1",
        "| IMEI / SN |  :  | IMEI-A",
        "| Condition |  :  | Used",
        "| VAT |  :  | \\xA316.67 (20 %)",
        "| Offer |  :  | \\xA32.00",
        "| - | Spring",
        "2 | Cable | 10.00 | 2 | 20.00",
        "| Discount |  :  | 10 %",
        "| VAT |  :  | \\xA33.33 (20 %)",
        rule,
        "SUB TOTAL | \\xA3100.00",
        "VAT | \\xA320.00",
        "DISCOUNT (FIXED) | \\xA3-5.00",
        "TOTAL | \\xA3115.00",
        rule,
        "AMOUNT RECEIVED | \\xA3115.00",
        "BALANCE | \\xA30.00",
        rule,
        "CASH | \\xA3100.00",
        "CARD | \\xA315.00",
        rule,
        // The barcode's line carries the rule that follows it.
        rule,
        "Keep this invoice for your exchanges*",
        rule,
        "Sales terms",
        "",
        "",
        "",
        "Thank you",
        rule,
    };
    const QStringList lines = printedLines(bytes);
    ASSERT_GE(lines.size(), expected.size());
    // Compares the leading lines only. What follows the last listed rule is checked through the
    // raw bytes and the decoded commands below, not as text.
    EXPECT_EQ(lines.mid(0, expected.size()), expected);
    // Reset and the receipt code table first; both pulses, then five feeds and the cut, then the transport's
    // closing initialise.
    EXPECT_TRUE(bytes.startsWith(hexBytes("1B40 1B7410")));
    EXPECT_TRUE(bytes.endsWith(kPulses + QByteArray(5, '\n') + hexBytes("1D5630 1B40")));
    const QStringList decoded = test::decodeEscPos(bytes);
    // printedLines shows text rows, so the barcode and the QR code are checked in the decoder's
    // output, where commands appear in braces. The asterisks are Code 39's start and stop
    // characters around the invoice number.
    EXPECT_TRUE(decoded.join('\n').contains(QStringLiteral("{code39 h80 text below *1042*}")));
    EXPECT_TRUE(decoded.join('\n').contains(QStringLiteral("{qr https://shop.example.com}")));
}

// A line that carries its condition's id (as some replies do) prints the store's name for it; a line that already
// holds a name, or an id the store has no name for, prints it as it stands.
TEST_F(ReceiptTest, ALinesConditionPrintsAsTheStoresConditionName)
{
    // The remembered names outlive a single document, so the test clears them first to start from
    // a known state, whatever ran before it.
    forgetConditionNames();
    rememberConditionNames({{QStringLiteral("used-a"), QStringLiteral("Used - Grade A")}});
    SalesModelAPI bundle = saleBundle();
    bundle.sales[0].condition = QStringLiteral("used-a");
    LoopbackPrinter printer;
    runTask(printSalesInvoice(bundle, store(), loopbackTerminal(printer.port()), PrintOccasion::checkout));
    // The first document has already been sent, since runTask returns when the print has finished;
    // changing the bundle now affects only the second one.
    bundle.sales[0].condition = QStringLiteral("graded-x");
    const QStringList unknown =
        printedLines(buildSalesInvoice(bundle, store(), loopbackTerminal(), PrintOccasion::checkout));
    // Clears the names before the ASSERT below. A failed ASSERT leaves the test at once, and a
    // later clean-up would then be skipped and the names would leak into other tests.
    forgetConditionNames();
    ASSERT_TRUE(printer.waitForConnections(1));
    const QStringList lines = printedLines(printer.connections().at(0));
    EXPECT_TRUE(lines.contains(QStringLiteral("| Condition |  :  | Used - Grade A"))) << lines.join('\n').toStdString();
    // Saves a picture of the receipt for a person to look at. It decides nothing about whether the
    // test passes.
    test::saveScreenshot(test::paperOf(lines).get(), QStringLiteral("receipt_condition_name"));
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("used-a")));
    EXPECT_TRUE(unknown.contains(QStringLiteral("| Condition |  :  | graded-x")));
}

// Covers the three known widths plus a stored size of 76, which has no width of its own and gets
// the 48 characters of the 80 size.
TEST_F(ReceiptTest, PaperSizeSetsTheRuleLength)
{
    struct Case
    {
        int stored;
        int characters;
    };
    for (const Case c : {Case{58, 32}, Case{72, 42}, Case{80, 48}, Case{76, 48}}) {
        TerminalModel terminal = loopbackTerminal();
        terminal.receiptPaperSize = c.stored;
        const QStringList lines =
            printedLines(buildSalesInvoice(saleBundle(), store(), terminal, PrintOccasion::checkout));
        // Index 5 is the first rule, straight after the five header lines, and comparing the whole
        // line fixes its exact length.
        EXPECT_EQ(lines.at(5), QString(c.characters, QLatin1Char('-'))) << c.stored;
        // filter matches substrings, so the left side counts lines with at least a full run of
        // dashes and the right side counts lines with any run of three. Equal counts mean that no
        // rule on the receipt is shorter than the paper's width.
        EXPECT_EQ(lines.filter(QString(c.characters, QLatin1Char('-'))).size(),
                  lines.filter(QStringLiteral("---")).size())
            << c.stored;
    }
}

// Shows that three choices are made separately. The title follows the flags and the balance, the
// terms follow the job first and then the balance, and the settle rows follow the second flag
// alone: a sale with nothing left to pay prints none without it.
TEST_F(ReceiptTest, TitleSettleRowsAndTermsFollowTheFlagsAndTheBalance)
{
    struct Case
    {
        const char *name;
        double balance;
        SalesInvoiceFlags flags;
        bool job;
        QString title;
        QString terms;
        bool settleRows;
    };
    const QList<Case> cases = {
        {"reserve", 50, {}, false, "SALES RESERVE", "Reserve terms", false},
        {"settled reserve", 0, {false, true}, false, "SALES RECEIPT", "Sales terms", true},
        {"below the decimals", 0.004, {}, false, "SALES RECEIPT", "Sales terms", false},
        {"saleback", 0, {true, false}, false, "SALEBACK", "Sales terms", false},
        {"job with balance", 30, {}, true, "SALES RESERVE", "Service terms", false},
    };
    for (const Case &c : cases) {
        SalesModelAPI bundle = saleBundle();
        bundle.invoice.totalBalance = c.balance;
        if (c.job)
            bundle.job = JobModel();
        const QStringList lines =
            printedLines(buildSalesInvoice(bundle, store(), loopbackTerminal(), PrintOccasion::checkout, c.flags));
        EXPECT_EQ(lines.at(6), c.title) << c.name;
        EXPECT_TRUE(lines.contains(c.terms)) << c.name;
        EXPECT_EQ(lines.contains(QStringLiteral("Settle Date |  :  | 09 March 2024")), c.settleRows) << c.name;
        EXPECT_EQ(lines.contains(QStringLiteral("Settle Time |  :  | 12:30 PM")), c.settleRows) << c.name;
        EXPECT_EQ(lines.contains(QStringLiteral("Saleback No. |  :  | 1042")), c.flags.buyBack) << c.name;
        EXPECT_EQ(lines.contains(QStringLiteral("Keep this invoice for your services*")), c.job) << c.name;
    }
}

// Combines a percentage fee, a store that hides VAT and an invoice without payments, three cases
// that the standard sale does not reach.
TEST_F(ReceiptTest, FeesWithoutVatAndWithoutPaymentsFollowTheirRules)
{
    StoreModel noVat = store();
    noVat.enableVATReceipt = false;
    SalesModelAPI bundle = saleBundle();
    FeeOrDiscountModel fee;
    fee.discountType = DiscountFeeType::fee;
    fee.amountType = DiscountFeeAmountType::percentage;
    // A rate and not an amount: 10 % of the 200 set below gives the expected +20.00, and the label
    // shows the rate itself as 10.00 %.
    fee.amount = 10;
    bundle.invoice.totalPriceBeforeAdjustments = 200;
    bundle.invoice.feeOrDiscount = {fee};
    bundle.invoice.paymentMethods = Json::object();
    const QStringList lines =
        printedLines(buildSalesInvoice(bundle, noVat, loopbackTerminal(), PrintOccasion::checkout));
    EXPECT_TRUE(lines.contains(QStringLiteral("FEE (10.00 %) | \\xA3+20.00")));
    // With VAT hidden the subtotal stays at 200. Taking off the invoice's VAT of 20 would print
    // 180 without any row to explain the gap.
    EXPECT_TRUE(lines.contains(QStringLiteral("SUB TOTAL | \\xA3200.00")));
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("| VAT |")));
    EXPECT_FALSE(lines.contains(QStringLiteral("VAT | \\xA320.00")));
    const qsizetype balance = lines.indexOf(QStringLiteral("BALANCE | \\xA30.00"));
    ASSERT_GE(balance, 0);
    // With no payment rows to print, the rule after the balance is followed at once by the next
    // rule, so an empty set of methods leaves neither a heading nor a blank row.
    EXPECT_EQ(lines.at(balance + 1), QString(42, QLatin1Char('-')));
    EXPECT_EQ(lines.at(balance + 2), QString(42, QLatin1Char('-')));
}

// Calls the formatting helpers directly, which makes their rounding and trimming rules visible
// without a receipt around them.
TEST_F(ReceiptTest, MoneyQuantityDateAndTimeFormats)
{
    StoreModel s = store();
    struct Money
    {
        int decimals;
        double amount;
        const char *text;
    };
    for (const Money m :
         {Money{2, 12.5, "£12.50"}, Money{2, -3, "£-3.00"}, Money{0, 12.5, "£13"}, Money{3, 1.5, "£1.500"}}) {
        s.decimal = m.decimals;
        EXPECT_EQ(receipt::moneyValue(s, m.amount), QString::fromUtf8(m.text));
    }
    struct Quantity
    {
        double quantity;
        int decimals;
        const char *text;
    };
    for (const Quantity q :
         {Quantity{2, 2, "2"}, Quantity{2, 3, "2"}, Quantity{1.5, 2, "1.50"}, Quantity{1.005, 3, "1.005"},
          Quantity{2, 1, "2.0"}, Quantity{2, 0, "2"}, Quantity{1.5, 3, "1.500"}})
        EXPECT_EQ(receipt::quantityText(q.quantity, q.decimals), QLatin1String(q.text)) << q.quantity;
    // Midnight and noon are the two hours a 12-hour clock easily gets wrong: hour 0 must print as
    // 12 AM and hour 12 as 12 PM.
    EXPECT_EQ(receipt::timeValue(at(2024, 3, 5, 0, 5)), QStringLiteral("12:05 AM"));
    EXPECT_EQ(receipt::timeValue(at(2024, 3, 5, 12, 30)), QStringLiteral("12:30 PM"));
    // The zone is the machine's: midnight five past in New York is 05:05 UTC.
    EXPECT_EQ(at(2024, 3, 5, 0, 5), QDateTime(QDate(2024, 3, 5), QTime(5, 5), QTimeZone::utc()).toMSecsSinceEpoch());
    EXPECT_EQ(receipt::dateValue(at(2024, 3, 5, 0, 5)), QStringLiteral("05 March 2024"));
    // A rate has no fixed number of decimals: 20 prints bare and 12.5 keeps its one digit. The
    // purchase invoices format theirs differently and show 12.50%.
    EXPECT_EQ(receipt::rateText(20), QStringLiteral("20"));
    EXPECT_EQ(receipt::rateText(12.5), QStringLiteral("12.5"));
}

// Two number edge cases in one receipt: amounts rounded to whole units, where VAT of 16.67 prints
// as 17, and a rate for which the VAT formula has no answer.
TEST_F(ReceiptTest, ZeroDecimalsPrintNoPointAndAVatRateOfMinus100PrintsNoVatRow)
{
    StoreModel s = store();
    s.decimal = 0;
    SalesModelAPI bundle = saleBundle();
    // VAT is taken out of a gross price by dividing by 100 plus the rate, which is 0 for -100. The
    // row has to be dropped before that division, or "inf" would reach the paper.
    bundle.sales[1].vat = -100;
    const QStringList lines = printedLines(buildSalesInvoice(bundle, s, loopbackTerminal(), PrintOccasion::checkout));
    EXPECT_TRUE(lines.contains(QStringLiteral("2 | Cable | 10 | 2 | 20")));
    EXPECT_TRUE(lines.contains(QStringLiteral("| VAT |  :  | \\xA317 (20 %)")));
    // The leading bar limits the match to rows under an item; the summary's VAT row starts with
    // the word itself and is not counted. The one match left is the phone's.
    EXPECT_EQ(lines.filter(QStringLiteral("| VAT |")).size(), 1);
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("inf")));
}

// A stock code needs the serial's position in its batch. These two cases have no such position: a
// serial the batch does not list, and a batch that is not in the bundle.
TEST_F(ReceiptTest, StockCodesOfSerialsMissingFromTheirBatchAreLeftOut)
{
    SalesModelAPI bundle = saleBundle();
    bundle.sales[0].serialNumberSold = {QStringLiteral("IMEI-A"), QStringLiteral("UNKNOWN")};
    QStringList lines = printedLines(buildSalesInvoice(bundle, store(), loopbackTerminal(), PrintOccasion::checkout));
    EXPECT_TRUE(lines.contains(QStringLiteral("| SKU |  :  | RM1042SN1")));
    // -1 is what an index search returns for a missing entry; this guards against gluing it onto
    // the stock code as if it were a position.
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("SN-1")));
    bundle.productBatches.clear();
    lines = printedLines(buildSalesInvoice(bundle, store(), loopbackTerminal(), PrintOccasion::checkout));
    // The row itself stays, with an empty value, because the line does have a batch id.
    EXPECT_TRUE(lines.contains(QStringLiteral("| SKU |  :  |")));
}

// Three currencies, three routes. A symbol in the receipt's code table prints as one byte, the
// euro as 80; one outside it is replaced by the store's currency code. The second half also covers
// what a reprint leaves out.
TEST_F(ReceiptTest, EuroPrintsThroughWpc1252RupeeAsItsCodeAndAReprintOpensNoDrawer)
{
    StoreModel euro = store();
    euro.currencySymbol = QStringLiteral("€");
    euro.currencyCode = QStringLiteral("EUR");
    const QByteArray checkout = buildSalesInvoice(saleBundle(), euro, loopbackTerminal(), PrintOccasion::checkout);
    EXPECT_TRUE(printedLines(checkout).contains(QStringLiteral("TOTAL | \\x80115.00")));
    // A checkout sends the pair of pulses once per document, which gives the reprint check below
    // something to differ from.
    EXPECT_EQ(checkout.count(kPulses), 1);

    StoreModel rupee = store();
    rupee.currencySymbol = QStringLiteral("₹");
    rupee.currencyCode = QStringLiteral("INR");
    SalesModelAPI bundle = saleBundle();
    bundle.sales[1].name = QStringLiteral("Cable ₹");
    // Holds two characters the table lacks. The store's own currency symbol becomes its code, INR,
    // while a character with no known replacement becomes a question mark.
    bundle.invoice.reference = QStringLiteral("Note ₹ and 中");
    LoopbackPrinter printer;
    runTask(printSalesInvoice(bundle, rupee, loopbackTerminal(printer.port()), PrintOccasion::reprint));
    ASSERT_TRUE(printer.waitForConnections(1));
    const QByteArray reprint = printer.connections().at(0);
    const QStringList lines = printedLines(reprint);
    EXPECT_TRUE(lines.contains(QStringLiteral("TOTAL | INR115.00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Reference : Note INR and ?")));
    EXPECT_FALSE(reprint.contains(hexBytes("1B70")));
    // The same ending as at checkout, five feeds, the cut and the closing initialise, but with
    // nothing before them to open the drawer.
    EXPECT_TRUE(reprint.endsWith(QByteArray(5, '\n') + hexBytes("1D5630 1B40")));
}

TEST_F(ReceiptTest, ControlCharactersInANameSendNoPrinterCommand)
{
    SalesModelAPI bundle = saleBundle();
    // Text that would work as commands if it went out raw: ESC p is a drawer pulse and GS V a cut.
    // The control bytes are removed and the printable characters after them stay, which is why the
    // expected line reads Ap0xyBV0.
    bundle.invoice.reference = QStringLiteral("A\x1b"
                                              "p0xyB\x1d"
                                              "V0");
    // Built as a reprint because a checkout adds pulses of its own, and the search for 1B70 below
    // could then not tell them from one smuggled in through the reference.
    const QByteArray bytes = buildSalesInvoice(bundle, store(), loopbackTerminal(), PrintOccasion::reprint);
    EXPECT_TRUE(printedLines(bytes).contains(QStringLiteral("Reference : Ap0xyBV0")));
    EXPECT_FALSE(bytes.contains(hexBytes("1B70")));
}

// Two inputs that cannot give a receipt, a printer profile nobody knows and a sale without staff.
// Both end in a PrintError, and the first must do so before a connection is opened.
TEST_F(ReceiptTest, AnUnknownProfileFailsBeforeAnythingIsSent)
{
    LoopbackPrinter printer;
    TerminalModel terminal = loopbackTerminal(printer.port());
    terminal.receiptPrinterEscProfile = QStringLiteral("NOPE");
    EXPECT_THROW(runTask(printSalesInvoice(saleBundle(), store(), terminal, PrintOccasion::checkout)), PrintError);
    SalesModelAPI noStaff = saleBundle();
    noStaff.staff.reset();
    EXPECT_THROW(buildSalesInvoice(noStaff, store(), loopbackTerminal(), PrintOccasion::checkout), PrintError);
    // Proving that nothing arrives takes a wait; 300 ms bounds it so that a passing run does not
    // sit through the default timeout.
    EXPECT_FALSE(printer.waitForConnections(1, std::chrono::milliseconds(300)));
}

// A return numbered 77 against invoice 1042, with two returned items of 20 each and an exchange
// item of 55. The settlement figures come in as JSON text so that each test can choose which of
// them exist; a null pointer leaves the return's metaData as it was created.
SalesModelAPI returnBundle(const char *metaData)
{
    SalesModelAPI bundle;
    bundle.terminal = loopbackTerminal();
    StaffModel staff;
    staff.firstName = QStringLiteral("SAM");
    bundle.staff = staff;
    bundle.invoice.number = 1042;
    bundle.invoice.totalPriceBeforeAdjustments = 200;
    InvoiceReturnModel ret;
    ret.id = QStringLiteral("r1");
    ret.returnNumber = 77;
    ret.totalPrice = 40;
    ret.totalPriceBeforeAdjustments = 40;
    // The amount is text and negative, money that came in during a return. Both must be coped
    // with: the receipt prints it as 15.00 without a sign.
    ret.paymentMethods = Json::parse(R"({"cash": "-15"})");
    if (metaData)
        ret.metaData = Json::parse(metaData);
    bundle.invoiceReturn = ret;
    for (const char *name : {"Case", "Charger"}) {
        SaleModel returned;
        returned.name = QString::fromLatin1(name);
        returned.price = 20;
        returned.quantityReturned = 1;
        returned.batchId = QStringLiteral("null");
        bundle.salesReturn.append(returned);
    }
    SaleModel ours;
    ours.name = QStringLiteral("Screen");
    ours.price = 55;
    ours.quantitySold = 1;
    ours.exchangeItem = true;
    ours.invoiceReturn = QStringLiteral("r1");
    ours.batchId = QStringLiteral("88");
    ours.condition = QStringLiteral("New");
    // A copy that differs in its name and in the return it belongs to. Placed first in the list,
    // it shows that exchange items are picked by return id and not by position or by the exchange
    // flag alone.
    SaleModel theirs = ours;
    theirs.name = QStringLiteral("Other");
    theirs.invoiceReturn = QStringLiteral("r0");
    bundle.sales = {theirs, ours};
    return bundle;
}

// The customer takes more than they bring back: 40 returned less 55 exchanged is -15, so the shop
// collects 15 and the labels say COLLECTED instead of REFUNDED. The first settlement figure is
// passed as text and the others as numbers, and both forms are read.
TEST_F(ReceiptTest, ReturnWithExchangeCollectsTheNetAndNumbersOn)
{
    StoreModel s = store();
    s.enableVATReceipt = false;
    const QStringList lines = printedLines(
        buildSalesReturnInvoice(returnBundle(R"({"totalReturns": "40", "totalExchanges": 55, "netSettlement": -15})"),
                                s, loopbackTerminal(), PrintOccasion::checkout));
    EXPECT_EQ(lines.at(6), QStringLiteral("RETURN RECEIPT"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Return Receipt |  :  | 77")));
    EXPECT_TRUE(lines.contains(QStringLiteral("1 | Case | 20.00 | 1 | 20.00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("2 | Charger | 20.00 | 1 | 20.00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("EXCHANGE")));
    // The exchange item carries on from the two returned ones instead of starting again at 1. Its
    // SKU has no unit suffix because the line has no serial number.
    EXPECT_TRUE(lines.contains(QStringLiteral("3 | Screen | 55.00 | 1 | 55.00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("| SKU |  :  | RM88")));
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("Other")));
    EXPECT_TRUE(lines.contains(QStringLiteral("TOTAL RETURN | \\xA340.00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("TOTAL EXCHANGE | \\xA355.00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("COLLECTED TOTAL | \\xA315.00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("COLLECTED AMOUNT | \\xA315.00")));
    // A negative payment prints without its sign.
    EXPECT_TRUE(lines.contains(QStringLiteral("CASH | \\xA315.00")));
    // The barcode holds the return's number, 77, and not that of the invoice it belongs to, 1042.
    EXPECT_TRUE(test::decodeEscPos(buildSalesReturnInvoice(returnBundle(R"({"netSettlement": -15})"), s,
                                                           loopbackTerminal(), PrintOccasion::checkout))
                    .join('\n')
                    .contains(QStringLiteral("{code39 h80 text below *77*}")));
}

// Fixes the order in which the settlement is found. A given net figure wins even when it is 0.
// Without one it is returns less exchanges, 55 - 5 = 50, and if that comes to 0, as 55 - 55 does,
// the return's own total of 40 is used.
TEST_F(ReceiptTest, ReturnSettlementFallsBackOnlyWithoutANetFigure)
{
    struct Case
    {
        const char *metaData;
        const char *row;
    };
    for (const Case c :
         {Case{R"({"totalReturns": 55, "totalExchanges": 55, "netSettlement": 0})", "REFUNDED TOTAL | £0.00"},
          Case{R"({"totalReturns": 55, "totalExchanges": 55})", "REFUNDED TOTAL | £40.00"},
          Case{R"({"totalReturns": 55, "totalExchanges": 5})", "REFUNDED TOTAL | £50.00"}}) {
        const QStringList lines = printedLines(
            buildSalesReturnInvoice(returnBundle(c.metaData), store(), loopbackTerminal(), PrintOccasion::checkout));
        // The table is written with a readable pound sign, while printedLines shows the printed
        // byte as \\xA3, so the expected row is converted before the lookup.
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.row).replace(QStringLiteral("£"), QStringLiteral("\\xA3"))))
            << c.metaData;
    }
}

// Passes no settlement figures at all. The receipt then falls back to plain totals, with the
// wording TOTAL and RETURNED AMOUNT.
TEST_F(ReceiptTest, ReturnWithoutSettlementFiguresPrintsItsTotalsAndReversedAdjustments)
{
    SalesModelAPI bundle = returnBundle(nullptr);
    FeeOrDiscountModel reversed;
    // Marks a discount that the return takes back, which turns its sign round: 5 prints as +5.00
    // under a REVERSE label.
    reversed.returned = true;
    reversed.amount = 5;
    bundle.invoiceReturn->feeOrDiscount = {reversed};
    StoreModel s = store();
    s.enableVATReceipt = false;
    const QStringList lines =
        printedLines(buildSalesReturnInvoice(bundle, s, loopbackTerminal(), PrintOccasion::checkout));
    EXPECT_TRUE(lines.contains(QStringLiteral("REVERSE DISCOUNT (\\xA3) | \\xA3+5.00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("TOTAL | \\xA340.00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("RETURNED AMOUNT | \\xA340.00")));
    // The bundle still holds an exchange item tied to this return, but without the settlement
    // figures the exchange section is not printed.
    EXPECT_FALSE(lines.contains(QStringLiteral("EXCHANGE")));
    // A returned line without a batch prints only its item row.
    const qsizetype first = lines.indexOf(QStringLiteral("1 | Case | 20.00 | 1 | 20.00"));
    ASSERT_GE(first, 0);
    EXPECT_EQ(lines.at(first + 1), QStringLiteral("2 | Charger | 20.00 | 1 | 20.00"));
}

// A pledge of 100 split evenly over the given number of items, with a fee of 10 %, a term of 30
// days and extensions of 7. It carries two sets of money: the invoice's own 100, shown on the
// pledge document, and the bundle's 15 paid and 85 open, shown on the fee receipts.
SalesModelAPI buyBackBundle(int lines)
{
    SalesModelAPI bundle;
    bundle.terminal = loopbackTerminal();
    StaffModel staff;
    staff.firstName = QStringLiteral("ALEX");
    bundle.staff = staff;
    CustomerModel customer;
    customer.name = QStringLiteral("jo bloggs");
    customer.phone = QStringLiteral("0770");
    bundle.customer = customer;
    bundle.invoice.number = 501;
    bundle.invoice.createdOn = QDateTime(QDate(2024, 3, 5), QTime(9, 0)).toMSecsSinceEpoch();
    bundle.invoice.totalCostPrice = 100;
    bundle.invoice.totalPaid = 100;
    bundle.invoice.buyBackCommissionRate = 10;
    bundle.invoice.buyBackDuration = 30;
    bundle.invoice.extensionDuration = 7;
    bundle.invoice.buyBackCommissionPaidTillNow = 12;
    bundle.invoice.paymentMethods = Json::parse(R"({"cash": 100})");
    for (int i = 0; i < lines; ++i) {
        PurchaseModel line;
        line.name = QStringLiteral("Phone %1").arg(i + 1);
        line.costPrice = 100.0 / lines;
        line.buyBackQuantitySold = 1;
        line.buyBackSerialNumberSold = {QStringLiteral("SER%1").arg(i)};
        line.condition = QStringLiteral("Used");
        line.batchId = QStringLiteral("60%1").arg(i);
        // 30 days after the creation date of 5 March, so the date stored on the item agrees with
        // the one worked out from the invoice's term.
        line.buyBackExpireOn = QDateTime(QDate(2024, 4, 4), QTime(9, 0)).toMSecsSinceEpoch();
        bundle.purchases.append(line);
    }
    bundle.totalPaid = 15;
    bundle.totalBalance = 85;
    bundle.paymentMethods = Json::parse(R"({"card": 15})");
    return bundle;
}

// Follows one pledge from the signed copy at checkout to an unsigned reprint weeks later. The fee
// is 10 % of 100, and the repurchase price is their sum, 110.
TEST_F(ReceiptTest, BuybackPledgeShowsSaleFeeRepurchaseAndTheExpiry)
{
    const qint64 created = buyBackBundle(1).invoice.createdOn;
    // The last argument is the moment from which the expiry is judged. One second after creation
    // the first term is still running, so the date is 5 March plus 30 days, 4 April.
    QStringList lines = printedLines(buildBuyBackPurchaseInvoice(buyBackBundle(1), true, store(), loopbackTerminal(),
                                                                 PrintOccasion::checkout, created + 1000));
    EXPECT_EQ(lines.at(6), QStringLiteral("BUYBACK PURCHASE"));
    EXPECT_TRUE(lines.contains(QStringLiteral("BuyBack Sale | \\xA3100.00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("BuyBack Fee | \\xA310.00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("BuyBack Repurchase | \\xA3110.00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("BuyBack Expire |  :  | 04 April 2024")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Paid to Customer | \\xA3100.00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("cash | \\xA3100.00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Keep this invoice for your repurchase*")));
    const qsizetype serial = lines.indexOf(QStringLiteral("| IMEI / SN |  :  | SER0"));
    ASSERT_GE(serial, 0);
    // On this document the serial comes first, then the condition, then the SKU, whereas a sales
    // receipt starts with the SKU. The SKU is the bare batch number because the bundle holds no
    // batch to look the serial up in.
    EXPECT_EQ(lines.at(serial + 1), QStringLiteral("| Condition |  :  | Used"));
    EXPECT_EQ(lines.at(serial + 2), QStringLiteral("| SKU |  :  | RM600"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Customer Signature")));
    // The declaration prints the customer's name in capitals, although it is stored in lower case.
    EXPECT_TRUE(lines.join('\n').contains(QStringLiteral("I, JO BLOGGS understand")));

    // Reprinted 40 days on, the pledge has run into its second extension: creation plus 44 days.
    lines = printedLines(buildBuyBackPurchaseInvoice(buyBackBundle(1), false, store(), loopbackTerminal(),
                                                     PrintOccasion::reprint, created + 40LL * 86'400'000));
    // The term ends on day 30 and the extensions on days 37 and 44. Day 40 is past the first and
    // inside the second, so the expiry is day 44, 18 April.
    EXPECT_TRUE(lines.contains(QStringLiteral("BuyBack Expire |  :  | 18 April 2024")));
    EXPECT_FALSE(lines.contains(QStringLiteral("Customer Signature")));
    const qsizetype terms = lines.indexOf(QStringLiteral("Buyback terms"));
    ASSERT_GE(terms, 0);
    EXPECT_EQ(lines.at(terms + 1), QString());
    // Reuses the index found in printedLines, so it depends on both decoders splitting the bytes
    // into the same lines. The QR code must come straight after the single blank line below the
    // terms.
    EXPECT_TRUE(test::decodeEscPos(buildBuyBackPurchaseInvoice(buyBackBundle(1), false, store(), loopbackTerminal(),
                                                               PrintOccasion::reprint, created))
                    .at(terms + 2)
                    .contains(QStringLiteral("{qr ")));
}

// Calls the expiry calculation with terms that have no usable answer, then checks how the document
// behaves when a figure is missing or out of range.
TEST_F(ReceiptTest, PledgeExpiryWithoutExtensionPeriodsStaysFinite)
{
    const qint64 created = QDateTime(QDate(2024, 3, 5), QTime(9, 0)).toMSecsSinceEpoch();
    // An extension of 0 days can never reach a date 90 days on, and counting periods would divide
    // by zero. The expiry stays at the end of the first term, although that has passed.
    EXPECT_EQ(buyBackCollectDate(created, 30, 0, created + 90LL * 86'400'000), created + 30LL * 86'400'000);
    EXPECT_EQ(buyBackCollectDate(created, 30, 7, created), created + 30LL * 86'400'000);
    // Terms from the backend that no calendar reaches give no date, rather than an overflowed time stamp.
    EXPECT_EQ(buyBackCollectDate(created, 1e300, 7, created), std::nullopt);
    // Here the first term is fine and the extension is the part that overflows; it is applied
    // because day 90 lies past day 30.
    EXPECT_EQ(buyBackCollectDate(created, 30, 1e300, created + 90LL * 86'400'000), std::nullopt);
    EXPECT_EQ(buyBackCollectDate(created, NAN, 7, created), std::nullopt);
    // The creation time can be out of range too, not just the terms added to it.
    EXPECT_EQ(buyBackCollectDate(std::numeric_limits<qint64>::min(), 30, 7, created), std::nullopt);
    SalesModelAPI endless = buyBackBundle(1);
    endless.invoice.buyBackDuration = 1e300;
    const QStringList endlessLines = printedLines(
        buildBuyBackPurchaseInvoice(endless, false, store(), loopbackTerminal(), PrintOccasion::reprint, created));
    // The document still prints with its other rows; a date that cannot be worked out costs just
    // the expiry row.
    EXPECT_TRUE(endlessLines.contains(QStringLiteral("BuyBack Time |  :  | 09:00 AM")));
    EXPECT_TRUE(endlessLines.filter(QStringLiteral("BuyBack Expire")).isEmpty());
    SalesModelAPI bundle = buyBackBundle(1);
    // An unknown extension length drops the expiry row but still gives a document, while a missing
    // commission rate stops it with a PrintError, because the fee and the repurchase price are
    // built on that rate.
    bundle.invoice.extensionDuration.reset();
    EXPECT_FALSE(printedLines(buildBuyBackPurchaseInvoice(bundle, false, store(), loopbackTerminal(),
                                                          PrintOccasion::reprint, created))
                     .join('\n')
                     .contains(QStringLiteral("BuyBack Expire")));
    bundle.invoice.buyBackCommissionRate.reset();
    EXPECT_THROW(
        buildBuyBackPurchaseInvoice(bundle, false, store(), loopbackTerminal(), PrintOccasion::reprint, created),
        PrintError);
}

// Covers the two receipts for money paid on a running pledge. With a single item the expiry stands
// once as BuyBack Expire; with two, each item gets its own Expire On row and the shared row goes.
TEST_F(ReceiptTest, BuybackFeeReceiptsMoveTheExpiryBySingleItem)
{
    StaffModel staff;
    staff.firstName = QStringLiteral("PAT");
    QStringList lines = printedLines(buildSaleBackExtensionCommissionInvoice(
        buyBackBundle(1), true, staff, store(), loopbackTerminal(), PrintOccasion::checkout));
    EXPECT_EQ(lines.at(6), QStringLiteral("BuyBack Fee"));
    EXPECT_TRUE(lines.contains(QStringLiteral("BuyBack Expire |  :  | 04 April 2024")));
    // The name is that of the staff member passed in, not the one stored on the bundle, so the
    // receipt shows who took this payment.
    EXPECT_TRUE(lines.contains(QStringLiteral("Staff |  :  | PAT")));
    // These three rows come from the bundle's own payment fields. The invoice's figures would give
    // 100 received in cash.
    EXPECT_TRUE(lines.contains(QStringLiteral("Received | \\xA315.00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Balance | \\xA385.00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("card | \\xA315.00")));
    EXPECT_TRUE(lines.filter(QStringLiteral("Expire On")).isEmpty());

    lines = printedLines(buildBuyBackAdvanceCollectInvoice(buyBackBundle(2), false, staff, store(), loopbackTerminal(),
                                                           PrintOccasion::checkout));
    EXPECT_TRUE(lines.filter(QStringLiteral("BuyBack Expire")).isEmpty());
    EXPECT_EQ(lines.filter(QStringLiteral("| Expire On |  :  | 04 April 2024")).size(), 2);
    EXPECT_TRUE(lines.contains(QStringLiteral("Advance Paid (So Far) | \\xA312.00")));
    EXPECT_FALSE(lines.contains(QStringLiteral("Thank you")));

    // The customer is required here, and the builder throws instead of printing a guest.
    SalesModelAPI noCustomer = buyBackBundle(1);
    noCustomer.customer.reset();
    EXPECT_THROW(buildSaleBackExtensionCommissionInvoice(noCustomer, true, staff, store(), loopbackTerminal(),
                                                         PrintOccasion::checkout),
                 PrintError);
}

// A purchase of 2 × 60 plus 1 × 50, 170 in all. It has a supplier and a customer at once, so the
// same data can feed the documents for either party and show that each picks its own.
SalesModelAPI purchaseBundle()
{
    SalesModelAPI bundle;
    bundle.terminal = loopbackTerminal();
    StaffModel staff;
    staff.firstName = QStringLiteral("ALEX");
    bundle.staff = staff;
    SupplierModel supplier;
    supplier.name = QStringLiteral("PARTS LTD");
    supplier.phone = QStringLiteral("0800");
    bundle.supplier = supplier;
    CustomerModel customer;
    customer.name = QStringLiteral("jo bloggs");
    customer.phone = QStringLiteral("0770");
    bundle.customer = customer;
    InvoiceModel &invoice = bundle.invoice;
    invoice.number = 3001;
    invoice.createdOn = QDateTime(QDate(2024, 3, 5), QTime(9, 0)).toMSecsSinceEpoch();
    invoice.totalCostPrice = 170;
    invoice.totalPaid = 170;
    // Does not match the lines, whose VAT is 20.00 + 5.56 = 25.56. That makes it visible on paper
    // whether a summary was added up from the lines or taken from the invoice.
    invoice.totalVat = 99;
    invoice.paymentMethods = Json::parse(R"({"cash": 100, "Bank": 70})");
    PurchaseModel phone;
    phone.name = QStringLiteral("Phone");
    phone.costPrice = 60;
    phone.quantitySold = 2;
    phone.vat = 20;
    phone.condition = QStringLiteral("Used");
    phone.batchId = QStringLiteral("700");
    phone.productBatch = QStringLiteral("b7");
    phone.serialNumberSold = {QStringLiteral("S0"), QStringLiteral("S3")};
    PurchaseModel cover;
    cover.name = QStringLiteral("Cover");
    cover.costPrice = 50;
    cover.quantitySold = 1;
    cover.vat = 12.5;
    cover.condition = QStringLiteral("New");
    cover.batchId = QStringLiteral("701");
    bundle.purchases = {phone, cover};
    ProductBatchModel batch;
    batch.id = QStringLiteral("b7");
    batch.batchId = 700;
    // The two units sold stand at positions 0 and 3, with others between them, so the suffixes SN0
    // and SN3 must come from the position in the batch and not from counting the units on the
    // line.
    batch.serialNumberIndexes = {QStringLiteral("S0"), QStringLiteral("S1"), QStringLiteral("S2"),
                                 QStringLiteral("S3")};
    bundle.productBatches = {batch};
    return bundle;
}

// Checks the VAT arithmetic on a supplier's invoice. The cover contains 50 × 12.5 / 112.5 = 5.56,
// the lines together 25.56, and the subtotal is what is left, 170 - 25.56 = 144.44.
TEST_F(ReceiptTest, SupplierPurchaseInvoiceShowsVatRowsAndTheSummary)
{
    const QStringList lines =
        printedLines(buildPurchaseInvoice(purchaseBundle(), store(), loopbackTerminal(), PrintOccasion::checkout));
    EXPECT_EQ(lines.at(6), QStringLiteral("PURCHASE INVOICE"));
    // The sample purchase has no transaction id, so the row is left out and not printed empty; the
    // second half sets one and expects it.
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("Transaction ID")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Supplier |  :  | PARTS LTD")));
    EXPECT_TRUE(lines.contains(QStringLiteral("1 | Phone | 60.00 | 2 | 120.00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("| SKU |  :  | RM700SN0, RM700SN3")));
    EXPECT_TRUE(lines.contains(QStringLiteral("| VAT |  :  | \\xA320.00 (20%)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("| SKU |  :  | RM701")));
    EXPECT_TRUE(lines.contains(QStringLiteral("| VAT |  :  | \\xA35.56 (12.50%)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("SUB TOTAL | \\xA3144.44")));
    EXPECT_TRUE(lines.contains(QStringLiteral("VAT | \\xA325.56")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Total | \\xA3170.00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Paid to Supplier | \\xA3170.00")));
    const qsizetype cash = lines.indexOf(QStringLiteral("cash | \\xA3100.00"));
    ASSERT_GE(cash, 0);
    // Payments keep the order and spelling of the JSON. A sorted list would put Bank before cash,
    // as capitals sort first.
    EXPECT_EQ(lines.at(cash + 1), QStringLiteral("Bank | \\xA370.00"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Keep this invoice for your exchanges*")));

    SalesModelAPI pending = purchaseBundle();
    // One penny open is enough to make the invoice pending, since it survives rounding to two
    // decimals.
    pending.invoice.totalBalance = 0.01;
    pending.invoice.transaction = QStringLiteral("tx-1");
    for (PurchaseModel &line : pending.purchases)
        line.vat = 0;
    const QStringList pendingLines =
        printedLines(buildPurchaseInvoice(pending, store(), loopbackTerminal(), PrintOccasion::checkout));
    EXPECT_EQ(pendingLines.at(6), QStringLiteral("PENDING PURCHASE INVOICE"));
    EXPECT_TRUE(pendingLines.contains(QStringLiteral("Transaction ID : tx-1")));
    // No line carries VAT: the summary falls back on the invoice's own figure.
    EXPECT_TRUE(pendingLines.contains(QStringLiteral("VAT | \\xA399.00")));
    EXPECT_TRUE(pendingLines.filter(QStringLiteral("| VAT |")).isEmpty());
}

// A rate this large cannot be converted to an integer type without undefined behaviour in C++, so
// it has to be formatted as a floating-point number. As the rate grows the VAT nears the full
// gross of the line, hence 120.00.
TEST_F(ReceiptTest, PurchaseVatRatesBeyondAnyIntegerPrintWithoutConversion)
{
    SalesModelAPI bundle = purchaseBundle();
    bundle.purchases[0].vat = 1e20;
    bundle.purchases[1].vat = std::numeric_limits<double>::infinity();
    TerminalModel wide = loopbackTerminal();
    wide.receiptPaperSize = 80;
    const QStringList lines = printedLines(buildPurchaseInvoice(bundle, store(), wide, PrintOccasion::checkout));
    // The whole rate, wrapped within its cell; an infinite rate prints no row at all.
    const QStringList vat = lines.filter(QStringLiteral("| VAT |"));
    ASSERT_EQ(vat.size(), 1);
    const qsizetype row = lines.indexOf(vat.first());
    // The cell is narrower than the rate, so the text runs on into the next line. Joining the two
    // and removing the spaces compares the content without fixing where the wrap falls.
    EXPECT_EQ(QString(lines.at(row) + lines.at(row + 1)).remove(QLatin1Char(' ')),
              QStringLiteral("|VAT|:|\\xA3120.00(100000000000000000000%)"));
}

// At checkout both copies travel in one connection, the signed one first, each with its own pulses
// and its own cut. A reprint is a single unsigned copy with no pulses.
TEST_F(ReceiptTest, CustomerPurchasePrintsASignedAndAPlainCopyAndItsReprintThePlainOne)
{
    LoopbackPrinter printer;
    const TerminalModel terminal = loopbackTerminal(printer.port());
    runTask(printPurchaseInvoiceCustomer(purchaseBundle(), store(), terminal, PrintOccasion::checkout));
    runTask(printPurchaseInvoiceCustomer(purchaseBundle(), store(), terminal, PrintOccasion::reprint));
    // Two print calls, two connections; the checkout's second copy does not open one of its own.
    ASSERT_TRUE(printer.waitForConnections(2));
    const QByteArray checkout = printer.connections().at(0);
    const QStringList lines = printedLines(checkout);
    EXPECT_EQ(checkout.count(kPulses), 2);
    EXPECT_EQ(checkout.count(hexBytes("1D5630")), 2);
    EXPECT_EQ(lines.filter(QStringLiteral("Customer Signature")).size(), 1);
    const qsizetype signature = lines.indexOf(QStringLiteral("Customer Signature"));
    // The search starts just after the first title. If the second copy were missing this would be
    // -1 and the comparison below would fail.
    const qsizetype secondTitle =
        lines.indexOf(QStringLiteral("PURCHASE INVOICE"), lines.indexOf("PURCHASE INVOICE") + 1);
    EXPECT_LT(signature, secondTitle);
    EXPECT_TRUE(lines.contains(QStringLiteral("Customer |  :  | jo bloggs")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Paid to Customer | \\xA3170.00")));
    EXPECT_TRUE(lines.join('\n').contains(QStringLiteral("I, JO BLOGGS understand and agree")));

    const QByteArray reprint = printer.connections().at(1);
    EXPECT_EQ(reprint.count(hexBytes("1D5630")), 1);
    EXPECT_FALSE(reprint.contains(hexBytes("1B70")));
    EXPECT_FALSE(printedLines(reprint).contains(QStringLiteral("Customer Signature")));

    RecordingToastSink toasts;
    SalesModelAPI noCustomer = purchaseBundle();
    noCustomer.customer.reset();
    // This print function does not throw on a missing customer: it reports a toast and returns,
    // whereas the sales one let its PrintError through for an unknown profile.
    runTask(printPurchaseInvoiceCustomer(noCustomer, store(), terminal, PrintOccasion::checkout));
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("The document has no customer")});
    // Waits for a third connection because the two documents above have already used the first
    // two.
    EXPECT_FALSE(printer.waitForConnections(3, std::chrono::milliseconds(300)));
}

// Returns one of the two phones, first as a supplier document and then as a customer one, and
// proves that they agree except for two rows.
TEST_F(ReceiptTest, PurchaseReturnVariantsDifferOnlyInTheirPartyRows)
{
    SalesModelAPI bundle = purchaseBundle();
    InvoiceReturnModel ret;
    ret.returnNumber = 9;
    ret.createdOn = bundle.invoice.createdOn + 86'400'000;
    ret.totalCostPrice = 60;
    ret.totalPaid = 60;
    ret.paymentMethods = Json::parse(R"({"Credit Note": 60})");
    bundle.invoiceReturn = ret;
    // The copy keeps its sold quantity of 2 and both sold serials. The expected row shows 1 unit
    // and S3, so the return document has to read the returned fields.
    PurchaseModel returned = bundle.purchases.at(0);
    returned.quantityReturned = 1;
    returned.serialNumberReturned = {QStringLiteral("S3")};
    bundle.purchaseReturn = {returned};
    const QStringList supplier =
        printedLines(buildPurchaseReturnInvoice(bundle, store(), loopbackTerminal(), PrintOccasion::checkout));
    const QStringList customer =
        printedLines(buildCustomerPurchaseReturnInvoice(bundle, store(), loopbackTerminal(), PrintOccasion::checkout));
    EXPECT_EQ(supplier.at(6), QStringLiteral("INVOICE RETURN"));
    EXPECT_TRUE(supplier.contains(QStringLiteral("1 | Phone | 60.00 | 1 | 60.00")));
    EXPECT_TRUE(supplier.contains(QStringLiteral("| SKU |  :  | RM700SN3")));
    EXPECT_TRUE(supplier.contains(QStringLiteral("| IMEI / SN |  :  | S3")));
    EXPECT_TRUE(supplier.contains(QStringLiteral("CREDIT NOTE | \\xA360.00")));
    EXPECT_TRUE(
        test::decodeEscPos(buildPurchaseReturnInvoice(bundle, store(), loopbackTerminal(), PrintOccasion::checkout))
            .join('\n')
            .contains(QStringLiteral("{code39 h80 text below *9*}")));
    // The line has a 20 % rate and the store shows VAT, yet a return document prints no VAT row
    // under its items.
    EXPECT_TRUE(supplier.filter(QStringLiteral("| VAT |")).isEmpty());
    // An ASSERT because the loop below uses one index for both lists and would read past the end
    // of the shorter one.
    ASSERT_EQ(supplier.size(), customer.size());
    QStringList differ;
    for (qsizetype i = 0; i < supplier.size(); ++i)
        if (supplier.at(i) != customer.at(i))
            differ << supplier.at(i) << customer.at(i);
    // Differences are collected in pairs, supplier line then customer line, so the list also fixes
    // the order of the name and phone rows.
    EXPECT_EQ(differ, (QStringList{"Supplier |  :  | PARTS LTD", "Customer |  :  | jo bloggs",
                                   "Supplier Phone |  :  | 0800", "Customer Phone |  :  | 0770"}));
    bundle.invoiceReturn.reset();
    EXPECT_THROW(buildPurchaseReturnInvoice(bundle, store(), loopbackTerminal(), PrintOccasion::checkout), PrintError);
}

TEST_F(ReceiptTest, ACustomerWithoutAOneFieldNamePrintsFirstAndLastName)
{
    // Customers made at the till give first and last names and leave `name` empty.
    CustomerModel madeHere;
    madeHere.firstName = QStringLiteral("SAM");
    madeHere.lastName = QStringLiteral("TAYLOR");
    madeHere.phone = QStringLiteral("07000 000001");
    // A sale with a customer and an open balance; without the customer set below this bundle would
    // print a guest.
    SalesModelAPI reserve = saleBundle();
    reserve.invoice.totalBalance = 6.25;
    reserve.customer = madeHere;
    SalesModelAPI purchase = purchaseBundle();
    purchase.customer = madeHere;
    purchase.supplier.reset();
    const QList<std::pair<const char *, QByteArray>> documents = {
        {"sales reserve",
         buildSalesInvoice(reserve, store(), loopbackTerminal(), PrintOccasion::checkout, SalesInvoiceFlags{})},
        {"purchase from the customer, signed copy",
         buildPurchaseInvoiceCustomerCopy(purchase, true, store(), loopbackTerminal(), PrintOccasion::checkout)},
    };
    for (const auto &[name, bytes] : documents) {
        const QStringList lines = printedLines(bytes);
        EXPECT_TRUE(lines.contains(QStringLiteral("Customer |  :  | SAM TAYLOR"))) << name;
        EXPECT_TRUE(lines.contains(QStringLiteral("Customer Phone |  :  | 07000 000001"))) << name;
    }
    // Looks at the signed copy, the second entry, because that one carries the declaration. It
    // must build the name in the same way as the customer row, or the customer would sign under an
    // empty one.
    EXPECT_TRUE(printedLines(documents.at(1).second).join('\n').contains(QStringLiteral("I, SAM TAYLOR understand")))
        << "the declaration names the customer too";
}

// Plain arithmetic without dates or printing, so it needs no fixture.
TEST(PurchaseVatTest, TotalsAndLineVat)
{
    // Sets the four inputs the calculation reads: quantity, unit cost, a ready line total, and the
    // VAT rate.
    const auto line = [](double quantity, double cost, double total, double vat) {
        PurchaseModel p;
        p.quantitySold = quantity;
        p.costPrice = cost;
        p.totalCostPrice = total;
        p.vat = vat;
        return p;
    };
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(calculatePurchaseVatTotals({}), (PurchaseVatTotals{0, 0, 0}));
    // 2 × 60 gives 120 gross. At 20 % the VAT contained in it is 120 × 20 / 120 = 20, which leaves
    // 100 net.
    const PurchaseVatTotals one = calculatePurchaseVatTotals({line(2, 60, 0, 20)});
    EXPECT_DOUBLE_EQ(one.total, 120);
    EXPECT_DOUBLE_EQ(one.vat, 20);
    EXPECT_DOUBLE_EQ(one.net, 100);
    // A positive line total takes priority: 150 is used although 2 × 60 would be 120.
    EXPECT_DOUBLE_EQ(calculatePurchaseVatTotals({line(2, 60, 150, 0)}).total, 150);
    // A quantity of zero, and an infinite one in the next check, counts as one unit, so the line
    // is worth its unit cost of 50.
    EXPECT_DOUBLE_EQ(calculatePurchaseVatTotals({line(0, 50, 0, 0)}).total, 50);
    EXPECT_DOUBLE_EQ(calculatePurchaseVatTotals({line(inf, 50, 0, 0)}).total, 50);
    // A negative rate counts as no VAT, so the net equals the gross and does not rise above it.
    EXPECT_DOUBLE_EQ(calculatePurchaseVatTotals({line(1, 50, 0, -5)}).net, 50);
    // Without a usable total or unit cost a line adds nothing. The second entry makes sure that
    // infinity and NaN do not spread into the sums.
    EXPECT_EQ(calculatePurchaseVatTotals({line(1, 0, -3, 20), line(1, inf, NAN, 20)}), (PurchaseVatTotals{0, 0, 0}));
    EXPECT_DOUBLE_EQ(calculatePurchaseVatForLine(line(2, 60, 0, 20)), 20);
    EXPECT_EQ(calculatePurchaseVatForLine(line(2, 60, 0, 0)), 0);
    // Another guard against the zero divisor that a rate of -100 gives.
    EXPECT_EQ(calculatePurchaseVatForLine(line(2, 60, 0, -100)), 0);
}

// Two returned items that need four labels: cases without serial numbers, and two phones with
// them. Only the phones' batch is in the bundle, so the cases test the path without a batch.
SalesModelAPI returnedUnits()
{
    SalesModelAPI bundle;
    SaleModel cases;
    cases.name = QStringLiteral("Clear Case!");
    cases.condition = QStringLiteral("New");
    cases.price = 9.5;
    // A part unit still needs a label, so 1.5 gives two.
    cases.quantityReturned = 1.5;
    cases.batchId = QStringLiteral("55");
    cases.createdOn = QDateTime(QDate(2024, 3, 1), QTime(10, 0)).toMSecsSinceEpoch();
    SaleModel phone = cases;
    phone.name = QStringLiteral("Phone");
    phone.quantityReturned = 2;
    phone.batchId = QStringLiteral("56");
    phone.serialNumberReturned = {QStringLiteral("IMEI0001"), QStringLiteral("IMEI0003")};
    bundle.salesReturn = {cases, phone};
    ProductBatchModel batch;
    batch.batchId = 56;
    // Earlier than the return line's own date of 1 March, so a label shows which of the two dates
    // it took.
    batch.createdOn = QDateTime(QDate(2024, 2, 1), QTime(10, 0)).toMSecsSinceEpoch();
    batch.serialNumberIndexes = {QStringLiteral("IMEI0001"), QStringLiteral("IMEI0002"), QStringLiteral("IMEI0003")};
    bundle.productBatches = {batch};
    return bundle;
}

// Prints the same four labels in both printer languages. They go out as one connection per call,
// in the order of the items and, within the phones, of the serials.
TEST_F(ReceiptTest, ReturnedUnitsGetOneLabelEachInTheLabelPrintersLanguage)
{
    LoopbackPrinter printer;
    // The second port is the label printer's. Only that one leads to the loopback, so a label sent
    // to the receipt printer would not arrive and the wait would fail.
    TerminalModel terminal = loopbackTerminal(9100, printer.port());
    terminal.labelPrinterDeviceCommand = QStringLiteral("zpl");
    runTask(printSalesReturnProductLabel(returnedUnits(), store(), terminal));
    terminal.labelPrinterDeviceCommand = QStringLiteral("esc");
    runTask(printSalesReturnProductLabel(returnedUnits(), store(), terminal));
    ASSERT_TRUE(printer.waitForConnections(2));

    QByteArray zpl;
    // Builds the expected program with the label function itself. The test thus checks the values,
    // the number and the order of the labels, not the ZPL layout.
    const auto program = [&](const QString &date, const QString &name, const QString &serial, const QString &sku) {
        return encodeZpl(printProductBatchZPLLabel({QStringLiteral("New"), QStringLiteral("£"), date,
                                                    QStringLiteral("9.50"), name, QStringLiteral("9.50"), serial, sku},
                                                   terminal));
    };
    // The cases' batch is not in the bundle: its labels carry today's date.
    zpl += program(QStringLiteral("05/03/2024"), QStringLiteral("Clear Case!"), QString(), QStringLiteral("RM55"));
    zpl += program(QStringLiteral("05/03/2024"), QStringLiteral("Clear Case!"), QString(), QStringLiteral("RM55"));
    // A phone's label takes its date from the batch, 1 February, and its suffix from the serial's
    // position there: IMEI0001 is at 0 and IMEI0003 at 2.
    zpl += program(QStringLiteral("01/02/2024"), QStringLiteral("Phone"), QStringLiteral("IMEI0001"),
                   QStringLiteral("RM56SN0"));
    zpl += program(QStringLiteral("01/02/2024"), QStringLiteral("Phone"), QStringLiteral("IMEI0003"),
                   QStringLiteral("RM56SN2"));
    EXPECT_EQ(printer.connections().at(0), zpl);

    const QByteArray esc = printer.connections().at(1);
    const QString decoded = test::decodeEscPos(esc).join('\n');
    // Each of the four labels contains two initialise commands, and the transport adds one at the
    // end of the connection: 9 in all.
    EXPECT_EQ(esc.count(hexBytes("1B40")), 4 * 2 + 1);
    EXPECT_EQ(decoded.count(QStringLiteral("*RM55*")), 2);
    EXPECT_TRUE(decoded.contains(QStringLiteral("{code39 h60 w2 text below *RM56SN0*}")));
    EXPECT_TRUE(decoded.contains(QStringLiteral("{code39 h60 w2 text below *RM56SN2*}")));
    // In this language the date is the return line's own, 1 March, unlike the ZPL label, which
    // used the batch's date or today's.
    EXPECT_TRUE(decoded.contains(QStringLiteral("01/03/2024 003 \\xA3 9.50")));
    EXPECT_TRUE(decoded.contains(QStringLiteral("Clear Case")));
    // Labels are neither cut nor allowed to open the drawer, so none of the receipt's closing
    // commands may appear.
    EXPECT_FALSE(esc.contains(hexBytes("1B70")));
    EXPECT_FALSE(esc.contains(hexBytes("1D56")));
}

// A currency symbol the label's code table lacks is dropped and the label still prints, without a
// toast. A receipt puts the currency code in its place instead.
TEST_F(ReceiptTest, AReturnedUnitLabelPrintsWithoutASymbolItsTableLacksAndCapsItsCount)
{
    LoopbackPrinter printer;
    const TerminalModel terminal = loopbackTerminal(9100, printer.port());
    RecordingToastSink toasts;
    StoreModel rupees = store();
    rupees.currencySymbol = QString::fromUtf8("\u20b9");
    runTask(printSalesReturnProductLabel(returnedUnits(), rupees, terminal));
    ASSERT_TRUE(printer.waitForConnections(1));
    const QString decoded = test::decodeEscPos(printer.connections().at(0)).join('\n');
    EXPECT_TRUE(decoded.contains(QStringLiteral("{table 16}01/03/2024 003 9.50"))) << decoded.toStdString();
    EXPECT_TRUE(decoded.contains(QStringLiteral("{size 3x3}{table 16}9.50")));
    EXPECT_TRUE(toasts.messages().isEmpty());

    SalesModelAPI huge = returnedUnits();
    // Far more units than the limit of 1000 labels. The request is refused as a whole with a
    // toast, and no shortened run of 1000 goes out.
    huge.salesReturn[0].quantityReturned = 1e12;
    runTask(printSalesReturnProductLabel(huge, store(), terminal));
    EXPECT_EQ(toasts.messages(),
              QStringList({QStringLiteral("The item 'Clear Case!' has too many units to label (1000000000000): "
                                          "at most 1000 labels print at a time")}));
    EXPECT_FALSE(printer.waitForConnections(2, std::chrono::milliseconds(300)));
}

// Three faults, each leaving a phone without a stock code: a serial its batch does not list, no
// batch at all, and one serial for two units.
TEST_F(ReceiptTest, AReturnedUnitMissingFromItsBatchSendsNoLabel)
{
    LoopbackPrinter printer;
    const TerminalModel terminal = loopbackTerminal(9100, printer.port());
    RecordingToastSink toasts;
    SalesModelAPI unknownSerial = returnedUnits();
    unknownSerial.salesReturn[1].serialNumberReturned[1] = QStringLiteral("IMEI9999");
    SalesModelAPI noBatch = returnedUnits();
    noBatch.productBatches.clear();
    SalesModelAPI fewSerials = returnedUnits();
    fewSerials.salesReturn[1].serialNumberReturned.removeLast();
    for (const SalesModelAPI &bundle : {unknownSerial, noBatch, fewSerials})
        runTask(printSalesReturnProductLabel(bundle, store(), terminal));
    // One toast per bundle, in the order of the loop, each naming the first unit that failed. In
    // the second bundle that is IMEI0001, not one of the cases, which need no batch.
    EXPECT_EQ(toasts.messages(), (QStringList{"The serial number IMEI9999 of 'Phone' is not in its batch",
                                              "The serial number IMEI0001 of 'Phone' is not in its batch",
                                              "The item 'Phone' has fewer serial numbers than units"}));
    // The cases come before the phones and could be labelled, yet nothing arrives: the labels are
    // all worked out before a connection is opened, so a failure cannot leave half a batch
    // printed.
    EXPECT_FALSE(printer.waitForConnections(1, std::chrono::milliseconds(300)));
}

} // namespace
} // namespace pos
