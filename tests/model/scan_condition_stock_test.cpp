/*
 * Pins how scan results, shared inventory articles, stock counts by condition and batches by
 * condition are read from JSON, and how the last three are written back. The builders at the top
 * give a complete valid input on each call; tests then change or remove single keys and compare
 * either the record or the key path reported by failedKey. Scan results embed the other records
 * (product, batch, article), so their failures show nested paths. Counts and indexes are strict
 * about integers, while an unknown scan kind falls back to a default.
 */
#include "model/json_read.h"
#include "model/product/product_condition_stock.h"
#include "model/product/product_scan_model.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

using namespace pos;
using namespace pos::test;
using json = Json;

namespace {

// Takes the first product of the page fixture; the scan test relies on its id being prod-1.
json scanProduct()
{
    return loadModelJson("products_page.json")["products"][0];
}

// Holds a value for each key the writer gives, with image as null, so that both the written null
// and its turn into an empty string in a new product can be checked.
json article()
{
    return json{{"id", "gi-1"},
                {"name", "Handset X2 128GB"},
                {"description", "Unlocked handset"},
                {"eanOrUpc", "0123456789012"},
                {"store", "global"},
                {"image", nullptr},
                {"deleted", false},
                {"blocked", false},
                {"synced", true},
                {"serverId", "srv-gi-1"},
                {"serverTimestamp", 1714000000000},
                {"createdOn", 1713000000000},
                {"createdBy", "user-1"}};
}

// The keys stand in the writer's order, because the test compares the dumped texts. Only _id and
// condition are strings; the rest are integers, and the test uses that split to choose a wrong
// value for each key.
json availability()
{
    return json{
        {"_id", "New"},         {"condition", "New"}, {"totalRemainingStock", 7},   {"totalAvailableStock", 5},
        {"totalLostStock", 1},  {"totalLost", 2},     {"totalTransferredStock", 0}, {"totalTransferringStock", 1},
        {"totalItemsSold", 12}, {"totalReserve", 1},  {"totalBuyBack", 0},          {"batchCount", 3}};
}

// Carries both optional records, productBatch and purchaseModel; a test removes them to see the
// null form. Here batchId is an integer, and the text "42" is refused.
json batchByCondition()
{
    return json{{"batchId", 42},
                {"productBatch", loadModelJson("product_batch.json")},
                {"purchaseModel", loadModelJson("purchase.json")},
                {"itemInStock", 2},
                {"itemsInReserve", 0},
                {"itemsInBuyBack", 1},
                {"lostTotal", 1}};
}

} // namespace

// Text that matches no kind exactly, including another letter case or an empty string, reads as
// SKU, so "product" does not give PRODUCT. A value that is not text is a failure, not a fallback.
TEST(ProductScanModel, ResultTypeIsComparedExactlyAndFallsBackToSku)
{
    struct Case
    {
        json value; // discarded: absent
        ProductScanResultType reads;
    };
    const std::vector<Case> cases = {
        {json(json::value_t::discarded), ProductScanResultType::SKU},
        {nullptr, ProductScanResultType::SKU},
        {"SKU", ProductScanResultType::SKU},
        {"PRODUCT_BATCH", ProductScanResultType::PRODUCT_BATCH},
        {"PRODUCT", ProductScanResultType::PRODUCT},
        {"GLOBAL_INVENTORY", ProductScanResultType::GLOBAL_INVENTORY},
        {"product", ProductScanResultType::SKU},
        {"Global_Inventory", ProductScanResultType::SKU},
        {"BATCH", ProductScanResultType::SKU},
        {"", ProductScanResultType::SKU},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.is_discarded() ? std::string("absent") : c.value.dump());
        // The barcode is required, so it is given here to leave resultType as the only thing under
        // test.
        json input = json{{"barcode", "SKU42"}};
        if (!c.value.is_discarded())
            input["resultType"] = c.value;
        EXPECT_EQ(ProductScanModel::fromJson(input).resultType, c.reads);
    }
    // Neither a number, a boolean nor an array holding a valid name may slip into the SKU
    // fallback.
    for (const json &bad : {json(1), json(true), json::array({"SKU"})})
        EXPECT_EQ(failedKey([&] {
                      return ProductScanModel::fromJson(json{{"barcode", "x"}, {"resultType", bad}});
                  }),
                  "resultType");
}

// The kind and the records are read independently: the reader neither demands the record that fits
// the kind nor drops one that does not. Callers therefore have to check the optional they need.
TEST(ProductScanModel, ReadsTheRecordsOfEveryFormWhateverTheKind)
{
    const json sku = json{{"barcode", "SKU42SN1"},
                          {"resultType", "SKU"},
                          {"product", scanProduct()},
                          {"productBatch", loadModelJson("product_batch.json")},
                          {"serialNumberSelected", "IMEI-B"},
                          {"serialNumberIndex", 1}};
    const ProductScanModel unit = ProductScanModel::fromJson(sku);
    EXPECT_EQ(unit.barcode, "SKU42SN1");
    ASSERT_TRUE(unit.product && unit.productBatch);
    EXPECT_EQ(unit.product->id, "prod-1");
    // Ties index and selection together: the batch's entry at 1 must be the selected "IMEI-B". The
    // reader takes the two from separate keys.
    EXPECT_EQ(unit.productBatch->serialNumberIndexes.at(*unit.serialNumberIndex), *unit.serialNumberSelected);
    EXPECT_FALSE(unit.globalInventory);

    // Nothing ties the records to the kind: a product result that also carries a batch keeps both.
    const ProductScanModel byProduct = ProductScanModel::fromJson(with(sku, "resultType", "PRODUCT"));
    EXPECT_EQ(byProduct.resultType, ProductScanResultType::PRODUCT);
    EXPECT_TRUE(byProduct.product && byProduct.productBatch);

    const ProductScanModel shared = ProductScanModel::fromJson(
        json{{"barcode", "0123456789012"}, {"resultType", "GLOBAL_INVENTORY"}, {"globalInventory", article()}});
    ASSERT_TRUE(shared.globalInventory);
    EXPECT_EQ(shared.globalInventory->id, "gi-1");
    EXPECT_FALSE(shared.product || shared.productBatch || shared.serialNumberIndex || shared.serialNumberSelected);
    // A null record counts as absent, whereas a value of the wrong type, such as the text "prod-1"
    // below, fails.
    EXPECT_EQ(ProductScanModel::fromJson(with(sku, "product", nullptr)).product, std::nullopt);

    // Works on a copy and removes the name inside the product, so the failure must be reported as
    // product.name and not just product.
    json badProduct = sku;
    badProduct["product"].erase("name");
    struct Bad
    {
        json input;
        QString key;
    };
    // The serial number index must be a JSON integer: 1.0 is refused although it is whole, and "1"
    // is not converted.
    for (const Bad &b :
         std::vector<Bad>{{without(sku, "barcode"), "barcode"},
                          {with(sku, "barcode", 42), "barcode"},
                          {with(sku, "product", "prod-1"), "product"},
                          {badProduct, "product.name"},
                          {with(sku, "productBatch", json::array()), "productBatch"},
                          {with(sku, "globalInventory", without(article(), "store")), "globalInventory.store"},
                          {with(sku, "serialNumberIndex", 1.0), "serialNumberIndex"},
                          {with(sku, "serialNumberIndex", "1"), "serialNumberIndex"},
                          {with(sku, "serialNumberSelected", 7), "serialNumberSelected"}}) {
        SCOPED_TRACE(b.key.toStdString());
        EXPECT_EQ(failedKey([&] { return ProductScanModel::fromJson(b.input); }), b.key);
    }
}

// The article is written under id, not _id, and toNewProduct turns it into a product that has no
// id, prices or tax rates yet.
TEST(GlobalInventoryModel, WritesIdUnderIdAndPreparesANewProduct)
{
    const GlobalInventoryModel full = GlobalInventoryModel::fromJson(article());
    // Comparing text pins the key order, the null image and the timestamps as integers, which a
    // comparison of parsed values could let pass.
    EXPECT_EQ(full.toJson().dump(),
              R"({"id":"gi-1","name":"Handset X2 128GB","description":"Unlocked handset","eanOrUpc":"0123456789012",)"
              R"("store":"global","image":null,"deleted":false,"blocked":false,"synced":true,"serverId":"srv-gi-1",)"
              R"("serverTimestamp":1714000000000,"createdOn":1713000000000,"createdBy":"user-1"})");
    EXPECT_EQ(GlobalInventoryModel::fromJson(full.toJson()), full);

    // Holds exactly the required keys, so the loop below can remove them one by one and expect
    // that key in the failure.
    json bare = json{{"name", "Cable"}, {"store", "global"}, {"deleted", false}, {"blocked", false}, {"synced", false}};
    const json written = GlobalInventoryModel::fromJson(bare).toJson();
    // An article without an id still writes the key, with an empty string.
    EXPECT_EQ(written["id"], "");
    EXPECT_FALSE(written.contains("_id"));
    // An _id in the input is ignored: the id stays empty instead of becoming gi-2.
    EXPECT_EQ(GlobalInventoryModel::fromJson(with(bare, "_id", "gi-2")).id, "");
    for (const char *key : {"name", "store", "deleted", "blocked", "synced"})
        EXPECT_EQ(failedKey([&] { return GlobalInventoryModel::fromJson(without(bare, key)); }), key);
    // An optional key is still checked when present, so a fractional timestamp fails.
    EXPECT_EQ(failedKey([&] { return GlobalInventoryModel::fromJson(with(bare, "serverTimestamp", 1.5)); }),
              "serverTimestamp");

    const ProductModel made = full.toNewProduct();
    EXPECT_EQ(made.name, "Handset X2 128GB");
    EXPECT_EQ(made.description, "Unlocked handset");
    EXPECT_EQ(made.eanOrUpc, "0123456789012");
    // The article has no barcode of its own; the new product's barcode is filled from eanOrUpc,
    // the same source as the field above.
    EXPECT_EQ(made.barcode, "0123456789012");
    EXPECT_EQ(made.image, "");
    EXPECT_EQ(made.condition, "New");
    EXPECT_EQ(made.type, "product");
    EXPECT_TRUE(made.enableStock);
    EXPECT_FALSE(made.enableSerialNumber);
    // The article's gi-1 must not carry over, or the new product would look like an existing
    // record.
    EXPECT_EQ(made.id, "");
    // The article holds no price or tax, so these figures must start at a defined 0.
    for (const double figure :
         {made.costPrice, made.price, made.vat, made.gst, made.utgst, made.igst, made.cgst, made.sgst})
        EXPECT_EQ(figure, 0.0);
    // Missing optional text becomes an empty string, and without an eanOrUpc the barcode is empty
    // too.
    const ProductModel fromBare = GlobalInventoryModel::fromJson(bare).toNewProduct();
    EXPECT_EQ(fromBare.description, "");
    EXPECT_EQ(fromBare.barcode, "");
}

// No key has a default here: removing one or giving it the wrong type fails under that key's name.
// That includes the two text keys, _id and condition.
TEST(ProductAvailabilityByConditionModel, AllKeysAreRequiredIntegers)
{
    const ProductAvailabilityByConditionModel a = ProductAvailabilityByConditionModel::fromJson(availability());
    EXPECT_EQ(a.toJson().dump(), availability().dump());
    EXPECT_EQ(ProductAvailabilityByConditionModel::fromJson(a.toJson()), a);
    // Kept in one named object because begin and end must come from the same container; two calls
    // to availability() would give iterators of different objects.
    const json keys = availability();
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        const std::string key = it.key();
        SCOPED_TRACE(key);
        EXPECT_EQ(
            failedKey([&] { return ProductAvailabilityByConditionModel::fromJson(without(availability(), key)); }),
            QString::fromStdString(key));
        // Picks a value that is wrong for the key's type: the integer 5 for a text key, the real
        // 2.5 for a count, which must not be rounded or cut.
        const json wrong = it.value().is_string() ? json(5) : json(2.5);
        EXPECT_EQ(
            failedKey([&] { return ProductAvailabilityByConditionModel::fromJson(with(availability(), key, wrong)); }),
            QString::fromStdString(key));
    }
    // A null entry is skipped, not refused: three entries give two records, and list[1] is the
    // third input.
    const QList<ProductAvailabilityByConditionModel> list = ProductAvailabilityByConditionModel::listFromJson(
        json::array({availability(), nullptr, with(availability(), "condition", "Used")}));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].condition, "Used");
    // An entry that is neither null nor an object fails, named by its position under "data".
    EXPECT_EQ(failedKey([] { return ProductAvailabilityByConditionModel::listFromJson(json::array({"New"})); }),
              "data[0]");
}

TEST(ProductBatchByConditionModel, WritesAbsentRecordsAsNull)
{
    const ProductBatchByConditionModel full = ProductBatchByConditionModel::fromJson(batchByCondition());
    ASSERT_TRUE(full.productBatch && full.purchaseModel);
    const json written = full.toJson();
    EXPECT_EQ(written["productBatch"], full.productBatch->toJson());
    EXPECT_EQ(written["purchaseModel"], full.purchaseModel->toJson());

    // Both records are removed, so the nulls in the text below come from the writer and not from
    // the input.
    const ProductBatchByConditionModel bare =
        ProductBatchByConditionModel::fromJson(without(without(batchByCondition(), "productBatch"), "purchaseModel"));
    EXPECT_EQ(bare.toJson().dump(), R"({"batchId":42,"productBatch":null,"purchaseModel":null,"itemInStock":2,)"
                                    R"("itemsInReserve":0,"itemsInBuyBack":1,"lostTotal":1})");
    // Null and absent records must read alike, otherwise a written record would not come back
    // equal.
    EXPECT_EQ(ProductBatchByConditionModel::fromJson(bare.toJson()), bare);

    struct Bad
    {
        json input;
        QString key;
    };
    // Counts must be present and whole: null for lostTotal fails, although null is accepted for
    // the two records. Those in turn must be objects, not an id such as "batch-1".
    for (const Bad &b : std::vector<Bad>{{without(batchByCondition(), "batchId"), "batchId"},
                                         {with(batchByCondition(), "batchId", "42"), "batchId"},
                                         {with(batchByCondition(), "productBatch", "batch-1"), "productBatch"},
                                         {with(batchByCondition(), "purchaseModel", json::array()), "purchaseModel"},
                                         {with(batchByCondition(), "itemInStock", 2.5), "itemInStock"},
                                         {without(batchByCondition(), "itemsInReserve"), "itemsInReserve"},
                                         {without(batchByCondition(), "itemsInBuyBack"), "itemsInBuyBack"},
                                         {with(batchByCondition(), "lostTotal", nullptr), "lostTotal"}}) {
        SCOPED_TRACE(b.key.toStdString());
        EXPECT_EQ(failedKey([&] { return ProductBatchByConditionModel::fromJson(b.input); }), b.key);
    }
    // The null comes first, so the one remaining record must move up to index 0. Its own null
    // records do not cause it to be skipped.
    const QList<ProductBatchByConditionModel> list =
        ProductBatchByConditionModel::listFromJson(json::array({nullptr, bare.toJson()}));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0], bare);
}
