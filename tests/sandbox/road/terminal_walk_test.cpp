// The terminal's screens walked as staff use them, against the sandbox (as tools/run-app runs it), with the
// terminal module's routes over the real session: the administrator sets the terminal up from its card, a staff
// member logs in on the PIN pad (a wrong PIN first), the terminal times out and is unlocked, the till is closed and
// opened again with a count, and the member logs out. Each step goes through the sandbox's answers and the
// terminal's document.
//
// The staff token lives in the secret store, so this runs with the "secrets" tests.

#include "model/store.h"
#include "model/terminal.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "sandbox/road/road_fixture.h"
#include "sandbox_seed.h"
#include "screen/terminal/authenticated_terminal_screen.h"
#include "screen/terminal/list_terminal_screen.h"
#include "screen/terminal/password_num_pad.h"
#include "screen/terminal/terminal_routes.h"
#include "screen/terminal/terminal_screen_fixture.h"
#include "screen/terminal/terminal_staff_auth_screen.h"
#include "screen/terminal/terminal_timeout_screen.h"
#include "screen/terminal/till_config_alert_dialog.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "model/json.h"

namespace pos::test {
namespace {

using namespace std::chrono_literals;

class TerminalWalkAuthEmulator : public SandboxScreenRoadTest
{
protected:
    void TearDown() override
    {
        root.reset();
        SandboxScreenRoadTest::TearDown();
    }

    bool settlesAt(const QString &location, std::chrono::milliseconds within = 20s)
    {
        return waitUntil([&] { return root->router()->location() == location; }, within);
    }

    std::unique_ptr<terminal::TerminalRoot> root;
};

TEST_F(TerminalWalkAuthEmulator, SetUpPinLoginTimeOutAndTheTillThroughTheScreens)
{
    // The session as the application makes it: its binding and the staff token in this machine's preferences.
    AuthenticationServices services;
    services.auth = &auth;
    services.database = database;
    services.listener = std::make_shared<PollingDocumentListener>(*database);
    root = std::make_unique<terminal::TerminalRoot>(services, window.get(), *database);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(waitUntil([&] { return !root->session().loading(); }));

    // The administrator sets the terminal up from its card on the store's "Point of Sales" page.
    signInAdministrator();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(settlesAt(QStringLiteral("/admin")));
    const StoreModel store =
        StoreModel::fromDocumentSnapshot(runTask(database->getDocument(QStringLiteral("Store/") + sandbox::kStoreId)));
    auto page = std::make_unique<QWidget>();
    page->resize(1280, 720);
    QWidget *points = terminalScreenFactory(root->screenContext())(store, page.get());
    page->show();
    auto *list = points->findChild<ListTerminalScreen *>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitUntil([&] { return list->cards().size() == 1; }, 20s)) << shownToasts().toStdString();
    list->cards().at(0)->findChild<QPushButton *>(QStringLiteral("setupButton"))->click();
    QPointer<TillConfigAlertDialog> setUp = list->findChild<TillConfigAlertDialog *>();
    ASSERT_NE(setUp, nullptr);
    countAndConfirm(setUp, {{QStringLiteral("20"), QStringLiteral("5")}});
    ASSERT_TRUE(settlesAt(QStringLiteral("/staff-login"))) << shownToasts().toStdString();
    EXPECT_FALSE(auth.currentUser().has_value()) << "the administrator is signed out";
    EXPECT_TRUE(terminalDocument().setup);
    page.reset();

    // The staff grid (the store's staff, its kiosk account too), then the PIN pad of the member picked.
    TerminalStaffAuthScreen *login = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            login = window->findChild<TerminalStaffAuthScreen *>();
            return login && login->staffShown().size() == 4;
        },
        20s))
        << shownToasts().toStdString();
    shoot(window.get(), QStringLiteral("walk_staff_login_grid"));
    QWidget *alex = login->findChild<QWidget *>(QStringLiteral("staffCell_st-alex"));
    ASSERT_NE(alex, nullptr);
    QTest::mouseClick(alex->findChild<QWidget *>(QStringLiteral("staffPhoto")), Qt::LeftButton);
    auto *pad = login->findChild<PasswordNumPad *>();
    ASSERT_NE(pad, nullptr);
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(waitUntil([&] { return pad->hasFocus(); }));

    // A wrong PIN is refused with the sandbox's message and empties the circles.
    toasts.clear();
    QTest::keyClicks(pad, QStringLiteral("9999"));
    ASSERT_TRUE(
        waitUntil([&] { return toasts.messages().contains(QStringLiteral("Failed to log in. Incorrect PIN")); }, 20s))
        << shownToasts().toStdString();
    EXPECT_TRUE(waitUntil([&] { return login->findChild<PinCircles *>()->count() == 0; }));
    EXPECT_EQ(root->router()->location(), QStringLiteral("/staff-login"));

    QTest::keyClicks(pad, QStringLiteral("11"));
    shoot(window.get(), QStringLiteral("walk_staff_login_pin"));
    QTest::keyClicks(pad, QStringLiteral("11"));
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer"))) << shownToasts().toStdString();
    EXPECT_TRUE(toasts.messages().contains(QStringLiteral("You successfully logged in")));
    EXPECT_EQ(root->session().staff()->id, QStringLiteral("st-alex"));
    auto *shell = window->findChild<AuthenticatedTerminalScreen *>();
    ASSERT_NE(shell, nullptr);
    shoot(window.get(), QStringLiteral("walk_shell"));

    // The backend times the terminal out; the member's PIN unlocks it.
    runTask(database->updateDocument(QStringLiteral("Terminal/") + sandbox::kTerminalId, Json{{"timeout", true}}));
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal-timeout")));
    TerminalTimeoutScreen *timedOut = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (timedOut = window->findChild<TerminalTimeoutScreen *>()) != nullptr; }));
    auto *unlockPad = timedOut->findChild<PasswordNumPad *>();
    ASSERT_NE(unlockPad, nullptr);
    toasts.clear();
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(unlockPad->findChild<QWidget *>(QStringLiteral("numPadKey1")), Qt::LeftButton);
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer"))) << shownToasts().toStdString();
    EXPECT_TRUE(toasts.messages().contains(QStringLiteral("Terminal successfully unlocked")));

    // "Close Till" in the shell with a count: the till closes and the closed-till page shows.
    shell = window->findChild<AuthenticatedTerminalScreen *>();
    ASSERT_NE(shell, nullptr);
    shell->findChild<QPushButton *>(QStringLiteral("closeTillButton"))->click();
    QPointer<TillConfigAlertDialog> closing = shell->findChild<TillConfigAlertDialog *>();
    ASSERT_NE(closing, nullptr);
    EXPECT_EQ(closing->status(), TerminalStatus::close);
    countAndConfirm(closing,
                    {{QStringLiteral("20"), QStringLiteral("4")}, {QStringLiteral("50p"), QStringLiteral("3")}},
                    QStringLiteral("walk_till_dialog_close"));
    ASSERT_TRUE(settlesAt(QStringLiteral("/open-terminal"))) << shownToasts().toStdString();
    EXPECT_TRUE(terminalDocument().lock);

    // Opened again with a new count, the shell returns with the till holding it.
    QWidget *closed = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (closed = window->findChild<QWidget *>("terminalOpenScreen")) != nullptr; }));
    shoot(window.get(), QStringLiteral("walk_open_till"));
    closed->findChild<QPushButton *>(QStringLiteral("openTill"))->click();
    QPointer<TillConfigAlertDialog> opening = closed->findChild<TillConfigAlertDialog *>();
    ASSERT_NE(opening, nullptr);
    countAndConfirm(opening, {{QStringLiteral("10"), QStringLiteral("4")}, {QStringLiteral("1"), QStringLiteral("2")}});
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer"))) << shownToasts().toStdString();
    EXPECT_DOUBLE_EQ(terminalDocument().cashInTill, 42);
    ASSERT_TRUE(waitUntil([&] {
        auto *moveCash = window->findChild<QPushButton *>(QStringLiteral("moveCashButton"));
        return moveCash && moveCash->text().contains(QStringLiteral("42.00"));
    })) << "the shell shows the till's cash as the document holds it";

    // Logging out through the alert leads back to the staff login.
    shell = window->findChild<AuthenticatedTerminalScreen *>();
    ASSERT_NE(shell, nullptr);
    shell->findChild<QAbstractButton *>(QStringLiteral("logOutButton"))->click();
    auto *alert = shell->findChild<QWidget *>(QStringLiteral("logOutAlert"));
    ASSERT_NE(alert, nullptr);
    alert->findChild<QPushButton *>(QStringLiteral("dialogButton1"))->click();
    ASSERT_TRUE(settlesAt(QStringLiteral("/staff-login"))) << shownToasts().toStdString();
    EXPECT_TRUE(terminalDocument().inUseBy.isEmpty());
}

} // namespace
} // namespace pos::test
