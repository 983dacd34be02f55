#pragma once

// Figures the backend computes for products: the trends of a period, the sales and purchase figures of a time
// window, the quick figures shown while a batch is bought in, and the days units take to sell.

#include "model/invoice.h"
#include "model/json_value.h"
#include "model/number.h"
#include "model/product/product_model.h"
#include "model/product_batch_model.h"

#include "model/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace pos {

// One product's sales in a period.
class ProductTrendsModel
{
public:
    QString id;
    // Number of sales in which the product was sold.
    double salesTransactions = 0;
    double totalQuantitySold = 0;
    double totalQuantityReturned = 0;
    ProductModel product;

    static ProductTrendsModel fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const ProductTrendsModel &) const = default;
};

// The product trends list: the reply's data is a bare list. No writer.
class ProductTrendsListModel
{
public:
    QList<ProductTrendsModel> productTrends;

    static ProductTrendsListModel fromJson(const Json &list);

    bool operator==(const ProductTrendsListModel &) const = default;
};

// The sales and purchase figures of one time window.
class ProductBatchSalesAndPurchaseInfoModel
{
public:
    Number quantitySold;
    // Kept and written back, so that what is written reads again (the reader requires it).
    Number quantityBought;
    Number averageBuyingPrice;
    Number averageSellingPrice;

    static ProductBatchSalesAndPurchaseInfoModel fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const ProductBatchSalesAndPurchaseInfoModel &) const = default;
};

// The quick figures of a product while a batch of it is bought in.
class ProductQuickInsightModel
{
public:
    // Stock figures as the backend gives them, carried unchanged.
    std::optional<JsonValue> productStockInfo;
    Number averageBuyingPrice;
    Number averageSellingPrice;
    Number lastBuyingPrice;
    Number lastSellingPrice;
    // The product's recent sold lines.
    QList<SaleModel> last100Purchases;
    std::optional<Number> averageNoOfDaysNeedForSalesForLast100Sales;
    ProductBatchSalesAndPurchaseInfoModel productBatchSalesAndPurchaseInfoFromLastSevenDays;
    ProductBatchSalesAndPurchaseInfoModel productBatchSalesAndPurchaseInfoFromThirtyDays;
    ProductBatchSalesAndPurchaseInfoModel productBatchSalesAndPurchaseInfoFromSixtyDays;
    ProductBatchSalesAndPurchaseInfoModel productBatchSalesAndPurchaseInfoFromNinetyDays;
    // The oldest batch that still holds stock.
    std::optional<ProductBatchModel> oldestBatchInStock;

    static ProductQuickInsightModel fromJson(const Json &json);
    // The oldest batch is written as null when there is none.
    Json toJson() const;

    bool operator==(const ProductQuickInsightModel &) const = default;
};

// Days to sell for one condition of a product.
class ProductAverageDaysToSellModel
{
public:
    // None when nothing has been sold yet.
    std::optional<Number> averageNoOfDaysNeedForSales;
    std::optional<ProductBatchModel> oldestBatchInStock;

    static ProductAverageDaysToSellModel fromJson(const Json &json);
    // The oldest batch is left out when there is none.
    Json toJson() const;

    bool operator==(const ProductAverageDaysToSellModel &) const = default;
};

} // namespace pos
