// The terminal, staff-login and account operations against the loopback backend: the wire form of every call, search
// texts and ids that survive the trip, and the staff member's sales day.

#include "util/api/terminal_api.h"

#include "model/terminal.h"
#include "model/till_balance_info.h"
#include "support/run_task.h"
#include "util/api/endpoint_fixture.h"
#include "util/clock.h"
#include "util/device_info.h"

#include <QDateTime>
#include <QTimeZone>

#include "model/json.h"

#include <ctime>

using namespace pos;
using namespace pos::api;
using namespace pos::test;

namespace {

// Ids holding the marks that must not break a path segment.
const QString kTerminalId = QStringLiteral("t/1 #?");
// Each reserved character has its own escape: slash %2F, space %20, hash %23, question mark %3F.
// In JSON bodies and model fields the id stays raw.
const QString kEncodedTerminalId = QStringLiteral("t%2F1%20%23%3F");

// The expected bodies of postTerminal and putTerminal are made from this model's own toJson. Those
// rows therefore settle which record is sent and whether it has its id, while the format of the
// fields is whatever the model writes.
TerminalModel sampleTerminal()
{
    TerminalModel terminal;
    terminal.id = kTerminalId;
    terminal.name = QStringLiteral("Front till");
    terminal.pin = QStringLiteral("4321");
    terminal.store = kStoreId;
    terminal.receiptThermalPrinterIP = QStringLiteral("127.0.0.1");
    terminal.labelThermalPrinterIP = QStringLiteral("127.0.0.1");
    return terminal;
}

// Serves as the starting balance for setup and opening and as the deposit for both safe movements.
// The denominations not set here keep the model's defaults.
StartingBalanceInfoModel startingCount()
{
    StartingBalanceInfoModel count;
    count.onePenny = 3;
    count.twenty = 2;
    count.twoThousand = 1;
    return count;
}

// Fills other denominations than the starting count, so a body built from the wrong count would
// differ in its numbers as well as in its key.
ClosingBalanceInfoModel closingCount()
{
    ClosingBalanceInfoModel count;
    count.fiftyPence = 4;
    count.ten = 5;
    return count;
}

// Works on its own copy, so the caller's JSON keeps its "_id". Creating a terminal is expected to
// send no id, whereas updating one sends it both in the path and in the body.
Json terminalWithoutId(Json json)
{
    json.erase("_id");
    return json;
}

class TerminalApiTest : public EndpointTest
{
};

TEST_F(TerminalApiTest, EveryOperationSendsItsWireForm)
{
    const TerminalModel terminal = sampleTerminal();
    const StartingBalanceInfoModel starting = startingCount();
    const ClosingBalanceInfoModel closing = closingCount();
    const QString staff = QStringLiteral("staff 7");
    // Read at run time, because the id depends on the machine. The setup row needs it to be
    // non-empty: with an empty id putSetupTerminal throws before sending, as the last test shows.
    const QString machineId = getDeviceUniqueId();
    // Serialized once and expected under two keys: startingBalanceInfo for setup and opening,
    // depositInfo for the movements between till and safe.
    const Json startingJson = starting.toJson();
    const Json closingJson = closing.toJson();
    // The texts have spaces or a tab around them, and the expected body has them trimmed: "\tSam
    // Doe " becomes "Sam Doe". The space inside the name stays.
    ProfileEdit edit;
    edit.username = QStringLiteral("  sam ");
    edit.name = QStringLiteral("\tSam Doe ");
    edit.status = QStringLiteral(" Busy ");
    edit.image = QStringLiteral(" http://127.0.0.1/p.png ");
    edit.gender = 2;
    // Too large for 32 bits, so it must travel as a 64-bit whole number, written without an
    // exponent or a fraction.
    edit.dob = 946684800000;
    // The flags alternate between true and false, so exchanging chatInvites with either of its
    // neighbours changes the body.
    edit.lowVisibility = true;
    edit.chatInvites = false;
    edit.meetupInvites = true;

    // Argument order often differs from wire order, which the distinct values bring out: postLogin
    // takes the fcmToken first but the body starts with idToken, and getTerminalHistory takes the
    // page second and the type last. History puts the store in the path and the terminal in the
    // query. Empty notes are sent as an empty text. A terminal search without text keeps its
    // "query" parameter and asks for page 0 by name, ascending. The latitude and longitude in the
    // new profile's body are not arguments of the call; putCreateProfile adds them itself.
    expectWireTable({
        {"postTerminal",
         [&] { return postTerminal(terminal); },
         "POST",
         Server::api,
         "terminals",
         {},
         ExpectedBody::exactJson(terminalWithoutId(terminal.toJson()))},
        {"putTerminal",
         [&] { return putTerminal(terminal); },
         "PUT",
         Server::api,
         "terminals/" + kEncodedTerminalId,
         {},
         ExpectedBody::exactJson(terminal.toJson())},
        {"getTerminal",
         [&] { return getTerminal(kSearch, kStoreId); },
         "GET",
         Server::api,
         "terminals",
         {{"query", kSearch}, {"page", "0"}, {"store", kStoreId}, {"orderBy", "name"}, {"sortBy", "asc"}},
         ExpectedBody::none()},
        {"getTerminal without text",
         [&] { return getTerminal(QString(), kStoreId); },
         "GET",
         Server::api,
         "terminals",
         {{"query", ""}, {"page", "0"}, {"store", kStoreId}, {"orderBy", "name"}, {"sortBy", "asc"}},
         ExpectedBody::none()},
        {"getTerminalByID",
         [&] { return getTerminalByID(kTerminalId); },
         "GET",
         Server::api,
         "terminals/detail/" + kEncodedTerminalId,
         {},
         ExpectedBody::none()},
        {"putSetupTerminal",
         [&] { return putSetupTerminal(starting, kTerminalId); },
         "PUT",
         Server::api,
         "terminals/setup/" + kEncodedTerminalId,
         {},
         ExpectedBody::exactJson({{"startingBalanceInfo", startingJson},
                                  {"deviceId", machineId.toStdString()},
                                  {"deviceInfo", Json::object()}})},
        {"putUnlinkTerminal",
         [&] { return putUnlinkTerminal(closing, kTerminalId); },
         "PUT",
         Server::api,
         "terminals/unlink/" + kEncodedTerminalId,
         {},
         ExpectedBody::exactJson({{"closingBalanceInfo", closingJson}})},
        {"putOpenTerminal",
         [&] { return putOpenTerminal(starting, kTerminalId, staff); },
         "PUT",
         Server::api,
         "terminals/open/" + kEncodedTerminalId,
         {},
         ExpectedBody::exactJson({{"startingBalanceInfo", startingJson}, {"staff", "staff 7"}})},
        {"putCloseTerminal",
         [&] { return putCloseTerminal(closing, kTerminalId, staff); },
         "PUT",
         Server::api,
         "terminals/close/" + kEncodedTerminalId,
         {},
         ExpectedBody::exactJson({{"closingBalanceInfo", closingJson}, {"staff", "staff 7"}})},
        {"putTillToSafeTerminal",
         [&] { return putTillToSafeTerminal("to the safe", staff, starting, kTerminalId); },
         "PUT",
         Server::api,
         "terminals/till-to-safe/" + kEncodedTerminalId,
         {},
         ExpectedBody::exactJson({{"depositInfo", startingJson}, {"staff", "staff 7"}, {"notes", "to the safe"}})},
        {"putSafeToTillTerminal",
         [&] { return putSafeToTillTerminal("", staff, starting, kTerminalId); },
         "PUT",
         Server::api,
         "terminals/safe-to-till/" + kEncodedTerminalId,
         {},
         ExpectedBody::exactJson({{"depositInfo", startingJson}, {"staff", "staff 7"}, {"notes", ""}})},
        {"getTerminalHistory",
         [&] { return getTerminalHistory(1700000000000, 3, kStoreId, kTerminalId, 1700086399999, "till-to-safe"); },
         "GET",
         Server::api,
         "terminals/" + kEncodedStoreId + "/history",
         {{"page", "3"},
          {"from", "1700000000000"},
          {"to", "1700086399999"},
          {"type", "till-to-safe"},
          {"terminal", kTerminalId}},
         ExpectedBody::none()},
        {"getTerminalDiscrepancies",
         [&] { return getTerminalDiscrepancies("false", 1700000000000, 0, kStoreId, 1700086399999); },
         "GET",
         Server::api,
         "terminals/" + kEncodedStoreId + "/discrepancy",
         {{"page", "0"}, {"from", "1700000000000"}, {"to", "1700086399999"}, {"discrepancyConfirmed", "false"}},
         ExpectedBody::none()},
        {"putConfirmDiscrepancy",
         [&] { return putConfirmDiscrepancy("miscounted", "d/9"); },
         "PUT",
         Server::api,
         "terminals/discrepancy/confirm/d%2F9",
         {},
         ExpectedBody::exact(R"({"note":"miscounted"})")},
        {"putLoginTerminal",
         [&] { return putLoginTerminal("0042", staff, kTerminalId); },
         "PUT",
         Server::api,
         "login/terminal/" + kEncodedTerminalId,
         {},
         ExpectedBody::exact(R"({"inUseBy":"staff 7","password":"0042"})")},
        {"putUnlockTerminal",
         [&] { return putUnlockTerminal("0042", kTerminalId); },
         "PUT",
         Server::api,
         "terminals/unlock/" + kEncodedTerminalId,
         {},
         ExpectedBody::exact(R"({"password":"0042"})")},
        {"putLogoutTerminal",
         [&] { return putLogoutTerminal(kTerminalId, staff); },
         "PUT",
         Server::api,
         "logout/terminal/" + kEncodedTerminalId,
         {},
         ExpectedBody::exact(R"({"inUseBy":"staff 7"})")},
        {"postLogin",
         [&] { return postLogin("not_recieved", "id-token-1"); },
         "POST",
         Server::api,
         "login",
         {},
         ExpectedBody::exact(R"({"idToken":"id-token-1","fcmToken":"not_recieved"})")},
        {"putCreateProfile",
         [&] { return putCreateProfile(" sam  ", "  Sam Doe\n", " http://127.0.0.1/p.png", 1, 946684800000); },
         "PUT",
         Server::api,
         "users/profile",
         {},
         ExpectedBody::exact(R"({"username":"sam","name":"Sam Doe","image":"http://127.0.0.1/p.png","gender":1,)"
                             R"("dob":946684800000,"latitude":37.615223,"longitude":-122.389977})")},
        {"putEditProfile",
         [&] { return putEditProfile(edit); },
         "PUT",
         Server::api,
         "users/profile/edit",
         {},
         ExpectedBody::exact(R"({"username":"sam","name":"Sam Doe","status":"Busy","image":"http://127.0.0.1/p.png",)"
                             R"("gender":2,"dob":946684800000,"lowVisibility":true,"chatInvites":false,)"
                             R"("meetupInvites":true})")},
        {"putLogoutFromAllActiveSessions",
         [&] { return putLogoutFromAllActiveSessions(); },
         "PUT",
         Server::api,
         "users/logout/sessions/all",
         {},
         ExpectedBody::exact("{}")},
        {"getUserCustomAuthToken",
         [&] { return getUserCustomAuthToken(); },
         "GET",
         Server::api,
         "users/custom-auth-token",
         {},
         ExpectedBody::none()},
        {"getUser",
         [&] { return getUser(kSearch); },
         "GET",
         Server::api,
         "users/search",
         {{"query", kSearch}, {"page", "0"}},
         ExpectedBody::none()},
    });
}

// The table lists parameters as decoded pairs; here the text is compared as it was sent, escapes
// and order included.
TEST_F(TerminalApiTest, ASearchTextAndAnIdArriveEncodedAsOneValue)
{
    RecordedCall call = callAndRecord([&] { return getTerminal(kSearch, kStoreId); });
    EXPECT_EQ(call.request.query.toStdString(), "query=a%26b%3Dc%23d%2Fe%20f&page=0&store=store%261&orderBy=name&"
                                                "sortBy=asc");
    // A null text still yields "query=", so the parameter is present but empty.
    call = callAndRecord([&] { return getUser(QString()); });
    EXPECT_EQ(call.request.query.toStdString(), "query=&page=0");
    // Letters outside ASCII are escaped byte by byte from their UTF-8 form: ü is the two bytes C3
    // BC and becomes %C3%BC, ä becomes %C3%A4. The slash between them is escaped too, so the id
    // remains one segment.
    call = callAndRecord([&] { return getTerminalByID(QStringLiteral("ü/ä")); });
    EXPECT_EQ(call.request.path.toStdString(), "/terminals/detail/%C3%BC%2F%C3%A4");
}

// Sets the process's zone for one test and puts the previous one back.
class TerminalZoneScope
{
public:
    // The old state is saved in the initializers, before the body overwrites TZ.
    explicit TerminalZoneScope(const QByteArray &zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // Makes the C library take up the new TZ value; changing the variable alone need not
        // affect a zone that is already loaded.
        tzset();
    }
    // Runs on leaving the test by any path, including a thrown exception, so later tests in the
    // process do not inherit the zone.
    ~TerminalZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
        // The constructor does not set the clock; the test does, once for each case. Clearing it
        // here covers an early exit from that loop as well.
        Clock::setNowMsForTesting(std::nullopt);
    }

private:
    // Needed because qgetenv returns an empty array both for an unset variable and for one set to
    // nothing. With this flag an unset TZ is removed again instead of being left empty.
    bool m_had;
    QByteArray m_previous;
};

// The zone is stated explicitly, so the results do not shift with the TZ that the test sets before
// it builds its cases.
qint64 utcMs(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc()).toMSecsSinceEpoch();
}

// The range must come from local calendar days and not from adding 24 hours. On 31 March 2024 a
// fixed 24 hours from 00:00 UTC would run to 00:00 UTC on 1 April, an hour into the next local
// day.
TEST_F(TerminalApiTest, TheStaffSalesDayEndsAtTheNextLocalMidnight)
{
    // Comes before the calls, which work out the local day while this zone is in force.
    const TerminalZoneScope zone("Europe/London");
    // Both bounds are part of the range: "to" is the last millisecond of the day, one before the
    // next day's "from".
    struct Case
    {
        const char *name;
        qint64 now;
        qint64 from;
        qint64 to;
    };
    // The spring day spans 23 hours, 82,799,999 ms from first to last bound, and the autumn day 25
    // hours, 89,999,999 ms. The cases at 22:59 and 23:00 UTC on 31 March are a minute apart but on
    // either side of local midnight, so they must give different ranges.
    const Case cases[] = {
        // An ordinary winter day: local time is UTC.
        {"winter noon", utcMs(2024, 1, 15, 12, 0), utcMs(2024, 1, 15, 0, 0), utcMs(2024, 1, 16, 0, 0) - 1},
        // The last Sunday of March has 23 hours: it starts at 00:00 GMT and ends at 00:00 BST (23:00 UTC).
        {"spring forward, morning", utcMs(2024, 3, 31, 0, 30), utcMs(2024, 3, 31, 0, 0), utcMs(2024, 3, 31, 23, 0) - 1},
        {"spring forward, 23:59 local", utcMs(2024, 3, 31, 22, 59), utcMs(2024, 3, 31, 0, 0),
         utcMs(2024, 3, 31, 23, 0) - 1},
        // The day after starts where that one ended.
        {"day after", utcMs(2024, 3, 31, 23, 0), utcMs(2024, 3, 31, 23, 0), utcMs(2024, 4, 1, 23, 0) - 1},
        // The last Sunday of October has 25 hours: 00:00 BST (23:00 UTC the day before) to 00:00 GMT.
        {"fall back, 23:59 local", utcMs(2024, 10, 27, 23, 59), utcMs(2024, 10, 26, 23, 0),
         utcMs(2024, 10, 28, 0, 0) - 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Must precede the call: getSaleStatusStaff receives only the staff id and takes the
        // current time from the clock.
        Clock::setNowMsForTesting(c.now);
        const RecordedCall call = callAndRecord([] { return getSaleStatusStaff(QStringLiteral("s/1")); });
        EXPECT_EQ(call.request.path.toStdString(), "/staffs/status/s%2F1");
        const QueryItems expected = {{"from", QString::number(c.from)}, {"to", QString::number(c.to)}};
        EXPECT_EQ(call.request.queryItems(), expected) << call.request.query.toStdString();
    }
}

// Without an id the backend could not tell which device the till is bound to, so the call has to
// fail before the network is reached.
TEST_F(TerminalApiTest, SetUpIsRefusedWithoutAMachineIdAndSendsNothing)
{
    // An empty id stands for a machine that reports none. It is set before the task is created, so
    // the operation sees it whenever it looks.
    setDeviceUniqueIdForTesting(QString());
    bool refused = false;
    try {
        // The exception has to pass from the task through runTask to this point. Only
        // NoDeviceIdError counts as the refusal.
        pos::test::runTask(putSetupTerminal(startingCount(), "t1"));
    } catch (const NoDeviceIdError &) {
        refused = true;
    }
    // Taken back before the checks, so the override is gone whichever way they turn out.
    setDeviceUniqueIdForTesting(std::nullopt);
    EXPECT_TRUE(refused);
    // Refusal alone is not enough: a request sent before the exception would be recorded here.
    EXPECT_TRUE(apiServer.requests().isEmpty());
}

} // namespace
