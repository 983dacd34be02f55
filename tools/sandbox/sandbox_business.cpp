// The administration group: businesses and the users given access to them, the stores of a business, a store's
// staff, and the detail of a store notification. What the administration changes is written to the document
// database too, where the session and the staff login read it.

#include "model/business.h"
#include "model/document_snapshot.h"
#include "model/staff.h"
#include "model/store.h"
#include "sandbox_query.h"
#include "sandbox_routes.h"
#include "sandbox_store.h"

#include <QDateTime>
#include <QRegularExpression>

namespace pos::sandbox {

namespace {

const QString kBusiness = QStringLiteral("Business");
const QString kStore = QStringLiteral("Store");
const QString kStaff = QStringLiteral("Staff");

// Like the other checks here, it reports no result: callers simply go on to the next line, so they
// depend on refuse() not returning.
void requireAdministrator(const Call &call)
{
    if (call.caller.kind != Caller::Kind::administrator)
        refuse(403, QStringLiteral("Only an administrator can change this"));
}

// A JSON object body, refused when it is anything else.
const Json &bodyObject(const Call &call)
{
    if (!call.body().is_object())
        refuse(400, QStringLiteral("The body is not a JSON object"));
    return call.body();
}

// The body's id, when it has one, must be the path's.
void requireSameId(const Json &body, const QString &id)
{
    // A body without an id passes. An id of another type is refused as well: for the path "7", the
    // number 7 does not match, only the text "7".
    auto it = body.find("_id");
    if (it != body.end() && !(it->is_string() && qtext(*it) == id))
        refuse(422, QStringLiteral("The record's id does not match the address"));
}

// A business the signed-in administrator manages.
Json ownBusiness(const Call &call, const QString &id)
{
    // The kind of caller is checked before the record is looked up, so a staff member learns
    // nothing about which businesses exist. Being in either list, admin or access, is enough. The
    // result is a copy that callers may edit and put back.
    requireAdministrator(call);
    const Json business = Records{call.store}.required(kBusiness, id, QStringLiteral("business"));
    if (!textList(business, "admin").contains(call.caller.uid) &&
        !textList(business, "access").contains(call.caller.uid))
        refuse(403, QStringLiteral("You have no access to this business"));
    return business;
}

// The business as its reader takes it (businesses are documents; the reader is the document's).
BusinessModel readBusiness(const Json &json, const QString &id)
{
    // Works on a copy and sets the id given, so whatever "_id" a body carries can't name another
    // record.
    Json data = json;
    data["_id"] = text(id);
    return BusinessModel::fromDocumentSnapshot(DocumentSnapshot(kBusiness + QLatin1Char('/') + id, JsonValue(data)));
}

// The business as it is stored: the writer's map and its environment, which My Businesses filters on.
Json liveBusiness(const BusinessModel &business, const Json &env)
{
    // env is set after the model has written its map, so the value passed in wins.
    Json json = business.toJson();
    json["env"] = env;
    return json;
}

QString newId(Call &call, const char *prefix, const char *counter)
{
    // Each kind of record has its own prefix and counter: when the counter "staff" gives 12, the
    // new member is "st-12".
    return QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(call.store.next(QString::fromLatin1(counter), 1));
}

Reply postBusiness(Call &call)
{
    requireAdministrator(call);
    const QString id = newId(call, "b", "business");
    // The creator owns it, whatever the body says: filled in before the body is read, since a new business's form
    // names no administrator and the reader takes its creator from them.
    Json body = bodyObject(call);
    // Both lists are replaced, not extended, so names a body puts there gain no access.
    body["admin"] = Json::array({text(call.caller.uid)});
    body["access"] = Json::array({text(call.caller.uid)});
    BusinessModel business = readBusiness(body, id);
    if (business.name.trimmed().isEmpty())
        refuse(422, QStringLiteral("The business needs a name"));
    // The creator owns it, whatever the body says.
    business.id = id;
    // From here on, ownership, times and state are set over what was read from the body. A new
    // business can't arrive as already blocked or deleted, or with a creation time of the client's
    // choosing.
    business.serverId = id;
    business.admin = QStringList{call.caller.uid};
    business.access = QStringList{call.caller.uid};
    business.createdBy = call.caller.uid;
    business.createdOn = nowMs();
    business.serverTimestamp = business.createdOn;
    business.deleted = false;
    business.blocked = false;
    call.store.put(kBusiness, id, liveBusiness(business, Json("productionRelease")));
    // Follows the put for the same collection and id, as after each write in these handlers. A new
    // handler that writes a record needs the same pair in the same order.
    call.changed(kBusiness, id);
    return Reply::result(nullptr);
}

Reply putBusiness(Call &call)
{
    const QString id = call.args[0];
    // Access is settled before the body is looked at, and the stored record is kept to take the
    // protected fields from.
    const Json stored = ownBusiness(call, id);
    requireSameId(bodyObject(call), id);
    BusinessModel business = readBusiness(call.body(), id);
    if (business.name.trimmed().isEmpty())
        refuse(422, QStringLiteral("The business needs a name"));
    // Who owns and may manage it is kept by the users' own calls, not by an edit of its details.
    const BusinessModel kept = readBusiness(stored, id);
    // Without these lines, a details form that leaves out the lists would empty them and lock the
    // administrators out, and one that fills them would get round the checks of the user calls.
    business.admin = kept.admin;
    business.access = kept.access;
    business.createdBy = kept.createdBy;
    business.createdOn = kept.createdOn;
    business.serverId = kept.serverId;
    business.updatedOn = nowMs();
    // The record is rebuilt from the model, so env has to be carried over by hand; a stored
    // business without one gets the value new businesses have.
    call.store.put(kBusiness, id, liveBusiness(business, stored.value("env", Json("productionRelease"))));
    call.changed(kBusiness, id);
    return Reply::result(nullptr);
}

// The user must have a User record, so an access list can't gain an id that belongs to nobody.
QString requiredUser(const Call &call)
{
    const QString userId = requiredText(bodyObject(call), "userId");
    Records{call.store}.required(QStringLiteral("User"), userId, QStringLiteral("user"));
    return userId;
}

// Edits the stored JSON directly instead of going through the model, so the other keys of the
// business stay as they are.
Reply addBusinessUser(Call &call)
{
    const QString id = call.args[0];
    Json business = ownBusiness(call, id);
    const QString userId = requiredUser(call);
    QStringList access = textList(business, "access");
    // Refusing a second grant keeps the id from being listed twice.
    if (access.contains(userId))
        refuse(422, QStringLiteral("The user already has access to this business"));
    access.append(userId);
    business["access"] = Json::array();
    for (const QString &user : std::as_const(access))
        business["access"].push_back(text(user));
    call.store.put(kBusiness, id, business);
    call.changed(kBusiness, id);
    return Reply::result(nullptr);
}

Reply removeBusinessUser(Call &call)
{
    const QString id = call.args[0];
    Json business = ownBusiness(call, id);
    const QString userId = requiredUser(call);
    // The owner is whoever createdBy names, not whoever is in the admin list. This holds for the
    // owner's own request too.
    if (qtext(business.value("createdBy", Json())) == userId)
        refuse(422, QStringLiteral("The owner of the business can't be removed from it"));
    QStringList access = textList(business, "access");
    // removeAll returns how many entries it took out. Zero means the user was not listed, and the
    // call is refused before anything is written.
    if (!access.removeAll(userId))
        refuse(422, QStringLiteral("The user has no access to this business"));
    business["access"] = Json::array();
    for (const QString &user : std::as_const(access))
        business["access"].push_back(text(user));
    call.store.put(kBusiness, id, business);
    call.changed(kBusiness, id);
    return Reply::result(nullptr);
}

// The business of the store whose terminal a staff member is logged in to.
QString staffBusiness(const Call &call)
{
    // Follows the caller's terminal to its store and that store to its business. A missing
    // terminal or store gives an empty id instead of a refusal; the caller decides what that
    // means.
    const std::optional<Json> terminal = call.store.get(QStringLiteral("Terminal"), call.caller.terminal);
    if (!terminal)
        return {};
    const std::optional<Json> store = call.store.get(kStore, qtext(terminal->value("store", Json())));
    return store ? qtext(store->value("business", Json())) : QString();
}

Reply storesOfBusiness(Call &call)
{
    const QString businessId = call.args[0];
    // The two kinds of caller are checked differently and see different lists. An administrator
    // must manage the business and gets only the stores whose admin list names them; a staff
    // member must work in the business and gets all its stores that are not deleted.
    const bool administrator = call.caller.kind == Caller::Kind::administrator;
    if (administrator)
        (void)ownBusiness(call, businessId);
    else if (staffBusiness(call) != businessId)
        refuse(403, QStringLiteral("You have no access to this business"));
    QList<Json> stores;
    for (const Json &store : call.store.all(kStore)) {
        if (qtext(store.value("business", Json())) == businessId && !flag(store, "deleted") &&
            (!administrator || textList(store, "admin").contains(call.caller.uid)))
            stores.append(store);
    }
    sortRecords(stores, QStringLiteral("name"), QStringLiteral("asc"));
    Json list = Json::array();
    for (const Json &store : std::as_const(stores))
        list.push_back(store);
    return Reply::result(list);
}

// As with a business, the id passed in replaces the body's before the model reads it.
StoreModel readStore(const Json &body, const QString &id)
{
    Json data = body;
    data["_id"] = text(id);
    return StoreModel::fromJson(data);
}

void requireStoreName(const StoreModel &store)
{
    if (store.name.trimmed().isEmpty())
        refuse(422, QStringLiteral("The store needs a name"));
    // The prefix is optional: empty and "AB12" pass, while "AB-1" and the nine characters of
    // "ABCDEFGHI" are refused.
    static const QRegularExpression prefix(QStringLiteral("^[A-Za-z0-9]{0,8}$"));
    if (!prefix.match(store.barcodeSuffix).hasMatch())
        refuse(422, QStringLiteral("The barcode prefix may hold up to 8 letters and digits"));
}

Reply postStore(Call &call)
{
    requireAdministrator(call);
    const QString id = newId(call, "s", "store");
    // The body is read before the business is checked because it is the body that names the
    // business; nothing is stored until ownBusiness has accepted it.
    StoreModel store = readStore(bodyObject(call), id);
    requireStoreName(store);
    (void)ownBusiness(call, store.business);
    store.id = id;
    store.serverId = id;
    // The creator starts as the only administrator, which is also what makes the store appear in
    // their storesOfBusiness list.
    store.admin = QStringList{call.caller.uid};
    store.createdBy = call.caller.uid;
    store.createdOn = nowMs();
    store.serverTimestamp = store.createdOn;
    // Members get into this list through listInStore when they are created, so a list sent with a
    // new store is dropped.
    store.staff.clear();
    store.deleted = false;
    store.blocked = false;
    Json json = store.toJson();
    json["env"] = "productionRelease";
    call.store.put(kStore, id, json);
    call.changed(kStore, id);
    return Reply::result(json);
}

// Whether a staff member's role is the manager's: the role's id, or the name of the role it names, is "manager" in
// any letter case. The whole text must match: a role such as "not-manager" is not the manager's.
bool isStoreManagerRole(const Call &call, const QString &role)
{
    // The role itself is compared first, which saves the lookup. Otherwise a role "r2" counts when
    // its StaffRole record is named " Manager ", since spaces at the ends and letter case are
    // ignored.
    const QString manager = QStringLiteral("manager");
    if (role.trimmed().compare(manager, Qt::CaseInsensitive) == 0)
        return true;
    const std::optional<Json> named = call.store.get(QStringLiteral("StaffRole"), role);
    return named && qtext(named->value("name", Json())).trimmed().compare(manager, Qt::CaseInsensitive) == 0;
}

// The store's settings are the administrator's, and from a till also its manager's (the till offers the page).
void requireStoreSettingsEditor(const Call &call)
{
    // For a staff caller this branch ends in a return or a refusal, so the administrator check
    // below is only met by other callers. A caller whose staff record is gone is refused too.
    if (call.caller.kind == Caller::Kind::staff) {
        const std::optional<Json> staff = call.store.get(kStaff, call.caller.staff);
        if (staff && isStoreManagerRole(call, qtext(staff->value("role", Json()))))
            return;
        refuse(403, QStringLiteral("Only a manager or an administrator can change the store's settings"));
    }
    requireAdministrator(call);
}

Reply putStore(Call &call)
{
    requireStoreSettingsEditor(call);
    const QString id = call.args[0];
    const Json stored = Records{call.store}.required(kStore, id, QStringLiteral("store"));
    // The check above looks at the caller's role and not at which store they belong to, so the
    // store itself has to be checked as well.
    requireStore(call.store, call.caller, id);
    requireSameId(bodyObject(call), id);
    StoreModel store = readStore(call.body(), id);
    requireStoreName(store);
    // Its business, administrators and staff list are the backend's to keep.
    const StoreModel kept = StoreModel::fromJson(stored);
    // A till manager may reach this point too, so these fields come from the stored record:
    // otherwise an edit could move the store to another business or change who administers it.
    store.business = kept.business;
    store.admin = kept.admin;
    store.staff = kept.staff;
    store.createdBy = kept.createdBy;
    store.createdOn = kept.createdOn;
    store.serverId = kept.serverId;
    store.updatedOn = nowMs();
    Json json = store.toJson();
    json["env"] = stored.value("env", Json("productionRelease"));
    call.store.put(kStore, id, json);
    call.changed(kStore, id);
    return Reply::result(json);
}

// A staff member as the API sends them: never the digest of their PIN.
Json staffReply(Json staff)
{
    // Takes its own copy, so the stored digest is not touched. The key stays, with an empty text,
    // which putStaff reads as "keep the PIN": a form can send back what it was given without
    // changing it.
    staff["password"] = "";
    return staff;
}

Reply listStaff(Call &call)
{
    const QString storeId = call.query("store");
    requireStore(call.store, call.caller, storeId);
    const QString search = call.query("query");
    QList<Json> found;
    for (const Json &member : call.store.all(kStaff)) {
        if (qtext(member.value("store", Json())) == storeId && !flag(member, "deleted") &&
            matchesWords(member, search, {"name", "firstName", "lastName", "email", "phone", "role"}))
            found.append(staffReply(member));
    }
    // Sorting comes before paging, so the pages are cut from one ordered list and not ordered each
    // on its own.
    sortRecords(found, call.query("orderBy"), call.query("sortBy"));
    return Reply::result(pageOfRecords(found, pageOf(call.request.query), "staffs"));
}

Reply staffDetail(Call &call)
{
    return Reply::result(staffReply(
        Records{call.store}.ofCallersStore(call.caller, kStaff, call.args[0], QStringLiteral("staff member"))));
}

// A PIN as the staff form takes it: four digits.
QString checkedPin(const QString &pin)
{
    // The PIN is handled as text because leading zeros count: "0042" passes, "42" and "12a4" do
    // not. It is returned unchanged so that the check can wrap the value on its way into
    // digestSecret.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{4}$"));
    if (!digits.match(pin).hasMatch())
        refuse(422, QStringLiteral("The Pin-Password must be 4 digits"));
    return pin;
}

// Shared by creating and editing. One of name and first name is enough, but a role is required.
// The PIN and the store are left to the callers, whose rules for them differ.
StaffModel readStaffBody(const Json &body, const QString &id)
{
    Json data = body;
    data["_id"] = text(id);
    StaffModel staff = StaffModel::fromJson(data);
    if (staff.name.trimmed().isEmpty() && staff.firstName.trimmed().isEmpty())
        refuse(422, QStringLiteral("The staff member needs a name"));
    if (staff.role.trimmed().isEmpty())
        refuse(422, QStringLiteral("The staff member needs a role"));
    return staff;
}

// Keeps the store's staff list in step with its members.
void listInStore(Call &call, const QString &storeId, const QString &staffId, bool member)
{
    Json store = Records{call.store}.required(kStore, storeId, QStringLiteral("store"));
    QStringList staff = textList(store, "staff");
    // Removing before appending makes the call repeatable: adding a member who is already listed
    // leaves one entry, now at the end.
    staff.removeAll(staffId);
    if (member)
        staff.append(staffId);
    store["staff"] = Json::array();
    for (const QString &id : std::as_const(staff))
        store["staff"].push_back(text(id));
    call.store.put(kStore, storeId, store);
    call.changed(kStore, storeId);
}

Reply postStaff(Call &call)
{
    requireAdministrator(call);
    const QString id = newId(call, "st", "staff");
    StaffModel staff = readStaffBody(bodyObject(call), id);
    // The store comes from the body here, so the caller's right to it is checked before the member
    // is stored.
    requireStore(call.store, call.caller, staff.store);
    // The four digits can only be checked before digesting, and only the digest reaches the stored
    // record.
    staff.password = digestSecret(checkedPin(staff.password));
    staff.id = id;
    staff.serverId = id;
    staff.createdBy = call.caller.uid;
    staff.createdOn = nowMs();
    staff.updatedOn = staff.createdOn;
    staff.serverTimestamp = staff.createdOn;
    staff.deleted = false;
    call.store.put(kStaff, id, staff.toJson());
    call.changed(kStaff, id);
    listInStore(call, staff.store, id, true);
    return Reply::result(nullptr);
}

Reply putStaff(Call &call)
{
    requireAdministrator(call);
    const QString id = call.args[0];
    const Json stored = Records{call.store}.ofCallersStore(call.caller, kStaff, id, QStringLiteral("staff member"));
    requireSameId(bodyObject(call), id);
    StaffModel staff = readStaffBody(call.body(), id);
    // The store a member belongs to is fixed; a PIN left empty is kept.
    staff.store = qtext(stored.value("store", Json()));
    // An empty password keeps the stored digest as it is; digesting that again would make the old
    // PIN stop working. "1234" is checked and digested like a new member's.
    staff.password =
        staff.password.isEmpty() ? qtext(stored.value("password", Json())) : digestSecret(checkedPin(staff.password));
    staff.createdBy = qtext(stored.value("createdBy", Json()));
    staff.createdOn = stored.value("createdOn", qint64(0));
    staff.serverId = qtext(stored.value("serverId", Json(text(id))));
    staff.updatedOn = nowMs();
    // The store's staff list needs no update, because an edit can't move the member to another
    // store.
    call.store.put(kStaff, id, staff.toJson());
    call.changed(kStaff, id);
    return Reply::result(nullptr);
}

Reply deleteStaff(Call &call)
{
    requireAdministrator(call);
    const QString id = call.args[0];
    Json staff = Records{call.store}.ofCallersStore(call.caller, kStaff, id, QStringLiteral("staff member"));
    // A terminal names its user in inUseBy. Refusing here keeps a terminal from being left in use
    // by a deleted member.
    for (const Json &terminal : call.store.all(QStringLiteral("Terminal"))) {
        if (qtext(terminal.value("inUseBy", Json())) == id)
            refuse(422, QStringLiteral("%1 is logged in to %2: log them out first")
                            .arg(qtext(staff.value("name", Json())), qtext(terminal.value("name", Json()))));
    }
    // The record is only marked: listStaff skips it, while a notification that names the member
    // can still show them.
    staff["deleted"] = true;
    staff["updatedOn"] = nowMs();
    call.store.put(kStaff, id, staff);
    call.changed(kStaff, id);
    listInStore(call, qtext(staff.value("store", Json())), id, false);
    return Reply::result(nullptr);
}

Reply notificationDetail(Call &call)
{
    const QString id = call.args[0];
    const Json notification =
        Records{call.store}.required(QStringLiteral("StoreNotification"), id, QStringLiteral("notification"));
    // The store is known only from the notification, so the record is loaded first; access is
    // checked before it is marked as read or returned.
    requireStore(call.store, call.caller, qtext(notification.value("storeId", Json())));
    // Opening a notification reads it: it moves from the missed list to the opened one.
    Json opened = notification;
    // Only the first opening writes. Later ones leave the record and its update time alone, though
    // the request is a GET that may change data.
    if (!flag(opened, "isRead")) {
        const qint64 now = nowMs();
        opened["isRead"] = true;
        opened["updatedOn"] = now;
        // The same moment in both forms the record holds: 0 in updatedOn would be
        // 1970-01-01T00:00:00.000Z here.
        opened["updatedAt"] = text(QDateTime::fromMSecsSinceEpoch(now, Qt::UTC).toString(Qt::ISODateWithMs));
        call.store.put(QStringLiteral("StoreNotification"), id, opened);
        call.changed(QStringLiteral("StoreNotification"), id);
    }
    Json detail = Json::object();
    detail["storeNotification"] = opened;
    // Adds a linked record under its key. An empty id, or one whose record is gone, leaves the key
    // out instead of failing the whole detail.
    const auto link = [&](const char *idKey, const QString &collection, const char *key, bool staff = false) {
        const QString linked = qtext(notification.value(idKey, Json()));
        if (linked.isEmpty())
            return;
        if (const std::optional<Json> record = call.store.get(collection, linked))
            detail[key] = staff ? staffReply(*record) : *record;
    };
    link("customerId", QStringLiteral("Customer"), "customer");
    link("supplierId", QStringLiteral("Supplier"), "supplier");
    // The flag sends the record through staffReply, so the PIN digest does not leave with the
    // notification.
    link("staffId", kStaff, "staff", true);
    link("terminalId", QStringLiteral("Terminal"), "terminal");
    link("invoiceId", QStringLiteral("Invoice"), "invoice");
    return Reply::result(detail);
}

} // namespace

// Handlers of patterns ending in * read that part of the path as call.args[0]; one that does so
// must not be bound to a pattern without it.
void addBusinessRoutes(RouteTable &routes)
{
    routes.add("POST", "business", postBusiness);
    routes.add("PUT", "business/*", putBusiness);
    routes.add("POST", "business/user/*", addBusinessUser);
    routes.add("DELETE", "business/user/*", removeBusinessUser);
    routes.add("GET", "business/stores/*", storesOfBusiness);
    routes.add("POST", "stores", postStore);
    routes.add("PUT", "stores/*", putStore);
    routes.add("GET", "staffs", listStaff);
    routes.add("GET", "staffs/detail/*", staffDetail);
    routes.add("POST", "staffs", postStaff);
    routes.add("PUT", "staffs/*", putStaff);
    routes.add("DELETE", "staffs/*", deleteStaff);
    routes.add("GET", "store-notifications/detail/*", notificationDetail);
}

} // namespace pos::sandbox
