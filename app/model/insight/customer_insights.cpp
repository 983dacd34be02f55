/*
 * Reads what the backend reports about one customer's dealings: counts, the last transaction,
 * recent sales, and the products and categories sold most. Larger replies are built from the
 * smaller records, whose errors pass up to the caller.
 */
#include "model/insight/customer_insights.h"

#include "model/json_read.h"

#include "model/json.h"

#include <algorithm>
#include <cmath>

namespace pos {

CustomerQuickInsightsModel CustomerQuickInsightsModel::fromJson(const Json &json)
{
    read::requireObject(json, "CustomerQuickInsightsModel");
    CustomerQuickInsightsModel m;
    // This count and totalBuyBackExtensions may be missing and then read as 0; the others are
    // required.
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
    // A count that is no number reads as none sold; a fraction is cut (7.8 sold is 7).
    const double sold = read::lenient(json, "quantitySold");
    // Converting NaN, an infinity or a value outside the qint64 range to an integer is undefined
    // in C++. The first two become 0, and the clamp keeps the rest below the limit of about
    // 9.22e18: 1e19 gives 9000000000000000000, and -2.5 gives -2.
    m.quantitySold = std::isfinite(sold) ? qint64(std::clamp(sold, -9.0e18, 9.0e18)) : 0;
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

Json MostSoldProductsModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "_id", id);
    // Written as the whole number held, so a count that arrived as 7.8 goes out as 7.
    write::always(json, "quantitySold", quantitySold);
    write::always(json, "product", product);
    return json;
}

Json TopSellingCategories::toJson() const
{
    Json json = Json::object();
    // Puts the figures directly beside the category, where readFigures() looks for them.
    writeFigures(json);
    write::always(json, "category", category);
    return json;
}

CustomerSalesInsightsModel CustomerSalesInsightsModel::fromJson(const Json &json)
{
    read::requireObject(json, "CustomerSalesInsightsModel");
    CustomerSalesInsightsModel m;
    m.recentSales = read::recordList<SaleModel>(json, "recentSales");
    // Goes through MostSoldProductsModel, so an odd quantity is tolerated but an entry without its
    // product is not.
    m.mostSoldProducts = read::recordList<MostSoldProductsModel>(json, "mostSoldProducts");
    return m;
}

} // namespace pos
