/*
 * Checks how categories, and pages of them, are read from JSON and written back. The tests start
 * from one fixture in the writer's form, turned into the backend's form, then change or remove a
 * key and look at the model or at the key named by the failed read. Together they separate what
 * the reader tolerates (missing optional keys, null page entries, a name that isn't text) from
 * what it refuses. No state is shared between tests, as the fixture is loaded afresh on each call.
 */
#include "model/json_read.h"
#include "model/product/category_model.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

using namespace pos;
using namespace pos::test;
using json = Json;

namespace {

// A category as the backend sends it: the writer's "id" goes back as "_id".
json categoryJson()
{
    json category = loadModelJson("category.json");
    category["_id"] = category["id"];
    category.erase("id");
    return category;
}

} // namespace

TEST(CategoryModel, NameIsTitleCasedKeepingItsSpaces)
{
    // The first letter of a word goes up and the rest go down, while double, leading and trailing
    // spaces survive. A number is turned into text, so 42 reads as "42" instead of failing.
    const QList<std::pair<json, QString>> rows{
        {"mObILE  pHONES", "Mobile  Phones"}, {"", ""}, {" tablets ", " Tablets "}, {"a b", "A B"}, {42, "42"},
    };
    for (const auto &[name, expected] : rows) {
        SCOPED_TRACE(name.dump());
        EXPECT_EQ(CategoryModel::fromJson(with(categoryJson(), "name", name)).name, expected);
    }
    EXPECT_EQ(failedKey([] { return CategoryModel::fromJson(without(categoryJson(), "name")); }), "name");
}

TEST(CategoryModel, ReadsUnderscoreIdWritesIdAndReadsItsOwnOutputBack)
{
    const CategoryModel category = CategoryModel::fromJson(categoryJson());
    EXPECT_EQ(category.id, "cat-1");
    const json written = category.toJson();
    EXPECT_EQ(written["id"], "cat-1");
    EXPECT_FALSE(written.contains("_id"));

    // What the writer wrote reads back as the same category; the backend's "_id" wins over an "id" beside it.
    EXPECT_EQ(CategoryModel::fromJson(written), category);
    EXPECT_EQ(CategoryModel::fromJson(with(categoryJson(), "id", "cat-other")).id, "cat-1");
    // A null "_id" counts as absent, so the reader falls back to the "id" the writer left there.
    EXPECT_EQ(CategoryModel::fromJson(with(written, "_id", nullptr)).id, "cat-1");
    // The backend form has no "id" either, so nothing is left to fall back on, and the failure
    // names "_id".
    EXPECT_EQ(failedKey([] { return CategoryModel::fromJson(without(categoryJson(), "_id")); }), "_id");
}

TEST(CategoryModel, OptionalKeysAndFailures)
{
    json sparse = categoryJson();
    for (const char *key : {"availableStores", "syncedOn", "env", "createdAt", "updatedAt", "__v", "mandatoryStock",
                            "mandatorySerialNumber"})
        sparse.erase(key);
    const CategoryModel category = CategoryModel::fromJson(sparse);
    EXPECT_FALSE(category.availableStores.has_value());
    EXPECT_FALSE(category.v.has_value());
    // A missing flag reads as false, whereas the missing store list and version above stay empty
    // and are written as null.
    EXPECT_FALSE(category.mandatoryStock);
    const json written = category.toJson();
    EXPECT_TRUE(written["availableStores"].is_null());
    EXPECT_TRUE(written["__v"].is_null());

    // A discarded value marks a key to remove, which keeps "absent" apart from an explicit null
    // such as the one for serverId. The other rows show that wrong types aren't converted: 0 is no
    // flag and "0" is no version number.
    const QList<std::pair<const char *, json>> rows{
        {"serverTimestamp", json(json::value_t::discarded)},
        {"serverId", nullptr},
        {"deleted", 0},
        {"createdOn", 1.25},
        {"availableStores", "store-1"},
        {"__v", "0"},
        {"image", json(json::value_t::discarded)},
    };
    for (const auto &[key, value] : rows) {
        SCOPED_TRACE(key);
        const json input = value.is_discarded() ? without(categoryJson(), key) : with(categoryJson(), key, value);
        EXPECT_EQ(failedKey([&] { return CategoryModel::fromJson(input); }), key);
    }
}

TEST(CategoriesModel, PageReading)
{
    // The null entry is skipped without leaving a gap, so "cat-2", third in the input, is read at
    // index 1.
    const json page{{"categories", json::array({categoryJson(), nullptr, with(categoryJson(), "_id", "cat-2")})},
                    {"page", 2},
                    {"itemsPerPage", 50}};
    const CategoriesModel read = CategoriesModel::fromJson(page);
    ASSERT_EQ(read.categories.size(), 2);
    EXPECT_EQ(read.categories[1].id, "cat-2");

    // Absent is an empty page, but the page figures are still checked; null fails.
    EXPECT_TRUE(CategoriesModel::fromJson(json{{"page", 1}, {"itemsPerPage", 10}}).categories.isEmpty());
    EXPECT_EQ(failedKey([] { return CategoriesModel::fromJson(json{{"itemsPerPage", 10}}); }), "page");
    EXPECT_EQ(failedKey([] {
                  return CategoriesModel::fromJson(json{{"page", 1}, {"itemsPerPage", "10"}});
              }),
              "itemsPerPage");
    EXPECT_EQ(failedKey([] {
                  return CategoriesModel::fromJson(json{{"categories", nullptr}, {"page", 1}, {"itemsPerPage", 10}});
              }),
              "categories");
    // Only null entries are skipped. An entry of another wrong type fails the whole page, and the
    // key carries its index.
    EXPECT_EQ(failedKey([] {
                  return CategoriesModel::fromJson(
                      json{{"categories", json::array({"cat-1"})}, {"page", 1}, {"itemsPerPage", 10}});
              }),
              "categories[0]");
}
