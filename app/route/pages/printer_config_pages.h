#pragma once

// The pages the printer configuration module gives to others.

#include "route/page_registry.h"

#include <functional>

class QWidget;

namespace pos {

// A page of the linked terminal, opened over the caller.
using TerminalPageFactory = std::function<QWidget *()>;

namespace pages {
// The printer settings (the kiosk opens them).
inline constexpr PageKey<TerminalPageFactory> printerConfigScreen{"printer_config/printerConfigScreen"};
inline constexpr PageKeyName printerConfigPageKeys[] = {printerConfigScreen};
} // namespace pages

} // namespace pos
