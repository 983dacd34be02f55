#include "model/insight/customer_insights.h"

#include "model/json_read.h"

#include "model/json.h"

namespace pos {

CustomerQuickInsightsModel CustomerQuickInsightsModel::fromJson(const Json &json)
{
    read::requireObject(json, "CustomerQuickInsightsModel");
    CustomerQuickInsightsModel m;
    m.totalTransactions = read::orDefault<qint64>(json, "totalTransactions", 0);
    m.totalSales = read::required<qint64>(json, "totalSales");
    m.totalSalesReturns = read::required<qint64>(json, "totalSalesReturns");
    m.totalPurchases = read::required<qint64>(json, "totalPurchases");
    m.totalBuyBacks = read::required<qint64>(json, "totalBuyBacks");
    m.totalBuyBackExtensions = read::orDefault<qint64>(json, "totalBuyBackExtensions", 0);
    m.totalSaleBacks = read::required<qint64>(json, "totalSaleBacks");
    m.totalPendingReserves = read::required<qint64>(json, "totalPendingReserves");
    m.totalServices = read::required<qint64>(json, "totalServices");
    m.lastTransaction = read::optionalRecord<TransactionModel>(json, "lastTransaction");
    return m;
}

MostSoldProductsModel MostSoldProductsModel::fromJson(const Json &json)
{
    read::requireObject(json, "MostSoldProductsModel");
    MostSoldProductsModel m;
    m.id = read::required<QString>(json, "_id");
    m.quantitySold = read::parsedTruncated(json, "quantitySold");
    m.product = read::record<ProductModel>(json, "product");
    return m;
}

TopSellingCategories TopSellingCategories::fromJson(const Json &json)
{
    TopSellingCategories m;
    m.readFigures(json, "TopSellingCategories");
    m.category = read::record<CategoryModel>(json, "category");
    return m;
}

CustomerSalesInsightsModel CustomerSalesInsightsModel::fromJson(const Json &json)
{
    read::requireObject(json, "CustomerSalesInsightsModel");
    CustomerSalesInsightsModel m;
    m.recentSales = read::recordList<SaleModel>(json, "recentSales");
    m.mostSoldProducts = read::recordList<MostSoldProductsModel>(json, "mostSoldProducts");
    return m;
}

} // namespace pos
