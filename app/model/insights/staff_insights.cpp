/*
 * Reads a staff member's document counts and a terminal's cash position, and writes back the staff
 * counts and the payment method totals. The staff counts are all required, whereas the cash
 * figures are all optional, so an absent cash figure stays empty and is not mistaken for a real 0.
 * The last transaction is kept both parsed and as raw JSON, and the writer uses only the raw one.
 */
#include "model/insights/staff_insights.h"

#include "model/json_read.h"

#include "model/json.h"

namespace pos {

StaffQuickInsightsModel StaffQuickInsightsModel::fromJson(const Json &json)
{
    read::requireObject(json, "StaffQuickInsightsModel");
    StaffQuickInsightsModel m;
    m.totalSales = read::required<qint64>(json, "totalSales");
    m.totalSalesReturns = read::required<qint64>(json, "totalSalesReturns");
    m.totalPurchases = read::required<qint64>(json, "totalPurchases");
    m.totalPurchaseReturns = read::required<qint64>(json, "totalPurchaseReturns");
    m.totalBuyBacks = read::required<qint64>(json, "totalBuyBacks");
    m.totalSaleBacks = read::required<qint64>(json, "totalSaleBacks");
    m.totalPendingReserves = read::required<qint64>(json, "totalPendingReserves");
    m.totalServices = read::required<qint64>(json, "totalServices");
    m.lastTransaction = read::optionalRecord<TransactionModel>(json, "lastTransaction");
    // Testing the parsed record first keeps at() away from a missing key, where it would throw. It
    // also ties the two fields together: the raw copy is set exactly when the parsed one is.
    if (m.lastTransaction)
        m.lastTransactionJson = json.at("lastTransaction");
    return m;
}

Json StaffQuickInsightsModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "totalSales", totalSales);
    write::always(json, "totalSalesReturns", totalSalesReturns);
    write::always(json, "totalPurchases", totalPurchases);
    write::always(json, "totalPurchaseReturns", totalPurchaseReturns);
    write::always(json, "totalBuyBacks", totalBuyBacks);
    write::always(json, "totalSaleBacks", totalSaleBacks);
    write::always(json, "totalPendingReserves", totalPendingReserves);
    write::always(json, "totalServices", totalServices);
    // Handing back the raw value keeps any keys that TransactionModel does not read. Code that
    // edits lastTransaction must update the raw copy too, or the edit is not written.
    json["lastTransaction"] = lastTransactionJson.get();
    return json;
}

// Even the id may be absent, so callers must test each field before using it. Number keeps 3 apart
// from 3.0, which a plain double would lose.
NetPaymentMethodInfo NetPaymentMethodInfo::fromJson(const Json &json)
{
    read::requireObject(json, "NetPaymentMethodInfo");
    NetPaymentMethodInfo m;
    m.id = read::optional<QString>(json, "_id");
    m.total = read::optional<Number>(json, "total");
    m.count = read::optional<Number>(json, "count");
    m.inCount = read::optional<Number>(json, "inCount");
    m.outCount = read::optional<Number>(json, "outCount");
    m.refundCount = read::optional<Number>(json, "refundCount");
    m.totalIn = read::optional<Number>(json, "totalIn");
    m.totalOut = read::optional<Number>(json, "totalOut");
    m.totalRefund = read::optional<Number>(json, "totalRefund");
    return m;
}

// Empty fields go out as null and not as missing keys, so the result has nine keys whatever was
// read.
Json NetPaymentMethodInfo::toJson() const
{
    Json json = Json::object();
    write::always(json, "_id", id);
    write::always(json, "total", total);
    write::always(json, "count", count);
    write::always(json, "inCount", inCount);
    write::always(json, "outCount", outCount);
    write::always(json, "refundCount", refundCount);
    write::always(json, "totalIn", totalIn);
    write::always(json, "totalOut", totalOut);
    write::always(json, "totalRefund", totalRefund);
    return json;
}

// Balances are read like the other figures and not derived from cash in less cash out, so one can
// be present while its parts are empty.
CashInsightsModel CashInsightsModel::fromJson(const Json &json)
{
    read::requireObject(json, "CashInsightsModel");
    CashInsightsModel m;
    m.cashInTill = read::optional<Number>(json, "cashInTill");
    m.lastCashIn = read::optional<Number>(json, "lastCashIn");
    m.lastCashOut = read::optional<Number>(json, "lastCashOut");
    m.lastCashInCashOutBalance = read::optional<Number>(json, "lastCashInCashOutBalance");
    m.totalCashIn = read::optional<Number>(json, "totalCashIn");
    m.totalCashOut = read::optional<Number>(json, "totalCashOut");
    m.totalCashInCashOutBalance = read::optional<Number>(json, "totalCashInCashOutBalance");
    // The field is a plain list, so an absent list and an empty one look the same to the caller.
    m.netPaymentMethodInfo = read::optionalRecordList<NetPaymentMethodInfo>(json, "netPaymentMethodInfo");
    // Elements stay as raw JSON values, so their shape is not checked here; without the key the
    // list is empty.
    m.currentAdvanceCollectedByJobInStore =
        read::orDefault<QList<JsonValue>>(json, "currentAdvanceCollectedByJobInStore", {});
    return m;
}

} // namespace pos
