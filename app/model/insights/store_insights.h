#pragma once

// The store insights reply: the totals of each kind of document over a period, the sales per time bucket, the best
// categories and products, the latest sold and returned lines and each staff member's transactions.

#include "model/insight/customer_insights.h"
#include "model/insight/job_insights.h"
#include "model/invoice_line.h"
#include "model/staff.h"

#include "model/json_fwd.h"

#include <QList>
#include <QString>

namespace pos {

// One staff member's transactions in the period. Counts must be JSON integers; amounts are lenient.
class MostStaffSalesInvoicesModel
{
public:
    QString id;
    qint64 salesTransactions = 0;
    double totalSales = 0;
    qint64 salesReturnTransactions = 0;
    double totalSalesReturn = 0;
    qint64 purchaseTransactions = 0;
    double totalPurchases = 0;
    qint64 purchaseReturnTransactions = 0;
    double totalPurchaseReturn = 0;
    qint64 buyBackTransactions = 0;
    double totalBuyBacks = 0;
    qint64 saleBackTransactions = 0;
    double totalSaleBacks = 0;
    qint64 totalTransactions = 0;
    StaffModel staff;

    static MostStaffSalesInvoicesModel fromJson(const Json &json);
    Json toJson() const;
};

// One time bucket of the sales trend. The bucket is named as the job charts name theirs (hour, weekday, day, month,
// year; the year always).
class SalesInvoiceDataForBarChartModel
{
public:
    DateId id;
    double totalPrice = 0;
    double count = 0;

    static SalesInvoiceDataForBarChartModel fromJson(const Json &json);
    Json toJson() const;
};

class StoreDailyInsightModel
{
public:
    QString frequency;
    double salesTotalPrice = 0;
    double servicesTotalPrice = 0;
    double salesReturnTotalPrice = 0;
    double buyBackTotalCostPrice = 0;
    double saleBackTotalPrice = 0;
    double purchaseTotalCostPrice = 0;
    double purchaseReturnTotalCostPrice = 0;
    QList<SaleModel> recentSales;
    QList<SaleModel> recentSalesReturn;
    QList<MostStaffSalesInvoicesModel> mostStaffSalesInvoices;
    QList<MostSoldProductsModel> mostSoldProducts;
    QList<TopSellingCategories> topSellingCategories;
    QList<SalesInvoiceDataForBarChartModel> salesInvoiceDataForBarChart;

    static StoreDailyInsightModel fromJson(const Json &json);
    Json toJson() const;
};

} // namespace pos
