#pragma once

// A staff member of one store: role, till PIN-password and contact details. Read from the "Staff" documents and
// from API JSON; written for the staff create and change calls. Names and e-mail are held upper-cased and sent
// lower-cased.

#include "model/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace pos {

class JsonElement;

class DocumentSnapshot;

class StaffModel
{
public:
    QString id;
    // Id of the member's role; "kiosk" marks the self-checkout account.
    QString role;
    QString name;
    QString firstName;
    QString lastName;
    // The member's PIN-password.
    QString password;
    QString store;
    std::optional<QString> image;
    bool deleted = false;
    bool blocked = false;
    bool synced = false;
    QString serverId;
    qint64 serverTimestamp = 0;
    qint64 createdOn = 0;
    QString createdBy;
    QString email;
    std::optional<QString> phone;
    qint64 updatedOn = 0;
    std::optional<QString> updatedAt;
    std::optional<qint64> lastSeenOn;

    static StaffModel fromJson(const Json &json);
    // A member carried inside another record (a job's creator, a document's staff): the same, except that the
    // PIN-password may be left out (it then reads as the empty text), as toEmbeddedJson leaves it out.
    static StaffModel fromEmbeddedJson(const Json &json);
    static StaffModel fromElement(const JsonElement &json);
    static StaffModel fromEmbeddedElement(const JsonElement &json);
    // The record id is the document id.
    static StaffModel fromDocumentSnapshot(const DocumentSnapshot &snapshot);
    // The 19 keys, for creating or changing the member itself.
    Json toJson() const;
    // The same without the PIN-password, for a member carried inside another record.
    Json toEmbeddedJson() const;

    bool operator==(const StaffModel &) const = default;
};

// The reader of a member carried inside another record, from the tree or in place (for read::optionalRecordWith).
struct EmbeddedStaffReader
{
    StaffModel operator()(const Json &json) const { return StaffModel::fromEmbeddedJson(json); }
    StaffModel operator()(const JsonElement &json) const { return StaffModel::fromEmbeddedElement(json); }
};
inline constexpr EmbeddedStaffReader readEmbeddedStaff{};

// One page of a staff list.
class StaffsModel
{
public:
    int itemsPerPage = 0;
    int page = 0;
    QList<StaffModel> staffs;

    static StaffsModel fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const StaffsModel &) const = default;
};

} // namespace pos
