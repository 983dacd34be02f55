/*
 * Reads three supplier replies into models and writes two of them back as JSON. Counts must be
 * JSON integers and stop the read otherwise, while amounts are lenient. The last transaction is
 * held twice, parsed for the panels and raw for the writer, and the two are filled together.
 */
#include "model/insight/supplier_insights.h"

#include "model/json_read.h"

#include "model/json.h"

namespace pos {

SupplierQuickInsightsModel SupplierQuickInsightsModel::fromJson(const Json &json)
{
    read::requireObject(json, "SupplierQuickInsightsModel");
    SupplierQuickInsightsModel m;
    m.totalPurchases = read::required<qint64>(json, "totalPurchases");
    m.totalPurchaseReturns = read::required<qint64>(json, "totalPurchaseReturns");
    m.totalPurchasesInReserves = read::required<qint64>(json, "totalPurchasesInReserves");
    m.lastTransaction = read::optionalRecord<TransactionModel>(json, "lastTransaction");
    // The raw copy is taken only once a transaction was read, since at() throws on a missing key.
    if (m.lastTransaction)
        m.lastTransactionJson = json.at("lastTransaction");
    return m;
}

Json SupplierQuickInsightsModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "totalPurchases", totalPurchases);
    write::always(json, "totalPurchaseReturns", totalPurchaseReturns);
    write::always(json, "totalPurchasesInReserves", totalPurchasesInReserves);
    // Comes from the raw copy, so changing lastTransaction alone does not change what is written.
    json["lastTransaction"] = lastTransactionJson.get();
    return json;
}

SupplierNetPurchaseInsightsModel SupplierNetPurchaseInsightsModel::fromJson(const Json &json)
{
    read::requireObject(json, "SupplierNetPurchaseInsightsModel");
    SupplierNetPurchaseInsightsModel m;
    m.totalTransactions = read::required<qint64>(json, "totalTransactions");
    m.purchase = read::lenient(json, "purchase");
    m.purchaseReturn = read::lenient(json, "purchaseReturn");
    // Taken as sent, not worked out: purchase 100, return 30 and net 65 stay 65.
    m.netPurchase = read::lenient(json, "netPurchase");
    return m;
}

Json SupplierNetPurchaseInsightsModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "totalTransactions", totalTransactions);
    write::always(json, "purchase", purchase);
    write::always(json, "purchaseReturn", purchaseReturn);
    write::always(json, "netPurchase", netPurchase);
    return json;
}

SupplierPurchaseInsightsModel SupplierPurchaseInsightsModel::fromJson(const Json &json)
{
    read::requireObject(json, "SupplierPurchaseInsightsModel");
    SupplierPurchaseInsightsModel m;
    m.recentPurchases = read::recordList<SaleModel>(json, "recentPurchases");
    // Shares the customer panels' product type, so quantitySold holds what was bought here, cut to
    // a whole number.
    m.mostPurchasedProducts = read::recordList<MostSoldProductsModel>(json, "mostPurchasedProducts");
    return m;
}

} // namespace pos
