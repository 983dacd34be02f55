#pragma once

// What the backend computes for one supplier over a period, as the supplier panels read it: the counts of the
// supplier's documents, the purchase figures, and the recent purchased lines with the products bought most. The
// readers fail, naming the key, on a value that breaks its rule; lenient amounts never fail.

#include "model/insight/customer_insights.h"
#include "model/invoice_line.h"
#include "model/json_fwd.h"
#include "model/json_value.h"
#include "model/transaction_model.h"

#include <QList>

#include <optional>

namespace pos {

// The counts of a supplier's documents, and the last transaction.
class SupplierQuickInsightsModel
{
public:
    qint64 totalPurchases = 0;
    qint64 totalPurchaseReturns = 0;
    qint64 totalPurchasesInReserves = 0;
    std::optional<TransactionModel> lastTransaction;
    // The last transaction as it came, for the writer.
    JsonValue lastTransactionJson;

    static SupplierQuickInsightsModel fromJson(const Json &json);
    // The three counts, then the last transaction as held (null without one).
    Json toJson() const;
};

// A supplier's purchases, returns and their difference over the period.
class SupplierNetPurchaseInsightsModel
{
public:
    qint64 totalTransactions = 0;
    double purchase = 0;
    double purchaseReturn = 0;
    double netPurchase = 0;

    static SupplierNetPurchaseInsightsModel fromJson(const Json &json);
    Json toJson() const;
};

// The supplier's recent purchased lines (read as sold lines, as the backend lists them) and the products bought
// most from the supplier.
class SupplierPurchaseInsightsModel
{
public:
    QList<SaleModel> recentPurchases;
    QList<MostSoldProductsModel> mostPurchasedProducts;

    static SupplierPurchaseInsightsModel fromJson(const Json &json);
};

} // namespace pos
