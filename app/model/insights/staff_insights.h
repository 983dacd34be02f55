#pragma once

// What the backend computes for one staff member, and for the till of the terminal they work on, over a period: the
// counts of the documents they handled and the terminal's cash position. Readers fail, naming the key, on a value
// that breaks its rule.

#include "model/json_value.h"
#include "model/number.h"
#include "model/transaction_model.h"

#include "model/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace pos {

// The counts of the documents a staff member handled, and their last transaction.
class StaffQuickInsightsModel
{
public:
    qint64 totalSales = 0;
    qint64 totalSalesReturns = 0;
    qint64 totalPurchases = 0;
    qint64 totalPurchaseReturns = 0;
    qint64 totalBuyBacks = 0;
    qint64 totalSaleBacks = 0;
    qint64 totalPendingReserves = 0;
    qint64 totalServices = 0;
    std::optional<TransactionModel> lastTransaction;
    // The last transaction as it came, for the writer (null without one).
    JsonValue lastTransactionJson;

    static StaffQuickInsightsModel fromJson(const Json &json);
    Json toJson() const;
};

// The totals of one payment method of a till. Every figure keeps the kind it came in (3 or 3.0).
class NetPaymentMethodInfo
{
public:
    std::optional<QString> id;
    std::optional<Number> total;
    std::optional<Number> count;
    std::optional<Number> inCount;
    std::optional<Number> outCount;
    std::optional<Number> refundCount;
    std::optional<Number> totalIn;
    std::optional<Number> totalOut;
    std::optional<Number> totalRefund;

    static NetPaymentMethodInfo fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const NetPaymentMethodInfo &) const = default;
};

// The cash position of one terminal over a period. No writer.
class CashInsightsModel
{
public:
    std::optional<Number> cashInTill;
    std::optional<Number> lastCashIn;
    std::optional<Number> lastCashOut;
    std::optional<Number> lastCashInCashOutBalance;
    std::optional<Number> totalCashIn;
    std::optional<Number> totalCashOut;
    std::optional<Number> totalCashInCashOutBalance;
    QList<NetPaymentMethodInfo> netPaymentMethodInfo;
    QList<JsonValue> currentAdvanceCollectedByJobInStore;

    static CashInsightsModel fromJson(const Json &json);
};

} // namespace pos
