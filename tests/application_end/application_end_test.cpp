// Calls still on the wire when the application object goes: each test makes an application object of its own and
// ends it with a call waiting on a loopback server that takes the request and never answers. The call must resume
// with an error there and then, and its coroutine frame (with all it holds) be freed: a frame left waiting for a
// reply that was deleted with its client is never resumed by anything.
//
// This program has a main of its own (below), without the application object every other test program makes.

#include "util/api/api_core.h"

#include "emulators/auth_emulator.h"
#include "platform/cloud_auth_rest.h"
#include "platform/cloud_service.h"
#include "support/network_guard.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace pos;

namespace {

int g_argc = 1;
char g_programName[] = "application_end_tests";
char *g_argv[] = {g_programName, nullptr};

// How a call ended, written by the call's own frame.
struct Outcome
{
    bool ended = false;
    QString error;
    QString message;
};

using Call = std::function<QCoro::Task<void>(Outcome &)>;

// Started and let go, as a screen starts its loads: only the frame holds what it holds (`held`).
QCoro::Task<void> startCall(Call call, std::shared_ptr<Outcome> outcome, std::shared_ptr<int> held)
{
    Q_UNUSED(held);
    co_await call(*outcome);
    outcome->ended = true;
}

QCoro::Task<void> getItems(Outcome &outcome)
{
    try {
        co_await api::_makeRequest(Request::get, QStringLiteral("items"), {}, false);
        outcome.error = QStringLiteral("answered");
    } catch (const ApiTransportError &error) {
        outcome.error = QStringLiteral("transport %1").arg(error.networkError());
        outcome.message = QString::fromUtf8(error.what());
    }
}

class ApplicationEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app = std::make_unique<QCoreApplication>(g_argc, g_argv);
        pos::test::installLoopbackOnlyNetworkGuard();
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        QStandardPaths::setTestModeEnabled(true);
        // No secret service: each call asks it for the staff token, and only an event loop delivers its refusal.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
        const QString address = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
        qputenv("POS_API_BASE_URL", (QStringLiteral("http://") + address + QLatin1Char('/')).toUtf8());
        qputenv("FIREBASE_AUTH_EMULATOR_HOST", address.toUtf8());
        qputenv("POS_FIREBASE_API_KEY", "fake-api-key");
        auth = std::make_unique<RestCloudAuth>(pos::test::inMemoryAuthOptions());
        CloudAuth::setDefaultInstance(auth.get());
    }

    void TearDown() override
    {
        CloudAuth::setDefaultInstance(nullptr);
        auth.reset();
        silent.close();
        app.reset();
    }

    // Starts `call`, waits until the server holds its request, then ends the application object. Returns what the
    // call's frame recorded; `frameFreed` says whether the frame is gone.
    Outcome endWithCallOnTheWire(const Call &call, bool &frameFreed)
    {
        auto outcome = std::make_shared<Outcome>();
        auto held = std::make_shared<int>(0);
        const std::weak_ptr<int> watch = held;
        {
            QCoro::Task<void> task = startCall(call, outcome, std::move(held));
        }
        EXPECT_TRUE(pos::test::waitUntil([&] { return silent.hasPendingConnections(); }))
            << "the call never reached the server";
        // Held open, never answered.
        std::unique_ptr<QTcpSocket> connection(silent.nextPendingConnection());
        EXPECT_FALSE(outcome->ended);
        EXPECT_EQ(cloud::openCallManagers(), 1);
        app.reset();
        frameFreed = watch.expired();
        return *outcome;
    }

    std::unique_ptr<QCoreApplication> app;
    QTemporaryDir home;
    QTcpServer silent;
    std::unique_ptr<RestCloudAuth> auth;
};

TEST_F(ApplicationEndTest, ACallStillOnTheWireEndsWithANetworkErrorAndLeavesNothingBehind)
{
    const QString canceled = QStringLiteral("transport %1").arg(int(QNetworkReply::OperationCanceledError));
    struct Case
    {
        const char *name;
        Call call;
        QString error;
    };
    const Case cases[] = {
        {"the request core", getItems, canceled},
        {"the sign-in service",
         [this](Outcome &outcome) -> QCoro::Task<void> {
             try {
                 co_await auth->signInWithEmailAndPassword(QStringLiteral("a@example.com"), QStringLiteral("pw"));
                 outcome.error = QStringLiteral("answered");
             } catch (const CloudAuthError &error) {
                 outcome.error = error.code();
             }
         },
         QStringLiteral("network-request-failed")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!app)
            SetUp();
        bool frameFreed = false;
        const Outcome outcome = endWithCallOnTheWire(c.call, frameFreed);
        EXPECT_TRUE(outcome.ended) << "the call waits for ever on a reply deleted with its client";
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_TRUE(frameFreed) << "the call's frame is left behind";
        EXPECT_EQ(cloud::openCallManagers(), 0);
        TearDown();
    }
}

TEST_F(ApplicationEndTest, ACallThatAnEndedCallStartsAsTheApplicationEndsIsRefusedAtOnce)
{
    // What the first call's failure starts would wait for the secret store's answer, which no event loop delivers
    // any more: it is refused before it awaits anything.
    Outcome second;
    const Call retrying = [&second](Outcome &outcome) -> QCoro::Task<void> {
        co_await getItems(outcome);
        co_await getItems(second);
    };
    bool frameFreed = false;
    const Outcome first = endWithCallOnTheWire(retrying, frameFreed);
    const QString canceled = QStringLiteral("transport %1").arg(int(QNetworkReply::OperationCanceledError));
    EXPECT_TRUE(first.ended);
    EXPECT_EQ(first.error, canceled);
    EXPECT_EQ(second.error, canceled) << "the second call is still waiting";
    EXPECT_EQ(second.message, "The application is closing: the request was not sent");
    EXPECT_TRUE(frameFreed) << "the calls' frame is left behind";
    EXPECT_EQ(cloud::openCallManagers(), 0);
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
