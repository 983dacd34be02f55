#pragma once

// What the backend computes for one category (or one product) over a period, as the dashboards read it. Read only:
// each reader takes one reply object (or one element of a listed reply) and fails, naming the key, on a value that
// breaks its rule; lenient amounts never fail.

#include "model/insight/selling_figures.h"
#include "model/invoice_line.h"
#include "model/json_fwd.h"
#include "model/product/product_model.h"
#include "model/staff.h"

#include <QList>

#include <optional>

namespace pos {

// Counts and notable sold lines of a category or product.
class CategoryQuickInsightsModel
{
public:
    qint64 totalSales = 0;
    qint64 totalSalesReturns = 0;
    qint64 totalPurchases = 0;
    qint64 totalPurchaseReturns = 0;
    qint64 totalBuyBacks = 0;
    qint64 totalSaleBacks = 0;
    qint64 totalPendingReserves = 0;
    std::optional<SaleModel> lastSales;
    std::optional<SaleModel> highestValuedSales;
    std::optional<SaleModel> lowestValuedSales;

    static CategoryQuickInsightsModel fromJson(const Json &json);
};

// Net revenue of a customer, category, product or staff member; every amount lenient.
class CustomerNetRevenueInsightsModel
{
public:
    double sales = 0;
    double salesReturn = 0;
    double netSales = 0;
    double purchase = 0;
    double purchaseReturn = 0;
    double netPurchase = 0;
    double netRevenue = 0;

    static CustomerNetRevenueInsightsModel fromJson(const Json &json);
    Json toJson() const;
};

// One product's figures of a period (the top products of a category).
class TopSellingProductInsightModel : public SellingFigures
{
public:
    ProductModel product;

    static TopSellingProductInsightModel fromJson(const Json &json);
    Json toJson() const;
};

// One product condition's figures of a period (the conditions a product sold best in).
class TopSellingProductConditionInsightModel : public SellingFigures
{
public:
    QString condition;

    static TopSellingProductConditionInsightModel fromJson(const Json &json);
    Json toJson() const;
};

// One staff member's share of a category's or product's sales.
class MostSoldStaffModel
{
public:
    qint64 quantitySold = 0;
    StaffModel staff;

    static MostSoldStaffModel fromJson(const Json &json);
};

// A category's recent sold lines and the staff who sold most of it.
class CategorySalesInsightsModel
{
public:
    QList<SaleModel> recentSales;
    QList<MostSoldStaffModel> mostSoldStaffs;

    static CategorySalesInsightsModel fromJson(const Json &json);
};

} // namespace pos
