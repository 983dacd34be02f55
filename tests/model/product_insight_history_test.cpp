/*
 * Checks the product sales trend, quick insight, days-to-sell, batch update log and batch history
 * models against JSON input. Helper functions build one valid input for each larger shape, partly
 * from fixture files, and the tests vary one key at a time. The models differ in how they treat
 * imperfect data: some counts and prices turn bad values into zero, others refuse them, and some
 * lists may be missing while others may not. Reads that must fail are run through failedKey, whose
 * path leads from the outer record to the key or element at fault. Several models are also written
 * and read again to show that nothing is lost.
 */
#include "history_fixture.h"
#include "model/json_read.h"
#include "model/product_batch_history.h"
#include "model/product_insight.h"

#include <gtest/gtest.h>

using namespace pos;
using namespace pos::test;
using json = Json;

namespace {

// The first product of the page fixture, copied out so that trends and transfer lines can embed
// it.
json historyProduct()
{
    return loadModelJson("products_page.json")["products"][0];
}

// The three counts are a whole number, a numeric text and a real number, forms that the lenient
// reader has to accept alike.
json trend()
{
    return json{{"_id", "trend-1"},
                {"salesTransactions", 3},
                {"totalQuantitySold", "5"},
                {"totalQuantityReturned", 1.0},
                {"product", historyProduct()}};
}

json quickInsight()
{
    return loadModelJson("product_quick_insight.json");
}

// Prices come as text and as a number to exercise both forms. The lost-reserve figures and most
// serial lists are left out, so that their defaults can be checked, and the staff record is
// embedded without its password, which must not stop it from being read.
json updateLog()
{
    return json{{"quantityBeforeAction", 3},
                {"quantityAffectedDuringAction", 1},
                {"quantityAfterAction", 4},
                {"priceBeforeAction", "279.5"},
                {"priceAfterAction", 259},
                {"action", "mark as found"},
                {"createdOn", 1712000000000},
                {"serialNumberLostBeforeAction", {"IMEI-D"}},
                {"lostStockBeforeAction", 1},
                {"lostStockAfterAction", 0.0},
                {"staffData", without(loadModelJson("staff.json"), "password")},
                {"_id", "log-1"},
                {"updatedOn", 1712000000000}};
}

// Replaces the nested records of the fixture with whole ones. Both stores are the same record, so
// a test cannot tell from their contents whether the two were swapped.
json transferLine()
{
    json l = loadModelJson("stock_transfer_item.json");
    l["fromProduct"] = historyProduct();
    l["fromProductBatch"] = loadModelJson("product_batch.json");
    l["fromInChargeStaff"] = loadModelJson("staff.json");
    l["fromStore"] = loadModelJson("store.json");
    l["toStore"] = loadModelJson("store.json");
    return l;
}

// Both return lists are left out on purpose to show that they default to empty. The received
// transfers are present but empty, because that key is required.
json insightHistory()
{
    return json{{"purchases", json::array({smallLine("pl-1")})},
                {"sales", json::array({smallLine("sl-1"), smallLine("sl-2")})},
                {"reconciliationTasks", json::array({loadModelJson("reconciliation_task.json")})},
                {"stockTransferItemsSend", json::array({transferLine()})},
                {"stockTransferItemsReceived", json::array()},
                {"productBatchUpdateLogs", json::array({updateLog()})}};
}

} // namespace

// Counts do not fail a read: text that is not a number, null and an absent key all become zero.
// The product does fail it when it is missing or is a bare id instead of an object.
TEST(ProductTrendsModel, CountsAreLenientAndTheProductRequired)
{
    struct Case
    {
        json value; // discarded: absent
        double reads;
    };
    for (const Case &c : std::vector<Case>{
             {"5", 5.0}, {7, 7.0}, {"lots", 0.0}, {nullptr, 0.0}, {json(json::value_t::discarded), 0.0}}) {
        SCOPED_TRACE(c.value.is_discarded() ? std::string("absent") : c.value.dump());
        const json input = c.value.is_discarded() ? without(trend(), "totalQuantitySold")
                                                  : with(trend(), "totalQuantitySold", c.value);
        EXPECT_EQ(ProductTrendsModel::fromJson(input).totalQuantitySold, c.reads);
    }
    const ProductTrendsModel t = ProductTrendsModel::fromJson(trend());
    // The temporary string lives until the comparison is done, so the pointer into it stays valid
    // for that long.
    EXPECT_EQ(t.product.id, historyProduct()["_id"].get<std::string>().c_str());
    // Counts are held as real numbers, so the 3 that came in goes out as 3.0. The dumped text is
    // compared because JSON treats 3 and 3.0 as equal.
    EXPECT_EQ(t.toJson()["salesTransactions"].dump(), "3.0");
    EXPECT_EQ(failedKey([] { return ProductTrendsModel::fromJson(without(trend(), "product")); }), "product");
    EXPECT_EQ(failedKey([] { return ProductTrendsModel::fromJson(with(trend(), "product", "prod-1")); }), "product");

    // Null elements are skipped, so three entries give two trends, but an element that is neither
    // null nor an object fails with its index.
    const ProductTrendsListModel list = ProductTrendsListModel::fromJson(json::array({trend(), nullptr, trend()}));
    EXPECT_EQ(list.productTrends.size(), 2);
    // The list arrives as a bare array with no key of its own; a wrong type at that level is
    // reported as "data".
    EXPECT_EQ(failedKey([] { return ProductTrendsListModel::fromJson(json::object()); }), "data");
    EXPECT_EQ(failedKey([] { return ProductTrendsListModel::fromJson(json::array({trend(), 5})); }), "data[1]");
}

// The four sales windows must be present and complete, while the oldest batch and the purchase
// list may be missing.
TEST(ProductQuickInsightModel, WindowsRequiredAndTheOldestBatchWrittenAsNull)
{
    const ProductQuickInsightModel q = ProductQuickInsightModel::fromJson(quickInsight());
    EXPECT_EQ(q.averageBuyingPrice, Number(180));
    EXPECT_EQ(q.lastBuyingPrice, Number(175.0));
    EXPECT_EQ(q.productBatchSalesAndPurchaseInfoFromThirtyDays.averageBuyingPrice, Number(178.25));
    const json written = q.toJson();
    // The key is written as null when there is no batch; the days-to-sell model below leaves it
    // out instead.
    EXPECT_TRUE(written["oldestBatchInStock"].is_null());
    for (const char *window :
         {"productBatchSalesAndPurchaseInfoFromLastSevenDays", "productBatchSalesAndPurchaseInfoFromThirtyDays",
          "productBatchSalesAndPurchaseInfoFromSixtyDays", "productBatchSalesAndPurchaseInfoFromNinetyDays"}) {
        SCOPED_TRACE(window);
        ASSERT_TRUE(written[window].is_object());
        // A fixed size catches a key that is dropped from a window or added to it.
        EXPECT_EQ(written[window].size(), 4u);
    }
    EXPECT_EQ(written["productBatchSalesAndPurchaseInfoFromNinetyDays"]["quantityBought"], 12);
    // The price keeps the form it was read in, so 175.0 does not shrink to 175.
    EXPECT_EQ(written["lastBuyingPrice"].dump(), "175.0");
    // The windows keep "quantityBought", which their reader requires: what is written reads back the same.
    EXPECT_EQ(ProductQuickInsightModel::fromJson(written), q);

    // Adds what the plain fixture leaves unset: a purchase line and an oldest batch, so that the
    // present case is covered too.
    json withLines = quickInsight();
    withLines["last100Purchases"] = json::array({smallLine("sl-1")});
    withLines["oldestBatchInStock"] = loadModelJson("product_batch.json");
    const ProductQuickInsightModel full = ProductQuickInsightModel::fromJson(withLines);
    ASSERT_EQ(full.last100Purchases.size(), 1);
    ASSERT_TRUE(full.oldestBatchInStock);
    EXPECT_TRUE(full.toJson()["oldestBatchInStock"].is_object());
    // Null stands for an empty purchase list here; the batch history model refuses null for its
    // lists.
    EXPECT_TRUE(ProductQuickInsightModel::fromJson(with(quickInsight(), "last100Purchases", nullptr))
                    .last100Purchases.isEmpty());

    struct Case
    {
        json input;
        const char *failsOn;
    };
    // A window that is present but incomplete is reported by the key inside it. Prices must be
    // JSON numbers, so "180" fails, unlike the trend counts, which accept text.
    const std::vector<Case> cases = {
        {without(quickInsight(), "productBatchSalesAndPurchaseInfoFromSixtyDays"),
         "productBatchSalesAndPurchaseInfoFromSixtyDays"},
        {with(quickInsight(), "productBatchSalesAndPurchaseInfoFromLastSevenDays", json{{"quantitySold", 1}}),
         "productBatchSalesAndPurchaseInfoFromLastSevenDays.quantityBought"},
        {without(quickInsight(), "lastSellingPrice"), "lastSellingPrice"},
        {with(quickInsight(), "averageBuyingPrice", "180"), "averageBuyingPrice"},
        {with(quickInsight(), "last100Purchases", json::array({"sl-1"})), "last100Purchases[0]"},
        {with(quickInsight(), "productStockInfo", json::array()), "productStockInfo"},
        {with(quickInsight(), "oldestBatchInStock", "batch-1"), "oldestBatchInStock"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failsOn);
        EXPECT_EQ(failedKey([&] { return ProductQuickInsightModel::fromJson(c.input); }), c.failsOn);
    }
}

// Both keys are optional on reading, but they are written differently: an unknown average goes out
// as null, while a missing batch gives no key at all.
TEST(ProductAverageDaysToSellModel, LeavesOutAMissingOldestBatch)
{
    const ProductAverageDaysToSellModel none = ProductAverageDaysToSellModel::fromJson(json::object());
    EXPECT_FALSE(none.averageNoOfDaysNeedForSales);
    // The exact text proves that oldestBatchInStock is left out and not written as null.
    EXPECT_EQ(none.toJson().dump(), R"({"averageNoOfDaysNeedForSales":null})");
    const ProductAverageDaysToSellModel d = ProductAverageDaysToSellModel::fromJson(
        json{{"averageNoOfDaysNeedForSales", 12}, {"oldestBatchInStock", loadModelJson("product_batch.json")}});
    EXPECT_EQ(d.averageNoOfDaysNeedForSales, Number(12));
    EXPECT_EQ(d.toJson().size(), 2u);
    // With both keys present the model must come back equal, nested batch included.
    EXPECT_EQ(ProductAverageDaysToSellModel::fromJson(d.toJson()), d);
    // The average may be missing, but if it is sent it has to be a number; "12" as text is not
    // converted.
    EXPECT_EQ(failedKey([] {
                  return ProductAverageDaysToSellModel::fromJson(json{{"averageNoOfDaysNeedForSales", "12"}});
              }),
              "averageNoOfDaysNeedForSales");
}

// A log mixes two policies. Prices are lenient, taking numeric text and turning "n/a" into zero;
// quantities and stock counts are strict about their type.
TEST(ProductBatchUpdateLogModel, DefaultsAndRequiredQuantities)
{
    const ProductBatchUpdateLogModel l = ProductBatchUpdateLogModel::fromJson(updateLog());
    EXPECT_EQ(l.priceBeforeAction, 279.5);
    EXPECT_EQ(l.priceAfterAction, 259.0);
    EXPECT_EQ(l.lostStockBeforeAction, Number(1));
    // The count was sent as 0.0 and is held as a Number, next to one sent as a whole 1 and one
    // that was not sent and reads as zero.
    EXPECT_EQ(l.lostStockAfterAction, Number(0.0));
    EXPECT_EQ(l.lostReserveBeforeAction, Number(0));
    EXPECT_EQ(l.serialNumberLostBeforeAction, QStringList{QStringLiteral("IMEI-D")});
    EXPECT_TRUE(l.serialNumberLostBuyBackAfterAction.isEmpty());
    EXPECT_TRUE(l.serialNumbersAffected.isEmpty());
    // Null and an absent key both give an empty list; a single text in place of the list fails, as
    // the table below shows.
    EXPECT_TRUE(ProductBatchUpdateLogModel::fromJson(with(updateLog(), "serialNumbersAffected", nullptr))
                    .serialNumbersAffected.isEmpty());
    ASSERT_TRUE(l.staffData);
    EXPECT_EQ(ProductBatchUpdateLogModel::fromJson(with(updateLog(), "priceAfterAction", "n/a")).priceAfterAction, 0.0);

    struct Case
    {
        json input;
        const char *failsOn;
    };
    // The quantities are required whole numbers, so 2.5 is refused. The lost count may be absent
    // but not text, so "1" fails, and the deleted flag may be absent but must be a boolean when
    // sent.
    const std::vector<Case> cases = {
        {without(updateLog(), "quantityBeforeAction"), "quantityBeforeAction"},
        {without(updateLog(), "quantityAffectedDuringAction"), "quantityAffectedDuringAction"},
        {with(updateLog(), "quantityAfterAction", 2.5), "quantityAfterAction"},
        {without(updateLog(), "createdOn"), "createdOn"},
        {with(updateLog(), "serialNumbersAffected", "IMEI-A"), "serialNumbersAffected"},
        {with(updateLog(), "lostStockBeforeAction", "1"), "lostStockBeforeAction"},
        {with(updateLog(), "staffData", "staff-1"), "staffData"},
        {with(updateLog(), "_id", 5), "_id"},
        {with(updateLog(), "updatedOn", "now"), "updatedOn"},
        {with(updateLog(), "deleted", "no"), "deleted"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failsOn);
        EXPECT_EQ(failedKey([&] { return ProductBatchUpdateLogModel::fromJson(c.input); }), c.failsOn);
    }
}

// The history of a batch is a set of parallel lists. Purchase and sale returns may be absent and
// then read as empty, but the two transfer lists must be there even when they hold nothing.
TEST(ProductBatchTimeLineHistoryModel, MissingListsAreEmptyExceptTheTransferLists)
{
    const ProductBatchTimeLineHistoryModel h = ProductBatchTimeLineHistoryModel::fromJson(insightHistory());
    EXPECT_EQ(h.purchases.size(), 1);
    EXPECT_TRUE(h.purchaseReturns.isEmpty());
    EXPECT_EQ(h.sales.size(), 2);
    EXPECT_TRUE(h.salesReturns.isEmpty());
    EXPECT_EQ(h.reconciliationTasks.size(), 1);
    // Stops here if the list is empty, since the next check reads its first element.
    ASSERT_EQ(h.stockTransferItemsSend.size(), 1);
    EXPECT_EQ(h.stockTransferItemsSend[0].fromSku, "SKU42SN1");
    EXPECT_TRUE(h.stockTransferItemsReceived.isEmpty());
    ASSERT_EQ(h.productBatchUpdateLogs.size(), 1);
    EXPECT_EQ(h.productBatchUpdateLogs[0].action, "mark as found");

    struct Case
    {
        json input;
        const char *failsOn;
    };
    // Null is refused for these lists even where an absent key is accepted. Null elements are not
    // skipped either, unlike in the trend list: the second sale fails as "sales[1]". For a faulty
    // element the path adds the key inside it, as in "stockTransferItemsSend[0].toStore".
    const std::vector<Case> cases = {
        {without(insightHistory(), "stockTransferItemsSend"), "stockTransferItemsSend"},
        {with(insightHistory(), "stockTransferItemsReceived", nullptr), "stockTransferItemsReceived"},
        {with(insightHistory(), "purchases", nullptr), "purchases"},
        {with(insightHistory(), "productBatchUpdateLogs", nullptr), "productBatchUpdateLogs"},
        {with(insightHistory(), "sales", json::array({smallLine("sl-1"), nullptr})), "sales[1]"},
        {with(insightHistory(), "sales", json::array({without(smallLine("sl-1"), "name")})), "sales[0].name"},
        {with(insightHistory(), "reconciliationTasks",
              json::array({without(loadModelJson("reconciliation_task.json"), "staffData")})),
         "reconciliationTasks[0].staffData"},
        {with(insightHistory(), "stockTransferItemsSend", json::array({without(transferLine(), "toStore")})),
         "stockTransferItemsSend[0].toStore"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failsOn);
        EXPECT_EQ(failedKey([&] { return ProductBatchTimeLineHistoryModel::fromJson(c.input); }), c.failsOn);
    }
}
