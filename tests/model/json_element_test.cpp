// The bulk replies (a posted bundle, a page of products) are read in place from simdjson's parse, without the JSON
// tree. Whatever the text, that read must give what parsing it and reading the tree gives: the same record, or the
// same failure with the same message.

#include "model_fixture.h"

#include "model/json.h"
#include "model/json_element.h"
#include "model/product/product_model.h"
#include "model/sales_model_api.h"
#include "util/clock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

using namespace pos;

namespace {

class FixedClock
{
public:
    FixedClock() { Clock::setNowMsForTesting(1'700'000'000'000); }
    ~FixedClock() { Clock::setNowMsForTesting(std::nullopt); }
};

// The outcome of a read: the record's JSON text, or the failure's type and message.
template<typename F>
std::string outcome(F &&read)
{
    try {
        return "read " + read().toJson().dump();
    } catch (const std::exception &error) {
        return std::string("failed ") + typeid(error).name() + ": " + error.what();
    }
}

template<typename R>
void expectSameRead(const std::string &text)
{
    const std::string fromTree = outcome([&] { return R::fromJson(parseJson(text)); });
    const std::string inPlace = outcome([&] { return R::fromJsonText(text); });
    ASSERT_EQ(inPlace, fromTree) << text.substr(0, 400);
}

// Values of every kind, put in place of a record's values one key at a time.
const std::vector<Json> &replacements()
{
    static const std::vector<Json> values = {nullptr,
                                             true,
                                             Json(std::uint64_t(5)),
                                             Json(std::int64_t(-5)),
                                             2.5,
                                             Json(std::uint64_t(1) << 63),
                                             "text",
                                             "12.5",
                                             " 7 ",
                                             "",
                                             Json::array(),
                                             Json::array({"a", 1}),
                                             Json::object(),
                                             Json::object({{"_id", "x"}, {"value", 3}})};
    return values;
}

// For every key of `record` (a pointer into `root`): the text with the key removed and with each replacement.
void forEachChangedKey(Json &root, Json &record, const std::function<void(const std::string &)> &check)
{
    std::vector<std::string> keys;
    for (const auto &[key, value] : record.items())
        keys.push_back(key);
    for (const std::string &key : keys) {
        SCOPED_TRACE(key);
        const Json kept = record[key];
        record.erase(key);
        check(root.dump());
        record[key] = kept;
        for (const Json &value : replacements()) {
            record[key] = value;
            check(root.dump());
        }
        record[key] = kept;
    }
}

} // namespace

TEST(JsonElementRead, TheFixturesReadAsFromTheTree)
{
    const FixedClock clock;
    const std::string bundle = test::loadModelJson("posted_bundle.json").dump();
    const std::string page = test::loadModelJson("products_page.json").dump();
    expectSameRead<SalesModelAPI>(bundle);
    expectSameRead<ProductsModel>(page);
    // Read in place, not built: the fixtures are texts simdjson reads as parseJson does.
    EXPECT_NE(ParsedJsonText(bundle).root(), nullptr);
    EXPECT_TRUE(SalesModelAPI::fromJsonText(bundle) == SalesModelAPI::fromJson(parseJson(bundle)));
    EXPECT_TRUE(ProductsModel::fromJsonText(page) == ProductsModel::fromJson(parseJson(page)));
}

// A text in a buffer with room past its end is parsed where it lies, and reads as the same text copied: whatever the
// room holds (bytes that would continue the text's last value, or close it), with a byte-order mark, and with one
// byte too little room (copied then). (The reply tests put a text right before a page that may not be read.)
TEST(JsonElementRead, TextWithRoomPastItsEndReadsAsTheSameTextCopied)
{
    const FixedClock clock;
    const auto inBuffer = [](const std::string &text, const std::string &room, std::size_t roomSize) {
        auto buffer = std::make_unique<char[]>(text.size() + roomSize);
        std::memcpy(buffer.get(), text.data(), text.size());
        for (std::size_t i = 0; i < roomSize; ++i)
            buffer[text.size() + i] = room[i % room.size()];
        return buffer;
    };
    const std::string page = test::loadModelJson("products_page.json").dump();
    const std::string bundle = test::loadModelJson("posted_bundle.json").dump();
    for (const std::string room : {std::string("9]}\"e5,"), std::string(" "), std::string(1, '\0')}) {
        for (const std::size_t roomSize : {kJsonTextRoom, kJsonTextRoom - 1}) {
            SCOPED_TRACE(::testing::Message() << "room of " << roomSize << " bytes of " << Json(room).dump());
            for (const std::string &text : {page, "\xEF\xBB\xBF" + page}) {
                const auto buffer = inBuffer(text, room, roomSize);
                const std::string_view lying(buffer.get(), text.size());
                EXPECT_TRUE(ProductsModel::fromJsonText(lying, text.size() + roomSize) ==
                            ProductsModel::fromJson(parseJson(page)));
            }
            const auto buffer = inBuffer(bundle, room, roomSize);
            EXPECT_TRUE(
                SalesModelAPI::fromJsonText(std::string_view(buffer.get(), bundle.size()), bundle.size() + roomSize) ==
                SalesModelAPI::fromJson(parseJson(bundle)));
            // A value that ends the text, where the room could continue it.
            for (const std::string value : {"12", "-7", "2.5", "true", "null", R"("ab")", "[1]", R"({"a":1})"}) {
                const auto own = inBuffer(value, room, roomSize);
                const ParsedJsonText parsed(std::string_view(own.get(), value.size()), value.size() + roomSize);
                ASSERT_NE(parsed.root(), nullptr) << value;
                EXPECT_EQ(parsed.root()->toJson().dump(), parseJson(value).dump()) << value;
            }
            const auto cut = inBuffer(R"({"a":1)", room, roomSize);
            EXPECT_THROW(ParsedJsonText(std::string_view(cut.get(), 6), 6 + roomSize), Json::parse_error);
        }
    }
}

// Every key of a line, of its original invoice, of the bundle and of a product, removed or given a value of every
// other kind: the read in place fails or succeeds exactly as the tree's.
TEST(JsonElementRead, EveryKeyChangedReadsAsFromTheTree)
{
    const FixedClock clock;
    Json bundle = test::loadModelJson("posted_bundle.json");
    const auto checkBundle = [](const std::string &text) { expectSameRead<SalesModelAPI>(text); };
    forEachChangedKey(bundle, bundle, checkBundle);
    forEachChangedKey(bundle, bundle["sales"][0], checkBundle);
    forEachChangedKey(bundle, bundle["sales"][0]["originalInvoice"], checkBundle);
    forEachChangedKey(bundle, bundle["invoice"], checkBundle);

    Json page = test::loadModelJson("products_page.json");
    const auto checkPage = [](const std::string &text) { expectSameRead<ProductsModel>(text); };
    forEachChangedKey(page, page, checkPage);
    forEachChangedKey(page, page["products"][0], checkPage);
}

// Texts with bytes changed, inserted or dropped: refused alike, or read alike.
TEST(JsonElementRead, MutatedRepliesReadAsFromTheTree)
{
    const FixedClock clock;
    const std::string texts[] = {test::loadModelJson("posted_bundle.json").dump(),
                                 test::loadModelJson("products_page.json").dump()};
    std::mt19937 random(20261217);
    for (int which = 0; which < 2; ++which) {
        for (int round = 0; round < 300; ++round) {
            const std::string text = test::mutatedText(texts[which], random);
            if (which == 0)
                expectSameRead<SalesModelAPI>(text);
            else
                expectSameRead<ProductsModel>(text);
        }
    }
}

// The products of a page mostly come with the same keys in the same order; one whose keys differ from the others'
// (a key given twice in place of another, the same keys in the opposite order) is read for itself.
TEST(JsonElementRead, MapsOfTheSameKeysAndOthersAreEachReadForThemselves)
{
    const FixedClock clock;
    Json page = test::loadModelJson("products_page.json");
    const Json product = page["products"][0];
    std::vector<std::string> keys;
    for (const auto &[key, value] : product.items())
        keys.push_back(key);
    Json reversed = Json::object();
    for (auto key = keys.rbegin(); key != keys.rend(); ++key)
        reversed[*key] = product[*key];
    const auto withId = [](Json record, const char *id) {
        record["_id"] = id;
        return record.dump();
    };
    std::string twice = withId(product, "p-twice");
    const std::size_t at = twice.find("\"eanOrUpc\":");
    ASSERT_NE(at, std::string::npos);
    twice.replace(at, std::string("\"eanOrUpc\":").size(), "\"name\":");
    const std::string text = R"({"itemsPerPage":4,"page":1,"products":[)" + withId(product, "p-1") + "," + twice + "," +
                             withId(reversed, "p-reversed") + "," + withId(product, "p-4") + "]}";
    expectSameRead<ProductsModel>(text);
    const ProductsModel read = ProductsModel::fromJsonText(text);
    ASSERT_EQ(read.products.size(), 4);
    EXPECT_EQ(read.products[1].name, product["eanOrUpc"].get<std::string>().c_str());
    EXPECT_EQ(read.products[1].eanOrUpc, QString());
    ProductModel reread = read.products[2];
    reread.id = read.products[0].id;
    EXPECT_TRUE(reread == read.products[0]);
    EXPECT_EQ(read.products[3].name, read.products[0].name);
}

// A key given twice keeps its last value, in a large map (ordered for lookup) and a small one (scanned); keys that
// share a length and differ late are told apart.
TEST(JsonElementRead, AKeyGivenTwiceReadsItsLastValue)
{
    const FixedClock clock;
    Json page = test::loadModelJson("products_page.json");
    const std::string product = page["products"][0].dump();
    const std::string prefix = page.dump().substr(0, page.dump().find(product));
    const std::string suffix = page.dump().substr(page.dump().find(product) + product.size());
    for (const char *twice : {R"("name":"first","name":"second",)", R"("price":1,"price":"2.5",)",
                              R"("deleted":"no","deleted":false,)", R"("_id":"a","_id":"b","_iD":"c",)"}) {
        SCOPED_TRACE(twice);
        const std::string text = prefix + "{" + twice + product.substr(1) + suffix;
        expectSameRead<ProductsModel>(text);
    }
    const ProductsModel read =
        ProductsModel::fromJsonText(prefix + "{" + R"("name":"first","name":"second",)" + product.substr(1) + suffix);
    ASSERT_EQ(read.products.size(), 1);
    EXPECT_EQ(read.products[0].name, page["products"][0]["name"].get<std::string>().c_str());

    const std::string small = R"({"itemsPerPage":1,"page":2,"page":3,"products":[]})";
    expectSameRead<ProductsModel>(small);
    EXPECT_EQ(ProductsModel::fromJsonText(small).page, 3);
}

// The nesting limit holds for a text read in place as for one built: the deepest accepted, one more refused.
TEST(JsonElementRead, TheNestingLimitHolds)
{
    const auto nested = [](int depth) {
        return R"({"itemsPerPage":1,"page":1,"products":[],"x":)" + std::string(std::size_t(depth - 1), '[') +
               std::string(std::size_t(depth - 1), ']') + "}";
    };
    EXPECT_NO_THROW(ProductsModel::fromJsonText(nested(kMaxJsonDepth)));
    EXPECT_THROW(ProductsModel::fromJsonText(nested(kMaxJsonDepth + 1)), JsonNestingError);
    EXPECT_THROW(ProductsModel::fromJson(parseJson(nested(kMaxJsonDepth + 1))), JsonNestingError);
}

// Texts simdjson reads otherwise than parseJson ("-0", a whole number past 64 bits) are built instead, and read
// the same.
TEST(JsonElementRead, TextsSimdjsonReadsOtherwiseAreBuilt)
{
    for (const std::string text : {R"({"itemsPerPage":-0,"page":1,"products":[]})",
                                   R"({"itemsPerPage":1,"page":1,"products":[],"x":123456789012345678901234})"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParsedJsonText(text).root(), nullptr);
        expectSameRead<ProductsModel>(text);
    }
}

// Maps of every size read keys as the tree does: a key given twice (its last value, at its first place for a map
// that is walked), keys made to share their length and first and last eight bytes, a map past the size that is
// found through buckets, a discount condition given twice. A "-0" inside a text is not a number, so that text is
// read in place.
TEST(JsonElementRead, MapsOfEverySizeFindTheirKeysAsTheTree)
{
    const FixedClock clock;
    const Json page = test::loadModelJson("products_page.json");
    // Without its own discount, so that the one put in is the one read.
    Json product = page["products"][0];
    product.erase("discount");
    const auto productWith = [&](const std::string &extra) {
        std::string text = product.dump();
        text.insert(1, extra);
        return R"({"itemsPerPage":1,"page":1,"products":[)" + text + "]}";
    };
    const auto keys = [](int count, const std::string &first, const std::string &last) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "\"" + first + std::to_string(1000 + i) + last + "\":" + std::to_string(i) + ",";
        return text;
    };
    const std::string discount =
        R"("discount":{"used":{"type":"fixed","value":1,"expireOn":5},"new":{"type":"percentage","value":2},)"
        R"("used":{"type":"fixed","value":3,"expireOn":6}},)";
    // `count` conditions, the third given again last.
    const auto discounts = [](int count) {
        std::string text = R"("discount":{)";
        for (int i = 0; i < count; ++i)
            text += "\"c" + std::to_string(i) + R"(":{"type":"fixed","value":)" + std::to_string(i) + "},";
        return text + R"("c2":{"type":"fixed","value":-1}},)";
    };
    const struct
    {
        const char *what;
        std::string text;
    } cases[] = {
        {"a name given twice among 60 alike keys", productWith(keys(60, "xxxxxxxx", "yyyyyyyy") + R"("name":"a",)")},
        {"70 alike keys then the name again",
         productWith(keys(70, "xxxxxxxx", "yyyyyyyy") + R"("name":"a","name":"b",)")},
        {"200 keys and the price twice", productWith(keys(200, "k", "") + R"("price":1,"price":"2.5",)")},
        {"300 alike keys, none read", productWith(keys(300, "xxxxxxxx", "yyyyyyyy"))},
        {"a discount condition given twice", productWith(discount)},
        {"the same with 100 keys", productWith(keys(100, "d", "") + discount)},
        {"20 conditions, one given twice", productWith(discounts(20))},
        {"150 conditions, one given twice", productWith(discounts(150))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(ParsedJsonText(c.text).root(), nullptr);
        expectSameRead<ProductsModel>(c.text);
    }
    const ProductModel twice = ProductsModel::fromJsonText(cases[4].text).products.at(0);
    ASSERT_EQ(twice.discount.size(), 2);
    EXPECT_EQ(twice.discount[0].first, QStringLiteral("used"));
    EXPECT_EQ(twice.discount[0].second.value.toString(), QStringLiteral("3"));
    EXPECT_EQ(twice.discount[1].first, QStringLiteral("new"));

    const std::string serial = R"({"itemsPerPage":1,"page":1,"products":[],"x":["SN-0","-0.5",-0.5]})";
    EXPECT_NE(ParsedJsonText(serial).root(), nullptr);
    expectSameRead<ProductsModel>(serial);
    EXPECT_EQ(ParsedJsonText(R"({"itemsPerPage":1,"page":1,"products":[],"x":["SN-0",-0]})").root(), nullptr);
}

// A second text parsed while the first is still being read does not disturb it.
TEST(JsonElementRead, TwoTextsReadAtOnceKeepTheirOwnValues)
{
    const ParsedJsonText first(R"({"a":"one","b":[1,2,3]})");
    const ParsedJsonText second(R"({"a":"two","b":[4]})");
    const Json firstAgain = parseJson(R"({"a":"three"})");
    ASSERT_NE(first.root(), nullptr);
    ASSERT_NE(second.root(), nullptr);
    EXPECT_EQ(first.root()->find("a")->text(), "one");
    EXPECT_EQ(second.root()->find("a")->text(), "two");
    EXPECT_EQ(first.root()->find("b")->toJson().dump(), "[1,2,3]");
    EXPECT_EQ(firstAgain.dump(), R"({"a":"three"})");
}

// Texts that come again are read as the texts they are: ones alike but for a middle byte, or for their last, or
// only in length, ones of every length around the longest shared, ones with bytes beyond ASCII, in the order they
// come, as texts and as held values (a product's batches, of which each is kept once).
TEST(JsonElementRead, TextsGivenAgainReadAsThemselves)
{
    const FixedClock clock;
    Json product = test::loadModelJson("products_page.json")["products"][0];
    const std::vector<std::string> texts = {"aaaaaaaa-1-zzzzzzzz",
                                            "aaaaaaaa-2-zzzzzzzz",
                                            "aaaaaaaa-1-zzzzzzzz",
                                            "aaaaaaaa-1-zzzzzzzy",
                                            "aaaaaaaa-1-zzzzzzz",
                                            std::string(29, 'x'),
                                            std::string(30, 'x'),
                                            std::string(31, 'x'),
                                            std::string(30, 'x'),
                                            "Ba\xC3\xB1o",
                                            "Ba\xC3\xB1\x61",
                                            "Ba\xC3\xB1o",
                                            "a",
                                            "b",
                                            "a"};
    product["categories"] = texts;
    product["batches"] = texts;
    Json page = Json::object({{"itemsPerPage", 2}, {"page", 1}, {"products", Json::array({product, product})}});
    const std::string text = page.dump();
    expectSameRead<ProductsModel>(text);

    const ProductsModel read = ProductsModel::fromJsonText(text);
    ASSERT_EQ(read.products.size(), 2);
    QStringList expected;
    for (const std::string &t : texts)
        expected.append(QString::fromStdString(t));
    for (const ProductModel &p : read.products) {
        EXPECT_EQ(p.categories, expected);
        QStringList batches;
        for (const JsonValue &batch : p.batches)
            batches.append(QString::fromStdString(batch.get().get<std::string>()));
        EXPECT_EQ(batches, QStringList({expected[0], expected[1], expected[3], expected[4], expected[5], expected[6],
                                        expected[7], expected[9], expected[10], expected[12], expected[13]}));
    }
}

// Small lists and maps that come again are read as what they are: ones that differ only in a number's kind or
// sign, in a text for a number, in their order, in how their texts are split or nested, and ones too long to be
// shared, each following the others.
TEST(JsonElementRead, ListsAndMapsGivenAgainReadAsThemselves)
{
    const FixedClock clock;
    const Json product = test::loadModelJson("products_page.json")["products"][0];
    const std::vector<std::string> maps = {
        R"({"a":1})", R"({"a":1.0})", R"({"a":"1"})", R"({"a":-1})", R"({"a":true})", R"({"a":null})", R"({"b":1})",
        R"({"a":1,"b":2})", R"({"b":2,"a":1})", R"({"a":{"b":1}})", R"({"a":[1]})", R"({"a":[]})", R"({})",
        R"({"a":1})", R"({"ab":1})", R"({"a":{"b":1}})", R"({"a":18446744073709551615})",
        R"({"a":9223372036854775807})",
        // Zeros of both signs; a double and an integer of the same eight
        // bytes (1.0's); texts that differ only after an embedded NUL.
        R"({"a":0.0})", R"({"a":-0.0})", R"({"a":0.0})", R"({"a":4607182418800017408})", R"({"a":1.0})",
        R"({"a":4607182418800017408})", R"({"a":"x\u0000y"})", R"({"a":"x\u0000z"})", R"({"a":"x"})",
        R"({"a":"x\u0000y"})", R"({"a":[{"b":[1,2]},{"b":[1,2]}],"c":"x"})",
        R"({"a":[{"b":[1,2]},{"b":[1,3]}],"c":"x"})", "{\"a\":\"" + std::string(200, 'y') + "\"}",
        "{\"a\":\"" + std::string(200, 'y') + "z\"}"};
    const std::vector<std::string> lists = {R"(["a","b"])", R"(["ab"])", R"(["a","b"])", R"(["b","a"])",
                                            R"([])",        R"(["a"])",  R"(["a",""])",  R"(["","a"])"};
    Json products = Json::array();
    for (std::size_t i = 0; i < maps.size(); ++i) {
        Json p = product;
        p["_id"] = "p-" + std::to_string(i);
        p["remainingStockByCondition"] = Json::parse(maps[i]);
        p["purchaseCompletedByCondition"] = Json::parse(maps[maps.size() - 1 - i]);
        p["categories"] = Json::parse(lists[i % lists.size()]);
        p["customFields"] = Json::parse(lists[(i + 3) % lists.size()]);
        p["outOfStockConditions"] = Json::array({Json::parse(maps[i]), Json::parse(lists[i % lists.size()])});
        products.push_back(std::move(p));
    }
    const std::string text =
        Json::object({{"itemsPerPage", int(maps.size())}, {"page", 1}, {"products", products}}).dump();
    expectSameRead<ProductsModel>(text);

    const ProductsModel read = ProductsModel::fromJsonText(text);
    ASSERT_EQ(read.products.size(), qsizetype(maps.size()));
    for (std::size_t i = 0; i < maps.size(); ++i) {
        SCOPED_TRACE(maps[i]);
        const ProductModel &p = read.products[qsizetype(i)];
        EXPECT_EQ(p.remainingStockByCondition.get().dump(), Json::parse(maps[i]).dump());
        EXPECT_EQ(p.purchaseCompletedByCondition.get().dump(), Json::parse(maps[maps.size() - 1 - i]).dump());
        QStringList categories;
        for (const Json &c : Json::parse(lists[i % lists.size()]))
            categories.append(QString::fromStdString(c.get<std::string>()));
        EXPECT_EQ(p.categories, categories);
        ASSERT_EQ(p.outOfStockConditions.size(), 2);
        EXPECT_EQ(p.outOfStockConditions[0].get().dump(), Json::parse(maps[i]).dump());
    }
}

// Lines that carry the same original invoice share one read of it, and only at the same moment: an invoice whose
// read takes the time (a line's discount without an end ends now) is read again once the time has moved, and a
// line whose invoice differs in one value, or that comes without one, reads its own.
TEST(JsonElementRead, AnOriginalInvoiceGivenAgainIsReadAtEachMoment)
{
    Json bundle = test::loadModelJson("posted_bundle.json");
    Json line = bundle["sales"][0];
    line["originalInvoice"]["sales"] = Json::parse(R"([{"categories":[],"name":"n","costPrice":1,"totalCostPrice":1,
        "price":1,"vat":0,"gst":0,"sgst":0,"cgst":0,"igst":0,"utgst":0,"productDiscount":{"type":"fixed","value":1}}])");
    Json other = line;
    other["originalInvoice"]["number"] = 1043;
    Json without = line;
    without.erase("originalInvoice");
    without["invoiceData"] = nullptr;
    // The lines alone carry invoices, the last one read being the one given again first.
    bundle["salesReturn"] = Json::array();
    bundle["invoice"]["sales"] = Json::array();
    bundle["sales"] = Json::array({line, line, other, without, line});
    const std::string text = bundle.dump();

    for (const qint64 now : {qint64(1'700'000'000'000), qint64(1'700'000'000'001)}) {
        SCOPED_TRACE(now);
        Clock::setNowMsForTesting(now);
        const SalesModelAPI read = SalesModelAPI::fromJsonText(text);
        expectSameRead<SalesModelAPI>(text);
        ASSERT_EQ(read.sales.size(), 5);
        for (const int i : {0, 1, 2, 4}) {
            ASSERT_TRUE(read.sales[i].invoiceData.has_value());
            EXPECT_EQ(read.sales[i].invoiceData->sales.at(0).productDiscount->expireOn, now);
        }
        EXPECT_EQ(read.sales[0].invoiceData->number, 1042);
        EXPECT_EQ(read.sales[2].invoiceData->number, 1043);
        EXPECT_FALSE(read.sales[3].invoiceData.has_value());
        EXPECT_EQ(read.sales[4].invoiceData->number, 1042);
    }
    Clock::setNowMsForTesting(std::nullopt);

    // A line's shared invoice changed is that line's own: the lines that shared it keep theirs.
    SalesModelAPI changed = SalesModelAPI::fromJsonText(text);
    changed.sales[0].invoiceData->number = 7;
    changed.sales[0].invoiceData->sales[0].name = QStringLiteral("changed");
    EXPECT_EQ(changed.sales[0].invoiceData->number, 7);
    for (const int i : {1, 4}) {
        EXPECT_EQ(std::as_const(changed.sales[i]).invoiceData->number, 1042) << i;
        EXPECT_EQ(std::as_const(changed.sales[i]).invoiceData->sales.at(0).name, QStringLiteral("n")) << i;
    }
}

// Within one reply, a populated map given again to the letter is read once, whatever the clock does meanwhile (the
// clock is left running here): its lines hold the one record. A map that differs in one value, or in a number's
// kind, is read for itself; a second read of the same reply reads its own.
TEST(JsonElementRead, AMapGivenAgainInOneReplyIsReadOnceByItsBytes)
{
    Json bundle = test::loadModelJson("posted_bundle.json");
    Json line = bundle["sales"][0];
    Json other = line;
    other["originalInvoice"]["number"] = 1043;
    Json asReal = line;
    asReal["originalInvoice"]["totalPaid"] = 1.0;
    Json withCustomer = line;
    withCustomer["customerData"] = test::loadModelJson("customer.json");
    bundle["sales"] = Json::array({line, line, other, asReal, line, withCustomer, withCustomer});
    const std::string text = bundle.dump();

    const SalesModelAPI read = SalesModelAPI::fromJsonText(text);
    const SalesModelAPI again = SalesModelAPI::fromJsonText(text);
    const auto invoiceOf = [](const SalesModelAPI &b, int i) { return &*std::as_const(b.sales[i]).invoiceData; };
    EXPECT_EQ(invoiceOf(read, 0), invoiceOf(read, 1));
    EXPECT_NE(invoiceOf(read, 2), invoiceOf(read, 1));
    EXPECT_NE(invoiceOf(read, 3), invoiceOf(read, 2));
    EXPECT_NE(invoiceOf(read, 3), invoiceOf(read, 1));
    EXPECT_EQ(read.sales[2].invoiceData->number, 1043);
    EXPECT_EQ(read.sales[4].invoiceData->number, 1042);
    EXPECT_EQ(&*std::as_const(read.sales[5]).customerData, &*std::as_const(read.sales[6]).customerData);
    EXPECT_NE(invoiceOf(again, 0), invoiceOf(read, 0));
    EXPECT_TRUE(read == again);
    expectSameRead<SalesModelAPI>(text);
}

// Maps read on a thread that then ends, and read on one thread and let go on another, find their keys, and the
// blocks their look-ups leave are given back (the leak check of the sanitizer build sees one that is not): also the
// block of a map let go as its thread ends, after the blocks the thread kept were freed.
TEST(JsonElementRead, MapsLetGoOnAnotherThreadOrAsTheirThreadEndsGiveTheirBlocksBack)
{
    const std::string text = R"({"a":"one","b":{"c":2,"d":[{"e":true}]}})";
    const auto expectRead = [](const ParsedJsonText &parsed) {
        ASSERT_NE(parsed.root(), nullptr);
        const JsonElement *b = parsed.root()->find("b");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(parsed.root()->find("a")->text(), "one");
        EXPECT_EQ(b->find("c")->get<std::uint64_t>(), 2u);
        for (const JsonElement element : b->find("d")->elements())
            EXPECT_TRUE(element.find("e")->get<bool>());
        EXPECT_EQ(b->find("x"), nullptr);
    };
    std::unique_ptr<ParsedJsonText> handedOver;
    std::thread reader([&] {
        // Made before the thread keeps any block, so let go after the kept ones are freed.
        thread_local std::unique_ptr<ParsedJsonText> heldToTheEnd;
        heldToTheEnd = std::make_unique<ParsedJsonText>(text);
        expectRead(*heldToTheEnd);
        for (int i = 0; i < 3; ++i)
            expectRead(ParsedJsonText(text));
        handedOver = std::make_unique<ParsedJsonText>(text);
        expectRead(*handedOver);
    });
    reader.join();
    expectRead(*handedOver);
    handedOver.reset();
    expectRead(ParsedJsonText(text));
}
