/*
 * Turns backend JSON into stock-take task records, and a single task back into JSON. The page
 * reader hands each non-null list element to the task reader, which checks for an object first and
 * then fills a local record key by key. A failed read throws, so a caller gets a complete record
 * or none. Writing is not the mirror of reading: the embedded staff record is taken in but not
 * sent out, and a page can only be read.
 */
#include "model/reconciliation/reconciliation_task_model.h"

#include "model/json_read.h"

namespace pos {

// The twelve stock and lost quantities fall back to a default Number, newSku and serialNumber may
// be absent, and the remaining keys are required. A task without "lostStock" therefore still
// reads, while one without "action" fails.
ReconciliationTaskModel ReconciliationTaskModel::fromJson(const Json &json)
{
    read::requireObject(json, "ReconciliationTaskModel");
    ReconciliationTaskModel t;
    // Since this group has a fallback, a misspelt key here raises no error and just yields the
    // default. The casing differs between keys: "quantityInBuyback" but "lostBuyBack".
    t.quantityInStock = read::orDefault<Number>(json, "quantityInStock", Number());
    t.quantityScanned = read::orDefault<Number>(json, "quantityScanned", Number());
    t.quantityInReserve = read::orDefault<Number>(json, "quantityInReserve", Number());
    t.quantityInTransfer = read::orDefault<Number>(json, "quantityInTransfer", Number());
    t.quantityTransferred = read::orDefault<Number>(json, "quantityTransferred", Number());
    t.quantityInBuyback = read::orDefault<Number>(json, "quantityInBuyback", Number());
    t.lostStock = read::orDefault<Number>(json, "lostStock", Number());
    t.lostReserve = read::orDefault<Number>(json, "lostReserve", Number());
    t.lostBuyBack = read::orDefault<Number>(json, "lostBuyBack", Number());
    t.lostStockMoved = read::orDefault<Number>(json, "lostStockMoved", Number());
    t.lostReserveMoved = read::orDefault<Number>(json, "lostReserveMoved", Number());
    t.lostBuyBackMoved = read::orDefault<Number>(json, "lostBuyBackMoved", Number());
    // These three are plain ints without a fallback, unlike the quantities above, so a missing one
    // rejects the task rather than passing for a count of zero.
    t.quantityBeforeAction = read::required<int>(json, "quantityBeforeAction");
    t.quantityAffectedDuringAction = read::required<int>(json, "quantityAffectedDuringAction");
    t.quantityAfterAction = read::required<int>(json, "quantityAfterAction");
    t.enableSerialNumber = read::required<bool>(json, "enableSerialNumber");
    t.deleted = read::required<bool>(json, "deleted");
    t.blocked = read::required<bool>(json, "blocked");
    t.id = read::required<QString>(json, "_id");
    t.name = read::required<QString>(json, "name");
    t.image = read::required<QString>(json, "image");
    t.sku = read::required<QString>(json, "sku");
    // Kept as optionals so that an absent value stays distinct from an empty string.
    t.newSku = read::optional<QString>(json, "newSku");
    t.serialNumber = read::optional<QString>(json, "serialNumber");
    t.action = read::required<QString>(json, "action");
    t.productStatusBeforeAction = read::required<QString>(json, "productStatusBeforeAction");
    t.reconciliation = read::required<QString>(json, "reconciliation");
    t.reconciliationId = read::required<int>(json, "reconciliationId");
    t.reconciliationItem = read::required<QString>(json, "reconciliationItem");
    t.staff = read::required<QString>(json, "staff");
    t.store = read::required<QString>(json, "store");
    t.productBatch = read::required<QString>(json, "productBatch");
    // createdOn and updatedOn are 64-bit numbers, while createdAt and updatedAt further down are
    // kept as the text received, unparsed.
    t.createdOn = read::required<qint64>(json, "createdOn");
    t.updatedOn = read::required<qint64>(json, "updatedOn");
    t.createdBy = read::required<QString>(json, "createdBy");
    t.updatedBy = read::required<QString>(json, "updatedBy");
    t.productStatusAfterAction = read::required<QString>(json, "productStatusAfterAction");
    t.createdAt = read::required<QString>(json, "createdAt");
    t.updatedAt = read::required<QString>(json, "updatedAt");
    // Required; a populated member may come without their PIN-password.
    if (read::isMissing(json, "staffData"))
        read::fail("staffData", QStringLiteral("is required"));
    // optionalRecordWith gives none for an absent or null value, and dereferencing an empty
    // optional is undefined behaviour, so the presence check has to stay ahead of this line.
    t.staffData = *read::optionalRecordWith(json, "staffData", &StaffModel::fromEmbeddedJson);
    return t;
}

// The result cannot be fed back to fromJson as it stands, because the reader requires staffData
// and it is left out here. Of the staff member only the plain "staff" string goes out.
Json ReconciliationTaskModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "quantityInStock", quantityInStock);
    write::always(json, "quantityScanned", quantityScanned);
    write::always(json, "quantityInReserve", quantityInReserve);
    write::always(json, "quantityInTransfer", quantityInTransfer);
    write::always(json, "quantityTransferred", quantityTransferred);
    write::always(json, "quantityInBuyback", quantityInBuyback);
    write::always(json, "lostStock", lostStock);
    write::always(json, "lostReserve", lostReserve);
    write::always(json, "lostBuyBack", lostBuyBack);
    write::always(json, "lostStockMoved", lostStockMoved);
    write::always(json, "lostReserveMoved", lostReserveMoved);
    write::always(json, "lostBuyBackMoved", lostBuyBackMoved);
    write::always(json, "quantityBeforeAction", quantityBeforeAction);
    write::always(json, "quantityAffectedDuringAction", quantityAffectedDuringAction);
    write::always(json, "quantityAfterAction", quantityAfterAction);
    write::always(json, "enableSerialNumber", enableSerialNumber);
    write::always(json, "deleted", deleted);
    write::always(json, "blocked", blocked);
    write::always(json, "_id", id);
    write::always(json, "name", name);
    write::always(json, "image", image);
    write::always(json, "sku", sku);
    write::always(json, "newSku", newSku);
    write::always(json, "serialNumber", serialNumber);
    write::always(json, "action", action);
    write::always(json, "productStatusBeforeAction", productStatusBeforeAction);
    write::always(json, "reconciliation", reconciliation);
    write::always(json, "reconciliationId", reconciliationId);
    write::always(json, "reconciliationItem", reconciliationItem);
    write::always(json, "staff", staff);
    write::always(json, "store", store);
    write::always(json, "productBatch", productBatch);
    write::always(json, "createdOn", createdOn);
    write::always(json, "updatedOn", updatedOn);
    write::always(json, "createdBy", createdBy);
    write::always(json, "updatedBy", updatedBy);
    write::always(json, "productStatusAfterAction", productStatusAfterAction);
    write::always(json, "createdAt", createdAt);
    write::always(json, "updatedAt", updatedAt);
    return json;
}

ReconciliationTasksModel ReconciliationTasksModel::fromJson(const Json &json)
{
    read::requireObject(json, "ReconciliationTasksModel");
    ReconciliationTasksModel page;
    // Null elements are dropped, so [task, null, task] gives two records and the list can be
    // shorter than the one sent. An element that is present but fails to read fails the whole
    // page.
    page.reconciliationTasks = read::recordListSkippingNulls<ReconciliationTaskModel>(json, "reconciliationTasks");
    page.page = read::optional<int>(json, "page");
    return page;
}

} // namespace pos
