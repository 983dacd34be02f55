#pragma once

// One entry of a terminal's till history: a set-up, opening, closing, unlinking or cash movement, with the amounts
// the backend recorded and whether the count differed from what the till should have held.

#include "model/shared_record.h"
#include "model/staff.h"
#include "model/terminal.h"
#include "model/till_balance_info.h"
#include "model/user.h"

#include "model/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace pos {

class TerminalHistory
{
public:
    bool deleted = false;
    bool blocked = false;
    bool synced = false;
    // Shown as the entry's reference.
    QString id;
    std::optional<QString> staff;
    QString terminal;
    std::optional<QString> deviceId;
    // Cash moved by a cash-in or cash-out; 0 for the other actions.
    double deposit = 0;
    // What the till should have held.
    double cashInTill = 0;
    // The counted total of a set-up or opening.
    double startingBalance = 0;
    std::optional<StartingBalanceInfoModel> startingBalanceInfo;
    // The counted total of a closing or unlinking. Read only.
    double closingBalance = 0;
    // "setup", "open", "close", "unlink", "safe-to-till" or "till-to-safe".
    QString type;
    bool discrepancy = false;
    bool discrepancyConfirmed = false;
    QString discrepancyConfirmNote;
    std::optional<QString> discrepancyConfirmedBy;
    std::optional<qint64> serverTimestamp;
    qint64 createdOn = 0;
    std::optional<qint64> updatedOn;
    std::optional<QString> createdBy;
    std::optional<qint64> syncedOn;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    // Read only from here on: never written. Shared with the entries of a page that embed the same one.
    SharedRecord<TerminalModel> terminalData;
    SharedRecord<StaffModel> staffData;
    SharedRecord<UserModel> discrepancyConfirmedByData;
    // Entered with a cash movement.
    std::optional<QString> notes;

    // The counted total: the starting balance of a set-up or opening, else the closing balance.
    double countedAmount() const;
    // The counted total less what the till should have held.
    double discrepancyAmount() const;

    static TerminalHistory fromJson(const Json &json);
    // 23 keys at most: never the closing balance, the notes or the populated records; the starting count only when
    // there is one.
    Json toJson() const;

    bool operator==(const TerminalHistory &) const = default;
};

// One page of a terminal's till history. No writer.
class TerminalHistoriesModel
{
public:
    QList<TerminalHistory> terminalHistories;
    // The page to ask for next.
    std::optional<int> page;

    static TerminalHistoriesModel fromJson(const Json &json);

    bool operator==(const TerminalHistoriesModel &) const = default;
};

} // namespace pos
