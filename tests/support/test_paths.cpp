/*
 * Turns four path macros set at build time into strings; each must be a string literal for
 * QStringLiteral.
 */
#include "support/test_paths.h"

namespace pos::test {

QString testDataDir()
{
    return QStringLiteral(POS_TEST_DATA_DIR);
}

QString defaultScreenshotDir()
{
    return QStringLiteral(POS_SCREENSHOT_DEFAULT_DIR);
}

QString firestorePortFile()
{
    return QStringLiteral(POS_FIRESTORE_PORT_FILE);
}

QString authEmulatorStateDir()
{
    return QStringLiteral(POS_AUTH_EMULATOR_STATE_DIR);
}

} // namespace pos::test
