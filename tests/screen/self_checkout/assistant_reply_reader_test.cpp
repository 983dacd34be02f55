// The kiosk's reading of an assistant reply: which step output carries the results, the address and payload taken
// from it, the lookup the address selects, and the records recognised in the payload.

#include "model/model_fixture.h"
#include "screen/self_checkout/ai_assistant/assistant_reply_reader.h"

#include "model/json.h"
#include <gtest/gtest.h>

namespace pos {
namespace {

// The tests hand parsed JSON to the reader's free functions, with no screen and no server, and
// follow a reply in the order it is read: the step output is chosen, the payload and address are
// taken from it, the address becomes a lookup, and the payload's records are sorted into products,
// batches and categories. The record builders start from shared model fixtures and change the
// fields that tell records apart or decide their stock. AssistantResults belongs to the test and
// is filled by readAssistantPayload, so a test that reads more than once clears it between reads.
Json readerProductRecord(const std::string &id, double remainingStock)
{
    Json product = test::loadModelJson("products_page.json")["products"][0];
    product["_id"] = id;
    product["remainingStock"] = remainingStock;
    return product;
}

// The fixture brings a name and a price, so the record as built counts as a product; a test that
// wants a batch has to erase "name" first.
Json readerBatchRecord(const std::string &id, double availableStock)
{
    Json batch = test::loadModelJson("product_batch.json");
    batch["_id"] = id;
    batch["availableStock"] = availableStock;
    return batch;
}

Json readerCategoryRecord(const std::string &id)
{
    // The fixture's "id" is removed so that "_id" is the one identifier the reader can take.
    Json category = test::loadModelJson("category.json");
    category.erase("id");
    category["_id"] = id;
    return category;
}

QStringList productIds(const AssistantResults &results)
{
    // The ids keep the order of the results, so one comparison checks both membership and order.
    QStringList ids;
    for (const ProductModel &product : results.products)
        ids.append(product.id);
    return ids;
}

TEST(AssistantReplyReader, ChoosesTheStepOutputByThePlansLastStepElseTheLastOutput)
{
    // The plan's last step is "search", which names an output, so pick 1 wins although "later"
    // stands last among the outputs.
    const Json named = Json::parse(R"({"plan": {"steps": [{"name": "a"}, {"name": "search"}]},
        "stepOutputs": {"search": {"pick": 1}, "later": {"pick": 2}}})");
    // No output is reported as a null pointer, so each pointer is asserted before it is
    // dereferenced.
    ASSERT_NE(selectStepOutput(named), nullptr);
    EXPECT_EQ(*selectStepOutput(named), Json::parse(R"({"pick": 1})"));
    // "other" names no output, so the last one written is taken. This rests on Json keeping the
    // keys in their written order: sorted by name, "search" would come last and give pick 1.
    const Json unnamed = Json::parse(R"({"plan": {"steps": [{"name": "other"}]},
        "stepOutputs": {"search": {"pick": 1}, "later": {"pick": 2}}})");
    ASSERT_NE(selectStepOutput(unnamed), nullptr);
    EXPECT_EQ(*selectStepOutput(unnamed), Json::parse(R"({"pick": 2})"));
    const Json list = Json::parse(R"({"stepOutputs": [{"pick": 1}, {"pick": 3}]})");
    ASSERT_NE(selectStepOutput(list), nullptr);
    EXPECT_EQ(*selectStepOutput(list), Json::parse(R"({"pick": 3})"));
    // Empty containers, a null, a list holding nothing but a null and a reply that is plain text
    // have no output; they give a null pointer rather than an exception.
    for (const char *none : {R"({"stepOutputs": []})", R"({"stepOutputs": {}})", R"({"stepOutputs": null})",
                             R"({"stepOutputs": [null]})", R"("text")"}) {
        SCOPED_TRACE(none);
        EXPECT_EQ(selectStepOutput(Json::parse(none)), nullptr);
    }
}

TEST(AssistantReplyReader, TakesThePayloadAndTheAddressFromTheOutput)
{
    struct Row
    {
        const char *output;
        // The expected payload as JSON text; "null" here is a payload that is JSON null, not a
        // missing one.
        const char *payload;
        std::optional<QString> url;
    };
    // A "result" key decides even when its value is null, and a nested "data" is opened for both
    // payload and address. Without either key the output itself is the payload, and a list with
    // nothing usable in it is handed back whole.
    const Row rows[] = {
        // A data list ending in a null and an empty object: the earlier result.
        {R"({"data": [{"result": [1]}, null, {}]})", "[1]", std::nullopt},
        {R"({"data": {"result": {"a": 1}, "url": "https://x/products?query=a"}})", R"({"a": 1})",
         QStringLiteral("https://x/products?query=a")},
        {R"({"url": "/categories", "result": null})", "null", QStringLiteral("/categories")},
        {R"({"data": [{"url": "/first"}, {"data": {"url": "/second"}}]})", R"({"url": "/second"})",
         QStringLiteral("/second")},
        {R"({"name": "x"})", R"({"name": "x"})", std::nullopt},
        {R"("just text")", R"("just text")", std::nullopt},
        {R"({"data": [null, {}]})", "[null, {}]", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.output);
        const Json output = Json::parse(row.output);
        EXPECT_EQ(extractDataPayload(output), Json::parse(row.payload));
        EXPECT_EQ(extractUrl(output), row.url);
    }
}

TEST(AssistantReplyReader, TheAddressPathSelectsTheLookupWhateverItsHost)
{
    // The host and the "/api" prefix play no part and the capital in "Products" is ignored; "%20"
    // is decoded to a blank before the query is stored.
    const AssistantLookup products =
        assistantLookupFor(QStringLiteral("https://elsewhere.example/api/Products?query=red%20case&page=2"));
    EXPECT_EQ(products.kind, AssistantLookup::Kind::products);
    EXPECT_EQ(products.query, QStringLiteral("red case"));
    EXPECT_EQ(products.page, 2);
    // The address names no order, so these two are the defaults of a product lookup.
    EXPECT_EQ(products.orderBy, QStringLiteral("itemsSold"));
    EXPECT_EQ(products.sortBy, QStringLiteral("desc"));

    // The path also begins with "product", yet batches are chosen. A page that is no number
    // becomes page 0.
    const AssistantLookup batches = assistantLookupFor(QStringLiteral("/v1/product/batch/other-store?page=x"));
    EXPECT_EQ(batches.kind, AssistantLookup::Kind::batches);
    EXPECT_EQ(batches.page, 0);

    // An order direction in the address replaces the default while the missing orderBy stays
    // "name". The filter is switched on by the lower-case word "true", not by "TRUE".
    const AssistantLookup categories =
        assistantLookupFor(QStringLiteral("/categories?sortBy=desc&filterAvailability=TRUE"));
    EXPECT_EQ(categories.kind, AssistantLookup::Kind::categories);
    EXPECT_EQ(categories.orderBy, QStringLiteral("name"));
    EXPECT_EQ(categories.sortBy, QStringLiteral("desc"));
    EXPECT_FALSE(categories.filterAvailability);
    EXPECT_TRUE(assistantLookupFor(QStringLiteral("/categories?filterAvailability=true")).filterAvailability);

    EXPECT_EQ(assistantLookupFor(QStringLiteral("/customers?query=a")).kind, AssistantLookup::Kind::none);
}

TEST(AssistantReplyReader, RecognisesRecordsByTheirKeys)
{
    // name and price make a product even with batch keys; without the name the same record is a batch.
    Json both = readerBatchRecord("b1", 2);
    const Json product = readerProductRecord("p1", 3);
    // The product's keys overwrite the batch's, so "_id" becomes "p1" while the keys that only the
    // batch has stay in the record.
    for (const auto &[key, value] : product.items())
        both[key] = value;
    AssistantResults results;
    readAssistantPayload(both, results);
    EXPECT_EQ(productIds(results), QStringList{QStringLiteral("p1")});
    EXPECT_TRUE(results.batches.isEmpty());

    // A stored batch record has a name and a price: it is taken for a product, which the product reader refuses.
    results.clear();
    readAssistantPayload(Json::array({readerBatchRecord("b1", 2)}), results);
    EXPECT_TRUE(results.isEmpty());
    // Without its name the same record is a batch.
    results.clear();
    Json batchOnly = readerBatchRecord("b1", 2);
    batchOnly.erase("name");
    readAssistantPayload(batchOnly, results);
    ASSERT_EQ(results.batches.size(), 1);
    EXPECT_EQ(results.batches.constFirst().id, QStringLiteral("b1"));
    EXPECT_TRUE(results.products.isEmpty());

    // The assistant's own batches carry only the batch's keys: read with what they have, the rest as none. The
    // batch keys it needs are batchId, barcode and a numeric price.
    struct Row
    {
        const char *record;
        bool read;
    };
    // The second row gives its stock as remainingStock. The refused rows lack, in turn, the
    // barcode, the batchId, a numeric price and any stock.
    const Row rows[] = {
        {R"({"batchId": 7, "barcode": "SKU7", "price": 4.5, "availableStock": 3, "serialNumberRemaining": ["A1"]})",
         true},
        {R"({"batchId": 7, "barcode": "SKU7", "price": 4.5, "remainingStock": 2})", true},
        {R"({"batchId": 7, "price": 4.5, "availableStock": 3})", false},
        {R"({"barcode": "SKU7", "availableStock": 3, "price": 4.5})", false},
        {R"({"batchId": 7, "barcode": "SKU7", "price": null, "availableStock": 3})", false},
        {R"({"batchId": 7, "barcode": "SKU7", "price": 4.5, "availableStock": 0})", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.record);
        results.clear();
        readAssistantPayload(Json::parse(row.record), results);
        ASSERT_EQ(results.batches.size(), row.read ? 1 : 0);
        EXPECT_TRUE(results.products.isEmpty());
        // A refused record leaves the list empty, and constFirst needs an element.
        if (!row.read)
            continue;
        const ProductBatchModel &batch = results.batches.constFirst();
        EXPECT_EQ(batch.barcode, QStringLiteral("SKU7"));
        EXPECT_EQ(batch.batchId, 7);
        EXPECT_EQ(batch.price, 4.5);
        EXPECT_GT(batch.getAvailableToSale().toDouble(), 0);
    }
    // The first row is read again for what the other rows do not carry: its serialNumberRemaining
    // ends up in serialNumberAvailable.
    results.clear();
    readAssistantPayload(Json::parse(rows[0].record), results);
    ASSERT_EQ(results.batches.size(), 1);
    EXPECT_EQ(results.batches.constFirst().serialNumberAvailable, QStringList{QStringLiteral("A1")});
    EXPECT_TRUE(results.batches.constFirst().name.isEmpty()) << "a batch named nowhere has no name, not \"null\"";
    EXPECT_FALSE(results.batches.constFirst().createdOn.has_value()) << "ranks after every dated batch";

    results.clear();
    readAssistantPayload(readerCategoryRecord("c1"), results);
    ASSERT_EQ(results.categories.size(), 1);
    EXPECT_EQ(results.categories.constFirst().id, QStringLiteral("c1"));

    // Out of stock: neither the product nor the batch.
    results.clear();
    // Without its name the record gets as far as the batch's stock check; with it, it would be
    // refused as a product whatever its stock.
    Json emptyBatch = readerBatchRecord("b2", 0);
    emptyBatch.erase("name");
    readAssistantPayload(Json::array({readerProductRecord("p0", 0), emptyBatch}), results);
    EXPECT_TRUE(results.isEmpty());
}

TEST(AssistantReplyReader, ReadsPagesAndListsDroppingWhatItsReaderRefuses)
{
    AssistantResults results;
    // A page is an object with "products" and numeric paging. p1 has no stock and is dropped from
    // it, p2 stays.
    Json page = Json::object({{"products", Json::array({readerProductRecord("p1", 0), readerProductRecord("p2", 5)})},
                              {"page", 0},
                              {"itemsPerPage", 20}});
    readAssistantPayload(page, results);
    EXPECT_EQ(productIds(results), QStringList{QStringLiteral("p2")});

    results.clear();
    // With "page" as text the object is no longer taken for a page, so even p2, which is in stock,
    // is not read.
    Json withoutPage = page;
    withoutPage["page"] = "0";
    readAssistantPayload(withoutPage, results);
    EXPECT_TRUE(results.isEmpty());

    results.clear();
    // A price that cannot be read costs this one record; its neighbours in the list are still
    // read.
    Json broken = readerProductRecord("p2", 4);
    broken["price"] = "not a number";
    // p3 is found inside its "data" wrapper, and the text and the number are passed over.
    readAssistantPayload(Json::array({readerProductRecord("p1", 1), broken,
                                      Json::object({{"data", readerProductRecord("p3", 2)}}), "text", 7}),
                         results);
    EXPECT_EQ(productIds(results), (QStringList{QStringLiteral("p1"), QStringLiteral("p3")}));
}

TEST(AssistantReplyReader, TheAnswerTextIsTheResponseOrTheCallsMessage)
{
    EXPECT_EQ(assistantAnswerText(Json::parse(R"({"response": "Hi"})"), QStringLiteral("Success")),
              QStringLiteral("Hi"));
    // A number is shown as its text; a null response, or a reply that is no object, falls back to
    // the message given as second argument.
    EXPECT_EQ(assistantAnswerText(Json::parse(R"({"response": 12})"), QStringLiteral("Success")), QStringLiteral("12"));
    EXPECT_EQ(assistantAnswerText(Json::parse(R"({"response": null})"), QStringLiteral("Success")),
              QStringLiteral("Success"));
    EXPECT_EQ(assistantAnswerText(Json::parse(R"([1])"), QStringLiteral("Success")), QStringLiteral("Success"));
}

} // namespace
} // namespace pos
