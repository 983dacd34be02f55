/*
 * Checks how a store is read from JSON and from a document snapshot, what it holds when newly
 * constructed, and what its writer emits. The two readers share most rules but part ways on the
 * barcode prefixes, so many tests run the same altered record through both. Other tests cover
 * values that are worked out on reading, such as the currency symbol and the creator, and the
 * fallbacks for timeouts and buyback figures. Failures are compared by key path, down into the
 * nested reward configuration.
 */
#include "model/document_snapshot.h"
#include "model/json_read.h"
#include "model/store.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

using namespace pos;
using namespace pos::test;
using json = Json;

namespace {

json storeJson()
{
    return loadModelJson("store.json");
}

// The store's document: its id is the path's last segment, and the data carries no "_id".
DocumentSnapshot storeDocument(json data)
{
    // Since data is taken by value, the erase does not touch the record the caller passed in.
    data.erase("_id");
    return DocumentSnapshot(QStringLiteral("Store/store-doc-7"), JsonValue(data));
}

} // namespace

TEST(StoreModel, JsonAndDocumentReadersDiffer)
{
    // Neither the prefix, the old prefix nor the four buyback figures.
    const json bare = withKeys(storeJson(), {{"barcodeSuffix", kAbsent},
                                             {"oldBarcodeSuffix", kAbsent},
                                             {"buyBackCommissionRate", kAbsent},
                                             {"buyBackDuration", kAbsent},
                                             {"extensionCommissionRate", kAbsent},
                                             {"extensionDuration", kAbsent}});

    // An absent prefix becomes SKU and an absent old prefix an empty text when the store comes
    // from a document. From JSON, the first is an error and the second stays unset, so the readers
    // cannot simply be merged.
    const StoreModel fromDocument = StoreModel::fromDocumentSnapshot(storeDocument(bare));
    EXPECT_EQ(fromDocument.id, "store-doc-7");
    EXPECT_EQ(fromDocument.barcodeSuffix, "SKU");
    EXPECT_EQ(fromDocument.oldBarcodeSuffix, QString(""));
    EXPECT_EQ(fromDocument.buyBackCommissionRate, 0.0);
    EXPECT_EQ(fromDocument.buyBackDuration, 0.0);
    EXPECT_EQ(fromDocument.extensionCommissionRate, 0.0);
    EXPECT_EQ(fromDocument.extensionDuration, 0.0);

    EXPECT_EQ(failedKey([&] { return StoreModel::fromJson(bare); }), "barcodeSuffix");
    const StoreModel fromJson = StoreModel::fromJson(with(bare, "barcodeSuffix", "HS"));
    EXPECT_EQ(fromJson.id, "store-1");
    EXPECT_FALSE(fromJson.oldBarcodeSuffix.has_value());
    EXPECT_EQ(fromJson.buyBackDuration, 0.0);

    // In a document a present old prefix may be null, but a present prefix must be a text.
    EXPECT_FALSE(
        StoreModel::fromDocumentSnapshot(storeDocument(with(bare, "oldBarcodeSuffix", nullptr))).oldBarcodeSuffix);
    // The SKU fallback applies to an absent key only; a null prefix is an error, not a request for
    // the default.
    EXPECT_EQ(failedKey([&] {
                  return StoreModel::fromDocumentSnapshot(storeDocument(with(bare, "barcodeSuffix", nullptr)));
              }),
              "barcodeSuffix");

    // The same store from both places is the same record but for the id.
    StoreModel fromDocumentFull = StoreModel::fromDocumentSnapshot(storeDocument(storeJson()));
    // The document's id came from its path as store-doc-7, so it is levelled before the whole
    // records are compared.
    fromDocumentFull.id = "store-1";
    EXPECT_EQ(fromDocumentFull, StoreModel::fromJson(storeJson()));
}

TEST(StoreModel, DocumentMustHoldEveryRequiredField)
{
    for (const char *key : {"phone", "staff", "serverTimestamp", "reverseTax", "currencyCode"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(failedKey([&] { return StoreModel::fromDocumentSnapshot(storeDocument(without(storeJson(), key))); }),
                  key);
    }
    EXPECT_EQ(
        failedKey([] { return StoreModel::fromDocumentSnapshot(storeDocument(with(storeJson(), "decimal", "2"))); }),
        "decimal");
    // A document that does not exist has no field to blame, so the error carries its path instead
    // of a key.
    EXPECT_EQ(failedKey([] { return StoreModel::fromDocumentSnapshot(DocumentSnapshot::missing("Store/gone")); }),
              "Store/gone");
}

TEST(StoreModel, CurrencySymbolComesFromTheCode)
{
    // Four codes map to symbols. A code without a symbol stands for itself, so XYZ shows as XYZ
    // and an empty code gives an empty symbol rather than an error.
    const QList<std::pair<QString, QString>> rows{
        {"GBP", "£"}, {"EUR", "€"}, {"USD", "$"}, {"INR", "₹"}, {"XYZ", "XYZ"}, {"", ""},
    };
    for (const auto &[code, symbol] : rows) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(StoreModel::fromJson(with(storeJson(), "currencyCode", code.toStdString())).currencySymbol, symbol);
    }
    EXPECT_EQ(StoreModel::fromDocumentSnapshot(storeDocument(storeJson())).currencySymbol, "£");
    // The symbol is derived from currencyCode on reading, so it is kept out of the output and
    // cannot disagree with the code there.
    EXPECT_FALSE(StoreModel::fromJson(storeJson()).toJson().contains("currencySymbol"));
}

TEST(StoreModel, CreatorFallsBackToTheFirstAdministrator)
{
    const StoreModel fallback = StoreModel::fromJson(storeJson());
    EXPECT_EQ(fallback.creatorUid, "user-1");
    // An explicit creator wins over the administrator list, while a null counts as absent and
    // falls back to the first entry, user-1.
    EXPECT_EQ(StoreModel::fromJson(with(storeJson(), "creatorUid", "auth-9")).creatorUid, "auth-9");
    EXPECT_EQ(StoreModel::fromJson(with(storeJson(), "creatorUid", nullptr)).creatorUid, "user-1");
    EXPECT_EQ(StoreModel::fromDocumentSnapshot(storeDocument(storeJson())).creatorUid, "user-1");
    EXPECT_FALSE(fallback.toJson().contains("creatorUid"));

    // With no creatorUid and an empty administrator list there is nothing to fall back to. The
    // error names creatorUid, not admin, because the list itself is well formed.
    EXPECT_EQ(failedKey([] { return StoreModel::fromJson(with(storeJson(), "admin", json::array())); }), "creatorUid");
    EXPECT_EQ(failedKey([] {
                  return StoreModel::fromDocumentSnapshot(storeDocument(with(storeJson(), "admin", json::array())));
              }),
              "creatorUid");
    // The fallback does not hide a wrong type: the number 5 fails even though an administrator is
    // available.
    EXPECT_EQ(failedKey([] { return StoreModel::fromJson(with(storeJson(), "creatorUid", 5)); }), "creatorUid");
}

TEST(StoreModel, InactivityDurations)
{
    // One key is removed and the other set to null, showing that both forms lead to the defaults
    // of 300 and 20.
    const StoreModel defaults =
        StoreModel::fromJson(withKeys(storeJson(), {{"terminalSessionTimeoutDuration", kAbsent},
                                                    {"terminalSessionShowInActivityDialogDuration", nullptr}}));
    EXPECT_EQ(defaults.terminalSessionTimeoutDuration, Number(300));
    EXPECT_EQ(defaults.terminalSessionShowInActivityDialogDuration, Number(20));
    EXPECT_EQ(defaults.terminalSessionTimeoutSeconds(), 300);

    const StoreModel fractional = StoreModel::fromJson(storeJson());
    // The duration keeps its fraction as held, and only the conversion to seconds drops it: 45.5
    // gives 45, not 46.
    EXPECT_EQ(fractional.terminalSessionTimeoutDuration.toString(), "45.5");
    EXPECT_EQ(fractional.terminalSessionTimeoutSeconds(), 45);

    // Unlike the buyback figures, a timeout given as digits in a text is refused.
    EXPECT_EQ(
        failedKey([] { return StoreModel::fromJson(with(storeJson(), "terminalSessionTimeoutDuration", "300")); }),
        "terminalSessionTimeoutDuration");
}

TEST(StoreModel, BuybackFiguresAreLenient)
{
    // A number or a numeric text is accepted, with spaces around it ignored, so " 12.5 " gives
    // 12.5. Anything else listed here, including true, turns into 0.0 without an error.
    const QList<std::pair<json, double>> rows{
        {30, 30.0}, {"30", 30.0}, {" 12.5 ", 12.5}, {"thirty", 0.0}, {nullptr, 0.0}, {true, 0.0},
    };
    for (const auto &[value, expected] : rows) {
        SCOPED_TRACE(value.dump());
        const StoreModel store = StoreModel::fromJson(with(storeJson(), "buyBackDuration", value));
        EXPECT_EQ(store.buyBackDuration, expected);
        // The figure is written as a floating-point number whatever form it came in, so the text
        // "30" goes back out as a number.
        EXPECT_TRUE(store.toJson()["buyBackDuration"].is_number_float());
        EXPECT_EQ(StoreModel::fromDocumentSnapshot(storeDocument(with(storeJson(), "buyBackDuration", value)))
                      .buyBackDuration,
                  expected);
    }
}

TEST(StoreModel, WriterKeepsNullsAndTheRewardConfiguration)
{
    const StoreModel noRewards = StoreModel::fromJson(with(storeJson(), "rewardPointConfiguration", nullptr));
    EXPECT_FALSE(noRewards.rewardPointConfiguration.has_value());
    // Unset values are written as explicit nulls. at is used because it throws for a missing key,
    // so an omitted key cannot pass for a null one.
    const json written = noRewards.toJson();
    EXPECT_TRUE(written.at("rewardPointConfiguration").is_null());
    EXPECT_TRUE(written.contains("updatedBy") && written.at("updatedBy").is_null());
    EXPECT_TRUE(written.contains("updatedOn") && written.at("updatedOn").is_null());

    const StoreModel withRewards = StoreModel::fromJson(storeJson());
    ASSERT_TRUE(withRewards.rewardPointConfiguration.has_value());
    // The reference points into withRewards, which must outlive it. The check above stops the test
    // before an empty optional is dereferenced.
    const RewardPointConfigurationModel &rewards = *withRewards.rewardPointConfiguration;
    EXPECT_TRUE(rewards.enableRewardPoint);
    EXPECT_EQ(rewards.redeemPointsSettings.redeemAmountPerUnitPoint, Number(0.05));
    EXPECT_EQ(rewards.earningPointsSettings.maximumPointsPerOrder, Number(500));
    // The expiry period may have no value, which is held as unset and written as null, but its
    // unit is required, as the next case shows.
    EXPECT_FALSE(rewards.redeemPointsSettings.rewardPointExpiryPeriod.value.has_value());
    EXPECT_TRUE(rewards.toJson()["redeemPointsSettings"]["rewardPointExpiryPeriod"]["value"].is_null());

    // Removing a key three levels down must produce the full path, so each nested reader has to
    // pass its prefix on to the next.
    json badUnit = storeJson();
    badUnit["rewardPointConfiguration"]["redeemPointsSettings"]["rewardPointExpiryPeriod"].erase("unit");
    EXPECT_EQ(failedKey([&] { return StoreModel::fromJson(badUnit); }),
              "rewardPointConfiguration.redeemPointsSettings.rewardPointExpiryPeriod.unit");
    json badEarning = storeJson();
    badEarning["rewardPointConfiguration"]["earningPointsSettings"]["amountSpendPerUnitPoint"] = "10";
    EXPECT_EQ(failedKey([&] { return StoreModel::fromJson(badEarning); }),
              "rewardPointConfiguration.earningPointsSettings.amountSpendPerUnitPoint");
    EXPECT_EQ(failedKey([] { return StoreModel::fromJson(with(storeJson(), "rewardPointConfiguration", "rpc-1")); }),
              "rewardPointConfiguration");
}

TEST(StoreModel, NewStoreStartsAsTheApplicationCreatesIt)
{
    // A default-constructed store uses the same 300 and 20 second durations as the readers'
    // fallbacks; changing one without the other would make new and loaded stores differ.
    const StoreModel created;
    EXPECT_FALSE(created.deleted);
    EXPECT_FALSE(created.blocked);
    EXPECT_FALSE(created.synced);
    EXPECT_EQ(created.serverId, "");
    EXPECT_EQ(created.referral, QString(""));
    EXPECT_TRUE(created.reverseTax);
    EXPECT_EQ(created.terminalSessionTimeoutDuration, Number(300));
    EXPECT_EQ(created.terminalSessionShowInActivityDialogDuration, Number(20));
    EXPECT_FALSE(created.enableVATReceipt || created.forceReturnWithOriginalPaymentMethodOnly ||
                 created.disableCustomDiscountAndFee);
    // These four start unset, in contrast to referral and serverId, which start as empty texts.
    EXPECT_FALSE(created.referredBy || created.updatedBy || created.updatedOn || created.rewardPointConfiguration);
}

TEST(StoreModel, MalformedValueFailsNamingTheKey)
{
    // kAbsent stands for removing the key, which lets one table hold missing and malformed values.
    // An absent admin is reported as admin here, whereas an empty list leads to a creatorUid
    // error.
    const QList<std::pair<const char *, json>> rows{
        {"_id", kAbsent},         {"decimal", 2.5},           {"staff", "staff-1"}, {"staff", json::array({7})},
        {"serverTimestamp", "1"}, {"updatedOn", "yesterday"}, {"blocked", nullptr}, {"business", 9},
        {"enableVATReceipt", 1},  {"referredBy", false},      {"admin", kAbsent},   {"trn", kAbsent},
    };
    for (const auto &[key, value] : rows) {
        SCOPED_TRACE(key);
        const QString failed = failedKey([&] { return StoreModel::fromJson(withKeys(storeJson(), {{key, value}})); });
        // A bad list element is reported with its index, so the number 7 in staff may give
        // staff[0]. Requiring the bracket stops a longer key that merely begins with the same
        // letters from passing.
        EXPECT_TRUE(failed == key || failed.startsWith(QString(key) + "[")) << failed.toStdString();
    }
}
