// The session against the real document database emulator: binding at init, following the terminal's document,
// unbinding for good, staff logins and logouts, overtaken runs, the shift limit and the party operations.

#include "provider/provider_fixture.h"

#include "model/terminal.h"
#include "support/run_task.h"
#include "util/clock.h"

#include "model/json.h"

#include <QHostAddress>
#include <QTcpServer>

namespace pos::test {
namespace {

// startSession returns while init is still reading, so the first two expectations see the session
// before any document has arrived. Waiting for the staff member alone is enough for the rest: by
// then the terminal, the store and the listener are in place.
TEST_F(SessionTest, BindsAtInitAndReadsTheStaffMemberFromTheFirstSnapshot)
{
    writeBoundTerminal();
    bindPreferences(QStringLiteral("t1"));

    AuthenticationProvider &s = startSession();
    EXPECT_TRUE(s.loading()) << "loading lasts until the first init has read the documents";
    EXPECT_FALSE(s.cartsInitialised());

    ASSERT_TRUE(waitUntil([&] { return s.staff().has_value(); }));
    EXPECT_FALSE(s.loading());
    EXPECT_EQ(s.terminalId(), QStringLiteral("t1"));
    EXPECT_EQ(s.setupTime(), kSetupTime);
    ASSERT_TRUE(s.terminal());
    EXPECT_EQ(s.terminal()->id, "t1");
    EXPECT_EQ(s.terminal()->inUseBy, "st1");
    ASSERT_TRUE(s.store());
    EXPECT_EQ(s.store()->id, "s1");
    EXPECT_EQ(s.store()->name, "High Street");
    EXPECT_EQ(s.staff()->id, "st1");
    EXPECT_EQ(s.staff()->firstName, "JANE");
    EXPECT_TRUE(s.followsTerminal());
    // The log gets a path for each listen call, so a single entry shows that init subscribed once,
    // and a live count of 1 shows that this subscription has not been cancelled.
    EXPECT_EQ(tracking->log->paths, QStringList{QStringLiteral("Terminal/t1")});
    EXPECT_EQ(tracking->log->live, 1);
    EXPECT_GE(notifications, 2) << "one for the terminal and store, one for the staff member";
    EXPECT_TRUE(toasts.messages().isEmpty()) << toasts.messages().join(" | ").toStdString();
    EXPECT_EQ(preferences->removals, 0);

    // Bound and matching: later polls change nothing.
    const int before = notifications;
    // Nothing is expected to happen here, so there is no condition to wait for. Letting the
    // listener's interval pass gives a wrong notification the time to show.
    letListenerRun();
    EXPECT_EQ(notifications, before);
    EXPECT_TRUE(s.terminal());
}

// The first three rows store an incomplete binding, which ends quietly as unbound. The last two
// store a complete one whose terminal can't be read, which ends the same way but with one toast.
TEST_F(SessionTest, StaysUnboundWithoutACompleteBindingAndShowsAFailedRead)
{
    writeBoundTerminal();
    // A valid terminal that an id with a "/" in it would reach.
    write(QStringLiteral("Terminal/t1/Sub/x"), terminalDocument());

    struct Row
    {
        const char *name;
        std::optional<QString> terminal;
        std::optional<qint64> setupTime;
        bool toastShown;
    };
    // In the last row the id "t1/Sub/x" put after "Terminal/" gives "Terminal/t1/Sub/x", the path
    // of the valid terminal written above. The read itself could succeed, so it is the id that has
    // to be refused.
    const Row rows[] = {
        {"nothing stored", std::nullopt, std::nullopt, false},
        {"empty terminal id", QString(), kSetupTime, false},
        {"no set-up time", QStringLiteral("t1"), std::nullopt, false},
        {"missing terminal document", QStringLiteral("gone"), kSetupTime, true},
        {"id reaching another document", QStringLiteral("t1/Sub/x"), kSetupTime, true},
    };
    int index = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        toasts.clear();
        // A preferences file for each row keeps a binding stored by one row from being read by the
        // next.
        preferences =
            std::make_shared<TestSessionPreferences>(home.filePath(QStringLiteral("preferences-%1.ini").arg(index++)));
        // An absent value is not stored at all, which is a different case from the second row,
        // where an empty id is stored.
        if (row.terminal)
            preferences->setTerminal(*row.terminal);
        if (row.setupTime)
            preferences->setSetupTime(*row.setupTime);
        // The log is shared by all rows and its created count does not go down, so each row
        // compares with the value at its own start.
        const int created = tracking->log->created;

        AuthenticationProvider &s = startSession();
        ASSERT_TRUE(waitUntil([&] { return !s.loading(); }));
        EXPECT_FALSE(s.terminal());
        EXPECT_FALSE(s.store());
        EXPECT_FALSE(s.staff());
        EXPECT_FALSE(s.followsTerminal());
        EXPECT_EQ(tracking->log->created, created);
        EXPECT_EQ(toasts.messages().size(), row.toastShown ? 1 : 0) << toasts.messages().join(" | ").toStdString();
    }
}

// Each row starts from a working binding, breaks it in one way through a snapshot, and then checks
// that restoring the match does not bring it back. Losing the binding drops the terminal, store
// and staff member, ends the subscription and clears what was stored.
TEST_F(SessionTest, ForgetsTheBindingForGoodWhenTheTerminalIsNotBoundToThisMachine)
{
    struct Row
    {
        const char *name;
        // These fields are merged into the existing document, so all others keep matching.
        Json documentChange; // applied to the terminal document while bound
        QString machineId;   // this machine's id from then on
        bool machineIdUnreadable;
    };
    // The set-up time has to match exactly: one millisecond more already counts as another set-up.
    // In the fourth row both ids are empty, and two equal empty ids must not pass as a match. In
    // the last row the till amount is harmless in itself; its change brings the snapshot on which
    // the session asks for the machine id and gets an exception.
    const Row rows[] = {
        {"set up on another machine", {{"deviceId", "machine-other"}}, QStringLiteral("machine-test-1"), false},
        {"set up again", {{"setupTime", kSetupTime + 1}}, QStringLiteral("machine-test-1"), false},
        {"device id removed", {{"deviceId", nullptr}}, QStringLiteral("machine-test-1"), false},
        {"no machine id, empty device id", {{"deviceId", ""}}, QString(), false},
        {"machine id unreadable", {{"cashInTill", 40.0}}, QStringLiteral("machine-test-1"), true},
    };
    int index = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows run on t1 to t5, so a terminal document altered by one row plays no part in the
        // next.
        const QString id = QStringLiteral("t%1").arg(++index);
        const QString path = QStringLiteral("Terminal/") + id;
        write(QStringLiteral("Store/s1"), storeDocument(QStringLiteral("High Street")));
        write(QStringLiteral("Staff/st1"), staffDocument(QStringLiteral("jane")));
        write(path, terminalDocument());
        preferences =
            std::make_shared<TestSessionPreferences>(home.filePath(QStringLiteral("preferences-%1.ini").arg(index)));
        bindPreferences(id);
        // The previous row may have left another id or the unreadable flag in these fixture
        // members, and the session has to bind first before the binding can be broken.
        machineId = QStringLiteral("machine-test-1");
        machineIdUnreadable = false;

        AuthenticationProvider &s = startBoundSession();
        ASSERT_TRUE(s.staff());
        ASSERT_EQ(tracking->log->live, 1);

        // The session's machine id function reads these members at each call, so the running
        // session sees the new values. They are set before the document changes, because the
        // snapshot of that change is judged by them.
        machineId = row.machineId;
        machineIdUnreadable = row.machineIdUnreadable;
        const int before = notifications;
        change(path, row.documentChange);

        // These are checked without waiting, as the binding is dropped while the snapshot is
        // handled. The removal of the token further down runs on its own and has to be waited for.
        EXPECT_FALSE(s.terminal());
        EXPECT_FALSE(s.store());
        EXPECT_FALSE(s.staff());
        EXPECT_FALSE(s.terminalId());
        EXPECT_FALSE(s.setupTime());
        EXPECT_GT(notifications, before);
        EXPECT_FALSE(s.followsTerminal());
        EXPECT_EQ(tracking->log->live, 0);
        EXPECT_EQ(preferences->terminal(), QString()) << "the stored binding is forgotten";
        EXPECT_TRUE(waitUntil([&] { return preferences->removals == 1; })) << "the staff token is forgotten";

        // Even when the document names this machine again, the session never takes it back.
        machineId = QStringLiteral("machine-test-1");
        machineIdUnreadable = false;
        const int delivered = tracking->log->delivered;
        // Written through the database directly, because change() would wait for a delivery that
        // must not come. An unchanged delivered count shows that the listener has really ended,
        // and not that the session merely ignored a snapshot.
        runTask(database->setDocument(path, terminalDocument({{"name", "Till again"}})));
        letListenerRun();
        EXPECT_EQ(tracking->log->delivered, delivered);
        EXPECT_FALSE(s.terminal());
        // Running init again on the same session stands for a restart: it reads the preferences
        // afresh, and the document matches this machine again, so the forgotten binding is what
        // keeps it unbound.
        runTask(s.init());
        EXPECT_FALSE(s.terminal()) << "the next start finds no binding";
        EXPECT_FALSE(s.followsTerminal());
    }
}

// A move takes effect in two steps: the store is read at once, while the terminal record held by
// the session keeps its old store id until a change that replaces the record.
TEST_F(SessionTest, ReloadsTheStoreWhenTheTerminalMovesAndTakesTheTerminalWithTheNextChange)
{
    writeBoundTerminal();
    write(QStringLiteral("Store/s2"), storeDocument(QStringLiteral("Market Street")));
    bindPreferences(QStringLiteral("t1"));
    AuthenticationProvider &s = startBoundSession();

    change(QStringLiteral("Terminal/t1"), {{"store", "s2"}});
    // change() returns once the snapshot has been delivered, but the new store is then read from
    // its own document, so its arrival needs a wait.
    ASSERT_TRUE(waitUntil([&] { return s.store() && s.store()->id == "s2"; }));
    EXPECT_EQ(s.store()->name, "Market Street");
    ASSERT_TRUE(s.terminal());
    EXPECT_EQ(s.terminal()->store, "s1") << "the terminal record waits for the next snapshot";
    EXPECT_TRUE(s.staff());

    // A lock change replaces the whole record, so the store id written in the earlier step comes
    // along with it. The store is already s2 and stays.
    change(QStringLiteral("Terminal/t1"), {{"lock", true}});
    EXPECT_EQ(s.terminal()->store, "s2");
    EXPECT_TRUE(s.terminal()->lock);
    EXPECT_EQ(s.store()->id, "s2");
}

// The rows build on each other in one document, so their order matters. Fields that do not replace
// the record pile up unseen until a row that does, which then brings them all in at once.
TEST_F(SessionTest, ReplacesTheTerminalOnlyWhenATillSettingChanges)
{
    writeBoundTerminal();
    bindPreferences(QStringLiteral("t1"));
    AuthenticationProvider &s = startBoundSession();

    struct Row
    {
        const char *field;
        Json value;
        bool replaces;
    };
    // For example, the first five rows leave the held record as it was, and the sixth,
    // labelPrinterDeviceCommand, replaces it and so brings in the new name, pin and paper size
    // too. The code page set near the end arrives with the receipt printer's device name in the
    // same way.
    const Row rows[] = {
        {"name", "Till renamed", false},
        {"pin", "9999", false},
        {"receiptPrinterDeviceCommand", "zpl", false},
        {"labelSize", "80x40mm", false},
        {"receiptPaperSize", 80, false},
        {"labelPrinterDeviceCommand", "zpl", true},
        {"receiptPrinterEscProfile", "default", false},
        {"lock", true, true},
        {"timeout", true, true},
        {"cashInTill", 99.5, true},
        {"labelThermalPrinterIP", "127.0.0.2", true},
        {"labelThermalPrinterPort", 9200, true},
        {"receiptThermalPrinterIP", "127.0.0.3", true},
        {"receiptThermalPrinterPort", 9300, true},
        {"receiptPrinterType", "usb", true},
        {"labelPrinterType", "network", true},
        {"labelPrinterEscCodePage", "CP437", false},
        {"receiptPrinterDeviceName", "Receipt USB", true},
        {"labelPrinterDeviceName", "Label USB", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.field);
        ASSERT_TRUE(s.terminal());
        // This has to be a copy: the record behind s.terminal() may be replaced while change()
        // runs, and the comparison needs the state from before.
        const TerminalModel held = *s.terminal();
        change(QStringLiteral("Terminal/t1"), {{row.field, row.value}});
        if (row.replaces) {
            // The whole record, earlier changes of other fields included.
            EXPECT_EQ(s.terminal()->toJson().dump(),
                      TerminalModel::fromDocumentSnapshot(read(QStringLiteral("Terminal/t1"))).toJson().dump());
        } else {
            // The whole record is compared, so taking over just the changed field would fail here
            // as well.
            EXPECT_EQ(s.terminal()->toJson().dump(), held.toJson().dump());
        }
    }
    // Neither field replaced the record in its own row, so their presence here shows that a later
    // replacement carried them in.
    EXPECT_EQ(s.terminal()->name, "Till renamed");
    EXPECT_EQ(s.terminal()->receiptPrinterDeviceCommand, "zpl");
    EXPECT_EQ(preferences->removals, 0);
}

// Covers a direct change from st1 to st2, a logout, and a login after it. The token is removed at
// the logout and at neither login.
TEST_F(SessionTest, FollowsStaffLoginsAndLogoutsAndForgetsTheTokenAtALogout)
{
    writeBoundTerminal();
    write(QStringLiteral("Staff/st2"), staffDocument(QStringLiteral("john")));
    bindPreferences(QStringLiteral("t1"));
    AuthenticationProvider &s = startBoundSession();

    // Another member logs in, in the same change as a till count: the member still follows.
    change(QStringLiteral("Terminal/t1"), {{"inUseBy", "st2"}, {"cashInTill", 80.0}});
    // The terminal record comes with the snapshot itself, but the member has to be read from
    // Staff/st2 first, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return s.staff() && s.staff()->id == "st2"; }));
    EXPECT_EQ(s.staff()->firstName, "JOHN");
    EXPECT_EQ(s.terminal()->inUseBy, "st2");
    EXPECT_EQ(s.terminal()->cashInTill, 80.0);
    EXPECT_EQ(preferences->removals, 0) << "a login keeps the token";

    // An empty inUseBy means that nobody is logged in. No document has to be read for that, so the
    // member is gone as soon as the snapshot has been handled.
    change(QStringLiteral("Terminal/t1"), {{"inUseBy", ""}});
    EXPECT_FALSE(s.staff());
    EXPECT_EQ(s.terminal()->inUseBy, "");
    EXPECT_TRUE(waitUntil([&] { return preferences->removals == 1; }));
    EXPECT_TRUE(preferences->token.isEmpty());
    EXPECT_TRUE(s.terminal()) << "a logout keeps the binding";

    // A new token is put in place before the login appears in the document, to show that taking on
    // the member leaves it alone.
    preferences->token = QStringLiteral("staff-token-2");
    change(QStringLiteral("Terminal/t1"), {{"inUseBy", "st1"}});
    ASSERT_TRUE(waitUntil([&] { return s.staff() && s.staff()->id == "st1"; }));
    EXPECT_EQ(s.terminal()->inUseBy, "st1");
    // A removal still under way from the logout above would strike the new token now. The count
    // staying at 1 shows that there is no such late removal.
    letListenerRun();
    EXPECT_EQ(preferences->removals, 1);
    EXPECT_EQ(preferences->token, "staff-token-2");
}

// The token is stored by the login itself, while the session learns of logins and logouts later
// through the document. The session therefore has to tell whose token is stored before a logout
// may remove it; the shift start serves to tell one login from another.
TEST_F(SessionTest, ALogoutSeenAfterTheNextLoginKeepsTheNewTokenAndATimeOutKeepsIt)
{
    writeBoundTerminal({{"shiftStartTime", 1000}});
    write(QStringLiteral("Staff/st2"), staffDocument(QStringLiteral("john")));
    bindPreferences(QStringLiteral("t1"));
    AuthenticationProvider &s = startBoundSession();

    // A timed-out terminal keeps its member's token: the unlock and the logout carry it.
    change(QStringLiteral("Terminal/t1"), {{"timeout", true}});
    ASSERT_TRUE(waitUntil([&] { return s.terminal()->timeout; }));
    change(QStringLiteral("Terminal/t1"), {{"timeout", false}});
    letListenerRun();
    EXPECT_EQ(preferences->removals, 0);

    // st1 logs out and st2 logs in before the listener has read the logout: st2's token must stay.
    runTask(s.storeStaffToken(QStringLiteral("token-st2")));
    change(QStringLiteral("Terminal/t1"), {{"inUseBy", ""}});
    // The session's member goes although the token stays: the logout seen here belongs to st1, and
    // the stored token to a login not yet seen.
    EXPECT_FALSE(s.staff());
    letListenerRun();
    EXPECT_EQ(preferences->removals, 0);
    EXPECT_EQ(preferences->token, QStringLiteral("token-st2"));

    // st2's own logout removes it.
    change(QStringLiteral("Terminal/t1"), {{"inUseBy", "st2"}, {"shiftStartTime", 2000}});
    // From here the session holds the login that the stored token belongs to, so the next logout
    // may remove it.
    ASSERT_TRUE(waitUntil([&] { return s.staff() && s.staff()->id == "st2"; }));
    change(QStringLiteral("Terminal/t1"), {{"inUseBy", ""}});
    EXPECT_TRUE(waitUntil([&] { return preferences->removals == 1; }));
    EXPECT_TRUE(preferences->token.isEmpty());

    // The same member logging in again, with the logout between missed by the listener: the new shift start tells
    // the new login, and its logout removes its token.
    change(QStringLiteral("Terminal/t1"), {{"inUseBy", "st2"}, {"shiftStartTime", 3000}});
    ASSERT_TRUE(waitUntil([&] { return s.staff() && s.staff()->id == "st2"; }));
    runTask(s.storeStaffToken(QStringLiteral("token-st2-again")));
    // inUseBy stays st2 and just the shift start moves from 3000 to 4000. If the session missed
    // that, it would take the next logout for the one of shift 3000 and keep the token, as it
    // rightly did with token-st2 above.
    change(QStringLiteral("Terminal/t1"), {{"shiftStartTime", 4000}});
    change(QStringLiteral("Terminal/t1"), {{"inUseBy", ""}});
    EXPECT_TRUE(waitUntil([&] { return preferences->removals == 2; }));
    EXPECT_TRUE(preferences->token.isEmpty());
}

TEST_F(SessionTest, AtAStartALoginWithoutItsStaffTokenIsNotTakenOnAndTheNextLoginIs)
{
    // The terminal's document names st1 from a login before this start, but the secret store can't be read (none
    // reachable here): no request of st1's could be made.
    writeBoundTerminal({{"shiftStartTime", 1000}});
    // Everything but the preferences comes from the fixture. The ones used here rely on a secret
    // store that can't be read, so the session finds a binding but no readable token.
    AuthenticationServices parts = services();
    parts.preferences = std::make_shared<LocalSessionPreferences>(Preferences(
        home.filePath(QStringLiteral("unreadable.ini")), SecretStore(QStringLiteral("pos-session-restart-test"))));
    parts.preferences->setTerminal(QStringLiteral("t1"));
    parts.preferences->setSetupTime(kSetupTime);
    // Built directly, since startSession() would use the fixture's own preferences. The
    // notification counter is therefore not connected to this session.
    AuthenticationProvider s(parts);
    // Waiting for a delivery as well matters: without a snapshot that names st1, an empty staff
    // member would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return s.terminal() && s.store() && tracking->log->delivered > 0; }));
    letListenerRun();
    EXPECT_FALSE(s.staff()) << "a staff member shown logged in who can neither work nor log out";
    // The terminal record goes on showing what the document says, even though the session does not
    // take that member on.
    EXPECT_EQ(s.terminal()->inUseBy, QStringLiteral("st1"));
    EXPECT_TRUE(
        toasts.messages().contains(QStringLiteral("Your login was not kept on this machine: please log in again")))
        << toasts.messages().join(" | ").toStdString();

    // The next login (its token kept in memory for this run) is taken on.
    runTask(s.storeStaffToken(QStringLiteral("token-again")));
    // The member's id stays st1, so the new shift start alone marks this as another login. The
    // token has to be stored before this change, as a login without one is turned down.
    runTask(database->updateDocument(QStringLiteral("Terminal/t1"), Json{{"shiftStartTime", 2000}}));
    EXPECT_TRUE(waitUntil([&] { return s.staff() && s.staff()->id == "st1"; }));
}

// Staff members are read after the snapshot that names them, so a later snapshot can overtake the
// read. The result of an overtaken read has to be thrown away, or a logged-out member would come
// back.
TEST_F(SessionTest, DropsAStaffReadOvertakenByALogout)
{
    writeBoundTerminal({{"inUseBy", ""}});
    bindPreferences(QStringLiteral("t1"));
    AuthenticationProvider &s = startBoundSession(false);
    ASSERT_FALSE(s.staff());

    // The hold is set after the session has bound, so it slows just the read started by the next
    // change. That read fetches the document first and then keeps the answer back for a second.
    slowable->hold(QStringLiteral("Staff/"), std::chrono::milliseconds(1000));
    change(QStringLiteral("Terminal/t1"), {{"inUseBy", "st1"}});
    // The member's read is still on its way when the logout arrives.
    change(QStringLiteral("Terminal/t1"), {{"inUseBy", ""}});
    // If the held read had already answered, the logout would not have overtaken anything and the
    // test would pass without testing the race.
    ASSERT_EQ(slowable->heldReadsAnswered(), 0) << "the logout came too late to overtake the read";
    ASSERT_TRUE(waitUntil([&] { return slowable->heldReadsAnswered() == 1; }));
    // The late answer is now on its way into the session; two intervals give it time to do harm if
    // it is not dropped.
    letListenerRun(2);

    EXPECT_FALSE(s.staff()) << "the older read landed after the logout";
    ASSERT_TRUE(s.terminal());
    EXPECT_EQ(s.terminal()->inUseBy, "");
}

// The first init is stopped in the middle of reading tA while a set-up for tB runs to its end.
// When the read of tA answers at last, nothing of it may replace the new binding, be it in the
// session, the preferences or the listener.
TEST_F(SessionTest, ASetUpWinsOverAnEarlierInitStillReading)
{
    write(QStringLiteral("Store/s1"), storeDocument(QStringLiteral("High Street")));
    write(QStringLiteral("Store/s2"), storeDocument(QStringLiteral("Market Street")));
    write(QStringLiteral("Staff/st1"), staffDocument(QStringLiteral("jane")));
    write(QStringLiteral("Terminal/tA"), terminalDocument({{"inUseBy", ""}}));
    write(QStringLiteral("Terminal/tB"),
          terminalDocument({{"store", "s2"}, {"setupTime", kSetupTime + 5000}, {"inUseBy", ""}}));
    bindPreferences(QStringLiteral("tA"));
    // Set before the session starts, because its init reads this document straight away. The path
    // of tB does not begin with this prefix, so its reads are not delayed.
    slowable->hold(QStringLiteral("Terminal/tA"), std::chrono::milliseconds(1000));

    AuthenticationProvider &s = startSession();
    const TerminalModel terminalB = TerminalModel::fromDocumentSnapshot(read(QStringLiteral("Terminal/tB")));
    const StoreModel storeB = StoreModel::fromDocumentSnapshot(read(QStringLiteral("Store/s2")));
    // The time passed here equals the setupTime in the document of tB. With another value the
    // first snapshot would look like a newer set-up and end the binding.
    runTask(s.setupTerminal(kSetupTime + 5000, storeB, terminalB));
    ASSERT_EQ(slowable->heldReadsAnswered(), 0) << "the first init finished before the set-up";

    // The checks below mean something just after the old read has answered, so the test waits for
    // that and then lets the session deal with it.
    ASSERT_TRUE(waitUntil([&] { return slowable->heldReadsAnswered() == 1; }));
    letListenerRun();
    EXPECT_EQ(s.terminalId(), QStringLiteral("tB"));
    ASSERT_TRUE(s.terminal());
    EXPECT_EQ(s.terminal()->id, "tB");
    ASSERT_TRUE(s.store());
    EXPECT_EQ(s.store()->id, "s2");
    EXPECT_EQ(s.setupTime(), kSetupTime + 5000);
    EXPECT_FALSE(s.loading());
    EXPECT_TRUE(s.followsTerminal());
    EXPECT_EQ(tracking->log->live, 1);
    EXPECT_EQ(tracking->log->paths.last(), "Terminal/tB");
    EXPECT_EQ(preferences->terminal(), QStringLiteral("tB"));
    EXPECT_EQ(preferences->setupTime(), kSetupTime + 5000);
    EXPECT_TRUE(toasts.messages().isEmpty()) << toasts.messages().join(" | ").toStdString();
}

// Both sign-in changes come before the first init has finished, so several runs overlap. Each
// could subscribe to the terminal, and one left behind would handle every snapshot twice.
TEST_F(SessionTest, TwoQuickSignInChangesLeaveOneLiveSubscription)
{
    writeBoundTerminal();
    bindPreferences(QStringLiteral("t1"));
    AuthenticationProvider &s = startSession();

    // What the sign-in layer reports at a sign-in and the sign-out after it.
    emit auth.authStateChanged(CloudUser{QStringLiteral("uid-1"), QStringLiteral("admin@example.com"), true});
    // startSession() sets the counter to zero and no event has been processed since, so this one
    // notification comes from the sign-in change and not from the documents.
    EXPECT_EQ(notifications, 1) << "every sign-in change notifies at once";
    emit auth.authStateChanged(std::nullopt);
    EXPECT_EQ(notifications, 2);

    ASSERT_TRUE(waitUntil([&] { return s.staff().has_value() && !s.loading(); }));
    letListenerRun();
    // More than one subscription may have been started on the way; what counts is how many have
    // not been cancelled.
    EXPECT_EQ(tracking->log->live, 1);
    EXPECT_TRUE(s.followsTerminal());

    // The one left is the one that works.
    change(QStringLiteral("Terminal/t1"), {{"lock", true}});
    EXPECT_TRUE(s.terminal()->lock);
    EXPECT_EQ(tracking->log->live, 1);
}

// A shift of 20 hours 59 minutes (75,540,000 ms) goes on and one of 21 hours (75,600,000 ms) is
// ended, so minutes past the twentieth hour do not count. A start that is absent or lies in the
// future gives no shift to end, and a terminal nobody uses has nobody to log out.
TEST_F(SessionTest, EndsAShiftOfMoreThanTwentyHours)
{
    constexpr qint64 kNow = 1717243200000; // 2024-06-01 12:00 UTC
    constexpr qint64 kMinute = 60 * 1000;
    constexpr qint64 kHour = 60 * kMinute;
    struct Row
    {
        const char *name;
        Json shiftStartTime;
        const char *inUseBy;
        bool loggedOut;
    };
    const Row rows[] = {
        {"21 hours", kNow - 21 * kHour, "st1", true},
        {"20 hours 59 minutes", kNow - 20 * kHour - 59 * kMinute, "st1", false},
        {"no shift start", nullptr, "st1", false},
        {"start in the future", kNow + kHour, "st1", false},
        {"21 hours, nobody logged in", kNow - 21 * kHour, "", false},
    };
    write(QStringLiteral("Store/s1"), storeDocument(QStringLiteral("High Street")));
    write(QStringLiteral("Staff/st1"), staffDocument(QStringLiteral("jane")));
    int index = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString id = QStringLiteral("t%1").arg(++index);
        write(QStringLiteral("Terminal/") + id,
              terminalDocument({{"shiftStartTime", row.shiftStartTime}, {"inUseBy", row.inUseBy}}));
        preferences =
            std::make_shared<TestSessionPreferences>(home.filePath(QStringLiteral("preferences-%1.ini").arg(index)));
        bindPreferences(id);
        // An empty inUseBy begins with the terminating zero, so this is false for the last row and
        // the helper does not wait for a staff member.
        AuthenticationProvider &s = startBoundSession(*row.inUseBy != '\0');

        // The clock is fixed at the time the rows are reckoned from, so that the age of the shift
        // is exact however long the test takes.
        Clock::setNowMsForTesting(kNow);
        apiServer.on(QStringLiteral("PUT"), QStringLiteral("/logout/terminal/") + id,
                     ScriptedReply::json(200, resultReply(Json{{"_id", id.toStdString()}})));
        // Drops what earlier rows sent, so the single request expected below has to be the logout
        // of this row.
        apiServer.clearRequests();
        runTask(AuthenticationProvider::checkJWTstatus(&s));
        if (row.loggedOut) {
            ASSERT_EQ(apiServer.requests().size(), 1);
            const RecordedRequest &request = apiServer.requests().constFirst();
            EXPECT_EQ(request.method, "PUT");
            EXPECT_EQ(request.path, QStringLiteral("/logout/terminal/") + id);
            // The body names the member whose shift is being ended, while the terminal is given by
            // the path.
            EXPECT_EQ(Json::parse(request.body.toStdString()), (Json{{"inUseBy", "st1"}}));
        } else {
            EXPECT_TRUE(apiServer.requests().isEmpty());
        }
        EXPECT_TRUE(toasts.messages().isEmpty()) << toasts.messages().join(" | ").toStdString();
    }

    // Without a terminal nothing is sent.
    preferences = std::make_shared<TestSessionPreferences>(home.filePath(QStringLiteral("unbound.ini")));
    AuthenticationProvider &unbound = startSession();
    apiServer.clearRequests();
    runTask(AuthenticationProvider::checkJWTstatus(&unbound));
    // A null session is accepted and does nothing.
    runTask(AuthenticationProvider::checkJWTstatus(nullptr));
    EXPECT_TRUE(apiServer.requests().isEmpty());
}

TEST_F(SessionTest, AShiftLogoutThatCannotBeSentIsShown)
{
    // A shift that started long ago (epoch second 1), so the logout is due.
    writeBoundTerminal({{"shiftStartTime", 1000}});
    bindPreferences(QStringLiteral("t1"));
    AuthenticationProvider &s = startBoundSession();
    // A loopback port that nothing listens on any more.
    QTcpServer closed;
    // Port 0 lets the system pick a free port. The number has to be read before close(), as a
    // closed server no longer reports it.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    qputenv("POS_API_BASE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(port).toUtf8());

    // The task ends normally although the request fails: the failure becomes a toast, and the
    // member is dropped here without waiting for the document, which still names st1.
    runTask(AuthenticationProvider::checkJWTstatus(&s));
    EXPECT_EQ(toasts.messages().size(), 1);
    EXPECT_FALSE(s.staff()) << "the shift is over on this machine all the same";
}

// Unlike the case above, the backend does answer. Its message is shown as it is, and the shift
// still ends on this machine, token included.
TEST_F(SessionTest, AShiftLogoutTheBackendRefusesIsShownAndEndsTheShiftHere)
{
    writeBoundTerminal({{"shiftStartTime", 1000}});
    bindPreferences(QStringLiteral("t1"));
    AuthenticationProvider &s = startBoundSession();
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/logout/terminal/t1"),
                 ScriptedReply::json(422, R"({"message":"Terminal is not in use"})"));

    runTask(AuthenticationProvider::checkJWTstatus(&s));
    EXPECT_EQ(toasts.messages(), QStringList({"Terminal is not in use"})) << "the backend's own words";
    EXPECT_FALSE(s.staff());
    // The token is removed in a task of its own, so this needs a wait, while the member is already
    // gone.
    EXPECT_TRUE(waitUntil([&] { return preferences->token.isEmpty(); }));
    // The document still names st1 in the same shift: not taken on again.
    letListenerRun();
    EXPECT_FALSE(s.staff());
}

TEST_F(SessionTest, KeepsOnePartyAtATimeAndTheActiveCustomerWithIt)
{
    AuthenticationProvider &s = startSession();
    // No binding was stored, so there are no documents to wait for and init is over by the time
    // startSession() returns.
    ASSERT_FALSE(s.loading());

    SupplierModel supplier;
    supplier.id = QStringLiteral("sup-1");
    notifications = 0;
    // A set-up clears both parties before it sets the new one. That is how at most one is held,
    // and why two notifications come for one call.
    runTask(s.setupSupplier(supplier));
    EXPECT_EQ(notifications, 2) << "once cleared, once set";
    EXPECT_EQ(s.supplier(), supplier);
    EXPECT_FALSE(s.customer());
    EXPECT_FALSE(activeCustomer());
    SupplierModel freshSupplier = supplier;
    freshSupplier.name = QStringLiteral("PARTS DIRECT");
    notifications = 0;
    // The id is still sup-1 and the name differs: a copy with the id of the held party is accepted
    // and replaces the record in one step, without clearing first.
    EXPECT_TRUE(s.replaceSupplier(freshSupplier));
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(s.supplier(), freshSupplier);

    CustomerModel customer;
    customer.id = QStringLiteral("cus-1");
    customer.firstName = QStringLiteral("ANN");
    notifications = 0;
    runTask(s.setupCustomer(customer));
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(s.customer(), customer);
    EXPECT_FALSE(s.supplier());
    // The active customer is kept apart from the session, so it is checked on its own after each
    // step to show that the two do not drift apart.
    EXPECT_EQ(activeCustomer(), customer);

    // A fresh copy of the held party takes its place with one notification; another party's record, or a party of
    // the other kind, changes nothing.
    CustomerModel fresh = customer;
    fresh.firstName = QStringLiteral("ANNA");
    CustomerModel other = fresh;
    other.id = QStringLiteral("cus-2");
    notifications = 0;
    // This record has the id cus-2 while cus-1 is held, so it is refused. The supplier in the next
    // line is refused because setting the customer cleared the one held before.
    EXPECT_FALSE(s.replaceCustomer(other));
    EXPECT_FALSE(s.replaceSupplier(supplier));
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(s.customer(), customer);
    EXPECT_TRUE(s.replaceCustomer(fresh));
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(s.customer(), fresh);
    EXPECT_EQ(activeCustomer(), fresh);

    notifications = 0;
    runTask(s.clearUsers());
    EXPECT_EQ(notifications, 1);
    EXPECT_FALSE(s.customer());
    EXPECT_FALSE(s.supplier());
    EXPECT_FALSE(activeCustomer());

    StoreModel store;
    store.id = QStringLiteral("s9");
    notifications = 0;
    // Taken over as given, even though this session is not bound to a terminal.
    s.updateStore(store);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(s.store(), store);

    TerminalModel terminal;
    terminal.id = QStringLiteral("t9");
    // A change of the paper size or the code page in the terminal's document does not replace the
    // held record by itself. Handed over through updateTerminal(), both are taken.
    terminal.receiptPaperSize = 58;
    terminal.labelPrinterEscCodePage = QStringLiteral("CP437");
    notifications = 0;
    s.updateTerminal(terminal);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(s.terminal(), terminal);

    s.setCartsInitialised();
    EXPECT_TRUE(s.cartsInitialised());
    // The 1 is still the notification of updateTerminal() above.
    EXPECT_EQ(notifications, 1) << "carts loaded is not announced";
}

TEST_F(SessionTest, DisposeEndsBothSubscriptionsAndTheNotifications)
{
    writeBoundTerminal();
    bindPreferences(QStringLiteral("t1"));
    AuthenticationProvider &s = startBoundSession();

    runTask(s.dispose());
    EXPECT_FALSE(s.followsTerminal());
    EXPECT_EQ(tracking->log->live, 0);

    // The counts are taken after dispose(), so any growth from here on comes from a subscription
    // that is still alive or was started anew.
    const int created = tracking->log->created;
    const int delivered = tracking->log->delivered;
    notifications = 0;
    emit auth.authStateChanged(std::nullopt);
    // change() would fail here, as it waits for a delivery and there is no listener left to make
    // one.
    runTask(database->updateDocument(QStringLiteral("Terminal/t1"), Json{{"inUseBy", ""}}));
    letListenerRun();
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(tracking->log->created, created);
    EXPECT_EQ(tracking->log->delivered, delivered);
    // The document now says that nobody is logged in, but a disposed session keeps its last state
    // instead of clearing it.
    EXPECT_TRUE(s.staff());
}

TEST_F(SessionTest, ForgettingTheStaffTokenSaysWhenTheSecretStoreCannotBeWritten)
{
    // The application's own preferences: with no secret service here the removal fails, and says so.
    AuthenticationServices realPreferences = services();
    realPreferences.preferences = std::make_shared<LocalSessionPreferences>(
        Preferences(home.filePath(QStringLiteral("real.ini")), SecretStore(QStringLiteral("pos-session-test"))));
    // Built directly with the changed services. The task returns false instead of throwing, so a
    // caller has to look at the result to know that the token may still be there.
    AuthenticationProvider s(realPreferences);
    EXPECT_FALSE(runTask(s.forgetStaffToken()));

    // The same call with the fixture's preferences, whose removal succeeds and is counted.
    AuthenticationProvider inMemory(services());
    EXPECT_TRUE(runTask(inMemory.forgetStaffToken()));
    EXPECT_EQ(preferences->removals, 1);
    EXPECT_TRUE(preferences->token.isEmpty());
}

// A party belongs to the work of one staff member. The three ways in which that member can go are
// tried one after another on the same session, each with a party set beforehand.
TEST_F(SessionTest, TheCustomerOrSupplierChosenGoesWithTheStaffMemberWhateverEndsTheirSession)
{
    writeBoundTerminal();
    write(QStringLiteral("Staff/st2"), staffDocument(QStringLiteral("john")));
    bindPreferences(QStringLiteral("t1"));
    AuthenticationProvider &s = startBoundSession();
    CustomerModel customer;
    customer.id = QStringLiteral("cus-1");
    customer.firstName = QStringLiteral("SAM");
    SupplierModel supplier;
    supplier.id = QStringLiteral("sup-1");
    // Looks at the session's two parties and at the active customer outside it, since clearing
    // just one side would carry the party over to the next member.
    const auto partyGone = [&] { return !s.customer() && !s.supplier() && !activeCustomer(); };

    // The logout the terminal's document shows (Log Out, the inactivity prompt, a shift or till closed).
    runTask(s.setupCustomer(customer));
    // Makes sure that there is a party to lose; otherwise the check after the logout would pass on
    // an empty session.
    ASSERT_EQ(activeCustomer(), customer);
    change(QStringLiteral("Terminal/t1"), {{"inUseBy", ""}});
    ASSERT_FALSE(s.staff());
    EXPECT_TRUE(partyGone()) << "a logout seen on the terminal";

    // Another member taken on without a logout seen between.
    change(QStringLiteral("Terminal/t1"), {{"inUseBy", "st1"}});
    // The supplier may be set just after st1 has been taken on, because taking on a member clears
    // the party.
    ASSERT_TRUE(waitUntil([&] { return s.staff() && s.staff()->id == "st1"; }));
    runTask(s.setupSupplier(supplier));
    change(QStringLiteral("Terminal/t1"), {{"inUseBy", "st2"}});
    ASSERT_TRUE(waitUntil([&] { return s.staff() && s.staff()->id == "st2"; }));
    EXPECT_TRUE(partyGone()) << "the next member starts with no party";

    // A session ended on this machine only (a refused logout, a time-out, a shift over its limit).
    runTask(s.setupCustomer(customer));
    notifications = 0;
    // This takes effect before it returns, so nothing is waited for. The document is not changed
    // and still names st2.
    s.endStaffSessionLocally();
    EXPECT_FALSE(s.staff());
    EXPECT_TRUE(partyGone()) << "a session ended here";
    EXPECT_GE(notifications, 1);
}

} // namespace
} // namespace pos::test
