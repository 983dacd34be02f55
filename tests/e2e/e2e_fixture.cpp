#include "e2e/e2e_fixture.h"

#include "route/app_router.h"
#include "sandbox_store.h"
#include "screen/terminal/list_terminal_screen.h"
#include "screen/terminal/password_num_pad.h"
#include "screen/terminal/terminal_staff_auth_screen.h"
#include "screen/terminal/till_config_alert_dialog.h"
#include "shell/app.h"
#include "support/screenshot.h"
#include "widget/tiles/cart_item_tile.h"
#include "widget/tiles/gradient_card.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedWidget>

namespace pos::test {

using namespace std::chrono_literals;

void ApplicationRoadTest::SetUp()
{
    SandboxScreenRoadTest::SetUp();
    if (HasFatalFailure())
        return;
    // The terminal's printers on this test's loopback printer, which keeps each document's bytes.
    sandbox::pointPrintersAt(server->store(), printer.port());
    runTask(server->writeDocument(QStringLiteral("Terminal"), sandbox::kTerminalId));
}

QWidget *ApplicationRoadTest::currentScreen() const
{
    return root->router()->view()->currentWidget();
}

QString ApplicationRoadTest::location() const
{
    return root ? root->router()->location() : QString();
}

std::string ApplicationRoadTest::where()
{
    saveScreenshot(window.get(), QStringLiteral("e2e_failed_step"));
    return "at " + location().toStdString() + "; toasts: " + shownToasts().toStdString();
}

bool ApplicationRoadTest::settlesAt(const QString &path, std::chrono::milliseconds within)
{
    return waitUntil([&] { return location() == path; }, within);
}

CartItemTile *ApplicationRoadTest::shownLine(const QString &productId) const
{
    for (CartItemTile *tile : window->findChildren<CartItemTile *>()) {
        if (tile->isVisible() && tile->line().product && tile->line().product->id == productId)
            return tile;
    }
    return nullptr;
}

int ApplicationRoadTest::shownLines() const
{
    int count = 0;
    for (CartItemTile *tile : window->findChildren<CartItemTile *>())
        count += tile->isVisible() && tile->line().product ? 1 : 0;
    return count;
}

GradientCard *ApplicationRoadTest::menuTile(const QString &title) const
{
    for (GradientCard *card : window->findChildren<GradientCard *>()) {
        if (card->isVisible() && card->title() == title)
            return card;
    }
    return nullptr;
}

void ApplicationRoadTest::chooseMethod(QWidget *screen, const QString &name)
{
    QComboBox *methods = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        methods = shown<QComboBox>(screen, QStringLiteral("paymentOption"));
        return methods && methods->findText(name) >= 0;
    })) << name.toStdString()
        << " is not offered; " << where();
    chooseInComboBox(methods, name);
}

void ApplicationRoadTest::chooseInComboBox(QComboBox *box, const QString &text)
{
    ASSERT_NE(box, nullptr) << text.toStdString();
    ASSERT_GE(box->findText(text), 0) << text.toStdString() << " is not offered";
    click(box);
    QAbstractItemView *list = box->view();
    ASSERT_TRUE(waitUntil([&] { return list->isVisible(); })) << "the drop-down opens";
    // The list takes no release for a double-click's time after it opens, as for a person's click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QModelIndex index = list->model()->index(box->findText(text), box->modelColumn());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    ASSERT_TRUE(waitUntil([&] { return !list->isVisible(); }));
    ASSERT_EQ(box->currentText(), text);
}

QPushButton *ApplicationRoadTest::dialogButton(QWidget *dialog, const QString &name)
{
    return dialog ? dialog->findChild<QPushButton *>(name) : nullptr;
}

int ApplicationRoadTest::invoicesPosted() const
{
    return int(server->store().all(QStringLiteral("Invoice")).size());
}

ProductBatchModel ApplicationRoadTest::batchOf(const QString &productId) const
{
    for (const Json &batch : server->store().all(QStringLiteral("ProductBatch"))) {
        if (batch.value("product", std::string()) == productId.toStdString())
            return ProductBatchModel::fromJson(batch);
    }
    ADD_FAILURE() << "no batch of " << productId.toStdString();
    return ProductBatchModel();
}

void ApplicationRoadTest::startApplication()
{
    root = showRoot(window.get());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(settlesAt(QStringLiteral("/login"))) << location().toStdString();
}

void ApplicationRoadTest::signInAsAdministrator()
{
    QWidget *signIn = currentScreen();
    QLineEdit *email = shownSoon<QLineEdit>(signIn, QStringLiteral("emailField"));
    click(email);
    type(email, adminEmail);
    QLineEdit *password = shown<QLineEdit>(signIn, QStringLiteral("passwordField"));
    click(password);
    type(password, kAdminPassword);
    click(shown<QPushButton>(signIn, QStringLiteral("submitButton")));
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(currentScreen(), "storeTile") != nullptr; }, 20s)) << where();
}

void ApplicationRoadTest::linkTerminal()
{
    click(shown<QWidget>(currentScreen(), "storeTile"));
    QPushButton *pointOfSales = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (pointOfSales = shown<QPushButton>(currentScreen(), "pointOfSalesEntry")); }))
        << where();
    click(pointOfSales);
    ListTerminalScreen *terminals = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            terminals = shown<ListTerminalScreen>(currentScreen());
            return terminals && terminals->cards().size() == 1;
        },
        20s))
        << where();
    QPushButton *setUp = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (setUp = shown<QPushButton>(terminals->cards().at(0), "setupButton")); }));
    click(setUp);
    auto *setUpDialog = terminals->findChild<TillConfigAlertDialog *>();
    ASSERT_NE(setUpDialog, nullptr);
    countAndConfirm(setUpDialog, {{QStringLiteral("20"), QStringLiteral("5")}});
    ASSERT_TRUE(settlesAt(QStringLiteral("/staff-login"))) << where();
}

void ApplicationRoadTest::staffLogsIn(const QString &staffId, const QString &pin)
{
    TerminalStaffAuthScreen *login = nullptr;
    QWidget *cell = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            login = shown<TerminalStaffAuthScreen>(window.get());
            return login && (cell = shown<QWidget>(login, QStringLiteral("staffCell_") + staffId)) != nullptr;
        },
        20s))
        << where();
    click(shownSoon<QWidget>(cell, QStringLiteral("staffPhoto")));
    PasswordNumPad *pad = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (pad = shown<PasswordNumPad>(login)) && pad->hasFocus(); }));
    QTest::keyClicks(QApplication::focusWidget(), pin);
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer"))) << where();
}

void ApplicationRoadTest::openTerminalAs(const QString &staffId, const QString &pin)
{
    startApplication();
    ASSERT_FALSE(HasFatalFailure());
    signInAsAdministrator();
    ASSERT_FALSE(HasFatalFailure());
    linkTerminal();
    ASSERT_FALSE(HasFatalFailure());
    staffLogsIn(staffId, pin);
}

} // namespace pos::test
