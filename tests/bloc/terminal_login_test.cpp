// The staff login, unlock and logout of a linked terminal, sent with the real client to a loopback backend. The
// session is the real one, signed out, with the binding's terminal id in a real preferences file and the staff
// token in memory (the shared isolated fixture's preferences).

#include "bloc/cart_bloc.h"
#include "bloc/terminal/staff_unlock_terminal_bloc.h"
#include "bloc/terminal/terminal_auth_bloc.h"
#include "platform/cloud_auth_rest.h"
#include "platform/document_database.h"
#include "platform/document_listener.h"
#include "provider/authentication.h"
#include "provider/session_preferences.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/session_fixture.h"

#include <QSettings>

#include "model/json.h"
#include <QTest>

#include <gtest/gtest.h>

namespace pos::test {
namespace {

// Builds the terminal detail reply: the terminal's own JSON under "result", the wrapper the other
// scripted replies use too. The store given here is the one the carts end up with after a login.
QByteArray terminalJson(const QString &id, const QString &store)
{
    TerminalModel terminal;
    terminal.id = id;
    terminal.name = QStringLiteral("Till 1");
    terminal.store = store;
    return QByteArray::fromStdString(Json{{"result", terminal.toJson()}}.dump());
}

// The shared isolated set-up (home, environment, loopback backend, toasts, signed-out sign-in), with a session
// whose binding holds only the terminal id: nothing is read from the database, which is never reached.
class TerminalLoginTest : public IsolatedTest
{
protected:
    void SetUp() override
    {
        IsolatedTest::SetUp();
        // An ASSERT that fails in the base set-up returns from that function alone, so the failure
        // has to be looked for here before its members are used.
        if (HasFatalFailure())
            return;
        const QString file = home.filePath(QStringLiteral("prefs.ini"));
        // The temporary QSettings writes its file when it is destroyed at the end of this
        // statement, so the binding is on disk before the preferences open the same file on the
        // next line.
        QSettings(file, QSettings::IniFormat).setValue(QStringLiteral("terminal"), QStringLiteral("t1"));
        startSession(std::make_shared<MemorySessionPreferences>(file));

        staff.id = QStringLiteral("st1");
        staff.name = QStringLiteral("Ann Lee");
        terminal.id = QStringLiteral("t1");
        terminal.store = QStringLiteral("s1");
        // The login takes its "inUseBy" from the member selected here, which is why the request
        // bodies below carry "st1".
        bloc.changeSelectedStaffToAuthenticate(staff);
    }

    // A session on `kept` (its token emptied first), signed out and bound to "t1".
    void startSession(std::shared_ptr<MemorySessionPreferences> kept)
    {
        // The old session goes first, while the preferences and services it was built on still
        // exist. This lets a test call the method again to swap the preferences that SetUp gave
        // it.
        session.reset();
        AuthenticationServices services;
        // A plain pointer to the fixture's sign-in: the session does not own it and must be gone
        // before the fixture is.
        services.auth = &auth;
        DocumentDatabaseOptions options;
        options.projectId = QStringLiteral("demo-login");
        options.emulatorHost = QStringLiteral("127.0.0.1:1");
        services.database = std::make_shared<RestDocumentDatabase>(options);
        // The listener is made from the database object itself, so the database has to be set
        // before this line dereferences it.
        services.listener = std::make_shared<PollingDocumentListener>(*services.database);
        preferences = std::move(kept);
        preferences->token.clear();
        services.preferences = preferences;
        services.machineId = [] { return QStringLiteral("machine-1"); };
        session = std::make_unique<AuthenticationProvider>(std::move(services));
        // The session loads its binding after construction, so tests must not use it until loading
        // ends. A timeout here fails the test but returns from this method alone.
        ASSERT_TRUE(waitUntil([&] { return !session->loading(); }));
    }

    void TearDown() override
    {
        // Members of this class would otherwise outlive the base TearDown, leaving the session
        // with services the base has already taken down.
        session.reset();
        IsolatedTest::TearDown();
    }

    // Enters the digits on the pad; the last one's login is awaited.
    void enter(const QList<int> &digits)
    {
        // The tasks before the last are dropped without being awaited, which works because a QCoro
        // task starts running when it is called: the digit is stored by the time changePin
        // returns. The last digit's task is run to its end, so the caller can check the login's
        // outcome straight away.
        for (int i = 0; i < digits.size(); ++i) {
            auto task = bloc.changePin(*session, digits[i], terminal);
            if (i == digits.size() - 1)
                runTask(std::move(task));
        }
    }

    // Matches on the path alone, whatever the method, and returns copies in order of arrival.
    // Tests use it where other requests, such as the carts' offers, may be mixed in.
    QList<RecordedRequest> requestsTo(const QString &path) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &r : apiServer.requests()) {
            if (r.path == path)
                found.append(r);
        }
        return found;
    }

    std::shared_ptr<MemorySessionPreferences> preferences;
    std::unique_ptr<AuthenticationProvider> session;
    CartBloc carts;
    // Declared after the carts because members are built in this order and the bloc is given a
    // reference to them.
    TerminalAuthBloc bloc{carts};
    StaffModel staff;
    TerminalModel terminal;
};

TEST_F(TerminalLoginTest, TheFourthDigitSendsOneLoginThenKeepsTheTokenAndGivesTheSessionItsCarts)
{
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/login/terminal/t1"),
                 ScriptedReply::json(200, R"({"result":{"token":"staff-jwt-1"}})"));
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/terminals/detail/t1"),
                 ScriptedReply::json(200, terminalJson(QStringLiteral("t1"), QStringLiteral("s1"))));
    // The carts ask for the store's offers once logged in: an empty list, so that no toast of theirs can land among
    // the login's own, however late the check below runs.
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/products/offer/available/s1"),
                 ScriptedReply::json(200, R"({"result":[]})"));

    // Three digits, Backspace, two more: the login carries the four held at that moment.
    runTask(bloc.changePin(*session, 1, terminal));
    runTask(bloc.changePin(*session, 2, terminal));
    runTask(bloc.changePin(*session, 3, terminal));
    // Three digits are one short of a full entry, so nothing may have been sent yet.
    EXPECT_TRUE(apiServer.requests().isEmpty());
    bloc.backSpaceFn();
    EXPECT_EQ(bloc.pinList().value(), (QList<int>{1, 2}));
    // Backspace took the 3, leaving 1, 2. The 4 makes three digits and the 5 makes four, so the
    // PIN sent is "1245", in order of entry and without the removed digit.
    enter({4, 5});

    const QList<RecordedRequest> logins = requestsTo(QStringLiteral("/login/terminal/t1"));
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(logins[0].method, QStringLiteral("PUT"));
    EXPECT_EQ(logins[0].body, QByteArray(R"({"inUseBy":"st1","password":"1245"})"));
    ASSERT_EQ(requestsTo(QStringLiteral("/terminals/detail/t1")).size(), 1);
    // The token from the login reply must have reached the preferences, and the detail request
    // must have followed once, before the carts are set up.
    EXPECT_EQ(preferences->token, QStringLiteral("staff-jwt-1"));
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("You successfully logged in")});
    EXPECT_EQ(toasts.shown().constFirst().toast.type, CustomToastType::success);
    EXPECT_TRUE(session->cartsInitialised());
    // Waits for the cart to have a value before value() is read; its staff comes from the login
    // and its store from the terminal detail reply.
    ASSERT_TRUE(waitUntil([&] { return carts.salesCart().hasValue(); }));
    EXPECT_EQ(carts.salesCart().value().staff, QStringLiteral("st1"));
    EXPECT_EQ(carts.salesCart().value().store, QStringLiteral("s1"));
    EXPECT_EQ(carts.salesCart().value().terminal, QStringLiteral("t1"));
    EXPECT_TRUE(bloc.pinList().value().isEmpty());
    EXPECT_FALSE(bloc.isLoading().value());
    EXPECT_EQ(bloc.selectedStaffToAuthenticate().value()->id, QStringLiteral("st1"))
        << "a login keeps the chosen member";
    // The carts go on to fetch the store's offers; let that request land here, not on the next test's server.
    EXPECT_TRUE(apiServer.waitForRequests(3));
}

TEST_F(TerminalLoginTest, ALoginStartsWithNoCustomerAsItsCartsDo)
{
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/login/terminal/t1"),
                 ScriptedReply::json(200, R"({"result":{"token":"staff-jwt-1"}})"));
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/terminals/detail/t1"),
                 ScriptedReply::json(200, terminalJson(QStringLiteral("t1"), QStringLiteral("s1"))));
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/products/offer/available/s1"),
                 ScriptedReply::json(200, R"({"result":[]})"));
    // A customer the member before chose, still held when this login comes.
    CustomerModel customer;
    customer.id = QStringLiteral("cus-1");
    customer.firstName = QStringLiteral("SAM");
    // Set before the login so that there is something for it to clear. Without this the checks for
    // no customer would pass on a session that had never held one.
    runTask(session->setupCustomer(customer));

    enter({1, 2, 3, 4});
    ASSERT_TRUE(waitUntil([&] { return carts.salesCart().hasValue(); }));
    // Three places hold the customer: the cart, the session and activeCustomer(). They must agree
    // after a login, or a screen could show a customer that the sale does not have.
    EXPECT_FALSE(carts.salesCart().value().customer);
    EXPECT_FALSE(session->customer()) << "the screens show the carts' customer: none";
    EXPECT_FALSE(activeCustomer());
    // The three are the login, the terminal detail and the offers; waiting for the last keeps it
    // from reaching the next test's server.
    EXPECT_TRUE(apiServer.waitForRequests(3));
}

TEST_F(TerminalLoginTest, DigitsWhileALoginIsInFlightAreNotStoredAndSendNothing)
{
    ScriptedReply slow = ScriptedReply::json(403, R"({"result":"Wrong PIN"})");
    // Holds the reply back long enough for the further digits below to be entered while the login
    // is still out.
    slow.delay = std::chrono::milliseconds(300);
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/login/terminal/t1"), slow);

    for (int digit : {1, 2, 3})
        runTask(bloc.changePin(*session, digit, terminal));
    // Kept rather than run: the call has already started the login, and the task is awaited later,
    // once the entries made in between have been checked.
    auto login = bloc.changePin(*session, 4, terminal);
    // Seeing the request arrive proves that the login is under way, so the checks below do not
    // depend on timing alone.
    ASSERT_TRUE(apiServer.waitForRequests(1));
    EXPECT_TRUE(bloc.isLoading().value());
    EXPECT_EQ(bloc.pinList().value().size(), 4);
    // Both ways in, the pad and the keyboard, must refuse a digit while busy. Were the 7 stored,
    // the entry would hold five digits.
    runTask(bloc.changePin(*session, 7, terminal));
    PinKey key;
    key.label = QStringLiteral("8");
    key.isPress = true;
    runTask(bloc.changePinFromRawKeyboard(*session, key, terminal));
    EXPECT_EQ(bloc.pinList().value(), (QList<int>{1, 2, 3, 4}));
    runTask(std::move(login));

    EXPECT_EQ(requestsTo(QStringLiteral("/login/terminal/t1")).size(), 1);
    // A refusal: the backend's message, the circles empty, no token.
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Failed to log in. Wrong PIN")});
    EXPECT_TRUE(bloc.pinList().value().isEmpty());
    EXPECT_FALSE(bloc.isLoading().value());
    // A refusal must stop before the token is stored, so not even an attempt to write is counted.
    EXPECT_EQ(preferences->writes, 0);
    EXPECT_FALSE(session->cartsInitialised());
}

TEST_F(TerminalLoginTest, BackspaceOrChangeStaffDuringALoginStartNoSecondCheck)
{
    ScriptedReply slow = ScriptedReply::json(403, R"({"result":"Wrong PIN"})");
    // Both endpoints share the delayed refusal, so each check stays open while the entry is
    // disturbed.
    slow.delay = std::chrono::milliseconds(300);
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/login/terminal/t1"), slow);
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/terminals/unlock/t1"), slow);
    StaffModel other;
    other.id = QStringLiteral("st2");

    // Backspace then a digit, and "Change Staff" then another member's four digits, while the login is out.
    for (const bool changeStaff : {false, true}) {
        SCOPED_TRACE(changeStaff ? "change staff" : "backspace");
        // Forgets the requests of the pass before; otherwise the wait for one request would be met
        // at once by an old login.
        apiServer.clearRequests();
        bloc.changeSelectedStaffToAuthenticate(staff);
        for (int digit : {1, 2, 3})
            runTask(bloc.changePin(*session, digit, terminal));
        auto login = bloc.changePin(*session, 4, terminal);
        ASSERT_TRUE(apiServer.waitForRequests(1));
        if (changeStaff) {
            bloc.changeSelectedStaffToAuthenticate(std::nullopt);
            bloc.clearPinList();
            // The selection moves from "st1" to "st2" while the login for "st1" is out. Four more
            // digits would be a full entry for the new member, so this tests that being busy
            // blocks a second login even after the circles were emptied.
            bloc.changeSelectedStaffToAuthenticate(other);
            for (int digit : {5, 6, 7, 8})
                runTask(bloc.changePin(*session, digit, terminal));
        } else {
            // If Backspace left 1, 2, 3 and the 7 were then stored, the entry would be full again
            // and could send "1237" as a second login.
            bloc.backSpaceFn();
            runTask(bloc.changePin(*session, 7, terminal));
        }
        EXPECT_TRUE(bloc.isLoading().value()) << "busy until the one login answers";
        runTask(std::move(login));
        // Runs the event loop for longer than the 300 ms reply delay, so a second request started
        // late would have arrived and be counted below.
        QTest::qWait(400);
        const QList<RecordedRequest> logins = requestsTo(QStringLiteral("/login/terminal/t1"));
        ASSERT_EQ(logins.size(), 1);
        // What was typed for the member chosen at the fourth digit.
        EXPECT_EQ(logins[0].body, QByteArray(R"({"inUseBy":"st1","password":"1234"})"));
        EXPECT_FALSE(bloc.isLoading().value());
    }

    // The unlock the same way.
    apiServer.clearRequests();
    // The unlock has its own bloc and busy state, and needs neither a session nor a chosen member.
    StaffUnlockTerminalBloc unlock;
    for (int digit : {9, 8, 7})
        runTask(unlock.changePin(digit, terminal));
    auto check = unlock.changePin(6, terminal);
    ASSERT_TRUE(apiServer.waitForRequests(1));
    // The same trap as above: 9, 8, 7 and then a 1 would make a second full entry while "9876" is
    // being checked.
    unlock.backSpaceFn();
    runTask(unlock.changePin(1, terminal));
    EXPECT_TRUE(unlock.isLoading().value());
    runTask(std::move(check));
    QTest::qWait(400);
    // Stops the test here if the count is wrong, since the next line indexes the first request.
    ASSERT_EQ(requestsTo(QStringLiteral("/terminals/unlock/t1")).size(), 1);
    EXPECT_EQ(requestsTo(QStringLiteral("/terminals/unlock/t1"))[0].body, QByteArray(R"({"password":"9876"})"));
    EXPECT_FALSE(unlock.isLoading().value());
}

TEST_F(TerminalLoginTest, ALoginWhoseTerminalDetailFailsKeepsTheTokenAndLeavesTheCarts)
{
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/login/terminal/t1"),
                 ScriptedReply::json(200, R"({"result":{"token":"staff-jwt-2"}})"));
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/terminals/detail/t1"),
                 ScriptedReply::json(404, R"({"result":"Terminal not found"})"));
    // Zero is a digit like the others: four of them make a full entry and send the login.
    enter({0, 0, 0, 0});
    // The token is stored before the terminal detail is fetched, so it stays when that fetch
    // fails. The carts need the detail, so they are left untouched, and the one toast is the
    // backend's message with no success toast beside it.
    EXPECT_EQ(preferences->token, QStringLiteral("staff-jwt-2"));
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Terminal not found")});
    EXPECT_FALSE(carts.salesCart().hasValue());
    EXPECT_FALSE(session->cartsInitialised());
    EXPECT_TRUE(bloc.pinList().value().isEmpty());
}

TEST_F(TerminalLoginTest, ALoginThatThrowsShowsFailedToLogInAndEmptiesTheCircles)
{
    struct Case
    {
        const char *name;
        ScriptedReply reply;
    };
    ScriptedReply notJson;
    notJson.body = "<html>bad gateway</html>";
    notJson.contentType = "text/html";
    const QList<Case> cases = {
        {"reply not JSON", notJson},
        {"token not text", ScriptedReply::json(200, R"({"result":{"token":42}})")},
        {"no token", ScriptedReply::json(200, R"({"result":{}})")},
    };
    // One bloc and one session serve the three cases, so each case also proves that the failure
    // before it left the entry empty and the bloc ready for four new digits.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        apiServer.clearRequests();
        apiServer.on(QStringLiteral("PUT"), QStringLiteral("/login/terminal/t1"), c.reply);
        enter({5, 6, 7, 8});
        EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Failed to log in")});
        EXPECT_TRUE(bloc.pinList().value().isEmpty());
        EXPECT_FALSE(bloc.isLoading().value());
        // Looks at this path rather than the total, because a login whose reply has no token can
        // also send a logout. The terminal detail must not be asked for without a usable token.
        EXPECT_TRUE(requestsTo(QStringLiteral("/terminals/detail/t1")).isEmpty());
        EXPECT_EQ(preferences->writes, 0);
    }
}

TEST_F(TerminalLoginTest, KeyboardEntryTakesDigitKeysAndBackspaceAndRefusesMixedLabels)
{
    // Makes a key press event. The label and the held Backspace are separate fields, so one event
    // can carry a digit, a Backspace, or both.
    const auto press = [](const QString &label, bool backspaceHeld = false) {
        PinKey key;
        key.label = label;
        key.isPress = true;
        key.backspaceHeld = backspaceHeld;
        return key;
    };
    runTask(bloc.changePinFromRawKeyboard(*session, press(QStringLiteral("3")), terminal));
    runTask(bloc.changePinFromRawKeyboard(*session, press(QStringLiteral("9")), terminal));
    EXPECT_EQ(bloc.pinList().value(), (QList<int>{3, 9}));

    // A release stores nothing; a label mixing a digit with other text is refused; a number past 9 only logs.
    PinKey release = press(QStringLiteral("4"));
    release.isPress = false;
    runTask(bloc.changePinFromRawKeyboard(*session, release, terminal));
    // "1a" starts with a digit but is refused whole, with a toast; the 1 is not picked out of it.
    runTask(bloc.changePinFromRawKeyboard(*session, press(QStringLiteral("1a")), terminal));
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Pin should be a digit")});
    {
        // The capture lives in its own block so that it covers this one event. "12" is a number,
        // so it passes the check that stopped "1a" but is still not stored.
        LogCapture log("default", LogCapture::EveryLine);
        runTask(bloc.changePinFromRawKeyboard(*session, press(QStringLiteral("12")), terminal));
        EXPECT_TRUE(log.all().contains(QStringLiteral("error: pin entered")) &&
                    log.all().contains(QStringLiteral("12")))
            << log.all().toStdString();
    }
    EXPECT_EQ(bloc.pinList().value(), (QList<int>{3, 9}));

    // A digit pressed while Backspace is held is stored and removed by the same event; Backspace alone removes one
    // more, and on an empty entry nothing.
    runTask(bloc.changePinFromRawKeyboard(*session, press(QStringLiteral("5"), true), terminal));
    // The 5 makes 3, 9, 5 and the held Backspace takes it off again, leaving 3, 9.
    EXPECT_EQ(bloc.pinList().value(), (QList<int>{3, 9}));
    // Three events for two digits: the first removes the 9, the second the 3, and the third finds
    // nothing to remove.
    runTask(bloc.changePinFromRawKeyboard(*session, press(QString(), true), terminal));
    runTask(bloc.changePinFromRawKeyboard(*session, press(QString(), true), terminal));
    runTask(bloc.changePinFromRawKeyboard(*session, press(QString(), true), terminal));
    EXPECT_TRUE(bloc.pinList().value().isEmpty());
    // The entry held at most three digits at any moment, so no login was due.
    EXPECT_TRUE(apiServer.requests().isEmpty());
}

TEST_F(TerminalLoginTest, UnlockSendsOnlyThePinAndToastsEachOutcome)
{
    StaffUnlockTerminalBloc unlock;
    ScriptedReply notJson;
    notJson.body = "oops";
    notJson.contentType = "text/plain";
    struct Case
    {
        const char *name;
        ScriptedReply reply;
        QString toast;
        CustomToastType type;
    };
    // A refusal adds the backend's message to the failure text, while a reply that cannot be read
    // has no message to add and shows the text alone.
    const QList<Case> cases = {
        {"accepted", ScriptedReply::json(200, R"({"result":"ok"})"), QStringLiteral("Terminal successfully unlocked"),
         CustomToastType::success},
        {"refused", ScriptedReply::json(422, R"({"result":"Wrong PIN"})"),
         QStringLiteral("Failed unlock terminal. Wrong PIN"), CustomToastType::error},
        {"throws", notJson, QStringLiteral("Failed unlock terminal."), CustomToastType::error},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        apiServer.clearRequests();
        // Setting the same route again replaces its reply, so each case gets its own answer.
        apiServer.on(QStringLiteral("PUT"), QStringLiteral("/terminals/unlock/t1"), c.reply);
        for (int digit : {9, 8, 7})
            runTask(unlock.changePin(digit, terminal));
        runTask(unlock.changePin(6, terminal));
        // Counts every request, not just those to the unlock path: an unlock is one PUT with
        // nothing before or after it.
        ASSERT_EQ(apiServer.requests().size(), 1);
        EXPECT_EQ(apiServer.requests()[0].method, QStringLiteral("PUT"));
        EXPECT_EQ(apiServer.requests()[0].body, QByteArray(R"({"password":"9876"})"));
        ASSERT_EQ(toasts.shown().size(), 1);
        EXPECT_EQ(toasts.shown()[0].toast.message, c.toast);
        EXPECT_EQ(toasts.shown()[0].toast.type, c.type);
        // The entry empties after success and failure alike, which the next case relies on to
        // reach exactly four digits again.
        EXPECT_TRUE(unlock.pinList().value().isEmpty());
        EXPECT_FALSE(unlock.isLoading().value());
    }
}

TEST_F(TerminalLoginTest, LogoutToastsItsOutcomeAndAlwaysCompletes)
{
    ScriptedReply notJson;
    notJson.body = "down";
    notJson.contentType = "text/plain";
    // The replies are handed out in this order, one for each logout below: accepted, refused, then
    // unreadable.
    apiServer.onSequence(QStringLiteral("PUT"), QStringLiteral("/logout/terminal/t1"),
                         {ScriptedReply::json(200, R"({"result":"ok"})"),
                          ScriptedReply::json(403, R"({"result":"Not logged in"})"), notJson});
    // A static call, so a logout needs no bloc or session. The tasks run to their end even for the
    // refusal and the unreadable reply: the errors become toasts and do not reach the caller.
    runTask(TerminalAuthBloc::logOutStaffFromTerminal(staff, terminal));
    runTask(TerminalAuthBloc::logOutStaffFromTerminal(staff, terminal));
    runTask(TerminalAuthBloc::logOutStaffFromTerminal(staff, terminal));
    ASSERT_EQ(apiServer.requests().size(), 3);
    EXPECT_EQ(apiServer.requests()[0].body, QByteArray(R"({"inUseBy":"st1"})"));
    const QStringList shown = toasts.messages();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], QStringLiteral("You successfully logged out"));
    EXPECT_EQ(shown[1], QStringLiteral("Not logged in"));
    // The wording for an unreadable reply is left open; what matters is that the user is told
    // something.
    EXPECT_FALSE(shown[2].isEmpty());
}

// A secret store that can't take the token: no default collection, locked, or not reachable at all.
class RefusingSecretStore : public MemorySessionPreferences
{
public:
    using MemorySessionPreferences::MemorySessionPreferences;
    QCoro::Task<void> setStaffToken(QString value) override
    {
        Q_UNUSED(value);
        // Counts the attempt before failing, so a test can tell a write that was tried and refused
        // from one that was never made. The token itself is left as it was.
        ++writes;
        throw SecretStoreError(5, QStringLiteral("The secret store could not be written: no default collection"));
        // Never reached, but its presence makes this function a coroutine. The exception is
        // therefore kept in the task and thrown where the task is awaited, as a failing real write
        // would be, instead of leaving the call itself.
        co_return;
    }
};

TEST_F(TerminalLoginTest, ASecretStoreThatCantKeepTheTokenStillLogsInAndSaysSoOnce)
{
    // Replaces the session made in SetUp. The same preferences file is opened again, so the
    // terminal is still bound to "t1" and only the token's storage differs.
    startSession(std::make_shared<RefusingSecretStore>(home.filePath(QStringLiteral("prefs.ini"))));
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/login/terminal/t1"),
                 ScriptedReply::json(200, R"({"result":{"token":"staff-jwt-1"}})"));
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/terminals/detail/t1"),
                 ScriptedReply::json(200, terminalJson(QStringLiteral("t1"), QStringLiteral("s1"))));
    // The carts' offers, asked for once logged in: an empty list, so that no late toast of theirs is counted here.
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/products/offer/available/s1"),
                 ScriptedReply::json(200, R"({"result":[]})"));
    enter({1, 2, 3, 4});
    // One attempt and no retry, even though it failed.
    EXPECT_EQ(preferences->writes, 1);
    // The warning comes first because the token is stored before the login is finished; the
    // success toast still follows, since the login goes on with the token it received.
    EXPECT_EQ(toasts.messages(),
              QStringList({TerminalAuthBloc::notRememberedText(), QStringLiteral("You successfully logged in")}));
    EXPECT_TRUE(session->cartsInitialised()) << "logged in and able to work";
    EXPECT_TRUE(requestsTo(QStringLiteral("/logout/terminal/t1")).isEmpty()) << "the login stands";
    EXPECT_EQ(requestsTo(QStringLiteral("/terminals/detail/t1")).size(), 1);
}

TEST_F(TerminalLoginTest, ALoginTheBackendTookButThatCantBeCompletedHereIsTakenBack)
{
    // The backend accepts the login, so it now counts "st1" as using the terminal, but the reply
    // has no "token" field to work with.
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/login/terminal/t1"),
                 ScriptedReply::json(200, R"({"result":{"no":"token"}})"));
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/logout/terminal/t1"),
                 ScriptedReply::json(200, R"({"result":"ok"})"));
    enter({1, 2, 3, 4});
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Failed to log in")});
    // Waited for, so the check holds even if the logout arrives after the login's own task has
    // ended.
    ASSERT_TRUE(waitUntil([&] { return !requestsTo(QStringLiteral("/logout/terminal/t1")).isEmpty(); }));
    // Names the member who was just logged in, in the same form as an ordinary logout, so the
    // terminal is not left taken by a login that this side could not use.
    EXPECT_EQ(requestsTo(QStringLiteral("/logout/terminal/t1")).front().body, QByteArray(R"({"inUseBy":"st1"})"));
    EXPECT_FALSE(session->cartsInitialised());
}

} // namespace
} // namespace pos::test
