// The terminal records and the account of the signed-in user: a store's new terminals, a terminal's PIN and
// printer settings, the till reports (a terminal's history and its discrepancies), and the user's profile, search
// and sessions. The set-up, the till's counts and the staff login are the terminal group's (sandbox_terminals.cpp).

#include "model/terminal.h"
#include "model/terminal_history.h"
#include "model/user.h"
#include "sandbox_query.h"
#include "sandbox_routes.h"
#include "sandbox_server.h"
#include "sandbox_store.h"

namespace pos::sandbox {

namespace {

// Collection names under which the records are put and read: change one of these strings and the
// records already stored under the old name are no longer found here.
const QString kTerminal = QStringLiteral("Terminal");
const QString kHistory = QStringLiteral("TerminalHistory");
const QString kUser = QStringLiteral("User");

// The keys of a terminal that only the backend changes: its store, binding, till and who is using it.
const char *const kTerminalStateKeys[] = {
    "_id",        "store",     "setup",          "setupBy",         "setupTime",       "deviceId",
    "deviceInfo", "lock",      "timeout",        "cashInTill",      "startingBalance", "closingBalance",
    "inUse",      "inUseBy",   "shiftStartTime", "shiftEndTime",    "inUseStartTime",  "inUseEndTime",
    "createdOn",  "createdBy", "serverId",       "serverTimestamp", "startTime",       "closeTime"};

// Returns a reference into the call, so a handler that edits the body takes its own copy first, as
// postTerminal and putTerminal do. An array, a string or null is refused with 400; a wrong value
// inside an object is left to the handlers, which answer 422. The return after the check relies on
// refuse not coming back, as do the other checks in these handlers.
const Json &bodyObject(const Call &call)
{
    if (!call.body().is_object())
        refuse(400, QStringLiteral("The body is not a JSON object"));
    return call.body();
}

// The sandbox prints to its own loopback printer only: a printer elsewhere is refused, never connected to.
void requireLoopbackPrinters(const Json &terminal)
{
    for (const char *key : {"receiptThermalPrinterIP", "labelThermalPrinterIP"}) {
        const QString address = qtext(terminal.value(key, Json()));
        if (!address.isEmpty() && address != QLatin1String("127.0.0.1") && address != QLatin1String("localhost"))
            refuse(422, QStringLiteral("The sandbox prints to its loopback printer only: set the printer address to "
                                       "127.0.0.1"));
    }
}

Reply postTerminal(Call &call)
{
    if (call.caller.kind != Caller::Kind::administrator)
        refuse(403, QStringLiteral("Only the store's administrator can add a terminal"));
    const QString id = QStringLiteral("t-%1").arg(call.store.next(QStringLiteral("terminal"), 1));
    Json body = bodyObject(call);
    // The new id replaces whatever "_id" the client sent before the model is parsed, so a client
    // can't choose its terminal's id or overwrite another's record.
    body["_id"] = text(id);
    TerminalModel terminal = TerminalModel::fromJson(body);
    requireStore(call.store, call.caller, terminal.store);
    // Trimming serves this test only: a name of spaces is refused, but " Till 1 " is stored with
    // its spaces.
    if (terminal.name.trimmed().isEmpty())
        refuse(422, QStringLiteral("The terminal needs a name"));
    const qint64 now = nowMs();
    terminal.id = id;
    terminal.serverId = id;
    // A new terminal starts not set up, locked, unused and with an empty till, even if the body
    // says otherwise. The assignments come after the parse because fromJson would have taken these
    // values from the body.
    terminal.setup = false;
    terminal.lock = true;
    terminal.inUse = false;
    terminal.inUseBy.clear();
    terminal.cashInTill = 0;
    terminal.createdOn = now;
    terminal.serverTimestamp = now;
    // A new terminal prints to the sandbox's loopback printer, whatever address the form started with.
    terminal.receiptThermalPrinterIP = QStringLiteral("127.0.0.1");
    terminal.labelThermalPrinterIP = QStringLiteral("127.0.0.1");
    terminal.receiptThermalPrinterPort = call.server.printerPort();
    terminal.labelThermalPrinterPort = call.server.printerPort();
    call.store.put(kTerminal, id, terminal.toJson());
    call.changed(kTerminal, id);
    return Reply::result(nullptr);
}

Reply putTerminal(Call &call)
{
    const QString id = call.args[0];
    // Read before the body is looked at, because this record supplies the values that the client
    // may not change.
    const Json stored = Records{call.store}.callersTerminal(call.caller, id);
    Json changed = bodyObject(call);
    // The body may leave "_id" out, but one that is present must be a string equal to the id in
    // the path; a number is refused even if its digits match.
    auto bodyId = changed.find("_id");
    if (bodyId != changed.end() && !(bodyId->is_string() && qtext(*bodyId) == id))
        refuse(422, QStringLiteral("The record's id does not match the address"));
    // Puts the backend's own values back over the client's. If the record holds 120 in
    // "cashInTill" and the body says 500, 120 stays; if the record has no "inUseBy" and the body
    // names one, the key is erased. A key the body left out is filled in again from the record, so
    // an edit can't drop it either. A new field that only the backend may change has to be added
    // to kTerminalStateKeys, or a client could set it here.
    for (const char *key : kTerminalStateKeys) {
        if (stored.contains(key))
            changed[key] = stored[key];
        else
            changed.erase(key);
    }
    // Needed after the loop, which erases "_id" if the stored record held none.
    changed["_id"] = text(id);
    const TerminalModel terminal = TerminalModel::fromJson(changed);
    if (terminal.name.trimmed().isEmpty())
        refuse(422, QStringLiteral("The terminal needs a name"));
    requireLoopbackPrinters(changed);
    Json json = terminal.toJson();
    // Set on the JSON after the model is written out, so an "updatedOn" sent by the client never
    // survives.
    json["updatedOn"] = nowMs();
    call.store.put(kTerminal, id, json);
    call.changed(kTerminal, id);
    return Reply::result(nullptr);
}

// An absent or empty value gives the fallback; text that isn't wholly a number, such as "12abc",
// is refused rather than read as 12. Negative numbers are accepted.
qint64 msQuery(const Call &call, const char *key, qint64 fallback)
{
    const QString value = call.query(key);
    if (value.isEmpty())
        return fallback;
    bool ok = false;
    const qint64 ms = value.toLongLong(&ok);
    if (!ok)
        refuse(422, QStringLiteral("\"%1\" must be milliseconds since 1970").arg(QLatin1String(key)));
    return ms;
}

// A terminal's history entries of the store in the period, newest first, with their terminal and staff member.
QList<Json> historyOf(Call &call, const std::function<bool(const Json &)> &keep)
{
    // The path's argument is a store's id here, where putTerminal reads a terminal's id from the
    // same place. The store is checked before any entry is read.
    const QString storeId = call.args[0];
    requireStore(call.store, call.caller, storeId);
    // Without "from" and "to" the period runs from 0 to the largest qint64, so entries aren't cut
    // off at the present.
    const qint64 from = msQuery(call, "from", 0);
    const qint64 to = msQuery(call, "to", std::numeric_limits<qint64>::max());
    QList<Json> found;
    // Goes through the entries of every store and filters them here. `keep` is asked last, so it
    // sees only live entries of this store and period and needn't test for those itself.
    for (const Json &entry : call.store.all(kHistory)) {
        if (qtext(entry.value("store", Json())) != storeId || flag(entry, "deleted") ||
            !inPeriod(entry, "createdOn", from, to) || !keep(entry))
            continue;
        // The additions go on a copy and are never put back in the store. If the terminal or staff
        // member no longer exists, the entry is still listed, without "terminalData" or
        // "staffData".
        Json shown = entry;
        if (const std::optional<Json> terminal = call.store.get(kTerminal, qtext(entry.value("terminal", Json()))))
            shown["terminalData"] = *terminal;
        if (const std::optional<Json> staff =
                call.store.get(QStringLiteral("Staff"), qtext(entry.value("staff", Json())))) {
            Json member = *staff;
            // The staff record goes out to the client, so its password is blanked in the copy; the
            // stored one stays as it is.
            member["password"] = "";
            shown["staffData"] = member;
        }
        found.append(shown);
    }
    sortRecords(found, QStringLiteral("createdOn"), QStringLiteral("desc"));
    return found;
}

Reply terminalHistory(Call &call)
{
    const QString type = call.query("type");
    const QString terminal = call.query("terminal");
    // An empty filter and "all" mean the same, and both filters must agree for an entry to be
    // kept. One terminal's history is chosen by the "terminal" query, not by the path.
    const QList<Json> found = historyOf(call, [&](const Json &entry) {
        return (type.isEmpty() || type == QLatin1String("all") || qtext(entry.value("type", Json())) == type) &&
               (terminal.isEmpty() || terminal == QLatin1String("all") ||
                qtext(entry.value("terminal", Json())) == terminal);
    });
    return Reply::result(pageOfRecords(found, pageOf(call.request.query), "terminalHistories"));
}

Reply terminalDiscrepancies(Call &call)
{
    const QString confirmed = call.query("discrepancyConfirmed");
    // Checked before the filter below, which would otherwise treat an unknown word such as "yes"
    // like "false".
    if (!confirmed.isEmpty() && confirmed != QLatin1String("all") && confirmed != QLatin1String("true") &&
        confirmed != QLatin1String("false"))
        refuse(422, QStringLiteral("\"discrepancyConfirmed\" must be all, true or false"));
    // With "false" the right side of the comparison is false, so only unconfirmed discrepancies
    // pass; with "true" only confirmed ones do. Entries without a discrepancy are left out
    // whatever was asked.
    const QList<Json> found = historyOf(call, [&](const Json &entry) {
        if (!flag(entry, "discrepancy"))
            return false;
        const bool isConfirmed = flag(entry, "discrepancyConfirmed");
        return confirmed.isEmpty() || confirmed == QLatin1String("all") ||
               isConfirmed == (confirmed == QLatin1String("true"));
    });
    return Reply::result(pageOfRecords(found, pageOf(call.request.query), "terminalHistories"));
}

Reply confirmDiscrepancy(Call &call)
{
    if (call.caller.kind != Caller::Kind::administrator)
        refuse(403, QStringLiteral("Only the store's administrator can confirm a discrepancy"));
    const QString id = call.args[0];
    Json entry = Records{call.store}.required(kHistory, id, QStringLiteral("discrepancy"));
    // The id alone doesn't show whose entry it is, so the store to check comes from the record
    // just read.
    requireStore(call.store, call.caller, qtext(entry.value("store", Json())));
    if (!flag(entry, "discrepancy"))
        refuse(422, QStringLiteral("This count has no discrepancy to confirm"));
    // A discrepancy is confirmed once: a second attempt is refused, which keeps the first note and
    // the name of who confirmed it.
    if (flag(entry, "discrepancyConfirmed"))
        refuse(422, QStringLiteral("This discrepancy is already confirmed"));
    const QString note = requiredText(bodyObject(call), "note").trimmed();
    if (note.isEmpty())
        refuse(422, QStringLiteral("Say what caused the discrepancy"));
    entry["discrepancyConfirmed"] = true;
    entry["discrepancyConfirmNote"] = text(note);
    entry["discrepancyConfirmedBy"] = text(call.caller.uid);
    entry["updatedOn"] = nowMs();
    call.store.put(kHistory, id, entry);
    return Reply::result(nullptr);
}

// Fills the caller's `user` with a copy of the stored record and returns that same object, so
// edits reach the store only through a later put. The kind is tested first because the uid is then
// looked up among the users.
Json &signedInUser(Call &call, Json &user)
{
    if (call.caller.kind != Caller::Kind::administrator)
        refuse(403, QStringLiteral("Sign in to the administration first"));
    const std::optional<Json> stored = call.store.get(kUser, call.caller.uid);
    if (!stored)
        refuse(404, QStringLiteral("No profile: sign in again"));
    user = *stored;
    return user;
}

// Edits a copy of the stored user, so keys not named here keep their values. The single put comes
// after the checks, so a refused request changes nothing, even if its first fields were good.
Reply editProfile(Call &call)
{
    Json user;
    signedInUser(call, user);
    const Json &body = bodyObject(call);
    const QString username = requiredText(body, "username").trimmed();
    if (username.isEmpty())
        refuse(422, QStringLiteral("The username is empty"));
    for (const char *key : {"name", "status", "image"})
        user[key] = text(requiredText(body, key).trimmed());
    user["username"] = text(username);
    for (const char *key : {"gender", "dob"}) {
        // The type is tested as well as the presence: 1.5 or the text "1" is refused, not
        // converted.
        if (!body.contains(key) || !body[key].is_number_integer())
            refuse(422, QStringLiteral("\"%1\" must be a whole number").arg(QLatin1String(key)));
        user[key] = body[key];
    }
    for (const char *key : {"lowVisibility", "chatInvites", "meetupInvites"}) {
        if (!body.contains(key) || !body[key].is_boolean())
            refuse(422, QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key)));
        user[key] = body[key];
    }
    (void)UserModel::fromJson(user);
    // Puts the edited JSON itself, not a model written out again.
    call.store.put(kUser, call.caller.uid, user);
    call.changed(kUser, call.caller.uid);
    return Reply::result(nullptr);
}

Reply customAuthToken(Call &call)
{
    Json user;
    // Called for its refusals alone; the record it fills in isn't used.
    signedInUser(call, user);
    // There is no web back office beside the sandbox: the token opens nothing, but is one of its own.
    return Reply::result(text(QStringLiteral("sandbox-") + randomToken()));
}

Reply logoutEverywhere(Call &call)
{
    Json user;
    signedInUser(call, user);
    // No session is removed here: only the moment is written to the user's record, and a later
    // call overwrites it.
    user["sessionsEndedOn"] = nowMs();
    call.store.put(kUser, call.caller.uid, user);
    return Reply::result(nullptr);
}

Reply searchUsers(Call &call)
{
    if (call.caller.kind != Caller::Kind::administrator)
        refuse(403, QStringLiteral("Sign in to the administration first"));
    const QString search = call.query("query");
    QList<Json> found;
    for (const Json &user : call.store.all(kUser)) {
        // A blank search finds nobody instead of listing all users.
        if (!flag(user, "deleted") && !search.trimmed().isEmpty() &&
            matchesWords(user, search, {"username", "name", "email"}))
            found.append(user);
    }
    sortRecords(found, QStringLiteral("username"), QStringLiteral("asc"));
    const int page = pageOf(call.request.query);
    Json list = Json::array();
    // Pages count from 0: with 20 to a page, page 1 would show indexes 20 to 39. A page past the
    // end gives an empty array. The sort above comes first so that the pages follow one order.
    for (qsizetype i = qsizetype(page) * kItemsPerPage; i < found.size() && i < (page + 1) * kItemsPerPage; ++i)
        list.push_back(found[i]);
    return Reply::result(list);
}

} // namespace

void addTerminalSettingsRoutes(RouteTable &routes)
{
    // The part of a path matched by "*" reaches the handler as call.args[0]: a terminal's id for
    // the plain PUT, a store's for the two reports and a history entry's for the confirmation.
    routes.add("POST", "terminals", postTerminal);
    routes.add("PUT", "terminals/*", putTerminal);
    routes.add("GET", "terminals/*/history", terminalHistory);
    routes.add("GET", "terminals/*/discrepancy", terminalDiscrepancies);
    routes.add("PUT", "terminals/discrepancy/confirm/*", confirmDiscrepancy);
    routes.add("PUT", "users/profile/edit", editProfile);
    routes.add("GET", "users/custom-auth-token", customAuthToken);
    routes.add("PUT", "users/logout/sessions/all", logoutEverywhere);
    routes.add("GET", "users/search", searchUsers);
}

} // namespace pos::sandbox
