#pragma once

// The fixed samples the printer configuration screen prints to prove a printer's connection, paper width,
// profile and code table.

#include "model/store.h"
#include "model/terminal.h"

#include <QByteArray>

namespace pos {

// Throw PrintError (an unknown profile or code page).
QByteArray testTicket(int paperWidthMm, const TerminalModel &terminal);
QByteArray testLabelTicket(int paperWidthMm, const TerminalModel &terminal);
// The product-batch, buyback and job sample labels by the terminal's label size, encoded, back to back. Throws
// the builders' failures.
QByteArray testZplLabels(const StoreModel &store, const TerminalModel &terminal);

} // namespace pos
