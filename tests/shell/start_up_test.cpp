// Start-up in a real main window: each step observed through the loopback servers and the platform layers.

#include "bloc/cart_bloc.h"
#include "bloc/terminal/staff_unlock_terminal_bloc.h"
#include "bloc/terminal/terminal_auth_bloc.h"
#include "bloc_provider/cart_bloc_provider.h"
#include "bloc_provider/staff_unlock_terminal_bloc_provider.h"
#include "bloc_provider/terminal_auth_provider.h"
#include "platform/auto_updater.h"
#include "platform/crash_reporter.h"
#include "route/app_router.h"
#include "shell/error_hand_off.h"
#include "shell/shell_fixture.h"
#include "shell/start_up.h"
#include "support/run_task.h"
#include "widget/app_theme.h"
#include "widget/root_navigator.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QScopeGuard>

#include <qcoro/qcorotimer.h>

#include "model/json.h"

#include "util/logging.h"
#include <stdexcept>

namespace pos::test {
namespace {

// Filled by RecordingPrompt and read by the tests. Prompt and fixture share it through a
// shared_ptr, because the prompt itself is moved into the updater and the tests keep no pointer to
// it.
struct PromptLog
{
    QStringList upToDate;
    QStringList errors;
    int asked = 0;
};

// Takes the place of a dialog, so an update check runs to its end without a user and leaves its
// outcome in the shared log.
class RecordingPrompt : public UpdatePrompt
{
public:
    explicit RecordingPrompt(std::shared_ptr<PromptLog> log)
        : m_log(std::move(log))
    {
    }
    // There is no co_await in the body, so the count is raised and the task finished by the time
    // the call returns. The answer false declines the install.
    QCoro::Task<bool> askToInstall(const AppcastItem &, const QString &) override
    {
        ++m_log->asked;
        co_return false;
    }
    void showUpToDate(const QString &currentVersion) override { m_log->upToDate.append(currentVersion); }
    void showError(const QString &message) override { m_log->errors.append(message); }

private:
    std::shared_ptr<PromptLog> m_log;
};

// The single item is 0.0.1 while SetUp gives the updater 1.0.0, so the check finds nothing newer
// and ends in showUpToDate. An item above 1.0.0 would break the test that waits for that answer.
const QByteArray kOlderRelease = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
<channel><title>Updates</title>
<item><title>Version 0.0.1</title><enclosure url="http://127.0.0.1:1/setup.exe" sparkle:version="0.0.1"
 type="application/octet-stream"/></item>
</channel></rss>
)";

// Adds a feed server, a crash-report server and an updater to the shell fixture. Start-up itself
// waits for start(), so a test can first put its own pieces in place, as the log test does with
// its message handler.
class ShellStartUp : public ShellTest
{
protected:
    void SetUp() override
    {
        // The base comes first: it empties both POS_ variables set again below and makes the
        // window the updater is given. In the other order the two addresses would be lost.
        ShellTest::SetUp();
        // A port of 0 means the server did not start. The assertion then leaves SetUp before an
        // address is built from it.
        ASSERT_NE(feedServer.start(), 0);
        ASSERT_NE(crashServer.start(), 0);
        ScriptedReply feed;
        feed.body = kOlderRelease;
        feed.contentType = "application/rss+xml";
        feedServer.on(QStringLiteral("GET"), QStringLiteral("/appcast.xml"), feed);
        // The address can be built only now that the server has its port. baseUrl() ends in a
        // slash, so adding "appcast.xml" gives the path "/appcast.xml" scripted above.
        qputenv("POS_UPDATE_FEED_URL", (feedServer.baseUrl() + QStringLiteral("appcast.xml")).toUtf8());
        // The last part of the path, 42, comes back in the address the reporter posts to: the
        // first test expects "/api/42/store/".
        qputenv("POS_CRASH_REPORT_DSN",
                QStringLiteral("http://publickey1@127.0.0.1:%1/42").arg(crashServer.port()).toUtf8());
        // The window is handed over as the parent, so the fixture's pointer is a borrowed one and
        // must not be used after window.reset().
        updater = new AutoUpdater(window.get());
        updater->setCurrentVersion(QStringLiteral("1.0.0"));
        updater->setPrompt(std::make_unique<RecordingPrompt>(prompts));
    }

    void TearDown() override
    {
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        // The style sheet belongs to the application, which outlives the window, so it would
        // otherwise carry over into the next test.
        app->setStyleSheet(QString());
        ShellTest::TearDown();
        // Checked after the base's TearDown because it is the end of the window that gives the
        // handler back.
        EXPECT_FALSE(isFrameworkErrorHandlerInstalled());
    }

    StartUp *start()
    {
        StartUpOptions options;
        options.services = services();
        options.updater = updater;
        return startApplication(window.get(), options);
    }

    // The crash-report events received, decoded.
    QList<nlohmann::json> events() const
    {
        // Parsing runs with exceptions off: a body that is not JSON becomes a discarded value in
        // its place in the list, and the is_object() check in the first test then fails instead of
        // the parser throwing.
        QList<nlohmann::json> decoded;
        for (const RecordedRequest &request : crashServer.requests())
            decoded.append(nlohmann::json::parse(request.body.toStdString(), nullptr, false));
        return decoded;
    }

    RecordingHttpServer feedServer;
    RecordingHttpServer crashServer;
    AutoUpdater *updater = nullptr;
    std::shared_ptr<PromptLog> prompts = std::make_shared<PromptLog>();
};

TEST_F(ShellStartUp, RunsEveryStepInOrderAndTheSecondShowMakesNothingTwice)
{
    StartUp *startUp = start();
    // All steps are done when start() returns, so the list is read without waiting. "root" stands
    // in it twice, which matches the build count of 2 further down.
    EXPECT_EQ(startUp->steps(),
              (QStringList{"ui", "cloud", "updater", "root", "crash-reporting", "root", "error-handler"}));

    // The frame.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Point of Sales - Powered by Kestrune"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), appColorScheme().primary);
    EXPECT_EQ(QApplication::font().family(), appFontFamily());

    // The updater: the feed fetched in the foreground (the user is told there is nothing newer), then daily.
    ASSERT_TRUE(feedServer.waitForRequests(1));
    EXPECT_EQ(feedServer.requests().first().path, QStringLiteral("/appcast.xml"));
    // The request reaching the server is not yet the end of the check; the reply still has to be
    // read. The errors are looked at after this wait, when the outcome is known.
    ASSERT_TRUE(waitUntil([&] { return !prompts->upToDate.isEmpty(); }));
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join(" | ").toStdString();
    // 24 × 60 × 60 = 86400 seconds, one day.
    EXPECT_EQ(updater->scheduledCheckInterval(), 86400);
    EXPECT_TRUE(updater->isScheduledCheckActive());

    // One root, shown twice, with one set of long-lived objects and one router.
    App *root = startUp->root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(window->centralWidget(), root);
    EXPECT_EQ(root->buildCount(), 2);
    // findChildren searches the whole tree below the window, so a duplicate made by the second
    // show would be counted wherever it was attached.
    EXPECT_EQ(window->findChildren<App *>().size(), 1);
    EXPECT_EQ(window->findChildren<AppRouter *>().size(), 1);
    EXPECT_EQ(window->findChildren<CartBlocProvider *>().size(), 1);
    EXPECT_EQ(window->findChildren<TerminalAuthProvider *>().size(), 1);
    EXPECT_EQ(window->findChildren<StaffUnlockTerminalBlocProvider *>().size(), 1);
    EXPECT_EQ(rootNavigatorKey(), window.get());

    // Crash reporting at a tenth of the traces, and the toolkit's critical messages handed to it.
    ASSERT_NE(startUp->crashReporter(), nullptr);
    EXPECT_TRUE(startUp->crashReporter()->isEnabled());
    EXPECT_DOUBLE_EQ(startUp->crashReporter()->options().tracesSampleRate, 0.1);
    // Addresses are compared: the global accessor must give the very object start-up made.
    EXPECT_EQ(&crashReporter(), startUp->crashReporter());
    EXPECT_TRUE(isFrameworkErrorHandlerInstalled());
    qCritical("QWidget::repaint: Recursive repaint detected");
    qDebug("an ordinary debug line");
    ASSERT_TRUE(crashServer.waitForRequests(1));
    EXPECT_EQ(crashServer.requests().first().path, QStringLiteral("/api/42/store/"));
    const nlohmann::json event = events().first();
    ASSERT_TRUE(event.is_object());
    EXPECT_EQ(event["exception"]["values"][0]["type"], "QtCriticalMsg");
    EXPECT_EQ(event["exception"]["values"][0]["value"], "QWidget::repaint: Recursive repaint detected");
    EXPECT_TRUE(event["extra"]["stacktrace"].is_array());
    EXPECT_FALSE(event["extra"]["stacktrace"].empty());
    // A debug line is not an error.
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    // The condition above is never true, so the wait simply runs the event loop for 200 ms. A
    // report wrongly sent for the debug line has that time to arrive; without it a count of 1
    // would prove little.
    EXPECT_EQ(crashServer.requests().size(), 1);

    // Showing the root again keeps the very same objects.
    CartBloc *carts = root->cartBloc();
    AppRouter *router = root->router();
    TerminalAuthBloc *login = root->terminalAuthBloc();
    // No services are passed this time, and the root already in the window comes back.
    EXPECT_EQ(showRoot(window.get()), root);
    EXPECT_EQ(root->cartBloc(), carts);
    EXPECT_EQ(root->router(), router);
    EXPECT_EQ(root->terminalAuthBloc(), login);
    EXPECT_EQ(window->findChildren<CartBlocProvider *>().size(), 1);
}

TEST_F(ShellStartUp, AnExceptionThatEndsAnUnawaitedCoroutineReachesCrashReporting)
{
    StartUp *startUp = start();
    ASSERT_NE(startUp->crashReporter(), nullptr);
    runDetached(
        []() -> QCoro::Task<void> {
            // The sleep suspends the coroutine, so the throw happens later, from the event loop,
            // with no caller left to catch it. The lambda captures nothing: it is a temporary,
            // gone before the coroutine resumes, and captures would go with it.
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
            throw std::runtime_error("the till document could not be read");
        }(),
        QStringLiteral("reading the till"));
    ASSERT_TRUE(crashServer.waitForRequests(1));
    const nlohmann::json event = events().first();
    EXPECT_EQ(event["exception"]["values"][0]["type"], "std::runtime_error");
    EXPECT_EQ(event["exception"]["values"][0]["value"], "the till document could not be read");

    // A continuation chained with then() hands its error over the same way; the success callback never runs.
    bool continued = false;
    []() -> QCoro::Task<int> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        throw std::out_of_range("no such till");
    }()
                .then([&](int) { continued = true; }, reportContinuationError);
    // The server's count runs on from the first half of the test, so 2 means one new report, and
    // last() below is that one.
    ASSERT_TRUE(crashServer.waitForRequests(2));
    EXPECT_EQ(events().last()["exception"]["values"][0]["value"], "no such till");
    EXPECT_FALSE(continued);
}

// What the toolkit and the libraries write (the browser launcher's warning with the report address, a library's
// error with a password) reaches the log masked, from the start on; the window's end takes the masking away again.
TEST_F(ShellStartUp, EveryMessageReachesTheLogMaskedFromTheStartOn)
{
    // A message handler is a plain function pointer, so the lambda cannot capture. The list is
    // static to be reachable from it, and is cleared because a static keeps its lines when the
    // test is repeated in one process.
    static QStringList written;
    written.clear();
    // Installed before start(), so that the masking goes on top and hands its text down to this
    // recorder.
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { written.append(text); });
    const auto restore = qScopeGuard([before] { qInstallMessageHandler(before); });

    StartUp *startUp = start();
    ASSERT_NE(startUp, nullptr);
    EXPECT_TRUE(isLogMaskingInstalled());
    // Drops what start-up wrote itself, so that the count of 4 below covers just the messages that
    // follow.
    written.clear();
    // The second parameter's name begins with the first one's. The masking has to stop at the "&"
    // and leave authorizationMode readable.
    qWarning("Unable to detect a web browser to launch '%s'",
             "https://api.example/report/pdf?authorization=eyJhbGciOiJSUzI1NiJ9.eyJzdWIiOiJhZG1pbiJ9.c2ln"
             "&authorizationMode=id_token");
    // What the Windows desktop services write when the shell cannot open the address.
    qWarning("ShellExecute '%s' failed (error %s).",
             "https://api.example/report/pdf?authorization=eyJhbGciOiJSUzI1NiJ9.eyJ3aW4iOiJ0cnVlIn0.d2lu"
             "&authorizationMode=id_token",
             "2");
    // QDebug joins the pieces and writes them as one message when the statement ends, so this
    // counts as one line.
    qCritical() << "keychain: could not store password=hunter2 for"
                << "staff";
    QLoggingCategory library("kf.library");
    posWarning(library) << "Cookie: sid=s3tc00k; theme=dark";
    const QString all = written.join(QLatin1Char('\n'));
    // Both tokens contain "eyJ", so one search covers the two addresses.
    for (const char *secret : {"eyJ", "hunter2", "s3tc00k"})
        EXPECT_FALSE(all.contains(QLatin1String(secret))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("authorization=[Filtered]&authorizationMode=id_token")))
        << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("authorization=[Filtered]&authorizationMode=id_token' failed")))
        << all.toStdString();
    EXPECT_EQ(written.size(), 4);

    // The recorder is still installed here; the scope guard puts the earlier handler back when the
    // test body ends.
    window.reset();
    EXPECT_FALSE(isLogMaskingInstalled());
}

TEST_F(ShellStartUp, EndingTheWindowDisposesTheBlocsAndGivesTheErrorHandlerBack)
{
    StartUp *startUp = start();
    App *root = startUp->root();
    ASSERT_NE(root, nullptr);
    bool cartsClosed = false;
    bool loginClosed = false;
    QObject watcher;
    // The value callbacks do nothing; the completion callbacks matter. One flag for each bloc
    // shows which of them was left open.
    auto carts = root->cartBloc()->salesCart().subscribe(
        &watcher, [](const CartModel &) {}, [&] { cartsClosed = true; });
    auto login = root->terminalAuthBloc()->pinList().subscribe(
        &watcher, [](const QList<int> &) {}, [&] { loginClosed = true; });
    bool unlockClosed = false;
    auto unlock = root->staffUnlockTerminalBloc()->pinList().subscribe(
        &watcher, [](const QList<int> &) {}, [&] { unlockClosed = true; });
    // The window deletes its children before reset() returns, so the flags are read without
    // waiting. From here on root points to a deleted object.
    window.reset();
    EXPECT_TRUE(cartsClosed);
    EXPECT_TRUE(loginClosed);
    EXPECT_TRUE(unlockClosed);
    EXPECT_FALSE(isFrameworkErrorHandlerInstalled());
    EXPECT_EQ(rootNavigatorKey(), nullptr);
}

} // namespace
} // namespace pos::test
