/*
 * Reads the dashboard's invoice totals, with their payment method lists, and the store's record
 * counts, and writes them back as JSON. Each reader checks for an object, then fills a fresh model
 * that is returned only when every key has passed. How strict a key is depends on the reader it
 * goes through: some counts may come as numeric text, others must be JSON integers. No figure is
 * calculated or compared with another here, so a net amount is whatever the backend sent.
 */
#include "model/insights/invoice_insights.h"

#include "model/json_read.h"

#include "model/json.h"

namespace pos {

// The count may come as 3 or "3" and the total as 12.5 or "12.5"; the id must be present as text
// because it is the method's name.
Payment Payment::fromJson(const Json &json)
{
    read::requireObject(json, "Payment");
    Payment m;
    m.id = read::required<QString>(json, "_id");
    m.count = read::integerText(json, "count");
    m.total = read::parsed(json, "total");
    return m;
}

Json Payment::toJson() const
{
    Json json = Json::object();
    write::always(json, "_id", id);
    write::always(json, "count", count);
    write::always(json, "total", total);
    return json;
}

// The same eight figures are read twice, once under plain keys and once under keys ending in
// Compare. A figure added to one period needs its twin in the other, here, in toJson and in the
// fields.
InvoiceInsightsModel InvoiceInsightsModel::fromJson(const Json &json)
{
    read::requireObject(json, "InvoiceInsightsModel");
    InvoiceInsightsModel m;
    // A JSON integer is demanded here, so "12" fails, although Payment's count would accept it.
    m.salesCount = read::required<qint64>(json, "salesCount");
    m.sales = read::parsed(json, "sales");
    m.salesReturn = read::parsed(json, "salesReturn");
    // Stored as received, not as sales less salesReturn, so the three can disagree when the
    // backend rounds or counts differently.
    m.netSales = read::parsed(json, "netSales");
    m.purchaseCount = read::required<qint64>(json, "purchaseCount");
    m.purchase = read::parsed(json, "purchase");
    m.purchaseReturn = read::parsed(json, "purchaseReturn");
    m.netPurchase = read::parsed(json, "netPurchase");
    m.salesCountCompare = read::required<qint64>(json, "salesCountCompare");
    m.salesCompare = read::parsed(json, "salesCompare");
    m.salesReturnCompare = read::parsed(json, "salesReturnCompare");
    m.netSalesCompare = read::parsed(json, "netSalesCompare");
    m.purchaseCountCompare = read::required<qint64>(json, "purchaseCountCompare");
    m.purchaseCompare = read::parsed(json, "purchaseCompare");
    m.purchaseReturnCompare = read::parsed(json, "purchaseReturnCompare");
    m.netPurchaseCompare = read::parsed(json, "netPurchaseCompare");
    // The four bounds are plain integers with no check that from comes before to, or that the two
    // periods are equally long.
    m.from = read::required<qint64>(json, "from");
    m.to = read::required<qint64>(json, "to");
    m.compareFrom = read::required<qint64>(json, "compareFrom");
    m.compareTo = read::required<qint64>(json, "compareTo");
    m.paymentMethods = read::recordList<Payment>(json, "paymentMethods");
    m.paymentMethodsCompare = read::recordList<Payment>(json, "paymentMethodsCompare");
    return m;
}

// The payment method lists are left out, so two models that compare unequal only in those lists
// write the same JSON.
Json InvoiceInsightsModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "salesCount", salesCount);
    write::always(json, "sales", sales);
    write::always(json, "salesReturn", salesReturn);
    write::always(json, "netSales", netSales);
    write::always(json, "purchaseCount", purchaseCount);
    write::always(json, "purchase", purchase);
    write::always(json, "purchaseReturn", purchaseReturn);
    write::always(json, "netPurchase", netPurchase);
    write::always(json, "salesCountCompare", salesCountCompare);
    write::always(json, "salesCompare", salesCompare);
    write::always(json, "salesReturnCompare", salesReturnCompare);
    write::always(json, "netSalesCompare", netSalesCompare);
    write::always(json, "purchaseCountCompare", purchaseCountCompare);
    write::always(json, "purchaseCompare", purchaseCompare);
    write::always(json, "purchaseReturnCompare", purchaseReturnCompare);
    write::always(json, "netPurchaseCompare", netPurchaseCompare);
    write::always(json, "from", from);
    write::always(json, "to", to);
    write::always(json, "compareFrom", compareFrom);
    write::always(json, "compareTo", compareTo);
    return json;
}

// All five counts go through the text parser, so 7 and "7" both give 7.
StoreInsightsModel StoreInsightsModel::fromJson(const Json &json)
{
    read::requireObject(json, "StoreInsightsModel");
    StoreInsightsModel m;
    m.categories = read::integerText(json, "categories");
    m.products = read::integerText(json, "products");
    m.staffs = read::integerText(json, "staffs");
    m.suppliers = read::integerText(json, "suppliers");
    m.customers = read::integerText(json, "customers");
    return m;
}

// Writes JSON integers whatever form the counts came in: a "7" that was read goes out as 7.
Json StoreInsightsModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "categories", categories);
    write::always(json, "products", products);
    write::always(json, "staffs", staffs);
    write::always(json, "suppliers", suppliers);
    write::always(json, "customers", customers);
    return json;
}

} // namespace pos
