#pragma once

// Whether Qt finds the application's widgets by their place on the screen (QApplication::widgetAt): one form a
// platform, widget_lookup_linux.cpp and widget_lookup_win32.cpp.

namespace pos {

// False on Windows: there the application's window lives inside the host program's window, a parent Qt knows only
// by its handle, and Qt's look-up by screen position ends at that parent, so it finds no widget of the window.
bool widgetsFoundByScreenPosition();

} // namespace pos
