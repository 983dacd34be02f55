/*
 * Sends documents over real loopback sockets and checks that each one either arrives byte for byte
 * or ends in an exact error toast. A transport test sets up a local listener or a refused port,
 * constructs a toast sink, adjusts a terminal record and calls the blocking print helper, then
 * compares bytes and messages. The sink is not passed to the print call, so it has to exist before
 * printing starts. The later tests cover stored type names, USB printer discovery and label
 * trimming, which need no socket.
 */
#include "print/print_fixture.h"
#include "print/printer_transport.h"
#include "print/usb_printer.h"
#include "support/loopback_printer.h"
#include "support/recording_toast_sink.h"
#include "support/run_task.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <gtest/gtest-spi.h>

namespace pos {
namespace {

using test::hexBytes;
using test::LoopbackPrinter;
using test::loopbackTerminal;
using test::RecordingToastSink;
using test::runTask;

// Waits for the print task, so a test can check toasts as soon as this returns. The 15 seconds
// handed to runTask stay well above the 5 seconds that the refused port test allows.
void print(const QByteArray &document, const TerminalModel &terminal, PrinterPurpose purpose)
{
    runTask(printNetworkPrinter(document, terminal, PaperSize::mm80, purpose), std::chrono::seconds(15));
}

TEST(PrinterTransportTest, EscPosDocumentArrivesInOneConnectionEndingWithTheReset)
{
    LoopbackPrinter printer;
    RecordingToastSink toasts;
    // No receipt printer type stored: the network printer of the record.
    TerminalModel terminal = loopbackTerminal(printer.port());
    // The type must be unset here, or the test would no longer show that a missing type prints
    // over the network.
    ASSERT_FALSE(terminal.receiptPrinterType);
    print(QByteArray("\x1b@HELLO\n"), terminal, PrinterPurpose::Reciept);
    ASSERT_TRUE(printer.waitForConnections(1));
    // The single list element shows that document and reset share one connection. The document
    // already starts with ESC @, and the transport adds a second one (1B40) at the end.
    EXPECT_EQ(printer.connections(), QList<QByteArray>({QByteArray("\x1b@HELLO\n") + hexBytes("1B40")}));
    EXPECT_TRUE(toasts.messages().isEmpty());
}

// Separate listeners for the two ports make a document sent to the wrong printer visible, even
// though both device commands are zpl.
TEST(PrinterTransportTest, ZplLabelArrivesByteExactAndReceiptsForZplPrintersStayOnTheEscPosPath)
{
    LoopbackPrinter labelPrinter;
    LoopbackPrinter receiptPrinter;
    RecordingToastSink toasts;
    TerminalModel terminal = loopbackTerminal(receiptPrinter.port(), labelPrinter.port());
    terminal.labelPrinterType = QStringLiteral("network");
    terminal.labelPrinterDeviceCommand = QStringLiteral("zpl");
    terminal.receiptPrinterDeviceCommand = QStringLiteral("zpl");
    const QByteArray label = test::goldenPrintFile(QStringLiteral("product_batch_60x30.zpl"));
    print(label, terminal, PrinterPurpose::Label);
    print(QByteArray("RECEIPT"), terminal, PrinterPurpose::Reciept);
    ASSERT_TRUE(labelPrinter.waitForConnections(1));
    ASSERT_TRUE(receiptPrinter.waitForConnections(1));
    EXPECT_EQ(labelPrinter.connections(), QList<QByteArray>({label}));
    // Unlike the test above, which leaves the receipt device command at its default, no 1B40 is
    // expected after the receipt.
    EXPECT_EQ(receiptPrinter.connections(), QList<QByteArray>({QByteArray("RECEIPT")}));
    EXPECT_TRUE(toasts.messages().isEmpty());
}

// Only the label port is refused. The receipt port 9100 plays no part, because the purpose is
// Label.
TEST(PrinterTransportTest, RefusedPortGivesTheTimeoutToastWithinFiveSecondsForEscPosAndZpl)
{
    for (const char *command : {"esc", "zpl"}) {
        RecordingToastSink toasts;
        TerminalModel terminal = loopbackTerminal(9100, test::refusedLoopbackPort());
        terminal.labelPrinterDeviceCommand = QString::fromLatin1(command);
        QElapsedTimer clock;
        clock.start();
        print(QByteArray("LABEL"), terminal, PrinterPurpose::Label);
        EXPECT_LT(clock.elapsed(), 5000) << command;
        EXPECT_EQ(toasts.messages(), QStringList({"Error. Printer connection timeout"})) << command;
        // This has to be an ASSERT: calling first() on an empty list in the next check is not
        // allowed.
        ASSERT_EQ(toasts.shown().size(), 1);
        EXPECT_EQ(toasts.shown().first().toast.type, CustomToastType::error);
    }
}

TEST(PrinterTransportTest, PrinterThatDropsTheConnectionWhileTakingTheDocumentIsToasted)
{
    // A printer that hangs up on every connection at once: a document larger than the socket buffers cannot have
    // been delivered, and the user must hear of it.
    QTcpServer printer;
    // Port 0 lets the system pick a free port, which serverPort() reports below.
    ASSERT_TRUE(printer.listen(QHostAddress::LocalHost, 0));
    // The loop empties the queue because one signal may stand for several waiting connections.
    // abort() drops a connection at once without flushing, and deleteLater() puts off the deletion
    // until control is back in the event loop.
    QObject::connect(&printer, &QTcpServer::newConnection, &printer, [&printer] {
        while (QTcpSocket *socket = printer.nextPendingConnection()) {
            socket->abort();
            socket->deleteLater();
        }
    });
    const QByteArray document(32 * 1024 * 1024, 'x');
    for (const char *command : {"esc", "zpl"}) {
        RecordingToastSink toasts;
        TerminalModel terminal = loopbackTerminal(9100, int(printer.serverPort()));
        terminal.labelPrinterDeviceCommand = QString::fromLatin1(command);
        print(document, terminal, PrinterPurpose::Label);
        EXPECT_EQ(toasts.messages(), QStringList({"Error. Printer connection lost while printing"})) << command;
        ASSERT_EQ(toasts.shown().size(), 1);
        EXPECT_EQ(toasts.shown().first().toast.type, CustomToastType::error);
    }
}

TEST(PrinterTransportTest, UnsupportedAndUnavailablePrinterTypesAreToastedAndSendNothing)
{
    LoopbackPrinter printer;
    // Each case pairs a stored type with its exact message. The usb case relies on
    // loopbackTerminal setting no device name.
    const struct
    {
        const char *type;
        const char *message;
    } cases[] = {
        {"bluetooth", "Bluetooth printing is currently not supported for this operation !"},
        {"pdf", "Pdf printing is currently not supported for this operation !"},
        {"sunmi", "The Sunmi printer service is not available on this device"},
        {"usb", "No USB printer is selected for this terminal"},
    };
    for (const auto &c : cases) {
        RecordingToastSink toasts;
        TerminalModel terminal = loopbackTerminal(printer.port());
        terminal.receiptPrinterType = QString::fromLatin1(c.type);
        print(QByteArray("X"), terminal, PrinterPurpose::Reciept);
        EXPECT_EQ(toasts.messages(), QStringList({QString::fromLatin1(c.message)})) << c.type;
    }
    // One check after the loop covers all four cases, since they share the same listener. The 200
    // ms give a stray connection time to show up.
    EXPECT_FALSE(printer.waitForConnections(1, std::chrono::milliseconds(200)));
}

// A stored device name changes the message: it names the missing printer instead of saying that
// none is selected.
TEST(PrinterTransportTest, UsbPrinterThatIsNotConnectedIsToasted)
{
    RecordingToastSink toasts;
    TerminalModel terminal = loopbackTerminal();
    terminal.labelPrinterType = QStringLiteral("usb");
    terminal.labelPrinterDeviceName = QStringLiteral("Label Printer 9000");
    print(QByteArray("^XA^XZ"), terminal, PrinterPurpose::Label);
    EXPECT_EQ(toasts.messages(), QStringList({"No USB printer named 'Label Printer 9000' is connected"}));
}

TEST(PrinterTransportTest, UnknownProfileIsToastedBeforeAnythingIsSent)
{
    LoopbackPrinter printer;
    RecordingToastSink toasts;
    TerminalModel terminal = loopbackTerminal(printer.port());
    terminal.receiptPrinterEscProfile = QStringLiteral("NoSuchPrinter");
    print(QByteArray("X"), terminal, PrinterPurpose::Reciept);
    EXPECT_EQ(toasts.messages(), QStringList({"Exception: The CapabilityProfile 'NoSuchPrinter' does not exist"}));
    EXPECT_FALSE(printer.waitForConnections(1, std::chrono::milliseconds(200)));
}

TEST(PrinterTransportTest, TerminalLeftOnTheDefaultAddressIsStoppedBeforeAnyConnection)
{
    RecordingToastSink toasts;
    const TerminalModel terminal; // the record's defaults: a LAN address
    // Stops the test if the default address changes, because the print below depends on a target
    // outside the loopback interface.
    ASSERT_EQ(terminal.receiptThermalPrinterIP, QStringLiteral("192.168.1.13"));
    // The macro passes only if the print records exactly one non-fatal test failure containing
    // this text. Unlike its fatal counterpart it may use local variables such as terminal.
    EXPECT_NONFATAL_FAILURE(print(QByteArray("X"), terminal, PrinterPurpose::Reciept), "only connect to 127.0.0.1");
    EXPECT_EQ(toasts.messages(), QStringList({"Error. Printer connection timeout"}));
}

// An unset or unknown name falls back to network, and so does a known name in the wrong case:
// "usb" gives usb, but "USB" gives network.
TEST(PrinterTransportTest, StoredTypeNamesAreComparedExactly)
{
    EXPECT_EQ(printerTypeFromStored(std::nullopt), PrinterType::network);
    EXPECT_EQ(printerTypeFromStored(QStringLiteral("usb")), PrinterType::usb);
    EXPECT_EQ(printerTypeFromStored(QStringLiteral("USB")), PrinterType::network);
    EXPECT_EQ(printerTypeFromStored(QStringLiteral("pdf")), PrinterType::pdf);
    EXPECT_EQ(printerTypeFromStored(QStringLiteral("wifi")), PrinterType::network);
    // Only the exact stored name sends receipts to a PDF.
    EXPECT_TRUE(printsToPdf(QStringLiteral("pdf")));
    for (const QString &other : {QStringLiteral("PDF"), QStringLiteral("network"), QString(), QStringLiteral("pdf ")})
        EXPECT_FALSE(printsToPdf(other)) << other.toStdString();
}

TEST(UsbPrinterTest, PrinterInterfacesWithABulkOutEndpointAreFoundAndMatchedByName)
{
    UsbDeviceInfo printer;
    printer.vendorId = 0x0fe6;
    printer.productId = 0x811e;
    printer.manufacturer = QStringLiteral(" Receipt Co ");
    printer.product = QStringLiteral("RP-80");
    // A vendor interface first, then the printer interface with a bulk IN and a bulk OUT endpoint.
    printer.interfaces = {UsbInterfaceInfo{0, 0, 0xff, 0, 0, {{0x01, 0x02}}},
                          UsbInterfaceInfo{1, 0, 7, 1, 2, {{0x82, 0x02}, {0x03, 0x02}}}};
    // Interface 0 also has a bulk OUT endpoint (0x01), so the expected 0x03 shows that the
    // interface class decides first. Within interface 1, 0x82 is skipped because its top bit marks
    // an IN endpoint.
    const std::optional<UsbPrinter> found = usbPrinterOf(printer);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, QStringLiteral("Receipt Co RP-80"));
    EXPECT_EQ(found->interfaceNumber, 1);
    EXPECT_EQ(found->endpoint, 0x03);

    UsbDeviceInfo keyboard = printer;
    keyboard.interfaces = {UsbInterfaceInfo{0, 0, 3, 1, 1, {{0x81, 0x03}}}};
    EXPECT_FALSE(usbPrinterOf(keyboard));
    // A printer interface whose only OUT endpoint is an interrupt endpoint can't take a document.
    UsbDeviceInfo noBulk = printer;
    noBulk.interfaces = {UsbInterfaceInfo{0, 0, 7, 1, 2, {{0x02, 0x03}}}};
    EXPECT_FALSE(usbPrinterOf(noBulk));

    // Without manufacturer and product texts the name is built from both ids as four upper-case
    // hex digits, so 0x0fe6 becomes 0FE6.
    UsbDeviceInfo unnamed = printer;
    unnamed.manufacturer.clear();
    unnamed.product.clear();
    EXPECT_EQ(usbPrinterName(unnamed), QStringLiteral("USB Printer 0FE6:811E"));

    // Both entries describe the same hardware ids and differ only in name. The unnamed one comes
    // first, so a match that simply took the first entry would fail.
    const QList<UsbPrinter> printers = {*usbPrinterOf(unnamed), *found};
    EXPECT_EQ(matchUsbPrinter(printers, QStringLiteral("Receipt Co RP-80"))->name, found->name);
    EXPECT_EQ(matchUsbPrinter(printers, QStringLiteral("USB Printer 0FE6:811E"))->name, usbPrinterName(unnamed));
    // The whole name must match: a leading part finds nothing, and neither does an empty name.
    EXPECT_FALSE(matchUsbPrinter(printers, QStringLiteral("Receipt Co")));
    EXPECT_FALSE(matchUsbPrinter(printers, QString()));
}

// The list may be empty or not, depending on the machine. The test asks only that the listing
// finishes and that printers it does find have a name.
TEST(UsbPrinterTest, ListingTheBusesFinishesOnAMachineWithoutPrinters)
{
    const QList<UsbPrinter> printers = runTask(listUsbPrinters());
    for (const UsbPrinter &printer : printers)
        EXPECT_FALSE(printer.name.isEmpty());
}

// A run of other characters, spaces included, becomes one space, and none is left at either end:
// "a -- / b" gives "a b". The result is cut at 30 characters, as the 40 digits show.
TEST(TrimLabelTest, KeepsLettersAndDigitsSeparatedBySingleSpaces)
{
    const struct
    {
        const char *text;
        const char *trimmed;
    } cases[] = {
        {"Apple iPhone (14) - Pro/Max", "Apple iPhone 14 Pro Max"},
        {"--  ()  //", ""},
        {"a -- / b", "a b"},
        {"0123456789012345678901234567890123456789", "012345678901234567890123456789"},
        {"Condition : Used", "Condition Used"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(trimLabel(QString::fromLatin1(c.text)), QString::fromLatin1(c.trimmed)) << c.text;
}

} // namespace
} // namespace pos
