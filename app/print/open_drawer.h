#pragma once

#include "model/terminal.h"

#include <QByteArray>

#include <QCoroTask>

namespace pos {

// Reset, then pulses on drawer pins 2 and 5: a drawer on either pin opens, whatever receiptCashDrawerPin says.
// Throws PrintError for an unknown profile.
QByteArray buildOpenDrawer(const TerminalModel &terminal);
// Opens the cash drawer on the receipt printer without printing; a failure is an error toast. Never throws.
QCoro::Task<void> openDrawer(TerminalModel terminal);

} // namespace pos
