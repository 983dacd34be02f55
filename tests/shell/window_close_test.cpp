// Closing the main window: the staff member is logged out of the terminal first, against the loopback backend.

#include "provider/authentication.h"
#include "shell/shell_fixture.h"
#include "shell/window_close_hook.h"
#include "support/run_task.h"

#include "model/json.h"

namespace pos::test {
namespace {

class ShellWindowClose : public ShellTest
{
protected:
    // Shows the root with st1 logged in and waits until the shell's own start is over: its carts' offers asked
    // for (an empty list, so no toast of theirs lands among the ones counted here) and answered.
    App &showStartedShell()
    {
        apiServer.on(QStringLiteral("GET"), QStringLiteral("/products/offer/available/s1"),
                     ScriptedReply::json(200, R"({"result":[]})"));
        App &root = showBoundRoot();
        const auto offersAsked = [this] {
            for (const RecordedRequest &r : apiServer.requests()) {
                if (r.path == QLatin1String("/products/offer/available/s1"))
                    return true;
            }
            return false;
        };
        EXPECT_TRUE(waitUntil(offersAsked)) << "the shell did not start its carts";
        waitUntil([] { return false; }, std::chrono::milliseconds(200));
        return root;
    }
};

TEST_F(ShellWindowClose, WithNoStaffMemberTheWindowClosesAtOnceWithoutARequest)
{
    writeBoundTerminal({{"inUseBy", nullptr}});
    App &root = showBoundRoot(false);
    ASSERT_FALSE(root.session().staff());
    toasts.clear();
    apiServer.clearRequests();

    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(apiServer.requests().isEmpty());
    EXPECT_TRUE(toasts.messages().isEmpty()) << toasts.messages().join(" | ").toStdString();
}

struct LogoutReply
{
    const char *name;
    int status;
    QByteArray body;
    bool refused; // the login then ends on this machine, token and all
};

TEST_F(ShellWindowClose, WithAStaffMemberItSignsOutOnceThenClosesWhateverTheBackendAnswers)
{
    const LogoutReply replies[] = {
        {"success", 200, R"({"result":{"_id":"t1"}})", false},
        {"refused", 422, R"({"message":"Terminal is not in use"})", true},
        {"server error", 500, R"({"message":"boom"})", true},
    };
    // A shift under way, not one past its limit, and the shell's own start over before counting. Each row logs in
    // again by moving the stored start on by a millisecond: counted from the value stored, so the write always
    // changes the document (read from the clock twice, the second reading could be the first plus one, and the
    // first refused row's write then changed nothing and logged nobody in).
    qint64 shift = QDateTime::currentMSecsSinceEpoch();
    writeBoundTerminal({{"shiftStartTime", shift}});
    App &root = showStartedShell();
    for (const LogoutReply &reply : replies) {
        SCOPED_TRACE(reply.name);
        apiServer.clearRequests();
        toasts.clear();
        ScriptedReply scripted = ScriptedReply::json(reply.status, reply.body);
        scripted.delay = std::chrono::milliseconds(100);
        apiServer.on(QStringLiteral("PUT"), QStringLiteral("/logout/terminal/t1"), scripted);
        window->show();
        ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));

        // The first answer is "not yet": the window waits for the sign-out.
        EXPECT_FALSE(window->close());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Signing out ...")});
        // A second close while signing out sends nothing more.
        EXPECT_FALSE(window->close());
        ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }));
        ASSERT_EQ(apiServer.requests().size(), 1);
        const RecordedRequest &request = apiServer.requests().first();
        EXPECT_EQ(request.method, QStringLiteral("PUT"));
        EXPECT_EQ(request.path, QStringLiteral("/logout/terminal/t1"));
        EXPECT_EQ(nlohmann::json::parse(request.body.toStdString()), nlohmann::json({{"inUseBy", "st1"}}));
        EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Signing out ...")});
        EXPECT_EQ(window->centralWidget(), &root);
        if (!reply.refused) {
            EXPECT_TRUE(root.session().staff()) << "an accepted logout ends with the backend's document change";
            continue;
        }
        // Refused: nobody is logged in here any more, and no token is left for the next start to take on.
        EXPECT_FALSE(root.session().staff());
        EXPECT_TRUE(preferences->token.isEmpty());
        // Logged in again for the next row.
        runTask(root.session().storeStaffToken(QStringLiteral("staff-token")));
        runTask(database->updateDocument(QStringLiteral("Terminal/t1"), Json{{"shiftStartTime", ++shift}}));
        ASSERT_TRUE(waitUntil([&] { return root.session().staff().has_value(); }));
    }
}

TEST_F(ShellWindowClose, WhenTheCallCannotBeMadeTheWindowStaysOpenWithTheError)
{
    // A shift under way, and the shell's own start over before counting.
    writeBoundTerminal({{"shiftStartTime", QDateTime::currentMSecsSinceEpoch()}});
    showStartedShell();
    // Nothing listens on the backend's address any more.
    QString address;
    {
        RecordingHttpServer gone;
        ASSERT_NE(gone.start(), 0);
        address = gone.baseUrl();
    }
    qputenv("POS_API_BASE_URL", address.toUtf8());
    toasts.clear();

    auto *hook = window->findChild<WindowCloseHook *>();
    ASSERT_NE(hook, nullptr);
    QList<bool> answers;
    QObject::connect(hook, &WindowCloseHook::answered, [&](bool mayClose) { answers.append(mayClose); });
    EXPECT_FALSE(window->close());
    ASSERT_TRUE(waitUntil([&] { return !answers.isEmpty(); }));
    EXPECT_EQ(answers, QList<bool>{false});
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(hook->isSigningOut());
    ASSERT_EQ(toasts.messages().size(), 2);
    EXPECT_EQ(toasts.messages().first(), QStringLiteral("Signing out ..."));
    EXPECT_FALSE(toasts.messages().last().isEmpty());
    EXPECT_NE(toasts.messages().last(), QStringLiteral("Signing out ..."));

    // Once the backend is back, the next close goes through.
    qputenv("POS_API_BASE_URL", apiServer.baseUrl().toUtf8());
    apiServer.clearRequests();
    EXPECT_FALSE(window->close());
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }));
    EXPECT_EQ(apiServer.requests().size(), 1);
}

} // namespace
} // namespace pos::test
