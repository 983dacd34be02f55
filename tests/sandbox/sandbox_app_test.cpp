// The application's real root with its own services, pointed at the sandbox as tools/run-app points it: the sign-in
// page, after signing in with the demo account the administrator's store list with the seeded store, and that
// store's categories on its administration home.

#include "emulators/auth_emulator.h"
#include "model/business.h"
#include "route/app_router.h"
#include "sandbox/sandbox_fixture.h"
#include "screen/admin_area/admin_area_screen.h"
#include "screen/business/list_business_screen.h"
#include "screen/sign_in/authentication_screen.h"
#include "shell/app.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "util/api/business_api.h"
#include "widget/app_theme.h"
#include "widget/grid/paged_grid_view.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace pos::test {
namespace {

// Puts the application's root in a real window for each test. Palette, font and style sheet belong
// to the QApplication, which outlives the fixture, so SetUp saves the first two and TearDown
// undoes all three. A test must set root through showRoot before it uses currentScreen or type,
// because both go through that pointer.
class SandboxAppAuthEmulator : public SandboxTest
{
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before the rest relies on the emulator host and project id.
        if (HasFatalFailure())
            return;
        // The application's own document database and listener, as tools/run-app configures them.
        setEnvironment("FIRESTORE_EMULATOR_HOST", firestoreHost.toUtf8());
        setEnvironment("POS_FIREBASE_PROJECT_ID", projectId.toUtf8());
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        // Saved before applyAppTheme runs; saved after it, TearDown would put the theme back
        // instead of removing it.
        palette = app->palette();
        font = app->font();
        applyAppTheme(*app);
        // Closing a test's only window would otherwise ask the shared QApplication to quit while
        // later tests still need it.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        window = std::make_unique<QMainWindow>();
        window->resize(1280, 720);
    }

    void TearDown() override
    {
        // The window goes while the sandbox is still up, and the base fixture is torn down last,
        // the reverse of SetUp. TearDown also runs after a SetUp that failed early, when window is
        // still null and reset does nothing.
        window.reset();
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        app->setStyleSheet(QString());
        app->setFont(font);
        app->setPalette(palette);
        SandboxTest::TearDown();
    }

    // The current widget changes with navigation, so the waits call this again on each try instead
    // of holding on to one screen.
    QWidget *currentScreen() const { return root->router()->view()->currentWidget(); }

    void shoot(const QString &name)
    {
        // Runs the event loop briefly so that pending layout and paint events are handled before
        // the picture is taken.
        QTest::qWait(50);
        const QString file = saveScreenshot(window.get(), name);
        EXPECT_TRUE(!file.isEmpty() && QFileInfo::exists(file)) << name.toStdString();
    }

    // Sends key events rather than setting the text, so the field reacts as it does to a user. A
    // field that isn't found ends only this helper with a fatal failure; the caller carries on
    // unless it checks.
    void type(const char *field, const QString &text)
    {
        auto *edit = currentScreen()->findChild<QLineEdit *>(QString::fromLatin1(field));
        ASSERT_NE(edit, nullptr) << field;
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }

    // Signs the demo administrator in through the sign-in page and waits for the store list.
    void signInThroughThePage()
    {
        root = showRoot(window.get());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Navigation waits until the session has finished loading, so the router decides on a
        // settled signed-in state.
        ASSERT_TRUE(waitUntil([&] { return !root->session().loading(); }));
        // Nobody is signed in yet, so asking for the administration brings up the sign-in page
        // instead.
        root->router()->go(QStringLiteral("/admin"));
        ASSERT_TRUE(waitUntil([&] { return qobject_cast<AuthenticationScreen *>(currentScreen()) != nullptr; }));
        type("emailField", adminEmail);
        type("passwordField", kAdminPassword);
        auto *submit = currentScreen()->findChild<QPushButton *>(QStringLiteral("submitButton"));
        ASSERT_NE(submit, nullptr);
        QTest::mouseClick(submit, Qt::LeftButton);
        ASSERT_TRUE(waitUntil(
            [&] {
                // The cast gives null while another screen is current, and the page is compared
                // too because the administration area has more than one.
                auto *area = qobject_cast<AdminAreaScreen *>(currentScreen());
                return area && area->page() == AdminAreaScreen::Page::stores;
            },
            std::chrono::seconds(20)));
    }

    std::unique_ptr<QMainWindow> window;
    // Null until a test assigns it from showRoot; the fixture never deletes it.
    App *root = nullptr;
    QPalette palette;
    QFont font;
};

TEST_F(SandboxAppAuthEmulator, TheDemoAdministratorSignsInSeesTheSeededStoreAndListsItsCategories)
{
    root = showRoot(window.get());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(waitUntil([&] { return !root->session().loading(); }));
    root->router()->go(QStringLiteral("/admin"));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<AuthenticationScreen *>(currentScreen()) != nullptr; }));
    // The route asked for was /admin, so this shows that the router sent a signed-out user
    // elsewhere.
    EXPECT_EQ(root->router()->location(), QStringLiteral("/login"));
    shoot(QStringLiteral("sandbox_sign_in"));

    type("emailField", adminEmail);
    type("passwordField", kAdminPassword);
    auto *submit = currentScreen()->findChild<QPushButton *>(QStringLiteral("submitButton"));
    ASSERT_NE(submit, nullptr);
    QTest::mouseClick(submit, Qt::LeftButton);

    // The sandbox answers the sign-in registration; the profile it keeps is complete, so the stores page follows,
    // listing the seeded store from the document database.
    auto storeShown = [&] {
        auto *area = qobject_cast<AdminAreaScreen *>(currentScreen());
        if (!area || area->page() != AdminAreaScreen::Page::stores)
            return false;
        // Only visible labels count, as a label can exist in the widget tree without being on
        // show. The name is compared without regard to case.
        for (QLabel *label : area->findChildren<QLabel *>()) {
            if (label->isVisible() && label->text().contains(QStringLiteral("Demo Store"), Qt::CaseInsensitive))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(waitUntil(storeShown, std::chrono::seconds(20)))
        << root->router()->location().toStdString() << " signed in: " << auth.currentUser().has_value()
        << "; toasts: " << toasts.messages().join(" | ").toStdString();
    // After signing in, the router is back at the route first asked for, not left on /login.
    EXPECT_EQ(root->router()->location(), QStringLiteral("/admin"));
    EXPECT_EQ(auth.currentUser()->uid, server->adminUid());
    QTest::qWait(300);
    shoot(QStringLiteral("sandbox_stores"));

    // The first store's home (the business has two), then its categories as the sandbox lists them.
    QWidget *tile = nullptr;
    // The null check keeps the first visible tile of a pass; without it the last one would win.
    // Both stores have a tile with this object name.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *found : currentScreen()->findChildren<QWidget *>(QStringLiteral("storeTile")))
            if (found->isVisible() && tile == nullptr)
                tile = found;
        return tile != nullptr;
    }));
    QTest::mouseClick(tile, Qt::LeftButton);
    QPushButton *categories = nullptr;
    // The button is looked up afresh on each try, because the click on the tile still has to bring
    // up the screen that holds it.
    ASSERT_TRUE(waitUntil([&] {
        categories = currentScreen()->findChild<QPushButton *>(QStringLiteral("categoriesEntry"));
        return categories && categories->isVisible();
    }));
    QTest::mouseClick(categories, Qt::LeftButton);
    PagedGridTable *grid = nullptr;
    // Waits for rows and not just for the grid, which can be visible before its data has arrived.
    // The order of the checks keeps a missing grid or model from being dereferenced.
    ASSERT_TRUE(waitUntil([&] {
        grid = currentScreen()->findChild<PagedGridTable *>();
        return grid && grid->isVisible() && grid->model() && grid->model()->rowCount() > 0;
    })) << "toasts: "
        << toasts.messages().join(" | ").toStdString();
    EXPECT_EQ(grid->model()->index(0, 1).data().toString().isEmpty(), false);
    QTest::qWait(300);
    shoot(QStringLiteral("sandbox_categories"));
}

// My Businesses lists the seed's business, and a business made as the create form makes it (naming no
// administrator: the creator becomes it) is listed beside it.
TEST_F(SandboxAppAuthEmulator, MyBusinessesListsTheSeedsBusinessAndANewOne)
{
    // The helper's assertions return only from the helper, so the next line stops the test if
    // signing in failed.
    signInThroughThePage();
    ASSERT_FALSE(HasFatalFailure());
    BusinessModel made;
    made.name = QStringLiteral("Harbour Repairs");
    made.email = QStringLiteral("hello@harbour.example.com");
    made.phone = QStringLiteral("01000 000200");
    made.address = QStringLiteral("2 Quay Street");
    made.type = QStringLiteral("Retail");
    made.createdBy = auth.currentUser()->uid;
    made.decimal = 2;
    made.createdOn = 1;
    made.serverTimestamp = 1;
    made.barcodeSuffix = QStringLiteral("SKU");
    const ApiResponse created = runTask(api::postBusiness(made));
    ASSERT_EQ(created.status, ApiResponseStatus::success) << created.message.toStdString();

    // The list's own query, as the screen asks the document database.
    QStringList listed;
    // Running the query apart from the screen tells a business that was stored wrongly from one
    // that is merely not drawn.
    for (const DocumentSnapshot &document :
         runTask(database->runQuery(ListBusinessScreen::businessQuery(server->adminUid()))))
        listed.append(BusinessModel::fromDocumentSnapshot(document).name);
    EXPECT_EQ(listed.size(), 2) << listed.join(QLatin1String(", ")).toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("Harbour Repairs")));

    // And on the screen: the first store's home, then My Businesses.
    QWidget *tile = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *found : currentScreen()->findChildren<QWidget *>(QStringLiteral("storeTile")))
            if (found->isVisible() && tile == nullptr)
                tile = found;
        return tile != nullptr;
    }));
    QTest::mouseClick(tile, Qt::LeftButton);
    QPushButton *businesses = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        businesses = currentScreen()->findChild<QPushButton *>(QStringLiteral("myBusinessesEntry"));
        return businesses && businesses->isVisible();
    }));
    QTest::mouseClick(businesses, Qt::LeftButton);
    // Counts cards in the whole window, visible ones only. The wait below needs exactly two, so a
    // duplicate card fails it just as a missing one does.
    const auto cards = [&] {
        int shown = 0;
        for (QWidget *card : window->findChildren<QWidget *>(QStringLiteral("businessCard")))
            shown += card->isVisible() ? 1 : 0;
        return shown;
    };
    ASSERT_TRUE(waitUntil([&] { return cards() == 2; }, std::chrono::seconds(20)))
        << cards() << " cards; toasts: " << toasts.messages().join(" | ").toStdString();
    QTest::qWait(500);
    shoot(QStringLiteral("sandbox_my_businesses"));
}

} // namespace
} // namespace pos::test
