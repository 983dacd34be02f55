// The insight records of the dashboards: one table of the reading rules over the records that use them, and the key
// order of each writer.

#include "model/insight/category_insights.h"
#include "model/insight/customer_insights.h"
#include "model/insight/job_insights.h"
#include "model/insights/invoice_insights.h"
#include "model/insights/staff_insights.h"
#include "model/insights/store_insights.h"
#include "model/json_read.h"
#include "model_fixture.h"

#include <functional>

namespace pos::test {
namespace {

// Collects the keys as an array in the order they are iterated. Arrays compare element by element,
// so a moved, added or dropped key fails the comparison.
Json insightKeys(const Json &object)
{
    Json keys = Json::array();
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// All eight counts are present as integers, so a case can spoil one and know which key must fail.
// lastTransaction is left out on purpose of the writer test, which expects it back as null.
Json staffQuick()
{
    return Json{{"totalSales", 2},           {"totalSalesReturns", 0}, {"totalPurchases", 1},
                {"totalPurchaseReturns", 0}, {"totalBuyBacks", 0},     {"totalSaleBacks", 0},
                {"totalPendingReserves", 3}, {"totalServices", 4}};
}

// The first product of the page fixture, for records that embed a whole product.
Json insightProduct()
{
    return loadModelJson("products_page.json")["products"][0];
}

// A full reply in which the figures of the period and of the compared period are built by one
// loop.
Json invoiceInsights()
{
    Json json = Json::object();
    for (const char *suffix : {"", "Compare"}) {
        // The suffix gives each figure its two keys: "sales" on the first pass, "salesCompare" on
        // the second.
        const std::string s(suffix);
        json["salesCount" + s] = 3;
        // Amounts mix text and numbers, "150.5" here and 10 on the next line, because the reader
        // takes both; the counts stay integers, the only form they may have.
        json["sales" + s] = "150.5";
        json["salesReturn" + s] = 10;
        json["netSales" + s] = 140.5;
        json["purchaseCount" + s] = 1;
        json["purchase" + s] = 80;
        json["purchaseReturn" + s] = "0";
        json["netPurchase" + s] = 80;
    }
    // Set outside the loop because these names do not follow the suffix pattern: it is
    // compareFrom, not fromCompare.
    json["from"] = 1;
    json["to"] = 2;
    json["compareFrom"] = 3;
    json["compareTo"] = 4;
    // The one entry carries its count as text, which a payment method's count allows, unlike
    // salesCount above.
    json["paymentMethods"] = Json::array({{{"_id", "Cash"}, {"count", "5"}, {"total", "12.5"}}});
    json["paymentMethodsCompare"] = Json::array();
    return json;
}

// One reading rule tried on one input.
struct RuleCase
{
    const char *what;
    // May hold expectations of its own about the values read; they are reported under the case's
    // trace.
    std::function<void()> read;
    const char *failsOn; // nullptr: reads
};

// A case passes when the read fails on exactly the key it names, or does not fail if it names
// none. Valid cases stand beside refused ones so that a reader that has become too strict shows up
// as well as one that has become too loose.
TEST(InsightRecordsTest, EachRuleAcceptsAndRefusesWhatItSays)
{
    const RuleCase cases[] = {
        // integer: 2 is one, 2.0 and "2" are not.
        {"integer 2", [] { StaffQuickInsightsModel::fromJson(staffQuick()); }, nullptr},
        {"integer 2.0", [] { StaffQuickInsightsModel::fromJson(with(staffQuick(), "totalSales", 2.0)); }, "totalSales"},
        {"integer as text", [] { StaffQuickInsightsModel::fromJson(with(staffQuick(), "totalSales", "2")); },
         "totalSales"},
        {"missing totalServices", [] { StaffQuickInsightsModel::fromJson(without(staffQuick(), "totalServices")); },
         "totalServices"},
        // integer text: 5 and "5" read, 5.0, "5.5" and null do not.
        {"integer text \"5\"",
         [] {
             EXPECT_EQ(Payment::fromJson({{"_id", "Cash"}, {"count", "5"}, {"total", 1}}).count, 5);
         },
         nullptr},
        {"integer text 5",
         [] {
             // Number and text forms are mixed in one record: 5 and "12" both read as integers.
             EXPECT_EQ(StoreInsightsModel::fromJson(
                           {{"categories", 5}, {"products", "12"}, {"staffs", 0}, {"suppliers", 1}, {"customers", 2}})
                           .products,
                       12);
         },
         nullptr},
        {"integer text 5.0",
         [] {
             // 5.0 is a whole value but a real in JSON, and the rule goes by the JSON kind, so it
             // is refused while 5 and "5" read.
             Payment::fromJson({{"_id", "Cash"}, {"count", 5.0}, {"total", 1}});
         },
         "count"},
        {"integer text \"5.5\"",
         [] {
             Payment::fromJson({{"_id", "Cash"}, {"count", "5.5"}, {"total", 1}});
         },
         "count"},
        {"jobCount null",
         [] {
             Json job = Json::object();
             for (const char *key :
                  {"salesTransactions", "salesReturnTransactions", "jobCount", "jobOnHoldCount", "jobInProgressCount",
                   "jobPendingCount", "jobOverDueCount", "jobCompletedCount", "jobCancelledCount"})
                 job[key] = "4";
             // The other eight counts hold a valid "4", so the null is the only thing the reader
             // can refuse.
             job["jobCount"] = nullptr;
             JobInsightsInStoreModel::fromJson(job);
         },
         "jobCount"},
        // optional number: absent is none, "10" is refused, the kind is kept.
        {"optional number \"10\"",
         [] {
             // Stricter than the integer text above: here a text is refused even when it holds a
             // number.
             CashInsightsModel::fromJson({{"totalCashIn", "10"}});
         },
         "totalCashIn"},
        {"optional number kinds",
         [] {
             const CashInsightsModel cash = CashInsightsModel::fromJson({{"totalCashIn", 10}, {"totalCashOut", 2.5}});
             EXPECT_EQ(cash.totalCashIn, Number(qint64(10)));
             // The kind is kept as well as the value: 10 stays an integer and 2.5 a real, while
             // the absent lastCashOut is none, not 0.
             EXPECT_TRUE(cash.totalCashIn->isInteger());
             EXPECT_FALSE(cash.totalCashOut->isInteger());
             EXPECT_FALSE(cash.lastCashOut.has_value());
         },
         nullptr},
        {"empty cash reply",
         [] {
             // Nothing is required in this reply. Absent lists read as empty, an absent amount as
             // none.
             const CashInsightsModel cash = CashInsightsModel::fromJson(Json::object());
             EXPECT_TRUE(cash.netPaymentMethodInfo.isEmpty());
             EXPECT_TRUE(cash.currentAdvanceCollectedByJobInStore.isEmpty());
             EXPECT_FALSE(cash.cashInTill.has_value());
         },
         nullptr},
        {"advances not a list",
         [] {
             // The list may be absent, as the case above shows, but when the key is there its
             // value must be a list.
             CashInsightsModel::fromJson({{"currentAdvanceCollectedByJobInStore", 3}});
         },
         "currentAdvanceCollectedByJobInStore"},
        // lenient amounts: text, number, absent and nonsense.
        {"lenient amounts",
         [] {
             const CustomerNetRevenueInsightsModel m =
                 CustomerNetRevenueInsightsModel::fromJson({{"sales", "12.50"}, {"netRevenue", 7}, {"purchase", "x"}});
             // "12.50" gives 12.5 and 7 gives 7.0, while the text "x" and the absent netPurchase
             // both give 0. Nothing here fails, so a caller cannot tell a bad amount from a real
             // zero.
             EXPECT_DOUBLE_EQ(m.sales, 12.5);
             EXPECT_DOUBLE_EQ(m.netRevenue, 7.0);
             EXPECT_DOUBLE_EQ(m.purchase, 0);
             EXPECT_DOUBLE_EQ(m.netPurchase, 0);
         },
         nullptr},
        // DateId: only the year is required; parts must be whole JSON numbers.
        {"DateId year and month",
         [] {
             const DateId id = DateId::fromJson({{"year", 2024}, {"month", 3}});
             EXPECT_EQ(id.month, 3);
             // Tests whether the parts are present: those not in the input stay unset instead of
             // becoming 0, which would be a valid hour.
             EXPECT_FALSE(id.hour || id.week || id.day);
         },
         nullptr},
        {"DateId without year",
         [] {
             DateId::fromJson({{"month", 3}});
         },
         "year"},
        {"DateId hour 3.0",
         [] {
             DateId::fromJson({{"year", 2024}, {"hour", 3.0}});
         },
         "hour"},
        // The invoice figures: amounts as number or numeric text, counts and bounds integers.
        {"invoice figures",
         [] {
             // The fixture gives sales as the text "150.5", so this read also covers the text form
             // of an amount.
             const InvoiceInsightsModel m = InvoiceInsightsModel::fromJson(invoiceInsights());
             EXPECT_DOUBLE_EQ(m.sales, 150.5);
             EXPECT_EQ(m.paymentMethods.size(), 1);
         },
         nullptr},
        {"invoice count 3.0", [] { InvoiceInsightsModel::fromJson(with(invoiceInsights(), "salesCount", 3.0)); },
         "salesCount"},
        {"invoice amount not numeric", [] { InvoiceInsightsModel::fromJson(with(invoiceInsights(), "sales", "x")); },
         "sales"},
        // Most sold products: 7.8 is cut to 7, as a number or a text; nonsense is 0.
        {"quantitySold cut",
         [] {
             // Cut, not rounded: rounding would turn 7.8 into 8. The number and the text must take
             // the same path to 7.
             for (const Json &sold : {Json(7.8), Json("7.8")})
                 EXPECT_EQ(MostSoldProductsModel::fromJson(
                               {{"_id", "m"}, {"quantitySold", sold}, {"product", insightProduct()}})
                               .quantitySold,
                           7);
             // A text that is no number gives 0 instead of failing the whole entry.
             EXPECT_EQ(MostSoldProductsModel::fromJson(
                           {{"_id", "m"}, {"quantitySold", "many"}, {"product", insightProduct()}})
                           .quantitySold,
                       0);
         },
         nullptr},
        {"category entry without category",
         [] {
             TopSellingCategories::fromJson({{"_id", "c"}, {"netSales", 3}});
         },
         "category"},
        // A staff transaction count must be an integer.
        {"staff transactions count as text",
         [] {
             Json entry = Json::object();
             entry["_id"] = "s";
             for (const char *key :
                  {"salesTransactions", "salesReturnTransactions", "purchaseTransactions", "purchaseReturnTransactions",
                   "buyBackTransactions", "saleBackTransactions", "totalTransactions"})
                 entry[key] = 1;
             entry["staff"] = loadModelJson("staff.json");
             // Read once while all seven counts are integers; the text put in next is the only
             // change between the two reads.
             MostStaffSalesInvoicesModel::fromJson(entry);
             entry["salesTransactions"] = "1";
             MostStaffSalesInvoicesModel::fromJson(entry);
         },
         "salesTransactions"},
    };
    for (const RuleCase &c : cases) {
        SCOPED_TRACE(c.what);
        // failedKey gives "<no failure>" when nothing fails, so both outcomes go through one
        // comparison, and a failure on the wrong key counts as an error too.
        EXPECT_EQ(failedKey(c.read), c.failsOn ? QString::fromLatin1(c.failsOn) : QStringLiteral("<no failure>"));
    }
}

TEST(InsightRecordsTest, AStoreInsightsReplyNeedsEveryListAndItsFrequency)
{
    // The smallest reply that reads. Five of the lists are empty, which shows that a list must be
    // present but need not hold anything; servicesTotalPrice is left out and must read as 0.
    Json reply = {{"frequency", "hourly"},
                  {"salesTotalPrice", "12.5"},
                  {"recentSales", Json::array()},
                  {"recentSalesReturn", Json::array()},
                  {"mostStaffSalesInvoices", Json::array()},
                  {"mostSoldProducts", Json::array()},
                  {"topSellingCategories", Json::array()},
                  {"salesInvoiceDataForBarChart",
                   Json::array({{{"_id", {{"hour", 13}, {"year", 2025}}}, {"totalPrice", "9.5"}, {"count", 2}}})}};
    const StoreDailyInsightModel read = StoreDailyInsightModel::fromJson(reply);
    EXPECT_DOUBLE_EQ(read.salesTotalPrice, 12.5);
    EXPECT_DOUBLE_EQ(read.servicesTotalPrice, 0);
    ASSERT_EQ(read.salesInvoiceDataForBarChart.size(), 1);
    // The bar's _id is an object read as a DateId, so the hour is reached through the nested
    // record.
    EXPECT_EQ(read.salesInvoiceDataForBarChart.first().id.hour, 13);
    for (const char *list : {"recentSales", "recentSalesReturn", "mostStaffSalesInvoices", "mostSoldProducts",
                             "topSellingCategories", "salesInvoiceDataForBarChart"}) {
        SCOPED_TRACE(list);
        // One list is removed at a time from a reply that is otherwise valid, so the failing key
        // can only be that list.
        EXPECT_EQ(failedKey([&] { return StoreDailyInsightModel::fromJson(without(reply, list)); }), list);
    }
    EXPECT_EQ(failedKey([&] { return StoreDailyInsightModel::fromJson(without(reply, "frequency")); }), "frequency");
}

// Key order is part of each writer's output, so it is pinned here apart from the values. A new
// field in one of these records needs its key added to the matching list, at the place where the
// writer puts it.
TEST(InsightRecordsTest, WritersKeepTheirKeyOrder)
{
    Json quick = staffQuick();
    EXPECT_EQ(insightKeys(StaffQuickInsightsModel::fromJson(quick).toJson()),
              Json::parse(R"(["totalSales","totalSalesReturns","totalPurchases","totalPurchaseReturns",
                  "totalBuyBacks","totalSaleBacks","totalPendingReserves","totalServices","lastTransaction"])"));
    // An absent transaction is written as null; its key is not dropped.
    EXPECT_TRUE(StaffQuickInsightsModel::fromJson(quick).toJson()["lastTransaction"].is_null());

    // The input starts with totalIn, yet _id is expected first: the order comes from the writer,
    // not from the document that was read.
    const Json method = NetPaymentMethodInfo::fromJson({{"totalIn", 3}, {"_id", "Cash"}, {"total", 2.5}}).toJson();
    EXPECT_EQ(insightKeys(method), Json::parse(R"(["_id","total","count","inCount","outCount","refundCount","totalIn",
                                              "totalOut","totalRefund"])"));
    // Written as held: 3 stays whole, 2.5 a real, absent ones null.
    EXPECT_TRUE(method["totalIn"].is_number_integer());
    EXPECT_TRUE(method["total"].is_number_float());
    EXPECT_TRUE(method["count"].is_null());

    const Json invoice = InvoiceInsightsModel::fromJson(invoiceInsights()).toJson();
    // The two payment method lists were in the input but are not in this list: they are read and
    // not written.
    EXPECT_EQ(insightKeys(invoice),
              Json::parse(R"(["salesCount","sales","salesReturn","netSales","purchaseCount","purchase",
                  "purchaseReturn","netPurchase","salesCountCompare","salesCompare","salesReturnCompare",
                  "netSalesCompare","purchaseCountCompare","purchaseCompare","purchaseReturnCompare",
                  "netPurchaseCompare","from","to","compareFrom","compareTo"])"));
    EXPECT_TRUE(invoice["salesCount"].is_number_integer());
    // salesReturn came in as the integer 10 and goes out as a real, since amounts are held as
    // reals and counts as integers.
    EXPECT_TRUE(invoice["salesReturn"].is_number_float());

    // All five parts are written though only year and day were given, and in the writer's order.
    EXPECT_EQ(insightKeys(DateId::fromJson({{"year", 2024}, {"day", 5}}).toJson()),
              Json::parse(R"(["hour","week","day","month","year"])"));
    EXPECT_EQ(DateId::fromJson({{"year", 2024}, {"day", 5}}).toJson()["hour"], nullptr);

    // The four totals are missing from the input but their keys are still written.
    Json entry = {{"_id", {{"year", 2024}}}, {"count", 2}};
    EXPECT_EQ(insightKeys(SalesVsExpenseEntry::fromJson(entry).toJson()),
              Json::parse(R"(["_id","count","totalSales","totalSalesReturn","totalIncome","totalExpense"])"));
    EXPECT_EQ(insightKeys(StoreInsightsModel::fromJson(
                              {{"categories", 1}, {"products", 2}, {"staffs", 3}, {"suppliers", 4}, {"customers", 5}})
                              .toJson()),
              Json::parse(R"(["categories","products","staffs","suppliers","customers"])"));
    EXPECT_EQ(
        insightKeys(MostSoldProductsModel::fromJson({{"_id", "m"}, {"quantitySold", 2}, {"product", insightProduct()}})
                        .toJson()),
        Json::parse(R"(["_id","quantitySold","product"])"));
}

} // namespace
} // namespace pos::test
