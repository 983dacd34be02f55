#pragma once

// The top of the screen tree, for dialogs that must show above every route (the terminal's inactivity dialog).

class QWidget;

namespace pos {

// The root's window; null before the root is shown or after its window is gone.
QWidget *rootNavigatorKey();
// Set by the application root when it is shown.
void setRootNavigator(QWidget *window);

} // namespace pos
