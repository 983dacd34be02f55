/*
 * Turns staff members into and out of JSON, and builds them from store documents. Two templates
 * and one writer do the work: readStaff serves both the parsed tree and the in-place element,
 * writeStaff serves both output forms, and the public methods mostly just choose whether the
 * PIN-password must be there. Documents take a separate path with looser rules for the name parts
 * and e-mail. Names and e-mail change case at this border, upper on the way in and lower on the
 * way out, so the original mix of capitals is not kept.
 */
#include "model/staff.h"

#include "model/document_snapshot.h"
#include "model/json_read.h"

namespace pos {

namespace {

// Identifying texts: a required value taken by its text (a number too), upper-cased.
template<read::JsonSource V>
QString identifying(const V &json, std::string_view key)
{
    // "Anna" is held as "ANNA" and leaves writeStaff as "anna"; a number 42 sent as a name is held
    // as the text "42".
    return read::requiredTextForm(json, key).toUpper();
}

// The one list of fields for both JSON forms, so a key added here reaches all four JSON readers;
// fromDocumentSnapshot has its own list and must be changed separately.
template<read::JsonSource V>
StaffModel readStaff(const V &json, bool passwordMayBeOmitted)
{
    read::requireObject(json, "StaffModel");
    StaffModel s;
    s.deleted = read::required<bool>(json, "deleted");
    s.blocked = read::required<bool>(json, "blocked");
    s.synced = read::required<bool>(json, "synced");
    s.id = read::required<QString>(json, "_id");
    s.firstName = identifying(json, "firstName");
    s.lastName = identifying(json, "lastName");
    s.email = identifying(json, "email");
    s.phone = read::optional<QString>(json, "phone");
    s.role = read::required<QString>(json, "role");
    // Embedded members are written without this key, so requiring it there would reject JSON that
    // toEmbeddedJson itself produced.
    s.password = passwordMayBeOmitted ? read::orDefault<QString>(json, "password", QString())
                                      : read::required<QString>(json, "password");
    s.store = read::required<QString>(json, "store");
    s.image = read::optional<QString>(json, "image");
    s.serverTimestamp = read::required<qint64>(json, "serverTimestamp");
    s.createdOn = read::required<qint64>(json, "createdOn");
    s.updatedOn = read::required<qint64>(json, "updatedOn");
    s.createdBy = read::required<QString>(json, "createdBy");
    s.name = identifying(json, "name");
    s.serverId = read::required<QString>(json, "serverId");
    s.updatedAt = read::optional<QString>(json, "updatedAt");
    s.lastSeenOn = read::optional<qint64>(json, "lastSeenOn");
    return s;
}

Json writeStaff(const StaffModel &s, bool withPassword)
{
    Json json = Json::object();
    write::always(json, "deleted", s.deleted);
    write::always(json, "blocked", s.blocked);
    write::always(json, "synced", s.synced);
    write::always(json, "_id", s.id);
    write::always(json, "firstName", s.firstName.toLower());
    write::always(json, "lastName", s.lastName.toLower());
    write::always(json, "email", s.email.toLower());
    write::always(json, "phone", s.phone);
    write::always(json, "role", s.role);
    // The only difference between the two written forms; the key is left out altogether, not
    // written empty.
    if (withPassword)
        write::always(json, "password", s.password);
    write::always(json, "store", s.store);
    write::always(json, "image", s.image);
    write::always(json, "serverTimestamp", s.serverTimestamp);
    write::always(json, "createdOn", s.createdOn);
    write::always(json, "updatedOn", s.updatedOn);
    write::always(json, "createdBy", s.createdBy);
    write::always(json, "name", s.name.toLower());
    write::always(json, "serverId", s.serverId);
    write::always(json, "updatedAt", s.updatedAt);
    // lastSeenOn is read but not written, so a member with that value set no longer compares equal
    // after being written and read back.
    return json;
}

} // namespace

StaffModel StaffModel::fromJson(const Json &json)
{
    return readStaff(json, false);
}

StaffModel StaffModel::fromEmbeddedJson(const Json &json)
{
    return readStaff(json, true);
}

StaffModel StaffModel::fromElement(const JsonElement &json)
{
    return readStaff(json, false);
}

StaffModel StaffModel::fromEmbeddedElement(const JsonElement &json)
{
    return readStaff(json, true);
}

StaffModel StaffModel::fromDocumentSnapshot(const DocumentSnapshot &snapshot)
{
    // Must come first: the id and data below are only meaningful for a document that exists.
    snapshot.requireExists();
    const Json &data = snapshot.data();
    StaffModel s;
    s.id = snapshot.id();
    s.deleted = read::required<bool>(data, "deleted");
    s.blocked = read::required<bool>(data, "blocked");
    s.synced = read::required<bool>(data, "synced");
    // Read before firstName, which falls back on it. A document with only the name "Ann Lee" gives
    // the name and first name "ANN LEE" and an empty last name.
    s.name = identifying(data, "name");
    // Older members have only a full name.
    s.firstName = read::isMissing(data, "firstName") ? s.name : identifying(data, "firstName");
    s.lastName = read::isMissing(data, "lastName") ? QString() : identifying(data, "lastName");
    s.email = read::isMissing(data, "email") ? QString() : identifying(data, "email");
    s.role = read::required<QString>(data, "role");
    s.password = read::required<QString>(data, "password");
    s.store = read::required<QString>(data, "store");
    s.image = read::optional<QString>(data, "image");
    s.serverTimestamp = read::required<qint64>(data, "serverTimestamp");
    s.createdOn = read::required<qint64>(data, "createdOn");
    s.updatedOn = read::required<qint64>(data, "updatedOn");
    s.createdBy = read::required<QString>(data, "createdBy");
    s.serverId = read::required<QString>(data, "serverId");
    s.lastSeenOn = read::optional<qint64>(data, "lastSeenOn");
    // phone and updatedAt are not taken from documents and stay unset, even if the data holds such
    // keys.
    return s;
}

Json StaffModel::toJson() const
{
    return writeStaff(*this, true);
}

Json StaffModel::toEmbeddedJson() const
{
    return writeStaff(*this, false);
}

StaffsModel StaffsModel::fromJson(const Json &json)
{
    read::requireObject(json, "StaffsModel");
    StaffsModel page;
    page.itemsPerPage = read::required<int>(json, "itemsPerPage");
    page.page = read::required<int>(json, "page");
    // Null entries are dropped, so the list can be shorter than the array sent: two members and a
    // null give two entries.
    page.staffs = read::recordListSkippingNulls<StaffModel>(json, "staffs");
    return page;
}

Json StaffsModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "itemsPerPage", itemsPerPage);
    write::always(json, "page", page);
    write::always(json, "staffs", staffs);
    return json;
}

} // namespace pos
