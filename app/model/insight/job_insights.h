#pragma once

// The repair-job figures of a store's insights: a technician's job summary, and the job counts over time that the
// technician dashboard's chart draws.

#include "model/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace pos {

class JobInsightsInStoreModel
{
public:
    int salesTransactions = 0;
    double totalSales = 0;
    double totalSalesDiscount = 0;
    int salesReturnTransactions = 0;
    double totalSalesReturn = 0;
    double totalSalesReturnDiscount = 0;
    int jobCount = 0;
    int jobOnHoldCount = 0;
    int jobInProgressCount = 0;
    int jobPendingCount = 0;
    int jobOverDueCount = 0;
    int jobCompletedCount = 0;
    int jobCancelledCount = 0;
    double jobTotalCostPrice = 0;

    // Each count is a whole number read from its text; a missing or non-numeric one throws.
    static JobInsightsInStoreModel fromJson(const Json &json);
    // The fourteen keys in reading order: counts as integers, amounts as reals.
    Json toJson() const;
};

// The grouping of one chart point: the year always, the rest by the chart's frequency.
class DateId
{
public:
    std::optional<int> hour;
    std::optional<int> week;
    std::optional<int> day;
    std::optional<int> month;
    int year = 0;

    // Every part must be an integral JSON number (3.0 is refused); only the year is required.
    static DateId fromJson(const Json &json);
    // hour, week, day, month, year; absent parts as null.
    Json toJson() const;

    bool operator==(const DateId &) const = default;
};

class SalesVsExpenseEntry
{
public:
    DateId id;
    int count = 0;
    double totalSales = 0;
    double totalSalesReturn = 0;
    double totalIncome = 0;
    double totalExpense = 0;

    static SalesVsExpenseEntry fromJson(const Json &json);
    Json toJson() const;
};

class SalesVsExpenseBarChartModel
{
public:
    QString frequency;
    QList<SalesVsExpenseEntry> salesVsExpenseBarChartData;

    static SalesVsExpenseBarChartModel fromJson(const Json &json);
    Json toJson() const;
};

// One point of a line chart: its label on the category axis and its value.
struct SalesVsExpenseLineChartDataModel
{
    QString label;
    int value = 0;

    bool operator==(const SalesVsExpenseLineChartDataModel &) const = default;
};

} // namespace pos
