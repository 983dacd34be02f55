#pragma once

// Tests' access to the run's cloud sign-in emulator (the fixture "auth_emulator", tests/emulators/auth.cmake).

#include "platform/cloud_auth_rest.h"
#include "support/run_task.h"
#include "support/test_paths.h"

#include <QByteArray>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <memory>

namespace pos::test {

// "127.0.0.1:<port>": FIREBASE_AUTH_EMULATOR_HOST when set, else the port the fixture wrote; empty when neither.
inline QString authEmulatorHost()
{
    const QString fromEnvironment = qEnvironmentVariable("FIREBASE_AUTH_EMULATOR_HOST").trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    QFile portFile(authEmulatorStateDir() + QStringLiteral("/port"));
    if (portFile.open(QIODevice::ReadOnly)) {
        const QString port = QString::fromLatin1(portFile.readAll()).trimmed();
        if (!port.isEmpty())
            return QStringLiteral("127.0.0.1:") + port;
    }
    return {};
}

inline const char *kNoAuthEmulator = "No sign-in emulator: run the test through ctest (fixture auth_emulator) or set "
                                     "FIREBASE_AUTH_EMULATOR_HOST";

// Points the sign-in layer at the emulator, with the emulator's API key when the build has none. False when there
// is no emulator; the caller fails the test then.
inline bool useAuthEmulator()
{
    const QString host = authEmulatorHost();
    if (host.isEmpty())
        return false;
    qputenv("FIREBASE_AUTH_EMULATOR_HOST", host.toUtf8());
    if (qEnvironmentVariable("POS_FIREBASE_API_KEY").isEmpty())
        qputenv("POS_FIREBASE_API_KEY", "fake-api-key");
    return true;
}

// An address no other test uses: the emulator serves one project to every test of the run.
inline QString uniqueEmail(const QString &tag)
{
    return tag + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral("@example.com");
}

// Sign-in options for a test: the session lives in memory only, on the given clock (the system's when empty).
inline CloudAuthOptions inMemoryAuthOptions(std::function<qint64()> clock = {})
{
    CloudAuthOptions options;
    options.persistSession = false;
    options.clock = std::move(clock);
    return options;
}

struct EmulatorReply
{
    int status = 0;
    QByteArray body;
};

// One plain HTTP call to the emulator (its own REST protocol or its admin endpoints), waited for in place.
inline EmulatorReply emulatorCall(const QByteArray &verb, const QString &pathAndQuery, const QByteArray &body = {},
                                  const QByteArray &contentType = "application/json")
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QStringLiteral("http://") + authEmulatorHost() + pathAndQuery));
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, verb, body));
    waitUntil([&] { return reply->isFinished(); });
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

} // namespace pos::test
