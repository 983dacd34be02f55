/*
 * Pins the shared rules by which records read and write JSON: what the read terms make of
 * different kinds of value, how failures name their key path, how writers treat null, integers and
 * reals, and how enumerations and numbers convert. attempt turns a read into an Outcome, so that
 * values and failures can be compared in the same table. The JSON objects are built in place,
 * without fixtures. The later tests take the number rules to their limits: NaN, infinities, values
 * beyond qint64 and int, and finally text that is not UTF-8.
 */
#include "model/cart_item_model.h"
#include "model/json_read.h"
#include "model/product/offer_enums.h"
#include "model/product/product_model.h"
#include "model/whole_number.h"
#include "util/enum/enums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace pos;
using json = Json;

namespace {

// What a read gives: a value (as text) or the failure.
struct Outcome
{
    bool ok;
    // On success the value as text; on failure the key path alone, without the reason.
    QString value;
};

// Catches the readers' own error and nothing else, so an exception of another type escapes and
// fails the test. What read returns must convert to QString.
template<typename F>
Outcome attempt(F &&read)
{
    try {
        return {true, read()};
    } catch (const RecordReadError &error) {
        return {false, error.key()};
    }
}

QString num(double d)
{
    // 17 significant digits are enough to tell any two doubles apart, while the g format drops
    // trailing zeros, so 12.5 still prints as 12.5 and 7 as 7.
    return QString::number(d, 'g', 17);
}

} // namespace

// One row per stored value; one column per Read term.
TEST(RecordConventions, ReadTermsAcrossValueKinds)
{
    struct Row
    {
        const char *label;
        json object;
        Outcome required;  // required<double>
        Outcome integer;   // required<qint64>
        Outcome defaulted; // orDefault<double>(.., 7)
        Outcome optional;  // optional<double>
        Outcome parsed;    // parsed
        Outcome lenient;   // lenient
        Outcome text;      // orDefault<QString>(.., "d")
    };
    const Outcome fail{false, "k"};
    auto ok = [](QString v) { return Outcome{true, v}; };
    // The cells follow the order of the fields in Row. Numeric text with blanks sets the terms
    // apart: the plain number terms refuse it, parsed and lenient read it as 12.5, and the text
    // term keeps the blanks. lenient turns what it cannot read here into 0, even a bool. null and
    // absent give the same results in every column.
    const QList<Row> rows{
        {"integer", json{{"k", 12}}, ok("12"), ok("12"), ok("12"), ok("12"), ok("12"), ok("12"), fail},
        {"real", json{{"k", 12.5}}, ok("12.5"), fail, ok("12.5"), ok("12.5"), ok("12.5"), ok("12.5"), fail},
        {"numeric text", json{{"k", " 12.5 "}}, fail, fail, fail, fail, ok("12.5"), ok("12.5"), ok(" 12.5 ")},
        {"other text", json{{"k", "abc"}}, fail, fail, fail, fail, fail, ok("0"), ok("abc")},
        {"null", json{{"k", nullptr}}, fail, fail, ok("7"), ok("none"), fail, ok("0"), ok("d")},
        {"absent", json::object(), fail, fail, ok("7"), ok("none"), fail, ok("0"), ok("d")},
        {"bool", json{{"k", true}}, fail, fail, fail, fail, fail, ok("0"), fail},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        const json &o = row.object;
        auto check = [](const Outcome &got, const Outcome &want, const char *term) {
            EXPECT_EQ(got.ok, want.ok) << term;
            EXPECT_EQ(got.value, want.value) << term;
        };
        check(attempt([&] { return num(read::required<double>(o, "k")); }), row.required, "required");
        check(attempt([&] { return QString::number(read::required<qint64>(o, "k")); }), row.integer, "integer");
        check(attempt([&] { return num(read::orDefault<double>(o, "k", 7)); }), row.defaulted, "default");
        check(attempt([&] {
                  auto v = read::optional<double>(o, "k");
                  return v ? num(*v) : QString("none");
              }),
              row.optional, "optional");
        check(attempt([&] { return num(read::parsed(o, "k")); }), row.parsed, "parsed");
        check(attempt([&] { return num(read::lenient(o, "k")); }), row.lenient, "lenient");
        check(attempt([&] { return read::orDefault<QString>(o, "k", "d"); }), row.text, "text default");
    }
}

TEST(RecordConventions, ParsedWithADefaultAppliesTheDefaultFirstAndUpperCasedIsRequired)
{
    // Without a default, parsed fails on null and absent, as the table above shows; the third
    // argument stands in for both. Text with an exponent is parsed too: 2e3 is 2000.
    EXPECT_EQ(read::parsed(json{{"k", nullptr}}, "k", 0.0), 0.0);
    EXPECT_EQ(read::parsed(json::object(), "k", 3.0), 3.0);
    EXPECT_EQ(read::parsed(json{{"k", "2e3"}}, "k", 0.0), 2000.0);
    EXPECT_EQ(read::upperCased(json{{"name", "Jane doe"}}, "name"), "JANE DOE");
    EXPECT_THROW(read::upperCased(json::object(), "name"), RecordReadError);
    EXPECT_THROW(read::upperCased(json{{"name", 5}}, "name"), RecordReadError);
}

namespace {

// Carries what the templates below work with: a static fromJson, a const toJson, and an equality
// for comparing lists of records.
struct Inner
{
    QString name;
    static Inner fromJson(const json &j) { return {read::required<QString>(j, "name")}; }
    json toJson() const
    {
        json j;
        write::always(j, "name", name);
        return j;
    }
    bool operator==(const Inner &) const = default;
};

} // namespace

TEST(RecordConventions, NestedFailuresNameTheWholeKeyPath)
{
    try {
        // Inner's own read knows only the key name; the reported path has staffData and a dot in
        // front of it. what() joins the full path and the reason with a colon.
        read::record<Inner>(json{{"staffData", {{"name", 4}}}}, "staffData");
        FAIL() << "expected a failure";
    } catch (const RecordReadError &error) {
        EXPECT_EQ(error.key(), "staffData.name");
        EXPECT_EQ(error.reason(), "expected a text, got an integer");
        EXPECT_STREQ(error.what(), "staffData.name: expected a text, got an integer");
    }
    try {
        // The 3 is at position 1, counted from 0. It is no object, so the path ends at the element
        // and no inner key follows.
        read::recordList<Inner>(json{{"lines", {{{"name", "a"}}, 3}}}, "lines");
        FAIL() << "expected a failure";
    } catch (const RecordReadError &error) {
        EXPECT_EQ(error.key(), "lines[1]");
    }
    const QList<Inner> kept =
        read::recordListSkippingNulls<Inner>(json{{"rows", {{{"name", "a"}}, nullptr, {{"name", "b"}}}}}, "rows");
    EXPECT_EQ(kept, (QList<Inner>{{"a"}, {"b"}}));
}

TEST(RecordConventions, IdOrRecordTakesEitherFormAndRefusesOthers)
{
    // Both targets are reused from call to call. A text fills id and leaves linked empty; an
    // object fills linked.
    QString id;
    std::optional<Inner> linked;
    read::idOrRecord<Inner>(json{{"staff", "s1"}}, "staff", id, linked);
    EXPECT_EQ(id, "s1");
    EXPECT_FALSE(linked);
    read::idOrRecord<Inner>(json{{"staff", {{"name", "Ann"}}}}, "staff", id, linked);
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->name, "Ann");
    EXPECT_THROW(read::idOrRecord<Inner>(json{{"staff", 5}}, "staff", id, linked), RecordReadError);
}

TEST(RecordConventions, WritersKeepIntegersAndRealsApartAndWriteNulls)
{
    json j;
    // The C++ type decides the JSON form: a qint64 5 is written as 5, a double 5 as 5.0.
    write::always(j, "count", qint64(5));
    write::always(j, "price", 5.0);
    write::always(j, "half", 2.5);
    write::always(j, "note", std::optional<QString>{});
    // An empty optional leaves no key at all here, where always writes null, so skipped is absent
    // from the dump below.
    write::omittedWhenNull(j, "skipped", std::optional<QString>{});
    write::omittedWhenNull(j, "kept", std::optional<QString>{"x"});
    write::always(j, "unit", CartItemType::returnItem);
    write::always(j, "inner", Inner{"n"});
    write::always(j, "list", QList<Inner>{{"a"}});
    EXPECT_EQ(j.dump(), R"({"count":5,"price":5.0,"half":2.5,"note":null,"kept":"x","unit":"returnItem",)"
                        R"("inner":{"name":"n"},"list":[{"name":"a"}]})");
    EXPECT_TRUE(j["count"].is_number_integer());
    EXPECT_TRUE(j["price"].is_number_float());
    EXPECT_EQ(read::textForm(j["price"]), "5.0");
}

TEST(RecordConventions, EnumerationsHaveNamesPositionsAndQualifiedTexts)
{
    EXPECT_EQ(enumName(CartType::sales), "sales");
    EXPECT_EQ(enumQualified(CartType::sales), "CartType.sales");
    EXPECT_EQ(enumIndex(CartType::sales), 2);
    // Adding, removing or reordering cart types shows up here or in the list of names below.
    // Positions count from 0, so sales is 2 and job, the last of 11, is 10.
    EXPECT_EQ(enumCount<CartType>(), 11u);
    EXPECT_EQ(enumValues<CartType>().back(), CartType::job);
    EXPECT_EQ(enumQualified(InvoiceType::SalesReturn), "InvoiceType.SalesReturn");
    EXPECT_EQ(enumQualified(ProductScanResultType::GLOBAL_INVENTORY), "ProductScanResultType.GLOBAL_INVENTORY");
    EXPECT_EQ(enumQualified(ProductBatchTimelineInvoice::Stock_Transfer), "ProductBatchTimelineInvoice.Stock_Transfer");
    EXPECT_EQ(enumName(OfferType::fixed_amount), "fixed_amount");
    EXPECT_EQ(enumIndex(PrinterPurpose::Label), 1);
    EXPECT_EQ(enumCount<Currency>(), 12u);
    // Matching is exact unless told otherwise: premium finds PREMIUM only when case is ignored.
    EXPECT_EQ(enumFromName<CustomerAccountType>(u"premium", Qt::CaseInsensitive), CustomerAccountType::PREMIUM);
    EXPECT_FALSE(enumFromName<CustomerAccountType>(u"premium"));

    const QStringList flows{"guest_sales",
                            "guest_sales_return",
                            "sales",
                            "sales_return",
                            "customer_purchase",
                            "customer_purchase_return",
                            "purchase",
                            "purchase_return",
                            "buyback",
                            "saleback",
                            "job"};
    QStringList names;
    for (CartType t : enumValues<CartType>())
        names.append(enumName(t));
    EXPECT_EQ(names, flows);

    struct Start
    {
        CartType cart;
        InvoiceType invoice;
    };
    // Each of the 11 cart types is listed once. Guest and ordinary sales lead to the same invoice
    // type, as do their returns; the other seven each have their own. The first entry names Start
    // so that the type of the list can be deduced.
    for (const Start &s : {Start{CartType::guest_sales, InvoiceType::Sales},
                           {CartType::sales, InvoiceType::Sales},
                           {CartType::guest_sales_return, InvoiceType::SalesReturn},
                           {CartType::sales_return, InvoiceType::SalesReturn},
                           {CartType::job, InvoiceType::Service},
                           {CartType::purchase, InvoiceType::Purchase},
                           {CartType::purchase_return, InvoiceType::PurchaseReturn},
                           {CartType::customer_purchase, InvoiceType::PurchaseCustomer},
                           {CartType::customer_purchase_return, InvoiceType::PurchaseCustomerReturn},
                           {CartType::buyback, InvoiceType::BuyBackPurchase},
                           {CartType::saleback, InvoiceType::BuyBackSales}})
        EXPECT_EQ(invoiceTypeOfCart(s.cart), s.invoice) << enumName(s.cart).toStdString();
}

TEST(RecordConventions, EnumerationByNameFailsOrFallsBack)
{
    EXPECT_EQ(read::enumByName<OfferStatus>(json{{"status", "draft"}}, "status"), OfferStatus::draft);
    try {
        read::enumByName<OfferStatus>(json{{"status", "live"}}, "status");
        FAIL();
    } catch (const RecordReadError &error) {
        EXPECT_EQ(error.reason(), "\"live\" is not a OfferStatus");
    }
    EXPECT_EQ(read::enumByName<ProductScanResultType>(json{{"t", "x"}}, "t", ProductScanResultType::SKU),
              ProductScanResultType::SKU);
}

TEST(RecordConventions, PrinterSettingsAndDenominations)
{
    EXPECT_EQ(printerLabelSizeStored(PrinterLabelSize::label_80x40mm), "80x40mm");
    EXPECT_EQ(printerLabelSizeFromStored("custom"), PrinterLabelSize::label_custom);
    // A4 is not a known size, so 60x30mm comes back as the default; the unknown 150 dpi likewise
    // becomes 203. Neither reports a failure.
    EXPECT_EQ(printerLabelSizeFromStored("A4"), PrinterLabelSize::label_60x30mm);
    EXPECT_EQ(printerLabelDpiStored(PrinterLabelDPI::dpi_300), "300");
    EXPECT_EQ(printerLabelDpiFromStored("150"), PrinterLabelDPI::dpi_203);
    // The reply's words do not map to the enumerators they resemble: daily gives month and hourly
    // gives day. An unknown word gives an empty result, not a default.
    EXPECT_EQ(dateFrequencyFromReply("daily"), DateFrequency::month);
    EXPECT_EQ(dateFrequencyFromReply("hourly"), DateFrequency::day);
    EXPECT_FALSE(dateFrequencyFromReply("often"));
    // Pence carry a p in the label and count as fractions in the value: tenPence is 0.1, and
    // fiftyPence shows 50p where fifty shows 50.
    EXPECT_EQ(currencyLabel(Currency::fiftyPence), "50p");
    EXPECT_DOUBLE_EQ(currencyValue(Currency::tenPence), 0.1);
    EXPECT_EQ(currencyLabel(Currency::fifty), "50");
}

TEST(RecordConventions, ProductUnitTypeParse)
{
    struct Case
    {
        QString text;
        ProductUnitType expected;
    };
    // Letter case is ignored and the enumeration's name in front is accepted. What remains must be
    // a known unit name, so kg, gram and the empty text all give unit.
    for (const Case &c : {Case{"KILOGRAM", ProductUnitType::kilogram},
                          {"pound", ProductUnitType::pound},
                          {"Litre", ProductUnitType::litre},
                          {"unit", ProductUnitType::unit},
                          {"kg", ProductUnitType::unit},
                          {"", ProductUnitType::unit},
                          // Our own writers' qualified form reads back unchanged.
                          {"ProductUnitType.kilogram", ProductUnitType::kilogram},
                          {"ProductUnitType.litre", ProductUnitType::litre},
                          {"ProductUnitType.gram", ProductUnitType::unit},
                          // Beyond ASCII, as the text lower-cased: the Kelvin sign is a k.
                          {QString::fromUtf16(u"\u212AILOGRAM"), ProductUnitType::kilogram},
                          {QString::fromUtf16(u"\u212AG"), ProductUnitType::unit}})
        EXPECT_EQ(CartItemModel::_parseProductUnitType(c.text), c.expected) << c.text.toStdString();
    EXPECT_EQ(CartItemModel::_parseProductUnitType(enumQualified(ProductUnitType::pound)), ProductUnitType::pound);
}

// Documents carry NaN and the infinities; as JSON they are written as null, so a record holding one would not read
// back (or would read back changed). Every term that takes a number refuses them, naming the key.
TEST(RecordConventions, NonFiniteNumbersAreRefusedNamingTheKey)
{
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        const json object = {{"n", bad}};
        // Even lenient refuses these, although it gives 0 for unreadable text, null and a bool in
        // the table above.
        const std::function<QString()> reads[] = {
            [&] { return num(read::required<double>(object, "n")); },
            [&] { return num(read::optional<double>(object, "n").value_or(0)); },
            [&] { return num(read::orDefault<double>(object, "n", 1.0)); },
            [&] { return read::required<Number>(object, "n").toString(); },
            [&] { return read::orDefault<Number>(object, "n", Number(1)).toString(); },
            [&] { return num(read::lenient(object, "n")); },
            [&] { return num(read::parsed(object, "n")); },
            [&] { return QString::number(read::truncated(object, "n")); },
        };
        for (const auto &readIt : reads) {
            const Outcome outcome = attempt(readIt);
            EXPECT_FALSE(outcome.ok) << outcome.value.toStdString();
            EXPECT_EQ(outcome.value, "n");
        }
    }
    const Outcome discount = attempt([] {
        return ProductDiscountModel::fromJson(json{{"value", std::numeric_limits<double>::infinity()}}).toString();
    });
    EXPECT_FALSE(discount.ok);
    EXPECT_EQ(discount.value, "value");
}

// A real that has no integer form (a far-future 1e19) fails the read instead of turning into some other integer.
TEST(RecordConventions, NumbersBeyondTheIntegerRangeFailWhereTheyAreTakenAsIntegers)
{
    // 9223372036854775808.0 is 2^63, one more than the largest qint64, so it must fail. The
    // opposite end, -2^63, is itself the smallest qint64 and still reads below.
    for (double far : {1e19, -1e19, 9223372036854775808.0, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(far);
        const Outcome outcome = attempt([&] {
            return QString::number(ProductDiscountModel::fromJson(json{{"value", 5}, {"expireOn", far}}).expireOn);
        });
        EXPECT_FALSE(outcome.ok) << outcome.value.toStdString();
        EXPECT_EQ(outcome.value, "expireOn");
    }
    // The range's own ends still read.
    EXPECT_EQ(ProductDiscountModel::fromJson(json{{"value", 5}, {"expireOn", -9223372036854775808.0}}).expireOn,
              std::numeric_limits<qint64>::min());
    // A fraction is cut off, neither refused nor rounded up: 4102444800000.9 becomes
    // 4102444800000.
    EXPECT_EQ(ProductDiscountModel::fromJson(json{{"value", 5}, {"expireOn", 4102444800000.9}}).expireOn,
              4102444800000);

    // Number itself does not fail: toInteger stops at the nearer end of the range, so a caller
    // that must notice the overflow has to ask fitsInteger.
    EXPECT_FALSE(Number(1e19).fitsInteger());
    EXPECT_EQ(Number(1e19).toInteger(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(Number(-1e19).toInteger(), std::numeric_limits<qint64>::min());
    EXPECT_TRUE(Number(-9223372036854775808.0).fitsInteger());
    EXPECT_FALSE(Number(9223372036854775808.0).fitsInteger());
}

// Real figures shown or used as whole numbers (a count from a reply) never convert out of range.
TEST(RecordConventions, RealFiguresBecomeWholeNumbersAtTheRangesEnds)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    constexpr int kIntMax = std::numeric_limits<int>::max();
    constexpr int kIntMin = std::numeric_limits<int>::min();
    const double inf = std::numeric_limits<double>::infinity();
    // whole cuts toward zero and rounded takes halves away from zero, so -2.5 gives -2 and -3.
    // Beyond the range each result stops at the end of its own type: 3e9 fits qint64 but becomes
    // 2147483647 as int. NaN gives 0.
    const struct
    {
        double real;
        qint64 whole;
        qint64 rounded;
        int wholeInt;
    } rows[] = {
        {2.5, 2, 3, 2},
        {-2.5, -2, -3, -2},
        {1e19, kMax, kMax, kIntMax},
        {-1e19, kMin, kMin, kIntMin},
        {inf, kMax, kMax, kIntMax},
        {-inf, kMin, kMin, kIntMin},
        {std::nan(""), 0, 0, 0},
        {3e9, 3000000000, 3000000000, kIntMax},
        {-3e9, -3000000000, -3000000000, kIntMin},
        {9223372036854775807.0, kMax, kMax, kIntMax}, // 2^63, one past the range
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.real);
        EXPECT_EQ(wholeOf(row.real), row.whole);
        EXPECT_EQ(roundedOf(row.real), row.rounded);
        EXPECT_EQ(wholeIntOf(row.real), row.wholeInt);
    }
}

// Text that is not UTF-8 inside a list or map: the JSON library throws its own error when writing it, and a reader
// must only ever throw RecordReadError.
TEST(RecordConventions, InvalidUtf8InsideAValueFailsTheReadWithTheReadersError)
{
    // The byte ff never occurs in UTF-8, and c3 opens a two-byte character that is cut off here.
    const json object = {{"n", json::array({std::string("\xff\xfe"), 1})}, {"m", {{"k", std::string("a\xc3")}}}};
    EXPECT_THROW(read::parsed(object, "n"), RecordReadError);
    EXPECT_THROW(read::parsed(object, "m"), RecordReadError);
    EXPECT_EQ(read::lenient(object, "n"), 0.0);
    // The text form does not fail: the broken byte is replaced by U+FFFD, whose UTF-8 bytes are ef
    // bf bd.
    EXPECT_EQ(read::requiredTextForm(object, "m"), QString::fromUtf8("{\"k\":\"a\xef\xbf\xbd\"}"));
}
