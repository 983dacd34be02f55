/*
 * Converts two kinds of stock record between JSON and typed fields: totals per condition, and
 * counts per batch. Reading starts by checking that the input is an object, then fills the fields
 * key by key; writing builds a fresh object under the same key names, so the two directions must
 * be changed together. Both list readers pass through one helper, which keeps their handling of
 * null elements identical.
 */
#include "model/product/product_condition_stock.h"

#include "model/json_read.h"

namespace pos {

namespace {

// A reply's list of records: null elements are left out, every other element must be a map.
template<typename R>
QList<R> listSkippingNulls(const Json &json)
{
    // The record list reader looks its list up by key in an object, while the reply handled here
    // is the bare list. Wrapping it as {"data": [...]} gives the reader that shape, so the key in
    // the wrapper and the key passed as the second argument have to match.
    return read::recordListSkippingNulls<R>(Json{{"data", json}}, "data");
}

} // namespace

ProductAvailabilityByConditionModel ProductAvailabilityByConditionModel::fromJson(const Json &json)
{
    read::requireObject(json, "ProductAvailabilityByConditionModel");
    ProductAvailabilityByConditionModel a;
    // No count here has a fallback: each is read as required, so a total left out by the backend
    // is not quietly taken for a stock of 0, even though the fields start at 0.
    a.id = read::required<QString>(json, "_id");
    a.condition = read::required<QString>(json, "condition");
    a.totalRemainingStock = read::required<int>(json, "totalRemainingStock");
    a.totalAvailableStock = read::required<int>(json, "totalAvailableStock");
    a.totalLostStock = read::required<int>(json, "totalLostStock");
    a.totalLost = read::required<int>(json, "totalLost");
    a.totalTransferredStock = read::required<int>(json, "totalTransferredStock");
    a.totalTransferringStock = read::required<int>(json, "totalTransferringStock");
    a.totalItemsSold = read::required<int>(json, "totalItemsSold");
    a.totalReserve = read::required<int>(json, "totalReserve");
    a.totalBuyBack = read::required<int>(json, "totalBuyBack");
    a.batchCount = read::required<int>(json, "batchCount");
    return a;
}

Json ProductAvailabilityByConditionModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "_id", id);
    write::always(json, "condition", condition);
    write::always(json, "totalRemainingStock", totalRemainingStock);
    write::always(json, "totalAvailableStock", totalAvailableStock);
    write::always(json, "totalLostStock", totalLostStock);
    write::always(json, "totalLost", totalLost);
    write::always(json, "totalTransferredStock", totalTransferredStock);
    write::always(json, "totalTransferringStock", totalTransferringStock);
    write::always(json, "totalItemsSold", totalItemsSold);
    write::always(json, "totalReserve", totalReserve);
    write::always(json, "totalBuyBack", totalBuyBack);
    write::always(json, "batchCount", batchCount);
    return json;
}

QList<ProductAvailabilityByConditionModel> ProductAvailabilityByConditionModel::listFromJson(const Json &json)
{
    return listSkippingNulls<ProductAvailabilityByConditionModel>(json);
}

ProductBatchByConditionModel ProductBatchByConditionModel::fromJson(const Json &json)
{
    read::requireObject(json, "ProductBatchByConditionModel");
    ProductBatchByConditionModel b;
    b.batchId = read::required<int>(json, "batchId");
    // This record and the next are the only optional parts of a batch entry. Code that uses them
    // has to test for a value first, while the batch number and the four counts are required.
    b.productBatch = read::optionalRecord<ProductBatchModel>(json, "productBatch");
    b.purchaseModel = read::optionalRecord<PurchaseModel>(json, "purchaseModel");
    b.itemInStock = read::required<int>(json, "itemInStock");
    b.itemsInReserve = read::required<int>(json, "itemsInReserve");
    b.itemsInBuyBack = read::required<int>(json, "itemsInBuyBack");
    b.lostTotal = read::required<int>(json, "lostTotal");
    return b;
}

Json ProductBatchByConditionModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "batchId", batchId);
    write::always(json, "productBatch", productBatch);
    write::always(json, "purchaseModel", purchaseModel);
    write::always(json, "itemInStock", itemInStock);
    write::always(json, "itemsInReserve", itemsInReserve);
    write::always(json, "itemsInBuyBack", itemsInBuyBack);
    write::always(json, "lostTotal", lostTotal);
    return json;
}

QList<ProductBatchByConditionModel> ProductBatchByConditionModel::listFromJson(const Json &json)
{
    return listSkippingNulls<ProductBatchByConditionModel>(json);
}

} // namespace pos
