// The staff token and the cloud sign-in session in the operating system's real secret store.

#include "platform/cloud_auth_rest.h"
#include "platform/preferences.h"
#include "platform/secret_store.h"
#include "util/api/api_core.h"
#include "util/api/invoice_api.h"

#include "emulators/auth_emulator.h"
#include "model/store.h"
#include "support/log_capture.h"
#include "support/recording_http_server.h"
#include "support/recording_url_opener.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

#include "model/json.h"
#include <gtest/gtest.h>

using namespace pos;
using pos::test::runTask;

namespace {

// Printed in front of the error's own text when the probe in SetUp throws, so a machine without a
// keyring fails the tests with a way forward instead of skipping them.
const char *kNoSecretService = "No secret service: run the tests labelled 'secrets' under dbus-run-session with "
                               "gnome-keyring, as tests/platform_secrets/README.md shows";

// Whether any file under the folder holds the text.
bool anyFileContains(const QString &folder, const QByteArray &text)
{
    // QDir::Hidden matters because settings and data folders often start with a dot; without it
    // the search would pass them by and a leaked token would go unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // The comparison is on raw bytes, so callers pass UTF-8. A file that cannot be opened
        // counts as not holding the text.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            return true;
    }
    return false;
}

// Gives each test a fresh application name and home folder, and proves that the secret store
// answers before the test body runs. Both settings are process-wide and stay in force until the
// next SetUp replaces them.
class SecretStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The keyring's own folder, before HOME is moved for the preference file.
        keyringData = qEnvironmentVariable("XDG_DATA_HOME");
        // An application name of its own: its keyring entries and its preference folder meet no other test's.
        QCoreApplication::setApplicationName(QStringLiteral("marvessa-tests-") +
                                             QUuid::createUuid().toString(QUuid::WithoutBraces));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with
        // the real HOME.
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        // On Unix, Qt's test mode ignores the XDG variables and puts its writable folders under
        // HOME, so they land in the temporary folder that the tests search.
        QStandardPaths::setTestModeEnabled(true);

        // One write and one remove show that the store can be reached and is unlocked; the remove
        // leaves no probe entry in the real keyring.
        try {
            const SecretStore store;
            runTask(store.write(QStringLiteral("probe"), QStringLiteral("1")));
            runTask(store.remove(QStringLiteral("probe")));
        } catch (const SecretStoreError &error) {
            FAIL() << kNoSecretService << " (" << error.what() << ")";
        }
    }

    // XDG_DATA_HOME as it was at the start of SetUp. It is empty when the variable is unset, and
    // the tests then leave out their search of the keyring's files.
    QString keyringData;
    QTemporaryDir home;
};

// The staff token's tests against the backend on a loopback server, with no cloud user signed in (so requests carry
// the stored staff token).
class StaffTokenTest : public SecretStoreTest
{
protected:
    // ASSERT_NE leaves just this helper, so callers check HasFatalFailure() afterwards. The server
    // must be running before its address goes into the environment for the API code to use.
    void useLoopbackBackend()
    {
        ASSERT_NE(server.start(), 0);
        qputenv("POS_API_BASE_URL", server.baseUrl().toUtf8());
        auth = std::make_unique<RestCloudAuth>(pos::test::inMemoryAuthOptions());
        CloudAuth::setDefaultInstance(auth.get());
    }
    // The default instance is a plain pointer to auth, and the fixture's members are destroyed
    // after TearDown, so it is cleared here first. auth is null in a test that never called
    // useLoopbackBackend().
    void TearDown() override
    {
        if (auth)
            CloudAuth::setDefaultInstance(nullptr);
    }

    pos::test::RecordingHttpServer server;
    std::unique_ptr<RestCloudAuth> auth;
};

// A missing key reads as nullopt rather than an error, a second write replaces the first, and the
// same key under another service name stays separate.
TEST_F(SecretStoreTest, EntriesAreWrittenReadAndRemoved)
{
    const SecretStore store;
    const SecretStore otherService(store.service() + QStringLiteral("-other"));
    EXPECT_EQ(runTask(store.read(QStringLiteral("entry"))), std::nullopt);

    runTask(store.write(QStringLiteral("entry"), QStringLiteral("first")));
    // The euro sign takes three bytes in UTF-8, so this also shows that text beyond ASCII comes
    // back unchanged.
    runTask(store.write(QStringLiteral("entry"), QString::fromUtf8("second \xE2\x82\xAC")));
    EXPECT_EQ(runTask(store.read(QStringLiteral("entry"))), QString::fromUtf8("second \xE2\x82\xAC"));
    EXPECT_EQ(runTask(otherService.read(QStringLiteral("entry"))), std::nullopt);

    runTask(store.remove(QStringLiteral("entry")));
    EXPECT_EQ(runTask(store.read(QStringLiteral("entry"))), std::nullopt);
    EXPECT_NO_THROW(runTask(store.remove(QStringLiteral("entry"))));
}

// The inner scope destroys the first Preferences, so the second one stands for a new run and has
// to get the token from what was stored. Removing the token twice must not throw.
TEST_F(StaffTokenTest, TheTokenSurvivesARestartOutsideThePreferenceFileUntilRemoved)
{
    // A random token cannot be found by chance in some unrelated file, so a hit in the searches
    // below means a real leak.
    const QString token = QStringLiteral("staff-token-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        Preferences preferences;
        EXPECT_EQ(runTask(preferences.staffToken()), QString());
        preferences.setTerminal(QStringLiteral("terminal-1"));
        runTask(preferences.setStaffToken(token));
    }
    const Preferences restarted;
    EXPECT_EQ(runTask(restarted.staffToken()), token);
    EXPECT_EQ(restarted.terminal(), QStringLiteral("terminal-1"));
    // Without this check the search of the home folder could pass merely because no preference
    // file had been written.
    EXPECT_TRUE(QFile::exists(restarted.fileName()));
    EXPECT_FALSE(anyFileContains(home.path(), token.toUtf8()));
    if (!keyringData.isEmpty()) {
        EXPECT_FALSE(anyFileContains(keyringData, token.toUtf8()));
    }

    runTask(restarted.removeStaffToken());
    EXPECT_EQ(runTask(Preferences().staffToken()), QString());
    EXPECT_NO_THROW(runTask(restarted.removeStaffToken()));
}

// With no cloud user the stored token goes out as it is, under the mode "jwt". After its removal
// the header is empty but the mode stays the same.
TEST_F(StaffTokenTest, RequestsCarryTheStoredStaffTokenWhileNoCloudUserIsSignedIn)
{
    useLoopbackBackend();
    ASSERT_FALSE(HasFatalFailure());

    runTask(Preferences().setStaffToken(QStringLiteral("jwt-from-login")));
    runTask(api::_makeRequest(Request::put, QStringLiteral("terminals/unlock/t1")));
    EXPECT_EQ(server.requests().constLast().header("Authorization"), "jwt-from-login");
    EXPECT_EQ(server.requests().constLast().header("AuthorizationMode"), "jwt");

    runTask(Preferences().removeStaffToken());
    runTask(api::_makeRequest(Request::get, QStringLiteral("terminals/detail/t1")));
    EXPECT_EQ(server.requests().constLast().header("Authorization"), "");
    EXPECT_EQ(server.requests().constLast().header("AuthorizationMode"), "jwt");
}

TEST_F(StaffTokenTest, ADownloadCarriesTheStoredStaffTokenWhichTheLogMasks)
{
    useLoopbackBackend();
    ASSERT_FALSE(HasFatalFailure());
    // Records the address that the download opens, so the test can read it.
    pos::test::RecordingUrlOpener browser;
    const QString token = QStringLiteral("jwt-secret-of-the-till");
    runTask(Preferences().setStaffToken(token));
    StoreModel store;
    store.id = QStringLiteral("s1");
    pos::test::LogCapture log("pos.*", pos::test::LogCapture::EveryLine);
    // The two times span one whole day: 1709683199999 is 1709596800000 plus 86400000 milliseconds,
    // less one.
    runTask(api::downloadDetailedReports(store, QStringLiteral("Europe/London"), 1709596800000, 1709683199999));
    ASSERT_EQ(browser.opened.size(), 1);
    // The backend needs the credential in the address; the log shows it masked.
    EXPECT_TRUE(browser.opened.at(0).contains("authorization=jwt-secret-of-the-till&authorizationMode=jwt"))
        << browser.opened.at(0).toStdString();
    EXPECT_FALSE(log.all().contains(token)) << log.all().toStdString();
    // Just the credential is masked. The time zone, with its slash encoded as %2F, the mode and
    // the start time stay readable in the log.
    EXPECT_TRUE(log.all().contains(
        "reports/detailed/s1?timezone=Europe%2FLondon&authorization=********&authorizationMode=jwt&from=1709596800000"))
        << log.all().toStdString();
    runTask(Preferences().removeStaffToken());
}

TEST_F(StaffTokenTest, RequestsReadTheTokenFromTheStoreOnceAndFollowEachLoginAndLogout)
{
    useLoopbackBackend();
    ASSERT_FALSE(HasFatalFailure());
    // Looks up the newest request at the moment of the call, so each use below checks the request
    // made just before it.
    const auto sent = [this] { return server.requests().constLast().header("Authorization"); };

    // The token an earlier run kept: the first request reads it from the store, the next ones hold it in memory
    // (a change behind the application's back does not reach them).
    runTask(SecretStore().write(QStringLiteral("token"), QStringLiteral("kept-from-last-run")));
    // The header also shows that "token" is the key under which the application looks for the
    // staff token.
    runTask(api::_makeRequest(Request::get, QStringLiteral("terminals/detail/t1")));
    EXPECT_EQ(sent(), "kept-from-last-run");
    runTask(SecretStore().write(QStringLiteral("token"), QStringLiteral("changed-elsewhere")));
    runTask(api::_makeRequest(Request::get, QStringLiteral("terminals/detail/t1")));
    EXPECT_EQ(sent(), "kept-from-last-run");

    // A login and a logout reach the next request at once; the token is nowhere in the clear.
    runTask(Preferences().setStaffToken(QStringLiteral("jwt-second-login")));
    runTask(api::_makeRequest(Request::get, QStringLiteral("terminals/detail/t1")));
    EXPECT_EQ(sent(), "jwt-second-login");
    // A new Preferences object reads the token back, so the login reached more than the request
    // code's memory.
    EXPECT_EQ(runTask(Preferences().staffToken()), QStringLiteral("jwt-second-login"));
    EXPECT_FALSE(anyFileContains(home.path(), "jwt-second-login"));
    runTask(Preferences().removeStaffToken());
    runTask(api::_makeRequest(Request::get, QStringLiteral("terminals/detail/t1")));
    EXPECT_EQ(sent(), "");
}

// Adds the sign-in emulator to the secret store, for tests that need a real signed-in user and
// session.
class CloudSessionAuthEmulatorTest : public SecretStoreTest
{
protected:
    // The override replaces the base SetUp, so it calls it explicitly. A failed assertion there
    // returns just from the base method, hence the check before going on.
    void SetUp() override
    {
        SecretStoreTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(pos::test::useAuthEmulator()) << pos::test::kNoAuthEmulator;
    }
};

// Both credentials are present at once, which is what makes this a test of precedence: the cloud
// user's token wins and the mode changes from "jwt" to "id_token".
TEST_F(CloudSessionAuthEmulatorTest, ASignedInUserIsSentInsteadOfTheStoredStaffToken)
{
    pos::test::RecordingHttpServer server;
    ASSERT_NE(server.start(), 0);
    qputenv("POS_API_BASE_URL", server.baseUrl().toUtf8());
    RestCloudAuth auth(pos::test::inMemoryAuthOptions());
    CloudAuth::setDefaultInstance(&auth);
    // Declared after auth and so destroyed before it, which clears the default pointer while auth
    // is still alive, even if an assertion ends the test early.
    const auto restore = qScopeGuard([] { CloudAuth::setDefaultInstance(nullptr); });

    runTask(Preferences().setStaffToken(QStringLiteral("jwt-from-login")));
    runTask(auth.createUserWithEmailAndPassword(pos::test::uniqueEmail(QStringLiteral("admin")),
                                                QStringLiteral("secret1")));
    runTask(api::_makeRequest(Request::get, QStringLiteral("users/custom-auth-token")));
    EXPECT_EQ(server.requests().constLast().header("Authorization"), runTask(auth.idToken(false)).toUtf8());
    EXPECT_EQ(server.requests().constLast().header("AuthorizationMode"), "id_token");
}

// Three RestCloudAuth objects in turn stand for three runs: the first signs in, the second
// restores that session and signs out, and the third must find nobody signed in.
TEST_F(CloudSessionAuthEmulatorTest, TheSignInIsKeptForTheNextRunOnlyInTheSecretStore)
{
    const QString email = pos::test::uniqueEmail(QStringLiteral("kept"));
    CloudUser user;
    {
        // Built without the in-memory options the other tests pass, so this session goes to the
        // real store.
        RestCloudAuth first;
        runTask(first.waitUntilRestored());
        EXPECT_FALSE(first.currentUser().has_value());
        user = runTask(first.createUserWithEmailAndPassword(email, QStringLiteral("secret1")));
    }

    const std::optional<QString> kept = runTask(SecretStore().read(QStringLiteral("cloudSession")));
    ASSERT_TRUE(kept.has_value());
    const Json session = Json::parse(kept->toStdString());
    const QByteArray refreshToken = QByteArray::fromStdString(session.value("refreshToken", ""));
    // A missing key parses to an empty string, and an empty byte array is found in any file that
    // can be read, so the searches below would mean nothing without this check.
    ASSERT_FALSE(refreshToken.isEmpty());
    EXPECT_FALSE(anyFileContains(home.path(), refreshToken));
    if (!keyringData.isEmpty()) {
        EXPECT_FALSE(anyFileContains(keyringData, refreshToken));
    }

    {
        // The next run: a subscriber made before the store has been read hears the restored state once.
        RestCloudAuth next;
        QList<std::optional<CloudUser>> reports;
        QObject context;
        next.subscribeAuthState(&context, [&](const std::optional<CloudUser> &state) { reports.append(state); });
        runTask(next.waitUntilRestored());
        // Comparing the whole list also catches a doubled report, or an early one that says nobody
        // is signed in.
        EXPECT_EQ(reports, (QList<std::optional<CloudUser>>{user}));
        EXPECT_EQ(next.currentUser(), user);
        // The first token of the run comes from the kept refresh token.
        EXPECT_FALSE(runTask(next.idToken(false)).isEmpty());
        runTask(next.signOut());
    }

    // Signing out has to erase the stored session; otherwise the next run would sign the user in
    // again.
    EXPECT_EQ(runTask(SecretStore().read(QStringLiteral("cloudSession"))), std::nullopt);
    RestCloudAuth afterSignOut;
    runTask(afterSignOut.waitUntilRestored());
    EXPECT_FALSE(afterSignOut.currentUser().has_value());
}

} // namespace
