#pragma once

// One activity entry of a customer or supplier, kept in the "BusinessUserTimeline" documents. The backend writes
// them; the dashboards list a party's entries that are neither deleted nor blocked, newest first.

#include "model/json_value.h"

#include "model/json_fwd.h"

#include <QString>

#include <optional>

namespace pos {

class DocumentSnapshot;

class BusinessUserTimeline
{
public:
    // Entries per page of a dashboard's timeline.
    static constexpr int pageSize = 15;

    // Ids, held as they came whatever their type (null when absent).
    JsonValue customer;
    JsonValue supplier;
    // Id of the "Staff" document of the member who made the entry.
    JsonValue staff;
    JsonValue terminal;
    JsonValue store;
    JsonValue business;
    JsonValue job;
    JsonValue invoice;
    JsonValue invoiceReturn;
    JsonValue createdBy;
    JsonValue updatedBy;
    std::optional<qint64> jobId;
    std::optional<qint64> invoiceNumber;
    std::optional<qint64> invoiceReturnNumber;
    std::optional<QString> image;
    QString comment;
    // Shown upper-cased.
    QString type;
    bool deleted = false;
    bool blocked = false;
    bool archive = false;
    bool draft = false;
    bool synced = false;
    qint64 serverTimestamp = 0;
    // The list order.
    qint64 createdOn = 0;
    qint64 updatedOn = 0;
    qint64 syncedOn = 0;

    // A comment posted through the timeline calls; shown highlighted.
    bool isComment() const;

    static BusinessUserTimeline fromJson(const Json &json);
    // Reads the document's data; the document id is not used.
    static BusinessUserTimeline fromDocumentSnapshot(const DocumentSnapshot &snapshot);
    Json toJson() const;

    bool operator==(const BusinessUserTimeline &) const = default;
};

} // namespace pos
