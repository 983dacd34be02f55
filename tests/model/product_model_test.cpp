/*
 * Checks how product records and pages of products are read from JSON and written back. Each test
 * starts from the products_page.json fixture, changes a few keys on its own copy and passes it to
 * fromJson. It then looks at the fields, at what toJson gives or, for input that must be refused,
 * at the key path failedKey reports. Together the tests draw the line between values that fall
 * back to a default and values that fail the read.
 */
#include "model/json_read.h"
#include "model/product/product_model.h"
#include "model_fixture.h"
#include "util/clock.h"

#include <gtest/gtest.h>

using namespace pos;
using namespace pos::test;
using json = Json;

namespace {

// Gives the caller its own copy, so a test can overwrite or erase keys without changing what the
// next call returns. The fixture's products list must hold at least one element.
json productJson()
{
    return loadModelJson("products_page.json")["products"][0];
}

// Pins the clock for one scope. The destructor also runs when an ASSERT leaves the test early, so
// the pinned time does not reach later tests. It clears the time instead of restoring the previous
// one, so these must not be nested.
class FixedClock
{
public:
    explicit FixedClock(qint64 now) { Clock::setNowMsForTesting(now); }
    ~FixedClock() { Clock::setNowMsForTesting(std::nullopt); }
};

} // namespace

TEST(ProductModel, UnitTypeIsReadButNeverWritten)
{
    struct Row
    {
        const char *label;
        json value; // discarded: key absent
        ProductUnitType expected;
    };
    const QList<Row> rows{
        {"absent", json(json::value_t::discarded), ProductUnitType::unit},
        {"null", nullptr, ProductUnitType::unit},
        {"capitals", "KILOGRAM", ProductUnitType::kilogram},
        {"mixed case", "Litre", ProductUnitType::litre},
        {"unknown", "kg", ProductUnitType::unit},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        json input = productJson();
        // The absent row only skips the assignment and erases nothing, so it stands for a missing
        // key as long as the fixture's product has no productUnitType of its own.
        if (!row.value.is_discarded())
            input["productUnitType"] = row.value;
        const ProductModel product = ProductModel::fromJson(input);
        EXPECT_EQ(product.productUnitType, row.expected);
        // Reading and writing back therefore drops the unit: a kilogram product read from this
        // output would come back as unit.
        EXPECT_FALSE(product.toJson().contains("productUnitType"));
    }
    EXPECT_EQ(failedKey([] { return ProductModel::fromJson(with(productJson(), "productUnitType", 1)); }),
              "productUnitType");
}

TEST(ProductModel, PriceFromFiguresFallBackToThePrices)
{
    // Read: absent or null falls back to the price the backend keeps beside it.
    for (const json &missing : {json(json::value_t::discarded), json(nullptr)}) {
        json input = productJson();
        input["costPrice"] = "250.5";
        input["price"] = 399;
        if (missing.is_discarded()) {
            input.erase("costPriceFrom");
            input.erase("priceFrom");
        } else {
            input["costPriceFrom"] = missing;
            input["priceFrom"] = missing;
        }
        const ProductModel product = ProductModel::fromJson(input);
        EXPECT_EQ(product.costPriceFrom, 250.5);
        EXPECT_EQ(product.priceFrom, 399.0);
    }
    const ProductModel sent = ProductModel::fromJson(productJson());
    EXPECT_EQ(sent.costPriceFrom, 240.0);
    EXPECT_EQ(sent.priceFrom, 379.0);

    // Write: a product built in code without them sends its prices in their place.
    ProductModel built;
    built.costPrice = 12.25;
    built.price = 20;
    const json written = built.toJson();
    EXPECT_EQ(written["costPriceFrom"], json(12.25));
    EXPECT_EQ(written["priceFrom"], json(20.0));
    built.priceFrom = 18;
    EXPECT_EQ(built.toJson()["priceFrom"], json(18.0));

    // The fallback covers absent and null; a text that is no number still fails, even with a
    // readable price beside it.
    EXPECT_EQ(failedKey([] { return ProductModel::fromJson(with(productJson(), "priceFrom", "n/a")); }), "priceFrom");
}

TEST(ProductModel, RepeatedBatchesAreKeptOnceAtTheirFirstPlace)
{
    json input = productJson();
    input["batches"] = json::array({"b1", "b2", "b1", "b3", "b2"});
    // Entries are compared as whole JSON values. The object with _id b2 and the plain text b2
    // differ, so both stay, and the second, identical object is dropped.
    input["remainingBatches"] = json::array({json{{"_id", "b2"}}, "b2", json{{"_id", "b2"}}});
    const ProductModel product = ProductModel::fromJson(input);
    const QList<JsonValue> batches{json("b1"), json("b2"), json("b3")};
    EXPECT_EQ(product.batches, batches);
    const QList<JsonValue> remaining{json{{"_id", "b2"}}, json("b2")};
    EXPECT_EQ(product.remainingBatches, remaining);
    EXPECT_EQ(product.toJson()["batches"], json::array({"b1", "b2", "b3"}));

    EXPECT_TRUE(ProductModel::fromJson(without(productJson(), "batches")).batches.isEmpty());
    EXPECT_EQ(failedKey([] { return ProductModel::fromJson(with(productJson(), "batches", "b1")); }), "batches");
}

TEST(ProductModel, DiscountMapAndItsEntries)
{
    // Entries without an end take the current time, so the exact expireOn values below hold only
    // while the clock is pinned.
    const FixedClock clock(1'700'000'000'123);

    const ProductModel withNull = ProductModel::fromJson(with(productJson(), "discount", nullptr));
    EXPECT_TRUE(withNull.discount.isEmpty());
    EXPECT_EQ(withNull.toJson()["discount"], json::object());
    EXPECT_TRUE(withNull.toJson()["discount"].is_object());

    // The backend's order is kept, and an entry without an end ends at the moment of reading.
    json input = productJson();
    // With z-cond ahead of a-cond, a container that sorts its keys would swap the two and fail the
    // index checks below.
    input["discount"] =
        json{{"z-cond", {{"value", 5}}}, {"a-cond", {{"type", "fixed"}, {"value", 2.5}, {"expireOn", nullptr}}}};
    const ProductModel product = ProductModel::fromJson(input);
    ASSERT_EQ(product.discount.size(), 2);
    EXPECT_EQ(product.discount[0].first, "z-cond");
    EXPECT_EQ(product.discount[0].second.type, "");
    EXPECT_EQ(product.discount[0].second.expireOn, 1'700'000'000'123);
    EXPECT_EQ(product.discount[1].second.expireOn, 1'700'000'000'123);
    EXPECT_EQ(product.discount[0].second.toString(), "ProductDiscountModel(type: , value: 5, expireOn: 1700000000123)");
    EXPECT_EQ(product.discount[1].second.toString(),
              "ProductDiscountModel(type: fixed, value: 2.5, expireOn: 1700000000123)");
    // The text is compared, not the JSON value, so key order counts and 5 must stay an integer
    // rather than become 5.0.
    EXPECT_EQ(product.toJson()["discount"].dump(),
              R"({"z-cond":{"type":"","value":5,"expireOn":1700000000123},)"
              R"("a-cond":{"type":"fixed","value":2.5,"expireOn":1700000000123}})");
    ASSERT_TRUE(product.discountFor("a-cond").has_value());
    EXPECT_EQ(product.discountFor("a-cond")->value, Number(2.5));
    EXPECT_FALSE(product.discountFor("New").has_value());

    struct Row
    {
        const char *label;
        json discount;
        QString failedKey;
    };
    // The path goes as deep as the fault lies: a bad container names discount, an entry that is no
    // object names the entry, and a bad field adds its own key, as in discount.New.value.
    const QList<Row> rows{
        {"a list", json::array(), "discount"},
        {"an entry that is a text", json{{"New", "10%"}}, "discount.New"},
        {"an entry without value", json{{"New", {{"type", "fixed"}}}}, "discount.New.value"},
        {"a value that is a text", json{{"New", {{"value", "10"}}}}, "discount.New.value"},
        {"a type that is a number", json{{"New", {{"value", 1}, {"type", 3}}}}, "discount.New.type"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(failedKey([&] { return ProductModel::fromJson(with(productJson(), "discount", row.discount)); }),
                  row.failedKey);
    }
}

TEST(ProductModel, NameIsTakenAsSentInItsTextForm)
{
    EXPECT_EQ(ProductModel::fromJson(with(productJson(), "name", "iPHONE  x")).name, "iPHONE  x");
    EXPECT_EQ(ProductModel::fromJson(with(productJson(), "name", 1234)).name, "1234");
    EXPECT_EQ(failedKey([] { return ProductModel::fromJson(with(productJson(), "name", nullptr)); }), "name");
}

TEST(ProductModel, MalformedValueFailsNamingTheKey)
{
    struct Row
    {
        const char *key;
        json value; // discarded: key removed
    };
    const QList<Row> rows{
        {"deleted", json(json::value_t::discarded)},
        {"blocked", "false"},
        {"_id", 17},
        {"description", nullptr},
        {"remainingStock", "three"},
        {"remainingStock", json(json::value_t::discarded)},
        {"price", true},
        {"vat", json(json::value_t::discarded)},
        {"createdOn", 1.5},
        {"updatedOn", "1714000000000"},
        {"serverTimestamp", "soon"},
        {"categories", json::array({1})},
        {"customFields", "Colour"},
        {"enableStock", "yes"},
        {"store", nullptr},
        {"outOfStockConditions", json::object()},
        {"remainingStockByCondition", json::array()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        const json input =
            row.value.is_discarded() ? without(productJson(), row.key) : with(productJson(), row.key, row.value);
        const QString key = failedKey([&] { return ProductModel::fromJson(input); });
        // The failure may name an element inside the list, as categories[0] would for the list
        // holding 1, so a bracket after the key is accepted too.
        EXPECT_TRUE(key == row.key || key.startsWith(QString(row.key) + "[")) << key.toStdString();
    }
    // There is no key to blame when the whole input is not an object, so the type's name takes its
    // place.
    EXPECT_EQ(failedKey([] { return ProductModel::fromJson(json::array()); }), "ProductModel");
}

TEST(ProductsModel, PageReading)
{
    const json page = loadModelJson("products_page.json");

    // A product the backend could not populate is left out; the rest of the page stays.
    json withNull = page;
    withNull["products"].push_back(nullptr);
    withNull["products"].push_back(productJson());
    // The fixture holds one product, so the null lands at index 1 and the copy at index 2. The new
    // _id tells the copy from the first product once the null is gone.
    withNull["products"][2]["_id"] = "prod-2";
    const ProductsModel read = ProductsModel::fromJson(withNull);
    ASSERT_EQ(read.products.size(), 2);
    EXPECT_EQ(read.products[0].id, "prod-1");
    EXPECT_EQ(read.products[1].id, "prod-2");
    EXPECT_EQ(read.page, 1);
    EXPECT_EQ(read.itemsPerPage, 20);

    // A missing or null list means an empty page, while page, checked below, has no such default.
    EXPECT_TRUE(ProductsModel::fromJson(without(page, "products")).products.isEmpty());
    EXPECT_TRUE(ProductsModel::fromJson(with(page, "products", nullptr)).products.isEmpty());

    EXPECT_EQ(failedKey([&] { return ProductsModel::fromJson(without(page, "page")); }), "page");
    EXPECT_EQ(failedKey([&] { return ProductsModel::fromJson(with(page, "itemsPerPage", "20")); }), "itemsPerPage");
    // An integer field refuses 1.0 even though its value is whole.
    EXPECT_EQ(failedKey([&] { return ProductsModel::fromJson(with(page, "page", 1.0)); }), "page");
    EXPECT_EQ(failedKey([&] { return ProductsModel::fromJson(with(page, "products", json::array({"prod-1"}))); }),
              "products[0]");
    json badProduct = page;
    badProduct["products"][0].erase("createdBy");
    EXPECT_EQ(failedKey([&] { return ProductsModel::fromJson(badProduct); }), "products[0].createdBy");
}
