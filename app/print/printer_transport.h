#pragma once

// The one route from a finished printer document to a printer: picks the receipt or label settings of the
// terminal record, closes ESC/POS documents with the initialise command, and delivers the bytes over raw TCP, USB
// or the vendor's printer service. It never throws: every failure ends as an error toast.

#include "model/terminal.h"
#include "print/escpos.h"
#include "util/enum/enums.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

namespace pos {

// How a printer is reached, stored by name in the terminal record.
POS_ENUM(PrinterType, network, usb, sunmi, bluetooth, pdf);

// The stored name compared exactly; a missing or unknown name is network.
PrinterType printerTypeFromStored(const std::optional<QString> &name);
// Whether a terminal's receipt printer type (as stored) sends receipts to a PDF opened in the browser instead of a
// printer.
bool printsToPdf(const QString &receiptPrinterType);

// True once the printer has the document: every byte written over TCP, the USB transfer done or the vendor service
// done. A failure is shown as an error toast and gives false; callers that need not know may ignore it.
QCoro::Task<bool> printNetworkPrinter(QByteArray document, TerminalModel terminal, PaperSize paperSize,
                                      PrinterPurpose purpose);

// Raw-TCP ESC/POS send; a failure is shown as an error toast and gives false.
QCoro::Task<bool> printNetworkThermalPrinter(QString host, int port, QByteArray bytes);
// Raw-TCP send of a ZPL program (already encoded); a failure is shown as an error toast.
QCoro::Task<void> sendZplToNetworkPrinter(int port, QString host, QByteArray program);

struct PosPrintResult
{
    int value = 1;
    QString msg;

    static PosPrintResult success() { return {1, QStringLiteral("Success")}; }
    static PosPrintResult timeout() { return {2, QStringLiteral("Error. Printer connection timeout")}; }
    bool operator==(const PosPrintResult &) const = default;
};

// Sends one document over one TCP connection.
class PrinterNetworkManager
{
public:
    PrinterNetworkManager(QString host, int port, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    ~PrinterNetworkManager();

    QCoro::Task<PosPrintResult> connect();
    // Connects first when not connected, writes the bytes, then disconnects.
    QCoro::Task<PosPrintResult> printTicket(QByteArray bytes);
    QCoro::Task<PosPrintResult> disconnect();

    bool isConnected() const { return m_connected; }
    // Why the last step failed, for the log.
    QString lastError() const { return m_lastError; }

private:
    QString m_host;
    int m_port;
    std::chrono::milliseconds m_timeout;
    bool m_connected = false;
    QString m_lastError;
    std::unique_ptr<QTcpSocket> m_socket;
};

// Asked before every printer connection; false refuses it (as a connection failure). Tests install one that
// allows only loopback addresses; the application installs none.
using PrinterConnectGuard = std::function<bool(const QString &host, int port)>;
void setPrinterConnectGuard(PrinterConnectGuard guard);

// Label text clean-up: at most 30 characters, everything but ASCII letters and digits as a space, runs of
// white space as one, trimmed.
QString trimLabel(const QString &text);

} // namespace pos
