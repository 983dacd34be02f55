/*
 * Checks how a product batch is read from JSON, which figures and serial lists stand in for
 * missing ones, and how batch and unit SKU codes are written and parsed. The tests alter a fixture
 * batch through with(), without() or withKeys(), where kAbsent stands for a removed key, and read
 * it with fromJson. Stock, serial state and SKU methods are then asked for their answers, and the
 * writing side is checked through toJson. Reads that should fail go through failedKey, which gives
 * the name of the key at fault. The last test parses the codes that the batch itself produces, so
 * writer and parser have to change together.
 */
#include "model/json_read.h"
#include "model/product_batch_model.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

using namespace pos;
using namespace pos::test;
using json = Json;

namespace {

json batchJson()
{
    return loadModelJson("product_batch.json");
}

} // namespace

// The figure to sell is availableStock if it is a number, otherwise remainingStock, otherwise
// zero.
TEST(ProductBatchModel, AvailableToSalePrecedence)
{
    struct Row
    {
        const char *label;
        json availableStock;
        json remainingStock;
        QString expected; // the value's text form: an integer stays whole
    };
    // The expected texts tell which source was used: availableStock keeps its form, so 3 stays
    // "3", while remainingStock is held as a real number, so 4 becomes "4.0". A zero
    // availableStock is a real answer and must not fall through to the 5 that remains.
    const QList<Row> rows{
        {"backend's figure wins", 3, 9, "3"},
        {"backend's real figure", 2.5, 9, "2.5"},
        {"remaining when no figure", kAbsent, 4, "4.0"},
        {"remaining when the figure is null", nullptr, "7", "7.0"},
        {"zero without either", kAbsent, kAbsent, "0.0"},
        {"a zero figure is kept", 0, 5, "0"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        const ProductBatchModel batch = ProductBatchModel::fromJson(
            withKeys(batchJson(), {{"availableStock", row.availableStock}, {"remainingStock", row.remainingStock}}));
        // Compared as text because 4 and 4.0 are equal as numbers, which would hide the difference
        // in form.
        EXPECT_EQ(batch.getAvailableToSale().toString(), row.expected);
    }
    const ProductBatchModel four =
        ProductBatchModel::fromJson(withKeys(batchJson(), {{"availableStock", kAbsent}, {"remainingStock", 4}}));
    EXPECT_EQ(four.getAvailableToSale().toDouble(), 4.0);
    EXPECT_EQ(four.toJson()["availableStock"], json(4.0));

    // Numeric text is refused here, unlike remainingStock, which accepts "7" in the rows above.
    EXPECT_EQ(failedKey([] { return ProductBatchModel::fromJson(with(batchJson(), "availableStock", "3")); }),
              "availableStock");
}

// A serial number may be sold if it is in serialNumberAvailable. When that list is absent or null,
// serialNumberRemaining takes its place.
TEST(ProductBatchModel, SellableSerialNumbersFallBackToTheRemainingOnes)
{
    const ProductBatchModel fallback = ProductBatchModel::fromJson(without(batchJson(), "serialNumberAvailable"));
    EXPECT_EQ(fallback.serialNumberAvailable, QStringList({"IMEI-B", "IMEI-C", "IMEI-D"}));
    EXPECT_TRUE(fallback.isSerialNumberSellable("IMEI-C"));
    EXPECT_FALSE(fallback.isSerialNumberSellable("IMEI-A"));

    const ProductBatchModel fromNull = ProductBatchModel::fromJson(with(batchJson(), "serialNumberAvailable", nullptr));
    EXPECT_EQ(fromNull.serialNumberAvailable, fallback.serialNumberAvailable);

    const ProductBatchModel neither = ProductBatchModel::fromJson(
        withKeys(batchJson(), {{"serialNumberAvailable", kAbsent}, {"serialNumberRemaining", nullptr}}));
    // With neither list the read still succeeds, and no serial number can be sold.
    EXPECT_TRUE(neither.serialNumberAvailable.isEmpty());

    // A list that was sent wins even when it is shorter: IMEI-C still remains in the batch but is
    // not sellable, because just IMEI-B was listed.
    const ProductBatchModel sent = ProductBatchModel::fromJson(batchJson());
    EXPECT_EQ(sent.serialNumberAvailable, QStringList({"IMEI-B"}));
    EXPECT_FALSE(sent.isSerialNumberSellable("IMEI-C"));

    // The fallback is for a missing list; a value of the wrong type fails the read.
    EXPECT_EQ(
        failedKey([] { return ProductBatchModel::fromJson(with(batchJson(), "serialNumberAvailable", "IMEI-B")); }),
        "serialNumberAvailable");
}

// The serial lists overlap, so the order in which they are consulted decides the state. The
// letters are placed so that each row settles one such choice.
TEST(ProductBatchModel, SerialUnitStates)
{
    json input = batchJson();
    input["serialNumberIndexes"] = json::array({"A", "B", "C", "D", "E", "F", "G", "H"});
    // A is known to the batch but no longer remains, which makes it out of stock, just like a
    // serial number the batch has not seen.
    input["serialNumberRemaining"] = json::array({"B", "C", "D", "E", "F", "G", "H"});
    // E and F are also in a narrower lost list, and that one wins over the general state; D is in
    // this list alone.
    input["serialNumberLost"] = json::array({"D", "E", "F", "G"});
    input["serialNumberLostReserve"] = json::array({"E"});
    input["serialNumberLostBuyBack"] = json::array({"F"});
    // C and G are both in transfer, but G is lost as well and so reads as lost.
    input["serialNumberTransferring"] = json::array({"C", "G"});
    input["serialNumberTransferred"] = json::array({"H"});
    const ProductBatchModel batch = ProductBatchModel::fromJson(input);
    const QList<std::pair<QString, SerialUnitState>> rows{
        {"A", SerialUnitState::outOfStock},
        {"B", SerialUnitState::inStock},
        {"C", SerialUnitState::inStockBeingTransferred},
        {"D", SerialUnitState::lost},
        {"E", SerialUnitState::lostFromReserve},
        {"F", SerialUnitState::lostFromBuyBack},
        {"G", SerialUnitState::lost}, // lost comes before being transferred
        {"H", SerialUnitState::transferred},
        {"unknown", SerialUnitState::outOfStock},
    };
    for (const auto &[serial, state] : rows) {
        SCOPED_TRACE(serial.toStdString());
        EXPECT_EQ(batch.serialUnitState(serial), state);
    }
}

// A code is the given text followed by the batch id, here 42, and for a single unit "SN" with the
// unit's position counted from zero.
TEST(ProductBatchModel, StockKeepingCodes)
{
    const ProductBatchModel batch = ProductBatchModel::fromJson(batchJson());
    EXPECT_EQ(batch.skuCode("HS"), "HS42");
    EXPECT_EQ(batch.unitSkuCode("HS", qsizetype(0)), "HS42SN0");
    // Given a serial number, the method looks up its position first: IMEI-C stands at 2, hence
    // "SN2". A serial number that is not in the batch has no position, so the result is empty.
    EXPECT_EQ(batch.unitSkuCode("SKU", QStringLiteral("IMEI-C")), std::optional<QString>("SKU42SN2"));
    EXPECT_FALSE(batch.unitSkuCode("SKU", QStringLiteral("IMEI-Z")).has_value());
}

TEST(ProductBatchModel, CountersDefaultsAndNulls)
{
    // Covers an absent counter, a null counter and an absent text: the counters read as zero, the
    // text is written back as null.
    const ProductBatchModel sparse = ProductBatchModel::fromJson(
        withKeys(batchJson(), {{"lostStock", kAbsent}, {"transferringStock", nullptr}, {"oldBarcode", kAbsent}}));
    EXPECT_EQ(sparse.lostStock, 0.0);
    EXPECT_EQ(sparse.transferringStock, 0.0);
    EXPECT_TRUE(sparse.toJson()["oldBarcode"].is_null());
    EXPECT_EQ(ProductBatchModel::fromJson(with(batchJson(), "lostTotal", "2.5")).lostTotal, 2.5);

    // A batch made by the purchase and buyback dialogs.
    ProductBatchModel made;
    made.categories = {"cat-1"};
    made.name = "Handset";
    made.barcode = "";
    made.store = "store-1";
    const json written = made.toJson();
    // Fields that were not set go out in different forms: the id as empty text, counters such as
    // batchId as zero, lists as empty arrays, and the keys in the second loop below as null.
    EXPECT_EQ(written["_id"], "");
    EXPECT_EQ(written["batchId"], 0);
    EXPECT_EQ(written["remainingStock"], json(0.0));
    EXPECT_EQ(written["availableStock"], 0);
    EXPECT_EQ(written["serialNumberAvailable"], json::array());
    for (const char *key : {"deleted", "blocked", "synced", "enablePartialQuantity"})
        EXPECT_EQ(written.at(key), false) << key;
    // Checks that the key is there before its value, since a key left out and a key written as
    // null are not the same to a reader.
    for (const char *key : {"lostStock", "itemsSold", "transferredStock", "product", "condition", "createdOn",
                            "archive", "expireOn", "__v"})
        EXPECT_TRUE(written.contains(key) && written.at(key).is_null()) << key;

    // Written null, read back as 0; but a batch without itemsSold does not read at all.
    json back = written;
    // Supplies the numbers the reader insists on, so that the later removal of itemsSold is the
    // one fault left to report.
    back["itemsSold"] = 0;
    back["costPrice"] = back["price"] = 1;
    for (const char *key : {"vat", "gst", "utgst", "igst", "cgst", "sgst"})
        back[key] = 0;
    EXPECT_EQ(ProductBatchModel::fromJson(back).lostStock, 0.0);
    EXPECT_EQ(failedKey([&] { return ProductBatchModel::fromJson(without(back, "itemsSold")); }), "itemsSold");
}

// Each row spoils one key. The batch id must be a whole JSON number, so both 4.5 and "42" fail,
// and customFields must not be an array.
TEST(ProductBatchModel, MalformedValueFailsNamingTheKey)
{
    const QList<std::pair<const char *, json>> rows{
        {"categories", kAbsent},
        {"categories", "cat-1"},
        {"remainingStock", "lots"},
        {"lostStock", "x"},
        {"itemsSold", nullptr},
        {"customFields", json::array()},
        {"deleted", kAbsent},
        {"archive", "no"},
        {"_id", nullptr},
        {"name", kAbsent},
        {"condition", 3},
        {"costPrice", "n/a"},
        {"sgst", kAbsent},
        {"barcode", 42},
        {"store", kAbsent},
        {"batchId", 4.5},
        {"batchId", "42"},
        {"expireOn", "never"},
        {"serialNumberRemaining", json::array({1})},
    };
    for (const auto &[key, value] : rows) {
        SCOPED_TRACE(key);
        const QString failed = failedKey([&] {
            return ProductBatchModel::fromJson(withKeys(batchJson(), {{key, value}}));
        });
        // A bad list element is reported with its index after the key, so an exact match alone
        // would reject the serialNumberRemaining row.
        EXPECT_TRUE(failed == key || failed.startsWith(QString(key) + "[")) << failed.toStdString();
    }
}

// Parsing undoes skuCode and unitSkuCode: leading text, batch id, then optionally "SN" and a unit
// position. Anything else gives no result, not a partial one.
TEST(ProductBatchModel, ReadsBatchSkus)
{
    struct Case
    {
        const char *sku;
        const char *suffix;
        std::optional<BatchSkuParts> expected;
    };
    // Letter case is ignored, so "ab1234sn12" with "AB" gives batch 1234, unit 12. The leading
    // text is removed once: "SKUSKU42" leaves "SKU42", which is not a number. Spaces, hyphens, a
    // second "SN" part and missing digits are refused, as are numbers too large to hold, such as a
    // batch id of twenty nines.
    const QList<Case> cases{
        {"AB1234", "AB", BatchSkuParts{1234, std::nullopt}},
        {"AB1234SN0", "AB", BatchSkuParts{1234, 0}},
        {"AB1234SN2", "ab", BatchSkuParts{1234, 2}},
        {"ab1234sn12", "AB", BatchSkuParts{1234, 12}},
        // The suffix goes once: a suffix that is itself a number stays part of nothing else.
        {"SKU42", "SKU", BatchSkuParts{42, std::nullopt}},
        {"SKUSKU42", "SKU", std::nullopt},
        {"1234", "", BatchSkuParts{1234, std::nullopt}},
        {"1234", "AB", std::nullopt},
        {"XY1234", "AB", std::nullopt},
        {"AB", "AB", std::nullopt},
        {"AB1234SN", "AB", std::nullopt},
        {"ABSN1", "AB", std::nullopt},
        {"AB12 34", "AB", std::nullopt},
        {" AB1234", "AB", std::nullopt},
        {"AB1234SN1SN2", "AB", std::nullopt},
        {"AB-1234", "AB", std::nullopt},
        {"AB99999999999999999999", "AB", std::nullopt},
        {"AB1SN99999999999", "AB", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sku);
        EXPECT_EQ(readBatchSku(QString::fromLatin1(c.sku), QString::fromLatin1(c.suffix)), c.expected);
    }
    // What skuCode and unitSkuCode write reads back.
    ProductBatchModel batch = ProductBatchModel::fromJson(batchJson());
    batch.batchId = 77;
    // Upper-casing turns "Ab77SN3" into "AB77SN3", which must still be recognised with "Ab" as the
    // leading text.
    EXPECT_EQ(readBatchSku(batch.unitSkuCode(QStringLiteral("Ab"), 3).toUpper(), QStringLiteral("Ab")),
              (BatchSkuParts{77, 3}));
    EXPECT_EQ(readBatchSku(batch.skuCode(QStringLiteral("Ab")), QStringLiteral("Ab")),
              (BatchSkuParts{77, std::nullopt}));
}
