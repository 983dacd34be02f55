// The "/admin" area against both emulators: the page follows the sign-in state and then the user's document.

#include "screen/admin_area/admin_area_screen.h"

#include "emulators/auth_emulator.h"
#include "route/loading_widget.h"
#include "screen/admin_area/login_widget.h"
#include "screen/sign_in/authentication_screen.h"
#include "support/run_task.h"
#include "support/sign_in_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "model/json.h"
#include <gtest/gtest.h>

using namespace pos;
using namespace pos::test;
using Page = AdminAreaScreen::Page;

namespace {

const QString kPassword = QStringLiteral("secret12");

// A User document as the backend writes it.
Json userDocument(const QString &uid, bool profileCreated, bool usernameCreated)
{
    Json data = Json::object();
    data["_id"] = uid.toStdString();
    data["username"] = "owner1";
    data["name"] = "Ada Owner";
    data["verified"] = false;
    // Longitude comes first, as in GeoJSON. The inner pair of numbers becomes a JSON array, while
    // the outer pairs, which start with a string, become an object.
    data["location"] = {{"type", "Point"}, {"coordinates", {-122.389977, 37.615223}}};
    // These two flags decide where the area goes once the document is read: both false leads to
    // the profile form, either one true to the stores page.
    data["profileCreated"] = profileCreated;
    data["usernameCreated"] = usernameCreated;
    return data;
}

class AdminAreaAuthEmulatorTest : public SignInAuthEmulatorTest
{
protected:
    // The page builders capture this fixture, so the area must not outlive it. Each test holds the
    // area in a local variable, which is gone before the fixture is destroyed.
    std::unique_ptr<AdminAreaScreen> makeArea()
    {
        AdminAreaServices services;
        services.auth = &auth;
        services.database = database;
        services.listener = listener;
        // The application gives the area the sign-in route's screen.
        auto area = std::make_unique<AdminAreaScreen>([this] { return new AuthenticationScreen(&auth); },
                                                      [this](const UserModel &user) {
                                                          // One entry for each form built, holding the user it
                                                          // was built for.
                                                          profileUsers.append(user);
                                                          auto *page =
                                                              new QLabel(QStringLiteral("profile of ") + user.username);
                                                          page->setObjectName(QStringLiteral("profilePage"));
                                                          return page;
                                                      },
                                                      [this] {
                                                          ++storePagesMade;
                                                          auto *page = new QLabel(QStringLiteral("stores"));
                                                          page->setObjectName(QStringLiteral("storesPage"));
                                                          return page;
                                                      },
                                                      services);
        area->resize(1280, 720);
        area->show();
        return area;
    }

    // For changes that reach the area through events, such as a document the listener has to pick
    // up. Where the page has to change at once, the tests compare area.page() directly instead.
    bool waitForPage(const AdminAreaScreen &area, Page page)
    {
        return waitUntil([&] { return area.page() == page; });
    }

    QList<UserModel> profileUsers;
    int storePagesMade = 0;
};

TEST_F(AdminAreaAuthEmulatorTest, FollowsTheSignInAndTheUserDocumentFromSignInToTheStoresPage)
{
    const QString email = uniqueEmail(QStringLiteral("a"));
    createAccount(email, kPassword);
    auto area = makeArea();
    EXPECT_EQ(area->page(), Page::signIn);
    ASSERT_NE(qobject_cast<AuthenticationScreen *>(area->currentPage()), nullptr);

    // Signing in through the form: the area moves to the completion page, which registers the sign-in once.
    typeInto(area->currentPage(), "emailField", email.toUpper());
    typeInto(area->currentPage(), "passwordField", kPassword);
    clickButton(area->currentPage(), "submitButton");
    ASSERT_TRUE(waitForPage(*area, Page::completingLogin));
    ASSERT_TRUE(auth.currentUser().has_value());
    // The address was typed in capitals and the account holds it in lower case.
    EXPECT_EQ(auth.currentUser()->email, email.toLower());
    ASSERT_NE(qobject_cast<LoginWidget *>(area->currentPage()), nullptr);
    // The page is shown before its call has reached the server, so the request is waited for and
    // not just counted.
    ASSERT_TRUE(apiServer.waitForRequests(1));
    const QString uid = auth.currentUser()->uid;

    // A document without fields still counts as missing.
    write(AdminAreaScreen::userDocumentPath(uid), Json::object());
    // The listener has seen it a few times over; the page and its one registration stay.
    QTest::qWait(int(kPollInterval.count()) * 6);
    EXPECT_EQ(area->page(), Page::completingLogin);
    // Still one after six polling intervals: seeing the same empty document again must not
    // register the sign-in again.
    EXPECT_EQ(loginCalls().size(), 1);

    write(AdminAreaScreen::userDocumentPath(uid), userDocument(uid, false, false));
    ASSERT_TRUE(waitForPage(*area, Page::createProfile));
    EXPECT_EQ(area->currentPage()->objectName(), "profilePage");
    // Asserted, since the lines below read the first entry.
    ASSERT_EQ(profileUsers.size(), 1);
    EXPECT_EQ(profileUsers.at(0).id, uid);
    EXPECT_EQ(profileUsers.at(0).username, "owner1");

    // Another change that keeps the profile unmade keeps the form (and what the user typed in it).
    QPointer<QWidget> form = area->currentPage();
    Json renamed = userDocument(uid, false, false);
    renamed["name"] = "Ada B. Owner";
    write(AdminAreaScreen::userDocumentPath(uid), renamed);
    // The page does not change here, so the test waits for the new name instead. Only then is it
    // certain that the area has handled the update and still kept its form.
    ASSERT_TRUE(waitUntil([&] { return area->user() && area->user()->name == QStringLiteral("Ada B. Owner"); }));
    // The guarded pointer turns null if the form is deleted, so a new page that happened to get
    // the old address could not pass for it.
    EXPECT_EQ(area->currentPage(), form.data());
    EXPECT_EQ(profileUsers.size(), 1);

    // Either flag set reaches the stores page.
    write(AdminAreaScreen::userDocumentPath(uid), userDocument(uid, false, true));
    // This document has only usernameCreated set; the next test reaches the stores page with only
    // profileCreated.
    ASSERT_TRUE(waitForPage(*area, Page::stores));
    EXPECT_EQ(area->currentPage()->objectName(), "storesPage");
    EXPECT_EQ(storePagesMade, 1);
    EXPECT_EQ(loginCalls().size(), 1);

    // Signing out turns the area back into the sign-in page at once.
    runTask(auth.signOut());
    // No waiting: the area has to have changed by the time the sign-out task has finished.
    EXPECT_EQ(area->page(), Page::signIn);
    EXPECT_NE(qobject_cast<AuthenticationScreen *>(area->currentPage()), nullptr);
    // The old user's document is no longer followed.
    write(AdminAreaScreen::userDocumentPath(uid), userDocument(uid, true, true));
    QTest::qWait(int(kPollInterval.count()) * 6);
    // The document just written has both flags set, so an area still following it would have moved
    // to the stores page within these intervals and made a second one.
    EXPECT_EQ(area->page(), Page::signIn);
    EXPECT_EQ(storePagesMade, 1);
}

TEST_F(AdminAreaAuthEmulatorTest, ASignedInUserWithAMadeProfileGoesStraightOnAndLogoutComesBack)
{
    const QString email = uniqueEmail(QStringLiteral("restored"));
    // Creating the account also signs it in, so the area below starts with a user already present
    // and a document already written.
    const CloudUser user = runTask(auth.createUserWithEmailAndPassword(email, kPassword));
    write(AdminAreaScreen::userDocumentPath(user.uid), userDocument(user.uid, true, false));

    auto area = makeArea();
    ASSERT_TRUE(waitForPage(*area, Page::stores));
    // The form was not built even for a moment on the way to the stores page.
    EXPECT_TRUE(profileUsers.isEmpty());

    // A second sign-in of another user drops the first one's pages and follows the new document.
    const QString other = uniqueEmail(QStringLiteral("other"));
    const CloudUser second = runTask(auth.createUserWithEmailAndPassword(other, kPassword));
    // Checked at once: the second account has no document yet, and the stores page of the first
    // must not stay up for it.
    EXPECT_EQ(area->page(), Page::completingLogin);
    write(AdminAreaScreen::userDocumentPath(second.uid), userDocument(second.uid, false, false));
    ASSERT_TRUE(waitForPage(*area, Page::createProfile));
    ASSERT_EQ(profileUsers.size(), 1);
    EXPECT_EQ(profileUsers.at(0).id, second.uid);

    // The completion page's "Logout" signs out; the area shows the sign-in page.
    runTask(auth.signOut());
    // The first account's document is unchanged, so signing in to it again leads back to the
    // stores page.
    runTask(auth.signInWithEmailAndPassword(email, kPassword));
    ASSERT_TRUE(waitForPage(*area, Page::stores));
    runTask(auth.signOut());
    runTask(auth.createUserWithEmailAndPassword(uniqueEmail(QStringLiteral("nodoc")), kPassword));
    // This account never gets a document, which keeps the area on the page that has the logout
    // button.
    ASSERT_EQ(area->page(), Page::completingLogin);
    clickButton(area->currentPage(), "logoutButton");
    ASSERT_TRUE(waitForPage(*area, Page::signIn));
    EXPECT_FALSE(auth.currentUser().has_value());
}

TEST_F(AdminAreaAuthEmulatorTest, AnUnreadableUserDocumentIsToastedAndKeepsTheCompletionPage)
{
    const CloudUser user = runTask(auth.createUserWithEmailAndPassword(uniqueEmail(QStringLiteral("bad")), kPassword));
    auto area = makeArea();
    ASSERT_TRUE(waitForPage(*area, Page::completingLogin));

    Json bad = userDocument(user.uid, false, false);
    // A number where the reader wants text, so reading the document fails although its flags would
    // lead to the profile form.
    bad["username"] = 42;
    write(AdminAreaScreen::userDocumentPath(user.uid), bad);
    // The page stays as it is, so the toast is the only sign that the document was read.
    ASSERT_TRUE(waitUntil([&] { return !toasts.shown().isEmpty(); }));
    EXPECT_EQ(toasts.shown().at(0).toast.type, CustomToastType::error);
    EXPECT_TRUE(toasts.messages().at(0).contains(QStringLiteral("username"))) << toasts.messages().at(0).toStdString();
    EXPECT_EQ(area->page(), Page::completingLogin);
    EXPECT_TRUE(profileUsers.isEmpty());

    // Mended by the backend, the document is read again.
    write(AdminAreaScreen::userDocumentPath(user.uid), userDocument(user.uid, false, false));
    // Reaching the form shows that a failed read does not end the following of the document.
    ASSERT_TRUE(waitForPage(*area, Page::createProfile));
}

TEST(AdminAreaScreenTest, UserDocumentPathRefusesIdsThatAddressAnotherDocument)
{
    // Needs no emulator, as the path is built from the id alone. The id becomes one segment after
    // "User/", so an empty one names no document and one with slashes would reach beyond the
    // collection.
    EXPECT_EQ(AdminAreaScreen::userDocumentPath(QStringLiteral("abc")), "User/abc");
    EXPECT_THROW(AdminAreaScreen::userDocumentPath(QString()), std::invalid_argument);
    EXPECT_THROW(AdminAreaScreen::userDocumentPath(QStringLiteral("a/../Store/s1")), std::invalid_argument);
}

} // namespace
