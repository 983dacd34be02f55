#pragma once

// What the backend computes for one customer over a period, as the customer panels read it. Read only: each reader
// takes one reply object (or one element of a listed reply) and fails, naming the key, on a value that breaks its
// rule; lenient amounts never fail.

#include "model/insight/selling_figures.h"
#include "model/invoice_line.h"
#include "model/json_fwd.h"
#include "model/product/category_model.h"
#include "model/product/product_model.h"
#include "model/transaction_model.h"

#include <QList>

#include <optional>

namespace pos {

// The counts of a customer's documents, and the last transaction.
class CustomerQuickInsightsModel
{
public:
    qint64 totalTransactions = 0;
    qint64 totalSales = 0;
    qint64 totalSalesReturns = 0;
    qint64 totalPurchases = 0;
    qint64 totalBuyBacks = 0;
    qint64 totalBuyBackExtensions = 0;
    qint64 totalSaleBacks = 0;
    qint64 totalPendingReserves = 0;
    qint64 totalServices = 0;
    std::optional<TransactionModel> lastTransaction;

    static CustomerQuickInsightsModel fromJson(const Json &json);
};

// One product a party took, with how many.
class MostSoldProductsModel
{
public:
    QString id;
    qint64 quantitySold = 0;
    ProductModel product;

    // `quantitySold` is read from its text as a number (0 when it is none) and cut toward zero (7.8 gives 7).
    static MostSoldProductsModel fromJson(const Json &json);
    Json toJson() const;
};

// One category's figures of a period.
class TopSellingCategories : public SellingFigures
{
public:
    CategoryModel category;

    static TopSellingCategories fromJson(const Json &json);
    Json toJson() const;
};

// A customer's recent sold lines and the products the customer took most of.
class CustomerSalesInsightsModel
{
public:
    QList<SaleModel> recentSales;
    QList<MostSoldProductsModel> mostSoldProducts;

    static CustomerSalesInsightsModel fromJson(const Json &json);
};

} // namespace pos
