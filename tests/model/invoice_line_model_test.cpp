/*
 * Pins how sold and purchased lines are read from JSON, written, and read back. The tests start
 * from the sale and purchase fixtures and change single keys, so a value or a failure can be
 * traced to the key that was changed; failures are compared by their path, such as
 * "sales[0].originalInvoice". The two line types share many keys but not their reading rules, and
 * the purchase tests dwell on the differences. Written lines are compared with golden files and
 * read again, after the fields that the writer leaves out have been cleared from the original.
 */
#include "invoice_fixture.h"
#include "model/invoice_line.h"
#include "model/json_read.h"

#include <gtest/gtest.h>

using namespace pos;
using namespace pos::test;
using json = Json;

namespace {

// The category fixture carries the id under the writer's key.
json lineCategoryJson()
{
    json category = loadModelJson("category.json");
    // The id must be copied before the old key is erased, or there would be nothing left to copy.
    category["_id"] = category["id"];
    category.erase("id");
    return category;
}

} // namespace

// Lists of lines compare by value, through the invoice a line carries (kept first in this file: the comparison of
// a list of lines is the first one instantiated here).
TEST(InvoiceLines, ListsOfLinesCompareThroughTheirInvoices)
{
    const QList<SaleModel> sales = {SaleModel::fromJson(saleJson())};
    QList<SaleModel> changed = sales;
    EXPECT_EQ(changed, sales);
    // The change goes through the copied list's invoice. It must not reach the original: if both
    // lists shared one invoice they would still be equal and the next check would fail. It also
    // proves that the comparison looks inside the invoice and not just at the line.
    changed[0].invoiceData->number += 1;
    EXPECT_NE(changed, sales);
    const QList<PurchaseModel> purchases = {PurchaseModel::fromJson(purchaseJson())};
    QList<PurchaseModel> other = purchases;
    EXPECT_EQ(other, purchases);
    // The fixture holds one cancelled serial number, "C-3", so clearing the list is a real change.
    other[0].buyBackSerialNumberCancelled.clear();
    EXPECT_NE(other, purchases);
}

TEST(SaleModel, ReadsTheLineFixture)
{
    // One read of the full fixture, checked field by field. The values are those of sale.json, so
    // a change to that file has to be followed here and in the sale golden file.
    const SaleModel s = SaleModel::fromJson(saleJson());
    EXPECT_EQ(s.productUnitType, ProductUnitType::unit);
    EXPECT_EQ(s.categories, QStringList{"cat-1"});
    EXPECT_EQ(s.quantitySold, 2.0);
    EXPECT_EQ(s.quantityReturned, 0.5);
    EXPECT_EQ(s.returnReason, ""); // null
    ASSERT_TRUE(s.productDiscount);
    EXPECT_EQ(s.productDiscount->type, "percentage");
    EXPECT_EQ(s.batchId, "42"); // a number in its text form
    EXPECT_EQ(s.costPrice, 180.0);
    EXPECT_EQ(s.soldValue, 251.55);
    EXPECT_EQ(s.productBatch, "batch-1"); // the populated batch's id
    EXPECT_EQ(s.serialNumberSold, (QStringList{"SN-1", "SN-2"}));
    EXPECT_FALSE(s.enablePartialQuantity);
    ASSERT_TRUE(s.metadata);
    // The metadata is kept as a free JSON map, so nested values are reached by key and not through
    // typed fields.
    EXPECT_EQ(s.metadata->get()["offer"]["perUnitDiscount"], 2.5);
    EXPECT_EQ(s.buyBackQuantitySold, 2.0);
    EXPECT_EQ(s.buyBackQuantityReturned, 1.0);
    // The three buy-back amounts fit together: 2 sold less 1 returned leaves 1, in line with the
    // single serial number "SN-2" still remaining below.
    EXPECT_EQ(s.buyBackQuantityRemaining, 1.0);
    // The original invoice wins, and the malformed invoiceData beside it is never read.
    ASSERT_TRUE(s.invoiceData);
    EXPECT_EQ(s.invoiceData->number, 1042);
    EXPECT_TRUE(s.isReconciliationItem);
    EXPECT_EQ(s.buyBackSerialNumberRemaining, QStringList{"SN-2"});
}

// Each row changes one key of a valid line and names the path the failure must carry.
TEST(SaleModel, RequiredParsedAndPresenceKeysFailNamingTheKey)
{
    struct Case
    {
        std::string key;
        // kAbsent takes the key out of the line, while nullptr leaves it there with a JSON null.
        // The two are separate cases because the reader may accept one and refuse the other.
        json value;
        // Can be a path into the value: "categories[0]" for a bad element, "productBatch._id" for
        // a bad key in a nested object.
        std::string failsOn;
    };
    // Where a quantity has a null row but no kAbsent row, as quantitySold does, the key may be
    // left out but may not be null; the next test reads lines without it. Optional parts such as
    // productBatchData may be missing, but once present they must read in full.
    std::vector<Case> cases = {
        {"categories", kAbsent, "categories"},
        {"categories", nullptr, "categories"},
        {"categories", "cat-1", "categories"},
        {"categories", json::array({1}), "categories[0]"},
        {"name", kAbsent, "name"},
        {"quantitySold", nullptr, "quantitySold"},
        {"quantitySold", "two", "quantitySold"},
        {"quantityReturned", nullptr, "quantityReturned"},
        {"buyBackQuantitySold", nullptr, "buyBackQuantitySold"},
        {"buyBackQuantityRemaining", "one", "buyBackQuantityRemaining"},
        {"buyBackQuantityCancelled", nullptr, "buyBackQuantityCancelled"},
        {"discount", "a tenner", "discount"},
        {"productUnitType", 1, "productUnitType"},
        {"productBatch", 5, "productBatch"},
        {"productBatch", json::array({"batch-1"}), "productBatch"},
        {"productBatch", {{"_id", 5}}, "productBatch._id"},
        {"productDiscount", "10%", "productDiscount"},
        {"originalInvoice", "inv-1", "originalInvoice"},
        {"originalInvoice", without(minimalInvoiceJson(), "_id"), "originalInvoice._id"},
        {"productBatchData", without(loadModelJson("product_batch.json"), "name"), "productBatchData.name"},
        {"originalInvoiceReturn", json::array(), "originalInvoiceReturn"},
        {"categoriesData", json::array({"cat-1"}), "categoriesData[0]"},
        {"customerData", "cust-1", "customerData"},
        {"serialNumberSold", "SN-1", "serialNumberSold"},
        {"exchangeItem", "yes", "exchangeItem"},
    };
    // These nine amounts have no default: both a missing key and a null fail the line.
    for (const char *required :
         {"costPrice", "totalCostPrice", "price", "vat", "gst", "sgst", "cgst", "igst", "utgst"}) {
        cases.push_back({required, kAbsent, required});
        cases.push_back({required, nullptr, required});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(describe(c.key, c.value));
        const json input = withOrWithout(saleJson(), c.key, c.value);
        EXPECT_EQ(failedKey([&] { return SaleModel::fromJson(input); }), QString::fromStdString(c.failsOn));
    }
    // A failing line fails the invoice that holds it.
    EXPECT_EQ(failedKey([] {
                  // The line reader reports "originalInvoice" and the invoice reader puts the
                  // line's place in front, which gives "sales[0].originalInvoice".
                  return InvoiceModel::fromJson(
                      with(minimalInvoiceJson(), "sales", json::array({with(saleJson(), "originalInvoice", 1)})));
              }),
              "sales[0].originalInvoice");
}

TEST(SaleModel, DefaultsAndAlternativeForms)
{
    const json line = saleJson();
    const SaleModel plain = SaleModel::fromJson(line);
    for (const char *key : {"discount", "soldValue", "totalSoldValue", "totalDiscount"}) {
        SCOPED_TRACE(key);
        // Unlike the required amounts, these four fall back to 0 for a missing key and for null.
        // The check is made on the written form, so it also shows that the 0 is written and the
        // key not left out.
        EXPECT_EQ(SaleModel::fromJson(without(line, key)).toJson()[key], 0.0);
        EXPECT_EQ(SaleModel::fromJson(with(line, key, nullptr)).toJson()[key], 0.0);
    }
    for (const char *key : {"quantitySold", "quantityReturned", "buyBackQuantitySold", "buyBackQuantityReturned",
                            "buyBackQuantityRemaining", "buyBackQuantityCancelled"}) {
        SCOPED_TRACE(key);
        // Only the missing key is tried here; null is refused for several of these quantities, as
        // the table above pins.
        EXPECT_NO_THROW(SaleModel::fromJson(without(line, key)));
    }
    EXPECT_EQ(SaleModel::fromJson(without(line, "quantitySold")).quantitySold, 0.0);
    EXPECT_EQ(SaleModel::fromJson(without(line, "buyBackQuantityRemaining")).buyBackQuantityRemaining, 0.0);
    // An empty list is a valid value, although a missing or null one fails.
    EXPECT_TRUE(SaleModel::fromJson(with(line, "categories", json::array())).categories.isEmpty());

    // A text is taken as the id itself; a populated batch is reduced to its _id.
    EXPECT_EQ(SaleModel::fromJson(with(line, "productBatch", "batch-9")).productBatch, "batch-9");
    // A batch object without an _id reads as no batch, while one whose _id has the wrong type
    // fails, as the table above shows.
    EXPECT_FALSE(SaleModel::fromJson(with(line, "productBatch", {{"name", "no id"}})).productBatch);
    EXPECT_FALSE(SaleModel::fromJson(with(line, "productBatch", nullptr)).productBatch);
    // A number is turned into its text form, 42.5 into "42.5", and a text is kept as it is.
    EXPECT_EQ(SaleModel::fromJson(with(line, "batchId", 42.5)).batchId, "42.5");
    EXPECT_EQ(SaleModel::fromJson(with(line, "batchId", "B-7")).batchId, "B-7");
    EXPECT_EQ(SaleModel::fromJson(without(line, "batchId")).batchId, "");
    EXPECT_EQ(SaleModel::fromJson(with(line, "batchId", nullptr)).batchId, "");

    // Without the original invoice the populated one is read; a malformed one then fails.
    const json populated = with(minimalInvoiceJson(), "number", 7);
    // Both keys are replaced: the null makes the reader pass over the original invoice, and the
    // valid document takes the place of the fixture's malformed invoiceData.
    const SaleModel fromData =
        SaleModel::fromJson(with(with(line, "originalInvoice", nullptr), "invoiceData", populated));
    ASSERT_TRUE(fromData.invoiceData);
    EXPECT_EQ(fromData.invoiceData->number, 7);
    // With originalInvoice gone the reader turns to the fixture's own invoiceData, and the failure
    // it was spared before now appears.
    EXPECT_EQ(failedKey([&] { return SaleModel::fromJson(without(line, "originalInvoice")); }), "invoiceData");

    // The same preference for the return document.
    const json ret = loadModelJson("invoice_return.json");
    // The plain text in invoiceReturnData is no return document; the line still reads because
    // originalInvoiceReturn is present and preferred.
    const SaleModel fromOriginalReturn =
        SaleModel::fromJson(with(with(line, "originalInvoiceReturn", ret), "invoiceReturnData", "never read"));
    ASSERT_TRUE(fromOriginalReturn.invoiceReturnData);
    EXPECT_EQ(fromOriginalReturn.invoiceReturnData->returnNumber, 77);
    const SaleModel fromReturnData = SaleModel::fromJson(with(line, "invoiceReturnData", ret));
    ASSERT_TRUE(fromReturnData.invoiceReturnData);
    EXPECT_EQ(fromReturnData.invoiceReturnData->id, "ret-1");

    const SaleModel withCategories =
        SaleModel::fromJson(with(line, "categoriesData", json::array({lineCategoryJson()})));
    // The category is kept on a sold line, under the id that lineCategoryJson moved to "_id".
    ASSERT_EQ(withCategories.categoriesData.size(), 1);
    EXPECT_EQ(withCategories.categoriesData[0].id, "cat-1");
    EXPECT_TRUE(SaleModel::fromJson(with(line, "categoriesData", nullptr)).categoriesData.isEmpty());

    // Metadata: a map is kept and written back; anything else is absent and not written.
    EXPECT_EQ(plain.toJson()["metadata"], line["metadata"]);
    for (const json &notAMap : {json::array({line["metadata"]}), json("offer"), json(nullptr)}) {
        const SaleModel s = SaleModel::fromJson(with(line, "metadata", notAMap));
        EXPECT_FALSE(s.metadata) << notAMap.dump();
        EXPECT_FALSE(s.toJson().contains("metadata"));
    }
    EXPECT_TRUE(plain.toJson()["productDiscount"].is_object());
    // A missing discount is written as null with its key kept, whereas missing metadata, just
    // above, leaves its key out. Code that reads the written line has to expect both styles.
    EXPECT_TRUE(SaleModel::fromJson(without(line, "productDiscount")).toJson()["productDiscount"].is_null());
}

// Covers the purchased line where its reader differs from the sold one, first the values it
// accepts and then the keys it refuses.
TEST(PurchaseModel, ReadRulesThatDifferFromTheSoldLine)
{
    const json line = purchaseJson();
    const PurchaseModel p = PurchaseModel::fromJson(line);
    EXPECT_EQ(p.productUnitType, ProductUnitType::kilogram);
    EXPECT_EQ(p.quantitySold, 1.25);
    // A null quantity reads as 0 here, while a sold line fails on it.
    EXPECT_EQ(p.quantityReturned, 0.0); // null
    EXPECT_EQ(p.notes, "");
    EXPECT_EQ(p.v, 3);
    EXPECT_EQ(p.batchId, "77");
    EXPECT_EQ(p.buyBackQuantityCancelled, 1.0);
    EXPECT_EQ(p.buyBackQuantityRemaining, 1.0);
    EXPECT_EQ(p.buyBackSerialNumberCancelled, QStringList{"C-3"});

    // The same key fails on a sold line when it is null; a purchase reads 0 for null and for a
    // missing key alike.
    EXPECT_EQ(PurchaseModel::fromJson(with(line, "quantitySold", nullptr)).quantitySold, 0.0);
    EXPECT_EQ(PurchaseModel::fromJson(without(line, "quantitySold")).quantitySold, 0.0);
    EXPECT_EQ(PurchaseModel::fromJson(with(line, "buyBackQuantityRemaining", nullptr)).buyBackQuantityRemaining, 0.0);
    EXPECT_EQ(PurchaseModel::fromJson(without(line, "batchId")).batchId, "");
    EXPECT_TRUE(PurchaseModel::fromJson(with(line, "categories", json::array())).categories.isEmpty());
    // The populated batch and categories are checked but not kept.
    EXPECT_EQ(PurchaseModel::fromJson(with(with(line, "productBatchData", loadModelJson("product_batch.json")),
                                           "categoriesData", json::array({lineCategoryJson()}))),
              p);
    // A purchase takes its populated invoice from invoiceData, the key this test fills and the
    // failing rows below spoil.
    const json invoice = with(minimalInvoiceJson(), "number", 9);
    const PurchaseModel populated = PurchaseModel::fromJson(with(line, "invoiceData", invoice));
    ASSERT_TRUE(populated.invoiceData);
    EXPECT_EQ(populated.invoiceData->number, 9);

    struct Case
    {
        std::string key;
        json value;
        std::string failsOn;
    };
    // Two rows are the reverse of the sold line: productBatch must be a plain id, so an object
    // with an _id is refused, and batchId must be text, so the number 42 is refused, where a sold
    // line accepts both. The rows for productBatchData and categoriesData show that these are
    // still validated although the record does not keep them.
    std::vector<Case> cases = {
        {"categories", kAbsent, "categories"},
        {"categories", nullptr, "categories"},
        {"name", kAbsent, "name"},
        {"quantitySold", "one", "quantitySold"},
        {"productBatch", {{"_id", "batch-7"}}, "productBatch"},
        {"batchId", 42, "batchId"},
        {"__v", "3", "__v"},
        {"notes", 5, "notes"},
        {"buyBackQuantityReturned", nullptr, "buyBackQuantityReturned"},
        {"buyBackQuantitySold", nullptr, "buyBackQuantitySold"},
        {"buyBackQuantityCancelled", nullptr, "buyBackQuantityCancelled"},
        {"buyBackQuantityRemaining", "some", "buyBackQuantityRemaining"},
        {"productBatchData", "batch-7", "productBatchData"},
        {"productBatchData", without(loadModelJson("product_batch.json"), "name"), "productBatchData.name"},
        {"categoriesData", json::array({"cat-1"}), "categoriesData[0]"},
        {"categoriesData", json::array({without(lineCategoryJson(), "_id")}), "categoriesData[0]._id"},
        {"invoiceData", "inv-1", "invoiceData"},
        {"invoiceReturnData", without(loadModelJson("invoice_return.json"), "invoice"), "invoiceReturnData.invoice"},
    };
    // The same nine amounts that a sold line requires.
    for (const char *required : {"costPrice", "totalCostPrice", "price", "vat", "gst", "sgst", "cgst", "igst", "utgst"})
        cases.push_back({required, kAbsent, required});
    for (const Case &c : cases) {
        SCOPED_TRACE(describe(c.key, c.value));
        const json input = withOrWithout(line, c.key, c.value);
        EXPECT_EQ(failedKey([&] { return PurchaseModel::fromJson(input); }), QString::fromStdString(c.failsOn));
    }
}

// Runs each input through both line types, which must agree on the unit, on the text they write
// and on reading that text again.
TEST(InvoiceLines, UnitTypeIsParsedAndWrittenQualifiedAndReadsBack)
{
    struct Case
    {
        json value;
        ProductUnitType reads;
    };
    // Letter case is ignored and the written form with its prefix is accepted. A missing key,
    // null, or a text that is no unit name, such as "kg", reads as unit and does not fail; a value
    // that is not text fails, as the sold-line table shows.
    const std::vector<Case> cases = {
        {kAbsent, ProductUnitType::unit},
        {nullptr, ProductUnitType::unit},
        {"kilogram", ProductUnitType::kilogram},
        {"Kilogram", ProductUnitType::kilogram},
        {"KILOGRAM", ProductUnitType::kilogram},
        {"pound", ProductUnitType::pound},
        {"Litre", ProductUnitType::litre},
        {"unit", ProductUnitType::unit},
        {"kg", ProductUnitType::unit},
        {"", ProductUnitType::unit},
        {"ProductUnitType.litre", ProductUnitType::litre},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(describe("productUnitType", c.value));
        const SaleModel sale = SaleModel::fromJson(withOrWithout(saleJson(), "productUnitType", c.value));
        const PurchaseModel purchase =
            PurchaseModel::fromJson(withOrWithout(purchaseJson(), "productUnitType", c.value));
        EXPECT_EQ(sale.productUnitType, c.reads);
        EXPECT_EQ(purchase.productUnitType, c.reads);
        // For the row "Litre" this gives "ProductUnitType.litre": the prefix is always written,
        // whatever form was read.
        const std::string qualified = "ProductUnitType." + enumName(c.reads).toStdString();
        EXPECT_EQ(sale.toJson()["productUnitType"], qualified);
        EXPECT_EQ(purchase.toJson()["productUnitType"], qualified);
        // What we write reads back as the same unit.
        EXPECT_EQ(SaleModel::fromJson(sale.toJson()).productUnitType, c.reads);
        // If the reader stopped accepting the prefix, a written kilogram would be an unknown text,
        // and those read as unit without any error.
        EXPECT_EQ(PurchaseModel::fromJson(purchase.toJson()).productUnitType, c.reads);
    }
}

// The keys and value forms a purchase writes must also satisfy the stricter sold-line reader,
// which refuses null for several quantities that a purchase accepts.
TEST(InvoiceLines, PurchasedLineWrittenReadsAsASoldLine)
{
    const PurchaseModel p = PurchaseModel::fromJson(purchaseJson());
    const SaleModel s = SaleModel::fromJson(p.toJson());
    EXPECT_EQ(s.name, p.name);
    EXPECT_EQ(s.categories, p.categories);
    EXPECT_EQ(s.batchId, "77");
    EXPECT_EQ(s.costPrice, 40.0);
    // Consistent with the line itself: a cost of 40 for each of 1.25 kilograms makes 50.
    EXPECT_EQ(s.totalCostPrice, 50.0);
    EXPECT_EQ(s.price, 62.5);
    EXPECT_EQ(s.quantitySold, 1.25);
    EXPECT_EQ(s.productBatch, "batch-7");
    EXPECT_EQ(s.buyBackQuantitySold, 3.0);
    EXPECT_EQ(s.buyBackQuantityCancelled, 1.0);
    // The purchase held 1 here, but its writer leaves this key out, so the sold line falls back to
    // 0. The remaining serial numbers are written and do arrive.
    EXPECT_EQ(s.buyBackQuantityRemaining, 0.0);
    EXPECT_EQ(s.buyBackSerialNumberRemaining, QStringList{"C-1"});
    EXPECT_EQ(s.discount, 0.0);
    EXPECT_EQ(s.productUnitType, ProductUnitType::kilogram);
    // A line written without a batch number still reads as a sold line.
    PurchaseModel noBatch = p;
    noBatch.batchId.clear();
    EXPECT_EQ(SaleModel::fromJson(noBatch.toJson()).batchId, "");
}

// For both line types, checks the written text, the keys that must not be in it, and that nothing
// else is lost when it is read again.
TEST(InvoiceLines, WrittenLinesMatchGoldenAndLoseOnlyTheReadOnlyKeys)
{
    // The fixture is given a customer so that there is one for the writer to leave out.
    SaleModel sale = SaleModel::fromJson(with(saleJson(), "customerData", loadModelJson("customer.json")));
    // Written before the fields below are cleared, so the golden file reflects the line as it was
    // read.
    const json saleWritten = sale.toJson();
    expectGolden(saleWritten, "sale.golden.json");
    for (const char *key :
         {"buyBackQuantitySold", "buyBackQuantityReturned", "buyBackQuantityRemaining", "buyBackQuantityCancelled",
          "originalInvoice", "invoiceData", "productBatchData", "originalInvoiceReturn", "invoiceReturnData",
          "categoriesData", "customerData", "supplierData", "isReconciliationItem", "buyBackSerialNumberSold",
          "buyBackSerialNumberCancelled", "buyBackSerialNumberRemaining"})
        EXPECT_FALSE(saleWritten.contains(key)) << key;
    const SaleModel saleAgain = SaleModel::fromJson(saleWritten);
    // A second trip changes nothing: what was lost is lost in the first write.
    EXPECT_EQ(saleAgain.toJson(), saleWritten);
    // Puts the fields that are not written back to their defaults, which is how they stand in the
    // line read again. A new read-only field that the fixture fills has to be cleared here as
    // well, or the comparison below fails.
    sale.buyBackQuantitySold = sale.buyBackQuantityReturned = sale.buyBackQuantityRemaining =
        sale.buyBackQuantityCancelled = 0;
    sale.invoiceData.reset();
    sale.customerData.reset();
    sale.isReconciliationItem = false;
    sale.buyBackSerialNumberSold.clear();
    sale.buyBackSerialNumberRemaining.clear();
    // With those fields cleared the lines must match in full, so a written field that does not
    // survive the trip shows up here.
    EXPECT_EQ(saleAgain, sale);

    // The invoice is added so that the purchase, too, has a populated document that its writer
    // must drop.
    PurchaseModel purchase =
        PurchaseModel::fromJson(with(purchaseJson(), "invoiceData", with(minimalInvoiceJson(), "number", 3)));
    const json purchaseWritten = purchase.toJson();
    expectGolden(purchaseWritten, "purchase.golden.json");
    for (const char *key : {"buyBackQuantityRemaining", "buyBackSerialNumberCancelled", "invoiceData",
                            "invoiceReturnData", "categoriesData", "productBatchData"})
        EXPECT_FALSE(purchaseWritten.contains(key)) << key;
    const PurchaseModel purchaseAgain = PurchaseModel::fromJson(purchaseWritten);
    EXPECT_EQ(purchaseAgain.toJson(), purchaseWritten);
    // Fewer fields to clear than for the sale, because a purchase writes its sold and cancelled
    // buy-back quantities and its remaining serial numbers.
    purchase.buyBackQuantityRemaining = 0;
    purchase.buyBackSerialNumberCancelled.clear();
    purchase.invoiceData.reset();
    // Holds only if the three cleared fields are all that the written form loses.
    EXPECT_EQ(purchaseAgain, purchase);
}

// The three serial numbers each stand for one state: "C-1" is still among the remaining ones,
// "C-3" is in the cancelled list, and "C-2" is in neither, which makes it sold back.
TEST(PurchaseModel, BuyBackSerialNumbersStandInBuyBackCancelledOrSoldBack)
{
    const PurchaseModel p = PurchaseModel::fromJson(purchaseJson());
    EXPECT_EQ(p.buyBackSerialState("C-1"), BuyBackSerialState::inBuyBack);
    EXPECT_EQ(p.buyBackSerialState("C-3"), BuyBackSerialState::cancelled);
    EXPECT_EQ(p.buyBackSerialState("C-2"), BuyBackSerialState::soldBack);
}
