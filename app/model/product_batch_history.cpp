/*
 * Reads the history of one product batch, and the entries of its edit log, from a JSON tree.
 * ProductBatchTimeLineHistoryModel::fromJson fills one list per kind of event, and the edit log's
 * list is built from ProductBatchUpdateLogModel records. The readers differ in strictness from key
 * to key: some keys may be absent, some must be there, and some are read for their check alone
 * with the value dropped.
 */
#include "model/product_batch_history.h"

#include "model/json_read.h"

namespace pos {

namespace {

// Absent reads as the empty list; a present key, null included, must hold a list of maps.
template<typename R>
QList<R> listIfPresent(const Json &json, std::string_view key)
{
    // A null pointer means the key is not there. A key holding JSON null gives a valid pointer to
    // a null value, so it goes on to recordListOf and is refused there.
    const Json *value = read::find(json, key);
    if (value == nullptr)
        return {};
    return read::recordListOf<R>(*value, key);
}

} // namespace

// The lost quantities fall back to a default Number and the serial lists to empty ones, so an
// entry about something else, such as a note, may leave them out.
ProductBatchUpdateLogModel ProductBatchUpdateLogModel::fromJson(const Json &json)
{
    read::requireObject(json, "ProductBatchUpdateLogModel");
    ProductBatchUpdateLogModel l;
    l.lostStockBeforeAction = read::orDefault<Number>(json, "lostStockBeforeAction", Number());
    l.lostReserveBeforeAction = read::orDefault<Number>(json, "lostReserveBeforeAction", Number());
    l.lostBuyBackBeforeAction = read::orDefault<Number>(json, "lostBuyBackBeforeAction", Number());
    l.lostStockAfterAction = read::orDefault<Number>(json, "lostStockAfterAction", Number());
    l.lostReserveAfterAction = read::orDefault<Number>(json, "lostReserveAfterAction", Number());
    l.lostBuyBackAfterAction = read::orDefault<Number>(json, "lostBuyBackAfterAction", Number());
    l.serialNumberLostBeforeAction = read::orDefault<QStringList>(json, "serialNumberLostBeforeAction", {});
    l.serialNumberLostReserveBeforeAction =
        read::orDefault<QStringList>(json, "serialNumberLostReserveBeforeAction", {});
    l.serialNumberLostBuyBackBeforeAction =
        read::orDefault<QStringList>(json, "serialNumberLostBuyBackBeforeAction", {});
    l.serialNumberLostAfterAction = read::orDefault<QStringList>(json, "serialNumberLostAfterAction", {});
    // The record has no field for this quantity or the two checked further down, so removing a
    // check changes no stored value but lets incomplete entries through.
    read::check<qint64>(json, "quantityBeforeAction");
    l.serialNumberLostReserveAfterAction = read::orDefault<QStringList>(json, "serialNumberLostReserveAfterAction", {});
    l.serialNumberLostBuyBackAfterAction = read::orDefault<QStringList>(json, "serialNumberLostBuyBackAfterAction", {});
    read::check<qint64>(json, "quantityAffectedDuringAction");
    read::check<qint64>(json, "quantityAfterAction");
    l.priceBeforeAction = read::lenient(json, "priceBeforeAction");
    l.priceAfterAction = read::lenient(json, "priceAfterAction");
    l.serialNumbersAffected = read::orDefault<QStringList>(json, "serialNumbersAffected", {});
    l.action = read::optional<QString>(json, "action");
    // An entry without its time is refused, unlike one without an action, notes or staff member.
    l.createdOn = read::required<qint64>(json, "createdOn");
    // A populated member may come without their PIN-password.
    l.staffData = read::optionalRecordWith(json, "staffData", &StaffModel::fromEmbeddedJson);
    l.notes = read::optional<QString>(json, "notes");
    l.image = read::optional<QString>(json, "image");
    (void)read::optional<bool>(json, "deleted");
    (void)read::optional<bool>(json, "blocked");
    // These texts are treated alike: each may be absent, is read as text, and is then dropped.
    for (const char *text : {"_id", "store", "productBatch", "createdBy", "updatedBy", "createdAt", "updatedAt"})
        (void)read::optional<QString>(json, text);
    (void)read::optional<qint64>(json, "updatedOn");
    return l;
}

// Six of the eight lists go through listIfPresent. For example, an object holding just the two
// transfer keys, each with an empty array, reads as a history with eight empty lists, while an
// empty object fails.
ProductBatchTimeLineHistoryModel ProductBatchTimeLineHistoryModel::fromJson(const Json &json)
{
    read::requireObject(json, "ProductBatchTimeLineHistoryModel");
    ProductBatchTimeLineHistoryModel h;
    h.purchases = listIfPresent<PurchaseModel>(json, "purchases");
    // Returns use the same record type as the lines they reverse, so the list an item sits in is
    // what tells the two apart here.
    h.purchaseReturns = listIfPresent<PurchaseModel>(json, "purchaseReturns");
    h.sales = listIfPresent<SaleModel>(json, "sales");
    h.salesReturns = listIfPresent<SaleModel>(json, "salesReturns");
    h.reconciliationTasks = listIfPresent<ReconciliationTaskModel>(json, "reconciliationTasks");
    // recordList takes the object and the key itself and insists on the key, so this list and the
    // next must not be switched to listIfPresent unless a reply without them is to be accepted.
    h.stockTransferItemsSend = read::recordList<StockTransferItemModel>(json, "stockTransferItemsSend");
    h.stockTransferItemsReceived = read::recordList<StockTransferItemModel>(json, "stockTransferItemsReceived");
    h.productBatchUpdateLogs = listIfPresent<ProductBatchUpdateLogModel>(json, "productBatchUpdateLogs");
    return h;
}

} // namespace pos
