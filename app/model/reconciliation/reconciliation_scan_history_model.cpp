/*
 * Reads and writes the scan history of a stock-take: one record per entry, holding the quantities,
 * the resulting counts and the ids that tie it to its stock-take, line and batch. Nearly every key
 * is required, and the writer puts out all of them, so a written entry reads back unchanged in its
 * set of keys. The page reader runs the entry reader over a list and has no writer.
 */
#include "model/reconciliation/reconciliation_scan_history_model.h"

#include "model/json_read.h"

namespace pos {

// Stricter than the reader of stock-take lines: the reserve quantity, the three counts and the
// serial number are required here, while a line may come without them. A reply that is valid as a
// line is therefore not always valid as an entry.
ReconciliationScanHistoryModel ReconciliationScanHistoryModel::fromJson(const Json &json)
{
    read::requireObject(json, "ReconciliationScanHistoryModel");
    ReconciliationScanHistoryModel s;
    s.quantityScanned = read::required<int>(json, "quantityScanned");
    s.quantityInStock = read::required<int>(json, "quantityInStock");
    s.quantityInReserve = read::required<int>(json, "quantityInReserve");
    // These three quantities are the only keys of an entry with a default; a missing one is taken
    // as 0.
    s.quantityInTransfer = read::orDefault<int>(json, "quantityInTransfer", 0);
    s.quantityTranferred = read::orDefault<int>(json, "quantityTranferred", 0);
    s.quantityInBuyback = read::orDefault<int>(json, "quantityInBuyback", 0);
    // The counts are taken as sent. Nothing here works them out from the quantities, as
    // shownCounts does for a line.
    s.found = read::required<int>(json, "found");
    s.lost = read::required<int>(json, "lost");
    s.notFound = read::required<int>(json, "notFound");
    s.alreadyScanned = read::required<bool>(json, "alreadyScanned");
    s.enableSerialNumber = read::required<bool>(json, "enableSerialNumber");
    s.deleted = read::required<bool>(json, "deleted");
    s.blocked = read::required<bool>(json, "blocked");
    // An entry carries two ids under separate keys, "_id" here and "id" at the end. Both are
    // required and kept apart, so neither may stand in for the other.
    s.id = read::required<QString>(json, "_id");
    s.name = read::required<QString>(json, "name");
    s.image = read::required<QString>(json, "image");
    s.sku = read::required<QString>(json, "sku");
    s.serialNumber = read::required<QString>(json, "serialNumber");
    // Two different values with similar names: this one is text, while "reconciliationId" below is
    // a whole number, as it is in the stock-take itself.
    s.reconciliation = read::required<QString>(json, "reconciliation");
    s.reconciliationId = read::required<int>(json, "reconciliationId");
    s.reconciliationItem = read::required<QString>(json, "reconciliationItem");
    s.store = read::required<QString>(json, "store");
    s.productBatch = read::required<QString>(json, "productBatch");
    s.createdOn = read::required<qint64>(json, "createdOn");
    s.updatedOn = read::required<qint64>(json, "updatedOn");
    s.createdBy = read::required<QString>(json, "createdBy");
    s.createdAt = read::required<QString>(json, "createdAt");
    s.updatedAt = read::required<QString>(json, "updatedAt");
    s.secondId = read::required<QString>(json, "id");
    return s;
}

// Writes every key the reader knows, including the three defaulted quantities, so an entry read
// without them is written with 0 for each.
Json ReconciliationScanHistoryModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "quantityScanned", quantityScanned);
    write::always(json, "quantityInStock", quantityInStock);
    write::always(json, "quantityInReserve", quantityInReserve);
    write::always(json, "quantityInTransfer", quantityInTransfer);
    write::always(json, "quantityTranferred", quantityTranferred);
    write::always(json, "quantityInBuyback", quantityInBuyback);
    write::always(json, "found", found);
    write::always(json, "lost", lost);
    write::always(json, "notFound", notFound);
    write::always(json, "alreadyScanned", alreadyScanned);
    write::always(json, "enableSerialNumber", enableSerialNumber);
    write::always(json, "deleted", deleted);
    write::always(json, "blocked", blocked);
    write::always(json, "_id", id);
    write::always(json, "name", name);
    write::always(json, "image", image);
    write::always(json, "sku", sku);
    write::always(json, "serialNumber", serialNumber);
    write::always(json, "reconciliation", reconciliation);
    write::always(json, "reconciliationId", reconciliationId);
    write::always(json, "reconciliationItem", reconciliationItem);
    write::always(json, "store", store);
    write::always(json, "productBatch", productBatch);
    write::always(json, "createdOn", createdOn);
    write::always(json, "updatedOn", updatedOn);
    write::always(json, "createdBy", createdBy);
    write::always(json, "createdAt", createdAt);
    write::always(json, "updatedAt", updatedAt);
    // Must stay next to "_id" above as a key of its own: the reader requires both, so output with
    // only one of them would not read back.
    write::always(json, "id", secondId);
    return json;
}

ReconciliationScanHistoriesModel ReconciliationScanHistoriesModel::fromJson(const Json &json)
{
    read::requireObject(json, "ReconciliationScanHistoriesModel");
    ReconciliationScanHistoriesModel page;
    // Null elements are skipped and do not leave empty entries in the list.
    page.reconciliationScanHistories =
        read::recordListSkippingNulls<ReconciliationScanHistoryModel>(json, "reconciliationScanHistories");
    // The page number may be missing and then stays none, which keeps it distinct from a page
    // numbered 0.
    page.page = read::optional<int>(json, "page");
    return page;
}

} // namespace pos
