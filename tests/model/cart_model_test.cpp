/*
 * Checks the cart, its lines, its applied offers and the ordered map that holds the lines, mostly
 * by reading JSON, writing it out and comparing key order, number form and values. Reading and
 * writing are not mirror images: the cart's id is read from one key and written under another, and
 * some data is not written at all, so the round-trip tests adjust the expected side first.
 * Failures are judged by the path of the key they name. The last two tests cover the map's order
 * and the sharing of lines between copies.
 */
#include "golden_file.h"
#include "model/cart.h"
#include "model/json_read.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

using namespace pos;
using namespace pos::test;
using json = Json;

namespace {

json salesCart()
{
    return loadModelJson("cart_sales.json");
}

json returnCart()
{
    return loadModelJson("cart_return.json");
}

// A small usable line for the line tests. It has no lineType, notes or records, so a test adds
// what it needs; quantity is present, but the reader does not require it.
json line()
{
    return json{{"id", "prod-1#batch-1"},    {"quantity", 1},
                {"sn", json::array()},       {"selectedIndexes", json::array()},
                {"productUnitType", "unit"}, {"createdOn", 1714000000000}};
}

// Returns the keys in the order the object holds them, so comparing two lists checks the order
// written as well as the presence of each key.
std::vector<std::string> keysOf(const json &object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// The keys of a written cart, in this order; appliedOffers is the one that may be left out.
// Records such as customerData, staffData or jobData are read but have no place here, so a writer
// that started to emit them would fail.
const std::vector<std::string> cartKeys = {
    "id",       "store",           "deleted",        "blocked", "type",        "createdOn",     "terminal",
    "location", "channel",         "reference",      "notes",   "staff",       "invoice",       "supplier",
    "customer", "shippingAddress", "paymentMethods", "job",     "couponCodes", "feeOrDiscount", "appliedOffers",
    "items"};

const std::vector<std::string> lineKeys = {
    "id",           "quantity", "sn",    "selectedIndexes", "productUnitType", "createdOn", "returnNote",
    "productBatch", "product",  "sales", "purchase",        "notes",           "lineType"};

} // namespace

TEST(CartModel, SalesCartWritesItsGoldenTextAndReadsBack)
{
    const CartModel cart = CartModel::fromJson(salesCart());
    const json written = cart.toJson();
    expectGolden(written, "cart_sales.golden.json");
    EXPECT_EQ(keysOf(written), cartKeys);
    EXPECT_EQ(keysOf(written["items"]), (std::vector<std::string>{"prod-1#batch-1", "prod-2#batch-7"}));
    for (auto it = written["items"].begin(); it != written["items"].end(); ++it)
        EXPECT_EQ(keysOf(it.value()), lineKeys) << it.key();
    EXPECT_EQ(written["id"], "cart-7");
    // The unit goes out with its type name in front, unlike lineType, which is written as the bare
    // name. The reader takes both forms of each.
    EXPECT_EQ(written["items"]["prod-1#batch-1"]["productUnitType"], "ProductUnitType.unit");
    EXPECT_EQ(written["items"]["prod-2#batch-7"]["productUnitType"], "ProductUnitType.kilogram");
    // Compared as text, so the order of the methods and the number form count too: 20 must not
    // become 20.0.
    EXPECT_EQ(written["paymentMethods"].dump(), R"({"Cash":20,"Card":5.5})");
    EXPECT_EQ(written["appliedOffers"][1]["id"], "42");

    // What is written reads back: the id (read from "_id") and the populated records are not carried over.
    const CartModel again = CartModel::fromJson(written);
    json withoutId = written;
    // The cart's id was read from "_id" but is written under "id", which the reader ignores, so
    // the second read has an empty id.
    withoutId["id"] = "";
    EXPECT_EQ(again.toJson().dump(), withoutId.dump());
    CartModel expected = cart;
    ASSERT_TRUE(expected.customerData && expected.staffData);
    EXPECT_EQ(expected.staffData->password, "");
    expected.id.clear();
    expected.customerData.reset();
    expected.staffData.reset();
    EXPECT_EQ(again, expected);
    EXPECT_EQ(again.items.find("prod-2#batch-7")->productUnitType, ProductUnitType::kilogram);
    EXPECT_EQ(again.items.find("prod-2#batch-7")->quantity, Number(1.25));
    EXPECT_EQ(again.items.find("prod-1#batch-1")->quantity, Number(2));
}

TEST(CartModel, ReturnCartCarriesItsSourceBundle)
{
    const json input = returnCart();
    const CartModel cart = CartModel::fromJson(input);
    ASSERT_TRUE(cart.invoice);
    EXPECT_EQ(cart.invoice->invoice.id, "inv-1");
    ASSERT_EQ(cart.invoice->sales.size(), 1);
    EXPECT_EQ(cart.items.find("sale-1")->lineType, CartItemType::returnItem);
    EXPECT_EQ(cart.items.find("prod-1#batch-1")->lineType, CartItemType::exchange);

    const json written = cart.toJson();
    expectGolden(written, "cart_return.golden.json");
    EXPECT_EQ(written["id"], "");
    EXPECT_TRUE(written["customer"].is_null());
    EXPECT_TRUE(written["supplier"].is_null());
    EXPECT_FALSE(written.contains("appliedOffers"));
    // The expected side comes from the bundle's own reader and writer, so the cart must change
    // nothing in it.
    EXPECT_EQ(written["invoice"], SalesModelAPI::fromJson(input["invoice"]).toJson());
    // The checkout body carries the source bundle's staff member and terminal without their PINs.
    ASSERT_TRUE(cart.invoice->staff && cart.invoice->terminal);
    // Both values must be present in memory; otherwise their absence from the written form would
    // not show that the writer leaves them out.
    EXPECT_FALSE(cart.invoice->staff->password.isEmpty());
    EXPECT_FALSE(cart.invoice->terminal->pin.isEmpty());
    EXPECT_EQ(written["invoice"]["staff"]["_id"], "staff-1");
    EXPECT_FALSE(written["invoice"]["staff"].contains("password"));
    EXPECT_FALSE(written["invoice"]["terminal"].contains("pin"));
    // Searches the full text, so a copy nested elsewhere, for instance inside a line's sale, is
    // caught as well.
    EXPECT_EQ(written.dump().find("\"password\""), std::string::npos);
    EXPECT_EQ(written.dump().find("\"pin\""), std::string::npos);
    EXPECT_EQ(written["items"]["sale-1"]["sales"], cart.items.find("sale-1")->sales->toJson());
    EXPECT_EQ(written["items"]["sale-1"]["lineType"], "returnItem");
    EXPECT_EQ(written["items"]["prod-1#batch-1"]["lineType"], "exchange");

    // Written and read again, the cart keeps everything it wrote; its bundle is what the bundle's own reader makes
    // of the bundle's written form.
    const CartModel again = CartModel::fromJson(written);
    json expected = written;
    // The written bundle already lacks the password and the pin, so the expected one goes through
    // the bundle's reader and writer once more instead of being compared as it stands.
    expected["invoice"] = SalesModelAPI::fromJson(written["invoice"]).toJson();
    EXPECT_EQ(again.toJson().dump(), expected.dump());
    // After one pass the form is stable: a further write and read gives an equal cart.
    EXPECT_EQ(CartModel::fromJson(again.toJson()), again);
}

TEST(CartModel, WriterNullsEmptyPartiesAndKeepsAbsentAndEmptyOffersApart)
{
    struct Case
    {
        const char *key;
        json value; // discarded: absent
        json written;
    };
    // Empty text becomes null for staff, customer and supplier but stays empty text for job. A
    // missing customer, job or reference is written as null, not left out.
    const std::vector<Case> cases = {
        {"staff", "", nullptr},
        {"staff", "staff-1", "staff-1"},
        {"customer", "", nullptr},
        {"customer", json(json::value_t::discarded), nullptr},
        {"customer", "cust-1", "cust-1"},
        {"supplier", "", nullptr},
        {"supplier", nullptr, nullptr},
        {"supplier", "sup-1", "sup-1"},
        {"job", json(json::value_t::discarded), nullptr},
        {"job", "", ""},
        {"reference", json(json::value_t::discarded), nullptr},
        {"invoice", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + (c.value.is_discarded() ? "absent" : c.value.dump()));
        const json input = c.value.is_discarded() ? without(salesCart(), c.key) : with(salesCart(), c.key, c.value);
        const json written = CartModel::fromJson(input).toJson();
        ASSERT_TRUE(written.contains(c.key));
        EXPECT_EQ(written[c.key], c.written);
    }
    // Missing and null both mean that there is no offers field, so no key is written. An empty
    // list is a value of its own and is written as [].
    EXPECT_FALSE(CartModel::fromJson(without(salesCart(), "appliedOffers")).toJson().contains("appliedOffers"));
    EXPECT_FALSE(CartModel::fromJson(with(salesCart(), "appliedOffers", nullptr)).toJson().contains("appliedOffers"));
    const CartModel empty = CartModel::fromJson(with(salesCart(), "appliedOffers", json::array()));
    ASSERT_TRUE(empty.appliedOffers);
    EXPECT_EQ(empty.toJson()["appliedOffers"], json::array());

    // A cart started on the till writes its defaults.
    CartModel started;
    started.store = "store-1";
    started.type = enumName(InvoiceType::Sales);
    const json fresh = started.toJson();
    EXPECT_EQ(keysOf(fresh), [] {
        std::vector<std::string> keys = cartKeys;
        std::erase(keys, "appliedOffers");
        return keys;
    }());
    EXPECT_EQ(fresh["location"], "inStore");
    EXPECT_EQ(fresh["channel"], "direct");
    EXPECT_EQ(fresh["staff"], nullptr);
    EXPECT_EQ(fresh["shippingAddress"], json::object());
    EXPECT_EQ(fresh["paymentMethods"], json::object());
    EXPECT_EQ(fresh["couponCodes"], json::array());
    EXPECT_EQ(fresh["feeOrDiscount"], json::array());
    EXPECT_EQ(fresh["items"], json::object());
}

TEST(CartModel, ReaderDefaultsAndFailures)
{
    json bare = salesCart();
    for (const char *key :
         {"items", "location", "channel", "couponCodes", "shippingAddress", "paymentMethods", "feeOrDiscount"})
        bare.erase(key);
    const CartModel defaults = CartModel::fromJson(bare);
    EXPECT_TRUE(defaults.items.isEmpty());
    EXPECT_EQ(defaults.location, "inStore");
    EXPECT_EQ(defaults.channel, "direct");
    EXPECT_TRUE(defaults.couponCodes.isEmpty());
    EXPECT_EQ(defaults.shippingAddress, JsonValue::emptyObject());
    EXPECT_TRUE(defaults.paymentMethods.isEmpty());
    EXPECT_TRUE(defaults.feeOrDiscount.isEmpty());
    EXPECT_EQ(CartModel::fromJson(without(salesCart(), "_id")).id, "");
    // An "id" key does not stand in for "_id"; this is why a written cart reads back with no id.
    EXPECT_EQ(CartModel::fromJson(with(without(salesCart(), "_id"), "id", "cart-7")).id, "");

    // The key is the full path the failure must name: dots lead into objects and brackets give a
    // list position, as in items.prod-2#batch-7.sn or couponCodes[0].
    struct Bad
    {
        json input;
        QString key;
    };
    json badLine = salesCart();
    badLine["items"]["prod-2#batch-7"].erase("sn");
    json badBundle = returnCart();
    badBundle["invoice"]["invoice"].erase("_id");
    // Values are not converted: the text "20" for Cash, "false" for deleted and "1714000000000"
    // for createdOn all fail. An optional record is checked once it is there: an empty jobData
    // fails on its "_id".
    const std::vector<Bad> bad = {
        {without(salesCart(), "store"), "store"},
        {without(salesCart(), "deleted"), "deleted"},
        {with(salesCart(), "blocked", nullptr), "blocked"},
        {without(salesCart(), "type"), "type"},
        {with(salesCart(), "createdOn", "1714000000000"), "createdOn"},
        {without(salesCart(), "terminal"), "terminal"},
        {without(salesCart(), "staff"), "staff"},
        {with(salesCart(), "deleted", "false"), "deleted"},
        // Keys are read in a fixed order: the lines before the flags, the flags before the type.
        {without(without(salesCart(), "type"), "deleted"), "deleted"},
        {with(without(salesCart(), "deleted"), "items", json::array()), "items"},
        {with(salesCart(), "items", json{{"prod-1#batch-1", "line"}}), "items.prod-1#batch-1"},
        {badLine, "items.prod-2#batch-7.sn"},
        {with(salesCart(), "paymentMethods", json{{"Cash", "20"}}), "paymentMethods.Cash"},
        {with(salesCart(), "paymentMethods", json::array()), "paymentMethods"},
        {with(salesCart(), "shippingAddress", "10 High Street"), "shippingAddress"},
        {with(salesCart(), "couponCodes", json::array({1})), "couponCodes[0]"},
        {with(salesCart(), "feeOrDiscount", json::array({nullptr})), "feeOrDiscount[0]"},
        {with(salesCart(), "appliedOffers", json::object()), "appliedOffers"},
        {with(salesCart(), "invoice", "inv-1"), "invoice"},
        {badBundle, "invoice.invoice._id"},
        {with(salesCart(), "customerData", "cust-1"), "customerData"},
        {with(salesCart(), "terminalData", 5), "terminalData"},
        {with(salesCart(), "jobData", json::object()), "jobData._id"},
        {with(salesCart(), "location", 1), "location"},
        {with(salesCart(), "notes", false), "notes"},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.key.toStdString());
        EXPECT_EQ(failedKey([&] { return CartModel::fromJson(b.input); }), b.key);
    }
    // Input that is not an object has no key to blame, so the failure names the model.
    EXPECT_EQ(failedKey([] { return CartModel::fromJson(json::array()); }), "CartModel");
}

TEST(CartItemModel, LineAndUnitTypesNeverFail)
{
    struct LineType
    {
        json value; // discarded: absent
        CartItemType reads;
    };
    // The match is exact in case, with or without the type name in front: "Exchange" and
    // "returnitem" fall back to sale, as do a number, null and a missing key.
    for (const LineType &t : std::vector<LineType>{{"exchange", CartItemType::exchange},
                                                   {"CartItemType.exchange", CartItemType::exchange},
                                                   {"returnItem", CartItemType::returnItem},
                                                   {"CartItemType.returnItem", CartItemType::returnItem},
                                                   {"Exchange", CartItemType::sale},
                                                   {"returnitem", CartItemType::sale},
                                                   {"sale", CartItemType::sale},
                                                   {"", CartItemType::sale},
                                                   {2, CartItemType::sale},
                                                   {nullptr, CartItemType::sale},
                                                   {json(json::value_t::discarded), CartItemType::sale}}) {
        SCOPED_TRACE(t.value.is_discarded() ? std::string("absent") : t.value.dump());
        const json input = t.value.is_discarded() ? line() : with(line(), "lineType", t.value);
        const CartItemModel read = CartItemModel::fromJson(input);
        EXPECT_EQ(read.lineType, t.reads);
        // Written as the bare name whichever form was read, so "CartItemType.exchange" comes out
        // as "exchange".
        EXPECT_EQ(read.toJson()["lineType"], enumName(t.reads).toStdString());
    }

    struct Unit
    {
        const char *text;
        ProductUnitType reads;
    };
    // Units are matched without regard to case, unlike line types, and an unknown text such as
    // "kg" becomes unit.
    for (const Unit &u : std::vector<Unit>{{"KILOGRAM", ProductUnitType::kilogram},
                                           {"Litre", ProductUnitType::litre},
                                           {"pound", ProductUnitType::pound},
                                           {"ProductUnitType.kilogram", ProductUnitType::kilogram},
                                           {"kg", ProductUnitType::unit},
                                           {"", ProductUnitType::unit}}) {
        SCOPED_TRACE(u.text);
        const CartItemModel read = CartItemModel::fromJson(with(line(), "productUnitType", u.text));
        EXPECT_EQ(read.productUnitType, u.reads);
        const json written = read.toJson();
        EXPECT_EQ(written["productUnitType"], enumQualified(u.reads).toStdString());
        EXPECT_EQ(CartItemModel::fromJson(written).productUnitType, u.reads);
    }
    // An unknown text is forgiven, but a missing or non-text value is not.
    EXPECT_EQ(failedKey([] { return CartItemModel::fromJson(without(line(), "productUnitType")); }), "productUnitType");
    EXPECT_EQ(failedKey([] { return CartItemModel::fromJson(with(line(), "productUnitType", 1)); }), "productUnitType");
}

TEST(CartItemModel, DefaultsRequiredKeysAndNullRecords)
{
    const CartItemModel bare = CartItemModel::fromJson(without(line(), "quantity"));
    // A missing quantity becomes a floating-point zero, which dumps as "0.0"; a quantity given as
    // 1 keeps its integer form and dumps as "1".
    EXPECT_EQ(bare.quantity, Number(0.0));
    EXPECT_EQ(bare.notes, "");
    EXPECT_FALSE(bare.returnNote);
    const json written = bare.toJson();
    EXPECT_EQ(keysOf(written), lineKeys);
    EXPECT_EQ(written["quantity"].dump(), "0.0");
    for (const char *key : {"returnNote", "productBatch", "product", "sales", "purchase"})
        EXPECT_TRUE(written[key].is_null()) << key;
    EXPECT_EQ(CartItemModel::fromJson(line()).toJson()["quantity"].dump(), "1");

    const json withBatch = with(line(), "productBatch", loadModelJson("product_batch.json"));
    EXPECT_EQ(CartItemModel::fromJson(withBatch).toJson()["productBatch"],
              ProductBatchModel::fromJson(loadModelJson("product_batch.json")).toJson());

    struct Bad
    {
        json input;
        QString key;
    };
    // List errors carry the position counted from 0: in [0, 1.5] the fraction is at index 1. The
    // sale with just an "_id" fails on its missing categories, so the path leads through the
    // record.
    for (const Bad &b : std::vector<Bad>{{without(line(), "id"), "id"},
                                         {without(line(), "sn"), "sn"},
                                         {without(line(), "selectedIndexes"), "selectedIndexes"},
                                         {with(line(), "selectedIndexes", json::array({0, 1.5})), "selectedIndexes[1]"},
                                         {with(line(), "sn", json::array({"SN-1", 7})), "sn[1]"},
                                         {without(line(), "createdOn"), "createdOn"},
                                         {with(line(), "quantity", "2"), "quantity"},
                                         {with(line(), "notes", 3), "notes"},
                                         {with(line(), "product", "prod-1"), "product"},
                                         {with(line(), "sales", json{{"_id", "sale-1"}}), "sales.categories"}}) {
        SCOPED_TRACE(b.key.toStdString());
        EXPECT_EQ(failedKey([&] { return CartItemModel::fromJson(b.input); }), b.key);
    }
}

TEST(AppliedOfferModel, TextsFromAnyValueAndNumbersStrictly)
{
    // An empty object is enough to read an offer. couponCode and perItem are left out of the
    // written form when unset, while the other four fields are written with their defaults.
    const AppliedOfferModel bare = AppliedOfferModel::fromJson(json::object());
    EXPECT_EQ(bare.id, "");
    EXPECT_EQ(bare.title, "");
    EXPECT_EQ(bare.type, "unknown");
    EXPECT_EQ(bare.amount, Number(0));
    EXPECT_EQ(bare.toJson().dump(), R"({"id":"","title":"","type":"unknown","amount":0})");

    // Text fields accept a number or a flag and keep it as its text: 42 becomes "42" and true
    // becomes "true".
    const AppliedOfferModel numeric = AppliedOfferModel::fromJson(
        json{{"id", 42}, {"title", 7.5}, {"type", true}, {"couponCode", 10}, {"amount", 12.5}});
    EXPECT_EQ(numeric.id, "42");
    EXPECT_EQ(numeric.title, "7.5");
    EXPECT_EQ(numeric.type, "true");
    EXPECT_EQ(numeric.couponCode, "10");

    // The keys are not in alphabetical order, and 4.0 sits beside the integer 6, so a map that
    // sorted its keys or a number that lost its form would show in the text.
    const json spread = json{{"id", "offer-1"}, {"amount", 10}, {"perItem", json{{"b#2", 6}, {"a#1", 4.0}}}};
    const AppliedOfferModel offer = AppliedOfferModel::fromJson(spread);
    ASSERT_TRUE(offer.perItem);
    EXPECT_EQ(offer.perItem->keys(), (QList<QString>{"b#2", "a#1"}));
    EXPECT_EQ(offer.toJson().dump(), R"({"id":"offer-1","title":"","type":"unknown","amount":10,)"
                                     R"("perItem":{"b#2":6,"a#1":4.0}})");
    EXPECT_EQ(AppliedOfferModel::fromJson(offer.toJson()), offer);

    EXPECT_EQ(failedKey([] {
                  return AppliedOfferModel::fromJson(json{{"perItem", json{{"a#1", "4"}}}});
              }),
              "perItem.a#1");
    EXPECT_EQ(failedKey([] { return AppliedOfferModel::fromJson(json{{"perItem", json::array()}}); }), "perItem");
    EXPECT_EQ(failedKey([] { return AppliedOfferModel::fromJson(json{{"amount", "10"}}); }), "amount");
}

TEST(OrderedMap, KeepsInsertionOrderThroughChanges)
{
    OrderedMap<QString, int> map;
    map.insert("c", 1);
    map.insert("a", 2);
    map.insert("b", 3);
    map.insert("a", 20); // a held key keeps its place
    // A missing key is created at the end with 0, so adding 4 gives 4.
    map["d"] += 4;
    EXPECT_EQ(map.keys(), (QList<QString>{"c", "a", "b", "d"}));
    EXPECT_EQ(map.value("a"), 20);
    EXPECT_TRUE(map.remove("c"));
    EXPECT_FALSE(map.remove("c"));
    EXPECT_EQ(map.keys(), (QList<QString>{"a", "b", "d"}));
    // Lookups still land on the right entries once positions have moved.
    EXPECT_EQ(*map.find("b"), 3);
    // Removing "c" moved a, b and d from places 1, 2 and 3 to 0, 1 and 2; a stale position would
    // lead to a wrong entry here.
    EXPECT_EQ(*map.find("d"), 4);
    EXPECT_EQ(map.find("c"), nullptr);
    map.insert("c", 5);
    EXPECT_EQ(map.keys(), (QList<QString>{"a", "b", "d", "c"}));

    // The cart engine files a line under its own id: the key is read before the line is moved in.
    OrderedMap<QString, CartItemModel> lines;
    CartItemModel added = CartItemModel::fromJson(line());
    lines.insert(added.id, std::move(added));
    EXPECT_EQ(lines.keys(), (QList<QString>{"prod-1#batch-1"}));
    EXPECT_EQ(lines.find("prod-1#batch-1")->id, "prod-1#batch-1");

    OrderedMap<QString, int> other;
    // Iteration follows the map's order, so other is filled as a, b, d, c and equals map.
    for (const auto &[key, value] : map)
        other.insert(key, value);
    EXPECT_EQ(other, map);
    other.remove("a");
    // The same value 20 goes back in, but the order is now b, d, c, a.
    other.insert("a", 20);
    EXPECT_FALSE(other == map); // same entries, another order
}

// A cart is a value: the engine makes a new one for every change. Changing one line of a copy copies that line
// only; the others stay shared with the original, which keeps all its values.
TEST(OrderedMap, ACopyChangedInOneLineSharesTheOtherLines)
{
    OrderedMap<QString, CartItemModel> original;
    for (int i = 0; i < 20; ++i) {
        CartItemModel item = CartItemModel::fromJson(line());
        // Each line gets its own id, and line-i lands at position i, which the position checks
        // below rely on.
        item.id = QStringLiteral("line-%1").arg(i);
        original.insert(item.id, std::move(item));
    }
    const Number quantity = original.find("line-3")->quantity;

    OrderedMap<QString, CartItemModel> changed = original;
    // A writable lookup on the copy has to give the copy its own line first, or the write would
    // reach original.
    changed.find("line-3")->quantity = Number(7);
    // Read through a const view, so the lookup does not ask for a writable line; the edit is made
    // on a separate value, which then replaces the held one.
    CartItemModel replacement = *std::as_const(changed).find("line-5");
    replacement.notes = QStringLiteral("replaced");
    changed.insert(replacement.id, replacement);

    EXPECT_EQ(original.find("line-3")->quantity, quantity);
    EXPECT_NE(original.find("line-5")->notes, QStringLiteral("replaced"));
    EXPECT_EQ(std::as_const(changed).find("line-3")->quantity, Number(7));
    EXPECT_EQ(std::as_const(changed).find("line-5")->notes, QStringLiteral("replaced"));
    EXPECT_FALSE(changed == original);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const QString key = QStringLiteral("line-%1").arg(i);
        const bool touched = i == 3 || i == 5;
        EXPECT_EQ(std::as_const(changed).find(key) == std::as_const(original).find(key), !touched);
        EXPECT_EQ(changed.sharesEntryAt(i, original), !touched);
    }
    EXPECT_EQ(changed.keys(), original.keys());

    // Changed back, the copy equals the original again, line by line.
    changed.find("line-3")->quantity = quantity;
    changed.insert("line-5", *std::as_const(original).find("line-5"));
    // Equality goes by content, not by sharing: line-3 was split off and edited back, and still
    // has to count as equal.
    EXPECT_TRUE(changed == original);
}
