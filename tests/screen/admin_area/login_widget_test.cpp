// The login-completion page: what it sends to the backend, how often, and "Logout".

#include "screen/admin_area/login_widget.h"

#include "emulators/auth_emulator.h"
#include "platform/messaging_token.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/sign_in_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "model/json.h"
#include <gtest/gtest.h>

using namespace pos;
using namespace pos::test;

namespace {

Json bodyOf(const RecordedRequest &request)
{
    return Json::parse(request.body.toStdString(), nullptr, false);
}

// A messaging service that hands out a token, standing in at the platform seam where this machine has none.
class FixedMessagingToken : public MessagingTokenSource
{
public:
    QCoro::Task<QString> getToken() override { co_return QStringLiteral("device-token-1"); }
};

class LoginWidgetTest : public SignInScreenTest
{
protected:
    // Lets the page's login steps finish.
    void settle(LoginWidget &page, int steps)
    {
        ASSERT_TRUE(waitUntil([&] { return int(loginCalls().size()) >= steps; }));
        QTest::qWait(100);
        (void)page;
    }
};

class LoginWidgetAuthEmulatorTest : public SignInAuthEmulatorTest
{
};

TEST_F(LoginWidgetTest, SignedOutWithNoMessagingBothTokensAreNotReceivedAndTheStepRunsOncePerPage)
{
    LoginWidget page(&auth);
    EXPECT_TRUE(loginCalls().isEmpty()); // not before it is shown
    page.resize(1280, 720);
    page.show();
    settle(page, 1);
    ASSERT_EQ(loginCalls().size(), 1);
    EXPECT_EQ(loginCalls().at(0).body, R"({"idToken":"not_recieved","fcmToken":"not_recieved"})");

    // Showing it again, repainting and resizing do not register the sign-in again.
    page.hide();
    page.show();
    page.resize(1000, 700);
    page.repaint();
    QTest::qWait(150);
    EXPECT_EQ(loginCalls().size(), 1);

    // Each tap does.
    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseClick(page.findChild<QLabel *>(QStringLiteral("loginTitle")), Qt::LeftButton);
    settle(page, 3);
    EXPECT_EQ(loginCalls().size(), 3);
    EXPECT_EQ(page.loginSteps(), 3);
}

TEST_F(LoginWidgetTest, AFailedOrUnreachableBackendShowsNothingAndTheTapRetries)
{
    apiServer.on(QStringLiteral("POST"), QStringLiteral("/login"),
                 ScriptedReply::json(500, R"({"message":"down for maintenance"})"));
    LoginWidget page(&auth);
    page.show();
    settle(page, 1);
    EXPECT_TRUE(toasts.shown().isEmpty());
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("loginTitle"))->text(), "Logging In ....");

    // No backend at all: the call raises inside the page, which carries on.
    qputenv("POS_API_BASE_URL", "http://127.0.0.1:1/");
    QSignalSpy finished(&page, &LoginWidget::loginStepFinished);
    QTest::mouseClick(&page, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(toasts.shown().isEmpty());
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("loginRetryHint"))->text(), "Taking too long ? Tap to Retry");
}

TEST_F(LoginWidgetTest, Screenshot)
{
    LoginWidget page(&auth);
    page.resize(1280, 720);
    page.show();
    settle(page, 1);
    EXPECT_FALSE(saveScreenshot(&page, QStringLiteral("sign_in_login_widget")).isEmpty());
}

TEST_F(LoginWidgetAuthEmulatorTest, SendsTheSignedInUsersFreshIdTokenAndTheDevicesTokenAndLogoutSignsOut)
{
    setMessagingTokenSource(std::make_shared<FixedMessagingToken>());
    runTask(auth.createUserWithEmailAndPassword(uniqueEmail(QStringLiteral("lw")), QStringLiteral("secret12")));
    const QString earlier = runTask(auth.idToken(false));

    LoginWidget page(&auth);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return loginCalls().size() == 1; }));
    const Json body = bodyOf(loginCalls().at(0));
    EXPECT_EQ(body.value("fcmToken", ""), "device-token-1");
    const QString sent = QString::fromStdString(body.value("idToken", ""));
    // A forced refresh: a token of the signed-in user, the one now held.
    EXPECT_NE(sent, QString::fromLatin1(LoginWidget::kNotReceived.toLatin1()));
    EXPECT_EQ(sent, runTask(auth.idToken(false)));
    const EmulatorReply lookup =
        emulatorCall("POST", QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:lookup?key=fake-api-key"),
                     QByteArray::fromStdString(Json{{"idToken", sent.toStdString()}}.dump()));
    EXPECT_EQ(lookup.status, 200);
    EXPECT_TRUE(lookup.body.contains(auth.currentUser()->uid.toUtf8()));
    (void)earlier;

    clickButton(&page, "logoutButton");
    ASSERT_TRUE(waitUntil([&] { return !auth.currentUser().has_value(); }));
    // The button is no tap on the page.
    QTest::qWait(100);
    EXPECT_EQ(loginCalls().size(), 1);
}

} // namespace
