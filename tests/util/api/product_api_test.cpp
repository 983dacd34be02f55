// The product, batch and category operations against the loopback backend: the wire form of every call, search texts
// and ids that survive the trip, and the condition id added to a batch change.

#include "util/api/product_api.h"

#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "support/run_task.h"
#include "util/api/endpoint_fixture.h"

#include "model/json.h"

using namespace pos;
using namespace pos::api;
using namespace pos::test;

namespace {

// The three ids differ from each other, so a call that puts the wrong one into its path cannot
// match its row. Each holds at least one character that the encoder has to escape.
const QString kProductId = QStringLiteral("p/1 #");
const QString kEncodedProductId = QStringLiteral("p%2F1%20%23");
// A raw "?" would end the path and start the query, leaving only "b" as the id.
const QString kBatchId = QStringLiteral("b?2");
const QString kEncodedBatchId = QStringLiteral("b%3F2");
const QString kCategoryId = QStringLiteral("c=3");
// The expected path has "=" escaped as %3D, although the character does not separate path
// segments.
const QString kEncodedCategoryId = QStringLiteral("c%3D3");

// Supplies both the full JSON for the create and update rows and the id for the calls that take a
// whole product, such as getProductBatchesInReserve, which puts only that id into its path.
ProductModel sampleProduct()
{
    ProductModel product;
    product.id = kProductId;
    product.name = QStringLiteral("Handset");
    product.type = QStringLiteral("product");
    product.store = kStoreId;
    product.price = 120;
    return product;
}

// The batch has two identifiers that must not be confused. Its id, "b?2", addresses it in the
// update path, while the number 42 is what getProductBatchByBatchId looks up, as the path segment
// by_batchId/42.
ProductBatchModel sampleBatch()
{
    ProductBatchModel batch;
    batch.id = kBatchId;
    batch.product = kProductId;
    batch.name = QStringLiteral("Handset");
    batch.condition = QStringLiteral("Used");
    batch.store = kStoreId;
    batch.batchId = 42;
    return batch;
}

// Serves as the record for the category rows and also as the category of a product filter, where
// only its id reaches the query, as category=c=3 before encoding.
CategoryModel sampleCategory()
{
    CategoryModel category;
    category.id = kCategoryId;
    category.name = QStringLiteral("Phones");
    category.store = kStoreId;
    return category;
}

// Builds the body expected from a create call, which leaves out the record's own id. The key
// differs by type: "_id" for products and batches, "id" for categories. The JSON is taken by
// value, so the caller's object keeps its keys.
Json without(Json json, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        // This is EXPECT and not ASSERT because gtest's fatal assertions return without a value
        // and so do not compile in a function that returns one. The loop goes on after a failure,
        // and erasing the absent key then changes nothing.
        EXPECT_TRUE(json.contains(key)) << "the writer has no " << key; // else the removal proves nothing
        json.erase(key);
    }
    return json;
}

// Builds the eleven query items of getProduct in the order they are sent. Page "2", discountActive
// "all" and the store are fixed here, so a row using this helper has to call getProduct with page
// 2 and kStoreId. All eight parameters are strings, so the compiler will not notice two that are
// swapped: status and type come before orderBy and sortBy.
QueryItems productQuery(const QString &query, const QString &category, const QString &status, const QString &type,
                        const QString &orderBy, const QString &sortBy, const QString &remaining,
                        const QString &outOfStock)
{
    // Values are plain text: the store is listed as store&1 here, while the raw query checked
    // further down carries it as store%261.
    return {{"query", query},
            {"page", "2"},
            {"discountActive", "all"},
            {"category", category},
            {"productStatus", status},
            {"type", type},
            {"store", kStoreId},
            {"orderBy", orderBy},
            {"sortBy", sortBy},
            {"remainingStockCondition", remaining},
            {"outOfStockCondition", outOfStock}};
}

// Needed only for the suite name; the setup is that of EndpointTest.
class ProductApiTest : public EndpointTest
{
};

// One row per call variant. Operations with optional arguments get one row with the defaults and
// another with them set, so that both the default values and the passing on of the caller's values
// are pinned down.
TEST_F(ProductApiTest, EveryOperationSendsItsWireForm)
{
    const ProductModel product = sampleProduct();
    const ProductBatchModel batch = sampleBatch();
    const CategoryModel category = sampleCategory();
    // The values are positional: category, orderBy, sortBy, productStatus, type, then the
    // remaining and out-of-stock conditions. This is not the order of productQuery, which takes
    // status and type before the sorting. Each value differs from its default (for example "desc"
    // against "asc"), so a filter field that was ignored would show up as the default in the
    // query.
    const ProductFilter chosen{category, "itemsSold", "desc", "inStock", "service", "some", "none"};

    // The server is part of what is checked: troubleShootProduct must reach the dedicated one, the
    // other rows the api one. GET rows expect no body at all, whereas the DELETE and PATCH rows
    // expect an empty JSON object. Argument order and path order can differ: getScannedProduct
    // takes the scanned code first, but the path has the store first. Some items come from the
    // operation and not the caller, such as page=0 and reserved=false in getSalesInReserve.
    expectWireTable({
        // Products.
        {"getProduct with its defaults", [&] { return getProduct(2, kSearch, kStoreId); }, "GET", Server::api,
         "products", productQuery(kSearch, "", "all", "all", "name", "asc", "all", "all"), ExpectedBody::none()},
        {"getProduct with every filter", [&] { return getProduct(2, "", kStoreId, chosen); }, "GET", Server::api,
         "products", productQuery("", kCategoryId, "inStock", "service", "itemsSold", "desc", "some", "none"),
         ExpectedBody::none()},
        {"getAutocompleteProduct",
         [&] { return getAutocompleteProduct(kSearch, kStoreId); },
         "GET",
         Server::api,
         "products/autocomplete",
         {{"query", kSearch}, {"store", kStoreId}},
         ExpectedBody::none()},
        {"postProduct",
         [&] { return postProduct(product); },
         "POST",
         Server::api,
         "products",
         {},
         ExpectedBody::exactJson(without(product.toJson(), {"_id"}))},
        {"putProduct",
         [&] { return putProduct(product); },
         "PUT",
         Server::api,
         "products/" + kEncodedProductId,
         {},
         ExpectedBody::exactJson(product.toJson())},
        {"deleteProduct",
         [&] { return deleteProduct(kProductId); },
         "DELETE",
         Server::api,
         "products/" + kEncodedProductId,
         {},
         ExpectedBody::exact("{}")},
        {"troubleShootProduct",
         [&] { return troubleShootProduct(kProductId); },
         "PATCH",
         Server::dedicated,
         "products/troubleshoot/" + kEncodedProductId,
         {},
         ExpectedBody::exact("{}")},
        {"getScannedProduct",
         [&] { return getScannedProduct("SKU42/SN 1", kStoreId); },
         "GET",
         Server::api,
         "products/scan/" + kEncodedStoreId + "/SKU42%2FSN%201",
         {},
         ExpectedBody::none()},

        // Product batches.
        {"getProductBatch",
         [&] { return getProductBatch(5, kSearch, kStoreId); },
         "GET",
         Server::api,
         "product/batch/" + kEncodedStoreId,
         {{"query", kSearch}, {"page", "5"}},
         ExpectedBody::none()},
        {"getProductBatchInStock",
         [&] { return getProductBatchInStock("", "name", 1, "inStock", "all", kSearch, "asc", kStoreId); },
         "GET",
         Server::api,
         "product/batch/" + kEncodedStoreId,
         {{"query", kSearch},
          {"page", "1"},
          {"category", ""},
          {"productStatus", "inStock"},
          {"type", "all"},
          {"orderBy", "name"},
          {"sortBy", "asc"}},
         ExpectedBody::none()},
        {"getProductBatchesFilteredByProduct",
         [&] { return getProductBatchesFilteredByProduct(product, kSearch, kStoreId); },
         "GET",
         Server::api,
         "product/batch/" + kEncodedStoreId + "/filter/product/" + kEncodedProductId,
         {{"query", kSearch}, {"page", "0"}},
         ExpectedBody::none()},
        {"getProductBatchLostStock",
         [&] { return getProductBatchLostStock(0, kProductId, "product", kStoreId); },
         "GET",
         Server::api,
         "product/batch/lost/stock/" + kEncodedStoreId,
         {{"page", "0"}, {"searchField", "product"}, {"query", kProductId}},
         ExpectedBody::none()},
        {"getProductBatchesInStock",
         [&] { return getProductBatchesInStock(kProductId); },
         "GET",
         Server::api,
         "product/batch/in-stock/" + kEncodedProductId,
         {},
         ExpectedBody::none()},
        {"getProductBatchesInReserve",
         [&] { return getProductBatchesInReserve(product); },
         "GET",
         Server::api,
         "product/batch/in-reserve/" + kEncodedProductId,
         {},
         ExpectedBody::none()},
        {"getProductBatchesWithRemainingStock",
         [&] { return getProductBatchesWithRemainingStock(kProductId); },
         "GET",
         Server::api,
         "product/batch/remaining-stock/" + kEncodedProductId,
         {},
         ExpectedBody::none()},
        {"getProductBatchByCondition",
         [&] { return getProductBatchByCondition("Like New", kProductId); },
         "GET",
         Server::api,
         "product/batch/product-batch-by-condition/Like%20New/" + kEncodedProductId,
         {},
         ExpectedBody::none()},
        {"getProductAvailabilityByCondition",
         [&] { return getProductAvailabilityByCondition(product); },
         "GET",
         Server::api,
         "product/batch/product-availability-by-conditions/" + kEncodedProductId,
         {},
         ExpectedBody::none()},
        {"getProductBatchByBatchId",
         [&] { return getProductBatchByBatchId("42", kStoreId); },
         "GET",
         Server::api,
         "product/batch/by_batchId/42",
         {{"store", kStoreId}},
         ExpectedBody::none()},
        {"postProductBatch",
         [&] { return postProductBatch(batch); },
         "POST",
         Server::api,
         "product/batch",
         {},
         ExpectedBody::exactJson(without(batch.toJson(), {"_id"}))},
        {"putProductBatch",
         [&] { return putProductBatch(batch); },
         "PUT",
         Server::api,
         "product/batch/" + kEncodedBatchId,
         {},
         ExpectedBody::exactJson(batch.toJson())},
        {"markAsFoundOnProductBatchLostItems",
         [&] {
             // The quantity comes before the serial numbers in the call but after them in the
             // expected text. The next row passes a quantity of 3 with no serial numbers: the
             // quantity is sent as given, not counted from the list, and the empty list still goes
             // out as [].
             return markAsFoundOnProductBatchLostItems(kBatchId, 2, {"SN1", "SN2"});
         },
         "PUT",
         Server::api,
         "product/batch/mark-as-found/" + kEncodedBatchId,
         {},
         ExpectedBody::exact(R"({"serialNumbers":["SN1","SN2"],"quantityToMark":2})")},
        {"markAsFoundOnProductBatchLostItems without serial numbers",
         [&] { return markAsFoundOnProductBatchLostItems(kBatchId, 3, {}); },
         "PUT",
         Server::api,
         "product/batch/mark-as-found/" + kEncodedBatchId,
         {},
         ExpectedBody::exact(R"({"serialNumbers":[],"quantityToMark":3})")},
        {"postProductBatchLogNotes",
         [&] { return postProductBatchLogNotes("http://127.0.0.1/n.png", "Scratched", kBatchId, "s1"); },
         "POST",
         Server::api,
         "product/batch/notes/" + kEncodedBatchId,
         {},
         ExpectedBody::exact(
             R"({"notes":"Scratched","image":"http://127.0.0.1/n.png","serialNumbersAffected":[],"staff":"s1"})")},
        {"postProductBatchLogNotes without image or staff",
         [&] { return postProductBatchLogNotes(std::nullopt, "", kBatchId, std::nullopt); },
         "POST",
         Server::api,
         "product/batch/notes/" + kEncodedBatchId,
         {},
         ExpectedBody::exact(R"({"notes":"","image":null,"serialNumbersAffected":[],"staff":null})")},

        // Batch history and sales figures.
        {"getProductBatchHistory",
         [&] { return getProductBatchHistory(kBatchId); },
         "GET",
         Server::api,
         "product/batch/history/" + kEncodedBatchId,
         {},
         ExpectedBody::none()},
        {"getProductBatchSalesHistory",
         [&] { return getProductBatchSalesHistory(kBatchId); },
         "GET",
         Server::api,
         "product/batch/sales-history/" + kEncodedBatchId,
         {},
         ExpectedBody::none()},
        {"getProductBatchAverageDaysToSell",
         [&] { return getProductBatchAverageDaysToSell(kBatchId); },
         "GET",
         Server::api,
         "product/batch/average-days-to-sell/" + kEncodedBatchId,
         {},
         ExpectedBody::none()},
        {"getProductConditionWiseAverageDaysToSell",
         [&] { return getProductConditionWiseAverageDaysToSell(kProductId, "Like New"); },
         "GET",
         Server::api,
         "products/average-days-to-sell/" + kEncodedProductId,
         {{"condition", "Like New"}},
         ExpectedBody::none()},
        {"getProductConditionSalesHistory",
         [&] { return getProductConditionSalesHistory(kProductId, "A&B"); },
         "GET",
         Server::api,
         "products/sales-history/" + kEncodedProductId,
         {{"condition", "A&B"}},
         ExpectedBody::none()},
        {"getSalesInReserve",
         [&] { return getSalesInReserve(kProductId, kStoreId); },
         "GET",
         Server::api,
         "sales/in_reserve/by_product/" + kEncodedStoreId,
         {{"page", "0"}, {"product", kProductId}, {"reserved", "false"}},
         ExpectedBody::none()},

        // Categories.
        {"getCategory with its defaults",
         [&] { return getCategory(0, kSearch, kStoreId); },
         "GET",
         Server::api,
         "categories",
         {{"query", kSearch},
          {"page", "0"},
          {"store", kStoreId},
          {"orderBy", "name"},
          {"sortBy", "asc"},
          {"disableFuzzy", "false"},
          {"filterAvailability", "false"}},
         ExpectedBody::none()},
        {"getCategory with every filter",
         [&] {
             // The braces fill the options by position: orderBy, sortBy, disableFuzzy,
             // filterAvailability. All four differ from the defaults in the row above, which are
             // name, asc, false and false.
             return getCategory(4, "", kStoreId, {"createdOn", "desc", true, true});
         },
         "GET",
         Server::api,
         "categories",
         {{"query", ""},
          {"page", "4"},
          {"store", kStoreId},
          {"orderBy", "createdOn"},
          {"sortBy", "desc"},
          {"disableFuzzy", "true"},
          {"filterAvailability", "true"}},
         ExpectedBody::none()},
        {"getCategoryAutoComplete",
         [&] { return getCategoryAutoComplete(kSearch, kStoreId); },
         "GET",
         Server::api,
         "categories/autocomplete",
         {{"query", kSearch}, {"store", kStoreId}},
         ExpectedBody::none()},
        {"getTrendingCategory",
         [&] { return getTrendingCategory(kStoreId); },
         "GET",
         Server::api,
         "categories/trending",
         {{"", ""}, {"store", kStoreId}, {"filterAvailability", "true"}},
         ExpectedBody::none()},
        {"getCategoryByID",
         [&] { return getCategoryByID(kCategoryId); },
         "GET",
         Server::api,
         "categories/" + kEncodedCategoryId,
         {},
         ExpectedBody::none()},
        {"postCategory",
         [&] { return postCategory(category); },
         "POST",
         Server::api,
         "categories",
         {},
         ExpectedBody::exactJson(without(category.toJson(), {"id"}))},
        {"putCategory",
         [&] { return putCategory(category); },
         "PUT",
         Server::api,
         "categories/" + kEncodedCategoryId,
         {},
         ExpectedBody::exactJson(category.toJson())},
        {"deleteCategory",
         [&] { return deleteCategory(kCategoryId); },
         "DELETE",
         Server::api,
         "categories/" + kEncodedCategoryId,
         {},
         ExpectedBody::exact("{}")},
        {"putStoreCategoryAvailability",
         [&] { return putStoreCategoryAvailability(kCategoryId, kStoreId, false); },
         "PUT",
         Server::api,
         "categories/store-availability/" + kEncodedCategoryId,
         {},
         ExpectedBody::exact(R"({"store":"store&1","available":false})")},
    });
}

// Covers the two optional arguments of putProductBatch, the condition id and the list of keys to
// send as null. Both are judged against the record's own JSON, so the test needs no change when
// the record gains a field.
TEST_F(ProductApiTest, ABatchChangeAddsAChosenConditionAfterTheRecordsKeys)
{
    const ProductBatchModel batch = sampleBatch();
    // The baseline for all three calls below. Comparing its dump with the sent text checks the
    // order of the keys as well as their values.
    const Json written = batch.toJson();

    // An empty condition id counts as none: the body must equal the plain record, with no
    // "conditionId" key holding an empty string.
    RecordedCall call = callAndRecord([&] { return putProductBatch(batch, QString()); });
    EXPECT_EQ(call.request.body.toStdString(), written.dump());

    call = callAndRecord([&] { return putProductBatch(batch, QStringLiteral("cond-9")); });
    const Json sent = Json::parse(call.request.body.toStdString());
    // Exactly one key more than the record. A mismatch ends the test here, before the checks below
    // look at that extra key.
    ASSERT_EQ(sent.size(), written.size() + 1);
    // The position is read from the body as it was sent: the added key must be the last one.
    EXPECT_EQ(bodyKeys(call.request.body).constLast().toStdString(), "conditionId");
    EXPECT_EQ(sent["conditionId"], "cond-9");
    // Works on a copy, with the added key taken out again. What remains must match the record's
    // text exactly, which shows that adding the condition did not change, drop or move any of the
    // record's own keys.
    Json rest = sent;
    rest.erase("conditionId");
    EXPECT_EQ(rest.dump(), written.dump());

    // Keys sent as null stay in their place; a key the record does not write is not added.
    call = callAndRecord([&] {
        // No condition this time, only keys to blank out. The first is one the record writes; "x"
        // is not, and stands for a name that must be skipped.
        return putProductBatch(batch, std::nullopt, {QStringLiteral("serialNumberLost"), QStringLiteral("x")});
    });
    Json expected = written;
    // Assigning to a key that already exists replaces its value and leaves its position alone, so
    // the expected text has null exactly where the old value stood. "x" is not set here, so a body
    // that included it would fail the comparison.
    expected["serialNumberLost"] = nullptr;
    EXPECT_EQ(call.request.body.toStdString(), expected.dump());
}

// Looks at the raw query and path text, where encoding mistakes are visible. In decoded form a
// value that was split in two, or escaped twice, would be harder to recognise.
TEST_F(ProductApiTest, SearchTextsAndIdsArriveEncodedAsOneValue)
{
    RecordedCall call = callAndRecord([&] { return getProduct(0, kSearch, kStoreId); });
    // Both the search text and the store id contain "&", and each must stay one value: store&1
    // travels as store%261. The category has no default value, yet its key is still sent, as
    // "category=" with nothing after it.
    EXPECT_EQ(call.request.query.toStdString(),
              "query=a%26b%3Dc%23d%2Fe%20f&page=0&discountActive=all&category=&productStatus=all&type=all&"
              "store=store%261&orderBy=name&sortBy=asc&remainingStockCondition=all&outOfStockCondition=all");
    call = callAndRecord([&] { return getProductBatchLostStock(0, "", "name", kStoreId); });
    // An empty search text keeps its key as well, so the query ends in "query=".
    EXPECT_EQ(call.request.query.toStdString(), "page=0&searchField=name&query=");
    // Three different cases in one call: "+" becomes %2B, "%" becomes %25 so that it cannot be
    // read as the start of an escape, and "ü" becomes %C3%BC, the two bytes of its UTF-8 form.
    call = callAndRecord([&] { return getScannedProduct(QStringLiteral("+100%"), QStringLiteral("ü")); });
    EXPECT_EQ(call.request.path.toStdString(), "/products/scan/%C3%BC/%2B100%25");
}

// Qt drops dot segments (also percent-encoded ones) and an empty value merges two segments: a scanned ".." would
// reach "products/scan" with the staff token. Such a value is refused before anything is sent, in any operation.
TEST_F(ProductApiTest, PathValuesThatWouldChangeTheResourceAreRefusedBeforeSending)
{
    // The empty value and the two dot segments are the complete set refused here; longer runs of
    // dots are allowed, as the end of the test shows.
    const QList<QString> values{QString(), QStringLiteral("."), QStringLiteral("..")};
    for (const QString &value : values) {
        // Adds the current value to any failure message, since the same assertions run once per
        // value.
        SCOPED_TRACE(value.toStdString());
        // Each of the two path positions is tried with an ordinary value in the other, so the
        // exception can only be due to the one under test.
        EXPECT_THROW(runTask(getScannedProduct(value, kStoreId)), ApiPathValueError);
        EXPECT_THROW(runTask(getScannedProduct(QStringLiteral("123"), value)), ApiPathValueError);
        EXPECT_THROW(runTask(getProductBatchesInStock(value)), ApiPathValueError);
        // Deleting is included because the id is the last segment: with an empty one the path
        // would be just "products/", which names no single product.
        ProductModel product = sampleProduct();
        product.id = value;
        EXPECT_THROW(runTask(deleteProduct(product.id)), ApiPathValueError);
    }
    // The exception alone does not show that nothing was sent first, so both servers must have
    // recorded no request. These checks have to stay ahead of the call below, which does send one.
    EXPECT_TRUE(apiServer.requests().isEmpty());
    EXPECT_TRUE(dedicatedServer.requests().isEmpty());
    // Dots inside a value, and a value that only looks like an encoded dot, still travel as one segment.
    RecordedCall call = callAndRecord([&] { return getScannedProduct(QStringLiteral("..."), QStringLiteral("%2e")); });
    // The store "%2e" has its percent sign encoded and arrives as %252e, so decoding once gives
    // back the text "%2e" and not a dot. The scanned "..." needs no encoding and stays the last
    // segment.
    EXPECT_EQ(call.request.path.toStdString(), "/products/scan/%252e/...");
}

} // namespace
