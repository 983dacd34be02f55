// The terminal module's screens against the document-database emulator and a loopback backend: the staff login,
// the till dialog, the inactivity watch, the shell's routes and the terminal list.

#include "terminal_screen_fixture.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/customer.h"
#include "model/model_fixture.h"
#include "model/supplier.h"
#include "print/printer_transport.h"
#include "provider/authentication.h"
#include "provider/user_activity.h"
#include "route/app_router.h"
#include "route/loading_widget.h"
#include "route/page_registry.h"
#include "route/shell_route.h"
#include "screen/terminal/authenticated_terminal_screen.h"
#include "screen/terminal/list_terminal_screen.h"
#include "screen/terminal/password_num_pad.h"
#include "screen/terminal/terminal_action_selectors.h"
#include "screen/terminal/terminal_routes.h"
#include "screen/terminal/terminal_staff_auth_screen.h"
#include "screen/terminal/terminal_timeout_screen.h"
#include "screen/terminal/till_config_alert_dialog.h"
#include "screen/terminal/till_report_routes.h"
#include "screen/terminal/till_report_screens.h"
#include "support/log_capture.h"
#include "support/loopback_printer.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "util/clock.h"
#include "widget/tiles/gradient_card.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "model/json.h"
#include <gtest/gtest.h>

#include <algorithm>

namespace pos::test::terminal {
namespace {

// Follows one login from the grid to the shell: the staff are filtered and sorted, a photo click
// opens the pad, the fourth digit sends the request, and a change of the terminal document then
// moves the router on. Each stage waits for a visible result of the one before, since documents
// and replies arrive asynchronously.
TEST_F(TerminalScreenTest, AStaffMemberPicksTheirPhotoAndTypesTheirPinToLogIn)
{
    // An empty inUseBy leaves the terminal with no staff member logged in. The session therefore
    // binds terminal and store alone, and the root below is shown with showBoundRoot(false);
    // waiting for a staff member would run into the timeout.
    writeBoundTerminal({{"inUseBy", ""}});
    // Four members cover the filter and the order: st2 is deleted and st3 blocked, which leaves
    // st1 and st4. Amy Bell (st4) must come before Jane Doe (st1), the reverse of their ids, so a
    // grid sorted by document id would fail.
    write(QStringLiteral("Staff/st1"), namedStaffDocument(QStringLiteral("Jane Doe")));
    write(QStringLiteral("Staff/st2"), namedStaffDocument(QStringLiteral("Gone Away"), {{"deleted", true}}));
    write(QStringLiteral("Staff/st3"), namedStaffDocument(QStringLiteral("Barred Man"), {{"blocked", true}}));
    write(QStringLiteral("Staff/st4"), namedStaffDocument(QStringLiteral("Amy Bell")));
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/login/terminal/t1"),
                 ScriptedReply::json(200, R"({"result":{"token":"staff-jwt"}})"));
    // The login is followed by a request for the terminal's details. The test later uses that
    // request as the sign that the login reply has been handled, so it needs an answer here too.
    TerminalModel detail;
    detail.id = QStringLiteral("t1");
    detail.store = QStringLiteral("s1");
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/terminals/detail/t1"),
                 ScriptedReply::json(200, QByteArray::fromStdString(Json{{"result", detail.toJson()}}.dump())));

    TerminalRoot &root = showBoundRoot(false);
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/staff-login")));
    TerminalStaffAuthScreen *login = nullptr;
    // The screen is looked up again on every poll, because it may not exist yet at the first one.
    // Waiting for exactly two members also waits for the staff query to answer; a grid that let a
    // deleted or blocked member in would stay at three or four and time out.
    ASSERT_TRUE(waitUntil([&] {
        login = window->findChild<TerminalStaffAuthScreen *>();
        return login && login->staffShown().size() == 2;
    })) << "toasts: "
        << toasts.messages().join(" | ").toStdString();
    // Only members neither deleted nor blocked, by name.
    EXPECT_EQ(login->staffShown().at(0).id, QStringLiteral("st4"));
    EXPECT_EQ(login->staffShown().at(1).id, QStringLiteral("st1"));
    // The name is taken from the record rather than written out as "Jane Doe", since the staff
    // record changes the case of the names it reads. What counts is that the PIN page shows the
    // same text as the grid's record.
    const QString name = login->staffShown().at(1).name;
    EXPECT_EQ(login->findChild<QLabel *>(QStringLiteral("terminalName"))->text(), QStringLiteral("Till 1"));
    EXPECT_TRUE(login->showsGrid());
    EXPECT_FALSE(saveScreenshot(window.get(), QStringLiteral("terminal_staff_login_grid")).isEmpty());

    QWidget *cell = login->findChild<QWidget *>(QStringLiteral("staffCell_st1"));
    ASSERT_NE(cell, nullptr);
    QTest::mouseClick(cell->findChild<QWidget *>(QStringLiteral("staffPhoto")), Qt::LeftButton);
    ASSERT_FALSE(login->showsGrid());
    EXPECT_EQ(login->findChild<QLabel *>(QStringLiteral("staffName"))->text(), name);
    auto *pad = login->findChild<PasswordNumPad *>();
    ASSERT_NE(pad, nullptr);
    // A widget has the keyboard focus only while its window is the active one, so the window is
    // activated before the focus is checked.
    QApplication::setActiveWindow(window.get());
    EXPECT_TRUE(waitUntil([&] { return pad->hasFocus(); })) << "the pad takes the keyboard";

    // Two digits on the pad, two on the keyboard's top row.
    QTest::mouseClick(pad->findChild<QWidget *>(QStringLiteral("numPadKey2")), Qt::LeftButton);
    QTest::mouseClick(pad->findChild<QWidget *>(QStringLiteral("numPadKey5")), Qt::LeftButton);
    EXPECT_EQ(login->findChild<PinCircles *>()->count(), 2);
    EXPECT_FALSE(saveScreenshot(window.get(), QStringLiteral("terminal_staff_login_pin")).isEmpty());
    // These are the third and fourth digits. Clicks on 2 and 5 followed by the keys 8 and 0 make
    // the "2580" expected in the body below, so both inputs feed one PIN in the order they came.
    // No confirm key is pressed: the fourth digit alone sends the login.
    QTest::keyClicks(pad, QStringLiteral("80"));
    ASSERT_TRUE(waitUntil([&] { return !requestsTo(QStringLiteral("/terminals/detail/t1")).isEmpty(); }));
    const QList<RecordedRequest> logins = requestsTo(QStringLiteral("/login/terminal/t1"));
    // Exactly one: a second login sent by the same four digits would be caught here. ASSERT also
    // stops the test before logins[0] is read from an empty list.
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(logins[0].body, QByteArray(R"({"inUseBy":"st1","password":"2580"})"));
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains(QStringLiteral("You successfully logged in")); }));
    EXPECT_EQ(preferences->token, QStringLiteral("staff-jwt"));
    // The carts are ready before the terminal document names the member, so it is the login that
    // makes them and not the shell, which has not been shown yet. The offers count at the end of
    // the test builds on this.
    EXPECT_TRUE(root.session().cartsInitialised());

    // The backend marks the member in use; the session and the rules take the terminal to the shell.
    change(QStringLiteral("Terminal/t1"), {{"inUseBy", "st1"}});
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/terminal/customer")));
    ASSERT_TRUE(waitUntil([&] { return window->findChild<TerminalCustomerActionSelectorScreen *>() != nullptr; }));
    auto *shell = window->findChild<AuthenticatedTerminalScreen *>();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->getSelectedIndex(), 1);
    // The pause lets the shell settle for the picture. It also gives a second fetch of the offers
    // time to arrive, without which the count of one below could pass too early.
    QTest::qWait(400);
    EXPECT_FALSE(saveScreenshot(window.get(), QStringLiteral("terminal_shell_customer")).isEmpty());
    // The login made the carts; the shell, seeing them made, does not make them again (each making fetches the
    // store's offers once).
    EXPECT_EQ(requestsTo(QStringLiteral("/products/offer/available/s1")).size(), 1);
}

// Checks the staff grid's paging on screens built directly from a store model, outside the router.
// With 51 members the first page holds 50 and the second just one, the smallest number that needs
// a second page; a second store without staff then checks the empty text.
TEST_F(TerminalScreenTest, TheStaffGridReadsFiftyAtATimeAndSaysWhenAStoreHasNobody)
{
    writeBoundTerminal({{"inUseBy", ""}});
    // The number is padded to two digits because the grid sorts names as text: unpadded, "Member
    // 10" would come before "Member 2". The members belong to "s7" and not to the bound store
    // "s1", so the root's own login screen doesn't list them.
    for (int i = 0; i < 51; ++i)
        write(QStringLiteral("Staff/p%1").arg(i),
              namedStaffDocument(QStringLiteral("Member %1").arg(i, 2, 10, QLatin1Char('0')), {{"store", "s7"}}));
    TerminalRoot &root = showBoundRoot(false);
    // A copy of the bound store with another id is enough to point the grid at other staff; the
    // session itself stays bound to "s1".
    StoreModel paged = *root.session().store();
    paged.id = QStringLiteral("s7");
    TerminalStaffAuthScreen grid(paged, *root.session().terminal(), root.screenContext());
    grid.resize(600, 500);
    grid.show();
    ASSERT_TRUE(waitUntil([&] { return grid.staffShown().size() == 50; }));
    // The predicate is never true, so this is a plain pause of 200 ms and its result is ignored.
    // It gives a second page loaded too eagerly the time to show up before the count is checked
    // again.
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(grid.staffShown().size(), 50) << "one page until the list is scrolled to its end";
    auto *area = grid.findChild<QScrollArea *>(QStringLiteral("staffGrid"));
    ASSERT_NE(area, nullptr);
    // Until the cells are laid out the scroll bar's maximum is 0, and moving it to its maximum
    // would then not move it at all. The next page would not be asked for and the test would wait
    // in vain for the 51st member.
    ASSERT_TRUE(waitUntil([&] { return area->verticalScrollBar()->maximum() > 0; }));
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] { return grid.staffShown().size() == 51; }))
        << grid.staffShown().size() << " shown; "
        << grid.findChild<QLabel *>(QStringLiteral("staffGridState"))->text().toStdString();
    // In name order, the record's upper-cased names.
    EXPECT_EQ(grid.staffShown().constFirst().name, QStringLiteral("MEMBER 00"));
    EXPECT_EQ(grid.staffShown().constLast().name, QStringLiteral("MEMBER 50"));

    // No staff document names "s8", so the query succeeds with no rows. The label has to reach "No
    // staff found" instead of staying at whatever it shows while loading, and no number pad may
    // exist, as there is nobody to log in.
    StoreModel empty = paged;
    empty.id = QStringLiteral("s8");
    TerminalStaffAuthScreen nobody(empty, *root.session().terminal(), root.screenContext());
    auto *state = nobody.findChild<QLabel *>(QStringLiteral("staffGridState"));
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(waitUntil([&] { return state->text() == QStringLiteral("No staff found"); }))
        << state->text().toStdString();
    EXPECT_EQ(nobody.findChild<PasswordNumPad *>(), nullptr);
}

// The till dialog over the root's window, for the bound terminal t1 (PIN "0000") and staff member st1.
class TillDialogTest : public TerminalScreenTest
{
protected:
    // Opens the dialog for the session's own terminal unless a case passes its own copy, for
    // instance one with an outdated PIN or another printer port. The session must already be
    // bound, since its store is dereferenced, and its terminal too when no copy is given. The
    // caller gets the dialog while it is still open and should hold it in a QPointer if it may
    // close and be deleted.
    TillConfigAlertDialog *openTill(TerminalRoot &root, TerminalStatus status, const std::optional<StaffModel> &staff,
                                    std::optional<TerminalModel> terminal = std::nullopt)
    {
        // The shell's inactivity count stays out of these long cases.
        if (auto *shell = window->findChild<AuthenticatedTerminalScreen *>())
            shell->inactivityTimer()->stop();
        return showTillConfigAlertDialog(window.get(), *root.session().store(),
                                         terminal ? *terminal : *root.session().terminal(), status, staff,
                                         root.screenContext());
    }

    // Replaces a field's count by typing, so the field's own input rules apply as they would at
    // the till. The ASSERT leaves only this helper when the key is unknown; the calling test
    // carries on with its next statement.
    static void count(TillConfigAlertDialog *dialog, const QString &key, const QString &text)
    {
        QLineEdit *field = dialog->countField(key);
        ASSERT_NE(field, nullptr) << key.toStdString();
        field->clear();
        QTest::keyClicks(field, text);
    }

    // Presses `button`, types `pin` into the prompt and proceeds.
    void enterPin(TillConfigAlertDialog *dialog, const QString &button, const QString &pin,
                  const QString &notes = QString())
    {
        // The prompt opens some time after the click, hence the wait. The helper returns as soon
        // as Proceed is clicked, while the PIN may still be under check, so each caller waits for
        // the outcome it expects: a toast, a request or a closed dialog. An empty `pin` types
        // nothing and proceeds with an empty field.
        dialog->findChild<QPushButton *>(button)->click();
        ASSERT_TRUE(waitUntil([&] { return dialog->pinPrompt() != nullptr; }));
        QDialog *prompt = dialog->pinPrompt();
        QTest::keyClicks(prompt->findChild<QLineEdit *>(QStringLiteral("tillPin")), pin);
        if (!notes.isEmpty())
            QTest::keyClicks(prompt->findChild<QPlainTextEdit *>(QStringLiteral("tillNotes")), notes);
        prompt->findChild<QPushButton *>(QStringLiteral("tillPinProceed"))->click();
    }
};

// Runs every till mode but set-up through the same steps: count, enter the PIN, wait for the
// dialog to go, then compare the single request it sent. A mode's row in the table holds all that
// differs, so a new mode needs a row and no new code.
TEST_F(TillDialogTest, EachModeSendsItsRequestWithTheCountsInOrder)
{
    // Over the staff login (no shell behind the dialog), acting for st1.
    writeBoundTerminal({{"inUseBy", ""}});
    TerminalRoot &root = showBoundRoot(false);
    // The dialog is handed a bare record holding just an id, which is all the requests carry of
    // the staff member.
    StaffModel staff;
    staff.id = QStringLiteral("st1");
    struct Case
    {
        TerminalStatus status;
        QString button;
        QString path;
        QString countKey;
        // The body's keys in the order they must be sent. keysOf returns a list, so the comparison
        // fails on a changed order as well as on a missing or extra key.
        QStringList bodyKeys;
        // Whether the dialog is given a staff member. Unlinking gets none, and its body must then
        // leave the "staff" key out instead of sending it empty.
        bool withStaff;
    };
    // The two moveCash rows share a dialog mode and differ by the button pressed: Cash In posts to
    // safe-to-till and Cash Out to till-to-safe. Both carry the counts under the same
    // "depositInfo" key, so the path alone tells the directions apart.
    const QList<Case> cases = {
        {TerminalStatus::open,
         QStringLiteral("tillAction"),
         QStringLiteral("/terminals/open/t1"),
         QStringLiteral("startingBalanceInfo"),
         {"startingBalanceInfo", "staff"},
         true},
        {TerminalStatus::close,
         QStringLiteral("tillAction"),
         QStringLiteral("/terminals/close/t1"),
         QStringLiteral("closingBalanceInfo"),
         {"closingBalanceInfo", "staff"},
         true},
        {TerminalStatus::unlink,
         QStringLiteral("tillAction"),
         QStringLiteral("/terminals/unlink/t1"),
         QStringLiteral("closingBalanceInfo"),
         {"closingBalanceInfo"},
         false},
        {TerminalStatus::moveCash,
         QStringLiteral("cashIn"),
         QStringLiteral("/terminals/safe-to-till/t1"),
         QStringLiteral("depositInfo"),
         {"depositInfo", "staff", "notes"},
         true},
        {TerminalStatus::moveCash,
         QStringLiteral("cashOut"),
         QStringLiteral("/terminals/till-to-safe/t1"),
         QStringLiteral("depositInfo"),
         {"depositInfo", "staff", "notes"},
         true},
    };
    // The carts' offer fetch at the shell's start toasts its own failure on this backend; not the dialog's.
    waitUntil([] { return false; }, std::chrono::milliseconds(500));
    // All seventeen denominations have to be present in this order, pence first, including those
    // nobody counted. The dialog sends zero for these, which the check on "2000" confirms.
    const QStringList denominationKeys{"1p", "2p", "5p", "10p", "20p", "50p", "1",    "2",   "5",
                                       "10", "20", "50", "100", "200", "500", "1000", "2000"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The record of requests and the toasts both build up over the test. Clearing them for
        // each mode makes the later checks, one request sent and no toast shown, speak of this
        // mode alone.
        apiServer.clearRequests();
        toasts.clear();
        apiServer.on(QStringLiteral("PUT"), c.path, ScriptedReply::json(200, R"({"result":"ok"})"));
        QPointer<TillConfigAlertDialog> dialog =
            openTill(root, c.status, c.withStaff ? std::optional<StaffModel>(staff) : std::nullopt);
        count(dialog, QStringLiteral("20"), QStringLiteral("3"));
        count(dialog, QStringLiteral("5p"), QStringLiteral("2"));
        // Three twenties and two five-pence coins: 3 x 20 + 2 x 0.05 = 60.10. The label must show
        // both decimals, so a total of 60.1 printed with its shortest form would fail.
        EXPECT_DOUBLE_EQ(dialog->total(), 60.1);
        EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("tillTotal"))->text(), QStringLiteral("£ 60.10"));
        const bool cash = c.status == TerminalStatus::moveCash;
        // Notes are typed for cash movements only. The other modes pass an empty string, and
        // enterPin then doesn't look for a notes field.
        enterPin(dialog, c.button, QStringLiteral("0000"), cash ? QStringLiteral("float top-up") : QString());
        // A successful request closes the dialog, which may also delete it. The QPointer turns
        // null in that case, so it is tested before isVisible is called.
        ASSERT_TRUE(waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); }, std::chrono::seconds(30)))
            << toasts.messages().join(" | ").toStdString();
        const QList<RecordedRequest> sent = requestsTo(c.path);
        ASSERT_EQ(sent.size(), 1);
        const Json body = Json::parse(sent[0].body.toStdString());
        EXPECT_EQ(keysOf(body), c.bodyKeys);
        EXPECT_EQ(keysOf(body[c.countKey.toStdString()]), denominationKeys);
        EXPECT_EQ(body[c.countKey.toStdString()]["20"], 3.0);
        EXPECT_EQ(body[c.countKey.toStdString()]["5p"], 2.0);
        EXPECT_EQ(body[c.countKey.toStdString()]["2000"], 0.0);
        // The unlink body has no "staff" key, so the value is read only where the key exists; that
        // the key is present in the other modes was already checked through bodyKeys.
        if (body.contains("staff")) {
            EXPECT_EQ(body["staff"], c.withStaff ? "st1" : "");
        }
        if (cash) {
            EXPECT_EQ(body["notes"], "float top-up");
        }
        EXPECT_TRUE(toasts.messages().isEmpty()) << toasts.messages().join(" | ").toStdString();
    }
}

// The keyboard alone closes the till: Return in a count asks for the PIN, Return in the PIN proceeds. Moving cash has
// two actions, so there Return goes on to the next count.
TEST_F(TillDialogTest, ReturnSubmitsTheCountsAndThePin)
{
    // Here too the staff login lies behind the dialog, with no shell and so no inactivity count
    // that could interrupt the typing.
    writeBoundTerminal({{"inUseBy", ""}});
    TerminalRoot &root = showBoundRoot(false);
    StaffModel staff;
    staff.id = QStringLiteral("st1");
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/terminals/close/t1"),
                 ScriptedReply::json(200, R"({"result":"ok"})"));
    QPointer<TillConfigAlertDialog> dialog = openTill(root, TerminalStatus::close, staff);
    QLineEdit *ten = dialog->countField(QStringLiteral("10"));
    ASSERT_NE(ten, nullptr);
    ten->setFocus();
    QTest::keyClicks(ten, QStringLiteral("3"));
    QTest::keyClick(ten, Qt::Key_Return);
    // The dialog is tested before use because it is a QPointer and could have turned null while
    // the wait was running.
    ASSERT_TRUE(waitUntil([&] { return dialog && dialog->pinPrompt() != nullptr; }));
    auto *pin = dialog->pinPrompt()->findChild<QLineEdit *>(QStringLiteral("tillPin"));
    QTest::keyClicks(pin, QStringLiteral("0000"));
    QTest::keyClick(pin, Qt::Key_Return);
    // Waits for the request rather than for the dialog to close, as the subject is what Return
    // sets off. The count of one below catches a Return that is handled twice, for example by the
    // field and by a default button.
    ASSERT_TRUE(waitUntil([&] { return !requestsTo(QStringLiteral("/terminals/close/t1")).isEmpty(); }))
        << toasts.messages().join(" | ").toStdString();
    EXPECT_EQ(requestsTo(QStringLiteral("/terminals/close/t1")).size(), 1);
    // The dialog may or may not have closed by now. If it is still there it is rejected, so that
    // the next one doesn't open beside it.
    if (dialog)
        dialog->reject();

    QPointer<TillConfigAlertDialog> move = openTill(root, TerminalStatus::moveCash, staff);
    move->activateWindow();
    // Moving on to the next count is a change of focus, which needs an active window. Without this
    // wait the result would depend on how quickly the window system activates the dialog.
    ASSERT_TRUE(QTest::qWaitForWindowActive(move));
    QLineEdit *first = move->countField(QStringLiteral("10"));
    ASSERT_NE(first, nullptr);
    first->setFocus();
    QTest::keyClicks(first, QStringLiteral("2"));
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(move->pinPrompt(), nullptr) << "no guess between Cash In and Cash Out";
    ASSERT_NE(move->focusWidget(), nullptr);
    // Three things together show that Return moved on: no prompt opened, the focus left the "10"
    // field, and it landed on another count field, recognised by the "count_" prefix of its object
    // name, rather than on one of the two buttons.
    EXPECT_NE(move->focusWidget(), first);
    EXPECT_TRUE(move->focusWidget()->objectName().startsWith("count_"))
        << move->focusWidget()->objectName().toStdString();
    move->reject();
}

// Goes through the refusals in turn: nothing counted, input that is no whole number or is too
// long, a wrong PIN, a prompt cancelled during the check, an empty PIN, an outdated PIN, and last
// a refusal from the backend. Up to that last step no till request may have been sent.
TEST_F(TillDialogTest, RefusesNothingCountedAWrongPinAndAnEmptyPin)
{
    writeBoundTerminal({{"inUseBy", ""}});
    TerminalRoot &root = showBoundRoot(false);
    StaffModel staff;
    staff.id = QStringLiteral("st1");

    // Nothing counted: the PIN first, then the refusal, and no request.
    for (const auto &[status, toast] : QList<QPair<TerminalStatus, QString>>{
             {TerminalStatus::open, QStringLiteral("Please provide starting balance!")},
             {TerminalStatus::close, QStringLiteral("Please provide closing balance!")},
             {TerminalStatus::moveCash, QStringLiteral("Please provide cash amount!")}}) {
        // The same three steps serve each mode, and the toasts are cleared so that a message left
        // by the mode before can't satisfy the wait. The PIN is the right one, which means the
        // refusal can only come from the missing counts.
        toasts.clear();
        QPointer<TillConfigAlertDialog> dialog = openTill(root, status, staff);
        enterPin(dialog, status == TerminalStatus::moveCash ? QStringLiteral("cashIn") : QStringLiteral("tillAction"),
                 QStringLiteral("0000"));
        ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains(toast); }))
            << toasts.messages().join(" | ").toStdString();
        // The refusal leaves the dialog open for a correction; it is the test that closes it,
        // before the next mode opens its own.
        EXPECT_TRUE(dialog && dialog->isVisible());
        dialog->reject();
    }
    EXPECT_TRUE(tillRequests().isEmpty());

    // Counts are whole numbers.
    QPointer<TillConfigAlertDialog> dialog = openTill(root, TerminalStatus::close, staff);
    QTest::keyClicks(dialog->countField(QStringLiteral("20")), QStringLiteral("2.5"));
    // The point is dropped as it is typed while the digits around it stay, so "2.5" becomes 25 and
    // not 2 or 3. The total follows the field: 25 x 20 = 500.
    EXPECT_EQ(dialog->countField(QStringLiteral("20"))->text(), QStringLiteral("25"));
    EXPECT_DOUBLE_EQ(dialog->total(), 500.0);
    // A count stops at seven digits, and the total is what the field shows.
    QTest::keyClicks(dialog->countField(QStringLiteral("1p")), QString(400, QLatin1Char('9')));
    // Of 400 nines seven remain. In pennies 9999999 is worth 99999.99, which with the 500.00
    // already counted makes 100499.99. The comparison allows a small tolerance because the total
    // is a floating-point sum.
    EXPECT_EQ(dialog->countField(QStringLiteral("1p"))->text(), QStringLiteral("9999999"));
    EXPECT_NEAR(dialog->total(), 500.0 + 99999.99, 1e-6);
    dialog->countField(QStringLiteral("1p"))->clear();
    // Its share of the window (35 % at this width), not that share times the window's width again.
    EXPECT_LT(dialog->width(), window->width() / 2);
    EXPECT_FALSE(saveScreenshot(dialog, QStringLiteral("terminal_till_dialog_close")).isEmpty());

    // A wrong PIN keeps the prompt open; the PIN compared is the document's, not the one the opener held.
    toasts.clear();
    // The document's PIN is still "0000" here, so "1111" must fail. The count of twenties is still
    // in place, which rules out the message for an empty count as the reason for stopping.
    enterPin(dialog, QStringLiteral("tillAction"), QStringLiteral("1111"));
    ASSERT_TRUE(
        waitUntil([&] { return toasts.messages().contains(QStringLiteral("You entered wrong terminal pin")); }));
    EXPECT_NE(dialog->pinPrompt(), nullptr);
    dialog->pinPrompt()->findChild<QPushButton *>(QStringLiteral("tillPinCancel"))->click();
    // The prompt may take a moment to go after Cancel, and the dialog is rejected only once it
    // has.
    EXPECT_TRUE(waitUntil([&] { return dialog->pinPrompt() == nullptr; }));
    dialog->reject();

    // The right PIN, then the prompt cancelled while that PIN is being checked: the close is not sent when the
    // check answers, and the dialog keeps its counts.
    dialog = openTill(root, TerminalStatus::close, staff);
    count(dialog, QStringLiteral("10"), QStringLiteral("3"));
    enterPin(dialog, QStringLiteral("tillAction"), QStringLiteral("0000"));
    // enterPin returned right after clicking Proceed, and the prompt is still open, so the check
    // has not answered yet. Cancelling at this point is the case under test; had the prompt gone
    // already, there would be nothing left to cancel.
    ASSERT_NE(dialog->pinPrompt(), nullptr);
    dialog->pinPrompt()->findChild<QPushButton *>(QStringLiteral("tillPinCancel"))->click();
    // A request that must not come can't be waited for. A full second gives the PIN check time to
    // answer, after which the absence of a close request means something.
    QTest::qWait(1000);
    EXPECT_TRUE(requestsTo(QStringLiteral("/terminals/close/t1")).isEmpty());
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_EQ(dialog->countField(QStringLiteral("10"))->text(), QStringLiteral("3"));
    dialog->reject();

    // The document's PIN and the opener's copy are both emptied, and an empty PIN is entered. A
    // plain comparison of the strings would find them equal, so the dialog needs its own rule that
    // an empty PIN is refused.
    change(QStringLiteral("Terminal/t1"), {{"pin", ""}});
    TerminalModel stale = *root.session().terminal();
    stale.pin = QString();
    dialog = openTill(root, TerminalStatus::close, staff, stale);
    count(dialog, QStringLiteral("10"), QStringLiteral("1"));
    toasts.clear();
    enterPin(dialog, QStringLiteral("tillAction"), QString());
    ASSERT_TRUE(
        waitUntil([&] { return toasts.messages().contains(QStringLiteral("You entered wrong terminal pin")); }));
    EXPECT_TRUE(tillRequests().isEmpty()) << "an empty PIN never opens the till";
    dialog->pinPrompt()->close();
    dialog->reject();

    // The document now says "2468" while the opener's copy says "0000". Entering "0000" is refused
    // and "2468" passes below, which shows that the PIN is read afresh from the document when it
    // is checked.
    change(QStringLiteral("Terminal/t1"), {{"pin", "2468"}});
    stale.pin = QStringLiteral("0000");
    dialog = openTill(root, TerminalStatus::close, staff, stale);
    count(dialog, QStringLiteral("10"), QStringLiteral("1"));
    toasts.clear();
    enterPin(dialog, QStringLiteral("tillAction"), QStringLiteral("0000"));
    ASSERT_TRUE(
        waitUntil([&] { return toasts.messages().contains(QStringLiteral("You entered wrong terminal pin")); }));
    // The old prompt is closed first, so that enterPin waits for a new one and doesn't type into
    // the one just refused.
    dialog->pinPrompt()->close();
    // The 422 reply is scripted just before the correct PIN is entered. This time the request does
    // reach the backend, and the toast must show the backend's own text from "result".
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/terminals/close/t1"),
                 ScriptedReply::json(422, R"({"result":"Till already closed"})"));
    enterPin(dialog, QStringLiteral("tillAction"), QStringLiteral("2468"));
    // A refusal keeps the dialog and its counts, with its buttons back.
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains(QStringLiteral("Till already closed")); }));
    EXPECT_TRUE(dialog->isVisible());
    // The dialog is usable again after the refusal: no longer busy, the count still 1 and the
    // action button visible, so the user can try again without counting anew.
    EXPECT_FALSE(dialog->isLoading());
    EXPECT_EQ(dialog->countField(QStringLiteral("10"))->text(), QStringLiteral("1"));
    EXPECT_TRUE(dialog->findChild<QPushButton *>(QStringLiteral("tillAction"))->isVisible());
}

// Opening the drawer goes straight to the printer over the network and not through the backend.
// The test therefore listens as a printer on loopback and compares the bytes received, first after
// a wrong PIN, when nothing may connect, and then after the right one.
TEST_F(TillDialogTest, OpenDrawerSendsTheThreeCommandsToTheReceiptPrinterAfterThePin)
{
    // Any printer address but loopback fails the test before a connection is tried.
    setPrinterConnectGuard(loopbackOnlyPrinterGuard);
    LoopbackPrinter printer;
    writeBoundTerminal({{"inUseBy", ""}});
    TerminalRoot &root = showBoundRoot(false);
    TerminalModel terminal = *root.session().terminal();
    ASSERT_EQ(terminal.receiptThermalPrinterIP, QStringLiteral("127.0.0.1"));
    terminal.receiptThermalPrinterPort = printer.port();
    terminal.receiptPaperSize = 76;
    // No staff member is passed: opening the drawer has to work without one.
    QPointer<TillConfigAlertDialog> dialog = openTill(root, TerminalStatus::close, std::nullopt, terminal);

    // A wrong PIN sends nothing.
    enterPin(dialog, QStringLiteral("openDrawer"), QStringLiteral("9999"));
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains(QStringLiteral("You entered wrong terminal pin")); },
                          std::chrono::seconds(30)));
    // waitForConnections is expected to fail here. The 200 ms leave time for a connection attempt
    // made in spite of the wrong PIN.
    EXPECT_FALSE(printer.waitForConnections(1, std::chrono::milliseconds(200)));
    dialog->pinPrompt()->close();

    toasts.clear();
    enterPin(dialog, QStringLiteral("openDrawer"), QStringLiteral("0000"));
    ASSERT_TRUE(printer.waitForConnections(1)) << toasts.messages().join(" | ").toStdString();
    // Initialise, pulse on pin 2, pulse on pin 5; the printer's "esc" command adds its own initialise after.
    const QByteArray kick = QByteArray::fromHex("1B40"
                                                "1B7030"
                                                "3330"
                                                "1B7031"
                                                "3330");
    // The expected bytes depend on the printer command stored with the terminal, so the test holds
    // whichever of the two the fixture's document names.
    EXPECT_EQ(printer.connections().first(),
              terminal.receiptPrinterDeviceCommand == QLatin1String("esc") ? kick + QByteArray::fromHex("1B40") : kick);
    // No busy state, no message, the dialog stays open; and no till request.
    EXPECT_TRUE(dialog && dialog->isVisible());
    EXPECT_FALSE(dialog->isLoading());
    EXPECT_TRUE(toasts.messages().isEmpty()) << toasts.messages().join(" | ").toStdString();
    // The drawer is opened without the backend being told: the till's state does not change, and
    // no PUT to a terminal path may have been sent.
    EXPECT_TRUE(tillRequests().isEmpty());
    dialog->reject();
    setPrinterConnectGuard({});
}

// The terminal document exists but this computer isn't bound to it. Completing the set-up dialog
// has to send the opening counts, store the terminal's id and set-up time in the preferences, and
// let the session bind so that the router ends at the staff login.
TEST_F(TillDialogTest, SetUpBindsThisComputerAndLandsOnTheStaffLogin)
{
    // An administrator's page: no terminal bound here yet.
    writeBoundTerminal({{"inUseBy", ""}});
    // writeBoundTerminal writes the documents and binds this computer to them. Emptying the stored
    // terminal id takes the binding back and leaves the documents, which is the state before a
    // set-up.
    preferences->setTerminal(QString());
    // showRoot and not showBoundRoot, which would wait for a terminal that the session can't have
    // yet. The end of loading is awaited instead, so the dialog opens over a session that has
    // finished starting.
    TerminalRoot &root = showRoot();
    ASSERT_TRUE(waitUntil([&] { return !root.session().loading(); }));
    StoreModel store = StoreModel::fromJson([] {
        Json s = loadModelJson("store.json");
        s["_id"] = "s1";
        return s;
    }());
    // The terminal goes through JSON once so that it has the form of a record read from a
    // document, with defaults for what was not given, and not that of one assembled in memory.
    TerminalModel terminal = TerminalModel::fromJson([] {
        TerminalModel t;
        t.id = QStringLiteral("t1");
        t.name = QStringLiteral("Till 1");
        t.store = QStringLiteral("s1");
        return t.toJson();
    }());
    // The backend answers with the same terminal plus its set-up time. The dialog's own copy has
    // no such time, so the value found in the preferences at the end can only have come from this
    // reply.
    TerminalModel setUp = terminal;
    setUp.setupTime = kSetupTime;
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/terminals/setup/t1"),
                 ScriptedReply::json(200, QByteArray::fromStdString(Json{{"result", setUp.toJson()}}.dump())));
    QPointer<TillConfigAlertDialog> dialog = showTillConfigAlertDialog(
        window.get(), store, terminal, TerminalStatus::setUp, std::nullopt, root.screenContext());
    count(dialog, QStringLiteral("50"), QStringLiteral("2"));
    enterPin(dialog, QStringLiteral("tillAction"), QStringLiteral("0000"));
    ASSERT_TRUE(waitUntil([&] { return !requestsTo(QStringLiteral("/terminals/setup/t1")).isEmpty(); },
                          std::chrono::seconds(30)))
        << toasts.messages().join(" | ").toStdString();
    const Json body = Json::parse(requestsTo(QStringLiteral("/terminals/setup/t1"))[0].body.toStdString());
    // A set-up names the device and no staff member, as nobody can be logged in on a terminal that
    // is not bound yet. The counts travel under "startingBalanceInfo", the same key the open mode
    // uses.
    EXPECT_EQ(keysOf(body), (QStringList{"startingBalanceInfo", "deviceId", "deviceInfo"}));
    EXPECT_EQ(body["deviceInfo"], Json::object());
    // The request being recorded doesn't mean its reply has been handled, so the stored id is
    // awaited. The set-up time is read right after it without a further wait, which requires both
    // to be stored together.
    ASSERT_TRUE(waitUntil([&] { return preferences->terminal() == QStringLiteral("t1"); }));
    EXPECT_EQ(preferences->setupTime(), kSetupTime);
    EXPECT_TRUE(settlesAt(root, QStringLiteral("/staff-login"))) << root.router()->location().toStdString();
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
}

// The set-up as an administrator makes it: signed in on the sign-in emulator.
class TillSetUpAuthEmulator : public TillDialogTest
{
};

// The backend accepts the set-up but this computer can't store it. The administrator must stay
// signed in and keep the dialog, because the sign-out is meant to follow a stored binding; the
// second half then removes the obstacle and finishes the set-up from the same dialog.
TEST_F(TillSetUpAuthEmulator, AFailedBindingKeepsTheAdministratorSignedInToTryAgain)
{
    signInAdministrator();
    // A fatal failure inside a helper ends that helper and not the test, so it is checked for here
    // before anything relies on the sign-in.
    ASSERT_FALSE(HasFatalFailure());
    writeBoundTerminal({{"inUseBy", ""}});
    // This computer can't keep the binding: its preferences would lie under a file.
    QFile blocker(home.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The preferences are replaced before showRoot, which makes the session from the fixture's
    // services. The new ones also start without a terminal, so the binding that writeBoundTerminal
    // stored in the old ones no longer counts.
    preferences = std::make_shared<MemorySessionPreferences>(home.filePath(QStringLiteral("blocked/prefs.ini")));
    TerminalRoot &root = showRoot();
    ASSERT_TRUE(waitUntil([&] { return !root.session().loading(); }));
    ASSERT_TRUE(auth.currentUser().has_value());
    const StoreModel store = StoreModel::fromDocumentSnapshot(read(QStringLiteral("Store/s1")));
    const TerminalModel terminal = TerminalModel::fromDocumentSnapshot(read(QStringLiteral("Terminal/t1")));
    // The backend's answer: the set-up time its document holds.
    TerminalModel setUp = terminal;
    setUp.setupTime = kSetupTime;
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/terminals/setup/t1"),
                 ScriptedReply::json(200, QByteArray::fromStdString(Json{{"result", setUp.toJson()}}.dump())));
    QPointer<TillConfigAlertDialog> dialog = showTillConfigAlertDialog(
        window.get(), store, terminal, TerminalStatus::setUp, std::nullopt, root.screenContext());
    count(dialog, QStringLiteral("20"), QStringLiteral("5"));
    enterPin(dialog, QStringLiteral("tillAction"), QStringLiteral("0000"));
    // The wait looks for a part of the message, so the wording around it may change without
    // breaking the test.
    ASSERT_TRUE(waitUntil([&] {
        const QStringList shown = toasts.messages();
        return std::any_of(shown.begin(), shown.end(),
                           [](const QString &m) { return m.contains(QLatin1String("could not be saved")); });
    })) << toasts.messages().join(" | ").toStdString();
    // The administrator stays, with the dialog and its counts, to try again.
    ASSERT_TRUE(dialog && dialog->isVisible());
    // The toast may appear before the busy state ends, so the end of loading is awaited rather
    // than checked at once.
    EXPECT_TRUE(waitUntil([&] { return !dialog->isLoading(); }));
    EXPECT_TRUE(dialog->findChild<QPushButton *>(QStringLiteral("tillAction"))->isVisible());
    EXPECT_EQ(dialog->countField(QStringLiteral("20"))->text(), QStringLiteral("5"));
    EXPECT_TRUE(auth.currentUser().has_value());
    // The session must not have taken the terminal over from the reply alone. A session bound in
    // memory with nothing stored would be lost at the next start.
    EXPECT_FALSE(root.session().terminal());

    // Once the binding can be kept the same dialog finishes the set-up: the administrator is signed out and the
    // staff login shows.
    ASSERT_TRUE(QFile::remove(home.filePath(QStringLiteral("blocked"))));
    enterPin(dialog, QStringLiteral("tillAction"), QStringLiteral("0000"));
    ASSERT_TRUE(waitUntil([&] { return preferences->terminal() == QStringLiteral("t1"); }))
        << toasts.messages().join(" | ").toStdString();
    EXPECT_EQ(preferences->setupTime(), kSetupTime);
    // The whole set-up is sent again, so the backend sees it twice and must accept it for a
    // terminal it has already set up. The scripted reply answers both times.
    EXPECT_EQ(requestsTo(QStringLiteral("/terminals/setup/t1")).size(), 2);
    EXPECT_TRUE(waitUntil([&] { return !auth.currentUser().has_value(); }));
    EXPECT_TRUE(settlesAt(root, QStringLiteral("/staff-login"))) << root.router()->location().toStdString();
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
}

// Drives the PIN through the bloc, without the login screen, while an administrator is still
// signed in. The backend refuses the login, which shows that the administrator is signed out
// before the request and not as a result of its success.
TEST_F(TillSetUpAuthEmulator, APinLoginSignsTheAdministratorOutFirstAndCarriesTheStaffCredential)
{
    signInAdministrator();
    ASSERT_FALSE(HasFatalFailure());
    writeBoundTerminal({{"inUseBy", ""}});
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/login/terminal/t1"),
                 ScriptedReply::json(403, R"({"result":"Wrong PIN"})"));
    TerminalRoot &root = showBoundRoot(false);
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/staff-login")));
    // This precondition makes the last check meaningful: if no one were signed in at this point,
    // finding no current user at the end would prove nothing.
    ASSERT_TRUE(auth.currentUser().has_value());
    TerminalAuthBloc &bloc = *root.screenContext().terminalAuthBloc;
    StaffModel staff;
    staff.id = QStringLiteral("st1");
    // The member is chosen before the first digit, because the bloc sends the login for the
    // selected member as soon as the PIN is complete.
    bloc.changeSelectedStaffToAuthenticate(staff);
    // Each digit's task is run to its end before the next is entered. The fourth one includes the
    // login, so the request and its refusal can be checked after the loop without waiting.
    for (int digit : {1, 2, 3, 4})
        runTask(bloc.changePin(root.session(), digit, *root.session().terminal()));
    const QList<RecordedRequest> logins = requestsTo(QStringLiteral("/login/terminal/t1"));
    ASSERT_EQ(logins.size(), 1);
    // The header shows which credential the request was sent with. Had the sign-out come after the
    // request, the administrator's token could still have been used for it.
    EXPECT_EQ(logins[0].header("AuthorizationMode"), QByteArray("jwt")) << "not the administrator's ID token";
    EXPECT_FALSE(auth.currentUser().has_value());
    EXPECT_TRUE(toasts.messages().contains(QStringLiteral("Failed to log in. Wrong PIN")));
}

// The dialog is deleted while its set-up request is on the way. The backend has accepted the
// set-up by then, so the work after the reply must not hang on the dialog: the binding is stored,
// the administrator signed out and the login shown all the same.
TEST_F(TillSetUpAuthEmulator, ASetUpAcceptedAfterItsDialogWentStillBindsThisComputer)
{
    signInAdministrator();
    ASSERT_FALSE(HasFatalFailure());
    writeBoundTerminal({{"inUseBy", ""}});
    preferences->setTerminal(QString());
    TerminalRoot &root = showRoot();
    ASSERT_TRUE(waitUntil([&] { return !root.session().loading(); }));
    const StoreModel store = StoreModel::fromDocumentSnapshot(read(QStringLiteral("Store/s1")));
    const TerminalModel terminal = TerminalModel::fromDocumentSnapshot(read(QStringLiteral("Terminal/t1")));
    TerminalModel setUp = terminal;
    setUp.setupTime = kSetupTime;
    ScriptedReply slow = ScriptedReply::json(200, QByteArray::fromStdString(Json{{"result", setUp.toJson()}}.dump()));
    // Half a second lies between the request being recorded and its reply. The test deletes the
    // dialog in that gap; an immediate reply could be handled before the deletion and the case
    // would not be tested.
    slow.delay = std::chrono::milliseconds(500);
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/terminals/setup/t1"), slow);
    QPointer<TillConfigAlertDialog> dialog = showTillConfigAlertDialog(
        window.get(), store, terminal, TerminalStatus::setUp, std::nullopt, root.screenContext());
    count(dialog, QStringLiteral("20"), QStringLiteral("5"));
    enterPin(dialog, QStringLiteral("tillAction"), QStringLiteral("0000"));
    // Waits until the request has arrived. Deleting the dialog earlier could stop the set-up
    // during the PIN check, before anything was sent, which is another case.
    ASSERT_TRUE(waitUntil([&] { return !requestsTo(QStringLiteral("/terminals/setup/t1")).isEmpty(); }));
    // The page under the dialog is rebuilt while the backend answers.
    delete dialog.data();
    // The toasts in the failure text help here, as there is no dialog left that could show what
    // went wrong.
    ASSERT_TRUE(waitUntil([&] { return preferences->terminal() == QStringLiteral("t1"); }))
        << toasts.messages().join(" | ").toStdString();
    EXPECT_EQ(preferences->setupTime(), kSetupTime);
    EXPECT_TRUE(waitUntil([&] { return !auth.currentUser().has_value(); }));
    EXPECT_TRUE(settlesAt(root, QStringLiteral("/staff-login"))) << root.router()->location().toStdString();
}

// Steps the inactivity count by hand to find the exact tick on which the dialog appears, then
// checks that it goes on counting behind the dialog, that Continue starts it afresh, and that
// input on the shell resets it. Calling timerLogic directly keeps the test from waiting real
// seconds.
TEST_F(TerminalScreenTest, TheInactivityDialogComesOnTheTwentySecondTickAndContinueReArmsIt)
{
    writeBoundTerminal();
    // Both durations are set on the store before the root is shown, so the session's first reading
    // of the store already has them. 300 is the full count in seconds and 20 the inactivity after
    // which the dialog is due.
    change(QStringLiteral("Store/s1"),
           {{"terminalSessionTimeoutDuration", 300}, {"terminalSessionShowInActivityDialogDuration", 20}});
    TerminalRoot &root = showBoundRoot();
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/terminal/customer")));
    AuthenticatedTerminalScreen *shell = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (shell = window->findChild<AuthenticatedTerminalScreen *>()) != nullptr; }));
    // Stopping the timer before the shell has started it would have no effect, as the shell would
    // start it later and real ticks would mix with those made by hand. Hence the wait until it
    // runs.
    ASSERT_TRUE(waitUntil([&] { return shell->inactivityTimer()->isActive(); }));
    // Stepped by hand from here.
    shell->inactivityTimer()->stop();
    UserActivityProvider &activity = root.activity();
    activity.changeRemainingSeconds(300);
    for (int tick = 1; tick <= 21; ++tick)
        shell->timerLogic();
    EXPECT_FALSE(shell->isInactivityDialogShown());
    // 300 less 21 ticks. The threshold of 20 has been passed by one second at this point, yet the
    // dialog shows only on the next tick, which finds 21 seconds gone.
    EXPECT_EQ(activity.remainingSeconds(), 279);
    shell->timerLogic();
    ASSERT_TRUE(shell->isInactivityDialogShown()) << "the 22nd tick after the last input";
    CustomAlertDialog *dialog = shell->inactivityDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("title"))->text(),
              QStringLiteral("You're currently logged in as ") + root.session().staff()->name);
    // The count keeps falling behind the dialog.
    shell->timerLogic();
    // One more tick has followed the one that opened the dialog. The count went from 279 after the
    // 21st tick to 278 after the 23rd, so of these two only one takes a second off.
    EXPECT_EQ(activity.remainingSeconds(), 278);

    // "Continue": full count, a new timer, and the dialog may come again.
    dialog->findChild<QPushButton *>(QStringLiteral("dialogButton1"))->click();
    ASSERT_TRUE(waitUntil([&] { return !shell->isInactivityDialogShown(); }));
    // 299 is accepted as well as 300, because the new timer is running for real and may have
    // ticked once while the test waited for the dialog to close.
    EXPECT_GE(activity.remainingSeconds(), 299);
    EXPECT_TRUE(shell->inactivityTimer()->isActive());
    shell->inactivityTimer()->stop();
    activity.changeRemainingSeconds(300);
    // The second round starts from 300 again and needs 22 ticks as the first did. This shows that
    // closing the dialog also cleared whatever marks it as shown; otherwise it would not come
    // back.
    for (int tick = 1; tick <= 22; ++tick)
        shell->timerLogic();
    EXPECT_TRUE(shell->isInactivityDialogShown());
    shell->inactivityDialog()->findChild<QPushButton *>(QStringLiteral("dialogButton1"))->click();
    ASSERT_TRUE(waitUntil([&] { return !shell->isInactivityDialogShown(); }));

    // Input on the shell restarts the count.
    shell->inactivityTimer()->stop();
    // A count well below the full one makes the reset visible: the step from 120 to 300 can't be
    // mistaken for a count that was full all along. The click must set it at once, as nothing
    // waits before the check.
    activity.changeRemainingSeconds(120);
    shell->inactivityTimer()->start();
    QTest::mouseMove(shell, QPoint(300, 300));
    QTest::mouseClick(shell, Qt::LeftButton, {}, QPoint(310, 300));
    EXPECT_EQ(activity.remainingSeconds(), 300);
}

// Runs the same stepping for several thresholds and compares the tick on which the dialog came,
// with 0 standing for a dialog that did not come at all. A root is built anew for each threshold,
// so that its session reads the changed store.
TEST_F(TerminalScreenTest, ADialogThresholdBeyondEveryCountNeverShowsTheDialog)
{
    writeBoundTerminal();
    // Whole and fractional thresholds, and ones far past any whole number of seconds (the usual way to turn the
    // dialog off).
    for (const auto &[threshold, shownAt] : QList<QPair<double, int>>{{20, 22}, {20.5, 22}, {1e10, 0}, {1e300, 0}}) {
        SCOPED_TRACE(threshold);
        // With 20 the dialog needs more than 20 seconds gone, and with 20.5 more than 20.5; in
        // whole seconds 21 is the first above either, so both show on the 22nd tick. 1e10 and
        // 1e300 don't fit a 32-bit integer, so they must be compared without being converted to
        // one.
        change(QStringLiteral("Store/s1"),
               {{"terminalSessionTimeoutDuration", 300}, {"terminalSessionShowInActivityDialogDuration", threshold}});
        TerminalRoot &root = showBoundRoot();
        ASSERT_TRUE(settlesAt(root, QStringLiteral("/terminal/customer")));
        AuthenticatedTerminalScreen *shell = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (shell = window->findChild<AuthenticatedTerminalScreen *>()) != nullptr; }));
        ASSERT_TRUE(waitUntil([&] { return shell->inactivityTimer()->isActive(); }));
        shell->inactivityTimer()->stop();
        root.activity().changeRemainingSeconds(300);
        int tick = 0;
        // The loop is bounded by the full count of 300, so it ends when no dialog comes. It also
        // stops at the first tick that shows one, which leaves that tick's number in `tick`.
        while (tick < 300 && !shell->isInactivityDialogShown()) {
            ++tick;
            shell->timerLogic();
        }
        EXPECT_EQ(shell->isInactivityDialogShown() ? tick : 0, shownAt);
        // The dialog is closed before the next round ends this root and builds another.
        if (CustomAlertDialog *dialog = shell->inactivityDialog())
            dialog->findChild<QPushButton *>(QStringLiteral("dialogButton1"))->click();
    }
}

// Two shifts on either side of the limit: one of 20 hours 59 minutes goes on, while one of exactly
// 21 hours ends, so the limit itself counts as reached. Ending a shift is recognised by the logout
// request for the member in use.
TEST_F(TerminalScreenTest, AShiftOfTwentyOneHoursEndsWhenTheShellFirstShows)
{
    const qint64 hour = 3600 * 1000;
    // A fixed "now": the cases do not depend on how long the machine takes to show the shell.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // With the clock fixed, `now - started` stays exactly the chosen length. On a running clock a
    // slow start of more than a minute would push the shorter shift over the limit.
    Clock::setNowMsForTesting(now);
    // A shared_ptr calls its deleter even when it holds null, so this object restores the system
    // clock whenever the test is left, including through a failed ASSERT. A unique_ptr would skip
    // its deleter for null.
    const std::shared_ptr<void> systemClockAgain(nullptr, [](void *) { Clock::setNowMsForTesting(std::nullopt); });
    for (const auto &[started, endsShift] :
         QList<QPair<qint64, bool>>{{20 * hour + 59 * 60 * 1000, false}, {21 * hour, true}}) {
        SCOPED_TRACE(started);
        apiServer.clearRequests();
        // The root goes before the window it shows in is replaced. The new window makes sure that
        // findChild below finds the shell of this round and not one left from the last.
        shownRoot.reset();
        window = std::make_unique<QMainWindow>();
        window->resize(1280, 720);
        writeBoundTerminal({{"shiftStartTime", now - started}});
        // The capture begins before the root is shown, since the message it looks for is logged
        // while the shell first appears.
        LogCapture log("pos.session");
        TerminalRoot &root = showBoundRoot();
        ASSERT_TRUE(settlesAt(root, QStringLiteral("/terminal/customer")));
        ASSERT_TRUE(waitUntil([&] { return window->findChild<AuthenticatedTerminalScreen *>() != nullptr; }));
        // The check has run once the shell has shown.
        ASSERT_TRUE(waitUntil([&] { return log.all().contains(QLatin1String("checkJWTstatus !")); }));
        // The log line has already shown that the check ran. For the shorter shift this matters
        // most: without it, finding no logout request could just mean that the check had not
        // happened yet. The extra 300 ms leave time for a request sent by mistake.
        if (endsShift) {
            ASSERT_TRUE(waitUntil([&] { return !requestsTo(QStringLiteral("/logout/terminal/t1")).isEmpty(); }));
            EXPECT_EQ(requestsTo(QStringLiteral("/logout/terminal/t1"))[0].body, QByteArray(R"({"inUseBy":"st1"})"));
        } else {
            waitUntil([] { return false; }, std::chrono::milliseconds(300));
            EXPECT_TRUE(requestsTo(QStringLiteral("/logout/terminal/t1")).isEmpty());
        }
    }
}

// Visits the shell's paths in four states: with no party current, with a customer, with a
// supplier, and in a session that has no store. The order matters, as the party pages redirect
// until a party is set, and the later branch checks rely on where the earlier loops left each
// branch.
TEST_F(TerminalScreenTest, EveryShellPathReachesItsPageAndTheMenusWorkWithoutAStore)
{
    writeBoundTerminal();
    TerminalRoot &root = showBoundRoot();
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/terminal/customer")));
    AppRouter *router = root.router();
    // Menus show their tiles.
    const QList<QPair<QString, QStringList>> menus = {
        {"/terminal/inventory", {"Categories", "Products", "Product\nBatches", "Stock\nTransfer", "Stock\nTake"}},
        {"/terminal/inventory/stock-transfer", {"Create\ntransfer", "Sent", "Received"}},
        {"/terminal/users", {"Customers", "Staff", "Suppliers"}},
        {"/terminal/reports", {"Activity", "Invoices", "Reserves", "Terminal\nHistory", "BuyBack"}},
        {"/terminal/settings", {"Printer", "Store"}},
        {"/terminal/customer", {"Search\nCustomer", "Guest\nCheckout", "Guest\nReturn", "Resume\nCart"}},
        {"/terminal/supplier", {"Search\nSupplier", "Resume\nCart"}},
    };
    for (const auto &[path, tiles] : menus) {
        SCOPED_TRACE(path.toStdString());
        router->go(path);
        // The location is read directly after go, without waiting: a menu path has to be accepted
        // at once and must not be redirected.
        EXPECT_EQ(router->location(), path);
        QStringList shown;
        for (GradientCard *card : shownPage(root)->findChildren<GradientCard *>())
            shown.append(card->title());
        EXPECT_EQ(shown, tiles);
    }
    // Every other path of the shell shows its page (the busy page until its screen comes) where it was sent, the
    // party pages while their party is current.
    const QStringList open = {"/terminal",
                              "/terminal/inventory/categories",
                              "/terminal/inventory/products",
                              "/terminal/inventory/product-batches",
                              "/terminal/inventory/stock-transfer/list",
                              "/terminal/inventory/stock-transfer/create",
                              "/terminal/inventory/stock-transfer/sent",
                              "/terminal/inventory/stock-transfer/sent-item-list",
                              "/terminal/inventory/stock-transfer/sent-item-list-action",
                              "/terminal/inventory/stock-transfer/received",
                              "/terminal/inventory/stock-transfer/received-item-list",
                              "/terminal/inventory/stock-transfer/received-item-list-action",
                              "/terminal/inventory/reconciliation",
                              "/terminal/users/customers",
                              "/terminal/users/staff",
                              "/terminal/users/suppliers",
                              "/terminal/reports/activity",
                              "/terminal/reports/invoices",
                              "/terminal/reports/invoices/view",
                              "/terminal/reports/invoices/buyback-extend",
                              "/terminal/reports/reserves",
                              "/terminal/reports/terminal-history",
                              "/terminal/reports/buyback",
                              "/terminal/repair-reports",
                              "/terminal/notifications",
                              "/terminal/settings/printer-config",
                              "/terminal/settings/store-settings",
                              "/terminal/customer/cart/resume",
                              "/terminal/customer/listing",
                              "/terminal/customer/create-customer",
                              "/terminal/customer/guest",
                              "/terminal/customer/guest-sales-list",
                              "/terminal/customer/guest-return",
                              "/terminal/supplier/cart/resume",
                              "/terminal/supplier/listing",
                              "/terminal/supplier/create-supplier"};
    const QStringList customerPages = {"/terminal/customer/dashboard",
                                       "/terminal/customer/action/sales-list",
                                       "/terminal/customer/action/sales-return",
                                       "/terminal/customer/action/create-sale",
                                       "/terminal/customer/action/saleback",
                                       "/terminal/customer/action/buyback-list",
                                       "/terminal/customer/action/buyback",
                                       "/terminal/customer/action/purchase-return",
                                       "/terminal/customer/action/purchase-list",
                                       "/terminal/customer/action/create-purchase",
                                       "/terminal/customer/action/settle-due",
                                       "/terminal/customer/action/services"};
    const QStringList supplierPages = {"/terminal/supplier/dashboard", "/terminal/supplier/action/create-purchase",
                                       "/terminal/supplier/action/purchase-return",
                                       "/terminal/supplier/action/purchase-list",
                                       "/terminal/supplier/action/settle-due"};
    // Goes to a path and checks that the router stayed there and which type of page it shows. The
    // services path is the exception with a screen of its own; the other paths passed to it are
    // expected to show a LoadingWidget.
    const auto showsItsPage = [&](const QString &path) {
        SCOPED_TRACE(path.toStdString());
        router->go(path);
        EXPECT_EQ(router->location(), path);
        if (path == QLatin1String("/terminal/customer/action/services")) {
            EXPECT_NE(dynamic_cast<CustomerServiceTerminalActionScreen *>(shownPage(root)), nullptr)
                << shownPage(root)->metaObject()->className();
            return;
        }
        EXPECT_NE(dynamic_cast<LoadingWidget *>(shownPage(root)), nullptr)
            << shownPage(root)->metaObject()->className();
    };
    for (const QString &path : open)
        showsItsPage(path);
    // No party current: the party pages lead back to their branch's top, and "action" alone leads on to it.
    for (const QString &path : customerPages + QStringList{"/terminal/customer/action"}) {
        router->go(path);
        // These paths are redirected, so the test waits for the location they settle at instead of
        // comparing it straight after go.
        EXPECT_TRUE(settlesAt(root, QStringLiteral("/terminal/customer"))) << path.toStdString();
    }
    for (const QString &path : supplierPages + QStringList{"/terminal/supplier/action"}) {
        router->go(path);
        EXPECT_TRUE(settlesAt(root, QStringLiteral("/terminal/supplier"))) << path.toStdString();
    }
    CustomerModel customer = CustomerModel::fromJson(loadModelJson("customer.json"));
    customer.image.reset();
    // The customer becomes the session's current party, and the task is run to its end first. The
    // very paths that led back to the branch's top a moment ago must now stay where they were
    // sent.
    runTask(root.session().setupCustomer(customer));
    for (const QString &path : customerPages)
        showsItsPage(path);
    // The repairs: its title, the status choices in order starting at "all", and a rebuild at every change.
    router->go(QStringLiteral("/terminal/customer/action/services"));
    auto *repairs = dynamic_cast<CustomerServiceTerminalActionScreen *>(shownPage(root));
    ASSERT_NE(repairs, nullptr);
    EXPECT_EQ(repairs->findChild<QLabel *>(QStringLiteral("repairsTitle"))->text(), QStringLiteral("Repairs"));
    auto *statuses = repairs->findChild<QComboBox *>(QStringLiteral("repairStatus"));
    ASSERT_NE(statuses, nullptr);
    QStringList values;
    QStringList labels;
    for (int i = 0; i < statuses->count(); ++i) {
        values.append(statuses->itemData(i).toString());
        labels.append(statuses->itemText(i));
    }
    // The stored values and the visible labels are compared separately, since they don't always
    // match: "notServiceable" is shown as "Not Repairable".
    EXPECT_EQ(values, (QStringList{"all", "onHold", "inProgress", "partOrdered", "jobCompleted", "notServiceable",
                                   "completed", "collected", "cancelled"}));
    EXPECT_EQ(labels, (QStringList{"All", "On Hold", "In Progress", "Part Ordered", "Job Completed", "Not Repairable",
                                   "Completed", "Collected", "Cancelled"}));
    EXPECT_EQ(repairs->status(), QStringLiteral("all"));
    // The number of builds so far is the starting point, which keeps the check independent of how
    // often the page was built while opening.
    const int builds = repairs->builds();
    statuses->setCurrentIndex(statuses->count() - 1);
    EXPECT_EQ(repairs->status(), QStringLiteral("cancelled"));
    QTest::keyClicks(repairs->findChild<QLineEdit *>(QStringLiteral("repairSearch")), QStringLiteral("ip"));
    EXPECT_EQ(repairs->searchText(), QStringLiteral("ip"));
    // Three builds: one for the new status, which is the last entry, "cancelled", and one for each
    // of the two letters typed into the search.
    EXPECT_EQ(repairs->builds(), builds + 3);
    // The bare top leads to the dashboard, whose closing shows the way back to it.
    router->go(QStringLiteral("/terminal/customer"));
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/terminal/customer/dashboard")));
    // Closing the dashboard uncovers the branch's top page. The customer is still current, so this
    // page has to offer a button back to the dashboard in place of redirecting to it again.
    router->pop();
    EXPECT_NE(shownPage(root)->findChild<QPushButton *>(QStringLiteral("viewDashboard")), nullptr);
    Json supplier = loadModelJson("supplier.json");
    supplier["image"] = nullptr;
    runTask(root.session().setupSupplier(SupplierModel::fromJson(supplier)));
    for (const QString &path : supplierPages)
        showsItsPage(path);
    // Clears the current parties before the branches are checked, so that no customer or supplier
    // redirect takes part in what follows.
    runTask(root.session().clearUsers());
    // A tile goes to its full path inside its branch, which keeps its stack while another is shown.
    router->go(QStringLiteral("/terminal/inventory"));
    shownPage(root)->findChildren<GradientCard *>().at(3)->findChild<QLabel *>();
    // Index 3 counts from zero and is the fourth tile of the inventory menu, "Stock Transfer" in
    // the list above.
    QTest::mouseClick(shownPage(root)->findChildren<GradientCard *>().at(3), Qt::LeftButton);
    EXPECT_EQ(router->location(), QStringLiteral("/terminal/inventory/stock-transfer"));
    // Branch 5 holds the reports and branch 3 the inventory. Switching to a branch shows the page
    // it was last at: for the reports that is buyback, the last path under "/terminal/reports" in
    // the loop, and on the way back the stock transfer page just opened by the click.
    router->shellBranches()->goBranch(5);
    EXPECT_EQ(router->location(), QStringLiteral("/terminal/reports/buyback")) << "as the loop left it";
    router->shellBranches()->goBranch(3);
    EXPECT_EQ(router->location(), QStringLiteral("/terminal/inventory/stock-transfer"));

    // Without a store or terminal in the session: the menus still show their tiles, the pages behind them
    // "Loading ...".
    AuthenticationServices unbound;
    unbound.auth = &auth;
    unbound.database = database;
    unbound.listener = listener;
    // A preferences file of its own, not yet written, and another machine id give this session
    // nothing to bind to. It shares the emulator with the root but can't find a terminal through
    // it.
    unbound.preferences = std::make_shared<MemorySessionPreferences>(home.filePath(QStringLiteral("unbound.ini")));
    unbound.machineId = [] { return QStringLiteral("other"); };
    AuthenticationProvider empty(unbound);
    // The context is copied, and the session and router are replaced in the copy, so the root's
    // own context stays as it was. Both must be set before getRoutes receives the context.
    ScreenContext services = root.screenContext();
    services.session = &empty;
    // The redirect of this router answers nothing for every path. Under the root's rules a session
    // without a terminal would be sent away from the shell, and its menus could not be looked at.
    AppRouter bare(AppRouter::defaultRoutes(), [](const QString &) { return std::nullopt; });
    services.router = &bare;
    bare.setShellRoute(TerminalRoute::getRoutes(services));
    bare.go(QStringLiteral("/terminal/reports"));
    QWidget *reports = bare.shellBranches()->navigator(5)->currentWidget();
    EXPECT_EQ(reports->findChildren<GradientCard *>().size(), 5);
    bare.go(QStringLiteral("/terminal/reports/activity"));
    QWidget *activity = bare.shellBranches()->navigator(5)->currentWidget();
    ASSERT_NE(activity->findChild<QLabel *>(QStringLiteral("loadingPageText")), nullptr);
    EXPECT_EQ(activity->findChild<QLabel *>(QStringLiteral("loadingPageText"))->text(), QStringLiteral("Loading ..."));
    // So does the till history the reports register, and with them it is the shell's own report. Each registration
    // provides the reports' pages into a registry of its own: the root's already holds them, and a page provided
    // twice stops the program.
    PageRegistry barePages;
    services.pages = &barePages;
    addTillReportRoutes(bare, services);
    bare.go(QStringLiteral("/terminal/reports/terminal-history"));
    QWidget *history = bare.shellBranches()->navigator(5)->currentWidget();
    ASSERT_NE(history->findChild<QLabel *>(QStringLiteral("loadingPageText")), nullptr);
    ScreenContext withReports = root.screenContext();
    PageRegistry reportPages;
    withReports.pages = &reportPages;
    addTillReportRoutes(*router, withReports);
    router->go(QStringLiteral("/terminal/reports"));
    router->go(QStringLiteral("/terminal/reports/terminal-history"));
    // After the registration the same path shows the report itself instead of the busy page seen
    // in the loop. The cast gives null for any other page, and the failure text then names the
    // class that was shown.
    auto *report = qobject_cast<TerminalHistoryDetailedScreen *>(shownPage(root));
    ASSERT_NE(report, nullptr) << shownPage(root)->metaObject()->className();
    EXPECT_TRUE(report->fromTerminal());
}

// Covers the terminal list from its query to its cards: which terminals appear and in what order,
// how the buttons follow a terminal's state, how a card reacts to a changed document, and how a
// PIN change is sent or given up.
TEST_F(TerminalScreenTest, TheTerminalListFollowsTheStoresTerminalsAndTheCardsShowTheirState)
{
    writeBoundTerminal({{"setup", true}, {"lock", false}, {"name", "B Till"}});
    // The other terminals start from the stored t1 document, so they have every field a real one
    // has and differ only in what the case is about.
    const Json base = runTask(database->getDocument(QStringLiteral("Terminal/t1"))).data();
    // The common state is not set up, locked and not in use; `changes` is applied last and so
    // overrides it. Passing an empty object gives exactly that state, which t3 uses.
    const auto terminal = [&base](const char *name, Json changes) {
        Json t = base;
        t["name"] = name;
        t["setup"] = false;
        t["lock"] = true;
        t["inUseBy"] = "";
        for (auto it = changes.begin(); it != changes.end(); ++it)
            t[it.key()] = it.value();
        return t;
    };
    // Of these five, t5 is deleted and t6 belongs to another store, so neither may appear. A
    // blocked terminal such as t4 does stay in the list. Together with t1 this makes four cards,
    // and t2 comes first because the order follows the names and not the ids.
    write(QStringLiteral("Terminal/t2"), terminal("A Till", {{"setup", true}, {"lock", true}}));
    write(QStringLiteral("Terminal/t3"), terminal("C Till", Json::object()));
    write(QStringLiteral("Terminal/t4"), terminal("D Till", {{"blocked", true}}));
    write(QStringLiteral("Terminal/t5"), terminal("E Till", {{"deleted", true}}));
    write(QStringLiteral("Terminal/t6"), terminal("F Till", {{"store", "s2"}}));
    TerminalRoot &root = showBoundRoot();
    StoreModel store = *root.session().store();
    auto list = std::make_unique<ListTerminalScreen>(store, root.screenContext());
    list->resize(1000, 600);
    list->show();
    ASSERT_TRUE(waitUntil([&] { return list->cards().size() == 4; }));
    QStringList names;
    for (TerminalCard *card : list->cards())
        names.append(card->terminal().name);
    EXPECT_EQ(names, (QStringList{"A Till", "B Till", "C Till", "D Till"}));
    // The same object name may belong to a button or a label depending on the card's state, so
    // both are tried. An empty string means that neither exists, which then fails the comparison
    // with the expected text.
    const auto text = [](TerminalCard *card, const QString &name) {
        auto *button = card->findChild<QPushButton *>(name);
        auto *label = card->findChild<QLabel *>(name);
        return button ? button->text() : label ? label->text() : QString();
    };
    TerminalCard *a = list->cards().at(0);
    // A Till is set up and locked, so it offers Unlink and Open Till. B Till is set up and
    // unlocked and offers Close Till. C Till is not set up, so it offers Setup and says that it is
    // ready for it.
    EXPECT_EQ(text(a, QStringLiteral("setupButton")), QStringLiteral("Unlink"));
    EXPECT_EQ(text(a, QStringLiteral("tillButton")), QStringLiteral("Open Till"));
    EXPECT_EQ(text(list->cards().at(1), QStringLiteral("tillButton")), QStringLiteral("Close Till"));
    EXPECT_EQ(text(list->cards().at(2), QStringLiteral("setupButton")), QStringLiteral("Setup"));
    EXPECT_EQ(text(list->cards().at(2), QStringLiteral("tillState")), QStringLiteral("Ready to Setup"));
    TerminalCard *blocked = list->cards().at(3);
    EXPECT_EQ(text(blocked, QStringLiteral("tillState")), QStringLiteral("Disabled"));
    EXPECT_FALSE(blocked->findChild<QPushButton *>(QStringLiteral("changePin"))->isEnabled());
    EXPECT_FALSE(blocked->findChild<QPushButton *>(QStringLiteral("setupButton"))->isEnabled());

    // An opened till turns the card as soon as the document changes.
    change(QStringLiteral("Terminal/t2"), {{"lock", false}});
    // The cards are fetched from the list again on every poll, and an empty list is allowed for,
    // because an update may rebuild them. Pointers taken earlier, such as `a`, are not used after
    // the change.
    ASSERT_TRUE(waitUntil([&] {
        return !list->cards().isEmpty() && text(list->cards().at(0), QStringLiteral("tillButton")) == "Close Till";
    }));

    // The PIN change: too short refused; then only the PIN changes of the document as it is now.
    list->cards().at(0)->changePin();
    auto *dialog = list->findChild<QDialog *>(QStringLiteral("changePinDialog"));
    ASSERT_NE(dialog, nullptr);
    // Watches the dialog so that the test can later wait for its deletion, after the plain pointer
    // has become unusable.
    QPointer<QDialog> updated(dialog);
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("pinField")), QStringLiteral("123"));
    dialog->findChild<QPushButton *>(QStringLiteral("changePinUpdate"))->click();
    EXPECT_TRUE(toasts.messages().contains(QStringLiteral("Please provide 4 digit PIN atleast !")));
    // The document changes while the PIN dialog is open. The request must carry this port, which
    // shows that the document is read again when the change is sent and that an edit made in the
    // meantime isn't overwritten with older values.
    change(QStringLiteral("Terminal/t2"), {{"receiptThermalPrinterPort", 9101}});
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/terminals/t2"),
                 ScriptedReply::json(200, R"({"result":"ok"})"));
    // The refused "123" is still in the field, so typing "4x" makes "1234x". That is five
    // characters and passes the minimum of four; the letter is kept, since only the length is
    // tested.
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("pinField")), QStringLiteral("4x"));
    dialog->findChild<QPushButton *>(QStringLiteral("changePinUpdate"))->click();
    ASSERT_TRUE(waitUntil([&] { return !requestsTo(QStringLiteral("/terminals/t2")).isEmpty(); }));
    const Json sent = Json::parse(requestsTo(QStringLiteral("/terminals/t2"))[0].body.toStdString());
    EXPECT_EQ(sent["pin"], "1234x");
    EXPECT_EQ(sent["receiptThermalPrinterPort"], 9101);
    EXPECT_EQ(sent["lock"], false);
    EXPECT_TRUE(
        waitUntil([&] { return toasts.messages().contains(QStringLiteral("Terminal Pin Updated Successfully")); }));

    // A tap outside the PIN change closes it, sending nothing.
    ASSERT_TRUE(waitUntil([&] { return updated.isNull(); }));
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    list->cards().at(0)->changePin();
    QPointer<QDialog> outside = list->findChild<QDialog *>(QStringLiteral("changePinDialog"));
    ASSERT_TRUE(outside && outside->isVisible());
    // The click goes to the list widget itself, near its top left corner and outside the dialog.
    // The request count below stays at one, the one from the earlier change.
    QTest::mouseClick(list.get(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(waitUntil([&] { return outside.isNull() || !outside->isVisible(); }));
    EXPECT_EQ(requestsTo(QStringLiteral("/terminals/t2")).size(), 1);

    // A store with only deleted terminals.
    write(QStringLiteral("Terminal/t9"), {{"store", "s9"}, {"name", "Gone"}, {"deleted", true}});
    StoreModel other = store;
    other.id = QStringLiteral("s9");
    ListTerminalScreen none(other, root.screenContext());
    // The label may be created only when the query has answered, so its existence is awaited
    // before its text is read.
    ASSERT_TRUE(waitUntil([&] { return none.findChild<QLabel *>(QStringLiteral("terminalListText")) != nullptr; }));
    EXPECT_EQ(none.findChild<QLabel *>(QStringLiteral("terminalListText"))->text(),
              QStringLiteral("No terminal found"));
}

} // namespace
} // namespace pos::test::terminal
