// One fixture per record family: what its writer gives is pinned by a golden file (keys, order, integer or real,
// nulls), and what it writes reads back to the same record.
//
// POS_UPDATE_GOLDENS=1 rewrites the golden files from the writers instead of comparing; review the diff.

#include "model/buyback_purchase_cancel_item.h"
#include "model/customer.h"
#include "model/fee_or_discount.h"
#include "model/invoice_return.h"
#include "model/job_model.h"
#include "model/json_read.h"
#include "model/staff.h"
#include "model/supplier.h"
#include "model/terminal.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using namespace pos;
using namespace pos::test;
using json = Json;

namespace {

struct RecordFamily
{
    std::string fixture;
    // Reads the fixture, writes it, reads the written JSON again and writes that; returns both writes, and whether
    // the two reads gave equal records.
    std::function<std::tuple<json, json, bool>(const json &)> roundTrip;
};

// `unwritten` clears, in the first read, the fields its writer never writes.
template<typename R>
std::function<std::tuple<json, json, bool>(const json &)> roundTripOf(std::function<void(R &)> unwritten = {})
{
    return [unwritten](const json &input) {
        R first = R::fromJson(input);
        const json written = first.toJson();
        const R second = R::fromJson(written);
        if (unwritten)
            unwritten(first);
        return std::tuple<json, json, bool>(written, second.toJson(), first == second);
    };
}

std::string goldenName(const std::string &fixture)
{
    return fixture.substr(0, fixture.size() - 5) + ".golden.json";
}

} // namespace

TEST(RecordRoundTrip, WritersMatchTheirGoldenFilesAndReadBack)
{
    const std::vector<RecordFamily> families = {
        {"terminal.json", roundTripOf<TerminalModel>([](TerminalModel &t) {
             t.startTime.reset();
             t.closeTime.reset();
         })},
        {"terminals_page.json", roundTripOf<TerminalsModel>()},
        {"staff.json", roundTripOf<StaffModel>([](StaffModel &s) { s.lastSeenOn.reset(); })},
        {"customer.json", roundTripOf<CustomerModel>()},
        {"supplier.json", roundTripOf<SupplierModel>()},
        {"job.json", roundTripOf<JobModel>([](JobModel &j) { j.customerData.reset(); })},
        {"fee_or_discount.json", roundTripOf<FeeOrDiscountModel>()},
        {"invoice_return.json", roundTripOf<InvoiceReturnModel>()},
        {"buyback_purchase_cancel_item.json", roundTripOf<BuybackPurchaseCancelItemModel>()},
    };
    const bool update = qEnvironmentVariableIsSet("POS_UPDATE_GOLDENS");
    for (const RecordFamily &family : families) {
        SCOPED_TRACE(family.fixture);
        const auto [written, rewritten, equal] = family.roundTrip(loadModelJson(family.fixture));
        EXPECT_TRUE(equal);
        EXPECT_EQ(rewritten.dump(), written.dump());

        const std::string golden = goldenName(family.fixture);
        if (update) {
            std::ofstream(modelDataPath(golden)) << written.dump(2) << '\n';
            continue;
        }
        EXPECT_EQ(written.dump(2), loadModelJson(golden).dump(2));
    }
}
