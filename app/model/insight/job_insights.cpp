/*
 * Turns backend replies about a store's jobs, and about its sales against its expenses, into plain
 * models and back into JSON. Each reader first checks that it was given an object, then fills a
 * local model key by key, so a read that throws hands the caller no half-filled model. The chart
 * reader builds its entries and each entry builds its DateId, so one call on the outer model reads
 * the whole tree; the writers nest the same way. A key that must be right throws on a bad value,
 * while a lenient amount never does.
 */
#include "model/insight/job_insights.h"

#include "model/json_read.h"

#include "model/json.h"

namespace pos {

// Counts are parsed from text, so 12 and "12" both give 12, and int() then narrows the result to
// the field's width. Amounts are lenient, so a bad totalSales does not stop the read while a bad
// jobCount does.
JobInsightsInStoreModel JobInsightsInStoreModel::fromJson(const Json &json)
{
    read::requireObject(json, "JobInsightsInStoreModel");
    JobInsightsInStoreModel m;
    m.salesTransactions = int(read::integerText(json, "salesTransactions"));
    m.totalSales = read::lenient(json, "totalSales");
    m.totalSalesDiscount = read::lenient(json, "totalSalesDiscount");
    m.salesReturnTransactions = int(read::integerText(json, "salesReturnTransactions"));
    m.totalSalesReturn = read::lenient(json, "totalSalesReturn");
    m.totalSalesReturnDiscount = read::lenient(json, "totalSalesReturnDiscount");
    m.jobCount = int(read::integerText(json, "jobCount"));
    m.jobOnHoldCount = int(read::integerText(json, "jobOnHoldCount"));
    m.jobInProgressCount = int(read::integerText(json, "jobInProgressCount"));
    m.jobPendingCount = int(read::integerText(json, "jobPendingCount"));
    m.jobOverDueCount = int(read::integerText(json, "jobOverDueCount"));
    m.jobCompletedCount = int(read::integerText(json, "jobCompletedCount"));
    m.jobCancelledCount = int(read::integerText(json, "jobCancelledCount"));
    m.jobTotalCostPrice = read::lenient(json, "jobTotalCostPrice");
    return m;
}

// An absent hour, week, day or month stays empty instead of becoming 0, so a point for month 3 of
// 2024 does not compare equal to one that also carries day 0.
DateId DateId::fromJson(const Json &json)
{
    read::requireObject(json, "DateId");
    DateId m;
    m.hour = read::optional<int>(json, "hour");
    m.week = read::optional<int>(json, "week");
    m.day = read::optional<int>(json, "day");
    m.month = read::optional<int>(json, "month");
    m.year = read::required<int>(json, "year");
    return m;
}

SalesVsExpenseEntry SalesVsExpenseEntry::fromJson(const Json &json)
{
    read::requireObject(json, "SalesVsExpenseEntry");
    SalesVsExpenseEntry m;
    // The id is an object here, not a text. DateId insists on a year, so an entry without one
    // cannot be read even when its figures are fine.
    m.id = read::record<DateId>(json, "_id");
    // Stricter than the job counts above: this must be a JSON integer, so the text "4" is refused.
    m.count = read::required<int>(json, "count");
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
    // Kept as the text that came; it is not checked against which DateId parts the entries fill
    // in.
    m.frequency = read::required<QString>(json, "frequency");
    m.salesVsExpenseBarChartData = read::recordList<SalesVsExpenseEntry>(json, "salesVsExpenseBarChartData");
    return m;
}

Json JobInsightsInStoreModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "salesTransactions", salesTransactions);
    write::always(json, "totalSales", totalSales);
    write::always(json, "totalSalesDiscount", totalSalesDiscount);
    write::always(json, "salesReturnTransactions", salesReturnTransactions);
    write::always(json, "totalSalesReturn", totalSalesReturn);
    write::always(json, "totalSalesReturnDiscount", totalSalesReturnDiscount);
    write::always(json, "jobCount", jobCount);
    write::always(json, "jobOnHoldCount", jobOnHoldCount);
    write::always(json, "jobInProgressCount", jobInProgressCount);
    write::always(json, "jobPendingCount", jobPendingCount);
    write::always(json, "jobOverDueCount", jobOverDueCount);
    write::always(json, "jobCompletedCount", jobCompletedCount);
    write::always(json, "jobCancelledCount", jobCancelledCount);
    write::always(json, "jobTotalCostPrice", jobTotalCostPrice);
    return json;
}

// With only year 2024 and month 3 set, this still gives five keys: hour, week and day as null,
// then 3 and 2024.
Json DateId::toJson() const
{
    Json json = Json::object();
    write::always(json, "hour", hour);
    write::always(json, "week", week);
    write::always(json, "day", day);
    write::always(json, "month", month);
    write::always(json, "year", year);
    return json;
}

Json SalesVsExpenseEntry::toJson() const
{
    Json json = Json::object();
    write::always(json, "_id", id);
    write::always(json, "count", count);
    write::always(json, "totalSales", totalSales);
    write::always(json, "totalSalesReturn", totalSalesReturn);
    write::always(json, "totalIncome", totalIncome);
    write::always(json, "totalExpense", totalExpense);
    return json;
}

Json SalesVsExpenseBarChartModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "frequency", frequency);
    write::always(json, "salesVsExpenseBarChartData", salesVsExpenseBarChartData);
    return json;
}

} // namespace pos
