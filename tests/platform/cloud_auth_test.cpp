// Cloud sign-in over the authentication service's REST protocol: against the sign-in emulator for the account
// flows, and against a loopback server for the replies the emulator never gives.

#include "platform/cloud_auth_rest.h"

#include "config/build_config.h"
#include "emulators/auth_emulator.h"
#include "support/endless_reply_server.h"
#include "support/recording_http_server.h"
#include "support/run_task.h"

#include <QScopeGuard>
#include <QTcpServer>

#include "model/json.h"
#include <gtest/gtest.h>

using namespace pos;
using pos::test::runTask;

namespace {

const QString kPassword = QStringLiteral("secret1");

class CloudAuthAuthEmulatorTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(pos::test::useAuthEmulator()) << pos::test::kNoAuthEmulator; }

    // The emulator's record of the mails it would have sent to an address.
    QList<Json> mailsTo(const QString &email)
    {
        const QString project = config::value(config::Setting::POS_FIREBASE_PROJECT_ID);
        const auto reply =
            pos::test::emulatorCall("GET", QStringLiteral("/emulator/v1/projects/%1/oobCodes").arg(project));
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        QList<Json> mails;
        const Json all = Json::parse(reply.body.toStdString(), nullptr, false);
        if (all.is_object() && all.contains("oobCodes")) {
            for (const Json &code : all["oobCodes"]) {
                if (code.value("email", "") == email.toStdString())
                    mails.append(code);
            }
        }
        return mails;
    }

    // The account as the emulator sees it for an ID token.
    Json lookup(const QString &idToken)
    {
        const auto reply = pos::test::emulatorCall(
            "POST", QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:lookup?key=fake-api-key"),
            QByteArray::fromStdString(Json{{"idToken", idToken.toStdString()}}.dump()));
        if (reply.status != 200)
            return nullptr;
        return Json::parse(reply.body.toStdString())["users"][0];
    }

    qint64 clockMs = QDateTime::currentMSecsSinceEpoch();
    RestCloudAuth auth{pos::test::inMemoryAuthOptions([this] { return clockMs; })};
};

TEST_F(CloudAuthAuthEmulatorTest, SignUpSignOutAndSignInAgain)
{
    const QString email = pos::test::uniqueEmail(QStringLiteral("signup"));
    EXPECT_FALSE(auth.currentUser().has_value());

    const CloudUser created = runTask(auth.createUserWithEmailAndPassword(email, kPassword));
    EXPECT_FALSE(created.uid.isEmpty());
    EXPECT_EQ(created.email, email.toLower());
    EXPECT_FALSE(created.emailVerified);
    EXPECT_EQ(auth.currentUser(), created);

    EXPECT_EQ(runTask(auth.idTokenIfSignedIn()), runTask(auth.idToken(false)));
    runTask(auth.signOut());
    EXPECT_FALSE(auth.currentUser().has_value());
    EXPECT_THROW(runTask(auth.idToken(false)), CloudAuthError);
    EXPECT_EQ(runTask(auth.idTokenIfSignedIn()), QString());

    const CloudUser signedIn = runTask(auth.signInWithEmailAndPassword(email, kPassword));
    EXPECT_EQ(signedIn, created);
    const QString token = runTask(auth.idToken(false));
    EXPECT_EQ(QString::fromStdString(lookup(token).value("localId", "")), created.uid);
}

TEST_F(CloudAuthAuthEmulatorTest, RefusalsCarryTheTextToShowAndLeaveTheUserSignedOut)
{
    const QString email = pos::test::uniqueEmail(QStringLiteral("refusals"));
    runTask(auth.createUserWithEmailAndPassword(email, kPassword));
    runTask(auth.signOut());

    struct Case
    {
        const char *what;
        std::function<QCoro::Task<CloudUser>()> attempt;
        QString code;
        QString text;
    };
    const Case cases[] = {
        {"wrong password", [&] { return auth.signInWithEmailAndPassword(email, QStringLiteral("not-it")); },
         "wrong-password", "The password is invalid or the user does not have a password."},
        {"unknown address",
         [&] { return auth.signInWithEmailAndPassword(pos::test::uniqueEmail(QStringLiteral("nobody")), kPassword); },
         "user-not-found", "There is no user record corresponding to this identifier. The user may have been deleted."},
        {"address taken", [&] { return auth.createUserWithEmailAndPassword(email, kPassword); }, "email-already-in-use",
         "The email address is already in use by another account."},
        {"weak password",
         [&] {
             return auth.createUserWithEmailAndPassword(pos::test::uniqueEmail(QStringLiteral("weak")),
                                                        QStringLiteral("abc"));
         },
         "weak-password", "Password should be at least 6 characters"},
        {"badly formed address",
         [&] { return auth.signInWithEmailAndPassword(QStringLiteral("not an address"), kPassword); }, "invalid-email",
         "The email address is badly formatted."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            runTask(c.attempt());
            ADD_FAILURE() << "no error";
        } catch (const CloudAuthError &error) {
            EXPECT_EQ(error.code(), c.code);
            EXPECT_EQ(QString::fromUtf8(error.what()), c.text);
        }
        EXPECT_FALSE(auth.currentUser().has_value());
    }
}

TEST_F(CloudAuthAuthEmulatorTest, TheIdTokenIsRenewedWhenItNearsItsExpiryOrWhenForced)
{
    runTask(auth.createUserWithEmailAndPassword(pos::test::uniqueEmail(QStringLiteral("renew")), kPassword));
    const qint64 firstExpiry = auth.idTokenExpiresAt();
    EXPECT_EQ(firstExpiry, clockMs + 3600 * 1000);
    const QString first = runTask(auth.idToken(false));

    // Well before the expiry the held token is handed out as it is.
    clockMs += 30 * 60 * 1000;
    EXPECT_EQ(runTask(auth.idToken(false)), first);
    EXPECT_EQ(auth.idTokenExpiresAt(), firstExpiry);

    // Within five minutes of it, or past it, a fresh one is fetched.
    clockMs += 26 * 60 * 1000;
    const QString renewed = runTask(auth.idToken(false));
    EXPECT_EQ(auth.idTokenExpiresAt(), clockMs + 3600 * 1000);
    EXPECT_EQ(QString::fromStdString(lookup(renewed).value("localId", "")), auth.currentUser()->uid);

    clockMs += 1000;
    runTask(auth.idToken(true));
    EXPECT_EQ(auth.idTokenExpiresAt(), clockMs + 3600 * 1000);
}

TEST_F(CloudAuthAuthEmulatorTest, TheStateStreamReportsTheCurrentStateOnSubscriptionThenEveryChange)
{
    const QString email = pos::test::uniqueEmail(QStringLiteral("stream"));
    const CloudUser user = runTask(auth.createUserWithEmailAndPassword(email, kPassword));

    QList<std::optional<CloudUser>> reports;
    auto context = std::make_unique<QObject>();
    auth.subscribeAuthState(context.get(), [&](const std::optional<CloudUser> &state) { reports.append(state); });
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.at(0), user);

    runTask(auth.signOut());
    runTask(auth.signInWithEmailAndPassword(email, kPassword));
    runTask(auth.idToken(true)); // a renewed token is no change of state
    EXPECT_EQ(reports, (QList<std::optional<CloudUser>>{user, std::nullopt, user}));

    context.reset();
    runTask(auth.signOut());
    EXPECT_EQ(reports.size(), 3);

    // Subscribing while signed out reports that at once.
    QObject other;
    std::optional<std::optional<CloudUser>> first;
    auth.subscribeAuthState(&other, [&](const std::optional<CloudUser> &state) {
        if (!first)
            first = state;
    });
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(first->has_value());
}

TEST_F(CloudAuthAuthEmulatorTest, APasswordResetMailIsRequestedForTheAddress)
{
    const QString email = pos::test::uniqueEmail(QStringLiteral("reset"));
    runTask(auth.createUserWithEmailAndPassword(email, kPassword));
    runTask(auth.signOut());

    runTask(auth.sendPasswordResetEmail(email));
    const QList<Json> mails = mailsTo(email.toLower());
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails.at(0).value("requestType", ""), "PASSWORD_RESET");

    try {
        runTask(auth.sendPasswordResetEmail(pos::test::uniqueEmail(QStringLiteral("nobody"))));
        ADD_FAILURE() << "no error";
    } catch (const CloudAuthError &error) {
        EXPECT_EQ(error.code(), "user-not-found");
    }
}

TEST_F(CloudAuthAuthEmulatorTest, AVerifiedAddressShowsAfterReload)
{
    const QString email = pos::test::uniqueEmail(QStringLiteral("verify"));
    runTask(auth.createUserWithEmailAndPassword(email, kPassword));
    runTask(auth.sendEmailVerification());
    const QList<Json> mails = mailsTo(email.toLower());
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails.at(0).value("requestType", ""), "VERIFY_EMAIL");

    // The user follows the link.
    const auto applied = pos::test::emulatorCall(
        "POST", QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:update?key=fake-api-key"),
        QByteArray::fromStdString(Json{{"oobCode", mails.at(0).value("oobCode", "")}}.dump()));
    ASSERT_EQ(applied.status, 200) << applied.body.toStdString();

    EXPECT_FALSE(auth.currentUser()->emailVerified);
    const CloudUser reloaded = runTask(auth.reload());
    EXPECT_TRUE(reloaded.emailVerified);
    EXPECT_TRUE(auth.currentUser()->emailVerified);
}

TEST_F(CloudAuthAuthEmulatorTest, ACredentialTheServiceNoLongerAcceptsSignsTheUserOut)
{
    runTask(auth.createUserWithEmailAndPassword(pos::test::uniqueEmail(QStringLiteral("deleted")), kPassword));
    const QString token = runTask(auth.idToken(false));
    const auto deleted = pos::test::emulatorCall(
        "POST", QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:delete?key=fake-api-key"),
        QByteArray::fromStdString(Json{{"idToken", token.toStdString()}}.dump()));
    ASSERT_EQ(deleted.status, 200);

    QList<std::optional<CloudUser>> reports;
    QObject context;
    auth.subscribeAuthState(&context, [&](const std::optional<CloudUser> &state) { reports.append(state); });
    try {
        runTask(auth.idToken(true));
        ADD_FAILURE() << "no error";
    } catch (const CloudAuthError &error) {
        EXPECT_EQ(error.code(), "invalid-user-token");
    }
    EXPECT_FALSE(auth.currentUser().has_value());
    ASSERT_EQ(reports.size(), 2);
    EXPECT_FALSE(reports.at(1).has_value());
}

// Replies the emulator doesn't give, from a loopback server standing in for the service.
class CloudAuthRestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(server.start(), 0);
        qputenv("FIREBASE_AUTH_EMULATOR_HOST", QStringLiteral("127.0.0.1:%1").arg(server.port()).toUtf8());
        qputenv("POS_FIREBASE_API_KEY", "key with space");
    }

    pos::test::RecordingHttpServer server;
    RestCloudAuth auth{pos::test::inMemoryAuthOptions()};
};

TEST_F(CloudAuthRestTest, ServiceRepliesBecomeClearErrors)
{
    const QString route = QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword");
    struct Case
    {
        int status;
        QByteArray body;
        QString code;
        QString text;
    };
    const Case cases[] = {
        {400, R"({"error":{"code":400,"message":"INVALID_LOGIN_CREDENTIALS"}})", "invalid-credential",
         "The supplied auth credential is incorrect, malformed or has expired."},
        {400, R"({"error":{"code":400,"message":"TOO_MANY_ATTEMPTS_TRY_LATER : Try again later."}})",
         "too-many-requests",
         "We have blocked all requests from this device due to unusual activity. Try again later."},
        {400, R"({"error":{"code":400,"message":"API key not valid. Please pass a valid API key."}})",
         "invalid-api-key", "The sign-in service refused this build's API key."},
        {400, R"({"error":{"code":400,"message":"SOMETHING_NEW"}})", "internal-error", "SOMETHING_NEW"},
        {502, "<html>Bad gateway</html>", "internal-error", "The sign-in service sent a reply that could not be read."},
        {200, R"({"kind":"x"})", "internal-error", "The sign-in service sent a reply that could not be read."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        server.on(QStringLiteral("POST"), route, pos::test::ScriptedReply::json(c.status, c.body));
        try {
            runTask(auth.signInWithEmailAndPassword(QStringLiteral("a@example.com"), kPassword));
            ADD_FAILURE() << "no error";
        } catch (const CloudAuthError &error) {
            EXPECT_EQ(error.code(), c.code);
            EXPECT_EQ(QString::fromUtf8(error.what()), c.text);
        }
        EXPECT_FALSE(auth.currentUser().has_value());
    }
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_EQ(server.requests().at(0).query, "key=key%20with%20space");
    EXPECT_EQ(Json::parse(server.requests().at(0).body.toStdString()),
              (Json{{"email", "a@example.com"}, {"password", "secret1"}, {"returnSecureToken", true}}));
}

// A reply whose body never ends is dropped at the reply limit instead of growing memory without bound.
TEST_F(CloudAuthRestTest, AReplyThatNeverEndsIsAbortedAtTheSizeLimit)
{
    qputenv("POS_MAX_REPLY_BYTES", QByteArray::number(test::kTestReplyLimit));
    const auto restore = qScopeGuard([] { qunsetenv("POS_MAX_REPLY_BYTES"); });
    pos::test::EndlessReplyServer endless;
    ASSERT_NE(endless.start(), 0);
    qputenv("FIREBASE_AUTH_EMULATOR_HOST", QStringLiteral("127.0.0.1:%1").arg(endless.port()).toUtf8());
    try {
        runTask(auth.signInWithEmailAndPassword(QStringLiteral("a@example.com"), kPassword));
        FAIL() << "no error";
    } catch (const CloudAuthError &error) {
        EXPECT_EQ(error.code(), "network-request-failed");
        EXPECT_EQ(QString::fromUtf8(error.what()), "The server's reply is larger than 1 MB and was not read");
    }
    EXPECT_FALSE(auth.currentUser().has_value());
    // It hung up on the first byte past the limit, without the rest of the body: it never held more.
    EXPECT_TRUE(pos::test::waitUntil([&] { return endless.hungUp(); }));
}

TEST_F(CloudAuthRestTest, NoServiceAndNoKeyAreReportedWithoutSendingAnything)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    qputenv("FIREBASE_AUTH_EMULATOR_HOST", QStringLiteral("127.0.0.1:%1").arg(closedPort).toUtf8());
    try {
        runTask(auth.sendPasswordResetEmail(QStringLiteral("a@example.com")));
        ADD_FAILURE() << "no error";
    } catch (const CloudAuthError &error) {
        EXPECT_EQ(error.code(), "network-request-failed");
    }

    qputenv("FIREBASE_AUTH_EMULATOR_HOST", QStringLiteral("127.0.0.1:%1").arg(server.port()).toUtf8());
    qputenv("POS_FIREBASE_API_KEY", "");
    try {
        runTask(auth.signInWithEmailAndPassword(QStringLiteral("a@example.com"), kPassword));
        ADD_FAILURE() << "no error";
    } catch (const CloudAuthError &error) {
        EXPECT_EQ(error.code(), "missing-api-key");
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
