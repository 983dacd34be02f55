/*
 * Pins how offers and their coupon codes are read from JSON, which wrong values are tolerated or
 * refused, and what is written back. Most cases start from the offer fixture and change one value
 * through `at`, which takes a JSON pointer; a discarded value means that the key is removed. The
 * changed input goes to fromJson, and `failure` or failedKey turns a thrown RecordReadError into
 * something to compare. Where the blamed field is the changed one, keyOf derives the expected key
 * from the same pointer. Coupon dates have tables of their own, because coupons accept many more
 * forms than offers do.
 */
#include "golden_file.h"
#include "model/json_read.h"
#include "model/product/offer.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>

using namespace pos;
using namespace pos::test;
using json = Json;

namespace {

json offerJson()
{
    return loadModelJson("offer.json");
}

// Builds the smallest coupon for the date tests: a code and, unless the value is discarded, a
// startsAt. A JSON null is not discarded, so it is stored as an explicit null.
json coupon(json startsAt)
{
    json c = json{{"code", "C1"}};
    if (!startsAt.is_discarded())
        c["startsAt"] = std::move(startsAt);
    return c;
}

// The failure of a read: its key and reason, or "<no failure>".
template<typename F>
std::pair<QString, QString> failure(F &&read)
{
    // Only RecordReadError is turned into a result. Another exception escapes and fails the test,
    // so it cannot pass for an expected refusal.
    try {
        (void)read();
    } catch (const RecordReadError &error) {
        return {error.key(), error.reason()};
    }
    return {QStringLiteral("<no failure>"), QString()};
}

// `json` with the value at `path` ("/target/scope") replaced, or removed when value is discarded.
json at(json input, const std::string &path, json value)
{
    // Removal erases the last segment from its parent: for "/target/scope" it erases "scope" from
    // the object at "/target". It therefore works for object keys, not for array elements.
    // Replacement works for both, so "/redemption/modes/1" sets the second mode.
    const json::json_pointer pointer(path);
    if (value.is_discarded())
        input[pointer.parent_pointer()].erase(pointer.back());
    else
        input[pointer] = std::move(value);
    return input;
}

// The key a failure names for a path: "/bxgy/bundles/0/buy" is "bxgy.bundles[0].buy".
QString keyOf(const std::string &path)
{
    QString key;
    for (const QString &segment : QString::fromStdString(path).mid(1).split('/')) {
        // Only the flag from toInt is used: a segment that parses as a number is an index and is
        // added in brackets without a dot. The example grows as "bxgy", "bxgy.bundles",
        // "bxgy.bundles[0]", "bxgy.bundles[0].buy".
        bool isIndex = false;
        segment.toInt(&isIndex);
        key += isIndex ? QStringLiteral("[%1]").arg(segment) : (key.isEmpty() ? segment : '.' + segment);
    }
    return key;
}

} // namespace

TEST(OfferModel, WritesTheGoldenTextAndReadsBack)
{
    const OfferModel offer = OfferModel::fromJson(offerJson());
    const json written = offer.toJson();
    expectGolden(written, "offer.golden.json");
    // Reading the output must give an equal offer, and writing that offer must give the same JSON,
    // so repeated saves do not drift.
    EXPECT_EQ(OfferModel::fromJson(written), offer);
    EXPECT_EQ(OfferModel::fromJson(written).toJson(), written);

    // Spot checks of what the golden text pins.
    EXPECT_EQ(offer.type, OfferType::bxgy);
    EXPECT_EQ(offer.couponCodes, (QStringList{"SPRING24", "2024"}));
    ASSERT_TRUE(offer.couponCodesData && offer.couponCodesData->size() == 2);
    EXPECT_EQ(offer.couponCodesData->at(1).code, "2024");
    EXPECT_EQ(offer.couponCodesData->at(1).redeemedCount, Number(0));
    // A present but empty list stays distinct from an absent one: the optional is set and holds no
    // products.
    ASSERT_TRUE(offer.targetProducts);
    EXPECT_TRUE(offer.targetProducts->isEmpty());
    EXPECT_EQ(offer.storeId, "store-1");
    EXPECT_EQ(offer.businessId, "biz-1");
}

TEST(OfferModel, EnumerationsDecodeStrictlyByName)
{
    struct Case
    {
        // A JSON pointer, used both to change the input and, through keyOf, to work out the key
        // that must be blamed.
        std::string path;
        json value;      // discarded: absent
        QString failure; // empty: reads
    };
    std::vector<Case> cases;
    // Adds one accepted case for each value that enumValues returns, using its enumName as the
    // text and an empty failure.
    const auto accept = [&](const std::string &path, const auto &values) {
        for (const auto v : values)
            cases.push_back({path, enumName(v).toStdString(), QString()});
    };
    accept("/status", enumValues<OfferStatus>());
    accept("/type", enumValues<OfferType>());
    accept("/target/scope", enumValues<TargetScope>());
    accept("/redemption/modes/1", enumValues<RedemptionMode>());
    accept("/customerEligibility/type", enumValues<CustomerEligibilityType>());
    accept("/bxgy/bundles/0/rewards/1/discountType", enumValues<BxgyRewardDiscountType>());
    // Names must match exactly, including case. Absent and null give the same reason, "Unknown
    // enum value: null", and a number is quoted as it stands, as in "Unknown enum value: 3".
    const std::vector<Case> rejected = {
        {"/status", "Active", "Unknown enum value: Active"},
        {"/type", "BXGY", "Unknown enum value: BXGY"},
        {"/type", "fixed amount", "Unknown enum value: fixed amount"},
        {"/target/scope", "Order", "Unknown enum value: Order"},
        {"/target/scope", json(json::value_t::discarded), "Unknown enum value: null"},
        {"/target/scope", nullptr, "Unknown enum value: null"},
        {"/redemption/modes/1", "manual", "Unknown enum value: manual"},
        {"/redemption/modes/1", 3, "Unknown enum value: 3"},
        {"/customerEligibility/type", "ALL", "Unknown enum value: ALL"},
        {"/customerEligibility/type", 5, "Unknown enum value: 5"},
        {"/bxgy/bundles/0/rewards/1/discountType", "fixed", "Unknown enum value: fixed"},
        {"/bxgy/bundles/0/rewards/1/discountType", json(json::value_t::discarded), "Unknown enum value: null"},
    };
    cases.insert(cases.end(), rejected.begin(), rejected.end());

    for (const Case &c : cases) {
        SCOPED_TRACE(c.path + " " + (c.value.is_discarded() ? "absent" : c.value.dump()));
        const json input = at(offerJson(), c.path, c.value);
        const auto [key, reason] = failure([&] { return OfferModel::fromJson(input); });
        if (c.failure.isEmpty()) {
            EXPECT_EQ(key, "<no failure>") << reason.toStdString();
            // The name read is the name written back.
            EXPECT_EQ(OfferModel::fromJson(input).toJson()[json::json_pointer(c.path)], c.value);
            // An accepted case has no reason or key to compare, so the checks below are for
            // refusals only.
            continue;
        }
        EXPECT_EQ(reason, c.failure);
        EXPECT_EQ(key, keyOf(c.path));
    }

    // Keys whose text is required fail with a type error, not a decode error.
    for (const json &bad : {json(json::value_t::discarded), json(nullptr), json(1)}) {
        // Status and type differ from the target scope here: absent or null, they are refused
        // before their text is looked up as an enum name.
        for (const char *key : {"/status", "/type"}) {
            const auto [failedOn, reason] = failure([&] { return OfferModel::fromJson(at(offerJson(), key, bad)); });
            // Adding 1 steps past the leading slash, so "/status" is expected as "status".
            EXPECT_EQ(failedOn, QString::fromLatin1(key + 1));
            EXPECT_FALSE(reason.startsWith("Unknown enum value")) << reason.toStdString();
        }
    }
    // A missing eligibility type is `all`; missing modes are none, written back as [].
    const OfferModel plain =
        OfferModel::fromJson(at(at(offerJson(), "/customerEligibility/type", json(json::value_t::discarded)),
                                "/redemption/modes", json(json::value_t::discarded)));
    EXPECT_EQ(plain.customerEligibility->type, CustomerEligibilityType::all);
    EXPECT_TRUE(plain.redemption->modes.isEmpty());
    EXPECT_EQ(plain.toJson()["redemption"]["modes"], json::array());
    // Missing modes are tolerated, but a single text in place of the list is refused.
    EXPECT_EQ(failure([] { return OfferModel::fromJson(at(offerJson(), "/redemption/modes", "automatic")); }).first,
              "redemption.modes");
}

TEST(OfferModel, IdsStoreAndBusinessFallBackToTheirOtherKeys)
{
    // With `_id` gone, the numeric `id` is used and turned into the text "77".
    json input = without(offerJson(), "_id");
    input["id"] = 77;
    EXPECT_EQ(OfferModel::fromJson(input).toJson()["_id"], "77");
    // A null `_id` counts as absent and also falls back to `id`; once `_id` has a value, it wins
    // over `id`.
    input["_id"] = nullptr;
    EXPECT_EQ(OfferModel::fromJson(input).id, "77");
    input["_id"] = "offer-9";
    EXPECT_EQ(OfferModel::fromJson(input).id, "offer-9");
    EXPECT_TRUE(OfferModel::fromJson(without(without(offerJson(), "_id"), "id")).toJson()["_id"].is_null());

    json stores = offerJson();
    // storeId takes precedence over the fixture's `store`, while the null businessId falls back to
    // `business`. Output uses only the storeId and businessId names, and leaves them out when
    // neither source key is given.
    stores["storeId"] = "store-2";
    stores["businessId"] = nullptr;
    const json written = OfferModel::fromJson(stores).toJson();
    EXPECT_EQ(written["storeId"], "store-2");
    EXPECT_EQ(written["businessId"], "biz-1");
    EXPECT_FALSE(written.contains("store"));
    EXPECT_FALSE(written.contains("business"));
    const json none = OfferModel::fromJson(without(without(offerJson(), "store"), "business")).toJson();
    EXPECT_FALSE(none.contains("storeId"));
    EXPECT_FALSE(none.contains("businessId"));
}

TEST(OfferModel, LenientKeysAndPresentKeysOfTheWrongKind)
{
    json input = offerJson();
    // The fraction is cut off, not rounded: 1709251200000.9 becomes 1709251200000.
    input["startsAt"] = 1709251200000.9;
    // From here on, values of the wrong kind are tolerated. A list for minimums or metadata reads
    // as absent, the text "true" and the number 1 do not count as true, and a numeric productId
    // becomes text.
    input["minimums"] = json::array({50, 3});
    input["metadata"] = json::array({"x"});
    input["customerEligibility"]["firstTimeCustomerOnly"] = "true";
    input["points"]["redeemEnabled"] = 1;
    input["bxgy"]["repeatPerMultiple"] = "true";
    input["bxgy"]["bundles"][0]["buy"][0]["productId"] = 123;
    input["couponCodesData"][0]["deleted"] = "true";
    input["couponCodesData"][0]["metadata"] = "campaign";
    const OfferModel offer = OfferModel::fromJson(input);
    EXPECT_EQ(offer.startsAt, 1709251200000);
    EXPECT_FALSE(offer.minSubtotal || offer.minItems);
    EXPECT_FALSE(offer.metadata);
    EXPECT_FALSE(offer.customerEligibility->firstTimeCustomerOnly);
    EXPECT_FALSE(offer.points->redeemEnabled);
    EXPECT_FALSE(offer.bxgy->repeatPerMultiple);
    EXPECT_EQ(offer.bxgy->bundles[0].buy[0].productId, "123");
    EXPECT_FALSE(offer.couponCodesData->at(0).deleted);
    const json written = offer.toJson();
    EXPECT_EQ(written["startsAt"].dump(), "1709251200000");
    // Absent minimums are still written, as an object with two nulls, whereas unreadable metadata
    // is left out altogether.
    EXPECT_EQ(written["minimums"].dump(), R"({"minSubtotal":null,"minItems":null})");
    EXPECT_FALSE(written.contains("metadata"));
    EXPECT_FALSE(written["couponCodesData"][0].contains("metadata"));
    // Points write all five keys, null where absent.
    EXPECT_EQ(written["points"].dump(),
              R"({"redeemEnabled":false,"pointsPerCurrencyUnit":100,)"
              R"("minPointsToRedeem":500,"maxPointsPerOrder":null,"earnRatePerCurrency":0.5})");

    struct Bad
    {
        std::string path;
        json value;
        // Spelled out instead of derived with keyOf, because the blamed field can lie deeper than
        // the changed one: replacing "/targetProducts" fails on targetProducts[0].
        QString key;
    };
    // The same kinds of mistake that were tolerated above are refused at these keys. For instance,
    // "false" fails for combinable, although "true" for firstTimeCustomerOnly simply reads as
    // false. An offer's startsAt also refuses text, even digits, unlike a coupon's.
    const std::vector<Bad> bad = {
        {"/title", 5, "title"},
        {"/startsAt", "1709251200000", "startsAt"},
        {"/endsAt", json(json::value_t::discarded), "endsAt"},
        {"/value", "10", "value"},
        {"/totalUsageLimit", "1000", "totalUsageLimit"},
        {"/combinable", "false", "combinable"},
        {"/stopsOtherDiscounts", 1, "stopsOtherDiscounts"},
        {"/deleted", "no", "deleted"},
        {"/blocked", 0, "blocked"},
        {"/productConditions", "New", "productConditions"},
        {"/couponCodes", "SPRING24", "couponCodes"},
        {"/minimums/minItems", "3", "minimums.minItems"},
        {"/target", "product", "target"},
        {"/targetProducts", json::array({"prod-1"}), "targetProducts[0]"},
        {"/targetCategories", json::array({nullptr}), "targetCategories[0]"},
        {"/couponCodesData", json::array({"SPRING24"}), "couponCodesData[0]"},
        {"/bxgy/bundles", json::object(), "bxgy.bundles"},
        {"/bxgy/bundles/0", "bundle", "bxgy.bundles[0]"},
        {"/bxgy/bundles/0/buy", json(json::value_t::discarded), "bxgy.bundles[0].buy"},
        {"/bxgy/bundles/0/rewards", nullptr, "bxgy.bundles[0].rewards"},
        {"/bxgy/bundles/0/buy/0/quantity", "2", "bxgy.bundles[0].buy[0].quantity"},
        {"/bxgy/bundles/0/rewards/0/discountValue", json(json::value_t::discarded),
         "bxgy.bundles[0].rewards[0].discountValue"},
        {"/points/minPointsToRedeem", "500", "points.minPointsToRedeem"},
        {"/redemption/autoApplyRank", "2", "redemption.autoApplyRank"},
        {"/customerEligibility/customerIds", "cust-1", "customerEligibility.customerIds"},
        {"/couponCodesData/0/maxRedemptions", "100", "couponCodesData[0].maxRedemptions"},
        {"/couponCodesData/0/startsAt", 8'640'000'000'000'001LL, "couponCodesData[0].startsAt"},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.path);
        EXPECT_EQ(failedKey([&] { return OfferModel::fromJson(at(offerJson(), b.path, b.value)); }), b.key);
    }
    // A populated product or category is read with its own reader, whose failure fails the offer.
    json populated = offerJson();
    populated["targetProducts"] = json::array({loadModelJson("products_page.json")["products"][0]});
    populated["targetCategories"] = json::array({with(without(loadModelJson("category.json"), "id"), "_id", "cat-1")});
    const OfferModel withRecords = OfferModel::fromJson(populated);
    ASSERT_EQ(withRecords.targetProducts->size(), 1);
    EXPECT_EQ(withRecords.targetProducts->at(0).id, "prod-1");
    EXPECT_EQ(withRecords.targetCategories->at(0).name, "Mobile Phones");
    const json writtenRecords = withRecords.toJson();
    // The offer writes each populated record exactly as the record's own toJson does.
    EXPECT_EQ(writtenRecords["targetProducts"][0], withRecords.targetProducts->at(0).toJson());
    EXPECT_EQ(writtenRecords["targetCategories"][0], withRecords.targetCategories->at(0).toJson());
    populated["targetProducts"][0].erase("name");
    EXPECT_EQ(failedKey([&] { return OfferModel::fromJson(populated); }), "targetProducts[0].name");
}

TEST(CouponCodeModel, DatesReadAndWriteInEveryForm)
{
    struct Case
    {
        const char *label;
        json value;                     // discarded: absent
        // The exact text expected back, which can differ from the input: dates are normalised to
        // one extended form with at least three fraction digits.
        std::optional<QString> written; // none: read as absent and not written
        // True for integers and for texts with a zone or offset; texts without one stay local.
        bool utc;
    };
    // Offsets are applied and the result is written in UTC: 09:30:00.5+02:00 becomes
    // 07:30:00.500Z, and 09:30 at -0530 becomes 15:00Z. Digits beyond microseconds are cut, so
    // .1234567 is written as .123456. Epoch values must be integers, so 1709285400000.0 is no
    // date. The earliest and latest rows are the ends of the accepted range: 100,000,000 days of
    // 86,400,000 ms is 8,640,000,000,000,000 ms.
    const std::vector<Case> cases = {
        {"epoch ms", 1709285400000, QStringLiteral("2024-03-01T09:30:00.000Z"), true},
        {"epoch zero", 0, QStringLiteral("1970-01-01T00:00:00.000Z"), true},
        {"before 1970", -1, QStringLiteral("1969-12-31T23:59:59.999Z"), true},
        {"earliest", -8'640'000'000'000'000LL, QStringLiteral("-271821-04-20T00:00:00.000Z"), true},
        {"latest", 8'640'000'000'000'000LL, QStringLiteral("+275760-09-13T00:00:00.000Z"), true},
        {"date only", "2024-03-01", QStringLiteral("2024-03-01T00:00:00.000"), false},
        {"basic date", "20240301", QStringLiteral("2024-03-01T00:00:00.000"), false},
        {"local time", "2024-03-01T09:30", QStringLiteral("2024-03-01T09:30:00.000"), false},
        {"blank separator", "2024-03-01 09:30:15", QStringLiteral("2024-03-01T09:30:15.000"), false},
        {"utc", "2024-03-01T09:30:00Z", QStringLiteral("2024-03-01T09:30:00.000Z"), true},
        {"lower-case z", "2024-03-01T09:30:00.25z", QStringLiteral("2024-03-01T09:30:00.250Z"), true},
        {"offset", "2024-03-01 09:30:00.5+02:00", QStringLiteral("2024-03-01T07:30:00.500Z"), true},
        {"offset without colon", "2024-03-01T09:30:00-0530", QStringLiteral("2024-03-01T15:00:00.000Z"), true},
        {"offset hours only", "2024-03-01T09:30:00+01", QStringLiteral("2024-03-01T08:30:00.000Z"), true},
        {"microseconds", "2024-03-01T09:30:00.123456Z", QStringLiteral("2024-03-01T09:30:00.123456Z"), true},
        {"beyond microseconds", "2024-03-01T09:30:00.1234567Z", QStringLiteral("2024-03-01T09:30:00.123456Z"), true},
        {"comma fraction", "2024-03-01T09:30:00,5", QStringLiteral("2024-03-01T09:30:00.500"), false},
        {"absent", json(json::value_t::discarded), std::nullopt, false},
        {"null", nullptr, std::nullopt, false},
        {"not a date", "next monday", std::nullopt, false},
        {"no such day", "2024-02-30", std::nullopt, false},
        {"hour 25", "2024-03-01T25:00:00Z", std::nullopt, false},
        {"empty text", "", std::nullopt, false},
        {"real", 1709285400000.0, std::nullopt, false},
        {"bool", true, std::nullopt, false},
        {"list", json::array({2024, 3, 1}), std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const CouponCodeModel read = CouponCodeModel::fromJson(coupon(c.value));
        const json written = read.toJson();
        // An unreadable start is dropped without a failure, and its key is left out of the output
        // instead of being written as null.
        if (!c.written) {
            EXPECT_FALSE(read.startsAt);
            EXPECT_FALSE(written.contains("startsAt"));
            continue;
        }
        ASSERT_TRUE(read.startsAt);
        EXPECT_EQ(read.startsAt->isUtc(), c.utc);
        EXPECT_EQ(written["startsAt"], c.written->toStdString());
        // What is written reads back as the same moment, in the same form.
        EXPECT_EQ(CouponCodeModel::fromJson(written), read);
    }
    // Local texts keep their wall-clock time.
    const CouponDateTime local = *CouponCodeModel::fromJson(coupon("2024-03-01T09:30")).startsAt;
    // The expected texts alone would not show this: the value must carry local time, not UTC that
    // happens to have the same clock reading.
    EXPECT_EQ(local.dateTime.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(local.dateTime.time(), QTime(9, 30));
    // Integer dates more than 100,000,000 days from 1970 fail.
    for (const qint64 ms : {8'640'000'000'000'001LL, -8'640'000'000'000'001LL})
        EXPECT_EQ(failedKey([&] { return CouponCodeModel::fromJson(coupon(ms)); }), "startsAt");
}

TEST(CouponCodeModel, AnEndThatCannotBeReadFailsTheCoupon)
{
    // A start that cannot be read only leaves the coupon without a start; an end that cannot be read would leave
    // it valid for ever, so the coupon fails.
    json input = coupon("next monday");
    input["endsAt"] = "end of month";
    const auto [key, reason] = failure([&] { return CouponCodeModel::fromJson(input); });
    EXPECT_EQ(key, "endsAt");
    // The reason quotes the rejected text, so a log entry shows what was wrong with it.
    EXPECT_EQ(reason, "\"end of month\" is not a date");
    input["endsAt"] = "2024-03-31T23:59:59Z";
    const CouponCodeModel c = CouponCodeModel::fromJson(input);
    // The start is still "next monday" here, so a readable end lets the coupon through even though
    // its start was dropped.
    EXPECT_FALSE(c.startsAt);
    EXPECT_EQ(c.endsAt->toIso8601(), "2024-03-31T23:59:59.000Z");
    // Other kinds of value still read as no end.
    input["endsAt"] = false;
    EXPECT_FALSE(CouponCodeModel::fromJson(input).endsAt);

    json offer = offerJson();
    // Inside an offer the same rule is stricter in effect: one coupon with an unreadable end fails
    // the whole offer, and the key gives the coupon's index.
    offer["couponCodesData"][1]["endsAt"] = "soon";
    EXPECT_EQ(failedKey([&] { return OfferModel::fromJson(offer); }), "couponCodesData[1].endsAt");
}

TEST(CouponCodeModel, DefaultsAndOmittedKeys)
{
    // An empty object is a valid coupon. The two limits are written as null, while the dates and
    // metadata are omitted.
    const CouponCodeModel bare = CouponCodeModel::fromJson(json::object());
    EXPECT_EQ(bare.code, "");
    EXPECT_EQ(bare.redeemedCount, Number(0));
    EXPECT_EQ(bare.toJson().dump(), R"({"code":"","maxRedemptions":null,"perCustomerLimit":null,"redeemedCount":0,)"
                                    R"("deleted":false,"blocked":false})");
    // A count defaults to 0 only when absent; the text "4" is refused, not converted.
    EXPECT_EQ(failedKey([] { return CouponCodeModel::fromJson(json{{"redeemedCount", "4"}}); }), "redeemedCount");
}

TEST(OfferModel, AListIsReadOfferByOffer)
{
    json good = offerJson();
    json second = with(offerJson(), "_id", "offer-2");
    json badEnd = with(offerJson(), "_id", "offer-bad");
    badEnd["couponCodesData"][0]["endsAt"] = "whenever";
    json badStatus = with(offerJson(), "status", "Active");
    // Of these six entries, two are read, three are dropped with a log message, and the null is
    // skipped without one. A bad offer must not keep the good one after it from being read.
    const json list = json::array({good, badEnd, nullptr, badStatus, "offer-3", second});

    // Switches on debug output for this category, so that messages at that level also reach the
    // handler below.
    QLoggingCategory::setFilterRules(QStringLiteral("pos.model.offer.debug=true"));
    // Static because a message handler is a plain function pointer: the lambda cannot capture a
    // local variable. The list outlives the test body, so it is cleared in case the test is
    // repeated in the same process.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &message) {
            // The handler receives messages from every category, so others are filtered out to
            // keep the count below exact.
            if (QLatin1String(context.category) == QLatin1String("pos.model.offer"))
                logged.append(message);
        });
    const QList<OfferModel> offers = OfferModel::listFromJson(list);
    // The handler and rules are put back before the assertions, since a failing ASSERT returns at
    // once and would leave them in place for later tests.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    ASSERT_EQ(offers.size(), 2);
    EXPECT_EQ(offers[0].id, "offer-1");
    EXPECT_EQ(offers[1].id, "offer-2");
    // Messages follow the order of the list: the coupon's bad end, the wrongly cased status, then
    // the text where an offer should be.
    ASSERT_EQ(logged.size(), 3) << logged.join('\n').toStdString();
    EXPECT_TRUE(logged[0].contains("couponCodesData[0].endsAt")) << logged[0].toStdString();
    EXPECT_TRUE(logged[1].contains("Unknown enum value: Active")) << logged[1].toStdString();
    EXPECT_TRUE(logged[2].contains("must be a map")) << logged[2].toStdString();

    EXPECT_TRUE(OfferModel::listFromJson(json::array()).isEmpty());
    // Tolerance applies to the entries, not to the container: an empty array gives no offers, but
    // an object in its place fails the read.
    EXPECT_FALSE(failedKey([] { return OfferModel::listFromJson(json::object()); }) == "<no failure>");
}
