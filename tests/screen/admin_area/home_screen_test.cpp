/*
 * Runs the admin home screen against a test database, covering its sidebar, profile box, page
 * switching and store changes. A store document is written, read back as a model and given to the
 * screen, which stays on an empty page until its own snapshot of that document arrives, so the
 * tests wait for hasSnapshot() before they click. Pages from other modules are replaced by small
 * factories in a local registry, which record the store they were made for or keep the callbacks
 * they were given. Chosen stores come back through a callback, and it's up to the caller to hand
 * the new store down.
 */
#include "route/pages/business_pages.h"
#include "route/pages/buyback_purchase_reports_pages.h"
#include "route/pages/category_pages.h"
#include "route/pages/customer_pages.h"
#include "route/pages/dashboard_pages.h"
#include "route/pages/insights_pages.h"
#include "route/pages/product_batch_pages.h"
#include "route/pages/product_pages.h"
#include "route/pages/product_trends_pages.h"
#include "route/pages/reconciliation_pages.h"
#include "route/pages/reconciliation_reports_pages.h"
#include "route/pages/staff_pages.h"
#include "route/pages/store_pages.h"
#include "route/pages/supplier_pages.h"
#include "route/pages/terminal_pages.h"
#include "route/pages/transaction_logs_pages.h"
#include "screen/admin_area/home_screen.h"

#include "model/store.h"
#include "route/navigator.h"
#include "screen/admin_area/admin_screen_fixture.h"
#include "screen/admin_area/list_store_screen.h"
#include "screen/admin_area/responsive_builder.h"
#include "screen/admin_area/user_profile.h"
#include "support/run_task.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace pos::test {
namespace {

// Signs in a user and opens the home screen on a chosen store and size. Ids of stores chosen
// through the callback from open() collect in changes, so a test can check both which store was
// picked and how often.
class HomeScreenAuthEmulatorTest : public AdminScreenTest
{
protected:
    void SetUp() override
    {
        AdminScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        signIn();
    }

    // Reads the stored document back instead of building a model by hand, so the screen starts
    // with the same data that its own snapshot will bring.
    StoreModel storeFromDatabase(const QString &id)
    {
        return StoreModel::fromDocumentSnapshot(runTask(database->getDocument(QStringLiteral("Store/") + id)));
    }

    // The callback only records the chosen id and doesn't call setStore(), so a test that wants
    // the home to move to the new store has to do that itself. The callback captures the fixture,
    // which outlives the returned screen.
    std::unique_ptr<HomeScreen> open(const StoreModel &store, QSize size = QSize(1280, 720))
    {
        auto screen = std::make_unique<HomeScreen>(
            store, [this](StoreModel chosen) { changes.append(chosen.id); }, services());
        screen->resize(size);
        screen->show();
        return screen;
    }

    // What is shown now, not what waits for deletion.
    template<typename T>
    static T *shown(QWidget *root, const QString &name = {})
    {
        // An omitted name matches children of any name. isVisibleTo() judges visibility relative
        // to root, so a widget on a stack page that isn't current is passed over even though it's
        // still a child.
        for (T *widget : root->findChildren<T *>(name)) {
            if (widget->isVisibleTo(root))
                return widget;
        }
        return nullptr;
    }

    // Joins the two lines of the profile box as "name|jobdesk". While no box is shown the result
    // is an empty string, so the waits can poll it with startsWith() before the first snapshot has
    // arrived.
    static QString profileText(QWidget *root)
    {
        auto *profile = shown<UserProfile>(root);
        return profile ? profile->data().name + QLatin1Char('|') + profile->data().jobdesk : QString();
    }

    // A JSON array holding just the signed-in user's id, passed to storeDocument() for the stores
    // in these tests.
    Json mine() const { return Json::array({uid.toStdString()}); }

    QStringList changes;
};

TEST_F(HomeScreenAuthEmulatorTest, OpensOnPointOfSalesWithTheStoreInTheProfileBox)
{
    write(QStringLiteral("Store/s1"),
          storeDocument(QStringLiteral("High Street"), mine(), {{"isoCode", "IN"}, {"trn", "29ABCDE1234F1Z5"}}));
    auto screen = open(storeFromDatabase(QStringLiteral("s1")));
    // Empty until the store's document arrives.
    EXPECT_EQ(screen->findChild<QStackedWidget *>()->currentWidget()->objectName(), QStringLiteral("homeEmptyPage"));
    ASSERT_TRUE(waitUntil([&] { return screen->hasSnapshot(); }));

    // Point of Sales is the page shown without any click, and its sidebar entry is the one marked
    // as selected.
    EXPECT_EQ(screen->selectedPage(), HomeScreen::kPointOfSalesPage);
    EXPECT_TRUE(shown<QPushButton>(screen.get(), QStringLiteral("pointOfSalesEntry"))->property("selected").toBool());
    EXPECT_FALSE(shown<QPushButton>(screen.get(), QStringLiteral("myStoresEntry"))->property("selected").toBool());
    EXPECT_FALSE(shown<QPushButton>(screen.get(), QStringLiteral("signOutEntry"))->property("selected").toBool());
    EXPECT_EQ(shown<QLabel>(screen.get(), QStringLiteral("pageTitle"))->text(), QStringLiteral("Point of Sales"));
    EXPECT_NE(shown<QLabel>(screen.get(), QStringLiteral("terminalScreenPlaceholder")), nullptr);
    // The store's name comes first, then the tax line. Because isoCode is "IN" the number is
    // labelled GSTIN.
    EXPECT_EQ(profileText(screen.get()), QStringLiteral("High Street|GSTIN 29ABCDE1234F1Z5"));
    saveScreenshot(screen.get(), QStringLiteral("home_screen"));
}

// taxLine() is static and needs nothing but a store model, so this test runs without the fixture,
// a sign-in or a database.
TEST(HomeScreenTaxLineTest, NamesTheNumberGstinOnlyInIndia)
{
    // The match on "IN" is exact: lower case "in" and a missing country code both fall back to the
    // TRN label.
    const QList<QPair<QString, QString>> cases{{QStringLiteral("IN"), QStringLiteral("GSTIN 123")},
                                               {QStringLiteral("GB"), QStringLiteral("TRN 123")},
                                               {QStringLiteral("in"), QStringLiteral("TRN 123")},
                                               {QString(), QStringLiteral("TRN 123")}};
    for (const auto &[isoCode, line] : cases) {
        StoreModel store;
        store.isoCode = isoCode;
        store.trn = QStringLiteral("123");
        EXPECT_EQ(HomeScreen::taxLine(store), line) << isoCode.toStdString();
    }
}

TEST_F(HomeScreenAuthEmulatorTest, GivesTheSidebarThreeTenthsBelow600AndTwoTenthsFrom600)
{
    write(QStringLiteral("Store/s1"), storeDocument(QStringLiteral("High Street"), mine()));
    const StoreModel store = storeFromDatabase(QStringLiteral("s1"));
    // 599 and 600 sit on either side of the breakpoint, so a comparison that is off by one would
    // fail here.
    for (const auto &[width, parts] : QList<QPair<int, int>>{{599, 3}, {600, 2}, {1280, 2}}) {
        SCOPED_TRACE(width);
        auto screen = open(store, QSize(width, 720));
        ASSERT_TRUE(waitUntil([&] { return screen->hasSnapshot(); }));
        EXPECT_EQ(HomeScreen::sidebarParts(width), parts);
        QWidget *sidebar = shown<QWidget>(screen.get(), QStringLiteral("sidebar"));
        ASSERT_NE(sidebar, nullptr);
        // Widths are whole pixels while the share may not be: 599 * 3 / 10 is 179.7, 600 * 2 / 10
        // is 120 and 1280 * 2 / 10 is 256. The tolerance of 2 absorbs rounding in the layout.
        EXPECT_NEAR(sidebar->width(), width * parts / 10.0, 2.0);
    }
}

TEST_F(HomeScreenAuthEmulatorTest, FollowsARenameOfTheStoreKeepingTheSelectedPage)
{
    write(QStringLiteral("Store/s1"), storeDocument(QStringLiteral("High Street"), mine()));
    auto screen = open(storeFromDatabase(QStringLiteral("s1")));
    ASSERT_TRUE(waitUntil([&] { return screen->hasSnapshot(); }));
    // Leaves the starting page first. If the rename reset the selection to Point of Sales, that
    // would go unnoticed had the test stayed there.
    QTest::mouseClick(shown<QPushButton>(screen.get(), QStringLiteral("myStoresEntry")), Qt::LeftButton);
    ASSERT_EQ(screen->selectedPage(), HomeScreen::kMyStoresPage);
    EXPECT_EQ(shown<QLabel>(screen.get(), QStringLiteral("pageTitle"))->text(), QStringLiteral("My Stores"));
    EXPECT_TRUE(shown<QPushButton>(screen.get(), QStringLiteral("myStoresEntry"))->property("selected").toBool());

    runTask(database->updateDocument(QStringLiteral("Store/s1"), Json{{"name", "Harbour Street"}}));
    // The profile box is the visible sign that the new snapshot was handled, so the page checks
    // below run after the screen has updated and not before.
    ASSERT_TRUE(waitUntil([&] { return profileText(screen.get()).startsWith(QStringLiteral("Harbour Street")); }));
    EXPECT_EQ(screen->selectedPage(), HomeScreen::kMyStoresPage);
    EXPECT_EQ(shown<QLabel>(screen.get(), QStringLiteral("pageTitle"))->text(), QStringLiteral("My Stores"));
}

// The till reports, the categories and the products are pages of their own modules: the home shows what their factories
// make for its store.
TEST_F(HomeScreenAuthEmulatorTest, TheTillReportAndCategoryEntriesShowTheirPagesForTheHomesStore)
{
    write(QStringLiteral("Store/s1"), storeDocument(QStringLiteral("High Street"), mine()));
    // Copies the services and points the copy at a registry of its own. The registry is declared
    // before the screen and so destroyed after it, which keeps the pointer valid for as long as
    // the screen lives.
    AdminServices withReports = services();
    PageRegistry withReportsPages;
    withReports.pages = &withReportsPages;
    QStringList made;
    // Makes a factory for each kind. When the home calls it, it logs "kind:store id", such as
    // "history:s1", and returns a label carrying the kind. The labels share one object name, so
    // looking up the shown "reportPage" tells which page is current. The kind pointer may be
    // captured as it is, because string literals live as long as the program.
    auto page = [&made](const char *kind) {
        return [&made, kind](const StoreModel &store, QWidget *parent) -> QWidget * {
            made.append(QString::fromLatin1(kind) + QLatin1Char(':') + store.id);
            auto *label = new QLabel(QString::fromLatin1(kind), parent);
            label->setObjectName(QStringLiteral("reportPage"));
            return label;
        };
    };
    // The factories are registered before the screen is built, so they are in place by the time it
    // lays out its sidebar.
    withReportsPages.provide(pages::terminalHistoryScreen, page("history"));
    withReportsPages.provide(pages::terminalDiscrepancyScreen, page("discrepancies"));
    withReportsPages.provide(pages::categoryListScreen, page("categories"));
    withReportsPages.provide(pages::productListScreen, page("products"));
    withReportsPages.provide(pages::customerListScreen, page("customers"));
    withReportsPages.provide(pages::supplierListScreen, page("suppliers"));
    withReportsPages.provide(pages::reconciliationScreen, page("stock takes"));
    withReportsPages.provide(pages::reconciliationReportsScreen, page("stock take reports"));
    withReportsPages.provide(pages::staffListScreen, page("staff"));
    withReportsPages.provide(pages::transactionLogsScreen, page("transaction logs"));
    withReportsPages.provide(pages::lostStockScreen, page("lost stock"));
    withReportsPages.provide(pages::buybackReportsScreen, page("buyback reports"));
    HomeScreen screen(
        storeFromDatabase(QStringLiteral("s1")), [](StoreModel) {}, withReports);
    screen.resize(1280, 720);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.hasSnapshot(); }));

    // From here the same steps repeat for the sidebar entries: click, compare the page number,
    // find the label of the matching kind, and check that the factory was given store s1.
    QTest::mouseClick(shown<QPushButton>(&screen, QStringLiteral("terminalHistoryEntry")), Qt::LeftButton);
    EXPECT_EQ(screen.selectedPage(), HomeScreen::kTerminalHistoryPage);
    EXPECT_EQ(shown<QLabel>(&screen, QStringLiteral("pageTitle"))->text(), QStringLiteral("Terminal History"));
    EXPECT_EQ(shown<QLabel>(&screen, QStringLiteral("reportPage"))->text(), QStringLiteral("history"));
    EXPECT_TRUE(shown<QPushButton>(&screen, QStringLiteral("terminalHistoryEntry"))->property("selected").toBool());

    QTest::mouseClick(shown<QPushButton>(&screen, QStringLiteral("terminalDiscrepancyEntry")), Qt::LeftButton);
    EXPECT_EQ(screen.selectedPage(), HomeScreen::kTerminalDiscrepancyPage);
    EXPECT_EQ(shown<QLabel>(&screen, QStringLiteral("reportPage"))->text(), QStringLiteral("discrepancies"));
    // Looks through the whole log, because the history page was made before the discrepancy page
    // and is no longer the last entry.
    EXPECT_TRUE(made.contains(QStringLiteral("history:s1")));
    EXPECT_EQ(made.last(), QStringLiteral("discrepancies:s1"));

    QTest::mouseClick(shown<QPushButton>(&screen, QStringLiteral("categoriesEntry")), Qt::LeftButton);
    EXPECT_EQ(screen.selectedPage(), HomeScreen::kCategoriesPage);
    EXPECT_EQ(shown<QLabel>(&screen, QStringLiteral("reportPage"))->text(), QStringLiteral("categories"));
    EXPECT_EQ(made.last(), QStringLiteral("categories:s1"));

    QTest::mouseClick(shown<QPushButton>(&screen, QStringLiteral("productsEntry")), Qt::LeftButton);
    EXPECT_EQ(screen.selectedPage(), HomeScreen::kProductsPage);
    EXPECT_EQ(shown<QLabel>(&screen, QStringLiteral("reportPage"))->text(), QStringLiteral("products"));
    EXPECT_EQ(made.last(), QStringLiteral("products:s1"));

    QTest::mouseClick(shown<QPushButton>(&screen, QStringLiteral("customersEntry")), Qt::LeftButton);
    EXPECT_EQ(screen.selectedPage(), HomeScreen::kCustomersPage);
    EXPECT_EQ(shown<QLabel>(&screen, QStringLiteral("reportPage"))->text(), QStringLiteral("customers"));
    EXPECT_EQ(made.last(), QStringLiteral("customers:s1"));
    QTest::mouseClick(shown<QPushButton>(&screen, QStringLiteral("suppliersEntry")), Qt::LeftButton);
    EXPECT_EQ(screen.selectedPage(), HomeScreen::kSuppliersPage);
    EXPECT_EQ(shown<QLabel>(&screen, QStringLiteral("reportPage"))->text(), QStringLiteral("suppliers"));
    EXPECT_EQ(made.last(), QStringLiteral("suppliers:s1"));

    QTest::mouseClick(shown<QPushButton>(&screen, QStringLiteral("reconciliationEntry")), Qt::LeftButton);
    // The stock take pages, and further down lost stock and buyback reports, are compared with
    // plain numbers from 19 to 22, so renumbering the pages means changing these lines too.
    EXPECT_EQ(screen.selectedPage(), 19);
    EXPECT_EQ(shown<QLabel>(&screen, QStringLiteral("reportPage"))->text(), QStringLiteral("stock takes"));
    EXPECT_EQ(made.last(), QStringLiteral("stock takes:s1"));
    QTest::mouseClick(shown<QPushButton>(&screen, QStringLiteral("reconciliationReportsEntry")), Qt::LeftButton);
    EXPECT_EQ(screen.selectedPage(), 20);
    EXPECT_EQ(shown<QLabel>(&screen, QStringLiteral("reportPage"))->text(), QStringLiteral("stock take reports"));
    EXPECT_EQ(made.last(), QStringLiteral("stock take reports:s1"));

    QTest::mouseClick(shown<QPushButton>(&screen, QStringLiteral("staffEntry")), Qt::LeftButton);
    EXPECT_EQ(screen.selectedPage(), HomeScreen::kStaffPage);
    EXPECT_EQ(shown<QLabel>(&screen, QStringLiteral("reportPage"))->text(), QStringLiteral("staff"));
    EXPECT_EQ(made.last(), QStringLiteral("staff:s1"));
    QTest::mouseClick(shown<QPushButton>(&screen, QStringLiteral("transactionLogsEntry")), Qt::LeftButton);
    EXPECT_EQ(screen.selectedPage(), HomeScreen::kTransactionLogsPage);
    // A missing title would make the next line dereference null and crash the run, so it's
    // asserted first with a message of its own.
    ASSERT_NE(shown<QLabel>(&screen, QStringLiteral("pageTitle")), nullptr) << "the logs page has its title";
    EXPECT_EQ(shown<QLabel>(&screen, QStringLiteral("pageTitle"))->text(), QStringLiteral("Transaction Logs"));
    EXPECT_EQ(shown<QLabel>(&screen, QStringLiteral("reportPage"))->text(), QStringLiteral("transaction logs"));
    EXPECT_EQ(made.last(), QStringLiteral("transaction logs:s1"));
    saveScreenshot(&screen, QStringLiteral("admin_home_transaction_logs_title"));
    QTest::mouseClick(shown<QPushButton>(&screen, QStringLiteral("lostStockEntry")), Qt::LeftButton);
    EXPECT_EQ(screen.selectedPage(), 21);
    EXPECT_EQ(shown<QLabel>(&screen, QStringLiteral("pageTitle"))->text(), QStringLiteral("Lost Stock"));
    EXPECT_EQ(shown<QLabel>(&screen, QStringLiteral("reportPage"))->text(), QStringLiteral("lost stock"));
    EXPECT_EQ(made.last(), QStringLiteral("lost stock:s1"));
    QTest::mouseClick(shown<QPushButton>(&screen, QStringLiteral("buybackReportsEntry")), Qt::LeftButton);
    EXPECT_EQ(screen.selectedPage(), 22);
    EXPECT_EQ(shown<QLabel>(&screen, QStringLiteral("pageTitle"))->text(), QStringLiteral("Buyback reports"));
    EXPECT_EQ(made.last(), QStringLiteral("buyback reports:s1"));
}

// What the user set in the page (categories, a till report, the store settings) stays when the home lays itself
// out again.
class HomeScreenKeptPageAuthEmulatorTest : public HomeScreenAuthEmulatorTest,
                                           public ::testing::WithParamInterface<const char *>
{
};

// Types into a page, then changes the window width and the store's name. The page must remain the
// same widget with its text, while going to a different page must build a new one.
TEST_P(HomeScreenKeptPageAuthEmulatorTest, ThePageLastsAcrossResizesAndStoreChanges)
{
    write(QStringLiteral("Store/s1"), storeDocument(QStringLiteral("High Street"), mine()));
    AdminServices withPages = services();
    PageRegistry withPagesPages;
    withPages.pages = &withPagesPages;
    // Counts the factory calls for the three registered pages together. It staying at 1 means the
    // page was kept, even if a rebuilt one would look the same.
    int made = 0;
    auto page = [&made](const StoreModel &, QWidget *parent) -> QWidget * {
        ++made;
        auto *field = new QLineEdit(parent);
        field->setObjectName(QStringLiteral("keptPage"));
        return field;
    };
    withPagesPages.provide(pages::categoryListScreen, page);
    withPagesPages.provide(pages::terminalHistoryScreen, page);
    withPagesPages.provide(pages::storeSettingsScreen, page);
    const QString entry = QString::fromLatin1(GetParam());
    HomeScreen screen(
        storeFromDatabase(QStringLiteral("s1")), [](StoreModel) {}, withPages);
    screen.resize(1280, 720);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.hasSnapshot(); }));
    QTest::mouseClick(shown<QPushButton>(&screen, entry), Qt::LeftButton);
    // Becomes null if the home deletes the page, so a rebuild shows up below as a null pointer
    // rather than as a read of freed memory.
    QPointer<QLineEdit> search = shown<QLineEdit>(&screen, QStringLiteral("keptPage"));
    ASSERT_NE(search, nullptr);
    search->setText(QStringLiteral("Pho"));
    EXPECT_EQ(made, 1);

    // Across the wide band's edge, and after a change to the store's document made elsewhere.
    screen.resize(1000, 720);
    QApplication::processEvents();
    write(QStringLiteral("Store/s1"), storeDocument(QStringLiteral("High Street North"), mine()));
    // The screen's own copy of the store changes when the snapshot has been handled. Processing
    // events afterwards lets layout work queued by that change run before the page is examined.
    ASSERT_TRUE(waitUntil([&] { return screen.store().name == QStringLiteral("High Street North"); }));
    QApplication::processEvents();
    ASSERT_FALSE(search.isNull());
    // Compares addresses, since a newly made page would have the same object name and only the
    // identity proves that this is the old widget.
    EXPECT_EQ(shown<QLineEdit>(&screen, QStringLiteral("keptPage")), search.data());
    EXPECT_EQ(search->text(), "Pho");
    EXPECT_EQ(made, 1);

    // Another page is made afresh.
    const QString other = entry == QLatin1String("terminalHistoryEntry") ? QStringLiteral("categoriesEntry")
                                                                         : QStringLiteral("terminalHistoryEntry");
    // The other entry always differs from the one under test: terminal history is paired with
    // categories, and the remaining two with terminal history. The click therefore needs a second
    // factory call.
    QTest::mouseClick(shown<QPushButton>(&screen, other), Qt::LeftButton);
    EXPECT_EQ(made, 2);
    EXPECT_NE(shown<QLineEdit>(&screen, QStringLiteral("keptPage")), nullptr);
}

// Runs the test once for each of three sidebar entries. The values are the entries' object names
// and must belong to pages whose factories the test registers.
INSTANTIATE_TEST_SUITE_P(KeptPages, HomeScreenKeptPageAuthEmulatorTest,
                         ::testing::Values("categoriesEntry", "terminalHistoryEntry", "storeSettingsEntry"));

TEST_F(HomeScreenAuthEmulatorTest, ChoosingAStoreOnMyStoresChangesTheStoreAndReturnsToPointOfSales)
{
    write(QStringLiteral("Store/s1"), storeDocument(QStringLiteral("High Street"), mine()));
    write(QStringLiteral("Store/s2"), storeDocument(QStringLiteral("Bay Road"), mine()));
    auto screen = open(storeFromDatabase(QStringLiteral("s1")));
    ASSERT_TRUE(waitUntil([&] { return screen->hasSnapshot(); }));
    QTest::mouseClick(shown<QPushButton>(screen.get(), QStringLiteral("myStoresEntry")), Qt::LeftButton);
    auto *list = shown<ListStoreScreen>(screen.get());
    ASSERT_NE(list, nullptr);
    // The list fills from the database on its own schedule, so a search for the tile before both
    // stores have arrived could miss s2.
    ASSERT_TRUE(waitUntil([&] { return list->stores().size() == 2; }));
    QWidget *bayRoad = nullptr;
    for (QWidget *tile : list->findChildren<QWidget *>(QStringLiteral("storeTile"))) {
        // The tiles share an object name and are told apart by their storeId property. Tiles
        // hidden in the list are skipped, because a click on one wouldn't reach the screen as a
        // user's click does.
        if (tile->property("storeId").toString() == QLatin1String("s2") && tile->isVisibleTo(list))
            bayRoad = tile;
    }
    ASSERT_NE(bayRoad, nullptr);
    QTest::mouseClick(bayRoad, Qt::LeftButton);
    // Exactly one callback with the new id is expected, already delivered when the click returns,
    // as is the switch back to Point of Sales.
    EXPECT_EQ(changes, QStringList{QStringLiteral("s2")});
    EXPECT_EQ(screen->selectedPage(), HomeScreen::kPointOfSalesPage);
    EXPECT_EQ(shown<QLabel>(screen.get(), QStringLiteral("pageTitle"))->text(), QStringLiteral("Point of Sales"));

    // The stores page hands the new store down; the home then follows its document.
    screen->setStore(storeFromDatabase(QStringLiteral("s2")));
    EXPECT_TRUE(waitUntil([&] { return profileText(screen.get()).startsWith(QStringLiteral("Bay Road")); }));
}

TEST_F(HomeScreenAuthEmulatorTest, MyBusinessesShowsTheBusinessListAndAStoreChosenThereClosesTheBusinessPage)
{
    write(QStringLiteral("Store/s1"), storeDocument(QStringLiteral("High Street"), mine()));
    AdminServices withBusinesses = services();
    PageRegistry withBusinessesPages;
    withBusinesses.pages = &withBusinessesPages;
    int made = 0;
    // The two callbacks given to the list's factory are kept here, so the test can play the part
    // of a user choosing a store without a real business list.
    std::function<void(StoreModel)> givenChange;
    std::function<void()> givenAfter;
    withBusinessesPages.provide(pages::businessListScreen,
                                [&](std::function<void(StoreModel)> onStoreSelected,
                                    std::function<void()> afterStoreSelected, QWidget *parent) -> QWidget * {
                                    ++made;
                                    givenChange = std::move(onStoreSelected);
                                    givenAfter = std::move(afterStoreSelected);
                                    auto *list = new QLabel(QStringLiteral("businesses"), parent);
                                    list->setObjectName(QStringLiteral("businessList"));
                                    return list;
                                });
    // The screen sits in a navigator here, unlike in the other tests, because closing the page
    // above the home can only be checked on a real page stack.
    Navigator navigator;
    auto *screen = new HomeScreen(
        storeFromDatabase(QStringLiteral("s1")), [this](StoreModel chosen) { changes.append(chosen.id); },
        withBusinesses);
    navigator.pushPage(screen, QStringLiteral("/admin"));
    navigator.resize(1280, 720);
    navigator.show();
    ASSERT_TRUE(waitUntil([&] { return screen->hasSnapshot(); }));

    QTest::mouseClick(shown<QPushButton>(screen, QStringLiteral("myBusinessesEntry")), Qt::LeftButton);
    EXPECT_EQ(screen->selectedPage(), HomeScreen::kMyBusinessesPage);
    EXPECT_EQ(shown<QLabel>(screen, QStringLiteral("pageTitle"))->text(), QStringLiteral("My Businesses"));
    ASSERT_NE(shown<QLabel>(screen, QStringLiteral("businessList")), nullptr);
    EXPECT_EQ(made, 1);

    // A business's page over the home; a store chosen there: the home's store change, then the page closes.
    auto *businessPage = new QWidget;
    Navigator::openScreen(screen, businessPage);
    ASSERT_EQ(navigator.pages().size(), 2);
    StoreModel chosen;
    chosen.id = QStringLiteral("s2");
    // The order matters: the store change is reported first, then the second callback closes the
    // business page and returns the home to Point of Sales.
    givenChange(chosen);
    givenAfter();
    EXPECT_EQ(changes, QStringList{QStringLiteral("s2")});
    // The stack goes from two pages to one, and the next check makes sure that the page left is
    // the home and not the business page.
    EXPECT_EQ(navigator.pages().size(), 1);
    EXPECT_EQ(navigator.pages().first().widget.data(), screen);
    EXPECT_EQ(screen->selectedPage(), HomeScreen::kPointOfSalesPage);

    // Without a page over the home the action only switches the page; it never closes the home.
    QTest::mouseClick(shown<QPushButton>(screen, QStringLiteral("myBusinessesEntry")), Qt::LeftButton);
    // Calls the same action with the home as the only page. Closing the top page regardless would
    // remove the home itself and leave the stack empty.
    givenAfter();
    EXPECT_EQ(navigator.pages().size(), 1);
    EXPECT_EQ(screen->selectedPage(), HomeScreen::kPointOfSalesPage);
}

TEST_F(HomeScreenAuthEmulatorTest, HasNoMyBusinessesEntryWithoutTheBusinessList)
{
    write(QStringLiteral("Store/s1"), storeDocument(QStringLiteral("High Street"), mine()));
    auto screen = open(storeFromDatabase(QStringLiteral("s1")));
    ASSERT_TRUE(waitUntil([&] { return screen->hasSnapshot(); }));
    EXPECT_EQ(shown<QPushButton>(screen.get(), QStringLiteral("myBusinessesEntry")), nullptr);
    // The page can't be reached by number either: without its factory the request is ignored and
    // the selection stays where it was.
    screen->selectPage(HomeScreen::kMyBusinessesPage);
    EXPECT_EQ(screen->selectedPage(), HomeScreen::kPointOfSalesPage);
}

TEST_F(HomeScreenAuthEmulatorTest, StaysEmptyWhileTheStoresDocumentCannotBeRead)
{
    // Built by hand because there is no document to read. The name is filled in to show that the
    // screen doesn't present a store from the model alone while its document is absent.
    StoreModel gone;
    gone.id = QStringLiteral("missing-store");
    gone.name = QStringLiteral("Gone");
    auto screen = open(gone);
    // Waits the full 300 ms, as the condition is never true, so that a page shown by mistake would
    // have had time to appear.
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(screen->hasSnapshot());
    EXPECT_EQ(screen->findChild<QStackedWidget *>()->currentWidget()->objectName(), QStringLiteral("homeEmptyPage"));

    // Creating the document later must bring the home to life without reopening it, so an
    // unsuccessful first read may not end the screen's watch on the document.
    write(QStringLiteral("Store/missing-store"), storeDocument(QStringLiteral("Back Again"), mine()));
    EXPECT_TRUE(waitUntil([&] { return profileText(screen.get()).startsWith(QStringLiteral("Back Again")); }));
}

TEST_F(HomeScreenAuthEmulatorTest, SignOutSignsTheUserOutWithoutBeingSelected)
{
    write(QStringLiteral("Store/s1"), storeDocument(QStringLiteral("High Street"), mine()));
    auto screen = open(storeFromDatabase(QStringLiteral("s1")));
    ASSERT_TRUE(waitUntil([&] { return screen->hasSnapshot(); }));
    QTest::mouseClick(shown<QPushButton>(screen.get(), QStringLiteral("signOutEntry")), Qt::LeftButton);
    // Signing out is polled for and not expected at once. The selected page must not move, since
    // this entry performs an action and has no page of its own.
    EXPECT_TRUE(waitUntil([&] { return !auth.currentUser(); }));
    EXPECT_EQ(screen->selectedPage(), HomeScreen::kPointOfSalesPage);
}

TEST_F(HomeScreenAuthEmulatorTest, TheDashboardsCardsSwitchToTheListsTheyName)
{
    write(QStringLiteral("Store/s1"), storeDocument(QStringLiteral("High Street"), mine()));
    AdminServices withPages = services();
    PageRegistry withPagesPages;
    withPages.pages = &withPagesPages;
    // Keeps the page switching function that the home gives to the dashboard, so the test can
    // press cards that exist only as numbers here.
    std::function<void(int)> switchPage;
    // The dashboard's factory takes one more argument than those of the plain pages: a function
    // that receives a card's number.
    withPagesPages.provide(pages::dashboardScreen,
                           [&](const StoreModel &, std::function<void(int)> go, QWidget *parent) -> QWidget * {
                               switchPage = std::move(go);
                               return new QLabel(QStringLiteral("dashboard"), parent);
                           });
    withPagesPages.provide(pages::insightsScreen, [](const StoreModel &, QWidget *parent) -> QWidget * {
        return new QLabel(QStringLiteral("insights"), parent);
    });
    withPagesPages.provide(pages::productTrendsScreen, [](const StoreModel &, QWidget *parent) -> QWidget * {
        return new QLabel(QStringLiteral("trends"), parent);
    });
    // Staff gets a factory because card 7 leads there. Products, customers and suppliers have none
    // in this registry, yet their pages must still become the selected ones.
    withPagesPages.provide(pages::staffListScreen, [](const StoreModel &, QWidget *parent) -> QWidget * {
        return new QLabel(QStringLiteral("staff"), parent);
    });
    auto screen = std::make_unique<HomeScreen>(
        storeFromDatabase(QStringLiteral("s1")), [](StoreModel) {}, withPages);
    screen->resize(1280, 720);
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return screen->hasSnapshot(); }));
    // The dashboard comes last, so it is the page on show when its cards are used below.
    const QList<QPair<const char *, int>> entries{{"insightsEntry", HomeScreen::kInsightsPage},
                                                  {"productTrendsEntry", HomeScreen::kProductTrendsPage},
                                                  {"dashboardEntry", HomeScreen::kDashboardPage}};
    for (const auto &[entry, page] : entries) {
        QTest::mouseClick(shown<QPushButton>(screen.get(), QString::fromLatin1(entry)), Qt::LeftButton);
        EXPECT_EQ(screen->selectedPage(), page) << entry;
    }
    // Calling an empty std::function throws, so the test stops here if the dashboard's factory was
    // never run.
    ASSERT_TRUE(switchPage);
    // The cards name the product, customer, supplier and staff lists.
    const QList<QPair<int, int>> cards{{3, HomeScreen::kProductsPage},
                                       {5, HomeScreen::kCustomersPage},
                                       {6, HomeScreen::kSuppliersPage},
                                       {7, HomeScreen::kStaffPage}};
    // The first card already leaves the dashboard, and the kept function is then called again for
    // the rest, so it has to go on working after its page is no longer the selected one. Card 3
    // leads to products, 5 to customers, 6 to suppliers and 7 to staff.
    for (const auto &[card, page] : cards) {
        switchPage(card);
        EXPECT_EQ(screen->selectedPage(), page) << card;
    }
    // Sign-out is no page: the dashboard keeps entry 0.
    EXPECT_FALSE(shown<QPushButton>(screen.get(), QStringLiteral("signOutEntry"))->property("selected").toBool());
}

} // namespace
} // namespace pos::test
