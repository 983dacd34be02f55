/*
 * Checks the reading and writing of fees and discounts, of invoice returns that contain them, and
 * of cancelled buyback items. Most cases take a valid record, change or remove one key, and then
 * expect either a value or a failure that names the key, with the path through parents and list
 * indexes when it is nested. The rules differ from field to field: some amounts fall back to zero
 * while totals on a return must be proper numbers. Written output is compared too, since it can
 * hold fewer keys than the reader accepts.
 */
#include "model/buyback_purchase_cancel_item.h"
#include "model/fee_or_discount.h"
#include "model/invoice_return.h"
#include "model/json_read.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

using namespace pos;
using namespace pos::test;
using json = Json;

namespace {

// Holds just enough for a successful read, so the tests can see the defaults of the other fields.
// The amount is an integer on purpose: it has to come out as a real.
json fee()
{
    return json{{"discountType", "fee"}, {"amount", 5}, {"amountType", "fixed"}};
}

json invoiceReturn()
{
    return loadModelJson("invoice_return.json");
}

} // namespace

TEST(FeeOrDiscountModel, KindsMatchIgnoringCaseAndUnknownKindsFail)
{
    struct Case
    {
        const char *key;
        json value;                     // discarded: absent
        std::optional<QString> written; // none: the read fails on the key
    };
    // Case is ignored but the word must be whole: "FeE" is written as "fee", while "percent" is
    // not taken for "percentage". Empty text, numbers and absent keys fail instead of falling back
    // to a default kind.
    const std::vector<Case> cases = {
        {"discountType", "fee", QStringLiteral("fee")},
        {"discountType", "FeE", QStringLiteral("fee")},
        {"discountType", "DISCOUNT", QStringLiteral("discount")},
        {"discountType", "discount", QStringLiteral("discount")},
        {"discountType", "", std::nullopt},
        {"discountType", "surcharge", std::nullopt},
        {"discountType", 1, std::nullopt},
        {"discountType", nullptr, std::nullopt},
        {"discountType", json(json::value_t::discarded), std::nullopt},
        {"amountType", "Percentage", QStringLiteral("percentage")},
        {"amountType", "FIXED", QStringLiteral("fixed")},
        {"amountType", "percent", std::nullopt},
        {"amountType", "", std::nullopt},
        {"amountType", 0, std::nullopt},
        {"amountType", json(json::value_t::discarded), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + (c.value.is_discarded() ? "absent" : c.value.dump()));
        const json input = c.value.is_discarded() ? without(fee(), c.key) : with(fee(), c.key, c.value);
        if (!c.written) {
            EXPECT_EQ(failedKey([&] { return FeeOrDiscountModel::fromJson(input); }), c.key);
            continue;
        }
        // Looking at the written text covers both directions at once, the reader's match and the
        // writer's lower-case spelling.
        EXPECT_EQ(FeeOrDiscountModel::fromJson(input).toJson()[c.key], c.written->toStdString());
    }
    // An unknown kind inside a return fails the return, naming the entry.
    EXPECT_EQ(failedKey([] {
                  return InvoiceReturnModel::fromJson(
                      with(invoiceReturn(), "feeOrDiscount", json::array({with(fee(), "amountType", "pct")})));
              }),
              "feeOrDiscount[0].amountType");
}

TEST(FeeOrDiscountModel, AmountsPointsAndFlags)
{
    struct Case
    {
        json amount; // discarded: absent
        double reads;
    };
    // The amount never fails a read in these cases: absent, null and text that isn't a number give
    // 0, and "12.5" is parsed. The other fields below are stricter.
    for (const Case &c : std::vector<Case>{{json(json::value_t::discarded), 0.0},
                                           {nullptr, 0.0},
                                           {"ten", 0.0},
                                           {12.5, 12.5},
                                           {"12.5", 12.5},
                                           {7, 7.0}}) {
        SCOPED_TRACE(c.amount.is_discarded() ? std::string("absent") : c.amount.dump());
        const json input = c.amount.is_discarded() ? without(fee(), "amount") : with(fee(), "amount", c.amount);
        EXPECT_EQ(FeeOrDiscountModel::fromJson(input).amount, c.reads);
    }
    EXPECT_TRUE(FeeOrDiscountModel::fromJson(with(fee(), "amount", 7)).toJson()["amount"].is_number_float());

    const FeeOrDiscountModel plain = FeeOrDiscountModel::fromJson(fee());
    EXPECT_FALSE(plain.reason);
    EXPECT_FALSE(plain.original);
    EXPECT_FALSE(plain.returned);
    EXPECT_FALSE(plain.rewardDiscount);
    // Comparing the dumped text tells 0 from 0.0, which a numeric comparison would treat as equal.
    // A whole figure is written without a fraction, while 2.5 keeps its own.
    EXPECT_EQ(plain.toJson()["rewardPoints"].dump(), "0");
    EXPECT_EQ(FeeOrDiscountModel::fromJson(with(fee(), "rewardPoints", 2.5)).toJson()["rewardPoints"].dump(), "2.5");
    // Unlike the amount, reward points given as text are refused even when the text is a number.
    EXPECT_EQ(failedKey([] { return FeeOrDiscountModel::fromJson(with(fee(), "rewardPoints", "2")); }), "rewardPoints");
    EXPECT_EQ(failedKey([] { return FeeOrDiscountModel::fromJson(with(fee(), "original", "true")); }), "original");
    EXPECT_EQ(failedKey([] { return FeeOrDiscountModel::fromJson(with(fee(), "reason", 4)); }), "reason");
    // Only the kind and amount are set, yet the result equals a record read with "fixed". This
    // pins the model's default amount type as well as its empty optional fields.
    FeeOrDiscountModel made;
    made.discountType = DiscountFeeType::fee;
    made.amount = 5;
    EXPECT_EQ(plain, made);
}

TEST(InvoiceReturnModel, WrittenReturnReadsBack)
{
    json input = invoiceReturn();
    const InvoiceReturnModel r = InvoiceReturnModel::fromJson(input);
    EXPECT_EQ(r.totalPaid, 12.5);
    EXPECT_EQ(r.returnNumber, 77);
    EXPECT_EQ(r.invoice, "inv-9");

    const json written = r.toJson();
    EXPECT_EQ(written["invoice"], "inv-9");
    EXPECT_TRUE(written.contains("metaData"));
    EXPECT_EQ(InvoiceReturnModel::fromJson(written), r);
    // A missing metaData is written as null and its key is kept.
    EXPECT_TRUE(InvoiceReturnModel::fromJson(without(input, "metaData")).toJson()["metaData"].is_null());

    // The populated parties and the source invoice's number are read but not written.
    input["invoiceNumber"] = 1001;
    input["supplier"] = "sup-1";
    input["customerData"] = loadModelJson("customer.json");
    input["supplierData"] = loadModelJson("supplier.json");
    // The password is taken out to show that staff data without one still reads, with an empty
    // password as the result.
    input["staffData"] = without(loadModelJson("staff.json"), "password");
    input["terminalData"] = loadModelJson("terminal.json");
    const InvoiceReturnModel populated = InvoiceReturnModel::fromJson(input);
    // Has to stop the test on failure, because staffData is dereferenced just below.
    ASSERT_TRUE(populated.customerData && populated.supplierData && populated.staffData && populated.terminalData);
    EXPECT_EQ(populated.invoiceNumber, 1001);
    EXPECT_EQ(populated.staffData->password, "");
    const json populatedWritten = populated.toJson();
    for (const char *key : {"invoiceNumber", "supplier", "customerData", "supplierData", "staffData", "terminalData"})
        EXPECT_FALSE(populatedWritten.contains(key)) << key;
    // Stronger than the loop above, which only helps to name a leaked key: the populated return
    // must write exactly what the bare one wrote, so any other extra or altered value shows up as
    // well.
    EXPECT_EQ(populatedWritten, written);
    // A populated party must be an object. A bare id is refused, and a fault inside the object, as
    // in the next check, is reported with the parent's name in front.
    EXPECT_EQ(failedKey([&] { return InvoiceReturnModel::fromJson(with(input, "terminalData", "term-1")); }),
              "terminalData");
    EXPECT_EQ(failedKey([&] {
                  return InvoiceReturnModel::fromJson(
                      with(input, "supplierData", without(loadModelJson("supplier.json"), "email")));
              }),
              "supplierData.email");
}

TEST(InvoiceReturnModel, ReadRulesAndFailures)
{
    EXPECT_EQ(InvoiceReturnModel::fromJson(without(invoiceReturn(), "totalPriceBeforeAdjustments"))
                  .totalPriceBeforeAdjustments,
              0.0);
    // Absent payment methods become an empty object, not null, so the writer and later readers
    // still meet an object. Text in its place fails, as the table below shows.
    EXPECT_EQ(InvoiceReturnModel::fromJson(without(invoiceReturn(), "paymentMethods")).paymentMethods,
              JsonValue::emptyObject());
    EXPECT_TRUE(InvoiceReturnModel::fromJson(without(invoiceReturn(), "feeOrDiscount")).feeOrDiscount.isEmpty());
    EXPECT_TRUE(InvoiceReturnModel::fromJson(with(invoiceReturn(), "feeOrDiscount", nullptr)).feeOrDiscount.isEmpty());
    EXPECT_EQ(InvoiceReturnModel::fromJson(without(invoiceReturn(), "returnReason")).returnReason, "");

    struct Case
    {
        const char *key;
        json value; // discarded: absent
    };
    // The totals here are strict where a fee's amount is lenient: "twelve" fails instead of
    // reading as 0, and a return number of "77" isn't parsed. An empty object is no substitute for
    // the fee list either, although null is.
    const std::vector<Case> cases = {
        {"totalPaid", json(json::value_t::discarded)},
        {"totalPaid", "twelve"},
        {"totalUtgst", nullptr},
        {"invoice", json(json::value_t::discarded)},
        {"_id", json(json::value_t::discarded)},
        {"createdOn", json(json::value_t::discarded)},
        {"returnNumber", json(json::value_t::discarded)},
        {"returnNumber", "77"},
        {"metaData", json::array()},
        {"paymentMethods", "Cash"},
        {"feeOrDiscount", json::object()},
        {"reverseTax", "no"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + (c.value.is_discarded() ? "absent" : c.value.dump()));
        const json input =
            c.value.is_discarded() ? without(invoiceReturn(), c.key) : with(invoiceReturn(), c.key, c.value);
        EXPECT_EQ(failedKey([&] { return InvoiceReturnModel::fromJson(input); }), c.key);
    }
    EXPECT_EQ(failedKey([] {
                  return InvoiceReturnModel::fromJson(with(invoiceReturn(), "feeOrDiscount", json::array({"fee"})));
              }),
              "feeOrDiscount[0]");
}

// A null entry is dropped, so two entries give one return. The list itself is required: an empty
// one is a valid page, but a page without the key fails, unlike a page of categories.
TEST(InvoiceReturnsModel, PageReadsAndSkipsNulls)
{
    const InvoiceReturnsModel page = InvoiceReturnsModel::fromJson(
        json{{"invoiceReturns", json::array({invoiceReturn(), nullptr})}, {"page", 1}, {"itemsPerPage", 10}});
    ASSERT_EQ(page.invoiceReturns.size(), 1);
    EXPECT_TRUE(
        InvoiceReturnsModel::fromJson(json{{"invoiceReturns", json::array()}, {"page", 1}, {"itemsPerPage", 10}})
            .invoiceReturns.isEmpty());
    EXPECT_EQ(failedKey([] {
                  return InvoiceReturnsModel::fromJson(json{{"page", 1}, {"itemsPerPage", 10}});
              }),
              "invoiceReturns");
    EXPECT_EQ(failedKey([] {
                  return InvoiceReturnsModel::fromJson(
                      json{{"invoiceReturns", json::array()}, {"page", "1"}, {"itemsPerPage", 10}});
              }),
              "page");
}

TEST(BuybackPurchaseCancelItemModel, QuantityIsParsedAndCutTowardZero)
{
    const json item = loadModelJson("buyback_purchase_cancel_item.json");
    struct Case
    {
        json quantity;
        std::optional<int> reads; // none: the read fails
    };
    // The fraction is cut, not rounded: 2.7 gives 2, and -1.5 gives -1 where rounding down would
    // give -2. Text is parsed first. The value 1e12 doesn't fit a 32-bit int, whose limit is
    // 2147483647, and fails instead of wrapping round.
    for (const Case &c : std::vector<Case>{
             {2.7, 2}, {"3", 3}, {-1.5, -1}, {"abc", std::nullopt}, {nullptr, std::nullopt}, {1e12, std::nullopt}}) {
        SCOPED_TRACE(c.quantity.dump());
        if (!c.reads) {
            EXPECT_EQ(
                failedKey([&] { return BuybackPurchaseCancelItemModel::fromJson(with(item, "quantity", c.quantity)); }),
                "quantity");
            continue;
        }
        EXPECT_EQ(BuybackPurchaseCancelItemModel::fromJson(with(item, "quantity", c.quantity)).quantity, *c.reads);
    }
    // The serial number may be missing and then stays empty, while the selected flag is required.
    EXPECT_FALSE(BuybackPurchaseCancelItemModel::fromJson(without(item, "sn")).sn);
    EXPECT_EQ(failedKey([&] { return BuybackPurchaseCancelItemModel::fromJson(without(item, "selected")); }),
              "selected");
    // Comparing the whole text pins the key order along with the values, and shows the quantity
    // leaving as the integer 1 and not 1.0.
    EXPECT_EQ(
        BuybackPurchaseCancelItemModel::fromJson(item).toJson().dump(),
        R"({"selected":false,"id":"line-1","name":"Phone X","sn":"SN-001","enableSerialNumber":true,"quantity":1})");
}
