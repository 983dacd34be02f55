#pragma once

// The main dashboard's figures: the invoice totals of a period beside those of a comparison period, with the totals
// per payment method of each, and the counts of a store's records.

#include "model/json_fwd.h"

#include <QList>
#include <QString>

namespace pos {

// The total of one payment method over a period.
class Payment
{
public:
    QString id; // the method's name ("Cash", "Debit Card")
    qint64 count = 0;
    double total = 0;

    static Payment fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const Payment &) const = default;
};

// The eight figures of a period and of its comparison period. Amounts may come as numbers or numeric texts; counts
// and bounds must be JSON integers.
class InvoiceInsightsModel
{
public:
    qint64 salesCount = 0;
    double sales = 0;
    double salesReturn = 0;
    double netSales = 0;
    qint64 purchaseCount = 0;
    double purchase = 0;
    double purchaseReturn = 0;
    double netPurchase = 0;
    qint64 salesCountCompare = 0;
    double salesCompare = 0;
    double salesReturnCompare = 0;
    double netSalesCompare = 0;
    qint64 purchaseCountCompare = 0;
    double purchaseCompare = 0;
    double purchaseReturnCompare = 0;
    double netPurchaseCompare = 0;
    qint64 from = 0;
    qint64 to = 0;
    qint64 compareFrom = 0;
    qint64 compareTo = 0;
    QList<Payment> paymentMethods;
    QList<Payment> paymentMethodsCompare;

    // Every figure 0 and no payment methods: what shows while no reply is at hand.
    static InvoiceInsightsModel zero() { return {}; }
    static InvoiceInsightsModel fromJson(const Json &json);
    // The figures and bounds; not the payment methods.
    Json toJson() const;

    bool operator==(const InvoiceInsightsModel &) const = default;
};

// The counts of a store's records; each may come as a number or a numeric text.
class StoreInsightsModel
{
public:
    qint64 categories = 0;
    qint64 products = 0;
    qint64 staffs = 0;
    qint64 suppliers = 0;
    qint64 customers = 0;

    static StoreInsightsModel fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const StoreInsightsModel &) const = default;
};

} // namespace pos
