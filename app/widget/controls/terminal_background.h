#pragma once

// The page background of the screens shown both in the terminal shell and in the administration home: white while
// the session holds a linked terminal, no colour (whatever lies behind shows) otherwise.

#include <QColor>

class QWidget;

namespace pos {

class AuthenticationProvider;

// White with a terminal in the session; fully transparent without one (or without a session).
QColor setTerminalBackgroundTransparency(const AuthenticationProvider *session);

// Paints `page`'s background by that rule now and again at every change of the session, for as long as both live.
void followTerminalBackground(QWidget *page, AuthenticationProvider *session);

} // namespace pos
