#include "model/insight/job_insights.h"

#include "model/json_read.h"

#include "model/json.h"

namespace pos {

JobInsightsInStoreModel JobInsightsInStoreModel::fromJson(const Json &json)
{
    read::requireObject(json, "JobInsightsInStoreModel");
    JobInsightsInStoreModel m;
    m.salesTransactions = read::parsedTruncated(json, "salesTransactions");
    m.totalSales = read::lenient(json, "totalSales");
    m.totalSalesDiscount = read::lenient(json, "totalSalesDiscount");
    m.salesReturnTransactions = read::parsedTruncated(json, "salesReturnTransactions");
    m.totalSalesReturn = read::lenient(json, "totalSalesReturn");
    m.totalSalesReturnDiscount = read::lenient(json, "totalSalesReturnDiscount");
    m.jobCount = read::parsedTruncated(json, "jobCount");
    m.jobOnHoldCount = read::parsedTruncated(json, "jobOnHoldCount");
    m.jobInProgressCount = read::parsedTruncated(json, "jobInProgressCount");
    m.jobPendingCount = read::parsedTruncated(json, "jobPendingCount");
    m.jobOverDueCount = read::parsedTruncated(json, "jobOverDueCount");
    m.jobCompletedCount = read::parsedTruncated(json, "jobCompletedCount");
    m.jobCancelledCount = read::parsedTruncated(json, "jobCancelledCount");
    m.jobTotalCostPrice = read::lenient(json, "jobTotalCostPrice");
    return m;
}

DateId DateId::fromJson(const Json &json)
{
    read::requireObject(json, "DateId");
    DateId m;
    m.hour = read::optionalTruncated(json, "hour");
    m.week = read::optionalTruncated(json, "week");
    m.day = read::optionalTruncated(json, "day");
    m.month = read::optionalTruncated(json, "month");
    m.year = read::truncated(json, "year");
    return m;
}

SalesVsExpenseEntry SalesVsExpenseEntry::fromJson(const Json &json)
{
    read::requireObject(json, "SalesVsExpenseEntry");
    SalesVsExpenseEntry m;
    m.id = read::record<DateId>(json, "_id");
    m.count = read::truncated(json, "count");
    m.totalSales = read::lenient(json, "totalSales");
    m.totalSalesReturn = read::lenient(json, "totalSalesReturn");
    m.totalIncome = read::lenient(json, "totalIncome");
    m.totalExpense = read::lenient(json, "totalExpense");
    return m;
}

SalesVsExpenseBarChartModel SalesVsExpenseBarChartModel::fromJson(const Json &json)
{
    read::requireObject(json, "SalesVsExpenseBarChartModel");
    SalesVsExpenseBarChartModel m;
    m.frequency = read::required<QString>(json, "frequency");
    m.salesVsExpenseBarChartData = read::recordList<SalesVsExpenseEntry>(json, "salesVsExpenseBarChartData");
    return m;
}

} // namespace pos
