#pragma once

#include "route/pages/self_checkout_pages.h"
#include "route/screen_context.h"

#include <functional>

class QWidget;

namespace pos {

class AppRouter;

// The self-checkout kiosk ("/kiosk/self-checkout"), outside the terminal's shell.
void addSelfCheckoutRoutes(AppRouter &router, const ScreenContext &context);

// The "AI Assistant" button that opens the staff's assistant chat, for the terminal's title bar (through the table
// of openers); `context` must outlive the buttons it makes.
std::function<QWidget *(QWidget *parent)> assistantButtonFactory(const ScreenContext &context);

} // namespace pos
