/*
 * Set-ups and helpers for tests of the sign-in screens. SignInScreenTest can point the sign-in
 * layer at a loopback server, for which signedInReply and refusal make the replies and signInCalls
 * reads back the requests; SignInAuthEmulatorTest works with real accounts on the emulator and
 * counts the mails it recorded. Both clear the messaging token source before and after a test and
 * find backend logins through postLoginCalls, while typeInto and clickButton drive the widgets by
 * object name.
 */
#include "support/sign_in_fixture.h"

#include "config/build_config.h"
#include "emulators/auth_emulator.h"
#include "emulators/firestore_emulator.h"
#include "platform/cloud_auth.h"
#include "platform/messaging_token.h"
#include "support/run_task.h"

#include <QFile>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

#include "model/json.h"

namespace pos::test {

void SignInScreenTest::SetUp()
{
    IsolatedTest::SetUp();
    setMessagingTokenSource(nullptr);
}

void SignInScreenTest::TearDown()
{
    setMessagingTokenSource(nullptr);
    // The customer a session chose outlives it.
    setActiveCustomer(std::nullopt);
    IsolatedTest::TearDown();
}

void SignInScreenTest::useLoopbackSignInService()
{
    // The server has to be started first, since its port goes into the address set below.
    ASSERT_NE(signInService.start(), 0);
    setEnvironment("FIREBASE_AUTH_EMULATOR_HOST", QByteArray("127.0.0.1:") + QByteArray::number(signInService.port()));
    setEnvironment("POS_FIREBASE_API_KEY", "fake-api-key");
}

ScriptedReply SignInScreenTest::signedInReply(const QString &email, const QString &uid)
{
    Json body = Json::object();
    body["kind"] = "identitytoolkit#VerifyPasswordResponse";
    body["localId"] = uid.toStdString();
    body["email"] = email.toStdString();
    // header.payload.signature, the payload carrying email_verified false.
    body["idToken"] = "eyJhbGciOiJub25lIn0.eyJlbWFpbF92ZXJpZmllZCI6ZmFsc2V9.";
    body["refreshToken"] = "refresh-1";
    body["expiresIn"] = "3600";
    return ScriptedReply::json(200, QByteArray::fromStdString(body.dump()));
}

ScriptedReply SignInScreenTest::refusal(const QByteArray &code)
{
    // The code is pasted into the JSON without escaping, so it must hold no quotes or backslashes.
    return ScriptedReply::json(400,
                               R"({"error":{"code":400,"message":")" + code + R"(","status":"INVALID_ARGUMENT"}})");
}

QList<RecordedRequest> SignInScreenTest::signInCalls(const QString &method) const
{
    QList<RecordedRequest> calls;
    for (const RecordedRequest &request : signInService.requests()) {
        // The path is compared whole and without its query, which is recorded apart, so parameters
        // after "accounts:signInWithPassword" do not prevent a match.
        if (request.path == QStringLiteral("/identitytoolkit.googleapis.com/v1/") + method)
            calls.append(request);
    }
    return calls;
}

QList<RecordedRequest> postLoginCalls(const RecordingHttpServer &api)
{
    QList<RecordedRequest> calls;
    for (const RecordedRequest &request : api.requests()) {
        if (request.method == QLatin1String("POST") && request.path == QLatin1String("/login"))
            calls.append(request);
    }
    return calls;
}

QList<RecordedRequest> SignInScreenTest::loginCalls() const
{
    return postLoginCalls(apiServer);
}

void SignInAuthEmulatorTest::SetUp()
{
    SessionFixture::SetUp();
    // The session fixture's assertions end only its own SetUp, so its failure is checked before
    // going on.
    if (HasFatalFailure())
        return;
    setMessagingTokenSource(nullptr);
    ASSERT_TRUE(useAuthEmulator()) << kNoAuthEmulator;
}

void SignInAuthEmulatorTest::TearDown()
{
    setMessagingTokenSource(nullptr);
    SessionFixture::TearDown();
}

QList<RecordedRequest> SignInAuthEmulatorTest::loginCalls() const
{
    return postLoginCalls(apiServer);
}

void SignInAuthEmulatorTest::createAccount(const QString &email, const QString &password)
{
    runTask(auth.createUserWithEmailAndPassword(email, password));
    // Creating an account also signs it in; without this the screen under test would start with a
    // user present.
    runTask(auth.signOut());
}

int SignInAuthEmulatorTest::mailsTo(const QString &email, const std::string &requestType)
{
    const QString project = config::value(config::Setting::POS_FIREBASE_PROJECT_ID);
    const EmulatorReply reply = emulatorCall("GET", QStringLiteral("/emulator/v1/projects/%1/oobCodes").arg(project));
    // ASSERT macros need a function returning void, so a bad status is reported here and the count
    // goes on.
    EXPECT_EQ(reply.status, 200);
    // With exceptions turned off, an unreadable body gives a discarded value, which is no object
    // and so counts as 0 mails.
    const Json all = Json::parse(reply.body.toStdString(), nullptr, false);
    int count = 0;
    if (all.is_object() && all.contains("oobCodes")) {
        for (const Json &code : all["oobCodes"]) {
            if (code.value("email", "") == email.toLower().toStdString() &&
                code.value("requestType", "") == requestType)
                ++count;
        }
    }
    return count;
}

void typeInto(QWidget *root, const char *fieldName, const QString &text)
{
    auto *field = root->findChild<QLineEdit *>(QString::fromLatin1(fieldName));
    // This returns from the helper only; the calling test goes on unless it checks for a fatal
    // failure.
    ASSERT_NE(field, nullptr) << fieldName;
    field->setFocus();
    field->selectAll();
    // The selected old text is removed by a key press, so the field sees the same events as from a
    // user, even when the new text is empty.
    if (!field->text().isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

void clickButton(QWidget *root, const char *buttonName)
{
    auto *button = root->findChild<QPushButton *>(QString::fromLatin1(buttonName));
    ASSERT_NE(button, nullptr) << buttonName;
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace pos::test
