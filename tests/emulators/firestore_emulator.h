#pragma once

// Where the document database's emulator listens: the CTest fixture "firestore_emulator" writes its port to
// firestorePortFile().

#include "support/test_paths.h"

#include <QFile>
#include <QString>

namespace pos::test {

// "127.0.0.1:<port>", or empty when the tests run outside ctest and no emulator was started.
inline QString firestoreEmulatorHost()
{
    QFile file(firestorePortFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString port = QString::fromLatin1(file.readAll()).trimmed();
    return port.isEmpty() ? QString() : QStringLiteral("127.0.0.1:") + port;
}

} // namespace pos::test
