/*
 * Drives the administrator's store screen and its store list with mouse clicks, over store and
 * user documents that the tests write themselves. The path under test runs from the list of
 * stores, through a loading page, to the home of the chosen store, with a profile page that can be
 * opened from the list or from the home. Documents, pictures and sign-out take effect later, so
 * the tests poll with waitUntil before checking them, while effects expected within a click are
 * checked straight after it. Store documents name the signed-in user's uid, so signing in comes
 * before writing them.
 */
#include "screen/admin_area/store_screen.h"
#include "screen/admin_area/user_profile.h"

#include "platform/document_listener.h"
#include "screen/admin_area/admin_screen_fixture.h"
#include "screen/admin_area/edit_profile_screen.h"
#include "screen/admin_area/home_screen.h"
#include "screen/admin_area/list_store_screen.h"
#include "support/log_capture.h"
#include "support/refusing_database.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/network_image.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace pos::test {
namespace {

// Signs in before the test body runs and adds lookups that read the screen through its widget
// tree. The lookups go by object names and the storeId property, so renaming those in the widgets
// breaks the tests here.
class StoreScreenAuthEmulatorTest : public AdminScreenTest
{
protected:
    void SetUp() override
    {
        AdminScreenTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check signIn would run on a half-prepared fixture.
        if (HasFatalFailure())
            return;
        signIn();
    }

    // The caller owns the screen, which goes when the test body ends. Leaving exitAdmin empty
    // opens the screen without its "Exit Admin" button.
    std::unique_ptr<StoreScreen> open(AdminServices with, std::function<void()> exitAdmin = {})
    {
        auto screen = std::make_unique<StoreScreen>(std::move(with), std::move(exitAdmin));
        screen->resize(1280, 720);
        screen->show();
        return screen;
    }

    static ListStoreScreen *list(QWidget *root) { return root->findChild<ListStoreScreen *>(); }

    // Returns the names in the order the widget tree gives them, which the tests compare with the
    // expected sorting. Labels hidden relative to root are skipped.
    static QStringList tileNames(QWidget *root)
    {
        QStringList names;
        for (QLabel *label : root->findChildren<QLabel *>(QStringLiteral("storeTileName"))) {
            if (label->isVisibleTo(root))
                names.append(label->text());
        }
        return names;
    }

    // Returns null while no visible tile carries the id, so it doubles as the condition to wait on
    // before clicking the tile.
    static QWidget *tileOf(QWidget *root, const QString &storeId)
    {
        for (QWidget *tile : root->findChildren<QWidget *>(QStringLiteral("storeTile"))) {
            if (tile->property("storeId").toString() == storeId && tile->isVisibleTo(root))
                return tile;
        }
        return nullptr;
    }

    static QString shownPage(StoreScreen &screen)
    {
        return screen.findChild<QStackedWidget *>()->currentWidget()->objectName();
    }

    // The list of users for a store document, holding just the signed-in user. It reads uid at the
    // call, so it has to follow signIn.
    Json mine() const { return Json::array({uid.toStdString()}); }
};

TEST_F(StoreScreenAuthEmulatorTest, ListsTheAdministratorsLiveStoresByNameAndFollowsNewOnes)
{
    write(QStringLiteral("Store/s1"), storeDocument(QStringLiteral("HIGH STREET"), mine()));
    write(QStringLiteral("Store/s2"), storeDocument(QStringLiteral("Bay Road"), mine()));
    // The next four stores each miss the list for one reason of their own: deleted, blocked,
    // another environment, another user.
    write(QStringLiteral("Store/s3"), storeDocument(QStringLiteral("Deleted"), mine(), {{"deleted", true}}));
    write(QStringLiteral("Store/s4"), storeDocument(QStringLiteral("Blocked"), mine(), {{"blocked", true}}));
    write(QStringLiteral("Store/s5"), storeDocument(QStringLiteral("Staging"), mine(), {{"env", "staging"}}));
    write(QStringLiteral("Store/s6"), storeDocument(QStringLiteral("Elsewhere"), Json::array({"someone"})));

    auto screen = open(services());
    ASSERT_TRUE(waitUntil([&] { return list(screen.get())->hasReply(); }));
    // Names come out with only the first letter in capitals and sorted: "HIGH STREET" from s1
    // shows as "High street" and stands after "Bay road" from s2.
    EXPECT_EQ(tileNames(screen.get()), (QStringList{QStringLiteral("Bay road"), QStringLiteral("High street")}));
    EXPECT_EQ(find<QLabel>(screen.get(), QStringLiteral("welcomeText"))->text(),
              QStringLiteral("Welcome to Kestrune EPoS"));
    EXPECT_EQ(find<QPushButton>(screen.get(), QStringLiteral("signOutButton"))->text(), QStringLiteral("Sign out"));
    EXPECT_EQ(find<QPushButton>(screen.get(), QStringLiteral("exitAdminButton")), nullptr);
    saveScreenshot(screen.get(), QStringLiteral("store_screen"));

    // Written while the screen is open, so it can only appear if the list follows its query.
    // "Corner shop" sorts between the other two, hence index 1 below.
    write(QStringLiteral("Store/s7"), storeDocument(QStringLiteral("Corner shop"), mine()));
    EXPECT_TRUE(waitUntil([&] { return tileNames(screen.get()).size() == 3; }));
    // value(1) gives an empty string when the list is too short, so a failed wait above ends in a
    // failed comparison and not in an out-of-range access.
    EXPECT_EQ(tileNames(screen.get()).value(1), QStringLiteral("Corner shop"));
}

TEST_F(StoreScreenAuthEmulatorTest, SaysSoWhenTheAdministratorHasNoStore)
{
    auto screen = open(services());
    // The message is checked only after the reply, because until then an empty list does not yet
    // mean that there are no stores.
    ASSERT_TRUE(waitUntil([&] { return list(screen.get())->hasReply(); }));
    auto *message = find<QLabel>(screen.get(), QStringLiteral("storeListMessage"));
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), QStringLiteral("No store found"));
}

TEST_F(StoreScreenAuthEmulatorTest, ShowsTheDatabasesRefusalInGrey)
{
    RefusingDatabase refusing(projectId);
    ASSERT_NE(refusing.port, 0);
    AdminServices with = services();
    auto refusingDatabase = refusing.database;
    with.database = refusingDatabase;
    // The list follows its query through the listener, so the listener must read the refusing database too.
    with.queryListener = std::make_shared<PollingQueryListener>(*refusingDatabase, std::chrono::milliseconds(100));
    // The list stands alone here, without the store screen around it, so both of its callbacks do
    // nothing.
    ListStoreScreen list([](StoreModel) {}, [] {}, with);
    list.resize(900, 600);
    list.show();
    // A refusal counts as a reply too; otherwise this wait would run out.
    ASSERT_TRUE(waitUntil([&] { return list.hasReply(); }));
    auto *message = list.findChild<QLabel *>(QStringLiteral("storeListMessage"));
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), QStringLiteral("Missing or insufficient permissions."));
    EXPECT_TRUE(message->styleSheet().contains(QStringLiteral("grey")));
}

TEST_F(StoreScreenAuthEmulatorTest, AnUnreadableStoreLosesOnlyItsOwnTileAndIsLogged)
{
    signIn();
    // Built after the signIn above so that it holds the uid now in use. The local hides the
    // fixture's mine() for the rest of this test.
    const Json mine = Json::array({uid.toStdString()});
    write(QStringLiteral("Store/s1"), storeDocument(QStringLiteral("High Street"), mine));
    // Text in the decimal field makes s2 unreadable, while s1 beside it stays valid.
    write(QStringLiteral("Store/s2"), storeDocument(QStringLiteral("Bay Road"), mine, {{"decimal", "two"}}));
    // Capturing starts before the list is created, so the warning from its first read is not
    // missed.
    LogCapture log("pos.stores");
    ListStoreScreen list([](StoreModel) {}, [] {}, services());
    list.resize(900, 600);
    list.show();
    ASSERT_TRUE(waitUntil([&] { return list.hasReply(); }));
    ASSERT_EQ(list.stores().size(), 1);
    EXPECT_EQ(list.stores().first().id, QStringLiteral("s1"));
    EXPECT_FALSE(list.findChild<QLabel *>(QStringLiteral("storeListMessage"))->isVisible());
    EXPECT_TRUE(log.all().contains(QStringLiteral("Store s2 could not be read"))) << log.all().toStdString();
}

TEST(ListStoreScreenTest, FitsAsManyTilesPerRowAsTheWidthHolds)
{
    // The cases agree with one tile per full 300 pixels and never fewer than one: 1280 / 300 is
    // 4.27 and gives 4, while 299 and 0 would give none and are raised to 1.
    const QList<QPair<int, int>> cases{{600, 2}, {900, 3}, {1280, 4}, {300, 1}, {299, 1}, {0, 1}};
    for (const auto &[width, tiles] : cases)
        EXPECT_EQ(ListStoreScreen::tilesPerRow(width), tiles) << width;
}

TEST_F(StoreScreenAuthEmulatorTest, AChosenStoreShowsItsHomeOnceItsDocumentArrives)
{
    write(QStringLiteral("Store/s1"), storeDocument(QStringLiteral("High Street"), mine()));
    auto screen = open(services());
    ASSERT_TRUE(waitUntil([&] { return tileOf(screen.get(), QStringLiteral("s1")) != nullptr; }));

    QTest::mouseClick(tileOf(screen.get(), QStringLiteral("s1")), Qt::LeftButton);
    // The choice is recorded within the click itself, before the store's document has been read,
    // so no wait is needed here. The assertion also guards the dereference on the next line.
    ASSERT_TRUE(screen->selectedStore());
    EXPECT_EQ(screen->selectedStore()->id, QStringLiteral("s1"));
    // A spinner until the document arrives.
    EXPECT_EQ(shownPage(*screen), QStringLiteral("storeLoadingPage"));
    ASSERT_TRUE(waitUntil([&] { return screen->home() != nullptr; }));
    EXPECT_EQ(shownPage(*screen), QStringLiteral("HomeScreen"));
    EXPECT_EQ(screen->home()->store().name, QStringLiteral("High Street"));

    // The profile box at the top of the home's sidebar opens the administrator's profile; its back arrow returns
    // to the home.
    ASSERT_TRUE(waitUntil([&] { return screen->home()->findChild<UserProfile *>("userProfile") != nullptr; }));
    QTest::mouseClick(screen->home()->findChild<UserProfile *>("userProfile"), Qt::LeftButton);
    ASSERT_NE(screen->profilePage(), nullptr);
    EXPECT_EQ(shownPage(*screen), QStringLiteral("EditProfileScreen"));
    QTest::mouseClick(find<QPushButton>(screen->profilePage(), QStringLiteral("backButton")), Qt::LeftButton);
    // Going back drops the profile page as well as switching away from it, so profilePage() is
    // null whenever the profile is closed.
    EXPECT_EQ(screen->profilePage(), nullptr);
    EXPECT_EQ(shownPage(*screen), QStringLiteral("HomeScreen"));
}

TEST_F(StoreScreenAuthEmulatorTest, AChosenStoreWithoutADocumentGoesBackToTheListSayingSo)
{
    write(QStringLiteral("Store/s1"), storeDocument(QStringLiteral("High Street"), mine()));
    auto screen = open(services());
    ASSERT_TRUE(waitUntil([&] { return tileOf(screen.get(), QStringLiteral("s1")) != nullptr; }));
    // An id is enough to choose a store, since the screen looks the document up by it. No document
    // is ever written for this one.
    StoreModel gone;
    gone.id = QStringLiteral("s-gone");
    screen->changeStore(gone);
    EXPECT_EQ(shownPage(*screen), QStringLiteral("storeLoadingPage"));
    ASSERT_TRUE(waitUntil([&] { return shownPage(*screen) == QStringLiteral("storeListPage"); }));
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("This store could not be found")});
    // The failed choice is cleared completely, with neither a selected store nor a home left
    // behind.
    EXPECT_FALSE(screen->selectedStore());
    EXPECT_EQ(screen->home(), nullptr);
    // The list still answers: the store that is there opens its home.
    QTest::mouseClick(tileOf(screen.get(), QStringLiteral("s1")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->home() != nullptr; }));
    EXPECT_EQ(screen->home()->store().id, QStringLiteral("s1"));
}

TEST_F(StoreScreenAuthEmulatorTest, AnotherStoreChosenFromTheHomeKeepsTheHomeAndFollowsTheNewStore)
{
    write(QStringLiteral("Store/s1"), storeDocument(QStringLiteral("High Street"), mine()));
    write(QStringLiteral("Store/s2"), storeDocument(QStringLiteral("Bay Road"), mine()));
    auto screen = open(services());
    ASSERT_TRUE(waitUntil([&] { return tileOf(screen.get(), QStringLiteral("s1")) != nullptr; }));
    QTest::mouseClick(tileOf(screen.get(), QStringLiteral("s1")), Qt::LeftButton);
    // Waits for the home's snapshot as well as the home itself, so the switch below starts from a
    // home that already has its data.
    ASSERT_TRUE(waitUntil([&] { return screen->home() && screen->home()->hasSnapshot(); }));
    // A QPointer turns null if the home is destroyed, which lets the later wait test it safely and
    // the final comparison show that the same home was kept.
    QPointer<HomeScreen> home = screen->home();

    QPushButton *myStores = nullptr;
    // More than one button may carry this name, so the one visible within the home is picked.
    for (QPushButton *button : home->findChildren<QPushButton *>(QStringLiteral("myStoresEntry"))) {
        if (button->isVisibleTo(home))
            myStores = button;
    }
    ASSERT_NE(myStores, nullptr);
    QTest::mouseClick(myStores, Qt::LeftButton);
    // Searches under the home and not under the screen, whose own list page can hold a tile for
    // the same store.
    ASSERT_TRUE(waitUntil([&] { return tileOf(home, QStringLiteral("s2")) != nullptr; }));
    QTest::mouseClick(tileOf(home, QStringLiteral("s2")), Qt::LeftButton);
    // Back on Point of Sales at once; the new store as soon as its document arrives, in the same home.
    EXPECT_EQ(home->selectedPage(), HomeScreen::kPointOfSalesPage);
    // The selection moves to s2 at once, while the home's store() follows only when the document
    // arrives.
    EXPECT_EQ(screen->selectedStore()->id, QStringLiteral("s2"));
    EXPECT_TRUE(waitUntil([&] { return home && home->store().id == QLatin1String("s2"); }));
    EXPECT_EQ(screen->home(), home.data());
    EXPECT_EQ(shownPage(*screen), QStringLiteral("HomeScreen"));
}

TEST_F(StoreScreenAuthEmulatorTest, AUserPairedWithOneStoreOpensOnlyThatOne)
{
    write(QStringLiteral("Store/s1"), storeDocument(QStringLiteral("High Street"), mine()));
    write(QStringLiteral("Store/s2"), storeDocument(QStringLiteral("Bay Road"), mine()));
    AdminServices with = services();
    // Pairs this user with s1. The pairing does not filter the list, which still shows both
    // stores; it is applied when a tile is clicked.
    with.storeAccessAllowList = {{uid, QStringLiteral("s1")}};
    auto screen = open(with);
    ASSERT_TRUE(waitUntil([&] { return list(screen.get())->stores().size() == 2; }));

    QTest::mouseClick(tileOf(screen.get(), QStringLiteral("s2")), Qt::LeftButton);
    EXPECT_EQ(toasts.messages(),
              QStringList{QStringLiteral("Access to store inventory and stock transfer will be available soon !")});
    EXPECT_FALSE(screen->selectedStore());

    QTest::mouseClick(tileOf(screen.get(), QStringLiteral("s1")), Qt::LeftButton);
    ASSERT_TRUE(screen->selectedStore());
    EXPECT_EQ(screen->selectedStore()->id, QStringLiteral("s1"));
}

TEST_F(StoreScreenAuthEmulatorTest, TheAvatarShowsTheUsersPictureAndOpensTheProfilePage)
{
    storageServer.on(QStringLiteral("GET"), QStringLiteral("/me.png"),
                     ScriptedReply{200, pictureBytes(), "image/png", {}, {}});
    const QString picture = storageServer.baseUrl() + QStringLiteral("me.png");
    // Starts with an empty picture address, so the avatar has nothing to load at first.
    write(QStringLiteral("User/") + uid, userDocument({{"image", ""}}));
    auto screen = open(services());
    auto *avatar = find<NetworkImage>(screen.get(), QStringLiteral("profileAvatarImage"));
    // A plain white circle while the user has no picture.
    waitUntil([&] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(avatar->isVisible());

    // Changing the document while the screen is open shows that the avatar follows the user's
    // document and does not just read it once.
    runTask(database->updateDocument(QStringLiteral("User/") + uid, Json{{"image", picture.toStdString()}}));
    ASSERT_TRUE(waitUntil([&] { return avatar->state() == NetworkImage::State::loaded; }));
    EXPECT_TRUE(avatar->isVisible());
    EXPECT_EQ(avatar->address(), picture);

    QTest::mouseClick(find<QPushButton>(screen.get(), QStringLiteral("profileAvatar")), Qt::LeftButton);
    ASSERT_NE(screen->profilePage(), nullptr);
    EXPECT_EQ(shownPage(*screen), QStringLiteral("EditProfileScreen"));
    QTest::mouseClick(find<QPushButton>(screen->profilePage(), QStringLiteral("backButton")), Qt::LeftButton);
    EXPECT_EQ(screen->profilePage(), nullptr);
    // Back leads to the page the profile was opened from: the list here, the home when it was
    // opened from the sidebar.
    EXPECT_EQ(shownPage(*screen), QStringLiteral("storeListPage"));
}

TEST_F(StoreScreenAuthEmulatorTest, SignOutEndsTheCloudSessionAndExitAdminRunsItsAction)
{
    // Declared before the screen because the exit action refers to it and must not outlive it.
    int exits = 0;
    auto screen = open(services(), [&] { ++exits; });
    auto *exit = find<QPushButton>(screen.get(), QStringLiteral("exitAdminButton"));
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->text(), QStringLiteral("Exit Admin"));
    QTest::mouseClick(exit, Qt::LeftButton);
    EXPECT_EQ(exits, 1);

    // The screen is still usable after "Exit Admin", which only runs the given action and leaves
    // the user signed in until this click.
    QTest::mouseClick(find<QPushButton>(screen.get(), QStringLiteral("signOutButton")), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !auth.currentUser(); }));
}

} // namespace
} // namespace pos::test
