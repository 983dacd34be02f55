/*
 * Reads and writes the lines of a stock-take and works out what a line shows: its found, lost and
 * not-found counts and the SKU for its label. The reader requires the keys that identify and date
 * a line and gives most of the quantities and flags a default, which the count logic then relies
 * on. The writer puts out every key the reader requires, so a written line reads back. The counts
 * worked out here are returned to the caller and neither stored nor written.
 */
#include "model/reconciliation/reconciliation_item_model.h"

#include "model/json_read.h"

namespace pos {

// The order of the tests matters: a serialised or "invalid" line gives none even when it keeps its
// own counts, and the quantities are used only when neither earlier case applies.
std::optional<ReconciliationItemModel::Counts> ReconciliationItemModel::shownCounts() const
{
    // The comparison is case-sensitive and relies on the status arriving in lower case.
    if (enableSerialNumber || status == QLatin1String("invalid"))
        return std::nullopt;
    // The line's own counts are passed on as they are, without being compared with the quantities.
    if (logItem)
        return Counts{found, lost, notFound};
    // Only stock and reserve are expected to be scanned. Units in transfer, transferred or in
    // buyback are left out: with 5 in stock, 2 in reserve and 3 in transfer, the total is 7.
    const int total = quantityInStock + quantityInReserve;
    const int scanned = quantityScanned;
    // Nothing scanned beyond what is expected, so the shortfall is lost: 6 scanned of 7 gives 6
    // found, 1 lost, 0 not found. An exact match also ends here, with 0 lost.
    if (scanned <= total)
        return Counts{scanned, total - scanned, 0};
    // More scanned than expected: found stops at the total and the surplus is not found, so 9
    // scanned of 7 gives 7 found, 0 lost, 2 not found. In both branches found plus lost equals the
    // total, and found plus not found equals the quantity scanned.
    return Counts{total, 0, scanned - total};
}

QString ReconciliationItemModel::labelSku() const
{
    // Falls back to the original SKU only when newSku is none, so the reader must keep a missing
    // key as none and not as empty text.
    return newSku.value_or(sku);
}

ReconciliationItemModel ReconciliationItemModel::fromJson(const Json &json)
{
    read::requireObject(json, "ReconciliationItemModel");
    ReconciliationItemModel i;
    i.name = read::required<QString>(json, "name");
    i.image = read::required<QString>(json, "image");
    i.quantityInStock = read::required<int>(json, "quantityInStock");
    // Without this key the line counts as having no reserve, and shownCounts then expects only the
    // quantity in stock.
    i.quantityInReserve = read::orDefault<int>(json, "quantityInReserve", 0);
    i.quantityScanned = read::required<int>(json, "quantityScanned");
    i.quantityInTransfer = read::orDefault<int>(json, "quantityInTransfer", 0);
    i.quantityTranferred = read::orDefault<int>(json, "quantityTranferred", 0);
    i.quantityInBuyback = read::orDefault<int>(json, "quantityInBuyback", 0);
    i.markedAsLost = read::orDefault<bool>(json, "markedAsLost", false);
    i.lostStock = read::orDefault<int>(json, "lostStock", 0);
    i.lostReserve = read::orDefault<int>(json, "lostReserve", 0);
    i.lostBuyBack = read::orDefault<int>(json, "lostBuyBack", 0);
    i.status = read::required<QString>(json, "status");
    i.productStatus = read::orDefault<QString>(json, "productStatus", QString());
    i.enableSerialNumber = read::required<bool>(json, "enableSerialNumber");
    // Defaults to false, so a line that does not say it keeps its own counts has them worked out
    // from its quantities. When it is true, a missing count below shows as 0.
    i.logItem = read::orDefault<bool>(json, "logItem", false);
    i.found = read::orDefault<int>(json, "found", 0);
    i.lost = read::orDefault<int>(json, "lost", 0);
    i.notFound = read::orDefault<int>(json, "notFound", 0);
    i.deleted = read::required<bool>(json, "deleted");
    i.blocked = read::required<bool>(json, "blocked");
    i.synced = read::required<bool>(json, "synced");
    i.id = read::required<QString>(json, "_id");
    i.sku = read::required<QString>(json, "sku");
    i.newSku = read::optional<QString>(json, "newSku");
    i.serialNumber = read::optional<QString>(json, "serialNumber");
    i.reconciliation = read::required<QString>(json, "reconciliation");
    i.store = read::required<QString>(json, "store");
    i.createdOn = read::required<qint64>(json, "createdOn");
    i.updatedOn = read::required<qint64>(json, "updatedOn");
    i.createdBy = read::required<QString>(json, "createdBy");
    i.updatedBy = read::required<QString>(json, "updatedBy");
    i.createdAt = read::required<QString>(json, "createdAt");
    i.updatedAt = read::required<QString>(json, "updatedAt");
    return i;
}

// Fields the reader defaulted are written with their default, so a line read without "lostStock"
// is written with 0. The SKU and serial number that may be none are written as null.
Json ReconciliationItemModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "name", name);
    write::always(json, "image", image);
    write::always(json, "quantityInStock", quantityInStock);
    write::always(json, "quantityInReserve", quantityInReserve);
    write::always(json, "quantityScanned", quantityScanned);
    write::always(json, "quantityInTransfer", quantityInTransfer);
    write::always(json, "quantityTranferred", quantityTranferred);
    write::always(json, "quantityInBuyback", quantityInBuyback);
    write::always(json, "markedAsLost", markedAsLost);
    write::always(json, "lostStock", lostStock);
    write::always(json, "lostReserve", lostReserve);
    write::always(json, "lostBuyBack", lostBuyBack);
    write::always(json, "status", status);
    write::always(json, "productStatus", productStatus);
    write::always(json, "enableSerialNumber", enableSerialNumber);
    write::always(json, "logItem", logItem);
    write::always(json, "found", found);
    write::always(json, "lost", lost);
    write::always(json, "notFound", notFound);
    write::always(json, "deleted", deleted);
    write::always(json, "blocked", blocked);
    write::always(json, "synced", synced);
    write::always(json, "_id", id);
    write::always(json, "sku", sku);
    write::always(json, "newSku", newSku);
    write::always(json, "serialNumber", serialNumber);
    write::always(json, "reconciliation", reconciliation);
    write::always(json, "store", store);
    write::always(json, "createdOn", createdOn);
    write::always(json, "updatedOn", updatedOn);
    write::always(json, "createdBy", createdBy);
    write::always(json, "updatedBy", updatedBy);
    write::always(json, "createdAt", createdAt);
    write::always(json, "updatedAt", updatedAt);
    return json;
}

ReconciliationItemsModel ReconciliationItemsModel::fromJson(const Json &json)
{
    read::requireObject(json, "ReconciliationItemsModel");
    ReconciliationItemsModel page;
    // Null elements are skipped, so the page may hold fewer lines than the backend's array had
    // elements.
    page.reconciliationItems = read::recordListSkippingNulls<ReconciliationItemModel>(json, "reconciliationItems");
    page.page = read::optional<int>(json, "page");
    return page;
}

} // namespace pos
