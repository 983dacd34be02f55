/*
 * Turns calls about terminals, till cash, staff login and the user's account into HTTP requests.
 * Each request function builds its path and, where needed, a query string or JSON body, then
 * returns the task from _makeRequest. None of them is a coroutine itself: the path and body are
 * built during the call, and what comes back is the request core's own task. Ids placed in a path
 * go through segment() first, and filters go through QueryBuilder. The functions share no state
 * and enforce no order among themselves; depositBody and localDayAround are the only helpers that
 * send nothing.
 */
#include "util/api/terminal_api.h"

#include "model/json_read.h"
#include "model/terminal.h"
#include "model/till_balance_info.h"
#include "util/api/api_core.h"
#include "util/clock.h"
#include "util/device_info.h"

#include <QDate>
#include <QDateTime>

#include "model/json.h"

namespace pos::api {

namespace {

// The position the backend expects with every new profile.
constexpr double kProfileLatitude = 37.615223;
// Only putCreateProfile sends this pair; putEditProfile leaves the position out of its body.
constexpr double kProfileLongitude = -122.389977;

} // namespace

QCoro::Task<ApiResponse> postTerminal(const TerminalModel &terminal)
{
    // The id is cut from a fresh JSON value, so the caller's model keeps its own. The new record
    // is posted without one.
    Json body = terminal.toJson();
    body.erase("_id");
    return _makeRequest(Request::post, QStringLiteral("terminals"), body);
}

QCoro::Task<ApiResponse> putTerminal(const TerminalModel &terminal)
{
    // Unlike postTerminal, the JSON goes out uncut, and the id also names the record in the path.
    return _makeRequest(Request::put, QStringLiteral("terminals/") + segment(terminal.id), terminal.toJson());
}

// The page is fixed at 0 because pages count from 0. A longer list is narrowed through `query`, as
// this call can't ask for a later page.
QCoro::Task<ApiResponse> getTerminal(const QString &query, const QString &storeId)
{
    const QString path = QueryBuilder()
                             .add(QStringLiteral("query"), query)
                             .add(QStringLiteral("page"), 0)
                             .add(QStringLiteral("store"), storeId)
                             .add(QStringLiteral("orderBy"), "name")
                             .add(QStringLiteral("sortBy"), "asc")
                             .appendTo(QStringLiteral("terminals"));
    return _makeRequest(Request::get, path);
}

QCoro::Task<ApiResponse> getTerminalByID(const QString &terminalId)
{
    return _makeRequest(Request::get, QStringLiteral("terminals/detail/") + segment(terminalId));
}

// Because this is a plain function, NoDeviceIdError leaves the call itself, before there is a task
// to await. A caller's try block must therefore enclose the call, not just a later co_await.
QCoro::Task<ApiResponse> putSetupTerminal(const StartingBalanceInfoModel &startingBalance, const QString &terminalId)
{
    // A terminal bound to an empty id would match no machine, this one included: refuse before anything is sent.
    const QString deviceId = getDeviceUniqueId();
    if (deviceId.isEmpty())
        throw NoDeviceIdError();
    Json body = Json::object();
    write::always(body, "startingBalanceInfo", startingBalance);
    write::always(body, "deviceId", deviceId);
    // The key is sent with an empty object: the machine is identified by deviceId alone.
    body["deviceInfo"] = Json::object();
    return _makeRequest(Request::put, QStringLiteral("terminals/setup/") + segment(terminalId), body);
}

// Carries the same closing balance key as putCloseTerminal, but names no staff member and sends no
// device id.
QCoro::Task<ApiResponse> putUnlinkTerminal(const ClosingBalanceInfoModel &closingBalance, const QString &terminalId)
{
    Json body = Json::object();
    write::always(body, "closingBalanceInfo", closingBalance);
    return _makeRequest(Request::put, QStringLiteral("terminals/unlink/") + segment(terminalId), body);
}

// Shares the startingBalanceInfo key with putSetupTerminal. Opening adds the staff member and
// leaves the device binding out of the request.
QCoro::Task<ApiResponse> putOpenTerminal(const StartingBalanceInfoModel &startingBalance, const QString &terminalId,
                                         const QString &staffId)
{
    Json body = Json::object();
    write::always(body, "startingBalanceInfo", startingBalance);
    write::always(body, "staff", staffId);
    return _makeRequest(Request::put, QStringLiteral("terminals/open/") + segment(terminalId), body);
}

QCoro::Task<ApiResponse> putCloseTerminal(const ClosingBalanceInfoModel &closingBalance, const QString &terminalId,
                                          const QString &staffId)
{
    Json body = Json::object();
    write::always(body, "closingBalanceInfo", closingBalance);
    write::always(body, "staff", staffId);
    return _makeRequest(Request::put, QStringLiteral("terminals/close/") + segment(terminalId), body);
}

namespace {

// One body serves both directions of a cash move. Nothing in it tells them apart; only the path
// chosen by the caller does, so a change here affects both.
Json depositBody(const QString &notes, const QString &staffId, const StartingBalanceInfoModel &deposit)
{
    Json body = Json::object();
    write::always(body, "depositInfo", deposit);
    write::always(body, "staff", staffId);
    write::always(body, "notes", notes);
    return body;
}

} // namespace

// `notes` comes before `staffId`, and both are QString, so swapped arguments would still compile.
QCoro::Task<ApiResponse> putTillToSafeTerminal(const QString &notes, const QString &staffId,
                                               const StartingBalanceInfoModel &deposit, const QString &terminalId)
{
    return _makeRequest(Request::put, QStringLiteral("terminals/till-to-safe/") + segment(terminalId),
                        depositBody(notes, staffId, deposit));
}

QCoro::Task<ApiResponse> putSafeToTillTerminal(const QString &notes, const QString &staffId,
                                               const StartingBalanceInfoModel &deposit, const QString &terminalId)
{
    return _makeRequest(Request::put, QStringLiteral("terminals/safe-to-till/") + segment(terminalId),
                        depositBody(notes, staffId, deposit));
}

// The store is part of the path while the terminal is a query filter, which is why "all" can be
// passed for the terminal.
QCoro::Task<ApiResponse> getTerminalHistory(qint64 from, int page, const QString &storeId, const QString &terminalId,
                                            qint64 to, const QString &type)
{
    const QString path = QueryBuilder()
                             .add(QStringLiteral("page"), page)
                             .add(QStringLiteral("from"), from)
                             .add(QStringLiteral("to"), to)
                             .add(QStringLiteral("type"), type)
                             .add(QStringLiteral("terminal"), terminalId)
                             .appendTo(QStringLiteral("terminals/") + segment(storeId) + QStringLiteral("/history"));
    return _makeRequest(Request::get, path);
}

// Covers a whole store, with no terminal filter. The confirmed filter is text rather than bool so
// that it can hold "all" as a third choice.
QCoro::Task<ApiResponse> getTerminalDiscrepancies(const QString &confirmedFilter, qint64 from, int page,
                                                  const QString &storeId, qint64 to)
{
    const QString path =
        QueryBuilder()
            .add(QStringLiteral("page"), page)
            .add(QStringLiteral("from"), from)
            .add(QStringLiteral("to"), to)
            .add(QStringLiteral("discrepancyConfirmed"), confirmedFilter)
            .appendTo(QStringLiteral("terminals/") + segment(storeId) + QStringLiteral("/discrepancy"));
    return _makeRequest(Request::get, path);
}

QCoro::Task<ApiResponse> putConfirmDiscrepancy(const QString &note, const QString &discrepancyId)
{
    Json body = Json::object();
    write::always(body, "note", note);
    return _makeRequest(Request::put, QStringLiteral("terminals/discrepancy/confirm/") + segment(discrepancyId), body);
}

// The staff id travels as "inUseBy" here, not as "staff" as in the open and close calls. The PIN
// goes in the body, which keeps it out of the request path.
QCoro::Task<ApiResponse> putLoginTerminal(const QString &pin, const QString &staffId, const QString &terminalId)
{
    Json body = Json::object();
    write::always(body, "inUseBy", staffId);
    write::always(body, "password", pin);
    return _makeRequest(Request::put, QStringLiteral("login/terminal/") + segment(terminalId), body);
}

// Sends only the PIN and the terminal; unlike the login, it doesn't say which staff member is
// typing.
QCoro::Task<ApiResponse> putUnlockTerminal(const QString &pin, const QString &terminalId)
{
    Json body = Json::object();
    write::always(body, "password", pin);
    return _makeRequest(Request::put, QStringLiteral("terminals/unlock/") + segment(terminalId), body);
}

// Takes the terminal first and the staff member second, the reverse of putLoginTerminal. Both are
// QString, so the compiler won't catch a mix-up.
QCoro::Task<ApiResponse> putLogoutTerminal(const QString &terminalId, const QString &staffId)
{
    Json body = Json::object();
    write::always(body, "inUseBy", staffId);
    return _makeRequest(Request::put, QStringLiteral("logout/terminal/") + segment(terminalId), body);
}

// For example, on a machine set to UTC, nowMs = 90000000 is 01:00 on 2 January 1970. That gives
// from = 86400000, next = 172800000 and to = 172799999.
LocalDay localDayAround(qint64 nowMs)
{
    const QDate today = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::LocalTime).date();
    // startOfDay gives the day's first valid moment, also where a clock change skips midnight itself.
    const qint64 from = today.startOfDay(Qt::LocalTime).toMSecsSinceEpoch();
    // The next day is found by calendar date, not by adding 86400000 ms. On a 25-hour day that sum
    // would end an hour early, and on a 23-hour day it would run an hour into tomorrow.
    const qint64 next = today.addDays(1).startOfDay(Qt::LocalTime).toMSecsSinceEpoch();
    // One millisecond is taken off so that the next day's first moment belongs to that day alone
    // and neighbouring days never overlap.
    return {from, next - 1};
}

QCoro::Task<ApiResponse> getSaleStatusStaff(const QString &staffId)
{
    // The clock is read once and both ends come from that reading, so a call made around midnight
    // can't mix two days.
    const LocalDay day = localDayAround(Clock::nowMs());
    const QString path = QueryBuilder()
                             .add(QStringLiteral("from"), day.from)
                             .add(QStringLiteral("to"), day.to)
                             .appendTo(QStringLiteral("staffs/status/") + segment(staffId));
    return _makeRequest(Request::get, path);
}

// The push token is the first argument but goes out as "fcmToken", after the id token. Both are
// QString, so check the order at each call.
QCoro::Task<ApiResponse> postLogin(const QString &pushToken, const QString &idToken)
{
    Json body = Json::object();
    write::always(body, "idToken", idToken);
    write::always(body, "fcmToken", pushToken);
    return _makeRequest(Request::post, QStringLiteral("login"), body);
}

// Only the three texts are changed, by trimming: " Ann " goes out as "Ann". Gender and birth date
// are passed on as given.
QCoro::Task<ApiResponse> putCreateProfile(const QString &username, const QString &name, const QString &image,
                                          int gender, qint64 dob)
{
    Json body = Json::object();
    write::always(body, "username", username.trimmed());
    write::always(body, "name", name.trimmed());
    write::always(body, "image", image.trimmed());
    write::always(body, "gender", gender);
    write::always(body, "dob", dob);
    write::always(body, "latitude", kProfileLatitude);
    write::always(body, "longitude", kProfileLongitude);
    return _makeRequest(Request::put, QStringLiteral("users/profile"), body);
}

// Every field of the struct is sent, so one the caller leaves unset goes out as its default. A
// forgotten chatInvites, for instance, is sent as false, not as "unchanged".
QCoro::Task<ApiResponse> putEditProfile(const ProfileEdit &profile)
{
    Json body = Json::object();
    write::always(body, "username", profile.username.trimmed());
    write::always(body, "name", profile.name.trimmed());
    write::always(body, "status", profile.status.trimmed());
    write::always(body, "image", profile.image.trimmed());
    write::always(body, "gender", profile.gender);
    write::always(body, "dob", profile.dob);
    write::always(body, "lowVisibility", profile.lowVisibility);
    write::always(body, "chatInvites", profile.chatInvites);
    write::always(body, "meetupInvites", profile.meetupInvites);
    return _makeRequest(Request::put, QStringLiteral("users/profile/edit"), body);
}

QCoro::Task<ApiResponse> putLogoutFromAllActiveSessions()
{
    return _makeRequest(Request::put, QStringLiteral("users/logout/sessions/all"));
}

QCoro::Task<ApiResponse> getUserCustomAuthToken()
{
    return _makeRequest(Request::get, QStringLiteral("users/custom-auth-token"));
}

// As in getTerminal, the page is fixed at 0, so a more exact `query` is the way to reach a user
// beyond the first page.
QCoro::Task<ApiResponse> getUser(const QString &query)
{
    const QString path =
        QueryBuilder().add(QStringLiteral("query"), query).add(QStringLiteral("page"), 0).appendTo("users/search");
    return _makeRequest(Request::get, path);
}

} // namespace pos::api
