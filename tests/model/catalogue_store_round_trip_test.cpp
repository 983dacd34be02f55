// The writers' key order pinned by golden files, and every record of the catalogue, batch, store and business
// families read back equal from what its writer wrote.

#include "model/business.h"
#include "model/document_snapshot.h"
#include "model/json_read.h"
#include "model/product/category_model.h"
#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "model/reward_point_configuration.h"
#include "model/store.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

using namespace pos;
using namespace pos::test;
using json = Json;

namespace {

// Trailing line ends are cut because dump(2) ends without one, while a text file usually has one.
// A file that can't be opened gives an empty string here, and parsing that in the golden test then
// throws instead of comparing against nothing.
std::string goldenText(const std::string &name)
{
    std::ifstream in(modelDataPath(name));
    std::stringstream text;
    text << in.rdbuf();
    std::string content = text.str();
    while (!content.empty() && (content.back() == '\n' || content.back() == '\r'))
        content.pop_back();
    return content;
}

// Maps whose entries are data, not record keys: their order is the backend's, and the readers keep it.
bool holdsDataEntries(const std::string &key)
{
    // Matched by key name alone, at whatever depth the key appears, so a record field that shares
    // one of these names would keep its order too.
    return key == "discount" || key == "customFields" || key == "purchaseCompletedByCondition" ||
           key == "remainingStockByCondition";
}

// The same JSON with every record's keys in reverse order, so only the writer can put them back.
json reversedKeys(const json &value, bool keepOrder = false)
{
    // Elements stay in their places because position in a list is data. Each element starts again
    // with keepOrder false, so the records inside still have their keys turned round.
    if (value.is_array()) {
        json list = json::array();
        for (const json &element : value)
            list.push_back(reversedKeys(element));
        return list;
    }
    if (!value.is_object())
        return value;
    // The flag covers one level only. Under "discount" the condition entries stay in order, yet
    // the record held by an entry such as "cond-used" is reversed again, because "cond-used" is
    // not itself a data map key.
    std::vector<std::pair<std::string, json>> entries;
    for (auto it = value.begin(); it != value.end(); ++it)
        entries.emplace_back(it.key(), reversedKeys(it.value(), holdsDataEntries(it.key())));
    if (!keepOrder)
        std::reverse(entries.begin(), entries.end());
    json map = json::object();
    // Inserting one by one carries the new order into the object, which works only while the JSON
    // type keeps insertion order.
    for (auto &[key, entry] : entries)
        map[key] = std::move(entry);
    return map;
}

// Works on its own copy, so the caller's JSON is untouched. The source key has to be present, and
// a new target key lands at the end of the object, which doesn't matter to a reader that looks
// keys up by name.
json renamed(json value, const std::string &from, const std::string &to)
{
    value[to] = value[from];
    value.erase(from);
    return value;
}

// Moves the id out of the data and into the path: {"_id": "b1", "name": "x"} in "Business" becomes
// path "Business/b1" holding only the name. The model can then get its id only from the path. Data
// without "_id" throws at at().
DocumentSnapshot documentOf(const QString &collection, json data)
{
    const QString id = QString::fromStdString(data.at("_id").get<std::string>());
    data.erase("_id");
    return DocumentSnapshot(collection + "/" + id, JsonValue(data));
}

} // namespace

// Each golden file has to be exactly what the writer prints with an indent of two, since the
// comparison is on text. A new, moved or dropped key in a writer therefore needs the same change
// in its file.
TEST(CatalogueStoreGolden, WritersKeepTheirKeyOrder)
{
    struct Row
    {
        std::string file;
        std::function<json(const json &)> readAndWrite;
    };
    const QList<Row> rows{
        {"products_page.json", [](const json &in) { return ProductsModel::fromJson(in).toJson(); }},
        {"category.json", [](const json &in) { return CategoryModel::fromJson(renamed(in, "id", "_id")).toJson(); }},
        {"product_batch.json", [](const json &in) { return ProductBatchModel::fromJson(in).toJson(); }},
        {"store.json", [](const json &in) { return StoreModel::fromJson(in).toJson(); }},
        {"business.json",
         [](const json &in) { return BusinessModel::fromDocumentSnapshot(documentOf("Business", in)).toJson(); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.file);
        const std::string golden = goldenText(row.file);
        const json input = reversedKeys(json::parse(golden));
        // Guards the check below: if the reversal had changed nothing, a reader that merely passed
        // the order through would match as well.
        ASSERT_NE(input.dump(2), golden);
        EXPECT_EQ(row.readAndWrite(input).dump(2), golden);
    }
}

// Compares two read records, not two JSON texts. A key that the reader ignores is lost in the
// first read already and goes unnoticed here; the golden test is what would show it.
TEST(CatalogueStoreRoundTrip, WrittenRecordsReadBackEqual)
{
    const json products = loadModelJson("products_page.json");
    const json batch = loadModelJson("product_batch.json");
    const json store = loadModelJson("store.json");

    // One figure is a whole real (2.0) and the other an integer (7), to show that the number's
    // form in the input doesn't upset equality after a write.
    json integerFigures = batch;
    integerFigures["availableStock"] = 2.0;
    integerFigures["remainingStock"] = 7;
    // The sparse variants erase keys the readers can do without. What the writer puts out for a
    // missing value must read back as missing or as the same fallback, not as something new.
    json sparseBatch = batch;
    for (const char *key : {"availableStock", "serialNumberAvailable", "oldBarcode", "lostStock", "archive"})
        sparseBatch.erase(key);
    json sparseStore = store;
    for (const char *key : {"rewardPointConfiguration", "referral", "oldBarcodeSuffix", "buyBackDuration"})
        sparseStore.erase(key);
    json sparseProduct = products["products"][0];
    for (const char *key : {"discount", "costPriceFrom", "priceFrom", "batches", "serverTimestamp"})
        sparseProduct.erase(key);

    // The check is a callable so that it runs inside the loop, under the trace that names its row.
    // The lambdas hold references to the locals above and must not outlive this test.
    struct Row
    {
        const char *label;
        std::function<bool()> roundTrips;
    };
    // The read function is a parameter because the way back differs by model: plain JSON, a
    // renamed id, or a document snapshot.
    auto same = []<typename R>(const R &record, auto read) { return read(record.toJson()) == record; };
    const QList<Row> rows{
        {"product page",
         [&] {
             return same(ProductsModel::fromJson(products), [](const json &j) { return ProductsModel::fromJson(j); });
         }},
        {"sparse product",
         [&] {
             return same(ProductModel::fromJson(sparseProduct),
                         [](const json &j) { return ProductModel::fromJson(j); });
         }},
        {"product discount",
         [&] {
             return same(ProductDiscountModel::fromJson(products["products"][0]["discount"]["cond-used"]),
                         [](const json &j) { return ProductDiscountModel::fromJson(j); });
         }},
        {"category",
         [&] {
             return same(CategoryModel::fromJson(renamed(loadModelJson("category.json"), "id", "_id")),
                         [](const json &j) { return CategoryModel::fromJson(renamed(j, "id", "_id")); });
         }},
        {"batch",
         [&] {
             return same(ProductBatchModel::fromJson(batch),
                         [](const json &j) { return ProductBatchModel::fromJson(j); });
         }},
        {"batch with whole figures",
         [&] {
             return same(ProductBatchModel::fromJson(integerFigures),
                         [](const json &j) { return ProductBatchModel::fromJson(j); });
         }},
        {"sparse batch",
         [&] {
             return same(ProductBatchModel::fromJson(sparseBatch),
                         [](const json &j) { return ProductBatchModel::fromJson(j); });
         }},
        {"store",
         [&] { return same(StoreModel::fromJson(store), [](const json &j) { return StoreModel::fromJson(j); }); }},
        {"sparse store",
         [&] {
             return same(StoreModel::fromJson(sparseStore), [](const json &j) { return StoreModel::fromJson(j); });
         }},
        {"store through its document",
         [&] {
             // The first read is from plain JSON and the second from a document, so equality also
             // shows that both ways in agree, the id from the path included. The writer has to
             // emit "_id" for documentOf to find it.
             return same(StoreModel::fromJson(store),
                         [](const json &j) { return StoreModel::fromDocumentSnapshot(documentOf("Store", j)); });
         }},
        {"reward configuration",
         [&] {
             return same(RewardPointConfigurationModel::fromJson(store["rewardPointConfiguration"]),
                         [](const json &j) { return RewardPointConfigurationModel::fromJson(j); });
         }},
        {"business through its document",
         [&] {
             return same(BusinessModel::fromDocumentSnapshot(documentOf("Business", loadModelJson("business.json"))),
                         [](const json &j) { return BusinessModel::fromDocumentSnapshot(documentOf("Business", j)); });
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_TRUE(row.roundTrips());
    }

    // A whole figure written as a real stays a real, an integer an integer.
    const json written = ProductBatchModel::fromJson(integerFigures).toJson();
    EXPECT_TRUE(written["availableStock"].is_number_float());
    // This figure went in as the integer 7 and still comes out as a real.
    EXPECT_TRUE(written["remainingStock"].is_number_float());
}
