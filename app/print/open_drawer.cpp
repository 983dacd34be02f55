/*
 * Composes the drawer pulses and sends them by the receipt printer's route, with that printer's
 * connection settings.
 */
#include "print/open_drawer.h"

#include "print/escpos.h"
#include "print/printer_transport.h"
#include "util/toast.h"

namespace pos {

QByteArray buildOpenDrawer(const TerminalModel &terminal)
{
    escpos::Generator g(getPaperSize(terminal.receiptPaperSize),
                        escpos::CapabilityProfile::load(terminal.receiptPrinterEscProfile));
    return g.reset() + g.drawer(2) + g.drawer(5);
}

QCoro::Task<void> openDrawer(TerminalModel terminal)
{
    QByteArray bytes;
    try {
        // Only the build is guarded, since the transport reports its own failures; after a build
        // error nothing is sent.
        bytes = buildOpenDrawer(terminal);
    } catch (const std::exception &error) {
        toast(QString::fromStdString(error.what()));
        co_return;
    }
    co_await printNetworkPrinter(bytes, terminal, getPaperSize(terminal.receiptPaperSize), PrinterPurpose::Reciept);
}

} // namespace pos
