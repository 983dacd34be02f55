/*
 * Reads the backend's figures for a category, product or customer into plain records, and writes
 * some of them back. Counts are required, money amounts in the net revenue record are lenient, and
 * nested sales, products and staff are read by their own models. The two top-selling records take
 * their common figures from a shared base and add only what the figures are about.
 */
#include "model/insight/category_insights.h"

#include "model/json_read.h"

#include "model/json.h"

namespace pos {

CategoryQuickInsightsModel CategoryQuickInsightsModel::fromJson(const Json &json)
{
    read::requireObject(json, "CategoryQuickInsightsModel");
    CategoryQuickInsightsModel m;
    m.totalSales = read::required<qint64>(json, "totalSales");
    m.totalSalesReturns = read::required<qint64>(json, "totalSalesReturns");
    m.totalPurchases = read::required<qint64>(json, "totalPurchases");
    m.totalPurchaseReturns = read::required<qint64>(json, "totalPurchaseReturns");
    m.totalBuyBacks = read::required<qint64>(json, "totalBuyBacks");
    m.totalSaleBacks = read::required<qint64>(json, "totalSaleBacks");
    m.totalPendingReserves = read::required<qint64>(json, "totalPendingReserves");
    // These three lines may be absent, as when nothing was sold, while the counts above must be
    // given even when they are 0.
    m.lastSales = read::optionalRecord<SaleModel>(json, "lastSales");
    m.highestValuedSales = read::optionalRecord<SaleModel>(json, "highestValuedSales");
    m.lowestValuedSales = read::optionalRecord<SaleModel>(json, "lowestValuedSales");
    return m;
}

CustomerNetRevenueInsightsModel CustomerNetRevenueInsightsModel::fromJson(const Json &json)
{
    read::requireObject(json, "CustomerNetRevenueInsightsModel");
    CustomerNetRevenueInsightsModel m;
    // Nothing is computed here: the net amounts are taken as sent, so they need not agree with the
    // parts if one of those could not be read.
    m.sales = read::lenient(json, "sales");
    m.salesReturn = read::lenient(json, "salesReturn");
    m.netSales = read::lenient(json, "netSales");
    m.purchase = read::lenient(json, "purchase");
    m.purchaseReturn = read::lenient(json, "purchaseReturn");
    m.netPurchase = read::lenient(json, "netPurchase");
    m.netRevenue = read::lenient(json, "netRevenue");
    return m;
}

Json CustomerNetRevenueInsightsModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "sales", sales);
    write::always(json, "salesReturn", salesReturn);
    write::always(json, "netSales", netSales);
    write::always(json, "purchase", purchase);
    write::always(json, "purchaseReturn", purchaseReturn);
    write::always(json, "netPurchase", netPurchase);
    write::always(json, "netRevenue", netRevenue);
    return json;
}

TopSellingProductInsightModel TopSellingProductInsightModel::fromJson(const Json &json)
{
    TopSellingProductInsightModel m;
    // Fills the members inherited from SellingFigures; the class name goes along as it does to
    // requireObject() in the other readers.
    m.readFigures(json, "TopSellingProductInsightModel");
    m.product = read::record<ProductModel>(json, "product");
    return m;
}

Json TopSellingProductInsightModel::toJson() const
{
    Json json = Json::object();
    // The figures and the product end up side by side in one object, which is the flat shape
    // fromJson() reads.
    writeFigures(json);
    json["product"] = product.toJson();
    return json;
}

TopSellingProductConditionInsightModel TopSellingProductConditionInsightModel::fromJson(const Json &json)
{
    TopSellingProductConditionInsightModel m;
    m.readFigures(json, "TopSellingProductConditionInsightModel");
    m.condition = read::required<QString>(json, "condition");
    return m;
}

Json TopSellingProductConditionInsightModel::toJson() const
{
    Json json = Json::object();
    writeFigures(json);
    write::always(json, "condition", condition);
    return json;
}

MostSoldStaffModel MostSoldStaffModel::fromJson(const Json &json)
{
    read::requireObject(json, "MostSoldStaffModel");
    MostSoldStaffModel m;
    // Checked, not kept.
    (void)read::required<QString>(json, "_id");
    m.quantitySold = read::required<qint64>(json, "quantitySold");
    // Populated without the member's PIN-password.
    std::optional<StaffModel> staff = read::optionalRecordWith(json, "staff", &StaffModel::fromEmbeddedJson);
    // An optional read lets a missing member through as none, so the requirement is enforced here;
    // without it the dereference below would be undefined.
    if (!staff)
        read::fail("staff", QStringLiteral("is required"));
    m.staff = std::move(*staff);
    return m;
}

CategorySalesInsightsModel CategorySalesInsightsModel::fromJson(const Json &json)
{
    read::requireObject(json, "CategorySalesInsightsModel");
    CategorySalesInsightsModel m;
    m.recentSales = read::recordList<SaleModel>(json, "recentSales");
    // Each entry has to name its staff member, so a single one without it fails the whole reply.
    m.mostSoldStaffs = read::recordList<MostSoldStaffModel>(json, "mostSoldStaffs");
    return m;
}

} // namespace pos
