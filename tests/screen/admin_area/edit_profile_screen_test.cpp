/*
 * Drives the profile editing screen against a live test database and scripted API and storage
 * servers. A user document is written first, the screen fills its form from it, and the tests then
 * click real widgets and compare what the servers recorded with the toasts shown. Server replies
 * have to be scripted before the click that needs them. Saving is asynchronous, so checks on a
 * finished save wait for both the recorded request and the end of the saving state.
 */
#include "screen/admin_area/edit_profile_screen.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "screen/admin_area/admin_screen_fixture.h"
#include "support/run_task.h"
#include "support/screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace pos::test {
namespace {

// Adds a signed-in user with a downloadable current picture to the admin fixture, plus helpers
// that press the screen's widgets and read back the edit requests.
class EditProfileScreenAuthEmulatorTest : public AdminScreenTest
{
protected:
    void SetUp() override
    {
        AdminScreenTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before signing in on a half-built fixture.
        if (HasFatalFailure())
            return;
        signIn();
        picture = storageServer.baseUrl() + QStringLiteral("current.png");
        storageServer.on(QStringLiteral("GET"), QStringLiteral("/current.png"),
                         ScriptedReply{200, pictureBytes(), "image/png", {}, {}});
    }

    QString userPath() const { return QStringLiteral("User/") + uid; }

    // Writes the user document before the screen is built, then waits until the form is filled.
    // Keys in changes replace the defaults, so {{"image", ""}} gives a user without a picture.
    std::unique_ptr<EditProfileScreen> openLoaded(const Json &changes = Json())
    {
        Json document = userDocument({{"image", picture.toStdString()}});
        // The default argument is a null Json, and update() accepts objects only, so the merge is
        // skipped unless overrides were passed.
        if (changes.is_object())
            document.update(changes);
        write(userPath(), document);
        auto screen = std::make_unique<EditProfileScreen>(services());
        screen->resize(1280, 720);
        screen->show();
        // EXPECT rather than ASSERT, because ASSERT needs a function returning void. On a timeout
        // the test goes on with a screen that isn't loaded.
        EXPECT_TRUE(waitUntil([&] { return screen->loaded(); }));
        return screen;
    }

    // Returns the object name of the stack's current page. The blank page is named "blankPage" and
    // the form page has no name, so an empty result means that the form is showing.
    static QString pageShown(EditProfileScreen &screen)
    {
        return screen.findChild<QStackedWidget *>()->currentWidget()->objectName();
    }

    void pressSave(EditProfileScreen &screen)
    {
        QTest::mouseClick(find<QPushButton>(&screen, QStringLiteral("saveProfileButton")), Qt::LeftButton);
    }

    // Rebuilds the list from the recorded requests on every call, in the order they were recorded,
    // so index 0 is the first save and size() counts the saves so far.
    QList<Json> sentEdits() const
    {
        QList<Json> bodies;
        for (const RecordedRequest &request : apiServer.requests()) {
            if (request.path == QLatin1String("/users/profile/edit"))
                bodies.append(Json::parse(request.body.toStdString()));
        }
        return bodies;
    }

    void pick(EditProfileScreen &screen, const QString &name)
    {
        // The name is appended to the picture bytes, so two picks with different names also differ
        // in content. The queue must be filled before the click, and its emptying shows that the
        // screen took the file.
        picks.append(ImageFile{QString(), name, pictureBytes() + name.toUtf8()});
        QTest::mouseClick(find<QWidget>(&screen, QStringLiteral("pictureTile")), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return picks.isEmpty(); }));
    }

    QString picture;
};

TEST_F(EditProfileScreenAuthEmulatorTest, ShowsNothingUntilTheDocumentHasDataThenFillsTheFormOnce)
{
    write(userPath(), Json::object());
    auto screen = std::make_unique<EditProfileScreen>(services());
    screen->resize(1280, 720);
    screen->show();
    // The condition is never true, so this is a plain wait of 300 ms, giving the screen time to
    // load wrongly from the empty document.
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(screen->loaded());
    EXPECT_EQ(pageShown(*screen), QStringLiteral("blankPage"));

    write(userPath(), userDocument({{"image", picture.toStdString()}}));
    ASSERT_TRUE(waitUntil([&] { return screen->loaded(); }));
    EXPECT_EQ(pageShown(*screen), QString());
    EXPECT_EQ(find<QLineEdit>(screen.get(), QStringLiteral("username"))->text(), QStringLiteral("janedoe"));
    EXPECT_EQ(find<QLineEdit>(screen.get(), QStringLiteral("fullName"))->text(), QStringLiteral("Jane Doe"));
    EXPECT_EQ(find<QComboBox>(screen.get(), QStringLiteral("gender"))->currentText(), QStringLiteral("Female"));
    // The expected date goes through the same local time conversion as a displayed date, so the
    // test doesn't depend on the machine's time zone. The first ten characters of the ISO text are
    // yyyy-MM-dd.
    EXPECT_EQ(find<QPushButton>(screen.get(), QStringLiteral("dateOfBirth"))->text(),
              QDateTime::fromMSecsSinceEpoch(631152000000).toString(Qt::ISODate).left(10));
    EXPECT_FALSE(find<QCheckBox>(screen.get(), QStringLiteral("lowVisibility"))->isChecked());
    EXPECT_TRUE(find<QCheckBox>(screen.get(), QStringLiteral("chatInvites"))->isChecked());
    EXPECT_FALSE(find<QCheckBox>(screen.get(), QStringLiteral("meetupInvites"))->isChecked());
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    saveScreenshot(screen.get(), QStringLiteral("edit_profile_screen"));

    // Later changes of the document leave the user's edits alone.
    auto *fullName = find<QLineEdit>(screen.get(), QStringLiteral("fullName"));
    fullName->setText(QStringLiteral("Jane Q Doe"));
    // Changes one field the user has edited and one left untouched. Both must keep their value in
    // the form, which shows that the form is filled once and not merged field by field.
    runTask(database->updateDocument(userPath(), Json{{"name", "Someone Else"}, {"chatInvites", false}}));
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(fullName->text(), QStringLiteral("Jane Q Doe"));
    EXPECT_TRUE(find<QCheckBox>(screen.get(), QStringLiteral("chatInvites"))->isChecked());
}

TEST_F(EditProfileScreenAuthEmulatorTest, SavesTheFormWithTheCurrentPictureAndTheSettings)
{
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/users/profile/edit"),
                 ScriptedReply::json(200, R"({"result": null})"));
    auto screen = openLoaded();
    // Tapping a row toggles its switch.
    QTest::mouseClick(find<QWidget>(screen.get(), QStringLiteral("meetupInvitesRow")), Qt::LeftButton, {},
                      QPoint(10, 10));
    auto *username = find<QLineEdit>(screen.get(), QStringLiteral("username"));
    // The space is there on purpose: "jane doe" must reach the server as "janedoe", and the field
    // itself must show the cleaned name afterwards.
    username->setText(QStringLiteral("jane doe"));

    pressSave(*screen);
    // The request is recorded before the screen has handled its reply, so the count alone would
    // let the checks below run too early.
    ASSERT_TRUE(waitUntil([&] { return sentEdits().size() == 1 && !screen->saving(); }));
    const Json body = sentEdits().first();
    EXPECT_EQ(body["username"], "janedoe");
    EXPECT_EQ(body["name"], "Jane Doe");
    EXPECT_EQ(body["status"], "Busy");
    EXPECT_EQ(body["image"], picture.toStdString());
    // The form shows "Female" for this user, while the request carries the number 2. The date of
    // birth likewise travels as milliseconds, not as the text on the button.
    EXPECT_EQ(body["gender"], 2);
    EXPECT_EQ(body["dob"], 631152000000);
    EXPECT_EQ(body["lowVisibility"], false);
    EXPECT_EQ(body["chatInvites"], true);
    // Loaded as false and flipped by the click on its row, while the other two switches go out as
    // they were loaded.
    EXPECT_EQ(body["meetupInvites"], true);
    EXPECT_EQ(username->text(), QStringLiteral("janedoe"));
    EXPECT_TRUE(storageServer.requests().size() <= 1); // the avatar's read only, no upload
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Profile Updated Successfully")});
    EXPECT_EQ(toasts.shown().first().toast.type, CustomToastType::success);
}

TEST_F(EditProfileScreenAuthEmulatorTest, AFailedSaveShowsTheMessageAndLeavesTheFormEditable)
{
    // The text under "result" in a refused reply is what the user must see, and the form must stay
    // open for another try.
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/users/profile/edit"),
                 ScriptedReply::json(422, R"({"result": "Username already taken"})"));
    auto screen = openLoaded();
    pressSave(*screen);
    ASSERT_TRUE(waitUntil([&] { return sentEdits().size() == 1 && !screen->saving(); }));
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Username already taken")});
    EXPECT_EQ(pageShown(*screen), QString());
    EXPECT_TRUE(find<QLineEdit>(screen.get(), QStringLiteral("username"))->isEnabled());
}

TEST_F(EditProfileScreenAuthEmulatorTest, UploadsAPickedPictureOnceAndANewerPickAgain)
{
    acceptUploads();
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/users/profile/edit"),
                 ScriptedReply::json(200, R"({"result": null})"));
    auto screen = openLoaded();
    // Counts only POST requests, since the storage server also records the GET that fetches the
    // current picture.
    const auto uploads = [&] {
        int count = 0;
        for (const RecordedRequest &request : storageServer.requests())
            count += request.method == QLatin1String("POST") ? 1 : 0;
        return count;
    };
    pick(*screen, QStringLiteral("first.png"));
    pressSave(*screen);
    ASSERT_TRUE(waitUntil([&] { return sentEdits().size() == 1 && !screen->saving(); }));
    // Saves again without a new pick. The address from the first upload must be reused, so the
    // upload count stays at 1 after two saves and becomes 2 only after the second pick.
    pressSave(*screen);
    ASSERT_TRUE(waitUntil([&] { return sentEdits().size() == 2 && !screen->saving(); }));
    EXPECT_EQ(uploads(), 1);
    pick(*screen, QStringLiteral("second.png"));
    pressSave(*screen);
    ASSERT_TRUE(waitUntil([&] { return sentEdits().size() == 3 && !screen->saving(); }));
    EXPECT_EQ(uploads(), 2);

    const QList<Json> sent = sentEdits();
    const std::string first = sent[0]["image"].get<std::string>();
    EXPECT_NE(first, picture.toStdString());
    EXPECT_EQ(sent[1]["image"], first);
    EXPECT_TRUE(QString::fromStdString(sent[2]["image"].get<std::string>()).contains(QStringLiteral("token=dl-token")));
}

TEST_F(EditProfileScreenAuthEmulatorTest, WithNoPictureAtAllSaysSoInsteadOfStayingOnSaving)
{
    // With an empty stored image and nothing picked there is no address to send, so the save must
    // stop with a message before any edit request goes out.
    auto screen = openLoaded({{"image", ""}});
    pressSave(*screen);
    ASSERT_TRUE(waitUntil([&] { return !toasts.messages().isEmpty(); }));
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Please select a profile image")});
    EXPECT_FALSE(screen->saving());
    EXPECT_TRUE(sentEdits().isEmpty());
}

TEST_F(EditProfileScreenAuthEmulatorTest, RefusesAUsernameWithADot)
{
    auto screen = openLoaded();
    find<QLineEdit>(screen.get(), QStringLiteral("username"))->setText(QStringLiteral("jane.doe"));
    pressSave(*screen);
    // Checked straight after the click without waiting, so the refusal has to happen
    // synchronously. Unlike a space, which is dropped, a dot stops the save.
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("You can' have special charactors in your username")});
    EXPECT_FALSE(screen->saving());
}

TEST_F(EditProfileScreenAuthEmulatorTest, LogoutAllAsksFirstKeepsTheDialogOnAFailureAndClosesItOnSuccess)
{
    // The replies are used in order: the first press is refused with 422 and the second succeeds,
    // which lets one dialog go through both outcomes.
    apiServer.onSequence(QStringLiteral("PUT"), QStringLiteral("/users/logout/sessions/all"),
                         {ScriptedReply::json(422, R"({"result": "Try again later"})"),
                          ScriptedReply::json(200, R"({"result": null})")});
    auto screen = openLoaded();
    QTest::mouseClick(find<QPushButton>(screen.get(), QStringLiteral("logoutAllButton")), Qt::LeftButton);
    // A QPointer becomes null when the dialog is deleted, so the later checks can tell a closed
    // dialog from an open one without touching freed memory.
    QPointer<CustomAlertDialog> dialog = find<CustomAlertDialog>(screen.get(), QStringLiteral("logoutAllDialog"));
    ASSERT_TRUE(dialog);
    const QStringList texts = [&] {
        QStringList all;
        for (QLabel *label : dialog->findChildren<QLabel *>())
            all.append(label->text());
        return all;
    }();
    EXPECT_TRUE(texts.contains(QStringLiteral("Are you sure you want to logout ?")));
    EXPECT_TRUE(texts.contains(
        QStringLiteral("All existing sessions including the one you are logged in will also be logged out !")));
    QPushButton *logoutAll = nullptr;
    QPushButton *cancel = nullptr;
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("Logout All"))
            logoutAll = button;
        if (button->text() == QLatin1String("Cancel"))
            cancel = button;
    }
    ASSERT_NE(logoutAll, nullptr);
    ASSERT_NE(cancel, nullptr);

    QTest::mouseClick(logoutAll, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !toasts.messages().isEmpty(); }));
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Try again later")});
    EXPECT_TRUE(dialog && dialog->isVisible());

    // Without clearing, the next wait would end at once on the toast left from the failed attempt.
    toasts.clear();
    QTest::mouseClick(logoutAll, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !toasts.messages().isEmpty(); }));
    EXPECT_EQ(toasts.messages(),
              QStringList{QStringLiteral("All sessions logged out, refresh / close and reopen the application !")});
    EXPECT_EQ(toasts.shown().first().duration, std::chrono::seconds(5));
    // Closing may hide the dialog or delete it, and either counts as closed.
    EXPECT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));

    // Cancel closes a second confirmation without a call.
    const qsizetype calls = apiServer.requests().size();
    QTest::mouseClick(find<QPushButton>(screen.get(), QStringLiteral("logoutAllButton")), Qt::LeftButton);
    QPointer<CustomAlertDialog> again = find<CustomAlertDialog>(screen.get(), QStringLiteral("logoutAllDialog"));
    ASSERT_TRUE(again);
    for (QPushButton *button : again->findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("Cancel")) {
            QTest::mouseClick(button, Qt::LeftButton);
            // The click can close the dialog and destroy its buttons, so the loop must not go on
            // through the list of pointers.
            break;
        }
    }
    EXPECT_TRUE(waitUntil([&] { return !again || !again->isVisible(); }));
    EXPECT_EQ(apiServer.requests().size(), calls);
}

} // namespace
} // namespace pos::test
