#pragma once

// Writes what a widget shows to a PNG, so anyone can look at a screen as a user would: into the folder named by
// POS_SCREENSHOT_DIR, else into "screenshots" in the build tree. Returns the file written, empty on failure.

#include <QString>

class QPoint;
class QWidget;

namespace pos::test {

QString saveScreenshot(QWidget *widget, const QString &name);

// What the screen shows over `base`'s window: that window, then every other visible window over it, in the order a
// window system stacks them (plain windows, then an open modal dialog, then windows that stay on top), each at its
// place. Offscreen windows are painted apart; this puts them together as a person would see them.
QString saveScreenComposite(QWidget *base, const QString &name);

// The widget a person sees at a global point, by the same stacking.
QWidget *topmostWidgetAt(const QPoint &global);

} // namespace pos::test
