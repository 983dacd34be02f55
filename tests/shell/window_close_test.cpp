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
};

TEST_F(ShellWindowClose, WithAStaffMemberItSignsOutOnceThenClosesWhateverTheBackendAnswers)
{
    const LogoutReply replies[] = {
        {"success", 200, R"({"result":{"_id":"t1"}})"},
        {"refused", 422, R"({"message":"Terminal is not in use"})"},
        {"server error", 500, R"({"message":"boom"})"},
    };
    writeBoundTerminal({{"shiftStartTime", QDateTime::currentMSecsSinceEpoch()}});
    App &root = showBoundRoot();
    // A shift under way, and the shell's own start (carts, their offers) over before counting.
    waitUntil([] { return false; }, std::chrono::milliseconds(500));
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
    }
}

TEST_F(ShellWindowClose, WhenTheCallCannotBeMadeTheWindowStaysOpenWithTheError)
{
    writeBoundTerminal({{"shiftStartTime", QDateTime::currentMSecsSinceEpoch()}});
    showBoundRoot();
    // A shift under way, and the shell's own start (carts, their offers) over before counting.
    waitUntil([] { return false; }, std::chrono::milliseconds(500));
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
