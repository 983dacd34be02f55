// The application's real root with its own services, pointed at the sandbox as tools/run-app points it: the sign-in
// page, after signing in with the demo account the administrator's store list with the seeded store, and that
// store's categories on its administration home.

#include "emulators/auth_emulator.h"
#include "route/app_router.h"
#include "sandbox/sandbox_fixture.h"
#include "screen/admin_area/admin_area_screen.h"
#include "screen/sign_in/authentication_screen.h"
#include "shell/app.h"
#include "support/run_task.h"
#include "support/screenshot.h"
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

class SandboxAppAuthEmulator : public SandboxTest
{
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        if (HasFatalFailure())
            return;
        // The application's own document database and listener, as tools/run-app configures them.
        setEnvironment("FIRESTORE_EMULATOR_HOST", firestoreHost.toUtf8());
        setEnvironment("POS_FIREBASE_PROJECT_ID", projectId.toUtf8());
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        palette = app->palette();
        font = app->font();
        applyAppTheme(*app);
        QGuiApplication::setQuitOnLastWindowClosed(false);
        window = std::make_unique<QMainWindow>();
        window->resize(1280, 720);
    }

    void TearDown() override
    {
        window.reset();
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        app->setStyleSheet(QString());
        app->setFont(font);
        app->setPalette(palette);
        SandboxTest::TearDown();
    }

    QWidget *currentScreen() const { return root->router()->view()->currentWidget(); }

    void shoot(const QString &name)
    {
        QTest::qWait(50);
        const QString file = saveScreenshot(window.get(), name);
        EXPECT_TRUE(!file.isEmpty() && QFileInfo::exists(file)) << name.toStdString();
    }

    void type(const char *field, const QString &text)
    {
        auto *edit = currentScreen()->findChild<QLineEdit *>(QString::fromLatin1(field));
        ASSERT_NE(edit, nullptr) << field;
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }

    std::unique_ptr<QMainWindow> window;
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
        for (QLabel *label : area->findChildren<QLabel *>()) {
            if (label->isVisible() && label->text().contains(QStringLiteral("Demo Store"), Qt::CaseInsensitive))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(waitUntil(storeShown, std::chrono::seconds(20)))
        << root->router()->location().toStdString() << " signed in: " << auth.currentUser().has_value()
        << "; toasts: " << toasts.messages().join(" | ").toStdString();
    EXPECT_EQ(root->router()->location(), QStringLiteral("/admin"));
    EXPECT_EQ(auth.currentUser()->uid, server->adminUid());
    QTest::qWait(300);
    shoot(QStringLiteral("sandbox_stores"));

    // The first store's home (the business has two), then its categories as the sandbox lists them.
    QWidget *tile = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *found : currentScreen()->findChildren<QWidget *>(QStringLiteral("storeTile")))
            if (found->isVisible() && tile == nullptr)
                tile = found;
        return tile != nullptr;
    }));
    QTest::mouseClick(tile, Qt::LeftButton);
    QPushButton *categories = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        categories = currentScreen()->findChild<QPushButton *>(QStringLiteral("categoriesEntry"));
        return categories && categories->isVisible();
    }));
    QTest::mouseClick(categories, Qt::LeftButton);
    PagedGridTable *grid = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        grid = currentScreen()->findChild<PagedGridTable *>();
        return grid && grid->isVisible() && grid->model() && grid->model()->rowCount() > 0;
    })) << "toasts: "
        << toasts.messages().join(" | ").toStdString();
    EXPECT_EQ(grid->model()->index(0, 1).data().toString().isEmpty(), false);
    QTest::qWait(300);
    shoot(QStringLiteral("sandbox_categories"));
}

} // namespace
} // namespace pos::test
