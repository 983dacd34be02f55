#pragma once

// Where the document database's emulator listens: the CTest fixture "firestore_emulator" writes its port to the file
// that POS_FIRESTORE_PORT_FILE names (defined for the test executables that require the fixture).

#include <QFile>
#include <QString>

namespace pos::test {

#ifdef POS_FIRESTORE_PORT_FILE
// "127.0.0.1:<port>", or empty when the tests run outside ctest and no emulator was started.
inline QString firestoreEmulatorHost()
{
    QFile file(QStringLiteral(POS_FIRESTORE_PORT_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString port = QString::fromLatin1(file.readAll()).trimmed();
    return port.isEmpty() ? QString() : QStringLiteral("127.0.0.1:") + port;
}
#endif

} // namespace pos::test
