/*
 * Checks the JSON reading and writing of stock reconciliation records: the reconciliation, its
 * items, scans and tasks, and the pages that list them. Each test takes a whole record from a
 * fixture, changes or removes keys, and compares the fields read, the keys written, or the path of
 * the key that made the read fail. The models differ in ways that matter to callers: the same
 * quantity can be optional in one and required in another, two spellings of one key are in use,
 * and some outputs cannot be read back.
 */
#include "model/json_read.h"
#include "model/reconciliation/reconciliation_item_model.h"
#include "model/reconciliation/reconciliation_model.h"
#include "model/reconciliation/reconciliation_scan_history_model.h"
#include "model/reconciliation/reconciliation_task_model.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

using namespace pos;
using namespace pos::test;
using json = Json;

namespace {

json reconciliation()
{
    return loadModelJson("reconciliation.json");
}

json item()
{
    return loadModelJson("reconciliation_item.json");
}

json scan()
{
    return loadModelJson("reconciliation_scan_history.json");
}

json task()
{
    return loadModelJson("reconciliation_task.json");
}

} // namespace

TEST(ReconciliationModel, WritesIdUnderIdAndNoClosingKeysSoTheOutputDoesNotReadBack)
{
    const ReconciliationModel r = ReconciliationModel::fromJson(reconciliation());
    EXPECT_EQ(r.id, "rec-1");
    EXPECT_EQ(r.reconciliationId, 12);
    EXPECT_EQ(r.completionNote, "All shelves counted");
    EXPECT_EQ(r.completedOn, 1710000500000);
    EXPECT_FALSE(r.cancelReason);

    const json written = r.toJson();
    EXPECT_EQ(written.begin().key(), "id");
    EXPECT_EQ(written["id"], "rec-1");
    for (const char *key : {"_id", "reconciliationId", "cancelReason", "cancelledBy", "cancelledOn", "completionNote",
                            "completedBy", "completedOn"})
        EXPECT_FALSE(written.contains(key)) << key;
    // The exact count also catches a key that is added to or lost from the output without being
    // named above.
    EXPECT_EQ(written.size(), 15u);
    // Neither _id nor reconciliationId is in the output. The first failure names _id, and once
    // that is supplied the read gets as far as reconciliationId.
    EXPECT_EQ(failedKey([&] { return ReconciliationModel::fromJson(written); }), "_id");
    EXPECT_EQ(failedKey([&] { return ReconciliationModel::fromJson(with(written, "_id", "rec-1")); }),
              "reconciliationId");

    for (const char *key : {"notes", "status", "serverId", "serverTimestamp", "createdBy", "reconciliationId"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(failedKey([&] { return ReconciliationModel::fromJson(without(reconciliation(), key)); }), key);
    }
    // Keys that are not kept are still checked.
    EXPECT_EQ(failedKey([] { return ReconciliationModel::fromJson(with(reconciliation(), "cancelledOn", "x")); }),
              "cancelledOn");
    EXPECT_EQ(failedKey([] { return ReconciliationModel::fromJson(with(reconciliation(), "completedBy", 3)); }),
              "completedBy");
}

TEST(ReconciliationItemModel, DefaultsAndKeySpellings)
{
    json input = item();
    // All of these may be missing at once: numbers become 0, the text becomes empty and logItem
    // false. markedAsLost is among them, so its absence must not fail the read either.
    for (const char *key : {"quantityInReserve", "lostStock", "found", "productStatus", "logItem", "markedAsLost"})
        input.erase(key);
    const ReconciliationItemModel i = ReconciliationItemModel::fromJson(input);
    EXPECT_EQ(i.quantityInReserve, 0);
    EXPECT_EQ(i.lostStock, 0);
    EXPECT_EQ(i.found, 0);
    EXPECT_EQ(i.productStatus, "");
    EXPECT_FALSE(i.logItem);
    EXPECT_EQ(ReconciliationItemModel::fromJson(with(item(), "productStatus", nullptr)).productStatus, "");

    // The line spells it "quantityTranferred"; the other spelling is not its key.
    EXPECT_EQ(ReconciliationItemModel::fromJson(item()).quantityTranferred, 4);
    // The other spelling causes no error, since the key has a default: the 7 is ignored and the
    // field silently reads 0.
    json respelt = without(item(), "quantityTranferred");
    respelt["quantityTransferred"] = 7;
    EXPECT_EQ(ReconciliationItemModel::fromJson(respelt).quantityTranferred, 0);
    const json written = ReconciliationItemModel::fromJson(item()).toJson();
    EXPECT_EQ(written["quantityTranferred"], 4);
    EXPECT_FALSE(written.contains("quantityTransferred"));

    EXPECT_FALSE(ReconciliationItemModel::fromJson(item()).serialNumber);
    for (const char *key : {"quantityInStock", "quantityScanned", "status", "enableSerialNumber", "sku", "updatedBy"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(failedKey([&] { return ReconciliationItemModel::fromJson(without(item(), key)); }), key);
    }
    // Having a default does not make the key lenient: a fraction is refused, not cut to 1.
    EXPECT_EQ(failedKey([] { return ReconciliationItemModel::fromJson(with(item(), "quantityInReserve", 1.5)); }),
              "quantityInReserve");
}

TEST(ReconciliationItemModel, ShownCountsAndLabelSku)
{
    struct Case
    {
        bool logItem;
        bool serialised;
        const char *status;
        int inStock, inReserve, scanned;
        // Found, lost and not found, in that order; empty when shownCounts has nothing to show.
        std::optional<ReconciliationItemModel::Counts> shown;
    };
    using Counts = ReconciliationItemModel::Counts;
    // Expected stock is inStock plus inReserve, here 3 + 1 = 4. With 5 scanned, 4 are found and
    // the 1 too many counts as not found; with 2 scanned, 2 are found and the 2 short are lost. A
    // log item shows its stored counts instead, while a serialised item or the status invalid
    // shows none.
    const std::vector<Case> cases = {
        {false, false, "not found", 3, 1, 5, Counts{4, 0, 1}},
        {false, false, "not found", 3, 1, 2, Counts{2, 2, 0}},
        {false, false, "lost", 3, 1, 4, Counts{4, 0, 0}},
        {false, false, "not found", 0, 0, 0, Counts{0, 0, 0}},
        // Its own counts (found 6, lost 7, not found 8 below).
        {true, false, "not found", 3, 1, 5, Counts{6, 7, 8}},
        {false, true, "not found", 3, 1, 5, std::nullopt},
        {false, false, "invalid", 3, 1, 5, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.status << " log " << c.logItem << " serial " << c.serialised << " scanned " << c.scanned);
        json input = item();
        input["logItem"] = c.logItem;
        input["enableSerialNumber"] = c.serialised;
        input["status"] = c.status;
        input["quantityInStock"] = c.inStock;
        input["quantityInReserve"] = c.inReserve;
        input["quantityScanned"] = c.scanned;
        // Set in every row, so the rows without logItem also prove that the stored counts are
        // ignored there.
        input["found"] = 6;
        input["lost"] = 7;
        input["notFound"] = 8;
        EXPECT_EQ(ReconciliationItemModel::fromJson(input).shownCounts(), c.shown);
    }
    EXPECT_EQ(ReconciliationItemModel::fromJson(item()).labelSku(), "SKU42");
    // A newSku on the item wins over the sku the label would otherwise show.
    EXPECT_EQ(ReconciliationItemModel::fromJson(with(item(), "newSku", "SKU57")).labelSku(), "SKU57");
}

TEST(ReconciliationScanHistoryModel, RequiresTheSerialNumberAndKeepsBothIds)
{
    const ReconciliationScanHistoryModel s = ReconciliationScanHistoryModel::fromJson(scan());
    EXPECT_EQ(s.serialNumber, "IMEI-A");
    EXPECT_EQ(s.quantityTranferred, 2);
    EXPECT_EQ(s.id, "scan-1");
    EXPECT_EQ(s.secondId, "scan-1");
    // Unlike the reconciliation itself, a scan reads back from its own output as an equal record.
    EXPECT_EQ(ReconciliationScanHistoryModel::fromJson(s.toJson()), s);
    EXPECT_EQ(ReconciliationScanHistoryModel::fromJson(without(scan(), "quantityInTransfer")).quantityInTransfer, 0);
    // quantityInReserve is required here, although an item without it reads as 0.
    for (const char *key : {"serialNumber", "quantityInReserve", "found", "alreadyScanned", "reconciliationId", "id"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(failedKey([&] { return ReconciliationScanHistoryModel::fromJson(without(scan(), key)); }), key);
    }
}

TEST(ReconciliationTaskModel, QuantitiesAsHeldAndTheStaffMemberRequired)
{
    const ReconciliationTaskModel t = ReconciliationTaskModel::fromJson(task());
    EXPECT_EQ(t.quantityScanned, Number(2.5));
    EXPECT_EQ(t.quantityTransferred, Number(4));
    EXPECT_EQ(t.staffData.name, "JANE DOE");
    const json written = t.toJson();
    // The text is compared because the JSON values 3 and 3.0 count as equal; dump shows whether a
    // quantity is whole or real, here 3 against 0.0.
    EXPECT_EQ(written["quantityScanned"].dump(), "2.5");
    EXPECT_EQ(written["quantityInStock"].dump(), "3");
    EXPECT_EQ(written["quantityInBuyback"].dump(), "0.0");
    EXPECT_EQ(written["quantityTransferred"], 4);
    EXPECT_FALSE(written.contains("quantityTranferred"));
    // fromJson requires staffData, as the cases below show, so a written task cannot be read back
    // by itself.
    EXPECT_FALSE(written.contains("staffData"));

    // The task spells it "quantityTransferred"; the line's spelling is not its key.
    json respelt = without(task(), "quantityTransferred");
    respelt["quantityTranferred"] = 9;
    EXPECT_EQ(ReconciliationTaskModel::fromJson(respelt).quantityTransferred, Number(0));
    EXPECT_EQ(ReconciliationTaskModel::fromJson(without(task(), "lostStockMoved")).lostStockMoved, Number(0));

    struct Case
    {
        json input;
        const char *failsOn;
    };
    // quantityBeforeAction takes integers, so 2.5 fails there although quantityScanned holds 2.5.
    // A staffData that is missing, null or a plain text is blamed as a whole; a record lacking
    // role gets the longer path staffData.role.
    const std::vector<Case> cases = {
        {with(task(), "quantityBeforeAction", 2.5), "quantityBeforeAction"},
        {without(task(), "quantityAfterAction"), "quantityAfterAction"},
        {with(task(), "lostStock", "1"), "lostStock"},
        {without(task(), "staffData"), "staffData"},
        {with(task(), "staffData", nullptr), "staffData"},
        {with(task(), "staffData", "staff-1"), "staffData"},
        {with(task(), "staffData", without(task()["staffData"], "role")), "staffData.role"},
        {without(task(), "productStatusAfterAction"), "productStatusAfterAction"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failsOn);
        EXPECT_EQ(failedKey([&] { return ReconciliationTaskModel::fromJson(c.input); }), c.failsOn);
    }
}

TEST(ReconciliationPages, ReadTheirListsSkippingNulls)
{
    const ReconciliationsModel stockTakes = ReconciliationsModel::fromJson(
        json{{"reconciliations", json::array({nullptr, reconciliation()})}, {"page", 1}});
    ASSERT_EQ(stockTakes.reconciliations.size(), 1);
    EXPECT_EQ(stockTakes.page, 1);
    // No page number is given here and the read still succeeds, whereas a page of products fails
    // without one.
    EXPECT_EQ(ReconciliationItemsModel::fromJson(json{{"reconciliationItems", json::array({item(), item()})}})
                  .reconciliationItems.size(),
              2);
    EXPECT_EQ(ReconciliationScanHistoriesModel::fromJson(json{{"reconciliationScanHistories", json::array({scan()})}})
                  .reconciliationScanHistories.size(),
              1);
    EXPECT_EQ(
        ReconciliationTasksModel::fromJson(json{{"reconciliationTasks", json::array({task()})}}).reconciliationTasks[0],
        ReconciliationTaskModel::fromJson(task()));
    // The first task is good, so the index shows that positions count from 0 and that one bad task
    // fails the whole page.
    EXPECT_EQ(failedKey([] {
                  return ReconciliationTasksModel::fromJson(
                      json{{"reconciliationTasks", json::array({task(), without(task(), "sku")})}});
              }),
              "reconciliationTasks[1].sku");
    // The list itself is required: without it the read fails, where a page of products would read
    // as empty.
    EXPECT_EQ(failedKey([] { return ReconciliationItemsModel::fromJson(json{{"page", 0}}); }), "reconciliationItems");
}
