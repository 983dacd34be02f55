// The business administrators: the grid of the users given access, the revoke dialog and the add-user search,
// against the loopback backend and the document database emulator.

#include "screen/business/business_detail_screen.h"
#include "screen/business/business_fixture.h"
#include "screen/business/business_users_screen.h"

#include "config/administration_settings.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "support/recording_url_opener.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/controls/collapsible_side_bar.h"
#include "widget/grid/paged_live_grid.h"
#include "widget/pickers/user_search.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace pos::test {
namespace {

// Checks who is shown as a user of a business, and how access is taken away or given. User
// documents come from the emulator, while the search, the add and the revoke go to a scripted
// loopback server, so a test sets the server's replies before it acts and reads the recorded
// requests afterwards. The access list of the model passed in decides which users the grid asks
// for. Dialogs are found among the application's top-level windows by object name, and their
// buttons by text. Several tests count requests as well as results, since asking too often or too
// early is also a failure.
class BusinessUsersAuthEmulatorTest : public BusinessScreenTest
{
protected:
    // The user name is made from the display name: "User 00" becomes "user00", which the tile then
    // shows as "@user00".
    void writeUser(const QString &id, const QString &name)
    {
        write(QStringLiteral("User/") + id, userJson(id, name.toLower().remove(u' '), name));
    }

    // Only the id, name and access list are filled. The id b1 is also the last part of the request
    // paths scripted below.
    BusinessModel business(const QStringList &access)
    {
        BusinessModel b;
        b.id = QStringLiteral("b1");
        b.name = QStringLiteral("Handsets Ltd");
        b.access = access;
        return b;
    }

    static QStringList tileNames(const BusinessUsersAndPermissionsScreen *screen)
    {
        QStringList names;
        // A user without a name gives an empty string, so the list keeps one entry per user and
        // positions still match.
        for (const UserModel &user : screen->users())
            names.append(user.name.value_or(QString()));
        return names;
    }

    // The open dialog of `name`, or null.
    template<typename T = QDialog>
    static T *openDialog(const QString &name)
    {
        // Looks through all top-level widgets, because a dialog is a window of its own and would
        // not be found by starting from the screen. Requiring visibility passes over a dialog that
        // is closed but not yet deleted. The type is QDialog unless the caller names another.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<T *>(widget); dialog && dialog->isVisible() && dialog->objectName() == name)
                return dialog;
        }
        return nullptr;
    }

    static QPushButton *dialogButton(QWidget *dialog, const QString &text)
    {
        // Matches the exact button text and returns the first hit, so it must be given the dialog
        // in question; "Yes" and "Cancel" are not unique across dialogs.
        for (auto *button : dialog->findChildren<QPushButton *>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
};

TEST_F(BusinessUsersAuthEmulatorTest, AnEmptyAccessListShowsTheEmptyTextWithoutAQuery)
{
    auto *screen = showPage(new BusinessUsersAndPermissionsScreen(business({}), services()));
    // Checked without a wait: with no ids there is nothing to ask for, so the empty text has to
    // stand from the start.
    EXPECT_TRUE(screen->showsEmptyText());
    EXPECT_EQ(screen->queryCount(), 0);
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("usersEmpty"))->text(),
              QStringLiteral("No users with any given permission found !"));
}

TEST_F(BusinessUsersAuthEmulatorTest, UsersWithoutDocumentsShowTheEmptyText)
{
    // Both ids are in the access list but have no User document. Here a query does run, and the
    // empty text may only be judged once its reply is in.
    auto *screen = showPage(new BusinessUsersAndPermissionsScreen(business({"ghost-1", "ghost-2"}), services()));
    ASSERT_TRUE(waitUntil([&] { return screen->hasReply(); }));
    EXPECT_TRUE(screen->showsEmptyText());
}

// 31 ids are expected to need two queries, so the list has to be joined from two replies and
// sorted again.
TEST_F(BusinessUsersAuthEmulatorTest, ThirtyOneIdsGoInTwoQueriesMergedByNameAndShownFifteenAtATime)
{
    QStringList access;
    for (int i = 0; i < 31; ++i) {
        const QString id = QStringLiteral("u%1").arg(i, 2, 10, QLatin1Char('0'));
        // Names in reverse of the ids, so the order comes from the merge and not from either query.
        writeUser(id, QStringLiteral("User %1").arg(30 - i, 2, 10, QLatin1Char('0')));
        access.append(id);
    }
    window->resize(400, 800);
    auto *screen = showPage(new BusinessUsersAndPermissionsScreen(business(access), services()));
    EXPECT_EQ(screen->queryCount(), 2);
    ASSERT_TRUE(waitUntil([&] { return screen->users().size() == 31; }));
    QStringList expected;
    for (int i = 0; i < 31; ++i)
        expected.append(QStringLiteral("User %1").arg(i, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(tileNames(screen), expected);
    // All 31 users are loaded by now, but only 15 have tiles: paging here limits what is drawn,
    // not what is read.
    EXPECT_EQ(screen->shownCount(), 15);
    const QList<QWidget *> firstPage = screen->grid()->tiles();
    auto *scroll = screen->findChild<QScrollArea *>();
    // Two scrolls: 15 to 30, then 30 to 31, so the last step adds a single tile. The maximum is
    // read again in each round because the content has grown.
    for (int shown : {30, 31}) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        ASSERT_TRUE(waitUntil([&] { return screen->shownCount() == shown; })) << shown;
    }
    // Compares the widget pointers, so tiles that were deleted and built again with the same
    // content would fail.
    EXPECT_EQ(screen->grid()->tiles().mid(0, 15), firstPage) << "the tiles shown stay when the next ones come";
    auto *first = screen->findChildren<QWidget *>(QStringLiteral("userTile")).value(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->findChild<QLabel *>(QStringLiteral("userTileName"))->text(), QStringLiteral("User 00 (Admin)"));
    EXPECT_EQ(first->findChild<QLabel *>(QStringLiteral("userTileUsername"))->text(), QStringLiteral("@user00"));
}

// Covers both parts of a tile: the row opens the profile, the button starts the revoke.
TEST_F(BusinessUsersAuthEmulatorTest, ATileOpensTheProfileAndRevokeSendsTheDeleteAfterYes)
{
    // Set before the screen opens and the tile is clicked, so that the profile address is built on
    // this base.
    setEnvironment("POS_USER_PROFILE_BASE_URL", "https://profiles.example.test/");
    RecordingUrlOpener opener;
    apiServer.on("DELETE", "/business/user/b1", result(Json{{"ok", true}}));
    // The user name holds a slash and a blank on purpose. It must arrive as a%2Fb%20c; a slash
    // left as it is would split the name into two path segments.
    write(QStringLiteral("User/u1"), userJson(QStringLiteral("u1"), QStringLiteral("a/b c"), QStringLiteral("Ann")));
    auto *screen = showPage(new BusinessUsersAndPermissionsScreen(business({"u1"}), services()));
    ASSERT_TRUE(waitUntil([&] { return screen->shownCount() == 1; }));
    saveScreenshot(screen, QStringLiteral("business_administrators"));
    QWidget *tile = screen->findChild<QWidget *>(QStringLiteral("userTile"));
    // The point near the corner replaces mouseClick's default, the centre of the widget.
    QTest::mouseClick(tile->findChild<QWidget *>(QStringLiteral("userTileRow")), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened.first(), QStringLiteral("https://profiles.example.test/a%2Fb%20c"));

    tile->findChild<QToolButton *>(QStringLiteral("revokeButton"))->click();
    auto *dialog = openDialog<CustomAlertDialog>(QStringLiteral("revokeDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog->findChild<QLabel *>(), nullptr);
    bool titled = false;
    // Goes through all labels, since the one that holds the question is not looked up by a name of
    // its own.
    for (auto *label : dialog->findChildren<QLabel *>())
        titled = titled || label->text() == QStringLiteral("Revoke access from Ann (@a/b c) ?");
    EXPECT_TRUE(titled);
    // Opening the dialog must send nothing; the DELETE may only follow "Yes".
    EXPECT_TRUE(apiServer.requests().isEmpty());
    dialogButton(dialog, QStringLiteral("Yes"))->click();
    // Waits for the request first and for the success message after it, because the message
    // depends on the reply.
    ASSERT_TRUE(waitUntil([&] { return !requestsTo("DELETE", "/business/user/b1").isEmpty(); }));
    EXPECT_EQ(bodyOf(requestsTo("DELETE", "/business/user/b1").first()), (Json{{"userId", "u1"}}));
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains("User removed from business successfully !"); }));
    EXPECT_TRUE(toasts.messages().contains("Please wait ..."));
}

TEST_F(BusinessUsersAuthEmulatorTest, TheSectionKeepsItsAccessListWhileShownAndTakesTheNewOneWhenOpenedAgain)
{
    writeUser(QStringLiteral("u1"), QStringLiteral("Ann"));
    writeUser(QStringLiteral("u2"), QStringLiteral("Bob"));
    write(QStringLiteral("Business/b1"), businessDocument(QStringLiteral("Handsets Ltd"), {{"access", {"u1", "u2"}}}));
    // The model passed in has an empty access list, so the two tiles below can only come from the
    // stored document.
    auto *page = showPage(new BusinessDetailScreen(business({}), onStoreSelected, afterStoreSelected, services()));
    ASSERT_TRUE(waitUntil([&] { return page->hasSnapshot(); }));
    QTest::mouseClick(page->sideBar()->button(BusinessDetailScreen::kUsers), Qt::LeftButton);
    auto *section = qobject_cast<BusinessUsersAndPermissionsScreen *>(page->section());
    ASSERT_NE(section, nullptr);
    ASSERT_TRUE(waitUntil([&] { return section->shownCount() == 2; }));
    const QList<QWidget *> tiles = section->grid()->tiles();

    // The business loses u2 (a revoke elsewhere): the page follows, the section stays as it was built.
    write(QStringLiteral("Business/b1"), businessDocument(QStringLiteral("Handsets Group"), {{"access", {"u1"}}}));
    // The name changes together with the access list, which gives the test something to wait for:
    // once the page has the new name, it has the new list too. The fixed pause after it leaves
    // time for an unwanted rebuild to show.
    ASSERT_TRUE(waitUntil([&] { return page->business().name == QStringLiteral("Handsets Group"); }));
    QTest::qWait(300);
    EXPECT_EQ(page->section(), section);
    EXPECT_EQ(section->grid()->tiles(), tiles);

    // Opened again, it shows the access list of now.
    QTest::mouseClick(page->sideBar()->button(BusinessDetailScreen::kAbout), Qt::LeftButton);
    QTest::mouseClick(page->sideBar()->button(BusinessDetailScreen::kUsers), Qt::LeftButton);
    auto *again = qobject_cast<BusinessUsersAndPermissionsScreen *>(page->section());
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(waitUntil([&] { return again->hasReply(); }));
    EXPECT_TRUE(waitUntil([&] { return again->shownCount() == 1; }));
    // value(0) returns an empty user if the list is empty, so a failure is reported here instead
    // of stopping the program.
    EXPECT_EQ(again->users().value(0).id, QStringLiteral("u1"));
}

// Shows that replies are matched to the newest query and not taken in order of arrival.
TEST_F(BusinessUsersAuthEmulatorTest, TheSearchSendsOneRequestPerKeystrokeAndDrawsOnlyTheNewestReply)
{
    int searches = 0;
    // Each query gets a reply that can be told apart: "" none, "a" and "abc" give u1, "ab" gives
    // u9. If u9 is shown at the end, the late reply has won.
    apiServer.on("GET", "/users/search", [&](const RecordedRequest &request) {
        ++searches;
        const QString query = queryValue(request, QStringLiteral("query"));
        Json users = Json::array();
        if (query == QLatin1String("ab"))
            users.push_back(userJson(QStringLiteral("u9"), QStringLiteral("old"), QStringLiteral("Late reply")));
        else if (!query.isEmpty())
            users.push_back(userJson(QStringLiteral("u1"), QStringLiteral("abc"), std::nullopt));
        ScriptedReply reply = result(users);
        // The reply for "ab" comes last.
        if (query == QLatin1String("ab"))
            reply.delay = std::chrono::milliseconds(400);
        return reply;
    });
    AddBusinessUserSearchDialog dialog(business({}), window.get());
    dialog.show();
    // The dialog searches with an empty text as soon as it is shown. Waiting for that reply keeps
    // the first request apart from the typed ones.
    ASSERT_TRUE(waitUntil([&] { return dialog.result().has_value(); }));
    EXPECT_TRUE(dialog.showsEmptyText());
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("pickerEmptyText"))->text(), QStringLiteral("No users found"));
    QTest::keyClicks(dialog.searchField(), QStringLiteral("abc"));
    // One request from opening plus one for each of the three keys makes four.
    ASSERT_TRUE(waitUntil([&] { return searches == 4; }));
    EXPECT_EQ(dialog.search()->sent(), 4);
    QStringList queries;
    for (const RecordedRequest &request : requestsTo("GET", "/users/search"))
        queries.append(queryValue(request, QStringLiteral("query")));
    // (The server records a request when it answers it: the delayed one comes last.)
    queries.sort();
    EXPECT_EQ(queries, (QStringList{"", "a", "ab", "abc"}));
    ASSERT_TRUE(waitUntil([&] { return dialog.search()->settled(); }));
    // Longer than the 400 ms delay, so the reply for "ab" has had time to arrive. Without the
    // pause the checks below could pass before the old reply had its chance to do harm.
    QTest::qWait(500);
    ASSERT_TRUE(dialog.result().has_value());
    ASSERT_EQ(dialog.result()->users.size(), 1);
    EXPECT_EQ(dialog.result()->users.first().id, QStringLiteral("u1"));
    auto *row = dialog.findChild<QWidget *>(QStringLiteral("userRow"));
    ASSERT_NE(row, nullptr);
    // The user was sent with no name at all, so the row needs a text in its place while the user
    // name stays as it is.
    EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("rowName"))->text(), QStringLiteral("No name"));
    EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("rowLine"))->text(), QStringLiteral("@abc"));
}

TEST_F(BusinessUsersAuthEmulatorTest, TheSearchTakesEightyPercentOfTheWindowAndATapOutsideClosesItWithNothingSent)
{
    apiServer.on("GET", "/users/search",
                 result(Json::array({userJson(QStringLiteral("u1"), QStringLiteral("ann"), QStringLiteral("Ann"))})));
    // With this size the expected panel is easy to work out: 80 percent of 1000 by 600 is 800 by
    // 480.
    window->resize(1000, 600);
    window->show();
    auto *screen = showPage(new BusinessUsersAndPermissionsScreen(business({}), services()));
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    auto *search = openDialog<AddBusinessUserSearchDialog>(QStringLiteral("AddBusinessUserSearchDialog"));
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->panelSize(), QSize(800, 480));
    EXPECT_EQ(search->findChild<QLabel *>(QStringLiteral("pickerTitle"))->text(), QStringLiteral("Search Users"));
    EXPECT_EQ(search->searchField()->placeholderText(), QStringLiteral("Please enter 3 or more characters"));
    EXPECT_EQ(search->searchField()->height(), 40);
    // Waits for a row so that the screenshot shows results rather than an empty panel.
    ASSERT_TRUE(waitUntil([&] { return search->findChild<QWidget *>(QStringLiteral("userRow")) != nullptr; }));
    saveScreenshot(search, QStringLiteral("business_add_user_search"));

    // Inside the panel: it stays.
    QTest::mouseClick(search->findChild<QLabel *>(QStringLiteral("pickerTitle")), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(search->isVisible());
    // On the dimmed area outside it: it closes, and nothing is added.
    QPointer<AddBusinessUserSearchDialog> alive(search);
    QTest::mouseClick(search, Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
    EXPECT_TRUE(requestsTo("POST", "/business/user/b1").isEmpty());
}

TEST_F(BusinessUsersAuthEmulatorTest, CancelKeepsTheSearchAndYesClosesBothDialogsBeforeThePost)
{
    apiServer.on("GET", "/users/search",
                 result(Json::array({userJson(QStringLiteral("u1"), QStringLiteral("ann"), QStringLiteral("Ann"))})));
    // Starts as true, so the check at the end also fails if the POST handler never ran and never
    // set it.
    bool dialogsOpenAtPost = true;
    // Declared ahead of the handler, which captures it by reference and reads it only when the
    // POST arrives, long after the dialog has been assigned.
    QPointer<AddBusinessUserSearchDialog> search;
    apiServer.on("POST", "/business/user/b1", [&](const RecordedRequest &) {
        // Looks at the dialogs at the moment the request is handled. Looking after the wait would
        // be too late to tell whether they closed before or after sending.
        dialogsOpenAtPost = (search && search->isVisible()) || openDialog(QStringLiteral("addUserDialog"));
        return result(Json{{"ok", true}});
    });
    search = new AddBusinessUserSearchDialog(business({}), window.get());
    // The dialog is created with new and deletes itself on closing, which also turns the guarded
    // pointer null.
    search->setAttribute(Qt::WA_DeleteOnClose);
    search->open();
    ASSERT_TRUE(waitUntil([&] { return search->findChild<QWidget *>(QStringLiteral("userRow")) != nullptr; }));
    search->searchField()->setText(QStringLiteral("an"));
    // setText changes the field once, so "an" costs one request, not two as typing would; with the
    // search on opening that makes two. Settling is awaited so that the row clicked next belongs
    // to the final result.
    ASSERT_TRUE(waitUntil([&] { return search->search()->settled() && search->search()->sent() == 2; }));
    QWidget *row = search->findChild<QWidget *>(QStringLiteral("userRow"));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(5, 5));
    auto *confirm = openDialog<CustomAlertDialog>(QStringLiteral("addUserDialog"));
    ASSERT_NE(confirm, nullptr);
    dialogButton(confirm, QStringLiteral("Cancel"))->click();
    QApplication::processEvents();
    // Cancel may close only the question. The search must still be there with its text, so that
    // another user can be picked.
    ASSERT_FALSE(search.isNull());
    EXPECT_TRUE(search->isVisible());
    EXPECT_EQ(search->searchField()->text(), QStringLiteral("an"));
    EXPECT_TRUE(requestsTo("POST", "/business/user/b1").isEmpty());

    // The row and the confirmation are both looked up again rather than reused, as the first
    // confirmation is gone and the rows may have been redrawn.
    QTest::mouseClick(search->findChild<QWidget *>(QStringLiteral("userRow")), Qt::LeftButton, {}, QPoint(5, 5));
    confirm = openDialog<CustomAlertDialog>(QStringLiteral("addUserDialog"));
    ASSERT_NE(confirm, nullptr);
    dialogButton(confirm, QStringLiteral("Yes"))->click();
    ASSERT_TRUE(waitUntil([&] { return !requestsTo("POST", "/business/user/b1").isEmpty(); }));
    EXPECT_FALSE(dialogsOpenAtPost);
    // The body carries only the id of the chosen user; the business is named by the path.
    EXPECT_EQ(bodyOf(requestsTo("POST", "/business/user/b1").first()), (Json{{"userId", "u1"}}));
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains("User added to business successfully !"); }));
}

} // namespace
} // namespace pos::test
