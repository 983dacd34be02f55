/*
 * Turns the JSON of till history into records and back, and works out an entry's counted total and
 * its difference from the expected cash. A single entry and a whole page go through the same
 * readHistory; what differs is how long the memo of populated records lives, one entry or one
 * page. Reading takes in more than toJson writes, so an entry that is written and read back comes
 * without its closing balance, its notes and its populated records.
 */
#include "model/terminal_history.h"

#include "model/record_memo.h"

namespace pos {

double TerminalHistory::countedAmount() const
{
    // The match is exact and case-sensitive. Every type other than these two falls through to the
    // closing balance, the cash movements "safe-to-till" and "till-to-safe" included.
    if (type == QLatin1String("open") || type == QLatin1String("setup"))
        return startingBalance;
    return closingBalance;
}

double TerminalHistory::discrepancyAmount() const
{
    // Positive when the till holds more than expected, negative when it is short: an "open" entry
    // with startingBalance 95 and cashInTill 100 gives -5. It is worked out from the amounts alone
    // and does not look at the discrepancy flag, which is read from the record as sent.
    return countedAmount() - cashInTill;
}

namespace {

// The populated records of a page of history, each distinct one read once.
struct PopulatedRecords
{
    // One memo for each kind of record. They fill up while entries are read, so the caller that
    // owns this struct decides which entries can share a record.
    read::RecordMemo<TerminalModel> terminals;
    read::RecordMemo<StaffModel> staff;
    read::RecordMemo<UserModel> admins;
};

// Reads one entry, adding to the caller's memos as it goes. Fields are filled key by key into a
// local record, which is handed over only once every key has been read.
TerminalHistory readHistory(const Json &json, PopulatedRecords &populated)
{
    read::requireObject(json, "TerminalHistory");
    TerminalHistory h;
    h.deleted = read::required<bool>(json, "deleted");
    h.blocked = read::required<bool>(json, "blocked");
    h.synced = read::required<bool>(json, "synced");
    h.id = read::required<QString>(json, "_id");
    h.terminal = read::required<QString>(json, "terminal");
    h.staff = read::optional<QString>(json, "staff");
    h.deviceId = read::optional<QString>(json, "deviceId");
    h.deposit = read::parsed(json, "deposit", 0.0);
    h.cashInTill = read::parsed(json, "cashInTill", 0.0);
    h.startingBalance = read::parsed(json, "startingBalance", 0.0);
    // Kept, unlike the closing count further down, because toJson writes it back.
    h.startingBalanceInfo = read::optionalRecord<StartingBalanceInfoModel>(json, "startingBalanceInfo");
    h.type = read::required<QString>(json, "type");
    h.discrepancyConfirmed = read::orDefault<bool>(json, "discrepancyConfirmed", false);
    h.discrepancy = read::orDefault<bool>(json, "discrepancy", false);
    h.discrepancyConfirmNote = read::orDefault<QString>(json, "discrepancyConfirmNote", QString());
    h.discrepancyConfirmedBy = read::optional<QString>(json, "discrepancyConfirmedBy");
    h.serverTimestamp = read::optional<qint64>(json, "serverTimestamp");
    h.createdOn = read::required<qint64>(json, "createdOn");
    h.updatedOn = read::optional<qint64>(json, "updatedOn");
    h.createdBy = read::optional<QString>(json, "createdBy");
    h.syncedOn = read::optional<qint64>(json, "syncedOn");
    h.createdAt = read::optional<QString>(json, "createdAt");
    h.updatedAt = read::optional<QString>(json, "updatedAt");
    // The memo is given the reader to use, so a new kind of populated record needs both a memo in
    // PopulatedRecords and a matching reader here.
    h.terminalData = SharedRecord<TerminalModel>(
        populated.terminals.optionalRecordWith(json, "terminalData", &TerminalModel::fromJson));
    // A populated member may come without their PIN-password.
    h.staffData =
        SharedRecord<StaffModel>(populated.staff.optionalRecordWith(json, "staffData", &StaffModel::fromEmbeddedJson));
    // So may the administrator who confirmed, without their account keys.
    h.discrepancyConfirmedByData = SharedRecord<UserModel>(
        populated.admins.optionalRecordWith(json, "discrepancyConfirmedByData", &UserModel::fromEmbeddedJson));
    // Only the closing total is kept. Its count by denomination is read next and dropped, since
    // the class has no field for it.
    h.closingBalance = read::parsed(json, "closingBalance", 0.0);
    (void)read::optionalRecord<ClosingBalanceInfoModel>(json, "closingBalanceInfo");
    h.notes = read::optional<QString>(json, "notes");
    return h;
}

} // namespace

TerminalHistory TerminalHistory::fromJson(const Json &json)
{
    // A memo of its own for this one entry, so nothing is shared with entries read by other calls.
    PopulatedRecords populated;
    return readHistory(json, populated);
}

// Writes each key whether or not its field holds a value, the starting count excepted. A field
// added to the class is not written until it gets a line here, and one that is meant to be read
// only must stay out.
Json TerminalHistory::toJson() const
{
    Json json = Json::object();
    write::always(json, "deleted", deleted);
    write::always(json, "blocked", blocked);
    write::always(json, "synced", synced);
    write::always(json, "_id", id);
    write::always(json, "terminal", terminal);
    write::always(json, "staff", staff);
    write::always(json, "deviceId", deviceId);
    write::always(json, "deposit", deposit);
    write::always(json, "cashInTill", cashInTill);
    write::always(json, "startingBalance", startingBalance);
    write::omittedWhenNull(json, "startingBalanceInfo", startingBalanceInfo);
    write::always(json, "type", type);
    write::always(json, "discrepancyConfirmed", discrepancyConfirmed);
    write::always(json, "discrepancy", discrepancy);
    write::always(json, "discrepancyConfirmNote", discrepancyConfirmNote);
    write::always(json, "discrepancyConfirmedBy", discrepancyConfirmedBy);
    write::always(json, "serverTimestamp", serverTimestamp);
    write::always(json, "createdOn", createdOn);
    write::always(json, "updatedOn", updatedOn);
    write::always(json, "createdBy", createdBy);
    write::always(json, "syncedOn", syncedOn);
    write::always(json, "createdAt", createdAt);
    write::always(json, "updatedAt", updatedAt);
    return json;
}

TerminalHistoriesModel TerminalHistoriesModel::fromJson(const Json &json)
{
    read::requireObject(json, "TerminalHistoriesModel");
    TerminalHistoriesModel page;
    // A page's records name the same few terminals and staff members over and over.
    PopulatedRecords populated;
    // The lambda holds a reference to the memos, which works because the list is read in full
    // before this function returns. Null entries are left out, so the list can be shorter than the
    // array that was sent, and positions in the two need not agree.
    page.terminalHistories = read::recordListSkippingNullsWith(
        json, "terminalHistories", [&populated](const Json &record) { return readHistory(record, populated); });
    page.page = read::optional<int>(json, "page");
    return page;
}

} // namespace pos
