/*
 * Shows the landing screen on a session that can never finish linking its terminal, and counts the
 * session's document reads to prove that a tap starts a new load. A local HTTP server stands in
 * for the document database and answers every request with NOT_FOUND. The stored terminal id makes
 * each load send a read, and `terminalReads` finds those reads in the recorded requests. The
 * server must run before its address goes into the database options, and the preferences must be
 * filled before the session is built.
 */
#include "screen/landing/landing_screen.h"

#include "platform/document_database.h"
#include "platform/document_listener.h"
#include "provider/authentication.h"
#include "provider/session_preferences.h"
#include "support/isolated/isolated_test.h"
#include "support/recording_http_server.h"
#include "support/run_task.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace pos::test {
namespace {

// The session restores a terminal binding on every load: each load reads the terminal's document, which this
// loopback stand-in for the document database refuses.
class LandingScreenTest : public IsolatedTest
{
protected:
    void SetUp() override
    {
        IsolatedTest::SetUp();
        if (HasFatalFailure())
            return;
        // A port of 0 means the server did not start, and the address taken from it below would be
        // useless.
        ASSERT_NE(documents.start(), 0);
        documents.setDefaultReply(
            ScriptedReply::json(404, R"({"error": {"code": 404, "message": "missing", "status": "NOT_FOUND"}})"));
        DocumentDatabaseOptions options;
        options.projectId = QStringLiteral("landing");
        options.serviceUrl = documents.baseUrl() + QStringLiteral("v1/");
        database = std::make_shared<RestDocumentDatabase>(options);
        auto preferences =
            std::make_shared<LocalSessionPreferences>(Preferences(home.filePath(QStringLiteral("prefs.ini"))));
        preferences->setTerminal(QStringLiteral("t1"));
        preferences->setSetupTime(1695000000000);
        AuthenticationServices services;
        services.auth = &auth;
        services.database = database;
        services.listener = std::make_shared<PollingDocumentListener>(*database);
        services.preferences = preferences;
        services.machineId = [] { return QStringLiteral("machine-1"); };
        session = std::make_unique<AuthenticationProvider>(services);
    }

    // The path of the document is looked for in the request body, since the database names the
    // documents it wants there and not in the URL.
    int terminalReads() const
    {
        int reads = 0;
        for (const RecordedRequest &request : documents.requests())
            reads += request.body.contains("documents/Terminal/t1") ? 1 : 0;
        return reads;
    }

    void TearDown() override
    {
        // The session holds a plain pointer to the base fixture's `auth`, so it has to go first.
        session.reset();
        IsolatedTest::TearDown();
    }

    RecordingHttpServer documents;
    std::shared_ptr<RestDocumentDatabase> database;
    std::unique_ptr<AuthenticationProvider> session;
};

TEST_F(LandingScreenTest, ShowsTheWaitTextsAndATapLoadsTheSessionAgain)
{
    LandingScreen screen(*session);
    screen.resize(1280, 720);
    screen.show();
    EXPECT_EQ(screen.findChild<QLabel *>(QStringLiteral("landingWait"))->text(), QStringLiteral("Please wait ...."));
    EXPECT_EQ(screen.findChild<QLabel *>(QStringLiteral("landingRetry"))->text(),
              QStringLiteral("Taking too long ? Tap to Retry"));
    saveScreenshot(&screen, QStringLiteral("landing_screen"));

    // The session's own loads, at construction and at the sign-in state's first report.
    ASSERT_TRUE(waitUntil([&] { return terminalReads() >= 1 && !session->loading(); }));
    // Lets a late load of the session's own be counted before `before` is taken. Otherwise it
    // could be mistaken for the effect of the click.
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    const int before = terminalReads();
    QTest::mouseClick(&screen, Qt::LeftButton, {}, QPoint(100, 100));
    // Exactly one more read is expected per tap. The first click hits the bare screen and the
    // second the retry label, so the label must not swallow the tap.
    EXPECT_TRUE(waitUntil([&] { return terminalReads() == before + 1; }));
    QTest::mouseClick(screen.findChild<QLabel *>(QStringLiteral("landingRetry")), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return terminalReads() == before + 2; }));
}

} // namespace
} // namespace pos::test
