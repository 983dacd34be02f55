/*
 * Checks how invoices, pages of invoices and returns shown as invoices are read from JSON and
 * written back. The tests start from a fixture document, alter it with with, without or
 * withOrWithout, and pass it to fromJson. A refused document is judged by the key path that
 * failedKey gives back, so the wording of those paths and the order in which keys are read are
 * both pinned here. Accepted documents are checked field by field, then through toJson and a
 * second read. That round trip loses some fields, so the first record is trimmed before the two
 * are compared.
 */
#include "invoice_fixture.h"
#include "model/invoice.h"
#include "model/invoice_return.h"
#include "model/json_read.h"

#include <gtest/gtest.h>

using namespace pos;
using namespace pos::test;
using json = Json;

namespace {

} // namespace

TEST(InvoiceModel, ReadsTheHeaderFixture)
{
    const InvoiceModel i = InvoiceModel::fromJson(invoiceJson());
    EXPECT_EQ(i.id, "inv-1");
    EXPECT_EQ(i.type, "BuyBackSales");
    EXPECT_FALSE(i.channel);
    EXPECT_EQ(i.totalPaid, 25.5);
    EXPECT_EQ(i.totalBalance, -4.5);
    EXPECT_EQ(i.totalSgst, 0.0);
    EXPECT_EQ(i.createdOn, 1714000000000);
    EXPECT_EQ(i.number, 1042);
    // Comparing the dumped text pins more than the values: Cash stays ahead of Card, and 20 stays
    // an integer beside the real 5.5.
    EXPECT_EQ(i.paymentMethods.get().dump(), R"({"Cash":20,"Card":5.5})");
    EXPECT_EQ(i.totalPriceBeforeAdjustments, 22.0);
    // The size is asserted rather than expected because the next check indexes the list.
    ASSERT_EQ(i.feeOrDiscount.size(), 1);
    EXPECT_EQ(i.feeOrDiscount[0].reason, "Loyal customer");
    ASSERT_EQ(i.feeOrDiscountReturnHistory.size(), 2);
    // A history entry may be a bare text, which is kept as it came. A bare text in feeOrDiscount
    // is refused, as the failure table in the next test shows.
    EXPECT_EQ(i.feeOrDiscountReturnHistory[1].get(), "raw");
    EXPECT_EQ(i.buyBackDuration, 30.0);
    EXPECT_EQ(i.buyBackCommissionRate, 10.0);
    EXPECT_EQ(i.extensionDuration, 7.5);
    EXPECT_EQ(i.extensionCommissionRate, 0.0); // present as null
    // An optional holding 0.0 would convert to true, so this tells an unset term from a zero one.
    EXPECT_FALSE(i.buyBackCommissionPaidTillNow);
    EXPECT_EQ(i.totalFeeAppliedSoFar, 2.0);
    EXPECT_EQ(i.totalDiscountAppliedSoFar, 1.5);
    EXPECT_EQ(i.transaction, "txn-88");
    EXPECT_EQ(i.supplier, "sup-1");
    ASSERT_TRUE(i.buyBackPurchaseInvoiceData);
    // Kept unread, for a view to read it when it needs the pledge's dates.
    EXPECT_EQ(i.buyBackPurchaseInvoiceData->get(), invoiceJson()["buyBackPurchaseInvoiceData"]);
    EXPECT_TRUE(i.sales.isEmpty());
    EXPECT_TRUE(i.purchases.isEmpty());
}

TEST(InvoiceModel, RequiredParsedAndTypedKeysFailNamingTheKey)
{
    struct Case
    {
        std::string key;
        json value;
        // The path of the failure. It equals the key for a fault in the value itself and goes
        // deeper for a fault inside it: a sale without its name gives "sales[0].name", with the
        // list index in brackets and the member after a dot.
        std::string failsOn;
    };
    // Each row spoils one key of an otherwise valid invoice. The check on createdOn is on the kind
    // of JSON number, not its value: 1714000000000 is read, while 1714000000000.0 is refused
    // although it is whole.
    std::vector<Case> cases = {
        {"_id", kAbsent, "_id"},
        {"_id", 7, "_id"},
        {"createdOn", kAbsent, "createdOn"},
        {"createdOn", 1714000000000.0, "createdOn"},
        {"createdOn", "1714000000000", "createdOn"},
        {"number", "1042", "number"},
        {"number", 10.5, "number"},
        {"totalPriceBeforeAdjustments", "twenty", "totalPriceBeforeAdjustments"},
        {"totalFeeAppliedSoFar", "x", "totalFeeAppliedSoFar"},
        {"totalDiscountAppliedSoFar", true, "totalDiscountAppliedSoFar"},
        {"paymentMethods", json::array({"Cash"}), "paymentMethods"},
        {"feeOrDiscount", json::array({"fee"}), "feeOrDiscount[0]"},
        {"feeOrDiscount", json::array({{{"discountType", "tip"}, {"amountType", "fixed"}}}),
         "feeOrDiscount[0].discountType"},
        {"feeOrDiscountReturnHistory", json::object(), "feeOrDiscountReturnHistory"},
        {"sales", json::array({"sale-1"}), "sales[0]"},
        {"sales", json::array({without(saleJson(), "name")}), "sales[0].name"},
        {"purchases", json::array({without(purchaseJson(), "categories")}), "purchases[0].categories"},
        {"customerData", "cust-1", "customerData"},
        {"staffData", json::array(), "staffData"},
        {"jobData", without(loadModelJson("job.json"), "job"), "jobData.job"},
        {"buyBackPurchaseInvoiceData", json::array(), "buyBackPurchaseInvoiceData"},
        {"reverseTax", "false", "reverseTax"},
        {"transaction", 88, "transaction"},
        {"buyBackPurchaseCreatedOn", "yesterday", "buyBackPurchaseCreatedOn"},
    };
    // These eleven totals are required, so a missing key and a null both fail, giving 33 more
    // rows. The optional amounts, such as totalPriceBeforeAdjustments, take a null as 0 instead.
    for (const char *total : {"totalPaid", "totalBalance", "totalCostPrice", "totalBasePrice", "totalPrice", "totalVat",
                              "totalGst", "totalSgst", "totalCgst", "totalIgst", "totalUtgst"}) {
        cases.push_back({total, kAbsent, total});
        cases.push_back({total, nullptr, total});
        // The whole text must be a number: "12,5" is not cut down to 12, and the comma is not
        // taken as a decimal point. Spaces around a number are accepted, as " 21.75 " shows below.
        cases.push_back({total, "12,5", total});
    }
    for (const Case &c : cases) {
        // All rows share one expectation, so the trace is what tells which key and value failed.
        SCOPED_TRACE(describe(c.key, c.value));
        const json input = withOrWithout(invoiceJson(), c.key, c.value);
        EXPECT_EQ(failedKey([&] { return InvoiceModel::fromJson(input); }), QString::fromStdString(c.failsOn));
    }
    // The totals may be numbers or texts holding numbers.
    EXPECT_EQ(InvoiceModel::fromJson(with(invoiceJson(), "totalPrice", " 21.75 ")).totalPrice, 21.75);
    EXPECT_EQ(InvoiceModel::fromJson(with(invoiceJson(), "totalPrice", 21)).totalPrice, 21.0);
    // A document that is not an object has no key to blame, so the failure carries the model's
    // name.
    EXPECT_EQ(failedKey([] { return InvoiceModel::fromJson(json::array()); }), "InvoiceModel");
}

TEST(InvoiceModel, PopulatedRecordsAreReadFirstAndTheLinesBeforeThePledge)
{
    // Two faults are present at once: _id is missing and terminalData is a text. The one reported
    // shows which key is read first, so moving the reads around in fromJson breaks this test.
    json input = without(invoiceJson(), "_id");
    input["terminalData"] = "term-1";
    EXPECT_EQ(failedKey([&] { return InvoiceModel::fromJson(input); }), "terminalData");
    input = invoiceJson();
    // A null line is an error at its index, whereas a null invoice in a page is skipped. The
    // pledge data set next is a text and would fail too, so the reported sales[0] proves that the
    // lines are read first.
    input["sales"] = json::array({nullptr});
    input["buyBackPurchaseInvoiceData"] = "inv-pledge-7";
    EXPECT_EQ(failedKey([&] { return InvoiceModel::fromJson(input); }), "sales[0]");
}

TEST(InvoiceModel, DefaultsAndKeysReadByPresence)
{
    json bare = minimalInvoiceJson();
    const InvoiceModel plain = InvoiceModel::fromJson(bare);
    EXPECT_EQ(plain.number, 0);
    // The default is an empty object and not null.
    EXPECT_EQ(plain.paymentMethods, JsonValue::emptyObject());
    EXPECT_EQ(plain.totalPriceBeforeAdjustments, 0.0);
    EXPECT_EQ(plain.totalFeeAppliedSoFar, 0.0);
    EXPECT_EQ(plain.totalDiscountAppliedSoFar, 0.0);
    EXPECT_TRUE(plain.feeOrDiscount.isEmpty());
    EXPECT_TRUE(plain.feeOrDiscountReturnHistory.isEmpty());
    EXPECT_FALSE(plain.metadata);
    EXPECT_FALSE(plain.hasBuyBackTerms());
    const json written = plain.toJson();
    EXPECT_FALSE(written.contains("metadata"));
    // An unset term is still written, as null, while unset metadata leaves no key at all.
    for (const char *term : {"buyBackDuration", "buyBackCommissionRate", "extensionDuration", "extensionCommissionRate",
                             "buyBackCommissionPaidTillNow"}) {
        // The presence check has to stop the test: written is const, and operator[] on a const
        // JSON object is undefined for a missing key.
        ASSERT_TRUE(written.contains(term)) << term;
        EXPECT_TRUE(written[term].is_null()) << term;
    }

    for (const char *key :
         {"totalPriceBeforeAdjustments", "totalFeeAppliedSoFar", "totalDiscountAppliedSoFar", "number",
          "paymentMethods", "feeOrDiscount", "feeOrDiscountReturnHistory", "sales", "purchases"}) {
        SCOPED_TRACE(key);
        // Comparing whole records shows that the null changes no other field either.
        EXPECT_EQ(InvoiceModel::fromJson(with(bare, key, nullptr)), plain);
    }

    struct Term
    {
        json value;
        // Empty means the term must stay unset. A 0.0 means the key was present but held no usable
        // number.
        std::optional<double> reads;
    };
    // Unlike the required totals, a term with an unusable value does not fail the invoice:
    // "thirty" and true both read as 0.0, while the text "30" reads as 30.0.
    for (const Term &t : std::vector<Term>{
             {kAbsent, std::nullopt}, {nullptr, 0.0}, {"thirty", 0.0}, {"30", 30.0}, {45, 45.0}, {true, 0.0}}) {
        SCOPED_TRACE(describe("buyBackDuration", t.value));
        const InvoiceModel i = InvoiceModel::fromJson(withOrWithout(bare, "buyBackDuration", t.value));
        EXPECT_EQ(i.buyBackDuration, t.reads);
        // The block is recognised by the presence of a term and not by its value, so a null
        // duration, read as 0.0, still counts.
        EXPECT_EQ(i.hasBuyBackTerms(), t.reads.has_value());
        if (t.reads) {
            // The texts are compared because JSON equality treats 30 and 30.0 as equal. With "30"
            // as input the term must be written as 30.0, a real number.
            EXPECT_EQ(i.toJson()["buyBackDuration"].dump(), json(*t.reads).dump());
        }
    }
    // The amount collected so far alone does not make a buyback block.
    EXPECT_FALSE(InvoiceModel::fromJson(with(bare, "buyBackCommissionPaidTillNow", 5)).hasBuyBackTerms());
    // A null is enough here, because it sets the rate to 0.0, while the 5 above was not.
    EXPECT_TRUE(InvoiceModel::fromJson(with(bare, "extensionCommissionRate", nullptr)).hasBuyBackTerms());

    // Metadata: kept only when it came as a map, and then written back as read.
    for (const json &notAMap : {json::array({1}), json(5), json("x"), json(nullptr)}) {
        // Metadata of the wrong kind is dropped without failing the read, unlike paymentMethods,
        // where an array is refused.
        const InvoiceModel i = InvoiceModel::fromJson(with(bare, "metadata", notAMap));
        EXPECT_FALSE(i.metadata) << notAMap.dump();
        EXPECT_FALSE(i.toJson().contains("metadata"));
    }
    const json metadata = {{"exchange", {{"net", -2.5}, {"lines", json::array({1, 2})}}}};
    EXPECT_EQ(InvoiceModel::fromJson(with(bare, "metadata", metadata)).toJson()["metadata"], metadata);
}

TEST(InvoiceModel, WrittenInvoiceMatchesGoldenAndKeepsEveryWrittenKey)
{
    // The nested records and lines are filled in first, so that their absence from the written
    // JSON below comes from toJson and not from an input that lacked them.
    json input = invoiceJson();
    input["jobData"] = loadModelJson("job.json");
    input["customerData"] = loadModelJson("customer.json");
    input["supplierData"] = loadModelJson("supplier.json");
    input["staffData"] = without(loadModelJson("staff.json"), "password");
    input["terminalData"] = loadModelJson("terminal.json");
    input["sales"] = json::array({saleJson()});
    input["purchases"] = json::array({purchaseJson(), purchaseJson()});
    InvoiceModel first = InvoiceModel::fromJson(input);
    ASSERT_TRUE(first.jobData && first.customerData && first.supplierData && first.staffData && first.terminalData);
    // A staff record without a password is accepted, and the field is then an empty text.
    EXPECT_EQ(first.staffData->password, "");
    ASSERT_EQ(first.sales.size(), 1);
    ASSERT_EQ(first.purchases.size(), 2);
    EXPECT_EQ(first.sales[0].name, "Handset X2 128GB");

    const json written = first.toJson();
    expectGolden(written, "invoice.golden.json");
    // These ten keys are read but not written, so an invoice read back from its own JSON has no
    // lines, no populated records and no pledge data.
    for (const char *key : {"transaction", "supplier", "jobData", "customerData", "supplierData", "staffData",
                            "terminalData", "purchases", "sales", "buyBackPurchaseInvoiceData"})
        EXPECT_FALSE(written.contains(key)) << key;
    // Every key that is written comes back, and nothing else is lost.
    const InvoiceModel second = InvoiceModel::fromJson(written);
    // A buyback term that was absent is written as null, and a present null reads as 0.
    EXPECT_TRUE(written["buyBackCommissionPaidTillNow"].is_null());
    EXPECT_EQ(second.buyBackCommissionPaidTillNow, 0.0);
    // The first rewrite therefore differs from the original in one value: unset goes out as null,
    // comes back as 0.0 and goes out again as 0.0.
    EXPECT_EQ(second.toJson(), with(written, "buyBackCommissionPaidTillNow", 0.0));
    // The first record is cut down to what survives writing. Whatever still differs after this is
    // a field lost on the way, so a new field that toJson leaves out has to be cleared here too.
    first.buyBackCommissionPaidTillNow = 0.0;
    first.transaction.reset();
    first.supplier.reset();
    first.jobData.reset();
    first.customerData.reset();
    first.supplierData.reset();
    first.staffData.reset();
    first.terminalData.reset();
    first.purchases.clear();
    first.sales.clear();
    first.buyBackPurchaseInvoiceData.reset();
    EXPECT_EQ(second, first);
}

TEST(InvoiceModel, ReturnDocumentShownAsAnInvoiceKeepsItsNumberAndSettlement)
{
    const InvoiceReturnModel r = InvoiceReturnModel::fromJson(loadModelJson("invoice_return.json"));
    // Read straight through the invoice reader the return's own names are lost...
    const InvoiceModel raw = InvoiceModel::fromJson(r.toJson());
    // The loss is silent, because number and metadata may both be missing: the read succeeds with
    // 0 and no metadata instead of failing.
    EXPECT_EQ(raw.number, 0);
    EXPECT_FALSE(raw.metadata);

    // ...so the conversion maps them.
    const InvoiceModel shown = InvoiceModel::fromInvoiceReturn(r);
    EXPECT_EQ(shown.number, 77);
    ASSERT_TRUE(shown.metadata);
    // The two amounts keep their own kinds, totalReturns as a number and netSettlement as a text.
    EXPECT_EQ(shown.metadata->get().dump(), R"({"totalReturns":12.5,"netSettlement":"-12.5"})");
    EXPECT_EQ(shown.id, "ret-1");
    EXPECT_EQ(shown.type, "SalesReturn");
    EXPECT_EQ(shown.totalPaid, 12.5);
    EXPECT_EQ(shown.totalPriceBeforeAdjustments, 11.5);
    EXPECT_EQ(shown.feeOrDiscount, r.feeOrDiscount);
    EXPECT_EQ(shown.paymentMethods, r.paymentMethods);
    EXPECT_TRUE(shown.sales.isEmpty());
    EXPECT_EQ(shown.toJson()["number"], 77);
    EXPECT_EQ(shown.toJson()["metadata"]["netSettlement"], "-12.5");

    InvoiceReturnModel withoutSettlement = r;
    withoutSettlement.metaData.reset();
    // A return without a settlement gives an invoice with no metadata, not one with an empty
    // object.
    EXPECT_FALSE(InvoiceModel::fromInvoiceReturn(withoutSettlement).metadata);
}

TEST(InvoicesModel, PageReadsInOrderSkipsNullsAndChecksItsCounters)
{
    const json second = with(minimalInvoiceJson(), "_id", "inv-2");
    // Three entries with a null in the middle give two invoices, so a position in the list read
    // may differ from the position in the reply.
    const InvoicesModel page = InvoicesModel::fromJson(
        json{{"invoices", json::array({invoiceJson(), nullptr, second})}, {"page", 2}, {"itemsPerPage", 20}});
    ASSERT_EQ(page.invoices.size(), 2);
    EXPECT_EQ(page.invoices[0].id, "inv-1");
    EXPECT_EQ(page.invoices[1].id, "inv-2");
    EXPECT_TRUE(InvoicesModel::fromJson(json{{"invoices", json::array()}, {"page", 1}, {"itemsPerPage", 20}})
                    .invoices.isEmpty());

    struct Case
    {
        json page;
        std::string failsOn;
    };
    // The rows below each break this valid page in one way. An empty invoices list was accepted
    // above, but a missing or null one fails, and the counters must be JSON integers: "20" and 1.0
    // are both refused.
    const json good = {{"invoices", json::array({second})}, {"page", 1}, {"itemsPerPage", 20}};
    for (const Case &c : std::vector<Case>{
             {without(good, "invoices"), "invoices"},
             {with(good, "invoices", nullptr), "invoices"},
             {with(good, "invoices", json::object()), "invoices"},
             {with(good, "invoices", json::array({"inv-2"})), "invoices[0]"},
             {with(good, "invoices", json::array({without(second, "createdOn")})), "invoices[0].createdOn"},
             {with(good, "itemsPerPage", "20"), "itemsPerPage"},
             {without(good, "itemsPerPage"), "itemsPerPage"},
             {without(good, "page"), "page"},
             {with(good, "page", 1.0), "page"},
         }) {
        SCOPED_TRACE(c.page.dump());
        EXPECT_EQ(failedKey([&] { return InvoicesModel::fromJson(c.page); }), QString::fromStdString(c.failsOn));
    }
}
