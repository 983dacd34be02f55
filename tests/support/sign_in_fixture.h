#pragma once

// The sign-in screens' test set-ups, over the shared ones (support/session_fixture.h), with no messaging source
// installed. Suites whose name contains "AuthEmulator" run against the sign-in emulator on the session fixture; the
// others need no emulator and may stand a loopback server in for the sign-in service, answering in its protocol, to
// see the exact bytes a screen sends.

#include "platform/cloud_auth_rest.h"
#include "support/recording_http_server.h"
#include "support/recording_toast_sink.h"
#include "support/session_fixture.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include "model/json_fwd.h"
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

class QWidget;

namespace pos::test {

class SignInScreenTest : public IsolatedTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Sends the sign-in layer's calls to `signInService` instead ("127.0.0.1:<port>" in place of the emulator).
    void useLoopbackSignInService();
    // The service's reply to a password sign-in or sign-up of `email`.
    static ScriptedReply signedInReply(const QString &email, const QString &uid = QStringLiteral("uid-1"));
    // The service's refusal with its error code ("INVALID_PASSWORD").
    static ScriptedReply refusal(const QByteArray &code);

    // The requests the loopback sign-in service got for an identity method ("accounts:signInWithPassword").
    QList<RecordedRequest> signInCalls(const QString &method) const;
    // The postLogin calls the API server got.
    QList<RecordedRequest> loginCalls() const;

    RecordingHttpServer signInService;
};

// With the sign-in emulator and the document database emulator (each test its own project).
class SignInAuthEmulatorTest : public SessionFixture
{
protected:
    static constexpr std::chrono::milliseconds kPollInterval = kInterval;

    void SetUp() override;
    void TearDown() override;

    // An account in the emulator, signed out again.
    void createAccount(const QString &email, const QString &password);
    // The mails of a kind ("VERIFY_EMAIL", "PASSWORD_RESET") the emulator would have sent to an address.
    int mailsTo(const QString &email, const std::string &requestType);
    // The postLogin calls the API server got.
    QList<RecordedRequest> loginCalls() const;
};

// The postLogin calls `api` got.
QList<RecordedRequest> postLoginCalls(const RecordingHttpServer &api);

// Types into a field the way a user does (the field found by object name under `root`).
void typeInto(QWidget *root, const char *fieldName, const QString &text);
// Left-clicks the button found by object name under `root`.
void clickButton(QWidget *root, const char *buttonName);

} // namespace pos::test
