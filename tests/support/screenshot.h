#pragma once

// Writes what a widget shows to a PNG, so anyone can look at a screen as a user would: into the folder named by
// POS_SCREENSHOT_DIR, else into "screenshots" in the build tree. Returns the file written, empty on failure.

#include <QString>

class QWidget;

namespace pos::test {

QString saveScreenshot(QWidget *widget, const QString &name);

} // namespace pos::test
