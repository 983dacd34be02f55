#pragma once

// Where the tests find their data and the run's emulators. The paths are compiled into one file only, so that the
// rest of the test code is the same in every checkout and build folder (and the compiler cache can share it).

#include <QString>

namespace pos::test {

// tests/data of the source tree.
QString testDataDir();
// The folder screenshots go to when POS_SCREENSHOT_DIR is not set.
QString defaultScreenshotDir();
// The file the document database emulator's fixture writes its port to.
QString firestorePortFile();
// The folder the sign-in emulator's fixture writes its state (its port) to.
QString authEmulatorStateDir();

} // namespace pos::test
