// The terminal shell's frame against the document-database emulator and a loopback backend: its title bar (the
// staff member's photo and sales, the current party), the two log-out dialogs, the "Admin" entry, the menu's index
// and its two layouts, the time-out and closed-till pages, and the administration page of the terminals.

#include "terminal_screen_fixture.h"

#include "config/build_config.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/customer.h"
#include "model/model_fixture.h"
#include "model/supplier.h"
#include "provider/authentication.h"
#include "provider/user_activity.h"
#include "screen/terminal/authenticated_terminal_screen.h"
#include "screen/terminal/list_terminal_screen.h"
#include "screen/terminal/terminal_action_selectors.h"
#include "screen/terminal/terminal_routes.h"
#include "screen/terminal/till_config_alert_dialog.h"
#include "support/log_capture.h"
#include "support/recording_url_opener.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/drawer/fan_side_drawer.h"
#include "widget/network_image.h"
#include "widget/tiles/gradient_card.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/json.h"
#include <gtest/gtest.h>

#include <algorithm>

namespace pos::test::terminal {
namespace {

// The shell for st1 on t1, with a shift started just now (so the shift check sends nothing).
class TerminalShellTest : public TerminalScreenTest
{
protected:
    // Writes terminal t1 with its staff member, shows the root, and hands back the shell once it
    // is found and its inactivity timer runs. Failures are recorded with EXPECT, because gtest's
    // ASSERT macros need a void function. The result can therefore be null, and each caller checks
    // it with ASSERT_NE before using it. staffChanges overrides fields of the staff document, such
    // as the photo address.
    AuthenticatedTerminalScreen *showShell(const Json &staffChanges = Json())
    {
        // The idle tests depend on these two numbers: a restarted count reads 300, and the 22
        // hand-made ticks they use go two past the 20 set here.
        writeBoundTerminal(
            {{"shiftStartTime", QDateTime::currentMSecsSinceEpoch()}},
            {{"terminalSessionTimeoutDuration", 300}, {"terminalSessionShowInActivityDialogDuration", 20}},
            staffChanges);
        TerminalRoot &root = showBoundRoot();
        EXPECT_TRUE(settlesAt(root, QStringLiteral("/terminal/customer")));
        AuthenticatedTerminalScreen *shell = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (shell = window->findChild<AuthenticatedTerminalScreen *>()) != nullptr; }));
        if (shell) {
            // Several tests stop this timer and call timerLogic() themselves. It has to be running
            // before they get the shell, since a start that came after their stop() would mix real
            // ticks with the counted ones.
            EXPECT_TRUE(waitUntil([&] { return shell->inactivityTimer()->isActive(); }));
        }
        return shell;
    }

    static QString labelText(QWidget *in, const QString &name)
    {
        auto *label = in ? in->findChild<QLabel *>(name) : nullptr;
        return label ? label->text() : QStringLiteral("<none>");
    }

    // Builds a customer from the shared model document with only the fields the party panel tests
    // vary. The image is nulled so no picture has to be served. The id stays the one in
    // customer.json, so customers made here share it unless a test sets another.
    static CustomerModel customer(const char *accountType, double points)
    {
        Json json = loadModelJson("customer.json");
        json["name"] = "Mia Stone";
        json["image"] = nullptr;
        json["accountType"] = accountType;
        json["rewardPoints"] = points;
        return CustomerModel::fromJson(json);
    }
};

TEST_F(TerminalShellTest, TheTitleBarShowsTheStaffPhotoTheirSalesAndTheCurrentParty)
{
    QTemporaryDir cache;
    // The picture cache is one instance for the whole process. An empty directory and a cleared
    // memory make sure the photo has to come from the backend in this test and not from a picture
    // loaded earlier.
    NetworkImageCache::instance().setDiskCacheDirectory(cache.path());
    NetworkImageCache::instance().clearMemory();
    // RGB32 has no alpha channel, so the source is opaque up to its corners. A transparent corner
    // in the icon further down can only come from the cut to a circle.
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(QColor(0xe5, 0x39, 0x35));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    ScriptedReply image;
    image.body = png;
    image.contentType = "image/png";
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/photos/st1.png"), image);

    // The base address ends in a slash, so the path is added without one and still matches the
    // "/photos/st1.png" reply set up above.
    AuthenticatedTerminalScreen *shell = showShell({{"image", (apiServer.baseUrl() + "photos/st1.png").toStdString()}});
    ASSERT_NE(shell, nullptr);
    // The photo through the picture loader, in place of the empty circle. The title bar is made anew at each
    // location, so the panel is looked up each time.
    QPointer<QToolButton> staffPanel;
    // The lambda stores the panel it finds on each try, so after the wait staffPanel is the one
    // whose photo has loaded. The QPointer turns null if that title bar is replaced later.
    ASSERT_TRUE(waitUntil([&] {
        staffPanel = shell->findChild<QToolButton *>(QStringLiteral("staffPanel"));
        return staffPanel && staffPanel->property("photoLoaded").toBool();
    })) << requestsTo(QStringLiteral("/photos/st1.png")).size()
        << " picture requests";
    const QImage shown = staffPanel->icon().pixmap(36, 36).toImage();
    // Pixel (18, 18) is the middle of the 36 by 36 icon and carries the photo's colour, while (0,
    // 0) lies outside the inscribed circle and must be fully transparent.
    EXPECT_EQ(shown.pixelColor(18, 18), QColor(0xe5, 0x39, 0x35));
    EXPECT_EQ(shown.pixelColor(0, 0).alpha(), 0) << "cut to a circle";

    // The day's sales as the backend counts them; a failed request shows "-", not 0 orders worth 0.
    QPointer<QMenu> menu = staffPanel->menu();
    ASSERT_NE(menu, nullptr);
    // One answer of the sales request with the two texts the menu must show for it.
    struct Case
    {
        ScriptedReply reply;
        QString orders;
        QString total;
    };
    // The amount is written with two decimals, so 1250.5 reads "£ 1250.50". The third reply is a
    // 200 whose count is a word and whose totalPrice is missing: an answer that can't be read
    // counts as failed, just like the 500.
    const QList<Case> cases = {
        {ScriptedReply::json(200, R"({"result":{"_id":"st1","totalPrice":1250.5,"count":7}})"), "7", "£ 1250.50"},
        {ScriptedReply::json(500, R"({"result":"down"})"), "-", "-"},
        {ScriptedReply::json(200, R"({"result":{"count":"many"}})"), "-", "-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.orders.toStdString());
        // Without this, the wait for a request below would be met at once by the request of the
        // previous round, and the labels could be read before the new answer arrived.
        apiServer.clearRequests();
        apiServer.on(QStringLiteral("GET"), QStringLiteral("/staffs/status/st1"), c.reply);
        // Both are QPointers, and a title bar made anew would take the button and its menu with
        // it. The check ends the test cleanly instead of calling into a deleted widget.
        ASSERT_TRUE(menu && staffPanel);
        // popup() returns at once, unlike exec(), so the test can go on to wait for the request
        // that opening the menu sends.
        menu->popup(staffPanel->mapToGlobal(QPoint(0, staffPanel->height())));
        ASSERT_TRUE(waitUntil([&] { return !requestsTo(QStringLiteral("/staffs/status/st1")).isEmpty(); }));
        // "..." stands in the label while the answer is awaited, so its disappearance marks the
        // end of the request for good and bad replies alike. Waiting for the expected text instead
        // would hide which wrong text was shown.
        EXPECT_TRUE(waitUntil([&] { return labelText(menu, QStringLiteral("ordersCount")) != QLatin1String("..."); }));
        EXPECT_EQ(labelText(menu, QStringLiteral("ordersCount")), c.orders);
        EXPECT_EQ(labelText(menu, QStringLiteral("totalSales")), c.total);
        // Closed so that the next round opens the menu again, which is what asks the backend for
        // new figures.
        menu->close();
    }

    // Up to TABLET the photo opens the same figures, from one request.
    window->resize(900, 720);
    QPointer<QToolButton> photo;
    ASSERT_TRUE(waitUntil([&] { return (photo = shell->findChild<QToolButton *>("staffMenuButton")) != nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return photo && photo->property("photoLoaded").toBool(); }));
    // Emptied so that the count of one further down covers this opening alone. The good reply is
    // set again because the last round of the loop left the unreadable one in place.
    apiServer.clearRequests();
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/staffs/status/st1"), cases.constFirst().reply);
    QPointer<QMenu> narrowMenu = photo->menu();
    ASSERT_NE(narrowMenu, nullptr);
    const auto actionText = [&](const char *name) {
        QAction *action = narrowMenu ? narrowMenu->findChild<QAction *>(QString::fromLatin1(name)) : nullptr;
        return action ? action->text() : QStringLiteral("<none>");
    };
    narrowMenu->popup(photo->mapToGlobal(QPoint(0, photo->height())));
    EXPECT_TRUE(waitUntil([&] { return actionText("ordersAction") == QLatin1String("Orders 7"); }))
        << actionText("ordersAction").toStdString();
    EXPECT_EQ(actionText("totalSalesAction"), QStringLiteral("Total Sales £ 1250.50"));
    EXPECT_EQ(requestsTo(QStringLiteral("/staffs/status/st1")).size(), 1);
    narrowMenu->close();
    // Back to the wide window before the party checks, so that the plain height and the heights
    // with a party are all measured in the same layout.
    window->resize(1280, 720);

    // The current party, centred: a premium customer with points, a basic one without, a supplier by name only.
    // A party change moves the location, and the shell makes its title bar anew: the panel is looked up each time.
    AuthenticationProvider &session = shownRoot->session();
    // These helpers search from the shell on every call and keep no pointer, so they stay usable
    // across the party changes below, each of which replaces the title bar.
    const auto party = [&] { return shell->findChild<QWidget *>(QStringLiteral("selectedUserUi")); };
    const auto partyText = [&](const char *name) { return labelText(party(), QString::fromLatin1(name)); };
    const auto partyHas = [&](const char *name) {
        return party() && party()->findChild<QWidget *>(QString::fromLatin1(name)) != nullptr;
    };
    // Pending events are handled first so that a new or changed layout has taken its size before
    // it is measured. A missing title bar gives -1, which the ASSERT_GT below turns into a failure
    // and not into a baseline.
    const auto titleBarHeight = [&] {
        QApplication::processEvents();
        auto *bar = shell->findChild<QWidget *>(QStringLiteral("shellTitleBar"));
        return bar ? bar->height() : -1;
    };
    // The height without a party is the baseline. A party panel taller than the title bar would
    // push it up and take that space from the page below.
    const int plainHeight = titleBarHeight();
    ASSERT_GT(plainHeight, 0);
    runTask(session.setupCustomer(customer("PREMIUM", 120)));
    ASSERT_TRUE(waitUntil([&] { return partyText("partyAccessText") == "Full Access"; }));
    // The panel fits the title bar: the page below keeps its height at 720 pixels.
    EXPECT_EQ(titleBarHeight(), plainHeight);
    EXPECT_EQ(partyText("partyName"), QStringLiteral("MIA STONE")) << "names read upper-cased";
    EXPECT_TRUE(partyHas("partyPremiumIcon"));
    EXPECT_TRUE(partyHas("partyWalletIcon"));
    EXPECT_EQ(partyText("partyPoints"), QStringLiteral("120 Points"));
    QTest::qWait(400);
    EXPECT_FALSE(saveScreenshot(window.get(), QStringLiteral("terminal_shell_party")).isEmpty());

    // The name is emptied in the JSON form and read back, so the customer passes through the
    // model's own parsing as one from the backend would. An account of type BASIC must read
    // "Limited Access" with a tick, and 0 points must leave out the wallet.
    Json unnamed = customer("BASIC", 0).toJson();
    unnamed["name"] = "";
    runTask(session.setupCustomer(CustomerModel::fromJson(unnamed)));
    ASSERT_TRUE(waitUntil([&] { return partyText("partyAccessText") == "Limited Access"; }));
    EXPECT_EQ(titleBarHeight(), plainHeight) << "a customer without a name too";
    EXPECT_TRUE(partyHas("partyTickIcon"));
    EXPECT_FALSE(partyHas("partyWalletIcon")) << "no points, no wallet";
    // A customer made at the till: no one-field name, first and last names.
    CustomerModel madeHere = customer("BASIC", 0);
    // A different id makes this another customer than the unnamed one before it, as both start
    // from the same model document.
    madeHere.id = QStringLiteral("cus-made-here");
    madeHere.name.clear();
    madeHere.firstName = QStringLiteral("SAM");
    madeHere.lastName = QStringLiteral("TAYLOR");
    runTask(session.setupCustomer(madeHere));
    EXPECT_TRUE(waitUntil([&] { return partyText("partyName") == QStringLiteral("SAM TAYLOR"); }))
        << partyText("partyName").toStdString();

    Json supplier = loadModelJson("supplier.json");
    supplier["image"] = nullptr;
    runTask(session.setupSupplier(SupplierModel::fromJson(supplier)));
    // Compared without regard to case because the panel shows names upper-cased, while the
    // expected name is written here in mixed case.
    ASSERT_TRUE(waitUntil([&] { return partyText("partyName").compare("Parts Wholesale", Qt::CaseInsensitive) == 0; }));
    EXPECT_FALSE(partyHas("partyAccess"));
    runTask(session.clearUsers());
    // Clearing the party may leave the panel in place but hidden, so visibility is checked, not
    // absence. All panels are looked at because findChild() returns a single one, and an old and a
    // new title bar could exist together for a moment. An empty list doesn't pass, since none_of
    // would be true for it.
    EXPECT_TRUE(waitUntil([&] {
        const QList<QWidget *> panels = shell->findChildren<QWidget *>(QStringLiteral("selectedUserUi"));
        return !panels.isEmpty() &&
               std::none_of(panels.begin(), panels.end(), [](QWidget *w) { return w->isVisible(); });
    })) << shell->findChildren<QWidget *>(QStringLiteral("selectedUserUi")).size()
        << " panels; " << partyText("partyName").toStdString();
}

TEST_F(TerminalShellTest, TheCashInTillFollowsTheTerminalsDocumentWithoutANewLocation)
{
    AuthenticatedTerminalScreen *shell = showShell();
    ASSERT_NE(shell, nullptr);
    // Looks the button up on each call, as a kept pointer could outlive the title bar it belongs
    // to.
    const auto buttonText = [&] {
        auto *button = shell->findChild<QPushButton *>(QStringLiteral("moveCashButton"));
        return button ? button->text() : QStringLiteral("<none>");
    };
    // A sale books its cash on the backend, which writes the terminal's document; the location stays.
    change(QStringLiteral("Terminal/t1"), {{"cashInTill", 290.99}});
    EXPECT_TRUE(waitUntil([&] { return buttonText() == QStringLiteral("£ 290.99\nMove Cash"); }))
        << buttonText().toStdString();

    // Up to TABLET the figure stands in the staff menu.
    window->resize(900, 720);
    QAction *action = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (action = shell->findChild<QAction *>(QStringLiteral("moveCashAction"))); }));
    EXPECT_EQ(action->text(), QStringLiteral("£ 290.99  Move Cash"));
    change(QStringLiteral("Terminal/t1"), {{"cashInTill", 12.5}});
    EXPECT_TRUE(waitUntil([&] {
        // Searched again instead of reusing the action found above, which may be gone by the time
        // the document's change arrives. 12.5 must read "£ 12.50", the same two decimals as on the
        // wide button.
        auto *shown = shell->findChild<QAction *>(QStringLiteral("moveCashAction"));
        return shown && shown->text() == QStringLiteral("£ 12.50  Move Cash");
    }));
}

// A dialog over the shell (the post-checkout dialog, a picker) is the staff member at work: input in it restarts the
// count, as input on the shell does, and keys count as well as the mouse.
TEST_F(TerminalShellTest, InputInADialogOverTheShellRestartsTheCount)
{
    AuthenticatedTerminalScreen *shell = showShell();
    ASSERT_NE(shell, nullptr);
    UserActivityProvider &activity = shownRoot->activity();
    // A window of its own whose parent is the main window and not the shell, so events in it don't
    // travel up through the shell's widgets. The count restarts only if activity is watched more
    // widely than on the shell itself.
    QDialog dialog(window.get());
    auto *field = new QLineEdit(&dialog);
    new QVBoxLayout(&dialog);
    dialog.layout()->addWidget(field);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    // Set well below 300 so that a restart can be seen: if the input were missed, the count would
    // read 40 or less, not 300.
    activity.changeRemainingSeconds(40, false);
    // Two different positions, so at least one of them is a real movement wherever the pointer
    // stood before.
    QTest::mouseMove(dialog.windowHandle(), QPoint(5, 5));
    QTest::mouseMove(dialog.windowHandle(), QPoint(9, 7));
    EXPECT_EQ(activity.remainingSeconds(), 300);
    // Lowered again, otherwise the 300 left by the mouse would make the key check pass without the
    // key doing anything.
    activity.changeRemainingSeconds(40, false);
    QTest::keyClick(field, Qt::Key_A);
    EXPECT_EQ(activity.remainingSeconds(), 300);
    EXPECT_TRUE(shell->inactivityTimer()->isActive());

    // Ticks over a dialog nobody touches still bring the question.
    shell->inactivityTimer()->stop();
    activity.changeRemainingSeconds(300);
    // The timer is stopped and its work is called directly, so 22 ticks take no real time and no
    // tick of the timer slips in between. With the 20 set in showShell(), the dialog must be up by
    // the end.
    for (int tick = 1; tick <= 22; ++tick)
        shell->timerLogic();
    EXPECT_TRUE(shell->isInactivityDialogShown());
    // Answers the question with the button that doesn't log out, so the test ends without a logout
    // request. In the tests below dialogButton0 is the one that logs out.
    shell->inactivityDialog()->findChild<QPushButton *>(QStringLiteral("dialogButton1"))->click();
}

TEST_F(TerminalShellTest, TheInactivityLogoutClearsTheDialogAndARefusalStillEndsTheSessionHere)
{
    QPointer<AuthenticatedTerminalScreen> shell = showShell();
    ASSERT_NE(shell, nullptr);
    UserActivityProvider &activity = shownRoot->activity();
    AuthenticationProvider &session = shownRoot->session();
    // Restarts the count and ticks past the limit by hand. Each half of the test calls it to bring
    // up a new dialog, and stopping the timer first keeps real ticks out of the counted ones.
    const auto idleUntilTheDialog = [&] {
        shell->inactivityTimer()->stop();
        activity.changeRemainingSeconds(300);
        for (int tick = 1; tick <= 22; ++tick)
            shell->timerLogic();
    };

    // Accepted: the watch stays stopped until the backend releases the terminal.
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/logout/terminal/t1"),
                 ScriptedReply::json(200, R"({"result":"ok"})"));
    idleUntilTheDialog();
    ASSERT_TRUE(shell->isInactivityDialogShown());
    shell->inactivityDialog()->findChild<QPushButton *>(QStringLiteral("dialogButton0"))->click();
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains(QStringLiteral("You successfully logged out")); }));
    // The loopback backend only answers the request and writes no document, so Terminal/t1 still
    // names st1 and the shell stays. That is the gap in which a running timer could ask again, and
    // it also lets the second half go on with the same shell.
    EXPECT_FALSE(shell->inactivityTimer()->isActive());
    // The dialog may be deleted or only hidden, and either will do. The shell's own flag is
    // checked separately, because a flag left set would claim a dialog that is no longer there.
    EXPECT_TRUE(waitUntil([&] { return !shell->inactivityDialog() || !shell->inactivityDialog()->isVisible(); }));
    EXPECT_FALSE(shell->isInactivityDialogShown());

    // Refused (the backend no longer knows the token): the party goes first, the session here ends all the same
    // and says so, the staff login replaces the shell, and the document still naming the member changes nothing.
    apiServer.clearRequests();
    toasts.clear();
    // A party is chosen before the second logout so that clearing it can be seen. Without one, the
    // check that the session has no supplier would pass whatever the logout did.
    Json supplier = loadModelJson("supplier.json");
    supplier["image"] = nullptr;
    runTask(session.setupSupplier(SupplierModel::fromJson(supplier)));
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/logout/terminal/t1"),
                 ScriptedReply::json(403, R"({"result":"Please sign in again"})"));
    idleUntilTheDialog();
    ASSERT_TRUE(shell->isInactivityDialogShown());
    shell->inactivityDialog()->findChild<QPushButton *>(QStringLiteral("dialogButton0"))->click();
    ASSERT_TRUE(waitUntil([&] {
        return toasts.messages().contains(QStringLiteral("Logged out on this terminal only. Please sign in again"));
    })) << toasts.messages().join(" | ").toStdString();
    const QList<RecordedRequest> logouts = requestsTo(QStringLiteral("/logout/terminal/t1"));
    // The requests were emptied after the accepted logout, so this one belongs to the refused one.
    // It also guards the index below against an empty list.
    ASSERT_EQ(logouts.size(), 1);
    EXPECT_EQ(logouts[0].body, QByteArray(R"({"inUseBy":"st1"})"));
    EXPECT_FALSE(session.supplier()) << "the party is cleared before the logout";
    EXPECT_FALSE(session.staff().has_value());
    ASSERT_TRUE(settlesAt(*shownRoot, QStringLiteral("/staff-login")));
    // Any change to the document makes the listener read it again, and it still carries inUseBy
    // st1 with the old shift start. This is the reading that could wrongly log the member in
    // again.
    change(QStringLiteral("Terminal/t1"), {{"cashInTill", 12.5}});
    // A condition that is false throughout makes this a plain wait of 1.5 seconds. Nothing
    // announces that a login was not taken, so the listener gets time to deliver the change before
    // the checks.
    waitUntil([] { return false; }, std::chrono::milliseconds(1500));
    EXPECT_FALSE(session.staff().has_value()) << "the ended login is not taken on again";
    EXPECT_EQ(shownRoot->router()->location(), QStringLiteral("/staff-login"));
    // The next login (its token kept, then a new shift) is.
    runTask(session.storeStaffToken(QStringLiteral("staff-token-2")));
    // The shift start has to differ from that of the ended login, because it is what tells a new
    // login by the same member from the old one still standing in the document.
    change(QStringLiteral("Terminal/t1"), {{"shiftStartTime", QDateTime::currentMSecsSinceEpoch() + 1}});
    EXPECT_TRUE(waitUntil([&] { return session.staff().has_value(); }));
}

TEST_F(TerminalShellTest, TheInactivityDialogGoesWithTheShell)
{
    // Held in a QPointer because the test waits for the shell to be deleted, which a plain pointer
    // couldn't show.
    QPointer<AuthenticatedTerminalScreen> shell = showShell();
    ASSERT_NE(shell, nullptr);
    shell->inactivityTimer()->stop();
    shownRoot->activity().changeRemainingSeconds(300);
    for (int tick = 1; tick <= 22; ++tick)
        shell->timerLogic();
    QPointer<CustomAlertDialog> dialog = shell->inactivityDialog();
    ASSERT_TRUE(dialog && dialog->isVisible());
    // The terminal is released elsewhere while the dialog is up: the staff login replaces the shell.
    change(QStringLiteral("Terminal/t1"), {{"inUseBy", ""}});
    ASSERT_TRUE(waitUntil([&] { return shell.isNull(); }));
    // Checked without a wait, right after the shell has gone: the dialog must be out of sight by
    // then. Its deletion may follow a little later, which the next line allows for.
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible()) << "no dialog left over the staff login";
    EXPECT_TRUE(waitUntil([&] { return dialog.isNull(); }));
}

TEST_F(TerminalShellTest, TheLogOutAlertLogsOutClearsThePartyAndClosesEvenWhenRefused)
{
    AuthenticatedTerminalScreen *shell = showShell();
    ASSERT_NE(shell, nullptr);
    AuthenticationProvider &session = shownRoot->session();
    runTask(session.setupCustomer(customer("BASIC", 0)));
    ScriptedReply refused = ScriptedReply::json(403, R"({"result":"Not your terminal"})");
    // The delay holds the answer back for 200 ms, so the button texts and the second press below
    // are checked while the request is still open.
    refused.delay = std::chrono::milliseconds(200);
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/logout/terminal/t1"), refused);

    shell->findChild<QAbstractButton *>(QStringLiteral("logOutButton"))->click();
    // Found right after the click without a wait, so the alert has to be created within the click
    // and must not block in a modal loop of its own, which would keep the test from going on.
    QPointer<CustomAlertDialog> alert = shell->findChild<CustomAlertDialog *>(QStringLiteral("logOutAlert"));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->findChild<QLabel *>(QStringLiteral("title"))->text(),
              QStringLiteral("You are about to exit the app"));
    auto *cancel = alert->findChild<QPushButton *>(QStringLiteral("dialogButton0"));
    auto *logOut = alert->findChild<QPushButton *>(QStringLiteral("dialogButton1"));
    logOut->click();
    // While the request runs: "Logging out...", Cancel disabled, and a second press sends nothing more.
    EXPECT_EQ(logOut->text(), QStringLiteral("Logging out..."));
    EXPECT_FALSE(cancel->isEnabled());
    logOut->click();
    ASSERT_TRUE(waitUntil([&] { return alert.isNull() || !alert->isVisible(); }));
    // The button was pressed twice, the second time during the open request, yet one request may
    // reach the backend. Once the alert has closed, both presses have been dealt with, so the
    // count is final.
    EXPECT_EQ(requestsTo(QStringLiteral("/logout/terminal/t1")).size(), 1);
    EXPECT_TRUE(toasts.messages().contains(QStringLiteral("Logged out on this terminal only. Not your terminal")))
        << toasts.messages().join(" | ").toStdString();
    EXPECT_FALSE(session.customer());
    // Refused, the session here has ended anyway: nobody is left logged in who can't work.
    EXPECT_FALSE(session.staff().has_value());
    EXPECT_TRUE(settlesAt(*shownRoot, QStringLiteral("/staff-login")));
}

TEST_F(TerminalShellTest, TheAdminEntryOpensTheWebStoreSignedInOnceWithoutLoggingItsToken)
{
    // Set before the shell is made, so the address is in place whenever the shell reads it.
    setEnvironment("POS_WEB_STORE_URL", "https://store.example.test/");
    AuthenticatedTerminalScreen *shell = showShell();
    ASSERT_NE(shell, nullptr);
    // Stands in for the system's browser and records each address, so no browser window opens
    // during the test.
    RecordingUrlOpener opener;
    LogCapture log("pos.*", LogCapture::EveryLine);
    // The token holds a space, a slash and a plus so that escaping shows. In the address they must
    // become %20, %2F and %2B, as a bare plus in a query is commonly read back as a space.
    ScriptedReply token = ScriptedReply::json(200, R"({"result":"tok en/1+"})");
    token.delay = std::chrono::milliseconds(200);
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/users/custom-auth-token"), token);

    QWidget *entry = shell->menu()->entries().at(9);
    // The call runs up to its request before it returns, so the loading state can be checked while
    // the task is still held here. The second call below is run to its end first and must send
    // nothing, then the first is finished.
    auto first = shell->openAdmin();
    ASSERT_TRUE(shell->isAdminLoading());
    EXPECT_EQ(labelText(entry, QStringLiteral("drawerEntryLabel")), QStringLiteral("Please wait ..."));
    runTask(shell->openAdmin());
    runTask(std::move(first));
    EXPECT_FALSE(shell->isAdminLoading());
    EXPECT_EQ(requestsTo(QStringLiteral("/users/custom-auth-token")).size(), 1) << "a second tap while waiting";
    EXPECT_EQ(opener.opened,
              QStringList{QStringLiteral("https://store.example.test/login?customAuthToken=tok%20en%2F1%2B")});
    EXPECT_EQ(labelText(entry, QStringLiteral("drawerEntryLabel")), QStringLiteral("Admin"));
    EXPECT_FALSE(log.all().contains(QStringLiteral("tok en"))) << log.all().toStdString();

    EXPECT_TRUE(toasts.messages().contains(QStringLiteral("The back office is opening in your web browser")));

    // Without a token: the web store's home page, and a word why it asks to sign in.
    opener.opened.clear();
    toasts.clear();
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/users/custom-auth-token"),
                 ScriptedReply::json(403, R"({"result":"No access"})"));
    runTask(shell->openAdmin());
    EXPECT_EQ(opener.opened, QStringList{QStringLiteral("https://store.example.test/")});
    // The browser's own success message must not appear beside the refusal: one message in all,
    // with the backend's reason in it.
    ASSERT_EQ(toasts.messages().size(), 1);
    EXPECT_TRUE(toasts.messages().first().contains(QStringLiteral("No access")))
        << toasts.messages().first().toStdString();

    // No browser on this computer: said, with the address to use.
    opener.noBrowser = true;
    toasts.clear();
    // The 403 reply is still in place, so this run has no token and no browser either. The
    // comparison with the whole list means that only the missing browser is reported, and the
    // address given carries no token.
    runTask(shell->openAdmin());
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("No web browser could be opened for the back office. Open "
                                                            "https://store.example.test/ in a browser to reach it.")});
    EXPECT_EQ(labelText(entry, QStringLiteral("drawerEntryLabel")), QStringLiteral("Admin"));
}

TEST_F(TerminalShellTest, TheSideMenuShowsEveryEntryInA720PixelWindow)
{
    AuthenticatedTerminalScreen *shell = showShell();
    ASSERT_NE(shell, nullptr);
    // Checks that the menu shows all its entries without scrolling. The ASSERTs inside leave only
    // this lambda and not the test, so a failure for the drawer doesn't stop the check of the
    // column.
    const auto everyEntryInSight = [&](const char *form) {
        SCOPED_TRACE(form);
        QCoreApplication::processEvents();
        const QList<QWidget *> entries = shell->menu()->entries();
        ASSERT_EQ(entries.size(), 12);
        auto *scroll = shell->menu()->findChild<QWidget *>(QStringLiteral("fanSideDrawerScroll"));
        ASSERT_NE(scroll, nullptr);
        // The scroll area and the entries are both mapped to window coordinates so that their
        // rectangles can be compared. An entry must lie wholly inside both: one cut off by the
        // scroll area or by the window's edge fails.
        const QRect seen(scroll->mapTo(window.get(), QPoint(0, 0)), scroll->size());
        for (QWidget *entry : entries) {
            const QRect at(entry->mapTo(window.get(), QPoint(0, 0)), entry->size());
            EXPECT_TRUE(seen.contains(at) && window->rect().contains(at))
                << labelText(entry, QStringLiteral("drawerEntryLabel")).toStdString() << " at " << at.y();
        }
        // The entries may shrink to fit a low window, but not below the drawer's own minimum
        // height.
        EXPECT_GE(shell->menu()->itemHeight(), FanSideDrawer::kMinItemHeight);
    };
    // In the drawer of a 1280 x 720 window, and in the column of a wider one.
    window->resize(1280, 720);
    ASSERT_TRUE(waitUntil([&] { return window->width() == 1280 && window->height() == 720; }));
    auto *open = shell->findChild<QToolButton *>(QStringLiteral("openMenuDrawer"));
    ASSERT_NE(open, nullptr);
    open->click();
    ASSERT_TRUE(shell->findChild<QWidget *>(QStringLiteral("menuDrawer"))->isVisible());
    everyEntryInSight("drawer");
    saveScreenshot(window.get(), QStringLiteral("terminal_menu_drawer_720"));
    window->resize(1440, 720);
    ASSERT_TRUE(waitUntil([&] { return shell->findChild<QWidget *>(QStringLiteral("sideMenuColumn"))->isVisible(); }));
    everyEntryInSight("column");
    saveScreenshot(window.get(), QStringLiteral("terminal_side_menu_720"));
}

TEST_F(TerminalShellTest, TheMenuFollowsTheLocationAndMovesIntoADrawerBelow1440)
{
    // The index comes from the location alone, so no shell is needed. Deeper paths count for their
    // section, a query is ignored, "repair-reports" isn't taken for "reports", and anything
    // unknown falls back to 0.
    for (const auto &[location, index] : QList<QPair<QString, int>>{{"/terminal", 0},
                                                                    {"/terminal/customer/action/create-sale", 1},
                                                                    {"/terminal/supplier", 2},
                                                                    {"/terminal/inventory/stock-transfer/sent", 3},
                                                                    {"/terminal/users/staff", 4},
                                                                    {"/terminal/reports?x=1", 5},
                                                                    {"/terminal/repair-reports", 6},
                                                                    {"/terminal/notifications", 7},
                                                                    {"/terminal/settings/printer-config", 8},
                                                                    {"/terminal/elsewhere", 0},
                                                                    {"/", 0}})
        EXPECT_EQ(AuthenticatedTerminalScreen::getSelectedIndex(location), index) << location.toStdString();

    AuthenticatedTerminalScreen *shell = showShell();
    ASSERT_NE(shell, nullptr);
    // A window 1439 wide keeps the menu in the drawer; at 1440 it stands on the left.
    window->resize(1439, 800);
    // The window's new size alone isn't enough: the shell gets its own through the layout. It was
    // at most 1280 wide before, so a greater width shows that the resize has reached it and the
    // check below isn't made on the old layout.
    ASSERT_TRUE(waitUntil([&] { return window->width() == 1439 && shell->width() > 1280; }));
    EXPECT_FALSE(shell->findChild<QWidget *>(QStringLiteral("sideMenuColumn"))->isVisible());
    auto *open = shell->findChild<QToolButton *>(QStringLiteral("openMenuDrawer"));
    ASSERT_NE(open, nullptr);
    open->click();
    EXPECT_TRUE(shell->findChild<QWidget *>(QStringLiteral("menuDrawer"))->isVisible());
    window->resize(1440, 800);
    EXPECT_TRUE(waitUntil([&] { return shell->findChild<QWidget *>(QStringLiteral("sideMenuColumn"))->isVisible(); }));
    // The drawer was left open on purpose. Crossing to 1440 must close it, or the menu's drawer
    // would stay over the page beside the column.
    EXPECT_FALSE(shell->findChild<QWidget *>(QStringLiteral("menuDrawer"))->isVisible());
    // Under the menu: "v.", the version, a point and the build number.
    QLabel *version = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (version = shell->findChild<QLabel *>(QStringLiteral("versionLine"))); }));
    EXPECT_EQ(version->text(),
              QStringLiteral("v.") + config::appVersion() + QLatin1Char('.') + config::appBuildNumber());
    // The line above compares with the configured values, which could themselves be empty or
    // malformed. This one requires four groups of digits, as in "v.1.2.3.45".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^v\\.\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(version->text()).hasMatch())
        << version->text().toStdString();

    // The bell is black while its entry is the selected one.
    shownRoot->router()->go(QStringLiteral("/terminal/notifications"));
    ASSERT_TRUE(waitUntil([&] { return shell->menu()->selectedIndex() == 7; }));
    // The colour is read from the label's property and not from its pixels. A missing bell gives
    // an invalid colour, which equals neither black nor white, so the waits below can't pass by
    // accident.
    const auto bellColour = [&] {
        auto *bell = shell->menu()->findChild<QLabel *>(QStringLiteral("notificationBell"));
        return bell ? bell->property("iconColor").value<QColor>() : QColor();
    };
    EXPECT_TRUE(waitUntil([&] { return bellColour() == QColor(Qt::black); }));
    shownRoot->router()->go(QStringLiteral("/terminal/settings"));
    EXPECT_TRUE(waitUntil([&] { return bellColour() == QColor(Qt::white); }));
}

// Uses the plain screen fixture, since these two pages stand in place of the shell and showShell()
// would wait for a location that isn't reached. The test plays the backend's part: a logout only
// gets an answer, and the move to the next page comes from a document change written here.
TEST_F(TerminalScreenTest, TheTimedOutAndClosedTillPagesOfferTheirWaysOut)
{
    writeBoundTerminal({{"timeout", true}, {"shiftStartTime", QDateTime::currentMSecsSinceEpoch()}});
    TerminalRoot &root = showBoundRoot();
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/terminal-timeout")));
    QWidget *timeout = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (timeout = window->findChild<QWidget *>("terminalTimeoutScreen")) != nullptr; }));
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/logout/terminal/t1"),
                 ScriptedReply::json(200, R"({"result":"ok"})"));
    timeout->findChild<QPushButton *>(QStringLiteral("timeoutLogout"))->click();
    // The API client's own message for every success.
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains(QStringLiteral("Success")); }));
    EXPECT_EQ(toasts.shown().constLast().toast.type, CustomToastType::success);
    EXPECT_EQ(requestsTo(QStringLiteral("/logout/terminal/t1"))[0].body, QByteArray(R"({"inUseBy":"st1"})"));

    // The accepted logout left the document as it was, so st1 is still named in it. Ending the
    // time-out and setting the lock is what leads to the closed-till page with the same member
    // logged in.
    change(QStringLiteral("Terminal/t1"), {{"timeout", false}, {"lock", true}});
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/open-terminal")));
    QWidget *closed = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (closed = window->findChild<QWidget *>("terminalOpenScreen")) != nullptr; }));
    closed->findChild<QPushButton *>(QStringLiteral("openTill"))->click();
    QPointer<TillConfigAlertDialog> till = window->findChild<TillConfigAlertDialog *>();
    ASSERT_NE(till, nullptr);
    EXPECT_EQ(till->status(), TerminalStatus::open);
    EXPECT_EQ(till->findChild<QLabel *>(QStringLiteral("tillTitle"))->text(),
              QStringLiteral("Configure Point of Sales for TILL 1"));
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/terminals/open/t1"),
                 ScriptedReply::json(200, R"({"result":"ok"})"));
    // The till is counted first. Pressing the action then brings up a PIN prompt, and the request
    // to open goes out only after that prompt is confirmed.
    QTest::keyClicks(till->countField(QStringLiteral("10")), QStringLiteral("5"));
    till->findChild<QPushButton *>(QStringLiteral("tillAction"))->click();
    ASSERT_TRUE(waitUntil([&] { return till->pinPrompt() != nullptr; }));
    QTest::keyClicks(till->pinPrompt()->findChild<QLineEdit *>(QStringLiteral("tillPin")), QStringLiteral("0000"));
    till->pinPrompt()->findChild<QPushButton *>(QStringLiteral("tillPinProceed"))->click();
    ASSERT_TRUE(waitUntil([&] { return !requestsTo(QStringLiteral("/terminals/open/t1")).isEmpty(); }));
    const Json body = Json::parse(requestsTo(QStringLiteral("/terminals/open/t1"))[0].body.toStdString());
    EXPECT_EQ(body["staff"], "st1") << "the logged-in member opens the till";
    EXPECT_TRUE(waitUntil([&] { return till.isNull() || !till->isVisible(); }));

    // The logout from the timed-out page is still on record for the same address and would satisfy
    // the wait below before this button's request was sent.
    apiServer.clearRequests();
    closed->findChild<QPushButton *>(QStringLiteral("logOut"))->click();
    ASSERT_TRUE(waitUntil([&] { return !requestsTo(QStringLiteral("/logout/terminal/t1")).isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return toasts.messages().contains(QStringLiteral("You successfully logged out")); }));
}

// A logout the backend refuses from the timed-out page ends the login here all the same, and says so in the
// backend's words, or a plain text where it gave none.
TEST_F(TerminalScreenTest, ARefusedLogoutFromTheTimedOutPageEndsTheLoginHereAndSaysSo)
{
    // The reason is taken from "result", or from "message" where that is what the backend sends.
    // With neither, a fixed sentence is used, so the text after the first part isn't left blank.
    const struct
    {
        const char *reply;
        const char *shown;
    } rows[] = {
        {R"({"result":"Please sign in again"})", "Logged out on this terminal only. Please sign in again"},
        {R"({"message":"Not your terminal"})", "Logged out on this terminal only. Not your terminal"},
        {R"({})", "Logged out on this terminal only. The logout was refused."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.reply);
        const qint64 shift = QDateTime::currentMSecsSinceEpoch();
        writeBoundTerminal({{"timeout", true}, {"shiftStartTime", shift}});
        // Each round ends with the token gone, so it is put back. Without it, the check for an
        // empty token would pass from the second round on without testing anything.
        preferences->token = QStringLiteral("staff-token");
        toasts.clear();
        TerminalRoot &root = showBoundRoot();
        ASSERT_TRUE(settlesAt(root, QStringLiteral("/terminal-timeout")));
        QWidget *timeout = nullptr;
        ASSERT_TRUE(
            waitUntil([&] { return (timeout = window->findChild<QWidget *>("terminalTimeoutScreen")) != nullptr; }));
        apiServer.on(QStringLiteral("PUT"), QStringLiteral("/logout/terminal/t1"), ScriptedReply::json(403, row.reply));
        timeout->findChild<QPushButton *>(QStringLiteral("timeoutLogout"))->click();
        EXPECT_TRUE(waitUntil([&] { return toasts.messages().contains(QString::fromUtf8(row.shown)); }))
            << toasts.messages().join(" | ").toStdString();
        EXPECT_TRUE(waitUntil([&] { return !root.session().staff(); }));
        EXPECT_TRUE(settlesAt(root, QStringLiteral("/staff-login")));
        EXPECT_TRUE(waitUntil([&] { return preferences->token.isEmpty(); })) << "the staff token goes with it";
        // The root is taken down before the next round, so the next search of the window can't
        // find the previous round's time-out page, and no old session listens to the document
        // rewritten there.
        shownRoot.reset();
    }
}

TEST_F(TerminalScreenTest, ALogoutSeenInTheDocumentTakesTheTokenButNotTheNextLoginsToken)
{
    writeBoundTerminal({{"shiftStartTime", QDateTime::currentMSecsSinceEpoch()}});
    TerminalRoot &root = showBoundRoot();
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/terminal/customer")));
    // A time-out keeps the member's token: the unlock and the logout carry it.
    change(QStringLiteral("Terminal/t1"), {{"timeout", true}});
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/terminal-timeout")));
    change(QStringLiteral("Terminal/t1"), {{"timeout", false}});
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/terminal/customer")));
    // Counts removals instead of looking at the token, so a token that was removed and then stored
    // again would be noticed too.
    EXPECT_EQ(preferences->removals, 0);

    // The member's logout takes their token with it.
    change(QStringLiteral("Terminal/t1"), {{"inUseBy", ""}});
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/staff-login")));
    EXPECT_TRUE(waitUntil([&] { return preferences->token.isEmpty(); }));

    // The next login keeps its token before the listener has read the logout of the one before it: that late
    // logout leaves the newer token in place.
    change(QStringLiteral("Terminal/t1"),
           {{"inUseBy", "st1"}, {"shiftStartTime", QDateTime::currentMSecsSinceEpoch() + 1}});
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/terminal/customer")));
    // Stored while the document still shows the earlier login, which puts the new token ahead of
    // the logout written next. The removal must therefore apply to the token of the login that
    // ended, not to whatever is stored at the time.
    runTask(root.session().storeStaffToken(QStringLiteral("token-of-the-next-login")));
    change(QStringLiteral("Terminal/t1"), {{"inUseBy", ""}});
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/staff-login")));
    // A plain wait of 300 ms: a wrong removal could come after the location has changed, and an
    // immediate check would miss it.
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(preferences->token, QStringLiteral("token-of-the-next-login"));
}

TEST_F(TerminalScreenTest, TheSameMembersNextShiftIsTakenWhenItsLogoutWasNeverSeen)
{
    // 22 hours is 79,200,000 milliseconds, so the first shift start lies clearly apart from the
    // one written below.
    const qint64 yesterday = QDateTime::currentMSecsSinceEpoch() - qint64(22) * 3600 * 1000;
    writeBoundTerminal({{"shiftStartTime", yesterday}});
    TerminalRoot &root = showBoundRoot();
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/terminal/customer")));
    // Logged out and in again elsewhere between two reads: only the shift start differs.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The member is the same as before, so a listener that compared only inUseBy would see no
    // change and keep the old shift.
    change(QStringLiteral("Terminal/t1"), {{"inUseBy", "st1"}, {"shiftStartTime", now}});
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<TerminalModel> terminal = root.session().terminal();
        return terminal && terminal->shiftStartTime == now;
    }));
}

// Needs neither backend nor session: the page is built on a default context and only its layout is
// measured.
TEST(TerminalMenuPages, TheTilesSitInCentredRows)
{
    const ScreenContext context;
    TerminalCustomerActionSelectorScreen screen{context};
    screen.resize(1280, 600);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    QList<GradientCard *> tiles = screen.findChildren<GradientCard *>();
    ASSERT_EQ(tiles.size(), 4);
    // findChildren() promises no order from left to right, and the outer gaps below need the
    // leftmost and the rightmost tile.
    std::sort(tiles.begin(), tiles.end(), [](GradientCard *a, GradientCard *b) { return a->x() < b->x(); });
    const int left = tiles.first()->mapTo(&screen, QPoint(0, 0)).x();
    const int right = screen.width() - tiles.last()->mapTo(&screen, QPoint(tiles.last()->width(), 0)).x();
    EXPECT_GT(left, 100);
    // One pixel of difference is allowed, because an odd number of spare pixels can't be split
    // evenly. The check for more than 100 before it rules out tiles stretched over the whole
    // width, which would also have equal gaps.
    EXPECT_LE(std::abs(left - right), 1) << left << " " << right;

    // Too narrow for one row: each row is centred on its own.
    screen.resize(500, 600);
    QTest::qWait(50);
    for (GradientCard *tile : tiles) {
        const int x = tile->mapTo(&screen, QPoint(0, 0)).x();
        const int gap = screen.width() - x - tile->width();
        // In a centred row of two tiles of width W with a space s between them, the left tile's
        // two gaps differ by exactly W + s, and a tile alone in its row by 0. The limit covers
        // both cases with 20 for the space and one pixel for rounding.
        EXPECT_LE(std::abs(x - gap), 1 + GradientCard::kWidth + 20) << tile->title().toStdString();
    }
}

TEST_F(TerminalScreenTest, ThePointOfSalesPageListsTheTerminalsUnlessTheWindowIsLow)
{
    writeBoundTerminal();
    TerminalRoot &root = showBoundRoot();
    StoreModel store = *root.session().store();
    // isVisibleTo() tells whether the list would show if the screen did, so it also works for the
    // pages below that are never shown. A list that wasn't created counts as not shown.
    const auto listShown = [](QWidget *screen) {
        auto *list = screen->findChild<ListTerminalScreen *>();
        return list && list->isVisibleTo(screen);
    };
    const auto viewShown = [](QWidget *screen) {
        auto *view = screen->findChild<QPushButton *>(QStringLiteral("viewTerminals"));
        EXPECT_TRUE(!view || view->text() == QLatin1String("View Terminals"));
        return view && view->isVisibleTo(screen);
    };
    for (const auto &[size, narrow] : QList<QPair<QSize, bool>>{{QSize(1280, 560), true}, {QSize(1280, 720), false}}) {
        SCOPED_TRACE(size.height());
        // The page is given a size but isn't shown, so the factory has to choose the form from its
        // parent's size at creation. Both sizes are 1280 wide, which leaves the height as the only
        // difference: 560 gets the button, 720 the list.
        QWidget page;
        page.resize(size);
        QWidget *screen = terminalScreenFactory(root.screenContext())(store, &page);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(viewShown(screen), narrow);
        EXPECT_EQ(listShown(screen), !narrow);
    }

    // As the administration home makes it: under a loose row (a new top-level widget, 640 by 480) that is put in
    // the real window only afterwards. The form follows that window, and every resize after.
    QWidget frame;
    frame.resize(1280, 720);
    auto *frameColumn = new QVBoxLayout(&frame);
    // Made without a parent, so it counts as a window of its own until the frame's layout takes it
    // in. A form chosen once from the row's size at creation would be the wrong one here.
    auto *row = new QWidget();
    auto *rowColumn = new QVBoxLayout(row);
    QWidget *screen = terminalScreenFactory(root.screenContext())(store, row);
    rowColumn->addWidget(screen);
    frameColumn->addWidget(row);
    frame.show();
    ASSERT_TRUE(waitUntil([&] { return listShown(screen); }));
    EXPECT_FALSE(viewShown(screen));
    // The list being visible doesn't mean it is filled, so the cards are awaited separately.
    ASSERT_TRUE(waitUntil([&] { return !screen->findChildren<TerminalCard *>().isEmpty(); }))
        << "the list shows the store's terminals";
    // Shrinks and grows the same window again, to show that the form changes both ways on a living
    // screen and isn't fixed by its first showing.
    frame.resize(1280, 560);
    ASSERT_TRUE(waitUntil([&] { return viewShown(screen); }));
    EXPECT_FALSE(listShown(screen));
    frame.resize(1280, 720);
    ASSERT_TRUE(waitUntil([&] { return listShown(screen); }));
}

} // namespace
} // namespace pos::test::terminal
