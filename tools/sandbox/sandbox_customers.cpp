// The customer group: the store's customers and one customer's record.

#include "model/customer.h"
#include "model/ledger_model.h"
#include "model/postal_code_address.h"
#include "model/supplier.h"
#include "sandbox_invoicing.h"
#include "sandbox_query.h"
#include "sandbox_routes.h"
#include "sandbox_store.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace pos::sandbox {

namespace {

// Passes its own search fields to storeListing instead of going through kCustomerParty: postalCode
// is missing here, while customers/autocomplete does search it.
Reply listCustomers(Call &call)
{
    return Reply::result(storeListing(call.store, call.caller, call.query("store"), call.request.query,
                                      QStringLiteral("Customer"), {"firstName", "lastName", "name", "email", "phone"},
                                      "customers"));
}

Reply customerDetail(Call &call)
{
    return Reply::result(Records{call.store}.ofCallersStore(call.caller, QStringLiteral("Customer"), call.args[0],
                                                            QStringLiteral("customer")));
}

// Customers and suppliers are twin resources: one table says what differs.
struct Party
{
    // Also the key under which a listing page holds its records: autocompleteParty reads the page
    // back by this name, so both uses must agree.
    const char *resource; // "customers"
    QString collection;   // "Customer"
    // Invoices, ledger entries and timeline entries hold the party's id under this field, so
    // deleteParty and partyLedger find related records by it.
    const char *partyKey; // the ledger's key for it
    const char *idPrefix; // of a new record's id
    const char *what;     // in messages
    // An initializer_list does not own its elements. They live as long as the two constants below,
    // but a copy of a Party would not extend their life, so handlers take it by reference.
    std::initializer_list<const char *> searchKeys;
    // Returns nothing: a bad record is turned down through refuse, and coming back normally means
    // the record may be stored.
    void (*check)(const Json &);
};

// Reads the JSON through the model and looks at the trimmed names, so spaces alone do not count.
// One of the two is enough: an empty firstName with lastName "Lee" passes.
void checkCustomer(const Json &json)
{
    const CustomerModel customer = CustomerModel::fromJson(json);
    if (customer.firstName.trimmed().isEmpty() && customer.lastName.trimmed().isEmpty())
        refuse(422, QStringLiteral("The customer needs a name"));
}

// A supplier may go by company alone; the refusal comes only when both name and company are blank
// after trimming.
void checkSupplier(const Json &json)
{
    const SupplierModel supplier = SupplierModel::fromJson(json);
    if (supplier.name.trimmed().isEmpty() && supplier.company.trimmed().isEmpty())
        refuse(422, QStringLiteral("The supplier needs a name"));
}

// The collection string does more than name the storage: postParty and putParty compare it with
// "Customer" to choose the model, and addTimelineEntry appends "Timeline" to it.
const Party kCustomerParty{"customers",  QStringLiteral("Customer"),
                           "customer",   "cu",
                           "customer",   {"firstName", "lastName", "name", "email", "phone", "postalCode"},
                           checkCustomer};
const Party kSupplierParty{"suppliers",  QStringLiteral("Supplier"),
                           "supplier",   "su",
                           "supplier",   {"name", "company", "email", "phone", "postalCode"},
                           checkSupplier};

// Hands back a reference into the call, so handlers that change fields first copy it into a Json
// of their own.
const Json &bodyObject(const Call &call)
{
    if (!call.body().is_object())
        refuse(400, QStringLiteral("The body is not a JSON object"));
    return call.body();
}

// A non-empty name wins; otherwise first and last name are joined. Trimming removes the joining
// space when one is missing: an empty first name and "Lee" give "Lee", not " Lee".
QString displayName(const Json &record)
{
    const QString name = qtext(record.value("name", Json()));
    if (!name.isEmpty())
        return name;
    return (qtext(record.value("firstName", Json())) + QLatin1Char(' ') + qtext(record.value("lastName", Json())))
        .trimmed();
}

Reply listParty(Call &call, const Party &party)
{
    return Reply::result(storeListing(call.store, call.caller, call.query("store"), call.request.query,
                                      party.collection, party.searchKeys, party.resource));
}

// Runs the same listing as listParty, then returns the records as a bare array instead of the page
// object, each with name filled by displayName.
Reply autocompleteParty(Call &call, const Party &party)
{
    const Json page = storeListing(call.store, call.caller, call.query("store"), call.request.query, party.collection,
                                   party.searchKeys, party.resource);
    Json suggestions = Json::array();
    // The loop variable is a copy, so the name set below reaches only the reply. A page without
    // the key yields an empty array.
    for (Json record : page.value(party.resource, Json::array())) {
        record["name"] = text(displayName(record));
        suggestions.push_back(record);
    }
    return Reply::result(suggestions);
}

Reply partyDetail(Call &call, const Party &party)
{
    return Reply::result(Records{call.store}.ofCallersStore(call.caller, party.collection, call.args[0],
                                                            QString::fromLatin1(party.what)));
}

// Builds the record from the body, then overwrites the fields the server decides, so values sent
// for them have no effect. The check and the store test come before the put, so a refused body
// leaves no party record behind.
Reply postParty(Call &call, const Party &party)
{
    // The counter is named after the collection, so customers and suppliers count separately: 7
    // becomes cu-7 for a customer and su-7 for a supplier.
    const QString id =
        QStringLiteral("%1-%2").arg(QLatin1String(party.idPrefix)).arg(call.store.next(party.collection, 1));
    Json json = bodyObject(call);
    json["_id"] = text(id);
    json["serverId"] = text(id);
    // A new party starts with an empty wallet, whatever the form sent.
    json["wallet"] = 0.0;
    json["storeWallet"] = Json::object();
    json["blacklisted"] = false;
    json["deleted"] = false;
    json["createdOn"] = nowMs();
    json["updatedOn"] = nowMs();
    party.check(json);
    // The store comes from the body here, not from an existing record, so the caller's claim to it
    // has to be tested before the put.
    requireStore(call.store, call.caller, qtext(json.value("store", Json())));
    // Passing through the model and back gives the stored record the shape the model writes; the
    // reply carries that same result.
    const Json stored = party.collection == QLatin1String("Customer") ? CustomerModel::fromJson(json).toJson()
                                                                      : SupplierModel::fromJson(json).toJson();
    call.store.put(party.collection, id, stored);
    return Reply::result(stored);
}

// The body replaces the record: apart from the protected keys copied back below, a field left out
// of the body is not filled in from the stored record.
Reply putParty(Call &call, const Party &party)
{
    const QString id = call.args[0];
    const Json stored =
        Records{call.store}.ofCallersStore(call.caller, party.collection, id, QString::fromLatin1(party.what));
    Json json = bodyObject(call);
    // The body may omit _id. If it is present it must be a string equal to the id in the path, so
    // a numeric _id is refused too.
    auto bodyId = json.find("_id");
    if (bodyId != json.end() && !(bodyId->is_string() && qtext(*bodyId) == id))
        refuse(422, QStringLiteral("The record's id does not match the address"));
    // The wallet moves only with ledger entries; the store and the block with their own calls.
    for (const char *key :
         {"_id", "store", "wallet", "storeWallet", "blacklisted", "createdOn", "createdBy", "serverId"}) {
        if (stored.contains(key))
            json[key] = stored[key];
    }
    json["updatedOn"] = nowMs();
    // Runs after the protected fields are restored, so it judges the record as it is about to be
    // written.
    party.check(json);
    const Json written = party.collection == QLatin1String("Customer") ? CustomerModel::fromJson(json).toJson()
                                                                       : SupplierModel::fromJson(json).toJson();
    call.store.put(party.collection, id, written);
    return Reply::result(nullptr);
}

// Deletion only sets a flag and leaves the record in its collection, so invoices and ledger
// entries that hold the id still point at something.
Reply deleteParty(Call &call, const Party &party)
{
    const QString id = call.args[0];
    Json record =
        Records{call.store}.ofCallersStore(call.caller, party.collection, id, QString::fromLatin1(party.what));
    for (const Json &invoice : call.store.all(QStringLiteral("Invoice"))) {
        // The half-penny margin keeps rounding residue from counting as debt: a balance of 0.004
        // does not block the deletion, 0.01 does. Deleted invoices are passed over, and the first
        // one still owed is named in the refusal.
        if (qtext(invoice.value(party.partyKey, Json())) == id && !flag(invoice, "deleted") &&
            invoice.value("totalBalance", 0.0) > 0.005)
            refuse(
                422,
                QStringLiteral("%1 still owes on invoice %2").arg(displayName(record)).arg(invoice.value("number", 0)));
    }
    record["deleted"] = true;
    record["updatedOn"] = nowMs();
    call.store.put(party.collection, id, record);
    return Reply::result(nullptr);
}

// Entries go to a collection per party kind, such as CustomerTimeline, while their ids come from
// one counter shared by both kinds, so a tl- number is not used twice across them.
void addTimelineEntry(Call &call, const Party &party, const QString &id, const QString &type, const QString &comment,
                      const Json &image, const Json &staff, const Json &terminal)
{
    const QString entryId = QStringLiteral("tl-%1").arg(call.store.next(QStringLiteral("partyTimeline"), 1));
    call.store.put(party.collection + QStringLiteral("Timeline"), entryId,
                   Json{{"_id", text(entryId)},
                        {party.partyKey, text(id)},
                        {"type", text(type)},
                        {"comment", text(comment)},
                        {"image", image},
                        {"staff", staff},
                        {"terminal", terminal},
                        {"createdOn", nowMs()}});
}

// A missing key and an explicit null both come back as null, which the timeline entry stores as it
// is. A number, object or other non-string is refused.
Json idOrNull(const Json &body, const char *key)
{
    const Json value = body.value(key, Json());
    if (!value.is_null() && !value.is_string())
        refuse(422, QStringLiteral("\"%1\" must be an id").arg(QLatin1String(key)));
    return value;
}

// Flips the current flag instead of setting a requested one, so sending the same call twice
// restores the first state. A comment is required in both directions.
Reply blacklistParty(Call &call, const Party &party)
{
    const QString id = call.args[0];
    Json record =
        Records{call.store}.ofCallersStore(call.caller, party.collection, id, QString::fromLatin1(party.what));
    const Json &body = bodyObject(call);
    const QString comment = requiredText(body, "comment").trimmed();
    if (comment.isEmpty())
        refuse(422, QStringLiteral("Say why"));
    // The one call blocks and unblocks.
    const bool blocked = !flag(record, "blacklisted");
    record["blacklisted"] = blocked;
    record["updatedOn"] = nowMs();
    call.store.put(party.collection, id, record);
    // The type is taken from the new state, so the entry tells what this call did.
    addTimelineEntry(call, party, id, blocked ? QStringLiteral("blacklisted") : QStringLiteral("unblacklisted"),
                     comment, Json(), idOrNull(body, "staff"), idOrNull(body, "terminal"));
    return Reply::result(nullptr);
}

// The party lookup is made only for its refusal, and its result is dropped: the comment becomes a
// timeline entry and the party record, updatedOn included, stays unchanged.
Reply commentOnParty(Call &call, const Party &party)
{
    const QString id = call.args[0];
    (void)Records{call.store}.ofCallersStore(call.caller, party.collection, id, QString::fromLatin1(party.what));
    const Json &body = bodyObject(call);
    const QString comment = requiredText(body, "comment").trimmed();
    if (comment.isEmpty())
        refuse(422, QStringLiteral("The comment is empty"));
    addTimelineEntry(call, party, id, QStringLiteral("comment"), comment, idOrNull(body, "image"),
                     idOrNull(body, "staff"), idOrNull(body, "terminal"));
    return Reply::result(nullptr);
}

// Reads one end of a period. A missing or empty value gives the fallback, "1700000000000" is used
// as it stands, "99999999999999999999" is too big for 64 bits and becomes the largest qint64, and
// "abc" is refused.
qint64 msBound(const Call &call, const char *key, qint64 fallback)
{
    const QString value = call.query(key);
    if (value.isEmpty())
        return fallback;
    bool ok = false;
    const qint64 ms = value.toLongLong(&ok);
    if (ok)
        return ms;
    // "The whole ledger" is asked for with an end beyond 64 bits.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // Only digits reach the clamp: text with a minus sign that does not fit 64 bits falls through
    // to the refusal.
    if (digits.match(value).hasMatch())
        return std::numeric_limits<qint64>::max();
    // No return follows, so this function relies on refuse not coming back.
    refuse(422, QStringLiteral("\"%1\" must be milliseconds since 1970").arg(QLatin1String(key)));
}

// Unlike the handlers that go through ofCallersStore, this one takes the store from the query and
// tests the caller against that. The entries shown are those booked in that store for this party.
Reply partyLedger(Call &call, const Party &party)
{
    const QString id = call.args[0];
    const QString storeId = call.query("store");
    requireStore(call.store, call.caller, storeId);
    // Looked up so that an unknown id is turned down instead of giving an empty ledger; the record
    // itself is not used further.
    const Json record = Records{call.store}.required(party.collection, id, QString::fromLatin1(party.what));
    const qint64 from = msBound(call, "from", 0);
    const qint64 to = msBound(call, "to", std::numeric_limits<qint64>::max());
    const QString search = call.query("query");
    QList<Json> found;
    for (const Json &entry : call.store.all(QStringLiteral("Ledger"))) {
        // An entry must pass every test: same party, same store, not deleted, created within the
        // period, and matching the search words in type, notes or invoice.
        if (qtext(entry.value(party.partyKey, Json())) != id || qtext(entry.value("store", Json())) != storeId ||
            flag(entry, "deleted") || !inPeriod(entry, "createdOn", from, to) ||
            !matchesWords(entry, search, {"type", "notes", "invoice"}))
            continue;
        // invoiceData is added to a copy, so it appears in the reply without being written to the
        // ledger. An entry whose invoice is not found is shown without it.
        Json shown = entry;
        if (const std::optional<Json> invoice =
                call.store.get(QStringLiteral("Invoice"), qtext(entry.value("invoice", Json()))))
            shown["invoiceData"] = *invoice;
        found.append(shown);
    }
    // Sorting comes before paging, so the first page holds the newest entries of the whole result
    // and not just of one slice.
    sortRecords(found, QStringLiteral("createdOn"), QStringLiteral("desc"));
    (void)record;
    return Reply::result(pageOfRecords(found, pageOf(call.request.query), "ledgers"));
}

// A manual wallet entry: a credit puts money in the wallet, a debit takes it out (never below nothing).
Reply manualLedger(Call &call, const Party &party)
{
    const QString id = call.args[0];
    Json record =
        Records{call.store}.ofCallersStore(call.caller, party.collection, id, QString::fromLatin1(party.what));
    const Json &body = bodyObject(call);
    // Both amounts must be sent as numbers even when one is zero: a cash payment of 10 needs
    // "card": 0 beside it.
    const auto amount = [&body](const char *key) {
        if (!body.contains(key) || !body[key].is_number())
            refuse(422, QStringLiteral("\"%1\" must be a number").arg(QLatin1String(key)));
        return checkedAmount(body[key].get<double>(), QString::fromLatin1(key));
    };
    const double cash = amount("cash");
    const double card = amount("card");
    if (!body.contains("credit") || !body["credit"].is_boolean())
        refuse(422, QStringLiteral("\"credit\" must be true or false"));
    const bool credit = body["credit"].get<bool>();
    // Rounds to two decimals to drop binary residue: 0.1 + 0.2 gives 0.30000000000000004 and is
    // booked as 0.3.
    const double total = std::round((cash + card) * 100) / 100;
    if (total <= 0)
        refuse(422, QStringLiteral("Enter an amount"));
    const double wallet = record.value("wallet", 0.0);
    // The margin lets a debit empty the wallet despite rounding residue: with 10.00 in it, 10.00
    // passes and 10.01 is refused. A credit has no such limit.
    if (!credit && total > wallet + 0.005)
        refuse(422, QStringLiteral("The wallet holds only %1").arg(wallet, 0, 'f', 2));
    // Rounded again so that residue does not build up over many entries: 5.50 plus a credit of 20
    // is stored as 25.5.
    record["wallet"] = std::round((credit ? wallet + total : wallet - total) * 100) / 100;
    record["updatedOn"] = nowMs();
    call.store.put(party.collection, id, record);
    Json payments = Json::object();
    // Only methods that carried money are listed, so cash 10 and card 0 give just {"Cash": 10}.
    if (cash > 0)
        payments["Cash"] = cash;
    if (card > 0)
        payments["Card"] = card;
    const QString storeId = qtext(record.value("store", Json()));
    const qint64 now = nowMs();
    LedgerModel entry;
    entry.id = QStringLiteral("ledger-%1").arg(call.store.next(QStringLiteral("ledger")));
    entry.secondId = entry.id;
    entry.store = storeId;
    // The model's customer field is filled for customers only; a supplier's id gets into the
    // record through the party key set on the JSON further down.
    if (party.collection == QLatin1String("Customer"))
        entry.customer = id;
    // One side is zero on each entry: a credit of 15 is stored as credit 15 and debit 0, a debit
    // the other way round.
    entry.credit = credit ? total : 0;
    entry.debit = credit ? 0 : total;
    entry.paymentMethods = payments;
    entry.type = credit ? QStringLiteral("Manual Credit") : QStringLiteral("Manual Debit");
    entry.notes = qtext(body.value("notes", Json()));
    entry.staffInCharge = qtext(body.value("staffInCharge", Json()));
    entry.terminal = qtext(body.value("terminal", Json()));
    entry.createdOn = now;
    entry.updatedOn = now;
    // A staff caller is recorded by the staff value, any other kind of caller by uid.
    entry.createdBy = call.caller.kind == Caller::Kind::staff ? call.caller.staff : call.caller.uid;
    entry.env = QStringLiteral("productionRelease");
    Json json = entry.toJson();
    // partyLedger selects entries by this key, so without it a supplier's manual entry would not
    // show up in the supplier's ledger.
    json[party.partyKey] = text(id);
    call.store.put(QStringLiteral("Ledger"), entry.id, json);
    return Reply::result(nullptr);
}

// Turns a two-argument handler into one that takes only the call. The lambda captures nothing,
// which works because the party constants are at namespace scope; a local Party would not compile
// here.
#define PARTY_ROUTE(name, party) [](Call &call) { return name(call, party); }

// The address lookup answers from a small table of its own: the sandbox never asks a service outside this machine.
struct KnownAddress
{
    // addressSuggestions hands this out and addressById looks it up again, so it must be unique in
    // the table.
    const char *id;
    const char *buildingNumber;
    const char *street;
    const char *town;
    const char *county;
    const char *postcode;
    double latitude;
    double longitude;
};

constexpr KnownAddress kKnownAddresses[] = {
    {"addr-1", "1", "High Street", "Exampleton", "Westshire", "EX1 1AA", 51.5007, -0.1246},
    {"addr-2", "12", "High Street", "Exampleton", "Westshire", "EX1 1AB", 51.5010, -0.1250},
    {"addr-3", "4", "Dock Road", "Leeds", "West Yorkshire", "LS1 4AB", 53.7960, -1.5470},
    {"addr-4", "27", "Market Square", "Northbridge", "Eastshire", "NB2 3CD", 52.6309, 1.2974},
    {"addr-5", "8", "Station Approach", "Exampleton", "Westshire", "EX2 5EF", 51.4980, -0.1300},
};

// Expands a table row into the full address model. The town also serves as the district, and the
// country and the residential flag are the same for each row.
PostalCodeAddressModel addressOf(const KnownAddress &known)
{
    PostalCodeAddressModel address;
    address.postcode = QString::fromUtf8(known.postcode);
    address.latitude = known.latitude;
    address.longitude = known.longitude;
    address.thoroughfare = QString::fromUtf8(known.street);
    address.building_number = QString::fromUtf8(known.buildingNumber);
    address.line_1 = address.building_number + QLatin1Char(' ') + address.thoroughfare;
    address.town_or_city = QString::fromUtf8(known.town);
    address.county = QString::fromUtf8(known.county);
    address.district = address.town_or_city;
    address.country = QStringLiteral("England");
    // Keeps five positions, with the second and third left empty: "4 Dock Road", "", "", "Leeds",
    // "West Yorkshire".
    address.formatted_address = {address.line_1, QString(), QString(), address.town_or_city, address.county};
    address.residential = true;
    return address;
}

// Gives, for example, "4 Dock Road, Leeds, LS1 4AB". This text is both shown and searched, so the
// county, which is not in it, cannot be searched for.
QString oneLine(const KnownAddress &known)
{
    return QStringLiteral("%1 %2, %3, %4")
        .arg(QString::fromUtf8(known.buildingNumber), QString::fromUtf8(known.street), QString::fromUtf8(known.town),
             QString::fromUtf8(known.postcode));
}

// Tests in order that a store was named, that it exists and that the caller may use it, so an
// unknown store is reported as such before the caller's access is considered.
void requireStoreOfQuery(const Call &call)
{
    const QString storeId = call.query("store");
    if (storeId.isEmpty())
        refuse(422, QStringLiteral("Choose a store"));
    Records{call.store}.required(QStringLiteral("Store"), storeId, QStringLiteral("store"));
    requireStore(call.store, call.caller, storeId);
}

Reply addressSuggestions(Call &call)
{
    requireStoreOfQuery(call);
    // Trims the ends and reduces inner runs of whitespace to one space: "  dock   road " becomes
    // "dock road".
    const QString typed = call.args[0].simplified();
    Json suggestions = Json::array();
    for (const KnownAddress &known : kKnownAddresses) {
        const QString line = oneLine(known);
        // The line is wrapped in a one-field record so that the word matching used for ledger
        // entries can serve here too.
        if (!matchesWords(Json{{"address", text(line)}}, typed, {"address"}))
            continue;
        suggestions.push_back(Json{{"address", text(line)},
                                   {"url", text(QStringLiteral("/get/") + QLatin1String(known.id))},
                                   {"id", known.id}});
    }
    return Reply::result(Json{{"suggestions", suggestions}});
}

// Expects an id exactly as a suggestion gave it, such as addr-3, and wraps the address in a record
// under "data". No match ends in a 404.
Reply addressById(Call &call)
{
    requireStoreOfQuery(call);
    for (const KnownAddress &known : kKnownAddresses) {
        if (call.args[0] == QLatin1String(known.id))
            return Reply::result(Json{{"_id", known.id},
                                      {"query", known.id},
                                      {"data", addressOf(known).toJson()},
                                      {"deleted", false},
                                      {"blocked", false}});
    }
    return Reply::failure(404, QStringLiteral("No address was found for this suggestion"));
}

} // namespace

// Handlers for patterns ending in * read the matched part as call.args[0]. Customers have their
// own list and detail handlers, while suppliers use the shared ones; the other party routes differ
// only in the Party they pass.
void addCustomerRoutes(RouteTable &routes)
{
    routes.add("GET", "customers/address_lookup/autocomplete/*", addressSuggestions);
    routes.add("GET", "customers/address_lookup/by_id/*", addressById);
    routes.add("GET", "customers", listCustomers);
    routes.add("GET", "customers/detail/*", customerDetail);
    routes.add("GET", "customers/autocomplete", PARTY_ROUTE(autocompleteParty, kCustomerParty));
    routes.add("POST", "customers", PARTY_ROUTE(postParty, kCustomerParty));
    routes.add("PUT", "customers/*", PARTY_ROUTE(putParty, kCustomerParty));
    routes.add("DELETE", "customers/*", PARTY_ROUTE(deleteParty, kCustomerParty));
    routes.add("PUT", "customers/blacklist/*", PARTY_ROUTE(blacklistParty, kCustomerParty));
    routes.add("POST", "customers/timeline/*", PARTY_ROUTE(commentOnParty, kCustomerParty));
    routes.add("GET", "customers/ledger/*", PARTY_ROUTE(partyLedger, kCustomerParty));
    routes.add("POST", "ledger/customer/*", PARTY_ROUTE(manualLedger, kCustomerParty));
    routes.add("GET", "suppliers", PARTY_ROUTE(listParty, kSupplierParty));
    routes.add("GET", "suppliers/autocomplete", PARTY_ROUTE(autocompleteParty, kSupplierParty));
    routes.add("GET", "suppliers/detail/*", PARTY_ROUTE(partyDetail, kSupplierParty));
    routes.add("POST", "suppliers", PARTY_ROUTE(postParty, kSupplierParty));
    routes.add("PUT", "suppliers/*", PARTY_ROUTE(putParty, kSupplierParty));
    routes.add("DELETE", "suppliers/*", PARTY_ROUTE(deleteParty, kSupplierParty));
    routes.add("PUT", "suppliers/blacklist/*", PARTY_ROUTE(blacklistParty, kSupplierParty));
    routes.add("POST", "suppliers/timeline/*", PARTY_ROUTE(commentOnParty, kSupplierParty));
    routes.add("GET", "suppliers/ledger/*", PARTY_ROUTE(partyLedger, kSupplierParty));
    routes.add("POST", "ledger/supplier/*", PARTY_ROUTE(manualLedger, kSupplierParty));
}

} // namespace pos::sandbox
