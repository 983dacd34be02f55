/*
 * Checks the exact bytes and decoded rows of purchase quotes, job quotes, drawer pulses and sample
 * prints. The builder functions return a document that is decoded and compared directly, while the
 * print functions send theirs to a loopback printer, where the received bytes are compared.
 * Purchase quotes print the current time, so their tests run under a fixed clock; job quotes take
 * their dates from the job record. Several checks look for the drawer command 1B70, because a
 * drawer may open only for a deposit at booking or on an explicit request.
 */
#include "print/escpos.h"
#include "print/job_documents.h"
#include "print/open_drawer.h"
#include "print/print_fixture.h"
#include "print/purchase_quotes.h"
#include "print/test_prints.h"
#include "support/escpos_decoder.h"
#include "support/loopback_printer.h"
#include "support/recording_toast_sink.h"
#include "support/run_task.h"
#include "util/clock.h"

#include <QDateTime>

#include "model/json.h"

#include <gtest/gtest.h>

namespace pos {
namespace {

using test::decodeEscPos;
using test::hexBytes;
using test::LoopbackPrinter;
using test::loopbackTerminal;
using test::printedLines;
using test::printStore;
using test::RecordingToastSink;
using test::runTask;

// Holds the clock at 5 March 2025, 14:15 local time, which the quotes print as "05 March 2025" and
// "02:15 PM". The override is global, so TearDown has to remove it or later tests in the same
// program would keep the frozen time.
class FixedClock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Clock::setNowMsForTesting(QDateTime(QDate(2025, 3, 5), QTime(14, 15)).toMSecsSinceEpoch());
    }
    void TearDown() override { Clock::setNowMsForTesting(std::nullopt); }
};

// Builds a cart line that prints without failures: the batch, its condition and the notes are all
// set. Tests that need a failing line remove one of these afterwards.
CartItemModel cartLine(const QString &name, double cost, double quantity, QStringList serials = {})
{
    ProductBatchModel batch;
    batch.name = name;
    batch.costPrice = cost;
    batch.condition = QStringLiteral("Used");
    CartItemModel line;
    line.quantity = quantity;
    line.sn = serials;
    line.productBatch = batch;
    line.notes = QStringLiteral("boxed");
    return line;
}

// Keys the lines by position as text, "0", "1" and so on. The row numbers on a quote come from the
// quote's own counter, not from these keys.
CartModel cartOf(QList<CartItemModel> lines)
{
    CartModel cart;
    int i = 0;
    for (CartItemModel &line : lines)
        cart.items.insert(QString::number(i++), line);
    return cart;
}

using PurchaseQuoteTest = FixedClock;

TEST_F(PurchaseQuoteTest, RowsTotalsAndPartyOfTheQuote)
{
    StaffModel staff;
    staff.firstName = QStringLiteral("Alex");
    // The name and the serials test the formatting: brackets and slash disappear from the printed
    // name, and two serials still print with the given quantity of 1.
    CartItemModel phone = cartLine(QStringLiteral("iPhone (14)/Pro"), 150, 1, {"A1", "B2"});
    // The batch is copied, changed and stored back, so only this line gets custom fields and the
    // "Case" line prints without them.
    ProductBatchModel batch = *phone.productBatch;
    batch.customFields = Json{{"Colour", "Blue"}, {"Storage", 256}};
    phone.productBatch = batch;
    const CartModel cart = cartOf({phone, cartLine(QStringLiteral("Case"), 20.5, 2)});
    const QByteArray quote =
        buildPurchaseQuote(cart, staff, printStore(), loopbackTerminal(), QStringLiteral("Supplier"),
                           QStringLiteral("Parts Ltd"), QStringLiteral("0800 123"));
    const QStringList lines = printedLines(quote);
    const QString rule(42, QLatin1Char('-'));
    // printedLines turns each column position into " | " and strips one leading separator. A row
    // that still starts with "|" therefore has an empty first cell, as the detail rows under an
    // item do. The colon cell is " : " with its own spaces, which gives "|  :  |". The total is
    // 150.00 + 2 x 20.50 = 191.00, and \xA3 is how the decoder writes the pound sign's byte.
    const QStringList expected = {
        "Phone Shop",
        "1 High Street",
        "Phone : 01234 567890",
        "Email : shop@example.com",
        "VAT : GB123456789",
        rule,
        "THIS IS JUST A QUOTE",
        rule,
        "POS |  :  | Till 1",
        "Staff |  :  | Alex",
        "Date |  :  | 05 March 2025",
        "Time |  :  | 02:15 PM",
        rule,
        "Supplier |  :  | Parts Ltd",
        "Supplier Phone |  :  | 0800 123",
        rule,
        "# | Item | Rate | Qty | Value",
        rule,
        "1 | iPhone 14 Pro | 150.00 | 1 | 150.00",
        "| IMEI / SN |  :  | A1, B2",
        "| Condition |  :  | Used",
        "| Notes |  :  | boxed",
        "| Colour : Blue",
        "| Storage : 256",
        "2 | Case | 20.50 | 2 | 41.00",
        "| Condition |  :  | Used",
        "| Notes |  :  | boxed",
        rule,
        "Total | \\xA3191.00",
        rule,
        "Keep this invoice for your supplies*",
        rule,
        "",
        "",
        "",
        "",
        "",
    };
    // Only the listed rows are compared, up to the five blank lines of the final feed. The cut
    // behind them is checked on the raw bytes below.
    EXPECT_EQ(lines.mid(0, expected.size()), expected);
    // The styles: big store name and notice, centred bold headings, plain rules, bold cells around a plain one.
    const QStringList styled = {
        "{init}{table 16}{align center}{bold on}{size 2x2}{table 16}Phone Shop",
        "{size 1x1}{table 16}1 High Street",
        "{table 16}Phone : 01234 567890",
        "{table 16}Email : shop@example.com",
        "{table 16}VAT : GB123456789",
        "{align left}{bold off}{table 16}" + rule,
        "{align center}{bold on}{size 2x2}{table 16}THIS IS JUST A QUOTE",
        "{align left}{bold off}{size 1x1}{table 16}" + rule,
        "{bold on}{pos 0}{table 16}POS{bold off}{pos 209}{table 16} : {bold on}{pos 251}{table 16}Till 1",
    };
    EXPECT_EQ(decodeEscPos(quote).mid(0, styled.size()), styled);
    // The quote starts with the reset and the selection of code table 16 (hex 10), and ends with
    // the paper cut.
    EXPECT_TRUE(quote.startsWith(hexBytes("1B40 1B7410")));
    EXPECT_TRUE(quote.endsWith(hexBytes("1D5630")));
    // A quote never opens the drawer.
    EXPECT_FALSE(quote.contains(hexBytes("1B70")));
}

// The two failures stop at different points. The line without a condition fails after its item row
// is written, so its 10.00 stays on paper and in the total; the line without a batch fails before
// anything is written.
TEST_F(PurchaseQuoteTest, LineFailuresKeepWhatWasWrittenAndTheQuoteStillPrints)
{
    StaffModel staff;
    CartItemModel broken = cartLine(QStringLiteral("Broken"), 10, 1);
    ProductBatchModel batch = *broken.productBatch;
    batch.condition.reset();
    broken.productBatch = batch;
    CartItemModel noBatch = cartLine(QStringLiteral("Ghost"), 5, 1);
    noBatch.productBatch.reset();
    const QStringList lines = printedLines(
        buildPurchaseQuote(cartOf({broken, noBatch, cartLine(QStringLiteral("Case"), 20, 1)}), staff, printStore(),
                           loopbackTerminal(), QStringLiteral("Customer"), QString(), QString()));
    EXPECT_TRUE(lines.contains(QStringLiteral("1 | Broken | 10.00 | 1 | 10.00")));
    // The failed line keeps its number: the next line is 1 again.
    EXPECT_TRUE(lines.contains(QStringLiteral("1 | Case | 20.00 | 1 | 20.00")));
    // 10.00 from the broken line plus 20.00 from the case; the 5.00 of the line without a batch is
    // not counted.
    EXPECT_TRUE(lines.contains(QStringLiteral("Total | \\xA330.00")));
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("Ghost")));
}

// Byte equality depends on the fixed clock: with the real time, the second quote could carry a
// later minute than the first.
TEST_F(PurchaseQuoteTest, CustomerAndBuybackQuotesAreTheSameBytesAndReachThePrinter)
{
    LoopbackPrinter printer;
    CustomerModel customer;
    customer.name = QStringLiteral("Sam");
    customer.phone = QStringLiteral("0770");
    const CartModel cart = cartOf({cartLine(QStringLiteral("Case"), 20, 1)});
    const TerminalModel terminal = loopbackTerminal(printer.port());
    runTask(printCustomerPurchaseQuote(cart, customer, StaffModel(), printStore(), terminal));
    runTask(printBuybackPurchaseQuote(cart, customer, StaffModel(), printStore(), terminal));
    // Both connections must have arrived before at(0) and at(1) are read, since an index past the
    // end is not allowed.
    ASSERT_TRUE(printer.waitForConnections(2));
    EXPECT_EQ(printer.connections().at(0), printer.connections().at(1));
    EXPECT_TRUE(printedLines(printer.connections().at(0)).contains(QStringLiteral("Customer Phone |  :  | 0770")));
}

// The second argument is the number of decimals. "2.00" and "1.000" lose their fraction, but "1.0"
// and "1.0000" keep theirs, and so does "1.50" because it is not whole.
TEST(QuoteQuantityTest, WholeAmountsWithTwoOrThreeZerosDropTheirFraction)
{
    EXPECT_EQ(quoteQuantityText(2, 2), QStringLiteral("2"));
    EXPECT_EQ(quoteQuantityText(1, 3), QStringLiteral("1"));
    EXPECT_EQ(quoteQuantityText(1.5, 2), QStringLiteral("1.50"));
    EXPECT_EQ(quoteQuantityText(1, 1), QStringLiteral("1.0"));
    EXPECT_EQ(quoteQuantityText(1, 4), QStringLiteral("1.0000"));
}

// A job with every field the quote requires, where only the deposit varies. A value of 0 means no
// deposit, and the deposit row names the payment method set here.
JobModel quotedJob(double advance)
{
    JobModel job;
    job.jobId = 4013;
    job.job = QStringLiteral("Screen");
    job.type = QStringLiteral("repair");
    job.location = QStringLiteral("workshopB");
    job.status = QStringLiteral("notServiceable");
    job.createdOn = QDateTime(QDate(2025, 3, 5), QTime(13, 7)).toMSecsSinceEpoch();
    job.estimatedDateOfCompletion = QDateTime(QDate(2025, 3, 12), QTime(9, 30)).toMSecsSinceEpoch();
    job.estimatedCostForService = 80;
    job.advance = advance;
    job.advancePaymentMethod = QStringLiteral("Cash");
    return job;
}

// The last argument tells a booking from a reprint. The drawer opens only when it is true and the
// deposit is above zero, so the test changes one condition at a time.
TEST(JobQuoteTest, RowsOfTheQuoteAndTheDepositKickOnlyAtBooking)
{
    CustomerModel customer;
    customer.name = QStringLiteral("Priya");
    customer.phone = QStringLiteral("(0770) 090");
    const QByteArray booked = buildJobQuote(customer, quotedJob(20), printStore(), loopbackTerminal(), true);
    const QStringList lines = printedLines(booked);
    // The spacing around the colons matters: the customer rows print a bare ":" cell, while the
    // job rows print " : " with spaces inside the cell.
    for (const char *row :
         {"Customer | : | Priya", "Job ID |  :  | 4013", "Date |  :  | 05 March 2025", "Time |  :  | 01:07 PM",
          "Type |  :  | Repair", "Location |  :  | workshopB", "Status |  :  | Not Repairable",
          "Deposit (Cash) | \\xA320.00", "Estimated Completion | 12/03/2025 09:30 AM", "Estimated Cost | \\xA380.00"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(row))) << row;
    // The phone's barcode drops the brackets; the phone row keeps them.
    EXPECT_TRUE(lines.contains(QStringLiteral("Customer Phone | : | (0770) 090")));
    // The asterisks around the number are the start and stop characters of Code 39.
    EXPECT_TRUE(
        decodeEscPos(booked).join(QLatin1Char('\n')).contains(QStringLiteral("{code39 h60 w2 text none *0770 090*}")));
    // The reset and code table selection appear twice: once at the start and once after the
    // barcode, where the styles have to be set up again for the notice.
    EXPECT_EQ(booked.count(hexBytes("1B40 1B7410")), 2);
    // Bold label, plain colon, bold value; after the barcode the reset and the big notice.
    const QStringList styled = decodeEscPos(booked);
    EXPECT_TRUE(styled.contains(QStringLiteral(
        "{bold on}{pos 0}{table 16}Customer{bold off}{pos 209}{table 16}:{bold on}{pos 251}{table 16}Priya")));
    EXPECT_TRUE(styled.contains(
        QStringLiteral("{init}{table 16}{align center}{bold on}{size 2x2}{table 16}THIS IS ONLY A QUOTE")));
    // Kick, then the cut.
    EXPECT_TRUE(booked.endsWith(hexBytes("1B7030 3330 1B7031 3330 0A0A0A0A0A 1D5630")));

    // Same job and deposit as before, but not a booking, so the drawer command must be gone.
    const QByteArray reprint = buildJobQuote(customer, quotedJob(20), printStore(), loopbackTerminal(), false);
    EXPECT_FALSE(reprint.contains(hexBytes("1B70")));
    // A booking without a deposit leaves out both the drawer command and the deposit row.
    const QByteArray noDeposit = buildJobQuote(customer, quotedJob(0), printStore(), loopbackTerminal(), true);
    EXPECT_FALSE(noDeposit.contains(hexBytes("1B70")));
    EXPECT_FALSE(printedLines(noDeposit).join(QLatin1Char('\n')).contains(QStringLiteral("Deposit")));

    customer.phone.clear();
    const QByteArray noPhone = buildJobQuote(customer, quotedJob(0), printStore(), loopbackTerminal(), true);
    // Without a phone number there is no barcode, and the second reset that follows it goes too,
    // which leaves one.
    EXPECT_FALSE(noPhone.contains(hexBytes("1D6B04")));
    EXPECT_EQ(noPhone.count(hexBytes("1B40")), 1);
}

// Each round starts from a complete job and removes one field, so the toast must name exactly that
// field.
TEST(JobQuoteTest, MissingJobFieldsAreToastedAndNothingIsPrinted)
{
    LoopbackPrinter printer;
    for (const char *missing : {"type", "location", "status"}) {
        RecordingToastSink toasts;
        JobModel job = quotedJob(20);
        if (QLatin1String(missing) == QLatin1String("type"))
            job.type.reset();
        else if (QLatin1String(missing) == QLatin1String("location"))
            job.location.reset();
        else
            job.status.reset();
        // The booking flag and the deposit of 20 would normally open the drawer. The missing field
        // must stop that as well, not only the paper.
        runTask(printJobQuote(CustomerModel(), job, printStore(), loopbackTerminal(printer.port()), true));
        EXPECT_EQ(toasts.messages(), QStringList({QStringLiteral("The job has no %1").arg(QLatin1String(missing))}));
    }
    EXPECT_FALSE(printer.waitForConnections(1, std::chrono::milliseconds(200)));
}

// Known codes get a readable label, while an unknown status comes back unchanged instead of
// failing.
TEST(JobQuoteTest, StatusAndLocationLabels)
{
    EXPECT_EQ(decodeJobStatus(QStringLiteral("onHold")), QStringLiteral("On Hold"));
    EXPECT_EQ(decodeJobStatus(QStringLiteral("notServiceable")), QStringLiteral("Not Repairable"));
    EXPECT_EQ(decodeJobStatus(QStringLiteral("somethingNew")), QStringLiteral("somethingNew"));
    EXPECT_EQ(jobLocationLabel(QStringLiteral("serviceCenter")), QStringLiteral("Service Center"));
    EXPECT_EQ(jobLocationLabel(QStringLiteral("inHouse")), QStringLiteral("In House"));
}

// The stored pin 5 makes no difference: the command always holds a pulse for each pin, 1B7030 for
// the first and 1B7031 for the second. The paper width does not change it either.
TEST(OpenDrawerTest, SendsThePulsesOfBothPinsForEveryPaperSize)
{
    LoopbackPrinter printer;
    RecordingToastSink toasts;
    const QList<int> widths = {58, 72, 80, 76};
    for (int width : widths) {
        TerminalModel terminal = loopbackTerminal(printer.port());
        terminal.receiptPaperSize = width;
        terminal.receiptCashDrawerPin = 5;
        EXPECT_EQ(buildOpenDrawer(terminal), hexBytes("1B40 1B7030 3330 1B7031 3330")) << width;
        runTask(openDrawer(terminal));
    }
    ASSERT_TRUE(printer.waitForConnections(int(widths.size())));
    // The transport adds the closing 1B40, which is why the bytes received are longer than those
    // buildOpenDrawer returned.
    for (const QByteArray &sent : printer.connections())
        EXPECT_EQ(sent, hexBytes("1B40 1B7030 3330 1B7031 3330 1B40"));
    EXPECT_TRUE(toasts.messages().isEmpty());
}

TEST(OpenDrawerTest, UnknownProfileIsToastedAndSendsNothing)
{
    LoopbackPrinter printer;
    RecordingToastSink toasts;
    TerminalModel terminal = loopbackTerminal(printer.port());
    terminal.receiptPrinterEscProfile = QStringLiteral("Nope");
    runTask(openDrawer(terminal));
    EXPECT_EQ(toasts.messages(), QStringList({"Exception: The CapabilityProfile 'Nope' does not exist"}));
    EXPECT_FALSE(printer.waitForConnections(1, std::chrono::milliseconds(200)));
}

// The rule length shows the characters per line: 32 on 58 mm paper and 48 at width 76.
TEST(TestPrintsTest, SampleReceiptFollowsThePaperWidth)
{
    const TerminalModel terminal = loopbackTerminal();
    const QStringList narrow = printedLines(testTicket(58, terminal));
    const QStringList wide = printedLines(testTicket(76, terminal));
    EXPECT_TRUE(narrow.contains(QString(32, QLatin1Char('-'))));
    EXPECT_TRUE(wide.contains(QString(48, QLatin1Char('-'))));
    EXPECT_TRUE(wide.contains(QString(48, QLatin1Char('='))));
    EXPECT_TRUE(wide.contains(QStringLiteral("2 | ONION RINGS | 0.99 | 1.98")));
    EXPECT_TRUE(wide.contains(QStringLiteral("Cash | \\xA315.00")));
    EXPECT_TRUE(wide.contains(QStringLiteral("Thank you!")));
    const QByteArray ticket = testTicket(80, terminal);
    // The barcode data ends with a zero byte. It is appended as a char because a string literal
    // would stop before it.
    EXPECT_TRUE(ticket.contains(hexBytes("1D6B04") + "-0123456789-" + '\0'));
    EXPECT_TRUE(ticket.endsWith(hexBytes("1D5630")));
}

TEST(TestPrintsTest, SampleLabelSendsItsCellsAsBytesInTheLabelCodeTable)
{
    TerminalModel terminal = loopbackTerminal();
    // The label's own code page setting is what selects table 0 in the check below.
    terminal.labelPrinterEscCodePage = QStringLiteral("CP437");
    const QByteArray label = testLabelTicket(80, terminal);
    const QStringList lines = decodeEscPos(label);
    // Guards the at(0) and at(1) calls that follow, which need those lines to exist.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.at(0), QStringLiteral("{init}iPhone 14 Pro Max 512 GB"));
    // One byte per character: the pound sign is 0xA3 whatever the code table.
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("{table 0}\\xA3 1099.99"))) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("Used Like New, ")));
    // The label ends right after the barcode's closing zero byte, so no cut may follow as it does
    // on a receipt.
    EXPECT_TRUE(label.endsWith(hexBytes("1D6B04") + "*SKU-123*" + '\0'));
    EXPECT_FALSE(label.contains(hexBytes("1D5630")));
}

TEST(TestPrintsTest, SampleZplLabelsAreProductBuybackAndJobInOneDocument)
{
    TerminalModel terminal = loopbackTerminal();
    const QString labels = QString::fromLatin1(testZplLabels(printStore(), terminal));
    // ^XA opens a ZPL label, so the single document holds six labels.
    EXPECT_EQ(labels.count(QStringLiteral("^XA")), 6);
    const qsizetype product = labels.indexOf(QStringLiteral(">:RM1234444"));
    const qsizetype buyBack = labels.indexOf(QStringLiteral(">:CH2444SN44"));
    const qsizetype job = labels.indexOf(QStringLiteral("Repair ID - 4013"));
    // indexOf gives -1 for a missing text. With product at 0 or above and each position greater
    // than the one before, none of the three can be missing.
    EXPECT_TRUE(product >= 0 && product < buyBack && buyBack < job);
    terminal.labelSize = QStringLiteral("custom");
    // An unsupported label size throws to the caller instead of returning an empty or partial
    // document.
    EXPECT_THROW(testZplLabels(printStore(), terminal), PrintError);
}

} // namespace
} // namespace pos
