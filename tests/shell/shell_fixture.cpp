#include "shell/shell_fixture.h"

#include "provider/authentication.h"
#include "support/run_task.h"

#include <QGuiApplication>

namespace pos::test {

ShellTest::ShellTest() = default;

ShellTest::~ShellTest() = default;

void ShellTest::SetUp()
{
    SessionFixture::SetUp();
    if (HasFatalFailure())
        return;
    // Nothing of the build's own addresses is used: no update feed, no crash reports unless a test sets them.
    setEnvironment("POS_UPDATE_FEED_URL", "");
    setEnvironment("POS_CRASH_REPORT_DSN", "");
    ASSERT_NE(dedicatedServer.start(), 0);
    setEnvironment("POS_DEDICATED_SERVER_URL", dedicatedServer.baseUrl().toUtf8());
    // Closing the window under test must not end the test's event loop.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    window = std::make_unique<QMainWindow>();
    window->resize(1280, 720);
}

void ShellTest::TearDown()
{
    window.reset();
    SessionFixture::TearDown();
}

AppServices ShellTest::services()
{
    AppServices services;
    services.session = sessionServices();
    ScreenServices screens;
    screens.database = database;
    // The store list asks again at the listener's pace.
    screens.listener = listener;
    screens.upload.currentUserId = [a = &auth] {
        const auto user = a->currentUser();
        return user ? user->uid : QString();
    };
    screens.upload.postUploadImage = &postUploadImageThroughApi;
    services.screens = screens;
    return services;
}

App &ShellTest::showBoundRoot(bool waitForStaff)
{
    App *root = showRoot(window.get(), services());
    window->show();
    AuthenticationProvider &s = root->session();
    const bool bound = waitUntil([&] { return s.terminal() && s.store() && (!waitForStaff || s.staff()); });
    EXPECT_TRUE(bound) << "the session did not bind; toasts: " << toasts.messages().join(" | ").toStdString();
    return *root;
}

} // namespace pos::test
