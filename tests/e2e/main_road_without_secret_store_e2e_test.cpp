// The road of one sale on a machine whose secret store can't keep the staff token: no session bus at all, or a bus
// whose secret service has no default collection (a fresh desktop where nobody has set up a keyring). The
// administrator signs in and links the terminal, the staff member logs in with the PIN and is told once that the
// login won't be remembered, sells a cable from the scanner, closes the print dialog and logs out. Nothing of the
// token reaches a file, and the staff login is where the road ends.

#include "bloc/cart_bloc.h"
#include "bloc/terminal/terminal_auth_bloc.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "e2e/e2e_fixture.h"
#include "platform/preferences.h"
#include "route/app_router.h"
#include "sandbox_store.h"
#include "screen/payment/cart_payment_screen.h"
#include "screen/payment/payment_entry.h"
#include "screen/payment/payment_keypad.h"
#include "screen/payment/show_print_dialog.h"
#include "screen/sales/sales_home_screen.h"
#include "screen/sales/sales_product_listing_section.h"
#include "screen/terminal/authenticated_terminal_screen.h"
#include "screen/terminal/list_terminal_screen.h"
#include "screen/terminal/password_num_pad.h"
#include "screen/terminal/terminal_staff_auth_screen.h"
#include "screen/terminal/till_config_alert_dialog.h"
#include "shell/app.h"
#include "support/loopback_printer.h"
#include "widget/cart_action_buttons/cart_action_buttons.h"
#include "widget/tiles/gradient_card.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace pos::test {
namespace {

using namespace std::chrono_literals;

const QString kCable = QStringLiteral("p-usb-c-cable");

class MainRoadWithoutSecretStore : public ApplicationRoadTest
{
protected:
    // Points this process at a secret store that can't be used, before anything reaches for one.
    virtual void makeSecretStoreUnavailable() = 0;

    void SetUp() override
    {
        makeSecretStoreUnavailable();
        if (HasFatalFailure())
            return;
        ApplicationRoadTest::SetUp();
    }

    void walk();
};

void MainRoadWithoutSecretStore::walk()
{
    startApplication();
    ASSERT_FALSE(HasFatalFailure());
    // The administrator signs in (the sign-in can't be kept either) and links this computer.
    signInAsAdministrator();
    ASSERT_FALSE(HasFatalFailure());
    linkTerminal();
    ASSERT_FALSE(HasFatalFailure());

    // The staff member logs in: told once that the login won't be remembered, and then in the shell.
    TerminalStaffAuthScreen *login = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            login = shown<TerminalStaffAuthScreen>(window.get());
            return login && login->staffShown().size() == 4; // the store's three staff and its kiosk account
        },
        20s))
        << where();
    toasts.clear();
    click(shownSoon<QWidget>(shownSoon<QWidget>(login, QStringLiteral("staffCell_st-alex")),
                             QStringLiteral("staffPhoto")));
    PasswordNumPad *pad = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (pad = shown<PasswordNumPad>(login)) && pad->hasFocus(); }));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1111"));
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer"))) << where();
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains(QStringLiteral("You successfully logged in")); }))
        << where();
    EXPECT_EQ(toasts.messages().count(TerminalAuthBloc::notRememberedText()), 1) << where();
    EXPECT_FALSE(toasts.messages().contains(QStringLiteral("Failed to log in"))) << where();
    ASSERT_NE(shownSoon<AuthenticatedTerminalScreen>(window.get()), nullptr);
    shoot(window.get(), QStringLiteral("e2e_no_secret_store_shell"));

    // A walk-in sale of the cable, paid in cash: the requests carry the token kept in memory.
    GradientCard *guest = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (guest = menuTile(QStringLiteral("Guest\nCheckout"))) != nullptr; }));
    click(guest);
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer/guest"))) << where();
    SalesHomeScreen *sales = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sales = shown<SalesHomeScreen>(window.get())) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] {
        auto *page = shown<SalesProductsPage>(sales);
        return page && page->loaded();
    })) << where();
    scan(QStringLiteral("SKU1009"));
    ASSERT_TRUE(waitUntil([&] { return root->cartBloc()->currentCart(CartType::guest_sales).items.size() == 1; }))
        << where();
    click(shownSoon<CheckoutCartButton>(sales));
    CartPaymentScreen *payment = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (payment = shown<CartPaymentScreen>(window.get())) != nullptr; })) << where();
    chooseMethod(payment, QStringLiteral("Cash"));
    ASSERT_FALSE(HasFatalFailure());
    QPushButton *due = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (due = shown<QPushButton>(payment->quickAmounts())) != nullptr; }));
    click(due);
    click(shownSoon<QPushButton>(payment, QStringLiteral("addPayment")));
    ASSERT_TRUE(waitUntil([&] { return payment->entries()->tileTexts().size() == 1; })) << where();
    click(shown<QPushButton>(payment, QStringLiteral("keyPay")));
    QPointer<CustomAlertDialog> printDialog;
    ASSERT_TRUE(waitUntil([&] { return (printDialog = ShowPrintDialog::openDialog()) && printDialog->isVisible(); }))
        << where();
    EXPECT_EQ(invoicesPosted(), 1);
    click(printDialog->findChild<QPushButton *>(QStringLiteral("cancel")));
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer"))) << where();
    EXPECT_TRUE(root->cartBloc()->currentCart(CartType::guest_sales).items.isEmpty());

    // The token lived in memory only: the preferences file holds the binding and nothing else of the login.
    const QSettings kept(Preferences::defaultFileName(), QSettings::IniFormat);
    EXPECT_TRUE(kept.contains(QStringLiteral("terminal")));
    EXPECT_FALSE(kept.contains(QStringLiteral("token")));
    EXPECT_FALSE(toasts.messages().contains(QStringLiteral("Please sign in again"))) << where();

    // Log out: the backend takes it, and the staff login is shown.
    toasts.clear();
    click(shownSoon<QWidget>(window.get(), QStringLiteral("logOutButton")));
    QPointer<QWidget> alert;
    ASSERT_TRUE(waitUntil([&] {
        alert = shown<QWidget>(window.get(), QStringLiteral("logOutAlert"));
        if (!alert)
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->objectName() == QLatin1String("logOutAlert") && top->isVisible())
                    alert = top;
        return alert != nullptr;
    })) << where();
    click(alert->findChild<QPushButton *>(QStringLiteral("dialogButton1")));
    ASSERT_TRUE(settlesAt(QStringLiteral("/staff-login"))) << where();
    EXPECT_TRUE(toasts.messages().contains(QStringLiteral("You successfully logged out"))) << where();
    EXPECT_TRUE(terminalDocument().inUseBy.isEmpty());
}

// No session bus at all: the secret store can't even be reached.
class MainRoadNoBusE2EAuthEmulator : public MainRoadWithoutSecretStore
{
protected:
    void makeSecretStoreUnavailable() override
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/marvessa-test-bus");
    }
};

// A session bus with a secret service that has no default collection: a write would need a keyring made first,
// which nobody is there to do.
class MainRoadNoDefaultCollectionE2EAuthEmulator : public MainRoadWithoutSecretStore
{
protected:
    void makeSecretStoreUnavailable() override
    {
        ASSERT_TRUE(m_home.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        environment.remove(QStringLiteral("DISPLAY"));
        m_bus.setProcessEnvironment(environment);
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(m_bus.waitForStarted()) << "dbus-daemon is needed";
        ASSERT_TRUE(m_bus.waitForReadyRead(10000));
        const QByteArray address = m_bus.readLine().trimmed();
        ASSERT_FALSE(address.isEmpty());
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address));
        m_keyring.setProcessEnvironment(environment);
        m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--foreground"), QStringLiteral("--components=secrets")});
        ASSERT_TRUE(m_keyring.waitForStarted()) << "gnome-keyring-daemon is needed";
        // The service is on the bus once it has said where its control socket is.
        ASSERT_TRUE(m_keyring.waitForReadyRead(10000) || m_keyring.state() == QProcess::Running);
        QTest::qWait(300);
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    }
    void TearDown() override
    {
        MainRoadWithoutSecretStore::TearDown();
        for (QProcess *process : {&m_keyring, &m_bus}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(3000))
                    process->kill();
                process->waitForFinished(3000);
            }
        }
    }

private:
    QTemporaryDir m_home;
    QProcess m_bus;
    QProcess m_keyring;
};

TEST_F(MainRoadNoBusE2EAuthEmulator, TheStaffMemberLogsInSellsAndLogsOutWithoutASecretStore)
{
    walk();
}

TEST_F(MainRoadNoDefaultCollectionE2EAuthEmulator, TheStaffMemberLogsInSellsAndLogsOutWithoutASecretStore)
{
    walk();
}

} // namespace
} // namespace pos::test
