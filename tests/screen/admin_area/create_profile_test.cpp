/*
 * Drives the profile form as a user would, by typing, clicking and picking a picture, and checks
 * what reaches the storage server and the backend. A save first checks the form, then uploads the
 * picture, then sends the profile with the uploaded picture's address; a failure at any step shows
 * a toast and returns to the form. Replies have to be scripted before the save is pressed, and the
 * picture queued before the tile is clicked. Refusals by the form itself are checked at once,
 * whereas saves that reach a server are waited for.
 */
#include "screen/admin_area/create_profile.h"

#include "screen/admin_area/admin_screen_fixture.h"
#include "support/run_task.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "model/json.h"

namespace pos::test {
namespace {

class CreateProfileAuthEmulatorTest : public AdminScreenTest
{
protected:
    // Signing in needs the servers of the base set-up, so it comes last and is skipped if that
    // failed.
    void SetUp() override
    {
        AdminScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        signIn();
    }

    // A new user's profile as the route hands it over: nothing created yet.
    static UserModel newUser()
    {
        // Both flags and the username are reset because the default document describes a finished
        // profile. The rest, such as the name and the location, stays.
        return UserModel::fromJson(
            userDocument(Json{{"username", ""}, {"usernameCreated", false}, {"profileCreated", false}}));
    }

    // The default user is made afresh for each call. When the form is opened matters, because that
    // moment is the birth date sent if none is picked.
    std::unique_ptr<CreateProfile> open(UserModel user = newUser())
    {
        auto screen = std::make_unique<CreateProfile>(std::move(user), services());
        screen->resize(1280, 720);
        screen->show();
        return screen;
    }

    // Text is typed key by key, so whatever the field does to typed input is covered too: "jane
    // doe" ends up as "janedoe". Clearing first removes a username filled in from the profile.
    void fill(CreateProfile &screen, const QString &username, const QString &fullName)
    {
        auto *usernameField = find<QLineEdit>(&screen, QStringLiteral("username"));
        auto *fullNameField = find<QLineEdit>(&screen, QStringLiteral("fullName"));
        usernameField->clear();
        QTest::keyClicks(usernameField, username);
        fullNameField->clear();
        QTest::keyClicks(fullNameField, fullName);
    }

    // The picture is queued before the click because the picker answers from the queue, and an
    // empty queue would count as a cancelled pick. Once the queue is empty, the picker has taken
    // it.
    void pickPicture(CreateProfile &screen)
    {
        picks.append(ImageFile{QString(), QStringLiteral("me.png"), pictureBytes()});
        QTest::mouseClick(find<QWidget>(&screen, QStringLiteral("pictureTile")), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return picks.isEmpty(); }));
    }

    void pressSave(CreateProfile &screen)
    {
        QTest::mouseClick(find<QPushButton>(&screen, QStringLiteral("saveProfileButton")), Qt::LeftButton);
    }

    // Only calls to the profile address count, so other traffic to the backend does not disturb
    // the numbers expected below.
    QList<RecordedRequest> profileRequests() const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : apiServer.requests()) {
            if (request.path == QLatin1String("/users/profile"))
                found.append(request);
        }
        return found;
    }

    // The form's own page has no object name, so an empty result means that the form is showing;
    // "savingPage" means that a save is running.
    static QString pageShown(CreateProfile &screen)
    {
        auto *pages = screen.findChild<QStackedWidget *>();
        return pages->currentWidget()->objectName();
    }
};

TEST_F(CreateProfileAuthEmulatorTest, RefusesEachIncompleteFormWithItsToastAndSendsNothing)
{
    struct Case
    {
        const char *name;
        QString username;
        QString fullName;
        bool cancelDate;
        bool withPicture;
        QString toast;
    };
    // Each row spoils one thing and leaves the rest valid, so the expected toast can only come
    // from that one. A new check in the form needs a row of its own here and a valid value in the
    // others.
    const QList<Case> cases{
        {"no username", QString(), QStringLiteral("Jane Doe"), false, true, QStringLiteral("Please provide username")},
        {"a dash", QStringLiteral("jane-doe"), QStringLiteral("Jane Doe"), false, true,
         QStringLiteral("You can' have special charactors in your username")},
        {"a dot", QStringLiteral("jane.doe"), QStringLiteral("Jane Doe"), false, true,
         QStringLiteral("You can' have special charactors in your username")},
        {"no full name", QStringLiteral("jane"), QString(), false, true, QStringLiteral("Please provide full name")},
        {"date picker cancelled", QStringLiteral("jane"), QStringLiteral("Jane Doe"), true, true,
         QStringLiteral("Please select date of birth")},
        {"no picture", QStringLiteral("jane"), QStringLiteral("Jane Doe"), false, false,
         QStringLiteral("Please select a profile image")},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // The recorder is shared by all rows; without clearing it the comparison below would also
        // see the toasts of earlier rows.
        toasts.clear();
        auto screen = open();
        fill(*screen, row.username, row.fullName);
        if (row.withPicture)
            pickPicture(*screen);
        // Cancelling differs from not opening the picker at all: an untouched form still has the
        // moment of opening as its date, whereas a cancelled picker leaves it with none.
        if (row.cancelDate) {
            QTest::mouseClick(find<QPushButton>(screen.get(), QStringLiteral("dateOfBirth")), Qt::LeftButton);
            auto *picker = find<QDialog>(screen.get(), QStringLiteral("dateOfBirthPicker"));
            ASSERT_NE(picker, nullptr);
            picker->reject();
            EXPECT_EQ(find<QPushButton>(screen.get(), QStringLiteral("dateOfBirth"))->text(), QString());
        }
        pressSave(*screen);
        // Compared without waiting, as the form refuses before it calls anything. The full list is
        // compared, so a second toast would fail as well.
        EXPECT_EQ(toasts.messages(), QStringList{row.toast});
        EXPECT_FALSE(screen->saving());
        EXPECT_EQ(pageShown(*screen), QString());
    }
    // Checked after the loop and on both servers, so it covers all the rows: a refused form
    // neither uploads its picture nor sends a profile.
    EXPECT_TRUE(apiServer.requests().isEmpty());
    EXPECT_TRUE(storageServer.requests().isEmpty());
}

TEST_F(CreateProfileAuthEmulatorTest, UploadsThePictureAndSendsTheProfileWithTheMomentOfOpeningAsBirthDate)
{
    acceptUploads();
    ScriptedReply stored = ScriptedReply::json(200, R"({"result": {"ok": true}})");
    // Holds the reply back long enough for the checks of the saving page to run before the call
    // ends.
    stored.delay = std::chrono::milliseconds(300);
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/users/profile"), stored);

    // The two times enclose the opening of the form. The birth date sent has to lie between them,
    // which rules out both the date in the user's document and the moment of saving.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    auto screen = open();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    fill(*screen, QStringLiteral("jane doe"), QStringLiteral("Jane Doe"));
    // The second entry is sent as gender 2, so the value in the body is not the index in the box.
    find<QComboBox>(screen.get(), QStringLiteral("gender"))->setCurrentIndex(1);
    pickPicture(*screen);
    saveScreenshot(screen.get(), QStringLiteral("create_profile"));
    pressSave(*screen);

    // While the call runs the page says so.
    EXPECT_TRUE(screen->saving());
    EXPECT_EQ(pageShown(*screen), QStringLiteral("savingPage"));
    EXPECT_EQ(find<QPushButton>(screen.get(), QStringLiteral("saveProfileButton"))->text(), QStringLiteral("Saving"));
    // A space is dropped from the username, while a dash or a dot is left in and refused at
    // saving.
    EXPECT_EQ(find<QLineEdit>(screen.get(), QStringLiteral("username"))->text(), QStringLiteral("janedoe"));
    ASSERT_TRUE(waitUntil([&] { return !screen->saving(); }));

    ASSERT_EQ(storageServer.requests().size(), 1);
    // The administrator's id is part of the name the picture is stored under, which travels in the
    // query.
    EXPECT_TRUE(storageServer.requests()[0].query.contains(uid));
    const QList<RecordedRequest> sent = profileRequests();
    ASSERT_EQ(sent.size(), 1);
    const Json body = Json::parse(sent[0].body.toStdString());
    EXPECT_EQ(body["username"], "janedoe");
    EXPECT_EQ(body["name"], "Jane Doe");
    EXPECT_EQ(body["gender"], 2);
    const QString image = QString::fromStdString(body["image"].get<std::string>());
    // The address sent is the one made from the storage service's answer, download token included,
    // and not the name of the local file.
    EXPECT_TRUE(image.startsWith(storageServer.baseUrl() + QStringLiteral("v0/b/"))) << image.toStdString();
    EXPECT_TRUE(image.endsWith(QStringLiteral("token=dl-token")));
    const qint64 dob = body["dob"].get<qint64>();
    // Both bounds are inclusive, since opening the form may take less than a millisecond.
    EXPECT_GE(dob, before);
    EXPECT_LE(dob, after);
    // Taken from the user's location, whose coordinates hold the longitude first: the second
    // number is sent as latitude and the first as longitude.
    EXPECT_EQ(body["latitude"], 37.615223);
    EXPECT_EQ(body["longitude"], -122.389977);
    EXPECT_TRUE(toasts.messages().isEmpty());
    EXPECT_EQ(pageShown(*screen), QString());
}

TEST_F(CreateProfileAuthEmulatorTest, ShowsTheBackendsRefusalLeavesSavingAndReusesTheUploadedPictureOnRetry)
{
    acceptUploads();
    // The replies are used in order: the first save is refused and the second accepted.
    apiServer.onSequence(QStringLiteral("PUT"), QStringLiteral("/users/profile"),
                         {ScriptedReply::json(422, R"({"result": "Username already taken"})"),
                          ScriptedReply::json(200, R"({"result": null})")});
    auto screen = open();
    fill(*screen, QStringLiteral("jane"), QStringLiteral("Jane Doe"));
    pickPicture(*screen);

    pressSave(*screen);
    // Both parts are needed. The request is recorded before its reply has been handled, so the
    // count alone could be reached while the form is still saving.
    ASSERT_TRUE(waitUntil([&] { return profileRequests().size() == 1 && !screen->saving(); }));
    // The backend's own text is shown unchanged.
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Username already taken")});
    EXPECT_EQ(find<QPushButton>(screen.get(), QStringLiteral("saveProfileButton"))->text(),
              QStringLiteral("Save Profile"));

    pressSave(*screen);
    ASSERT_TRUE(waitUntil([&] { return profileRequests().size() == 2 && !screen->saving(); }));
    // One upload for both saves, and both sent the same address.
    EXPECT_EQ(storageServer.requests().size(), 1);
    const QList<RecordedRequest> sent = profileRequests();
    // Equal addresses show that the second save used the stored picture and did not just skip it.
    EXPECT_EQ(Json::parse(sent[0].body.toStdString())["image"], Json::parse(sent[1].body.toStdString())["image"]);
}

TEST_F(CreateProfileAuthEmulatorTest, APictureChosenAfterARefusedSaveIsUploadedForTheNextSave)
{
    acceptUploads();
    apiServer.onSequence(QStringLiteral("PUT"), QStringLiteral("/users/profile"),
                         {ScriptedReply::json(422, R"({"result": "Username already taken"})"),
                          ScriptedReply::json(200, R"({"result": null})")});
    auto screen = open();
    fill(*screen, QStringLiteral("jane"), QStringLiteral("Jane Doe"));
    pickPicture(*screen);
    pressSave(*screen);
    ASSERT_TRUE(waitUntil([&] { return profileRequests().size() == 1 && !screen->saving(); }));

    // Another picture: the next save stores that one, not the one uploaded before.
    const QByteArray other = pictureBytes() + QByteArrayLiteral("other");
    // These bytes begin with those of the first picture, so the checks below look for the longer
    // text: it has to be in the second upload and not in the first.
    picks.append(ImageFile{QString(), QStringLiteral("other.png"), other});
    QTest::mouseClick(find<QWidget>(screen.get(), QStringLiteral("pictureTile")), Qt::LeftButton);
    // Waiting here keeps the save from running before the new picture has been handed over.
    ASSERT_TRUE(waitUntil([&] { return picks.isEmpty(); }));
    pressSave(*screen);
    ASSERT_TRUE(waitUntil([&] { return profileRequests().size() == 2 && !screen->saving(); }));
    ASSERT_EQ(storageServer.requests().size(), 2);
    EXPECT_TRUE(storageServer.requests()[1].body.contains(other));
    EXPECT_FALSE(storageServer.requests()[0].body.contains(other));
}

TEST_F(CreateProfileAuthEmulatorTest, AFailedUploadIsToastedAndNothingIsSent)
{
    // Only the storage service is scripted, and it refuses. The message inside its error object is
    // what the toast has to show.
    storageServer.on(QStringLiteral("POST"), storageObjects(),
                     ScriptedReply::json(403, R"({"error": {"code": 403, "message": "Permission denied."}})"));
    auto screen = open();
    fill(*screen, QStringLiteral("jane"), QStringLiteral("Jane Doe"));
    pickPicture(*screen);

    pressSave(*screen);
    ASSERT_TRUE(waitUntil([&] { return !screen->saving(); }));
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Permission denied.")});
    // The profile is sent only after a successful upload, so it can never name a picture that was
    // not stored.
    EXPECT_TRUE(profileRequests().isEmpty());
    EXPECT_EQ(pageShown(*screen), QString());
}

TEST_F(CreateProfileAuthEmulatorTest, SendsAPickedBirthDateAsItsLocalMidnightAndACancelledPickEmptiesThePicture)
{
    acceptUploads();
    auto screen = open();
    fill(*screen, QStringLiteral("jane"), QStringLiteral("Jane Doe"));
    QTest::mouseClick(find<QPushButton>(screen.get(), QStringLiteral("dateOfBirth")), Qt::LeftButton);
    auto *picker = find<QDialog>(screen.get(), QStringLiteral("dateOfBirthPicker"));
    ASSERT_NE(picker, nullptr);
    auto *calendar = picker->findChild<QCalendarWidget *>(QStringLiteral("dateOfBirthCalendar"));
    // The range ends today, so a birth date in the future cannot be picked. Today is also selected
    // at the start.
    EXPECT_EQ(calendar->minimumDate(), QDate(1900, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate::currentDate());
    EXPECT_EQ(calendar->selectedDate(), QDate::currentDate());
    // A leap day, which has to survive both the button's text and the conversion below.
    calendar->setSelectedDate(QDate(2000, 2, 29));
    picker->accept();
    EXPECT_EQ(find<QPushButton>(screen.get(), QStringLiteral("dateOfBirth"))->text(), QStringLiteral("2000-02-29"));

    // A pick, then a cancelled one: no picture any more.
    pickPicture(*screen);
    // An empty entry is a cancelled pick. It replaces the picture chosen just before, so the save
    // that follows is refused as if none had been picked.
    picks.append(std::nullopt);
    QTest::mouseClick(find<QWidget>(screen.get(), QStringLiteral("pictureTile")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return picks.isEmpty(); }));
    pressSave(*screen);
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Please select a profile image")});

    pickPicture(*screen);
    pressSave(*screen);
    // One request in all, although save was pressed twice: the refused one sent nothing.
    ASSERT_TRUE(waitUntil([&] { return profileRequests().size() == 1 && !screen->saving(); }));
    // Midnight in the machine's own time zone, so the number differs from place to place and is
    // computed here in the same way.
    EXPECT_EQ(Json::parse(profileRequests()[0].body.toStdString())["dob"],
              QDateTime(QDate(2000, 2, 29), QTime(0, 0)).toMSecsSinceEpoch());
}

TEST_F(CreateProfileAuthEmulatorTest, RefillsAClearedUsernameFromTheProfileAtTheNextRebuild)
{
    // Unlike newUser() alone, this user already has a username, which the form shows when it
    // opens.
    UserModel user = newUser();
    user.username = QStringLiteral("janedoe");
    user.usernameCreated = true;
    auto screen = open(user);
    auto *username = find<QLineEdit>(screen.get(), QStringLiteral("username"));
    EXPECT_EQ(username->text(), QStringLiteral("janedoe"));
    username->clear();
    // Any change of the form's state rebuilds it.
    find<QComboBox>(screen.get(), QStringLiteral("gender"))->setCurrentIndex(2);
    // An empty field is filled from the profile again when the form is rebuilt; clearing it alone
    // does not do that.
    EXPECT_EQ(username->text(), QStringLiteral("janedoe"));
    // The full name is not filled in this way: it stays empty although the profile has one.
    EXPECT_EQ(find<QLineEdit>(screen.get(), QStringLiteral("fullName"))->text(), QString());
}

TEST_F(CreateProfileAuthEmulatorTest, SignOutEndsTheCloudSession)
{
    auto screen = open();
    // Without a session at the start, the wait below would succeed without the button having done
    // anything.
    ASSERT_TRUE(auth.currentUser());
    QTest::mouseClick(find<QPushButton>(screen.get(), QStringLiteral("signOutButton")), Qt::LeftButton);
    // The click only starts the sign-out, so its end is waited for.
    EXPECT_TRUE(waitUntil([&] { return !auth.currentUser(); }));
}

} // namespace
} // namespace pos::test
