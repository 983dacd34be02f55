/*
 * Reads stock-takes, singly or as a page, and writes a single one back in a reduced form. Reader
 * and writer do not mirror each other here: the writer uses another key for the id and leaves out
 * keys the reader requires, so do not use it to store and reload a stock-take.
 */
#include "model/reconciliation/reconciliation_model.h"

#include "model/json_read.h"

namespace pos {

ReconciliationModel ReconciliationModel::fromJson(const Json &json)
{
    read::requireObject(json, "ReconciliationModel");
    ReconciliationModel r;
    r.deleted = read::required<bool>(json, "deleted");
    r.blocked = read::required<bool>(json, "blocked");
    r.synced = read::required<bool>(json, "synced");
    r.notes = read::required<QString>(json, "notes");
    r.status = read::required<QString>(json, "status");
    r.store = read::required<QString>(json, "store");
    r.serverTimestamp = read::required<qint64>(json, "serverTimestamp");
    r.createdOn = read::required<qint64>(json, "createdOn");
    // Moments that may be missing stay none; a default of 0 would pass for a real timestamp.
    r.updatedOn = read::optional<qint64>(json, "updatedOn");
    r.createdBy = read::required<QString>(json, "createdBy");
    r.syncedOn = read::optional<qint64>(json, "syncedOn");
    r.serverId = read::required<QString>(json, "serverId");
    r.createdAt = read::optional<QString>(json, "createdAt");
    r.updatedAt = read::optional<QString>(json, "updatedAt");
    r.id = read::required<QString>(json, "_id");
    // Of the closing keys, the reason, the note and the completion time are kept. Who cancelled or
    // completed the stock-take and when it was cancelled are read but not stored, as the class has
    // no fields for them.
    r.cancelReason = read::optional<QString>(json, "cancelReason");
    (void)read::optional<QString>(json, "cancelledBy");
    (void)read::optional<qint64>(json, "cancelledOn");
    r.completionNote = read::optional<QString>(json, "completionNote");
    (void)read::optional<QString>(json, "completedBy");
    r.completedOn = read::optional<qint64>(json, "completedOn");
    // Required on reading although toJson does not write it, which alone keeps written output from
    // being read again.
    r.reconciliationId = read::required<int>(json, "reconciliationId");
    return r;
}

Json ReconciliationModel::toJson() const
{
    Json json = Json::object();
    // The reader takes this value from "_id". The writers of stock-take lines and scan histories
    // use "_id" for theirs, so do not copy keys between them.
    write::always(json, "id", id);
    write::always(json, "deleted", deleted);
    write::always(json, "blocked", blocked);
    write::always(json, "synced", synced);
    write::always(json, "notes", notes);
    write::always(json, "status", status);
    write::always(json, "store", store);
    write::always(json, "serverTimestamp", serverTimestamp);
    write::always(json, "createdOn", createdOn);
    write::always(json, "updatedOn", updatedOn);
    write::always(json, "createdBy", createdBy);
    write::always(json, "syncedOn", syncedOn);
    write::always(json, "serverId", serverId);
    write::always(json, "createdAt", createdAt);
    write::always(json, "updatedAt", updatedAt);
    return json;
}

ReconciliationsModel ReconciliationsModel::fromJson(const Json &json)
{
    read::requireObject(json, "ReconciliationsModel");
    ReconciliationsModel page;
    // Each element goes through the reader above; null elements are skipped, so the list can be
    // shorter than the array received.
    page.reconciliations = read::recordListSkippingNulls<ReconciliationModel>(json, "reconciliations");
    page.page = read::optional<int>(json, "page");
    return page;
}

} // namespace pos
