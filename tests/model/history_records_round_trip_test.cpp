// The till, history, stock-take, transfer, ledger, timeline and insight records: what each writer gives is pinned
// by a golden file (keys, order, integer or real, nulls), and where the written form is meant to be read again it
// reads back to the same record.
//
// POS_UPDATE_GOLDENS=1 rewrites the golden files from the writers instead of comparing; review the diff.

#include "history_fixture.h"
#include "model/business_user_timeline.h"
#include "model/json_read.h"
#include "model/ledger_model.h"
#include "model/product_insight.h"
#include "model/reconciliation/reconciliation_item_model.h"
#include "model/reconciliation/reconciliation_model.h"
#include "model/reconciliation/reconciliation_scan_history_model.h"
#include "model/reconciliation/reconciliation_task_model.h"
#include "model/staff_sales_status_model.h"
#include "model/stock_transfer/stock_transfer_model.h"
#include "model/terminal_history.h"
#include "model/till_balance_info.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using namespace pos;
using namespace pos::test;
using json = Json;

namespace {

// What one record's trip through its reader and writer gave. The closures that fill it assert
// nothing; the loop in the test does all the checking.
struct Written
{
    json first;
    // The second write, of the record read back from the first; none where the written form is not read again.
    std::optional<json> second;
    // Stays true for records that are only written, so the loop can check it for every row.
    bool equal = true;
};

// One row of the table. The closures hide the record type, so records of unrelated types can share
// one list, and an input is built only when its row runs.
struct Family
{
    std::string golden;
    std::function<json()> input;
    std::function<Written(const json &)> roundTrip;
};

// `unwritten` clears, in the first read, the fields its writer never writes.
template<typename R>
std::function<Written(const json &)> readsBack(std::function<void(R &)> unwritten = {})
{
    // Captured by value, because the returned function is stored in the table and called after
    // this call has ended.
    return [unwritten](const json &input) {
        R first = R::fromJson(input);
        // Taken before `unwritten` clears anything, so the golden file sees the full output and
        // only the record comparison below is relaxed.
        const json written = first.toJson();
        const R second = R::fromJson(written);
        if (unwritten)
            unwritten(first);
        return Written{written, second.toJson(), first == second};
    };
}

// Leaves `second` empty, so the loop skips the read-back comparison and the golden file alone
// judges the record.
template<typename R>
std::function<Written(const json &)> writtenOnly()
{
    return [](const json &input) { return Written{R::fromJson(input).toJson(), std::nullopt, true}; };
}

// Adds the staff and store documents to the transfer. The staff one is required: its row in the
// table reaches through createdStaff without checking that it is there.
json transferWithParties()
{
    json t = loadModelJson("stock_transfer.json");
    t["createdStaff"] = loadModelJson("staff.json");
    t["fromStore"] = loadModelJson("store.json");
    return t;
}

// Fills the terminal and staff parts, which the history reads but does not write; its row resets
// them before comparing.
json populatedHistory()
{
    json h = loadModelJson("terminal_history.json");
    h["terminalData"] = loadModelJson("terminal.json");
    h["staffData"] = loadModelJson("staff.json");
    return h;
}

} // namespace

TEST(HistoryRecordsRoundTrip, WritersMatchTheirGoldenFilesAndReadBack)
{
    const std::vector<Family> families = {
        {"till_count.golden.json", [] { return loadModelJson("terminal_history.json")["startingBalanceInfo"]; },
         readsBack<StartingBalanceInfoModel>()},
        {"terminal_history.golden.json", populatedHistory, readsBack<TerminalHistory>([](TerminalHistory &h) {
             // These are the values a history has when the keys are missing: 0 for the amount,
             // none for the optional parts.
             h.closingBalance = 0;
             h.terminalData.reset();
             h.staffData.reset();
             h.notes.reset();
         })},
        {"staff_sales_status.golden.json",
         [] {
             // The price is given as text and the count as a number, so both input forms pass
             // through the reader.
             return json{{"_id", "staff-1"}, {"totalPrice", "99.5"}, {"count", 4}};
         },
         readsBack<StaffSalesStatusModel>()},
        {"reconciliation.golden.json", [] { return loadModelJson("reconciliation.json"); },
         writtenOnly<ReconciliationModel>()},
        {"reconciliation_item.golden.json", [] { return loadModelJson("reconciliation_item.json"); },
         readsBack<ReconciliationItemModel>()},
        {"reconciliation_scan_history.golden.json", [] { return loadModelJson("reconciliation_scan_history.json"); },
         readsBack<ReconciliationScanHistoryModel>()},
        // The member is read, never written, so the written task does not read back.
        {"reconciliation_task.golden.json", [] { return loadModelJson("reconciliation_task.json"); },
         writtenOnly<ReconciliationTaskModel>()},
        {"stock_transfer.golden.json", transferWithParties, readsBack<StockTransferModel>([](StockTransferModel &t) {
             // The first two belong to the nested staff record, whose written form leaves them
             // out; the third is the transfer's own and goes back to a default Number.
             t.createdStaff->password.clear();
             t.createdStaff->lastSeenOn.reset();
             t.totalCostPrice = Number();
         })},
        {"ledger.golden.json", [] { return with(loadModelJson("ledger.json"), "invoiceData", smallInvoice()); },
         readsBack<LedgerModel>([](LedgerModel &l) { l.invoiceData.reset(); })},
        {"business_user_timeline.golden.json", [] { return loadModelJson("business_user_timeline.json"); },
         readsBack<BusinessUserTimeline>()},
        {"product_trends.golden.json",
         [] {
             // One count is a number, one a text and one null; the golden file pins what each
             // becomes when written.
             return json{{"_id", "trend-1"},
                         {"salesTransactions", 3},
                         {"totalQuantitySold", "5"},
                         {"totalQuantityReturned", nullptr},
                         {"product", loadModelJson("products_page.json")["products"][0]}};
         },
         readsBack<ProductTrendsModel>()},
        {"product_quick_insight.golden.json",
         [] {
             return with(loadModelJson("product_quick_insight.json"), "last100Purchases",
                         json::array({smallLine("sl-1")}));
         },
         readsBack<ProductQuickInsightModel>()},
        {"product_average_days_to_sell.golden.json",
         [] {
             return json{{"averageNoOfDaysNeedForSales", 6.5},
                         {"oldestBatchInStock", loadModelJson("product_batch.json")}};
         },
         readsBack<ProductAverageDaysToSellModel>()},
    };
    const bool update = qEnvironmentVariableIsSet("POS_UPDATE_GOLDENS");
    for (const Family &family : families) {
        SCOPED_TRACE(family.golden);
        const Written w = family.roundTrip(family.input());
        // Both round-trip checks come before the update branch, so a run that rewrites the golden
        // files still reports a record that does not read back.
        EXPECT_TRUE(w.equal);
        if (w.second) {
            // Compared as text because JSON values 3 and 3.0 count as equal, while their dumps
            // differ; a changed number kind would otherwise pass.
            EXPECT_EQ(w.second->dump(), w.first.dump());
        }
        if (update) {
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before the next row runs.
            std::ofstream(modelDataPath(family.golden)) << w.first.dump(2) << '\n';
            continue;
        }
        // The golden file is parsed and dumped again, so its own spacing and final newline do not
        // matter.
        EXPECT_EQ(w.first.dump(2), loadModelJson(family.golden).dump(2));
    }
}
