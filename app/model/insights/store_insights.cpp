/*
 * Reads the store dashboard's daily reply, with its nested staff, product, category and chart
 * entries, and writes the same keys back. StoreDailyInsightModel is the root: its reader hands
 * each list to the element type's own reader, and its writer does the reverse. Transaction counts
 * and ids are required and stop the read when bad, while money amounts are lenient. Totals are
 * carried as sent and never added up or checked against the lists beside them.
 */
#include "model/insights/store_insights.h"

#include "model/json_read.h"

#include "model/json.h"

namespace pos {

// Counts and amounts alternate in pairs, and the two halves of a pair differ in strictness: a
// missing salesTransactions throws, a missing totalSales does not.
MostStaffSalesInvoicesModel MostStaffSalesInvoicesModel::fromJson(const Json &json)
{
    read::requireObject(json, "MostStaffSalesInvoicesModel");
    MostStaffSalesInvoicesModel m;
    m.id = read::required<QString>(json, "_id");
    m.salesTransactions = read::required<qint64>(json, "salesTransactions");
    m.totalSales = read::lenient(json, "totalSales");
    m.salesReturnTransactions = read::required<qint64>(json, "salesReturnTransactions");
    m.totalSalesReturn = read::lenient(json, "totalSalesReturn");
    m.purchaseTransactions = read::required<qint64>(json, "purchaseTransactions");
    m.totalPurchases = read::lenient(json, "totalPurchases");
    m.purchaseReturnTransactions = read::required<qint64>(json, "purchaseReturnTransactions");
    m.totalPurchaseReturn = read::lenient(json, "totalPurchaseReturn");
    m.buyBackTransactions = read::required<qint64>(json, "buyBackTransactions");
    m.totalBuyBacks = read::lenient(json, "totalBuyBacks");
    m.saleBackTransactions = read::required<qint64>(json, "saleBackTransactions");
    m.totalSaleBacks = read::lenient(json, "totalSaleBacks");
    // Not the sum of the six counts above. If they are 5, 1, 2, 0, 1 and 0 and the backend sends
    // 10, the model holds 10, not 9.
    m.totalTransactions = read::required<qint64>(json, "totalTransactions");
    // The staff record must be there: an entry with good figures but no staff fails.
    m.staff = read::record<StaffModel>(json, "staff");
    return m;
}

// A key added to the reader must be added here under the same spelling, as nothing ties the two
// lists together.
Json MostStaffSalesInvoicesModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "_id", id);
    write::always(json, "salesTransactions", salesTransactions);
    write::always(json, "totalSales", totalSales);
    write::always(json, "salesReturnTransactions", salesReturnTransactions);
    write::always(json, "totalSalesReturn", totalSalesReturn);
    write::always(json, "purchaseTransactions", purchaseTransactions);
    write::always(json, "totalPurchases", totalPurchases);
    write::always(json, "purchaseReturnTransactions", purchaseReturnTransactions);
    write::always(json, "totalPurchaseReturn", totalPurchaseReturn);
    write::always(json, "buyBackTransactions", buyBackTransactions);
    write::always(json, "totalBuyBacks", totalBuyBacks);
    write::always(json, "saleBackTransactions", saleBackTransactions);
    write::always(json, "totalSaleBacks", totalSaleBacks);
    write::always(json, "totalTransactions", totalTransactions);
    write::always(json, "staff", staff);
    return json;
}

// One bar of the chart. Only its grouping can make it fail, since both figures are lenient.
SalesInvoiceDataForBarChartModel SalesInvoiceDataForBarChartModel::fromJson(const Json &json)
{
    read::requireObject(json, "SalesInvoiceDataForBarChartModel");
    SalesInvoiceDataForBarChartModel m;
    // Shares DateId with the sales against expense chart, so a year is required and the finer
    // parts may be empty.
    m.id = read::record<DateId>(json, "_id");
    m.totalPrice = read::lenient(json, "totalPrice");
    // Lenient here, whereas SalesVsExpenseEntry requires an integer under the same key; a bar with
    // a bad count is still read.
    m.count = read::lenient(json, "count");
    return m;
}

// The grouping is written by DateId, so its empty parts appear as null inside the bar's _id.
Json SalesInvoiceDataForBarChartModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "_id", id);
    write::always(json, "totalPrice", totalPrice);
    write::always(json, "count", count);
    return json;
}

// The seven totals can be missing without harm to the read, but frequency cannot.
StoreDailyInsightModel StoreDailyInsightModel::fromJson(const Json &json)
{
    read::requireObject(json, "StoreDailyInsightModel");
    StoreDailyInsightModel m;
    m.frequency = read::required<QString>(json, "frequency");
    m.salesTotalPrice = read::lenient(json, "salesTotalPrice");
    m.servicesTotalPrice = read::lenient(json, "servicesTotalPrice");
    m.salesReturnTotalPrice = read::lenient(json, "salesReturnTotalPrice");
    m.buyBackTotalCostPrice = read::lenient(json, "buyBackTotalCostPrice");
    m.saleBackTotalPrice = read::lenient(json, "saleBackTotalPrice");
    m.purchaseTotalCostPrice = read::lenient(json, "purchaseTotalCostPrice");
    m.purchaseReturnTotalCostPrice = read::lenient(json, "purchaseReturnTotalCostPrice");
    m.recentSales = read::recordList<SaleModel>(json, "recentSales");
    // Returned lines use the same SaleModel as sold ones, so only the list a line sits in tells
    // the two apart.
    m.recentSalesReturn = read::recordList<SaleModel>(json, "recentSalesReturn");
    m.mostStaffSalesInvoices = read::recordList<MostStaffSalesInvoicesModel>(json, "mostStaffSalesInvoices");
    // These entries hold whole quantities, so a quantitySold of 7.8 in the reply is kept as 7.
    m.mostSoldProducts = read::recordList<MostSoldProductsModel>(json, "mostSoldProducts");
    m.topSellingCategories = read::recordList<TopSellingCategories>(json, "topSellingCategories");
    m.salesInvoiceDataForBarChart =
        read::recordList<SalesInvoiceDataForBarChartModel>(json, "salesInvoiceDataForBarChart");
    return m;
}

// Every list is written, even when empty, by way of its elements' own writers. A quantity cut on
// reading goes out cut: 7.8 in the reply comes back as 7.
Json StoreDailyInsightModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "frequency", frequency);
    write::always(json, "salesTotalPrice", salesTotalPrice);
    write::always(json, "servicesTotalPrice", servicesTotalPrice);
    write::always(json, "salesReturnTotalPrice", salesReturnTotalPrice);
    write::always(json, "buyBackTotalCostPrice", buyBackTotalCostPrice);
    write::always(json, "saleBackTotalPrice", saleBackTotalPrice);
    write::always(json, "purchaseTotalCostPrice", purchaseTotalCostPrice);
    write::always(json, "purchaseReturnTotalCostPrice", purchaseReturnTotalCostPrice);
    write::always(json, "recentSales", recentSales);
    write::always(json, "recentSalesReturn", recentSalesReturn);
    write::always(json, "mostStaffSalesInvoices", mostStaffSalesInvoices);
    write::always(json, "mostSoldProducts", mostSoldProducts);
    write::always(json, "topSellingCategories", topSellingCategories);
    write::always(json, "salesInvoiceDataForBarChart", salesInvoiceDataForBarChart);
    return json;
}

} // namespace pos
