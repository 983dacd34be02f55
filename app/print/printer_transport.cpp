/*
 * Delivers finished printer bytes over the connection type stored in the terminal record.
 * printNetworkPrinter picks the receipt or label settings and passes the document to TCP, USB or
 * the vendor service. Both TCP routes rest on openConnection and writeAndClose, which report
 * failure through a bool and an error text; ESC/POS reaches them through PrinterNetworkManager,
 * ZPL calls them directly. The outer send functions turn those failures into log entries and
 * toasts. The connect guard is shared by the whole process and is consulted before each TCP
 * connection.
 */
#include "print/printer_transport.h"

#include "print/usb_printer.h"
#include "print/vendor_printer_service.h"
#include "util/toast.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTcpSocket>

#include "util/logging.h"
#include <QCoroAbstractSocket>
#include <QCoroIODevice>
#include <QCoroSignal>

namespace pos {

Q_LOGGING_CATEGORY(lcPrint, "pos.print")

namespace {

// Created on first use, so it can be set at any point of start-up. It begins empty, which lets
// every connection through.
PrinterConnectGuard &connectGuard()
{
    static PrinterConnectGuard guard;
    return guard;
}

// Opens a TCP connection within the time limit; the socket is connected on true.
QCoro::Task<bool> openConnection(QTcpSocket &socket, const QString &host, int port, std::chrono::milliseconds timeout,
                                 QString &error)
{
    // Must come before the cast to quint16 below, which would wrap silently: 74636 would turn into
    // port 9100.
    if (port < 1 || port > 65535) {
        error = QStringLiteral("Port %1 is not a TCP port").arg(port);
        co_return false;
    }
    // The guard is tested before it is called because calling an empty std::function throws. A
    // refusal returns before connectToHost, so the address is never contacted.
    if (const PrinterConnectGuard &guard = connectGuard(); guard && !guard(host, port)) {
        error = QStringLiteral("Connections to %1:%2 are not allowed here").arg(host).arg(port);
        co_return false;
    }
    // A refused connection ends at once; only a silent address waits for the whole time limit.
    QElapsedTimer clock;
    clock.start();
    socket.connectToHost(host, quint16(port));
    while (socket.state() != QAbstractSocket::ConnectedState && socket.state() != QAbstractSocket::UnconnectedState) {
        // The limit covers the whole attempt, not each state change: with 5 seconds allowed, a
        // host lookup that takes 2 leaves 3 for connecting.
        const auto left = timeout - std::chrono::milliseconds(clock.elapsed());
        if (left <= std::chrono::milliseconds(0))
            break;
        // The result is ignored because the signal also fires for steps in between, such as the
        // end of the host lookup; the loop reads the state again to decide.
        co_await qCoro(&socket, &QAbstractSocket::stateChanged, left);
    }
    const bool connected = socket.state() == QAbstractSocket::ConnectedState;
    if (!connected) {
        // UnknownSocketError is what a socket reports before any error has occurred, so here it
        // means that time ran out.
        error = socket.error() == QAbstractSocket::UnknownSocketError ? QStringLiteral("Connect timed out")
                                                                      : socket.errorString();
        socket.abort();
    }
    co_return connected;
}

// Writes everything and closes the connection; false with the error when the printer stops taking bytes.
QCoro::Task<bool> writeAndClose(QTcpSocket &socket, const QByteArray &bytes, std::chrono::milliseconds timeout,
                                QString &error)
{
    // This only places the bytes in the socket's buffer; the loop below waits until they have left
    // it.
    if (socket.write(bytes) != bytes.size()) {
        error = socket.errorString();
        socket.abort();
        co_return false;
    }
    while (socket.bytesToWrite() > 0) {
        // The limit applies to each wait, so a long document may take longer in total as long as
        // the printer keeps accepting bytes.
        const std::optional<qint64> written = co_await qCoro(socket).waitForBytesWritten(timeout);
        // An empty result means the wait gave up; the state check catches a printer that closed
        // the connection midway.
        if (!written || socket.state() != QAbstractSocket::ConnectedState) {
            error = socket.error() == QAbstractSocket::UnknownSocketError ? QStringLiteral("Write timed out")
                                                                          : socket.errorString();
            socket.abort();
            co_return false;
        }
    }
    socket.disconnectFromHost();
    // The connection may already be closed by now, so it waits only if it is not. The outcome is
    // ignored: every byte has been written, and a slow close is no print failure.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        co_await qCoro(socket).waitForDisconnected(timeout);
    co_return true;
}

} // namespace

// Replaces the guard for the whole process; an empty function removes the check.
void setPrinterConnectGuard(PrinterConnectGuard guard)
{
    connectGuard() = std::move(guard);
}

PrinterType printerTypeFromStored(const std::optional<QString> &name)
{
    if (name) {
        // The comparison is case-sensitive, so "usb" selects USB while "USB" falls through to
        // network.
        for (PrinterType type : enumValues<PrinterType>())
            if (*name == enumName(type))
                return type;
    }
    return PrinterType::network;
}

bool printsToPdf(const std::optional<QString> &receiptPrinterType)
{
    return printerTypeFromStored(receiptPrinterType) == PrinterType::pdf;
}

// Only stores the settings; no socket exists until connect().
PrinterNetworkManager::PrinterNetworkManager(QString host, int port, std::chrono::milliseconds timeout)
    : m_host(std::move(host))
    , m_port(port)
    , m_timeout(timeout)
{
}

// Defined here, where QTcpSocket is a complete type: the header only declares it, and the
// unique_ptr needs the full class to delete it.
PrinterNetworkManager::~PrinterNetworkManager() = default;

// Starts with a fresh socket each time and drops the previous one. Every failure, be it a bad
// port, a guard refusal or a refused connection, returns the same timeout result; the actual
// reason is in lastError().
QCoro::Task<PosPrintResult> PrinterNetworkManager::connect()
{
    m_socket = std::make_unique<QTcpSocket>();
    QString error;
    m_connected = co_await openConnection(*m_socket, m_host, m_port, m_timeout, error);
    if (!m_connected) {
        m_lastError = error;
        co_return PosPrintResult::timeout();
    }
    co_return PosPrintResult::success();
}

QCoro::Task<PosPrintResult> PrinterNetworkManager::printTicket(QByteArray bytes)
{
    if (!m_connected) {
        const PosPrintResult result = co_await connect();
        if (result != PosPrintResult::success())
            co_return result;
    }
    QString error;
    const bool written = co_await writeAndClose(*m_socket, bytes, m_timeout, error);
    // A connection carries one document. The flag is cleared whether or not the write worked, so
    // the next printTicket connects again.
    m_connected = false;
    if (!written) {
        m_lastError = error;
        co_return PosPrintResult::timeout();
    }
    co_return PosPrintResult::success();
}

// Passes on what the socket can take at once without waiting for the rest, and succeeds even if
// connect() was never called.
QCoro::Task<PosPrintResult> PrinterNetworkManager::disconnect()
{
    if (m_socket) {
        m_socket->flush();
        m_socket->close();
    }
    m_connected = false;
    co_return PosPrintResult::success();
}

QCoro::Task<bool> printNetworkThermalPrinter(QString host, int port, QByteArray bytes)
{
    PrinterNetworkManager printer(host, port);
    // Connecting is a step of its own so that an unreachable printer and a print that breaks off
    // give different messages.
    const PosPrintResult connected = co_await printer.connect();
    if (connected != PosPrintResult::success()) {
        posDebug(lcPrint).noquote() << "Printer" << host << port << "not reached:" << printer.lastError();
        toast(connected.msg);
        co_return false;
    }
    const PosPrintResult printed = co_await printer.printTicket(bytes);
    posDebug(lcPrint).noquote() << printed.msg;
    // A print that breaks off is lost like one that never started: the user is told to print again.
    if (printed != PosPrintResult::success()) {
        posDebug(lcPrint).noquote() << "Printer" << host << port << "write failed:" << printer.lastError();
        toast(QStringLiteral("Error. Printer connection lost while printing"));
        co_return false;
    }
    co_return true;
}

// Takes the port before the host, the reverse of printNetworkThermalPrinter. The five seconds
// limit the whole connection attempt, but each single wait while writing.
QCoro::Task<void> sendZplToNetworkPrinter(int port, QString host, QByteArray program)
{
    QTcpSocket socket;
    QString error;
    if (!co_await openConnection(socket, host, port, std::chrono::seconds(5), error)) {
        posDebug(lcPrint).noquote() << "sendZplToNetworkPrinter:Error sending ZPL: " + error;
        toast(PosPrintResult::timeout().msg);
        co_return;
    }
    posDebug(lcPrint).noquote()
        << QStringLiteral("sendZplToNetworkPrinter:Connected to printer: %1:%2").arg(host).arg(port);
    if (!co_await writeAndClose(socket, program, std::chrono::seconds(5), error)) {
        posDebug(lcPrint).noquote() << "sendZplToNetworkPrinter:Error sending ZPL: " + error;
        toast(QStringLiteral("Error. Printer connection lost while printing"));
        co_return;
    }
    posDebug(lcPrint) << "sendZplToNetworkPrinter:ZPL data sent successfully.";
}

QCoro::Task<bool> printNetworkPrinter(QByteArray document, TerminalModel terminal, PaperSize paperSize,
                                      PrinterPurpose purpose)
{
    bool delivered = true;
    try {
        const bool receipt = purpose == PrinterPurpose::Reciept;
        // Refers into `terminal`, which is the coroutine's own copy and so stays valid across the
        // awaits below.
        const QString &command = receipt ? terminal.receiptPrinterDeviceCommand : terminal.labelPrinterDeviceCommand;
        if (command == QLatin1String("esc")) {
            // Loading the profile can throw, and since this runs before any sending, an unknown
            // profile means nothing is printed. Documents for other commands are left unchanged,
            // as the reset is an ESC/POS command.
            escpos::Generator generator(paperSize,
                                        escpos::CapabilityProfile::load(receipt ? terminal.receiptPrinterEscProfile
                                                                                : terminal.labelPrinterEscProfile));
            document += generator.reset();
        }
        const PrinterType type =
            printerTypeFromStored(receipt ? terminal.receiptPrinterType : terminal.labelPrinterType);
        switch (type) {
        case PrinterType::network:
            // ZPL has a route of its own only for labels on a network printer. A receipt goes out
            // by the ESC/POS route whatever its command setting is.
            if (!receipt && command == QLatin1String("zpl"))
                co_await sendZplToNetworkPrinter(terminal.labelThermalPrinterPort, terminal.labelThermalPrinterIP,
                                                 document);
            else if (receipt)
                delivered = co_await printNetworkThermalPrinter(terminal.receiptThermalPrinterIP,
                                                                terminal.receiptThermalPrinterPort, document);
            else
                delivered = co_await printNetworkThermalPrinter(terminal.labelThermalPrinterIP,
                                                                terminal.labelThermalPrinterPort, document);
            break;
        case PrinterType::usb:
            co_await printUsbPrinter(
                (receipt ? terminal.receiptPrinterDeviceName : terminal.labelPrinterDeviceName).value_or(QString()),
                document);
            break;
        case PrinterType::sunmi:
            co_await vendorPrinterService().printEscPosBytes(document);
            break;
        case PrinterType::bluetooth:
        case PrinterType::pdf: {
            // Capitalises the type for the message, giving "Bluetooth printing is currently not
            // supported...". The throw lands in the catch below and ends as a toast and false.
            QString name = enumName(type);
            name[0] = name[0].toUpper();
            throw PrintError(name + QStringLiteral(" printing is currently not supported for this operation !"));
        }
        }
    } catch (const std::exception &error) {
        // The TCP helpers show their own toast and return normally, so their failures do not reach
        // this one and are not shown twice.
        toast(QString::fromStdString(error.what()));
        co_return false;
    }
    co_return delivered;
}

QString trimLabel(const QString &text)
{
    // The cut comes before the clean-up, so the result can be shorter than 30 even for a long
    // text. "Case (black) / XL" ends up as "Case black XL".
    QString out = text.size() >= 30 ? text.left(30) : text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        // Compares with ASCII ranges instead of asking whether it is a letter, so accented letters
        // become spaces as well.
        const bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
        if (!keep)
            c = QLatin1Char(' ');
    }
    static const QRegularExpression runs(QStringLiteral("\\s{2,}"));
    out.replace(runs, QStringLiteral(" "));
    return out.trimmed();
}

} // namespace pos
