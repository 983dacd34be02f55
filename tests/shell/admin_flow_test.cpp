// "/admin" through the real root, against the sign-in and document-database emulators: the sign-in page, the
// sign-in completion page, the profile form and the stores page follow the user's sign-in and User document.

#include "route/app_router.h"
#include "screen/admin_area/admin_area_screen.h"
#include "screen/admin_area/create_profile.h"
#include "screen/admin_area/login_widget.h"
#include "screen/admin_area/store_screen.h"
#include "screen/landing/landing_screen.h"
#include "screen/sign_in/authentication_screen.h"
#include "shell/shell_fixture.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/app_theme.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "model/json.h"

namespace pos::test {
namespace {

using Page = AdminAreaScreen::Page;

const QString kPassword = QStringLiteral("secret12");

Json userDocument(const QString &uid, bool profileCreated, bool usernameCreated)
{
    Json data = Json::object();
    data["_id"] = uid.toStdString();
    data["username"] = "owner1";
    data["name"] = "Ada Owner";
    data["verified"] = false;
    data["location"] = {{"type", "Point"}, {"coordinates", {-122.389977, 37.615223}}};
    data["profileCreated"] = profileCreated;
    data["usernameCreated"] = usernameCreated;
    return data;
}

class ShellAdminAuthEmulator : public ShellTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(useAuthEmulator()) << kNoAuthEmulator;
        ShellTest::SetUp();
        // The look start-up gives the application, for the pictures.
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        palette = app->palette();
        font = app->font();
        applyAppTheme(*app);
    }

    void TearDown() override
    {
        ShellTest::TearDown();
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        app->setStyleSheet(QString());
        app->setFont(font);
        app->setPalette(palette);
    }

    QWidget *currentScreen() const { return root->router()->view()->currentWidget(); }

    AdminAreaScreen *area() const { return qobject_cast<AdminAreaScreen *>(currentScreen()); }

    bool waitForPage(Page page)
    {
        return waitUntil([&] { return area() && area()->page() == page; });
    }

    void shoot(const QString &name)
    {
        QTest::qWait(50);
        const QString file = saveScreenshot(window.get(), name);
        EXPECT_FALSE(file.isEmpty()) << name.toStdString();
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    }

    void type(const char *field, const QString &text)
    {
        auto *edit = currentScreen()->findChild<QLineEdit *>(QString::fromLatin1(field));
        ASSERT_NE(edit, nullptr) << field;
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }

    App *root = nullptr;
    QPalette palette;
    QFont font;
};

TEST_F(ShellAdminAuthEmulator, AdminFollowsSignInAndTheUserDocumentUpToTheStoresPage)
{
    const QString email = uniqueEmail(QStringLiteral("shell"));
    runTask(auth.createUserWithEmailAndPassword(email, kPassword));
    runTask(auth.signOut());

    // A binding left from an earlier run keeps the session loading while it reads the terminal's document.
    preferences->setTerminal(QStringLiteral("t-gone"));
    preferences->setSetupTime(kSetupTime);
    root = showRoot(window.get(), services());
    // While the session loads, every location shows the landing page.
    ASSERT_TRUE(root->session().loading());
    EXPECT_EQ(root->router()->location(), QStringLiteral("/"));
    EXPECT_NE(qobject_cast<LandingScreen *>(currentScreen()), nullptr);
    EXPECT_EQ(saveScreenshot(window.get(), QStringLiteral("shell_landing")).isEmpty(), false);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(waitUntil([&] { return !root->session().loading(); }));

    // Nobody signed in and no terminal here: "/admin" leads to the sign-in page.
    root->router()->go(QStringLiteral("/admin"));
    EXPECT_EQ(root->router()->location(), QStringLiteral("/login"));
    ASSERT_NE(qobject_cast<AuthenticationScreen *>(currentScreen()), nullptr);
    shoot(QStringLiteral("shell_sign_in"));

    // Signing in with the address in capitals: the session's change moves the router on to "/admin", whose area
    // shows the completion page while the user has no document.
    type("emailField", email.toUpper());
    type("passwordField", kPassword);
    auto *submit = currentScreen()->findChild<QPushButton *>(QStringLiteral("submitButton"));
    ASSERT_NE(submit, nullptr);
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(waitForPage(Page::completingLogin)) << root->router()->location().toStdString();
    EXPECT_EQ(root->router()->location(), QStringLiteral("/admin"));
    ASSERT_TRUE(auth.currentUser().has_value());
    EXPECT_EQ(auth.currentUser()->email, email.toLower());
    EXPECT_NE(qobject_cast<LoginWidget *>(area()->currentPage()), nullptr);
    ASSERT_TRUE(apiServer.waitForRequests(1));
    EXPECT_EQ(apiServer.requests().first().path, QStringLiteral("/login"));
    shoot(QStringLiteral("shell_login_widget"));
    const QString uid = auth.currentUser()->uid;

    // The backend writes the user's document: the profile is still to be made.
    runTask(database->setDocument(AdminAreaScreen::userDocumentPath(uid), userDocument(uid, false, false)));
    ASSERT_TRUE(waitForPage(Page::createProfile));
    EXPECT_NE(qobject_cast<CreateProfile *>(area()->currentPage()), nullptr);
    shoot(QStringLiteral("shell_create_profile"));

    // Once the username is made, the stores page.
    runTask(database->setDocument(AdminAreaScreen::userDocumentPath(uid), userDocument(uid, true, true)));
    ASSERT_TRUE(waitForPage(Page::stores));
    EXPECT_NE(qobject_cast<StoreScreen *>(area()->currentPage()), nullptr);
    EXPECT_EQ(root->router()->location(), QStringLiteral("/admin"));
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    shoot(QStringLiteral("shell_stores"));

    // Signing out: the redirect leads back to the sign-in page.
    runTask(auth.signOut());
    ASSERT_TRUE(waitUntil([&] { return root->router()->location() == QStringLiteral("/login"); }));
    EXPECT_NE(qobject_cast<AuthenticationScreen *>(currentScreen()), nullptr);
}

} // namespace
} // namespace pos::test
