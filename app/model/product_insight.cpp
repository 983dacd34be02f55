/*
 * Turns the backend's product figures into records and, except for the bare trends list, back into
 * JSON. Each single-record reader first checks that it was given an object, then fills a
 * default-built record key by key, handing nested products, batches, sold lines and time windows
 * to the readers of their own types. The writers use the same key names, so a key renamed on one
 * side must be renamed on the other. How a key is read depends on its field: figures that may be
 * missing have an optional field and reader, the rest are mostly required.
 */
#include "model/product_insight.h"

#include "model/json_read.h"

namespace pos {

ProductTrendsModel ProductTrendsModel::fromJson(const Json &json)
{
    read::requireObject(json, "ProductTrendsModel");
    ProductTrendsModel t;
    t.id = read::required<QString>(json, "_id");
    // The three figures go through the lenient reader, while the id goes through the required one.
    // They are also plain doubles here, not Number as in the other records.
    t.salesTransactions = read::lenient(json, "salesTransactions");
    t.totalQuantitySold = read::lenient(json, "totalQuantitySold");
    t.totalQuantityReturned = read::lenient(json, "totalQuantityReturned");
    t.product = read::record<ProductModel>(json, "product");
    return t;
}

Json ProductTrendsModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "_id", id);
    write::always(json, "salesTransactions", salesTransactions);
    write::always(json, "totalQuantitySold", totalQuantitySold);
    write::always(json, "totalQuantityReturned", totalQuantityReturned);
    write::always(json, "product", product);
    return json;
}

ProductTrendsListModel ProductTrendsListModel::fromJson(const Json &list)
{
    // A page of records: null elements are skipped.
    ProductTrendsListModel trends;
    // The list reader looks its list up by key in an object, but this reply is a bare list, so it
    // is wrapped under a key first. The name "data" is local to this line and only has to match
    // the key passed as the second argument. A reply of [a, null, b] becomes {"data": [a, null,
    // b]} and gives two records.
    trends.productTrends = read::recordListSkippingNulls<ProductTrendsModel>(Json{{"data", list}}, "data");
    return trends;
}

ProductBatchSalesAndPurchaseInfoModel ProductBatchSalesAndPurchaseInfoModel::fromJson(const Json &json)
{
    read::requireObject(json, "ProductBatchSalesAndPurchaseInfoModel");
    ProductBatchSalesAndPurchaseInfoModel w;
    // All four figures are required, so a window without sales must still carry its keys. The
    // quick insight reader below runs this once for each of its four windows.
    w.quantitySold = read::required<Number>(json, "quantitySold");
    w.quantityBought = read::required<Number>(json, "quantityBought");
    w.averageBuyingPrice = read::required<Number>(json, "averageBuyingPrice");
    w.averageSellingPrice = read::required<Number>(json, "averageSellingPrice");
    return w;
}

Json ProductBatchSalesAndPurchaseInfoModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "quantitySold", quantitySold);
    write::always(json, "quantityBought", quantityBought);
    write::always(json, "averageBuyingPrice", averageBuyingPrice);
    write::always(json, "averageSellingPrice", averageSellingPrice);
    return json;
}

ProductQuickInsightModel ProductQuickInsightModel::fromJson(const Json &json)
{
    read::requireObject(json, "ProductQuickInsightModel");
    ProductQuickInsightModel q;
    q.productStockInfo = read::optionalMap(json, "productStockInfo");
    q.averageBuyingPrice = read::required<Number>(json, "averageBuyingPrice");
    q.averageSellingPrice = read::required<Number>(json, "averageSellingPrice");
    q.lastBuyingPrice = read::required<Number>(json, "lastBuyingPrice");
    q.lastSellingPrice = read::required<Number>(json, "lastSellingPrice");
    // The field is a plain list with no "none" state, so after reading nothing records whether the
    // key was there.
    q.last100Purchases = read::optionalRecordList<SaleModel>(json, "last100Purchases");
    // Kept as none instead of falling back to 0, because 0 days would read as stock that sells at
    // once.
    q.averageNoOfDaysNeedForSalesForLast100Sales =
        read::optional<Number>(json, "averageNoOfDaysNeedForSalesForLast100Sales");
    // The four windows share one type, so a key paired with the wrong field would still compile.
    // Check the day count in the key against the field name here and in toJson.
    q.productBatchSalesAndPurchaseInfoFromLastSevenDays =
        read::record<ProductBatchSalesAndPurchaseInfoModel>(json, "productBatchSalesAndPurchaseInfoFromLastSevenDays");
    q.productBatchSalesAndPurchaseInfoFromThirtyDays =
        read::record<ProductBatchSalesAndPurchaseInfoModel>(json, "productBatchSalesAndPurchaseInfoFromThirtyDays");
    q.productBatchSalesAndPurchaseInfoFromSixtyDays =
        read::record<ProductBatchSalesAndPurchaseInfoModel>(json, "productBatchSalesAndPurchaseInfoFromSixtyDays");
    q.productBatchSalesAndPurchaseInfoFromNinetyDays =
        read::record<ProductBatchSalesAndPurchaseInfoModel>(json, "productBatchSalesAndPurchaseInfoFromNinetyDays");
    // The only nested record here that may be none; the four windows above are always held by
    // value.
    q.oldestBatchInStock = read::optionalRecord<ProductBatchModel>(json, "oldestBatchInStock");
    return q;
}

// Writes the same set of keys for any record: optional fields without a value still appear, as
// null.
Json ProductQuickInsightModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "productStockInfo", productStockInfo);
    write::always(json, "averageBuyingPrice", averageBuyingPrice);
    write::always(json, "averageSellingPrice", averageSellingPrice);
    write::always(json, "lastBuyingPrice", lastBuyingPrice);
    write::always(json, "lastSellingPrice", lastSellingPrice);
    write::always(json, "last100Purchases", last100Purchases);
    write::always(json, "averageNoOfDaysNeedForSalesForLast100Sales", averageNoOfDaysNeedForSalesForLast100Sales);
    write::always(json, "productBatchSalesAndPurchaseInfoFromLastSevenDays",
                  productBatchSalesAndPurchaseInfoFromLastSevenDays);
    write::always(json, "productBatchSalesAndPurchaseInfoFromThirtyDays",
                  productBatchSalesAndPurchaseInfoFromThirtyDays);
    write::always(json, "productBatchSalesAndPurchaseInfoFromSixtyDays", productBatchSalesAndPurchaseInfoFromSixtyDays);
    write::always(json, "productBatchSalesAndPurchaseInfoFromNinetyDays",
                  productBatchSalesAndPurchaseInfoFromNinetyDays);
    write::always(json, "oldestBatchInStock", oldestBatchInStock);
    return json;
}

ProductAverageDaysToSellModel ProductAverageDaysToSellModel::fromJson(const Json &json)
{
    read::requireObject(json, "ProductAverageDaysToSellModel");
    ProductAverageDaysToSellModel d;
    d.averageNoOfDaysNeedForSales = read::optional<Number>(json, "averageNoOfDaysNeedForSales");
    d.oldestBatchInStock = read::optionalRecord<ProductBatchModel>(json, "oldestBatchInStock");
    return d;
}

Json ProductAverageDaysToSellModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "averageNoOfDaysNeedForSales", averageNoOfDaysNeedForSales);
    // Unlike the quick insight writer, this one drops the key when there is no batch, while the
    // average above is written even when it is none. The reader takes the batch as optional, so
    // the shorter form still reads back.
    write::omittedWhenNull(json, "oldestBatchInStock", oldestBatchInStock);
    return json;
}

} // namespace pos
