#pragma once

// Till terminals and the people who use them: terminal records, binding a terminal to this machine, the till's
// cash steps, the staff PIN login, unlock and logout, a staff member's sales of the day, and the account of the
// user signed in to the cloud. Each operation sends one call through the request core and hands its result on
// unread; the callers read `data` and show `message` on failure.

#include "util/api/api_response.h"

#include <QString>

#include <QCoroTask>

namespace pos {
class TerminalModel;
class StartingBalanceInfoModel;
class ClosingBalanceInfoModel;
} // namespace pos

namespace pos::api {

// Terminal records.
QCoro::Task<ApiResponse> postTerminal(const TerminalModel &terminal);
// The whole record, PIN included: used to change a terminal's PIN and its printer settings.
QCoro::Task<ApiResponse> putTerminal(const TerminalModel &terminal);
// The first page, by name ascending; data: TerminalsModel.
QCoro::Task<ApiResponse> getTerminal(const QString &query, const QString &storeId);
// Data: TerminalModel.
QCoro::Task<ApiResponse> getTerminalByID(const QString &terminalId);

// Binding and cash steps. The set-up sends this machine's id; data: the terminal as now set up (TerminalModel).
QCoro::Task<ApiResponse> putSetupTerminal(const StartingBalanceInfoModel &startingBalance, const QString &terminalId);
QCoro::Task<ApiResponse> putUnlinkTerminal(const ClosingBalanceInfoModel &closingBalance, const QString &terminalId);
QCoro::Task<ApiResponse> putOpenTerminal(const StartingBalanceInfoModel &startingBalance, const QString &terminalId,
                                         const QString &staffId);
QCoro::Task<ApiResponse> putCloseTerminal(const ClosingBalanceInfoModel &closingBalance, const QString &terminalId,
                                          const QString &staffId);
QCoro::Task<ApiResponse> putTillToSafeTerminal(const QString &notes, const QString &staffId,
                                               const StartingBalanceInfoModel &deposit, const QString &terminalId);
QCoro::Task<ApiResponse> putSafeToTillTerminal(const QString &notes, const QString &staffId,
                                               const StartingBalanceInfoModel &deposit, const QString &terminalId);
// `from` and `to` in ms since 1970 UTC; `type` "all" or a history type, `terminalId` "all" or a terminal id.
// Data: "terminalHistories" (TerminalHistory each) and "page" (the page to ask for next).
QCoro::Task<ApiResponse> getTerminalHistory(qint64 from, int page, const QString &storeId, const QString &terminalId,
                                            qint64 to, const QString &type);
// `confirmedFilter` "all", "true" or "false"; data as getTerminalHistory.
QCoro::Task<ApiResponse> getTerminalDiscrepancies(const QString &confirmedFilter, qint64 from, int page,
                                                  const QString &storeId, qint64 to);
QCoro::Task<ApiResponse> putConfirmDiscrepancy(const QString &note, const QString &discrepancyId);

// Staff on a terminal. `pin` is the typed digits joined in typing order. The login only asks: storing the
// returned "token" is the caller's step.
QCoro::Task<ApiResponse> putLoginTerminal(const QString &pin, const QString &staffId, const QString &terminalId);
QCoro::Task<ApiResponse> putUnlockTerminal(const QString &pin, const QString &terminalId);
QCoro::Task<ApiResponse> putLogoutTerminal(const QString &terminalId, const QString &staffId);
// The staff member's sales of today, from local midnight to the next local midnight less 1 ms, taken at the call.
// Data: StaffSalesStatusModel.
QCoro::Task<ApiResponse> getSaleStatusStaff(const QString &staffId);
// The local day that holds `nowMs`: its first and its last millisecond, ms since 1970 UTC. On a day when the clocks
// change it is 23 or 25 hours long.
struct LocalDay
{
    qint64 from = 0;
    qint64 to = 0;
};
LocalDay localDayAround(qint64 nowMs);

// Account of the signed-in user.
QCoro::Task<ApiResponse> postLogin(const QString &pushToken, const QString &idToken);
// Texts are sent trimmed, `dob` in ms; the backend expects the fixed position the app has always sent.
QCoro::Task<ApiResponse> putCreateProfile(const QString &username, const QString &name, const QString &image,
                                          int gender, qint64 dob);
// A profile change; `status` and the three settings are the profile's current values, passed back unchanged.
struct ProfileEdit
{
    QString username;
    QString name;
    QString status;
    QString image;
    int gender = 0;
    qint64 dob = 0;
    bool lowVisibility = false;
    bool chatInvites = false;
    bool meetupInvites = false;
};
QCoro::Task<ApiResponse> putEditProfile(const ProfileEdit &profile);
QCoro::Task<ApiResponse> putLogoutFromAllActiveSessions();
// Data: a sign-in token text for the web back office.
QCoro::Task<ApiResponse> getUserCustomAuthToken();
// The first page; data: UsersModel.
QCoro::Task<ApiResponse> getUser(const QString &query);

} // namespace pos::api
