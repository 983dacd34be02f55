// The business list, the business page with its summary and stores, and the store tiles, on the document
// database emulator with a signed-in administrator.

#include "route/pages/onboard_pages.h"
#include "screen/business/business_detail_screen.h"
#include "screen/business/business_fixture.h"
#include "screen/business/business_form_screens.h"
#include "screen/business/list_business_screen.h"
#include "screen/business/list_business_stores_screen.h"
#include "support/test_pages.h"

#include "platform/live_query.h"
#include "route/loading_widget.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/controls/collapsible_side_bar.h"
#include "widget/grid/paged_live_grid.h"
#include "widget/network_image.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace pos::test {
namespace {

// Drives the business list, the business page and a business's stores through real widgets, with
// emulator documents as the main input. A test typically seeds documents with write, opens a
// screen through showPage and polls with waitUntil, because replies come in later; it then clicks
// and looks at topScreen() or at the page's current section. Several tests write a document again
// while the screen is open, to show that it follows the live data. Two fixtures share this
// pattern: one for the business list and page, one for the stores of a fixed business.
// Expectations on the busy state have to stand before the first wait.
class BusinessListAuthEmulatorTest : public BusinessScreenTest
{
protected:
    // Every call builds a new screen, so documents that belong in the first reply, and any change
    // of the window size, must come before it.
    ListBusinessScreen *openList()
    {
        return showPage(new ListBusinessScreen(onStoreSelected, afterStoreSelected, services()));
    }

    // Whether a busy indicator shows under `root` (LoadingWidget has no meta-object of its own: findChild would take
    // any widget for one).
    static bool showsSpinner(const QWidget *root)
    {
        // The runtime cast tells a LoadingWidget from other widgets where the meta-object can't.
        // isVisible() is also false when a parent is hidden, so a spinner left on a hidden page
        // doesn't count. `root` itself is not examined, only what lies below it.
        const QList<QWidget *> children = root->findChildren<QWidget *>();
        return std::any_of(children.cbegin(), children.cend(), [](const QWidget *child) {
            return dynamic_cast<const LoadingWidget *>(child) && child->isVisible();
        });
    }

    static QStringList names(const PagedLiveGrid *grid)
    {
        QStringList shown;
        // Tile order is kept, as the tests compare order too. A tile that is not a BusinessCard
        // adds a marker instead of being skipped, so a stray tile makes the comparison fail rather
        // than go unnoticed.
        for (QWidget *tile : grid->tiles()) {
            auto *card = qobject_cast<BusinessCard *>(tile);
            shown.append(card ? card->business().name : QStringLiteral("<unreadable>"));
        }
        return shown;
    }
};

// Seven documents, three of which should show. The expected list checks filter and order together,
// since one wrong entry or one swap changes it.
TEST_F(BusinessListAuthEmulatorTest, ShowsOnlyTheUsersLiveBusinessesByName)
{
    write(QStringLiteral("Business/b1"), businessDocument(QStringLiteral("Zeta Phones")));
    write(QStringLiteral("Business/b2"), businessDocument(QStringLiteral("Alpha Mobiles")));
    // The database's string order: capitals before small letters.
    write(QStringLiteral("Business/b3"), businessDocument(QStringLiteral("beta")));
    // From here on each document breaks exactly one condition (deleted, blocked, environment,
    // administrator) and is otherwise like the ones that show. If one filter were dropped, exactly
    // one extra name would appear.
    write(QStringLiteral("Business/b4"), businessDocument(QStringLiteral("Deleted"), {{"deleted", true}}));
    write(QStringLiteral("Business/b5"), businessDocument(QStringLiteral("Blocked"), {{"blocked", true}}));
    write(QStringLiteral("Business/b6"), businessDocument(QStringLiteral("Debug"), {{"env", "debug"}}));
    write(QStringLiteral("Business/b7"), businessDocument(QStringLiteral("Other"), {{"admin", {"someone-else"}}}));
    ListBusinessScreen *list = openList();
    // Checked before any wait: the grid has to start as busy, not as empty, while no reply has
    // come.
    EXPECT_EQ(list->grid()->view(), PagedLiveGrid::View::busy);
    ASSERT_TRUE(waitUntil([&] { return list->grid()->view() == PagedLiveGrid::View::tiles; }));
    EXPECT_EQ(names(list->grid()), (QStringList{"Alpha Mobiles", "Zeta Phones", "beta"}));
    EXPECT_EQ(list->grid()->columns(), 6);
    EXPECT_TRUE(list->createButton()->isVisible());
    // The first tile stands for all of them here; its subtitle is a fixed text and does not depend
    // on the document.
    auto *card = qobject_cast<BusinessCard *>(list->grid()->tiles().first());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("businessSubtitle"))->text(), QStringLiteral("Tap to Manage"));
    saveScreenshot(list, QStringLiteral("business_list"));

    // A rename and a business that stops matching show without any action.
    write(QStringLiteral("Business/b1"), businessDocument(QStringLiteral("Omega Phones")));
    write(QStringLiteral("Business/b3"), businessDocument(QStringLiteral("beta"), {{"blocked", true}}));
    // The two writes can arrive one after the other, with "Alpha Mobiles, Omega Phones, beta" in
    // between, so the wait is for the final list and not for the first change. On failure the
    // names shown at that moment are printed.
    EXPECT_TRUE(waitUntil([&] {
        return names(list->grid()) == QStringList{"Alpha Mobiles", "Omega Phones"};
    })) << names(list->grid()).join(u',').toStdString();
}

// Sixteen businesses are one more than the first page holds, the smallest number that makes the
// grid offer a further page.
TEST_F(BusinessListAuthEmulatorTest, ShowsFifteenThenTheSixteenthWhenScrolledToTheEndInTwoColumnsWhenNarrow)
{
    // Numbers are padded to two digits so that string order equals number order. Without the
    // padding "Business 10" would sort before "Business 2", and the last name expected below would
    // be wrong.
    for (int i = 0; i < 16; ++i)
        write(QStringLiteral("Business/b%1").arg(i, 2, 10, QLatin1Char('0')),
              businessDocument(QStringLiteral("Business %1").arg(i, 2, 10, QLatin1Char('0'))));
    // Resized before the list opens, so the grid is laid out narrow from the start. The other list
    // test, which leaves the window at the fixture's size, expects six columns instead of two.
    window->resize(400, 800);
    ListBusinessScreen *list = openList();
    ASSERT_TRUE(waitUntil([&] { return list->grid()->tiles().size() == 15; }));
    EXPECT_EQ(list->grid()->columns(), 2);
    // The extra cell after the tiles has to exist while a further page is still to come.
    ASSERT_NE(list->grid()->moreCell(), nullptr);
    // A wait that is expected to run out: for 300 ms the sixteenth tile must not come by itself.
    // The short limit keeps this from costing the full default wait.
    EXPECT_FALSE(waitUntil([&] { return list->grid()->tiles().size() > 15; }, std::chrono::milliseconds(300)));
    auto *scroll = list->grid()->findChild<QScrollArea *>();
    // Moving the bar to its maximum stands in for a user scrolling to the end, and is the only
    // trigger the test gives for the next page.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] { return list->grid()->tiles().size() == 16; }));
    EXPECT_EQ(names(list->grid()).last(), QStringLiteral("Business 15"));
    // The cell may be removed or just hidden once nothing is left to load, and both are accepted.
    // The null check comes first so that isVisible() is not called on a missing cell.
    EXPECT_TRUE(
        waitUntil([&] { return list->grid()->moreCell() == nullptr || !list->grid()->moreCell()->isVisible(); }));
}

TEST_F(BusinessListAuthEmulatorTest, WithoutBusinessesShowsThePromptAndTheButtonAndBothOpenTheCreatePage)
{
    // One business exists but belongs to another administrator, so the empty view has to come from
    // the filter and not from an empty collection.
    write(QStringLiteral("Business/b1"), businessDocument(QStringLiteral("Not mine"), {{"admin", {"someone-else"}}}));
    ListBusinessScreen *list = openList();
    ASSERT_TRUE(waitUntil([&] { return list->grid()->view() == PagedLiveGrid::View::empty; }));
    auto *prompt = list->findChild<QPushButton *>(QStringLiteral("createFirstBusinessButton"));
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_EQ(prompt->text(), QStringLiteral("TAP HERE TO CREATE YOUR FIRST BUSINESS"));
    EXPECT_TRUE(list->createButton()->isVisible());
    EXPECT_EQ(list->createButton()->text(), QStringLiteral("Create Business"));

    // The prompt and the button are tried in turn, with the first create page closed in between.
    // Otherwise the second check could pass on the page that the prompt had opened.
    QTest::mouseClick(prompt, Qt::LeftButton);
    QWidget *created = topScreen();
    EXPECT_NE(qobject_cast<CreateBusinessScreen *>(created), nullptr);
    ASSERT_TRUE(Navigator::closeScreen(created));
    // Events left over from closing are handled before the top screen is compared with the list.
    QApplication::processEvents();
    EXPECT_EQ(topScreen(), list);
    QTest::mouseClick(list->createButton(), Qt::LeftButton);
    EXPECT_NE(qobject_cast<CreateBusinessScreen *>(topScreen()), nullptr);
}

TEST_F(BusinessListAuthEmulatorTest, AnUnreadableBusinessHasNoTileAndIsLoggedWhileTheOthersShow)
{
    // The capture has to exist before the screen opens, as the message is logged while the
    // documents are being read.
    LogCapture log("pos.businesses");
    write(QStringLiteral("Business/b1"), businessDocument(QStringLiteral("Alpha")));
    // `decimal` holds the text "two" instead of a number, which makes this one document
    // unreadable. Its name sorts between the other two, so a gap would show in the middle.
    write(QStringLiteral("Business/b2"), businessDocument(QStringLiteral("Beta"), {{"decimal", "two"}}));
    write(QStringLiteral("Business/b3"), businessDocument(QStringLiteral("Gamma")));
    ListBusinessScreen *list = openList();
    // The model counts documents, the grid counts tiles: three rows but two tiles. Waiting for the
    // rows makes sure that b2 has arrived before its absence is checked.
    ASSERT_TRUE(waitUntil([&] { return list->grid()->model()->rowCount() == 3; }));
    EXPECT_EQ(names(list->grid()), (QStringList{"Alpha", "Gamma"}));
    EXPECT_TRUE(log.all().contains(QStringLiteral("Business b2 could not be read"))) << log.all().toStdString();
    // No gap where the unreadable one would stand.
    const QList<QWidget *> tiles = list->grid()->tiles();
    ASSERT_EQ(tiles.size(), 2);
    // The second tile starts 8 pixels after the end of the first. Had b2 kept its cell, Gamma
    // would stand a further tile width and gap to the right.
    EXPECT_EQ(tiles[1]->x(), tiles[0]->x() + tiles[0]->width() + 8);
}

// Follows one business from tile to page to live change. The name differs between the two writes,
// so the page shows which version it took.
TEST_F(BusinessListAuthEmulatorTest, ATileOpensTheBusinessPageWhichShowsTheBusinessAsStoredNow)
{
    write(QStringLiteral("StoreType/t1"), Json{{"name", "Phones"}, {"deleted", false}});
    const QString logo = servedPicture(QStringLiteral("biz-1.png"));
    write(QStringLiteral("Business/b1"),
          businessDocument(QStringLiteral("Handsets Ltd"), {{"type", "t1"}, {"image", logo.toStdString()}}));
    ListBusinessScreen *list = openList();
    ASSERT_TRUE(waitUntil([&] { return list->grid()->tiles().size() == 1; }));
    // The document changes after the tile was built.
    write(QStringLiteral("Business/b1"),
          businessDocument(QStringLiteral("Handsets Group"), {{"type", "t1"}, {"image", logo.toStdString()}}));
    // Clicked without waiting for the list to take the new name; the tile may still hold "Handsets
    // Ltd".
    QTest::mouseClick(list->grid()->tiles().first(), Qt::LeftButton);
    auto *page = qobject_cast<BusinessDetailScreen *>(topScreen());
    ASSERT_NE(page, nullptr);
    // Right after the click the page has no data of its own and shows a spinner. It must not fill
    // itself from the business the tile was built with.
    EXPECT_FALSE(page->hasSnapshot());
    EXPECT_TRUE(showsSpinner(page));
    ASSERT_TRUE(waitUntil([&] { return page->hasSnapshot(); }));
    EXPECT_EQ(page->selectedIndex(), BusinessDetailScreen::kAbout);
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("businessPageTitle"))->text(), QStringLiteral("Handsets Group"));
    auto *about = qobject_cast<AboutBusinessScreen *>(page->section());
    ASSERT_NE(about, nullptr);
    // value() finds a row by its label, so the label texts here must match the screen's letter for
    // letter, spelling included.
    EXPECT_EQ(about->value(QStringLiteral("Name")), QStringLiteral("Handsets Group"));
    EXPECT_EQ(about->value(QStringLiteral("Email")), QStringLiteral("office@example.invalid"));
    EXPECT_EQ(about->value(QStringLiteral("TRN (Tax Registeration Number)")), QStringLiteral("IE1234567T"));
    EXPECT_EQ(about->value(QStringLiteral("Currency Name")), QStringLiteral("Euro"));
    EXPECT_EQ(about->value(QStringLiteral("Currency Code")), QStringLiteral("EUR"));
    EXPECT_EQ(about->value(QStringLiteral("Currency Symbol")), QStringLiteral("€"));
    EXPECT_EQ(about->value(QStringLiteral("Country of Operation")), QStringLiteral("Ireland"));
    // The business stores only the id "t1". The name "Phones" comes from the StoreType document,
    // which can arrive after the business itself, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return about->value(QStringLiteral("Type")) == QStringLiteral("Phones"); }));
    // The logo itself, from the loopback storage server, in place of the placeholder.
    auto *shown = about->findChild<NetworkImage *>(QStringLiteral("aboutBusinessLogo"));
    ASSERT_NE(shown, nullptr);
    // The address alone shows only what was asked for; the state checked next shows that the
    // picture was really fetched and decoded.
    EXPECT_EQ(shown->address(), logo);
    EXPECT_TRUE(waitUntil([&] { return shown->state() == NetworkImage::State::loaded; }));

    // A change to the business shows in the section that is open.
    write(QStringLiteral("Business/b1"),
          businessDocument(QStringLiteral("Handsets Group"),
                           {{"type", "t1"}, {"phone", "0800 1"}, {"image", logo.toStdString()}}));
    EXPECT_TRUE(waitUntil([&] { return about->value(QStringLiteral("Phone")) == QStringLiteral("0800 1"); }));
    // Compares pointers: the section must be updated in place. The wait above also relies on this,
    // since it keeps reading through `about` after the write.
    EXPECT_EQ(page->section(), about) << "the same section takes the new business";
    saveScreenshot(page, QStringLiteral("business_about"));
}

TEST_F(BusinessListAuthEmulatorTest, TheTypeRowWaitsForAMissingTypeAndNamesOneWithoutANameInvalid)
{
    // A type document that exists but has no name, in contrast to "missing", which has no document
    // at all at first. The two must be shown differently.
    write(QStringLiteral("StoreType/unnamed"), Json{{"deleted", false}});
    write(QStringLiteral("Business/b1"), businessDocument(QStringLiteral("Missing"), {{"type", "missing"}}));
    write(QStringLiteral("Business/b2"), businessDocument(QStringLiteral("Unnamed"), {{"type", "unnamed"}}));
    // Only the ids are set, because the page reads the rest of the business from the database.
    BusinessModel first;
    first.id = QStringLiteral("b1");
    BusinessModel second;
    second.id = QStringLiteral("b2");
    auto *missing = showPage(new BusinessDetailScreen(first, onStoreSelected, afterStoreSelected, services()));
    ASSERT_TRUE(waitUntil([&] { return missing->hasSnapshot(); }));
    auto *about = qobject_cast<AboutBusinessScreen *>(missing->section());
    ASSERT_NE(about, nullptr);
    // Another wait meant to run out: for 300 ms the row must stay at "..." and not turn into an
    // error, as the type may still come.
    EXPECT_FALSE(waitUntil([&] { return about->value(QStringLiteral("Type")) != QStringLiteral("..."); },
                           std::chrono::milliseconds(300)));
    // The type's document arrives later: the row follows it.
    write(QStringLiteral("StoreType/missing"), Json{{"name", "Repairs"}, {"deleted", false}});
    EXPECT_TRUE(waitUntil([&] { return about->value(QStringLiteral("Type")) == QStringLiteral("Repairs"); }));

    auto *unnamed = showPage(new BusinessDetailScreen(second, onStoreSelected, afterStoreSelected, services()));
    ASSERT_TRUE(waitUntil([&] { return unnamed->hasSnapshot(); }));
    auto *unnamedAbout = qobject_cast<AboutBusinessScreen *>(unnamed->section());
    ASSERT_NE(unnamedAbout, nullptr);
    EXPECT_TRUE(
        waitUntil([&] { return unnamedAbout->value(QStringLiteral("Type")) == QStringLiteral("Invalid Type"); }));
}

TEST_F(BusinessListAuthEmulatorTest, ExitClosesThePageAndAReopenedPageStartsAtAbout)
{
    write(QStringLiteral("Business/b1"), businessDocument(QStringLiteral("Handsets Ltd")));
    BusinessModel business;
    business.id = QStringLiteral("b1");
    auto *page = showPage(new BusinessDetailScreen(business, onStoreSelected, afterStoreSelected, services()));
    ASSERT_TRUE(waitUntil([&] { return page->hasSnapshot(); }));
    // The side bar's buttons are addressed by the same constants that selectedIndex() returns, so
    // a click and its result can be compared directly.
    QTest::mouseClick(page->sideBar()->button(BusinessDetailScreen::kStores), Qt::LeftButton);
    EXPECT_EQ(page->selectedIndex(), BusinessDetailScreen::kStores);
    EXPECT_NE(qobject_cast<ListBusinessStoresScreen *>(page->section()), nullptr);
    QTest::mouseClick(page->sideBar()->button(BusinessDetailScreen::kSettings), Qt::LeftButton);
    auto *settings = qobject_cast<EditBusinessScreen *>(page->section());
    ASSERT_NE(settings, nullptr);
    // The model passed in had only an id, so a filled name field shows that the form received the
    // business read from the database.
    EXPECT_EQ(settings->field(QStringLiteral("name"))->text(), QStringLiteral("Handsets Ltd"));
    // Exit is an entry in the side bar like the others, but it closes the page instead of showing
    // a section, which leaves the home screen on top.
    QTest::mouseClick(page->sideBar()->button(BusinessDetailScreen::kExit), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(topScreen(), home);

    // The same model is used again, so a start at About shows that the last section chosen is not
    // carried over to a new page.
    auto *again = showPage(new BusinessDetailScreen(business, onStoreSelected, afterStoreSelected, services()));
    ASSERT_TRUE(waitUntil([&] { return again->hasSnapshot(); }));
    EXPECT_EQ(again->selectedIndex(), BusinessDetailScreen::kAbout);
    EXPECT_NE(qobject_cast<AboutBusinessScreen *>(again->section()), nullptr);
}

TEST_F(BusinessListAuthEmulatorTest, ABusinessThatCannotBeReadShowsTheReasonInGreyAndNoSpinner)
{
    // Has to come before the page is built, so that its first read is already refused.
    refuseReads();
    BusinessModel business;
    business.id = QStringLiteral("b1");
    auto *page = showPage(new BusinessDetailScreen(business, onStoreSelected, afterStoreSelected, services()));
    auto *message = page->findChild<QLabel *>(QStringLiteral("businessPageMessage"));
    ASSERT_NE(message, nullptr);
    ASSERT_TRUE(waitUntil([&] { return message->isVisible(); }));
    EXPECT_EQ(message->text(), QStringLiteral("Missing or insufficient permissions."));
    EXPECT_TRUE(message->styleSheet().contains(QStringLiteral("grey")));
    EXPECT_FALSE(showsSpinner(page));
    // A refusal must not count as a snapshot. The page then has three states to tell apart:
    // waiting, loaded and failed.
    EXPECT_FALSE(page->hasSnapshot());
    Navigator::closeScreen(page);
    QApplication::processEvents();
}

TEST_F(BusinessListAuthEmulatorTest, ThePlaceholderPictureIsBundled)
{
    const QPixmap placeholder(QStringLiteral(":/asset/placeholder.jpg"));
    EXPECT_FALSE(placeholder.isNull());
    EXPECT_GE(placeholder.width(), 100);
}

// Fixture for the store list of one business. The model is given to the screen directly, so no
// Business document has to be written; only Store documents decide what is listed.
class BusinessStoresAuthEmulatorTest : public BusinessScreenTest
{
protected:
    void SetUp() override
    {
        BusinessScreenTest::SetUp();
        // A fatal failure or a skip in the base SetUp only leaves that function, and control comes
        // back here. The check stops this one from going on with a half-built fixture.
        if (HasFatalFailure() || IsSkipped())
            return;
        business.id = QStringLiteral("b1");
        business.name = QStringLiteral("Handsets Ltd");
    }

    // The allow list is set on this call's own services object, so it holds for the one screen
    // being opened. Left out, it is empty.
    ListBusinessStoresScreen *openStores(QList<QPair<QString, QString>> allowList = {})
    {
        BusinessServices with = services();
        with.storeAccessAllowList = std::move(allowList);
        return showPage(new ListBusinessStoresScreen(business, onStoreSelected, afterStoreSelected, with));
    }

    static QStringList storeNames(const ListBusinessStoresScreen *screen)
    {
        QStringList shown;
        for (const StoreModel &store : screen->stores())
            shown.append(store.name);
        return shown;
    }

    // Null means that no such tile is there yet, so callers can poll with it. isVisibleTo(screen)
    // passes over tiles that are explicitly hidden inside the screen without depending on whether
    // the window itself is showing.
    static StoreCard *card(ListBusinessStoresScreen *screen, const QString &storeId)
    {
        for (auto *tile : screen->findChildren<StoreCard *>()) {
            if (tile->store().id == storeId && tile->isVisibleTo(screen))
                return tile;
        }
        return nullptr;
    }

    BusinessModel business;
};

TEST_F(BusinessStoresAuthEmulatorTest, ListsOnlyTheUsersLiveStoresOfTheBusinessByName)
{
    write(QStringLiteral("Store/s1"), businessStoreDocument(QStringLiteral("Market Street"), QStringLiteral("b1")));
    write(QStringLiteral("Store/s2"), businessStoreDocument(QStringLiteral("Bay Road"), QStringLiteral("b1")));
    // s3 to s7 each miss one condition: other business, other administrator, deleted, blocked,
    // debug. Only s1 and s2 meet them all, and they are written in reverse name order.
    write(QStringLiteral("Store/s3"), businessStoreDocument(QStringLiteral("Other business"), QStringLiteral("b2")));
    write(QStringLiteral("Store/s4"),
          businessStoreDocument(QStringLiteral("Not mine"), QStringLiteral("b1"), {{"admin", {"someone-else"}}}));
    write(QStringLiteral("Store/s5"),
          businessStoreDocument(QStringLiteral("Deleted"), QStringLiteral("b1"), {{"deleted", true}}));
    write(QStringLiteral("Store/s6"),
          businessStoreDocument(QStringLiteral("Blocked"), QStringLiteral("b1"), {{"blocked", true}}));
    write(QStringLiteral("Store/s7"),
          businessStoreDocument(QStringLiteral("Debug"), QStringLiteral("b1"), {{"env", "debug"}}));
    ListBusinessStoresScreen *screen = openStores();
    // The title is checked before the reply, as it needs only the name of the business that was
    // passed in.
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("storesTitle"))->text(),
              QStringLiteral("Stores under Handsets Ltd"));
    ASSERT_TRUE(waitUntil([&] { return screen->hasReply(); }));
    EXPECT_EQ(storeNames(screen), (QStringList{"Bay Road", "Market Street"}));
    EXPECT_EQ(screen->columns(), 6);
    ASSERT_NE(card(screen, QStringLiteral("s2")), nullptr);
    // Store tiles are square at whatever width the six columns give them.
    EXPECT_EQ(card(screen, QStringLiteral("s2"))->width(), card(screen, QStringLiteral("s2"))->height());
    EXPECT_TRUE(screen->createButton()->isVisible());
    EXPECT_EQ(screen->createButton()->text(), QStringLiteral("Create Store"));
    saveScreenshot(screen, QStringLiteral("business_stores"));

    // A new store of the business shows live.
    write(QStringLiteral("Store/s8"), businessStoreDocument(QStringLiteral("Castle Way"), QStringLiteral("b1")));
    EXPECT_TRUE(waitUntil([&] { return storeNames(screen).size() == 3; }));
    // "Castle Way" has to land between the other two. A new store merely added at the end would
    // pass the count but fail here.
    EXPECT_EQ(storeNames(screen), (QStringList{"Bay Road", "Castle Way", "Market Street"}));
}

TEST_F(BusinessStoresAuthEmulatorTest, WithoutStoresShowsOnlyTheFirstStorePromptWhichOpensTheWizard)
{
    // A store of another business, so the empty state depends on the filter by business.
    write(QStringLiteral("Store/s3"), businessStoreDocument(QStringLiteral("Other business"), QStringLiteral("b2")));
    int wizards = 0;
    // Stands in for the real wizard: it counts how often it is built and names its page, so the
    // page can be recognised on top without including the wizard.
    OnboardScreenFactory wizard = [&wizards]() -> QWidget * {
        ++wizards;
        auto *page = new QLabel(QStringLiteral("wizard"));
        page->setObjectName(QStringLiteral("wizardPage"));
        return page;
    };
    providePageForTest(context, pages::onboardScreen, wizard);
    ListBusinessStoresScreen *screen = openStores();
    ASSERT_TRUE(waitUntil([&] { return screen->hasReply(); }));
    auto *prompt = screen->findChild<QPushButton *>(QStringLiteral("createFirstStoreButton"));
    ASSERT_TRUE(prompt->isVisible());
    EXPECT_EQ(prompt->text(), QStringLiteral("Tap here to create your first store under Handsets Ltd Business"));
    // Unlike the business list, which keeps its button beside the prompt, the store list shows
    // only the prompt when it is empty.
    EXPECT_FALSE(screen->createButton()->isVisible());
    QTest::mouseClick(prompt, Qt::LeftButton);
    EXPECT_EQ(wizards, 1);
    EXPECT_EQ(topScreen()->objectName(), QStringLiteral("wizardPage"));
}

TEST_F(BusinessStoresAuthEmulatorTest, ShowsTheQueryFailureInGrey)
{
    refuseReads();
    ListBusinessStoresScreen *screen = openStores();
    // hasReply() becomes true for a failed query as well, so it says that waiting is over and not
    // that stores were read.
    ASSERT_TRUE(waitUntil([&] { return screen->hasReply(); }));
    auto *error = screen->findChild<QLabel *>(QStringLiteral("storesError"));
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("Missing or insufficient permissions."));
    EXPECT_TRUE(error->styleSheet().contains(QStringLiteral("grey")));
    EXPECT_FALSE(screen->createButton()->isVisible());
    Navigator::closeScreen(screen);
    QApplication::processEvents();
}

TEST_F(BusinessStoresAuthEmulatorTest, ATileSelectsItsStoreUnlessTheAllowListPairsTheUserWithAnother)
{
    write(QStringLiteral("Store/s1"), businessStoreDocument(QStringLiteral("Market Street"), QStringLiteral("b1")));
    write(QStringLiteral("Store/s2"), businessStoreDocument(QStringLiteral("Bay Road"), QStringLiteral("b1")));
    const QString denied = QStringLiteral("Access to store inventory and stock transfer will be available soon !");
    // One row of the table. An empty expected list means that the click is refused: no callback
    // runs and the message appears instead.
    struct Case
    {
        const char *name;
        QList<QPair<QString, QString>> allowList;
        QStringList afterS1;
        QStringList afterS2;
    };
    // Together the cases pin the rule that the list limits only the users it names. With the user
    // paired with s2, a click on s1 gives no calls; with only "someone-else" paired, s1 still
    // gives "store:s1" and then "after".
    const QList<Case> cases{
        {"empty list: every tile selects", {}, {"store:s1", "after"}, {"store:s2", "after"}},
        {"paired with s2: only s2 selects", {{uid, QStringLiteral("s2")}}, {}, {"store:s2", "after"}},
        {"another user paired: every tile selects",
         {{QStringLiteral("someone-else"), QStringLiteral("s2")}},
         {"store:s1", "after"},
         {"store:s2", "after"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListBusinessStoresScreen *screen = openStores(c.allowList);
        ASSERT_TRUE(waitUntil([&] { return card(screen, QStringLiteral("s2")) != nullptr; }));
        // Cleared before each click, as both records belong to the fixture and would otherwise
        // still hold the previous click or case.
        calls.clear();
        toasts.clear();
        QTest::mouseClick(card(screen, QStringLiteral("s1")), Qt::LeftButton);
        EXPECT_EQ(calls, c.afterS1);
        // Compares two truths: the message must appear exactly when no call is expected. In the
        // second case both sides are true for s1, in the other cases both are false.
        EXPECT_EQ(toasts.messages().contains(denied), c.afterS1.isEmpty());
        calls.clear();
        toasts.clear();
        QTest::mouseClick(card(screen, QStringLiteral("s2")), Qt::LeftButton);
        EXPECT_EQ(calls, c.afterS2);
        EXPECT_FALSE(toasts.messages().contains(denied));
        // Closed before the next round, since each case opens its own screen with its own allow
        // list.
        Navigator::closeScreen(screen);
        QApplication::processEvents();
    }
}

} // namespace
} // namespace pos::test
