/*
 * Fills a sandbox store with the records that sit behind the till: a kiosk login, suppliers, one
 * customer with a wallet, ledger entries, till history and notifications. Four helpers turn plain
 * arguments into one JSON record, and seedBackOffice puts the results into the store inside a
 * single transaction. The demo store record and the customer cu-sam must be there beforehand,
 * because both are read back and used as starting points. Times are counted back from the nowMs
 * that is passed in, so the history looks recent whenever the sandbox is filled.
 */
#include "sandbox_seed_office.h"

#include "model/ledger_model.h"
#include "model/staff.h"
#include "model/supplier.h"
#include "model/terminal.h"
#include "model/terminal_history.h"
#include "sandbox_seed.h"
#include "sandbox_store.h"

#include <QDateTime>

#include "model/json.h"

namespace pos::sandbox {

using pos::Json;

namespace {

constexpr qint64 kDayMs = 86400000;

// The name is split at its first space, so "Self Checkout" gives the first name "Self" and the
// last name "Checkout"; a one-word name leaves the last name empty. The PIN goes into the record
// as the result of digestSecret.
Json staffMember(const QString &id, const QString &name, const QString &role, const QString &pin,
                 const QString &storeId, qint64 nowMs)
{
    StaffModel staff;
    staff.id = id;
    staff.role = role;
    staff.name = name;
    staff.firstName = name.section(QLatin1Char(' '), 0, 0);
    staff.lastName = name.section(QLatin1Char(' '), 1);
    staff.password = digestSecret(pin);
    staff.store = storeId;
    staff.email = id.mid(3) + QStringLiteral("@example.com");
    staff.createdOn = nowMs;
    staff.updatedOn = nowMs;
    staff.serverTimestamp = nowMs;
    staff.serverId = id;
    return staff.toJson();
}

// The flag decides whether party is stored as a supplier or a customer. Callers give the amount as
// either credit or debit and pass 0 for the other.
Json ledgerEntry(const QString &id, const QString &party, bool supplier, double credit, double debit,
                 const QString &type, const QString &notes, qint64 at)
{
    LedgerModel entry;
    entry.id = id;
    entry.store = kStoreId;
    if (!supplier)
        entry.customer = party;
    entry.credit = credit;
    entry.debit = debit;
    // With one side at 0 the sum is the amount that moved: a debit of 20 is recorded as 20 in
    // cash.
    entry.paymentMethods = Json{{"Cash", credit + debit}};
    entry.type = type;
    entry.notes = notes;
    entry.staffInCharge = demoStaff().first().id;
    entry.terminal = kTerminalId;
    entry.createdOn = at;
    entry.updatedOn = at;
    entry.createdBy = demoStaff().first().id;
    entry.env = QStringLiteral("productionRelease");
    Json json = entry.toJson();
    // The sandbox finds a party's ledger by these keys.
    json["_id"] = id.toStdString();
    // Set after toJson, because the model is given no supplier above; for a supplier this line is
    // what ties the entry to its party.
    json[supplier ? "supplier" : "customer"] = party.toStdString();
    return json;
}

// Built by hand as JSON, with no model behind it. partyKey is the name of the JSON key that
// receives partyId, or null for a notification about no one in particular, in which case partyId
// is ignored.
Json notification(const QString &id, const QString &type, const QString &comment, const char *partyKey,
                  const QString &partyId, qint64 at)
{
    Json n = Json::object();
    n["_id"] = id.toStdString();
    n["comment"] = comment.toStdString();
    n["type"] = type.toStdString();
    n["storeId"] = kStoreId.toStdString();
    n["businessId"] = kBusinessId.toStdString();
    n["isRead"] = false;
    n["deleted"] = false;
    n["blocked"] = false;
    // The three party keys start as null and at most one is overwritten below, so a low-stock
    // notification still carries them, with no value.
    n["customerId"] = nullptr;
    n["supplierId"] = nullptr;
    n["staffId"] = nullptr;
    n["terminalId"] = kTerminalId.toStdString();
    if (partyKey != nullptr)
        n[partyKey] = partyId.toStdString();
    n["createdOn"] = at;
    n["updatedOn"] = at;
    // The same moment as createdOn, written as UTC text with milliseconds, so the numeric and the
    // text fields agree.
    const std::string iso = QDateTime::fromMSecsSinceEpoch(at, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
    n["createdAt"] = iso;
    n["updatedAt"] = iso;
    return n;
}

// An "open" entry is given a closing balance of 0, since nothing has been counted yet. The staff
// member is the first of demoStaff, as in the ledger entries.
Json historyEntry(const QString &id, const QString &type, double startingBalance, double closingBalance,
                  double cashInTill, bool discrepancy, qint64 at)
{
    TerminalHistory entry;
    entry.id = id;
    entry.terminal = kTerminalId;
    entry.staff = demoStaff().first().id;
    entry.type = type;
    entry.startingBalance = startingBalance;
    entry.closingBalance = closingBalance;
    entry.cashInTill = cashInTill;
    entry.discrepancy = discrepancy;
    entry.serverTimestamp = at;
    entry.createdOn = at;
    entry.updatedOn = at;
    entry.createdBy = demoStaff().first().id;
    Json json = entry.toJson();
    // The till reports find a store's entries by this key; the writer leaves out the closing count.
    json["store"] = kStoreId.toStdString();
    json["closingBalance"] = closingBalance;
    return json;
}

} // namespace

// Runs as one transaction, so a failure part way does not leave half of these records behind. The
// two reads of earlier records are dereferenced unchecked, which is why the till's own records
// have to be stored first.
void seedBackOffice(SandboxStore &store, qint64 nowMs)
{
    store.transaction([&] {
        // The self-checkout kiosk signs in as a staff member of its own role.
        store.put(QStringLiteral("Staff"), kKioskStaffId,
                  staffMember(kKioskStaffId, QStringLiteral("Self Checkout"), QStringLiteral("kiosk"), kKioskPin,
                              kStoreId, nowMs));
        // This is a copy, so the longer staff list takes effect when the record is put back two
        // lines further on.
        Json demo = *store.get(QStringLiteral("Store"), kStoreId);
        demo["staff"].push_back(kKioskStaffId.toStdString());
        store.put(QStringLiteral("Store"), kStoreId, demo);

        const struct
        {
            const char *id, *name, *company, *email, *phone;
        } suppliers[] = {{"su-parts", "Parts Direct", "Parts Direct Ltd", "orders@parts.example.com", "01000 000101"},
                         {"su-handsets", "Handset Wholesale", "Handset Wholesale plc", "sales@handsets.example.com",
                          "01000 000102"}};
        for (const auto &seedSupplier : suppliers) {
            SupplierModel supplier;
            supplier.id = QString::fromLatin1(seedSupplier.id);
            supplier.name = QString::fromLatin1(seedSupplier.name);
            supplier.company = QString::fromLatin1(seedSupplier.company);
            supplier.email = QString::fromLatin1(seedSupplier.email);
            supplier.phone = QString::fromLatin1(seedSupplier.phone);
            supplier.address = QStringLiteral("Unit 4, Trade Park");
            supplier.townOrCity = QStringLiteral("Exampleton");
            supplier.postalCode = QStringLiteral("EX2 2BB");
            supplier.store = kStoreId;
            // Sixty days back, which places the suppliers well before the payment to su-parts nine
            // days ago.
            supplier.createdOn = nowMs - 60 * kDayMs;
            supplier.updatedOn = nowMs - 60 * kDayMs;
            supplier.serverTimestamp = nowMs;
            supplier.serverId = supplier.id;
            supplier.createdBy = demoStaff().first().id;
            store.put(QStringLiteral("Supplier"), supplier.id, supplier.toJson());
        }

        // A regular customer with a wallet history (a deposit and a spend), and a supplier paid on account.
        Json jamie = *store.get(QStringLiteral("Customer"), QStringLiteral("cu-sam"));
        // The record began as a copy of cu-sam, so whatever is not overwritten here is shared with
        // that customer. Both id fields have to change, or the new record would still point at the
        // old one.
        jamie["_id"] = "cu-jamie";
        jamie["serverId"] = "cu-jamie";
        jamie["firstName"] = "Jamie";
        jamie["lastName"] = "Okafor";
        jamie["email"] = "jamie.okafor@example.com";
        jamie["phone"] = "07000 000003";
        // Equals the two ledger entries below: 50 paid in less 20 spent leaves 30. Change the
        // three together.
        jamie["wallet"] = 30.0;
        store.put(QStringLiteral("Customer"), QStringLiteral("cu-jamie"), jamie);
        store.put(QStringLiteral("Ledger"), QStringLiteral("lg-1"),
                  ledgerEntry(QStringLiteral("lg-1"), QStringLiteral("cu-jamie"), false, 50, 0,
                              QStringLiteral("Manual Credit"), QStringLiteral("Deposit for a handset"),
                              nowMs - 20 * kDayMs));
        store.put(QStringLiteral("Ledger"), QStringLiteral("lg-2"),
                  ledgerEntry(QStringLiteral("lg-2"), QStringLiteral("cu-jamie"), false, 0, 20,
                              QStringLiteral("Manual Debit"), QStringLiteral("Put towards a case"),
                              nowMs - 12 * kDayMs));
        store.put(QStringLiteral("Ledger"), QStringLiteral("lg-3"),
                  ledgerEntry(QStringLiteral("lg-3"), QStringLiteral("su-parts"), true, 0, 120,
                              QStringLiteral("Manual Debit"), QStringLiteral("Paid on account"), nowMs - 9 * kDayMs));

        // The till's last days: opened with 100, closed 5 short (a discrepancy not yet confirmed), opened again.
        store.put(QStringLiteral("TerminalHistory"), QStringLiteral("th-1"),
                  historyEntry(QStringLiteral("th-1"), QStringLiteral("open"), 100, 0, 100, false, nowMs - 3 * kDayMs));
        // Eight hours (28,800,000 ms) after th-1, so the till closes on the day's shift it opened;
        // th-3 follows 16 hours later and starts from the 95 that was counted here.
        store.put(QStringLiteral("TerminalHistory"), QStringLiteral("th-2"),
                  historyEntry(QStringLiteral("th-2"), QStringLiteral("close"), 100, 95, 100, true,
                               nowMs - 3 * kDayMs + 8 * 3600000));
        store.put(QStringLiteral("TerminalHistory"), QStringLiteral("th-3"),
                  historyEntry(QStringLiteral("th-3"), QStringLiteral("open"), 95, 0, 95, false, nowMs - 2 * kDayMs));

        store.put(QStringLiteral("StoreNotification"), QStringLiteral("sn-1"),
                  notification(QStringLiteral("sn-1"), QStringLiteral("Low Stock"),
                               QStringLiteral("Fast Charger 20W is running low"), nullptr, QString(), nowMs - kDayMs));
        store.put(QStringLiteral("StoreNotification"), QStringLiteral("sn-2"),
                  notification(QStringLiteral("sn-2"), QStringLiteral("New Customer"),
                               QStringLiteral("Robin Patel joined the store"), "customerId", QStringLiteral("cu-robin"),
                               nowMs - 2 * kDayMs));
        // Shares its time and supplier with ledger entry lg-3, so the notification and the payment
        // tell the same story.
        store.put(QStringLiteral("StoreNotification"), QStringLiteral("sn-3"),
                  notification(QStringLiteral("sn-3"), QStringLiteral("Supplier Payment"),
                               QStringLiteral("Parts Direct was paid on account"), "supplierId",
                               QStringLiteral("su-parts"), nowMs - 9 * kDayMs));
    });
}

} // namespace pos::sandbox
