// The terminal group: the administrator's sign-in and profile, terminals and their set-up, the staff PIN login,
// unlock and logout, and the till's counts.

#include "model/staff_sales_status_model.h"
#include "model/terminal_history.h"
#include "sandbox_query.h"
#include "sandbox_routes.h"
#include "sandbox_server.h"
#include "sandbox_store.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace pos::sandbox {

namespace {

// What a cash count comes to: the writer's keys ("1p" to "50p", "1" to "2000") or the reader's ("0.01" to "0.50").
double countTotal(const Json &count)
{
    // Each row gives one denomination's value and the keys it may arrive under. From 1 upwards
    // both forms use the same key, so the second is null; naming it again would count the same
    // coins or notes twice.
    static const struct
    {
        const char *writeKey;
        const char *readKey;
        double value;
    } denominations[] = {{"1p", "0.01", 0.01},   {"2p", "0.02", 0.02},  {"5p", "0.05", 0.05},  {"10p", "0.10", 0.10},
                         {"20p", "0.20", 0.20},  {"50p", "0.50", 0.50}, {"1", nullptr, 1},     {"2", nullptr, 2},
                         {"5", nullptr, 5},      {"10", nullptr, 10},   {"20", nullptr, 20},   {"50", nullptr, 50},
                         {"100", nullptr, 100},  {"200", nullptr, 200}, {"500", nullptr, 500}, {"1000", nullptr, 1000},
                         {"2000", nullptr, 2000}};
    double total = 0;
    for (const auto &d : denominations) {
        for (const char *key : {d.writeKey, d.readKey}) {
            // The null marks a denomination without a separate reader's key; passing it to find
            // would be invalid.
            if (key == nullptr)
                continue;
            // An absent or null denomination counts as none, so a partial or empty count is
            // accepted and an empty one comes to 0.
            auto it = count.find(key);
            if (it == count.end() || it->is_null())
                continue;
            // Rejects text, negative amounts and absurdly large ones before they reach the sum.
            // The finite check comes first because NaN would pass both range comparisons.
            if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0 ||
                it->get<double>() > 1e9)
                refuse(422,
                       QStringLiteral("The count of \"%1\" is not a number of coins or notes").arg(QLatin1String(key)));
            total += it->get<double>() * d.value;
        }
    }
    // Rounds to whole hundredths, since the products are not exact in binary: three 10p coins give
    // 0.30000000000000004, which becomes 0.3.
    return std::round(total * 100) / 100;
}

// Stores the changed terminal; its document is written once the call is stored.
void saveTerminal(Call &call, const QString &terminalId, const Json &terminal)
{
    call.store.put(QStringLiteral("Terminal"), terminalId, terminal);
    call.changed(QStringLiteral("Terminal"), terminalId);
}

// What one till action leaves in the terminal's history, as the till reports list it.
struct TillEntry
{
    // Also decides how recordTill treats the entry: "close" and "unlink" are closing counts,
    // everything else is not. The fields' order matters, because setupTerminal and unlinkTerminal
    // fill the struct by position.
    QString type;
    // Empty when an administrator acted; recordTill then leaves the entry's staff unset and names
    // the caller's uid as its creator.
    QString staff;
    double cashInTill = 0; // what the till should hold at the action
    double startingBalance = 0;
    // Set only when the till is closed or the terminal unlinked; it is compared with cashInTill to
    // find a discrepancy.
    double closingBalance = 0;
    // The amount moved between till and safe, positive in both directions; the type tells which
    // way it went.
    double deposit = 0;
    // Not owned: it points at the object read from the request, which must stay valid until
    // recordTill has copied it.
    const Json *count = nullptr; // the counted denominations
    QString notes;
};

// Builds one history document from the action and from the terminal as it stands at the call, of
// which only the device id and the store are read. Callers therefore save the amounts they need in
// the entry before overwriting them on the terminal.
void recordTill(Call &call, const QString &terminalId, const Json &terminal, const TillEntry &till, qint64 now)
{
    const QString id = QStringLiteral("th-%1").arg(call.store.next(QStringLiteral("terminalHistory"), 1001));
    TerminalHistory entry;
    entry.id = id;
    entry.terminal = terminalId;
    if (!till.staff.isEmpty())
        entry.staff = till.staff;
    entry.deviceId = qtext(terminal.value("deviceId", Json()));
    entry.type = till.type;
    entry.cashInTill = till.cashInTill;
    entry.startingBalance = till.startingBalance;
    entry.deposit = till.deposit;
    // Only these two types carry a closing count to compare. The half-penny tolerance below
    // absorbs binary rounding: 120.00 expected and 119.50 counted is a discrepancy, a difference
    // of 0.0000001 is not.
    const bool counted = till.type == QLatin1String("close") || till.type == QLatin1String("unlink");
    // A closing count that differs from what the till should hold is a discrepancy for the administrator.
    entry.discrepancy = counted && std::abs(till.closingBalance - till.cashInTill) >= 0.005;
    entry.serverTimestamp = now;
    entry.createdOn = now;
    entry.updatedOn = now;
    entry.createdBy = till.staff.isEmpty() ? call.caller.uid : till.staff;
    // The same instant as the millisecond fields, written as UTC text, so the two forms cannot
    // disagree.
    const QString iso = QDateTime::fromMSecsSinceEpoch(now, Qt::UTC).toString(Qt::ISODateWithMs);
    entry.createdAt = iso;
    entry.updatedAt = iso;
    Json json = entry.toJson();
    // The reports find a store's entries by its store; the writer leaves out what only the backend adds.
    json["store"] = terminal.value("store", Json());
    // Written for entries of all types; it stays 0 unless this was a closing count.
    json["closingBalance"] = till.closingBalance;
    // The count as the till sent it.
    if (till.count)
        json[counted ? "closingBalanceInfo" : "startingBalanceInfo"] = *till.count;
    if (!till.notes.isEmpty())
        json["notes"] = text(till.notes);
    call.store.put(QStringLiteral("TerminalHistory"), id, json);
}

// Signs an administrator in by checking the ID token in the body against the caller already
// established, then creates the user record if needed and stamps the login time. It is a coroutine
// because verifying the token is awaited, so call has to outlive the suspension.
QCoro::Task<Reply> adminLogin(Call &call)
{
    if (call.caller.kind != Caller::Kind::administrator)
        co_return Reply::failure(403, QStringLiteral("Sign in to the administration first"));
    const QString idToken = requiredText(call.body(), "idToken");
    const QString uid = co_await call.server.verifyIdToken(idToken);
    // A valid token is not enough: it must name the same user as the request, or one user's token
    // could touch another's record.
    if (uid != call.caller.uid)
        co_return Reply::failure(403, QStringLiteral("The ID token does not belong to the signed-in user"));
    SandboxStore &store = call.store;
    // The check, the creation and the time stamp run as one transaction, with no await inside, so
    // they take effect together.
    store.transaction([&] {
        // Only a first sign-in creates the record; a returning user's profile is left as it is.
        // The location is a GeoJSON point, longitude first.
        if (!store.get(QStringLiteral("User"), uid)) {
            // A newly registered user: the application asks for the profile next.
            Json user{
                {"_id", text(uid)},        {"username", ""},
                {"verified", false},       {"location", {{"type", "Point"}, {"coordinates", {-122.389977, 37.615223}}}},
                {"profileCreated", false}, {"usernameCreated", false},
                {"created", nowMs()}};
            store.put(QStringLiteral("User"), uid, user);
        }
        // The dereference relies on the step above: by now the record either existed or has just
        // been put.
        Json user = *store.get(QStringLiteral("User"), uid);
        user["lastLoggedIn"] = nowMs();
        store.put(QStringLiteral("User"), uid, user);
    });
    call.changed(QStringLiteral("User"), uid);
    co_return Reply::result(nullptr);
}

// Completes the record that adminLogin created, so it must follow a sign-in; without that record
// it answers 404 rather than creating one.
Reply createProfile(Call &call)
{
    if (call.caller.kind != Caller::Kind::administrator)
        return Reply::failure(403, QStringLiteral("Sign in to the administration first"));
    std::optional<Json> user = call.store.get(QStringLiteral("User"), call.caller.uid);
    if (!user)
        return Reply::failure(404, QStringLiteral("No profile to complete: sign in again"));
    const Json &body = call.body();
    // Trimmed before the empty check, so a username made only of blanks is refused as well.
    const QString username = requiredText(body, "username").trimmed();
    if (username.isEmpty())
        return Reply::failure(422, QStringLiteral("The username is empty"));
    (*user)["username"] = text(username);
    (*user)["name"] = text(requiredText(body, "name").trimmed());
    (*user)["image"] = text(requiredText(body, "image").trimmed());
    // Gender and date of birth are optional: a missing or non-integer value is passed over and
    // whatever was stored before remains.
    if (body.contains("gender") && body["gender"].is_number_integer())
        (*user)["gender"] = body["gender"];
    if (body.contains("dob") && body["dob"].is_number_integer())
        (*user)["dob"] = body["dob"];
    (*user)["profileCreated"] = true;
    (*user)["usernameCreated"] = true;
    // The changes were made on a local copy and are put back in one step, after the required
    // fields have been read.
    call.store.put(QStringLiteral("User"), call.caller.uid, *user);
    call.changed(QStringLiteral("User"), call.caller.uid);
    return Reply::result(nullptr);
}

Reply listTerminals(Call &call)
{
    return Reply::result(storeListing(call.store, call.caller, call.query("store"), call.request.query,
                                      QStringLiteral("Terminal"), {"name"}, "terminals"));
}

Reply terminalDetail(Call &call)
{
    return Reply::result(Records{call.store}.ofCallersStore(call.caller, QStringLiteral("Terminal"), call.args[0],
                                                            QStringLiteral("terminal")));
}

Reply setupTerminal(Call &call)
{
    if (call.caller.kind != Caller::Kind::administrator)
        return Reply::failure(403, QStringLiteral("Only the store's administrator can set a terminal up"));
    const QString terminalId = call.args[0];
    // Looks the terminal up within the caller's store, so an administrator reaches only terminals
    // there.
    Json terminal = Records{call.store}.ofCallersStore(call.caller, QStringLiteral("Terminal"), terminalId,
                                                       QStringLiteral("terminal"));
    const Json &count = requiredObject(call.body(), "startingBalanceInfo");
    const double total = countTotal(count);
    const QString deviceId = requiredText(call.body(), "deviceId");
    // Trimming serves the check alone; the id is stored exactly as sent.
    if (deviceId.trimmed().isEmpty())
        return Reply::failure(422, QStringLiteral("The device id is empty"));
    const qint64 now = nowMs();
    terminal["setup"] = true;
    terminal["deviceId"] = text(deviceId);
    terminal["deviceInfo"] = Json::object();
    terminal["setupTime"] = now;
    terminal["setupBy"] = text(call.caller.uid);
    // The set-up count opens the till.
    terminal["lock"] = false;
    terminal["timeout"] = false;
    // Set-up counts as opening the till, so both amounts start equal: a count of 150.00 gives a
    // starting balance and a till content of 150.00.
    terminal["startingBalance"] = total;
    terminal["cashInTill"] = total;
    terminal["startTime"] = now;
    // Set-up logs nobody in; loginTerminal fills this once a staff member gives their PIN.
    terminal["inUseBy"] = "";
    terminal["inUse"] = false;
    terminal["updatedOn"] = now;
    saveTerminal(call, terminalId, terminal);
    // Expected cash and starting balance are both the counted total, with no closing amount or
    // deposit. The terminal passed already carries the new device id, so the history names the
    // device just set up.
    recordTill(call, terminalId, terminal, {QStringLiteral("setup"), {}, total, total, 0, 0, &count, {}}, now);
    return Reply::result(terminal);
}

Reply unlinkTerminal(Call &call)
{
    const QString terminalId = call.args[0];
    Json terminal = Records{call.store}.callersTerminal(call.caller, terminalId);
    const Json &count = requiredObject(call.body(), "closingBalanceInfo");
    const double total = countTotal(count);
    const qint64 now = nowMs();
    // Whoever is logged in now, kept because inUseBy is cleared below. It may be someone other
    // than the caller, and it is the caller whom the history entry names.
    const QString staff = qtext(terminal.value("inUseBy", Json()));
    // What the till held is counted out unless it was already closed (and emptied).
    const TillEntry entry{QStringLiteral("unlink"),
                          call.caller.kind == Caller::Kind::staff ? call.caller.staff : QString(),
                          terminal.value("cashInTill", 0.0),
                          terminal.value("startingBalance", 0.0),
                          total,
                          0,
                          &count,
                          {}};
    // Ends the logged-in member's session on this terminal; with nobody logged in there is nothing
    // to revoke.
    if (!staff.isEmpty())
        call.store.revokeTokens(staff, terminalId);
    // From here loginTerminal refuses the terminal until setupTerminal has run again.
    terminal["setup"] = false;
    terminal["deviceId"] = nullptr;
    terminal["setupTime"] = nullptr;
    terminal["lock"] = true;
    terminal["closingBalance"] = total;
    // Emptied only after the entry took the old amount. A till holding 150.00 and counted at
    // 148.00 is recorded as a discrepancy, while the terminal itself ends at 0.
    terminal["cashInTill"] = 0.0;
    terminal["closeTime"] = now;
    terminal["inUseBy"] = "";
    terminal["inUse"] = false;
    terminal["updatedOn"] = now;
    saveTerminal(call, terminalId, terminal);
    recordTill(call, terminalId, terminal, entry, now);
    return Reply::result(nullptr);
}

// The one call made without a credential: the PIN is it.
Reply loginTerminal(Call &call)
{
    const QString terminalId = call.args[0];
    Records records{call.store};
    // Looked up by id alone, since the caller has no identity yet that could be tied to a store.
    Json terminal = records.required(QStringLiteral("Terminal"), terminalId, QStringLiteral("terminal"));
    // A terminal without the field counts as not set up.
    if (!terminal.value("setup", false))
        return Reply::failure(422, QStringLiteral("The terminal is not set up"));
    const QString staffId = requiredText(call.body(), "inUseBy");
    const QString pin = requiredText(call.body(), "password");
    const std::optional<Json> staff = call.store.get(QStringLiteral("Staff"), staffId);
    // Unknown, deleted and blocked staff and those of another store get the same answer, all
    // before the PIN is looked at.
    if (!staff || staff->value("deleted", false) || staff->value("blocked", false) ||
        qtext(staff->value("store", Json())) != qtext(terminal.value("store", Json())))
        return Reply::failure(404, QStringLiteral("No such staff member in this store"));
    if (!secretMatches(pin, qtext(staff->value("password", Json()))))
        return Reply::failure(403, QStringLiteral("Incorrect PIN"));
    // A terminal has one user at a time, so the previous one's tokens for it are revoked. This has
    // to come before the new token is saved: when the same person logs in twice, revoking
    // afterwards would take the new token too.
    const QString previous = qtext(terminal.value("inUseBy", Json()));
    if (!previous.isEmpty())
        call.store.revokeTokens(previous, terminalId);
    const QString token = randomToken();
    // Ties the token to this staff member on this terminal; unlockTerminal and till compare the
    // caller with both.
    call.store.saveToken(token, IssuedToken{staffId, terminalId});
    const qint64 now = nowMs();
    terminal["inUseBy"] = text(staffId);
    terminal["inUse"] = true;
    // Logging in also ends a time-out. The till's lock and cash are not touched, so a closed till
    // still has to be opened separately.
    terminal["timeout"] = false;
    terminal["shiftStartTime"] = now;
    terminal["inUseStartTime"] = now;
    terminal["updatedOn"] = now;
    saveTerminal(call, terminalId, terminal);
    return Reply::result(Json{{"token", text(token)}});
}

Reply unlockTerminal(Call &call)
{
    const QString terminalId = call.args[0];
    Records records{call.store};
    Json terminal = records.required(QStringLiteral("Terminal"), terminalId, QStringLiteral("terminal"));
    // The caller must be staff, on this very terminal, and still its current user; someone
    // replaced by a later login cannot unlock it.
    if (call.caller.kind != Caller::Kind::staff || call.caller.terminal != terminalId ||
        call.caller.staff != qtext(terminal.value("inUseBy", Json())))
        return Reply::failure(403, QStringLiteral("You are not logged in to this terminal"));
    // The PIN is asked for again although the caller is already logged in. No new token is issued;
    // the existing one stays in use.
    const QString pin = requiredText(call.body(), "password");
    const Json staff = records.required(QStringLiteral("Staff"), call.caller.staff, QStringLiteral("staff member"));
    if (!secretMatches(pin, qtext(staff.value("password", Json()))))
        return Reply::failure(403, QStringLiteral("Incorrect PIN"));
    // Only the time-out is lifted. The lock field is the till's open or closed state, a separate
    // matter.
    terminal["timeout"] = false;
    terminal["updatedOn"] = nowMs();
    saveTerminal(call, terminalId, terminal);
    return Reply::result(nullptr);
}

Reply logoutTerminal(Call &call)
{
    const QString terminalId = call.args[0];
    Json terminal = Records{call.store}.callersTerminal(call.caller, terminalId);
    const QString staffId = requiredText(call.body(), "inUseBy");
    // The body must name the current user, so a late logout for an earlier one cannot end the
    // session of whoever followed.
    if (staffId != qtext(terminal.value("inUseBy", Json())))
        return Reply::failure(422, QStringLiteral("This staff member is not logged in to the terminal"));
    // Revoked for this terminal, so the token issued at login stops working along with the cleared
    // fields.
    call.store.revokeTokens(staffId, terminalId);
    terminal["inUseBy"] = "";
    terminal["inUse"] = false;
    // Only the session and the shift end here. The till keeps its lock state and its cash, so
    // logging out does not close it.
    terminal["inUseEndTime"] = nowMs();
    terminal["shiftEndTime"] = nowMs();
    saveTerminal(call, terminalId, terminal);
    return Reply::result(nullptr);
}

// Shared by the four till routes. It checks the caller, applies the action to the terminal, then
// saves the terminal and its history entry. The action's name also becomes the entry's type, so
// renaming one changes what the history stores.
Reply till(Call &call, const QLatin1String action)
{
    const QString terminalId = call.args[0];
    Json terminal = Records{call.store}.required(QStringLiteral("Terminal"), terminalId, QStringLiteral("terminal"));
    if (call.caller.kind != Caller::Kind::staff || call.caller.terminal != terminalId)
        return Reply::failure(403, QStringLiteral("You are not logged in to this terminal"));
    const Json &body = call.body();
    // The body names the counting staff member, who must be the caller; nobody can record a count
    // in a colleague's name.
    if (requiredText(body, "staff") != call.caller.staff)
        return Reply::failure(403, QStringLiteral("The till can only be counted by the staff member logged in"));
    // A terminal without the field counts as locked, so the till must be opened before cash can be
    // moved or counted out.
    const bool locked = terminal.value("lock", true);
    // Read before any change, because closing sets the terminal's amount to 0 while the history
    // still needs the old one.
    const double inTill = terminal.value("cashInTill", 0.0);
    const qint64 now = nowMs();
    TillEntry entry;
    entry.type = action;
    entry.staff = call.caller.staff;
    if (action == QLatin1String("open")) {
        if (!locked)
            return Reply::failure(422, QStringLiteral("The till is already open"));
        entry.count = &requiredObject(body, "startingBalanceInfo");
        const double total = countTotal(*entry.count);
        terminal["lock"] = false;
        terminal["startingBalance"] = total;
        terminal["cashInTill"] = total;
        terminal["startTime"] = now;
        entry.cashInTill = total;
        entry.startingBalance = total;
    } else if (action == QLatin1String("close")) {
        if (locked)
            return Reply::failure(422, QStringLiteral("The till is already closed"));
        entry.count = &requiredObject(body, "closingBalanceInfo");
        const double total = countTotal(*entry.count);
        terminal["lock"] = true;
        terminal["closingBalance"] = total;
        // A closed till holds nothing: what was counted is kept as the closing balance, and the
        // next opening starts from a fresh count.
        terminal["cashInTill"] = 0.0;
        terminal["closeTime"] = now;
        // The expected amount goes into the entry beside the counted one, which is how recordTill
        // finds a difference.
        entry.cashInTill = inTill;
        entry.startingBalance = terminal.value("startingBalance", 0.0);
        entry.closingBalance = total;
    } else {
        if (locked)
            return Reply::failure(422, QStringLiteral("The till is closed"));
        // Both directions send the moved cash under the same key; only the action decides whether
        // it is added or taken away.
        entry.count = &requiredObject(body, "depositInfo");
        const double total = countTotal(*entry.count);
        entry.notes = requiredText(body, "notes");
        double after = 0;
        if (action == QLatin1String("till-to-safe")) {
            // Half a penny of slack keeps binary rounding from refusing a transfer of the whole
            // content, while a real penny too much is refused.
            if (total > inTill + 0.005)
                return Reply::failure(422, QStringLiteral("There is not that much cash in the till"));
            // Rounded after each move so that errors do not build up: 150.00 less 20.50 leaves
            // 129.50.
            after = std::round((inTill - total) * 100) / 100;
        } else {
            after = std::round((inTill + total) * 100) / 100;
        }
        terminal["cashInTill"] = after;
        // For a transfer the entry shows the content after the move, whereas a closing entry shows
        // it before the till is emptied.
        entry.cashInTill = after;
        entry.deposit = total;
        entry.startingBalance = terminal.value("startingBalance", 0.0);
    }
    terminal["updatedOn"] = now;
    saveTerminal(call, terminalId, terminal);
    // Reached only when the action went through; the refusals above return before anything is
    // stored.
    recordTill(call, terminalId, terminal, entry, now);
    return Reply::result(nullptr);
}

// This and the three functions below fix the action, so that each route has a handler taking only
// the call.
Reply openTill(Call &call)
{
    return till(call, QLatin1String("open"));
}
Reply closeTill(Call &call)
{
    return till(call, QLatin1String("close"));
}
Reply tillToSafe(Call &call)
{
    return till(call, QLatin1String("till-to-safe"));
}
Reply safeToTill(Call &call)
{
    return till(call, QLatin1String("safe-to-till"));
}

// What a staff member sold in the period the terminal asks for (its day): the count and the total of their sales.
Reply staffSalesStatus(Call &call)
{
    const QString staffId = call.args[0];
    const Json staff = Records{call.store}.required(QStringLiteral("Staff"), staffId, QStringLiteral("staff member"));
    const QString storeId = qtext(staff.value("store", Json()));
    // The store comes from the staff record, not from the request, and the caller must have access
    // to it before any sales are read.
    requireStore(call.store, call.caller, storeId);
    // Without "from" or "to" the bound stays at its widest, so leaving both out covers all
    // invoices of the store.
    qint64 bounds[2] = {0, std::numeric_limits<qint64>::max()};
    const char *keys[2] = {"from", "to"};
    for (int i = 0; i < 2; ++i) {
        const QString value = call.query(keys[i]);
        // An empty value is accepted and keeps the default. Otherwise toLongLong decides, and it
        // reports failure for text as well as for numbers that overflow 64 bits.
        bool ok = value.isEmpty();
        if (!ok)
            bounds[i] = value.toLongLong(&ok);
        if (!ok)
            return Reply::failure(422,
                                  QStringLiteral("\"%1\" must be milliseconds since 1970").arg(QLatin1String(keys[i])));
    }
    StaffSalesStatusModel status;
    status.id = staffId;
    double total = 0;
    for (const Json &invoice : call.store.ofStorePeriod(QStringLiteral("Invoice"), storeId, bounds[0], bounds[1])) {
        const Json by = invoice.value("staff", Json());
        // Counts only undeleted sales made by this person; invoices without a staff id and those
        // of another type are passed over.
        if (flag(invoice, "deleted") || !by.is_string() || qtext(by) != staffId ||
            invoice.value("type", std::string()) != "Sales")
            continue;
        status.count += 1;
        // An invoice without a total still counts as a sale but adds 0.
        total += invoice.value("totalPrice", 0.0);
    }
    // Rounded once, after the sum, so 0.1 and 0.2 give 0.3 rather than 0.30000000000000004. A
    // period without sales yields 0 for both figures.
    status.totalPrice = std::round(total * 100) / 100;
    return Reply::result(status.toJson());
}

} // namespace

void addTerminalRoutes(RouteTable &routes)
{
    routes.add("GET", "staffs/status/*", staffSalesStatus);
    // Open to anyone because this call is what hands out the staff token; requiring one here would
    // lock all staff out.
    routes.add("PUT", "login/terminal/*", loginTerminal, Access::anyone);
    routes.add("POST", "login", adminLogin);
    routes.add("PUT", "users/profile", createProfile);
    routes.add("GET", "terminals", listTerminals);
    routes.add("GET", "terminals/detail/*", terminalDetail);
    routes.add("PUT", "terminals/setup/*", setupTerminal);
    routes.add("PUT", "terminals/unlink/*", unlinkTerminal);
    routes.add("PUT", "terminals/unlock/*", unlockTerminal);
    routes.add("PUT", "terminals/open/*", openTill);
    routes.add("PUT", "terminals/close/*", closeTill);
    routes.add("PUT", "terminals/till-to-safe/*", tillToSafe);
    routes.add("PUT", "terminals/safe-to-till/*", safeToTill);
    routes.add("PUT", "logout/terminal/*", logoutTerminal);
}

} // namespace pos::sandbox
