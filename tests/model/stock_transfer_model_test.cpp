/*
 * Checks the reading of stock transfers, their item lines and pages of both, and the writing of
 * transfers. The fixture functions build records that read cleanly; tests then change one key and
 * look at the fields, the written JSON or the failing key's path. Transfers are tested in both
 * directions, including what the writer withholds: the total cost price and the creating member's
 * password. Item lines are tested through the reader alone, with attention to keys that must be
 * valid and to populated records nested inside a line.
 */
#include "model/json_read.h"
#include "model/stock_transfer/stock_transfer_item_model.h"
#include "model/stock_transfer/stock_transfer_model.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

using namespace pos;
using namespace pos::test;
using json = Json;

namespace {

json transfer()
{
    return loadModelJson("stock_transfer.json");
}

// Borrows the first product of the page fixture, so that page must hold at least one product.
json transferProduct()
{
    return loadModelJson("products_page.json")["products"][0];
}

// A line with every populated record it needs.
json transferItem()
{
    json l = loadModelJson("stock_transfer_item.json");
    // The reader expects whole records under these keys, not ids. toProduct and toInChargeStaff
    // are not filled in here, and the first read of a line expects both to be unset.
    l["fromProduct"] = transferProduct();
    l["fromProductBatch"] = loadModelJson("product_batch.json");
    l["fromInChargeStaff"] = loadModelJson("staff.json");
    l["fromStore"] = loadModelJson("store.json");
    l["toStore"] = loadModelJson("store.json");
    return l;
}

} // namespace

TEST(StockTransferModel, TotalsAsHeldDatesAsIsoTextsAndNoCostPriceWritten)
{
    const StockTransferModel t = StockTransferModel::fromJson(transfer());
    EXPECT_EQ(t.transferId, 31);
    // Number remembers whether its value came as a fraction or a whole number: 5.0 is written back
    // as 5.0, and 5 as 5. The text from dump is compared below because a numeric comparison would
    // treat the two as equal.
    EXPECT_EQ(t.totalQuantity, Number(5.0));
    EXPECT_EQ(t.totalCostPrice, Number(360));
    // A stamp with an offset is held in UTC.
    EXPECT_EQ(t.createdAt, QDateTime::fromMSecsSinceEpoch(1711996400000, Qt::UTC));
    const json written = t.toJson();
    EXPECT_EQ(written.size(), 22u);
    EXPECT_FALSE(written.contains("totalCostPrice"));
    // Dates are written in UTC with three millisecond digits, even when they are zero.
    // 1711996400000 ms becomes 18:33:20.000Z on 2024-04-01.
    EXPECT_EQ(written["createdAt"], "2024-04-01T18:33:20.000Z");
    EXPECT_EQ(written["updatedAt"], "2024-04-01T18:35:00.500Z");
    EXPECT_EQ(written["totalQuantity"].dump(), "5.0");
    EXPECT_EQ(written["totalQuantityToTransfer"].dump(), "3");
    // An absent creating member still gets a key, holding null, and so counts towards the 22.
    EXPECT_TRUE(written["createdStaff"].is_null());

    json five = with(transfer(), "totalQuantity", 5);
    EXPECT_EQ(StockTransferModel::fromJson(five).toJson()["totalQuantity"].dump(), "5");

    // Totals are optional when read: with the five keys erased, each comes out as a whole-number
    // zero instead of failing.
    json bare = transfer();
    for (const char *key :
         {"totalQuantityToTransfer", "totalQuantity", "totalQuantityCancelled", "totalPrice", "totalCostPrice"})
        bare.erase(key);
    const StockTransferModel zero = StockTransferModel::fromJson(bare);
    EXPECT_EQ(zero.totalQuantityToTransfer, Number(0));
    EXPECT_EQ(zero.totalQuantity, Number(0));
    EXPECT_EQ(zero.totalQuantityCancelled, Number(0));
    EXPECT_EQ(zero.totalPrice, Number(0));
    EXPECT_EQ(zero.totalCostPrice, Number(0));
}

TEST(StockTransferModel, TheCreatingMemberIsWrittenWithoutTheirPin)
{
    json input = transfer();
    input["createdStaff"] = loadModelJson("staff.json");
    input["fromStore"] = loadModelJson("store.json");
    const StockTransferModel t = StockTransferModel::fromJson(input);
    ASSERT_TRUE(t.createdStaff && t.fromStore);
    // The password is held in memory after the read; it is the transfer's writer that drops it.
    // Code that serialises createdStaff by another route would have to drop it too.
    EXPECT_EQ(t.createdStaff->password, "1234");
    const json written = t.toJson();
    EXPECT_FALSE(written["createdStaff"].contains("password"));
    EXPECT_EQ(written["createdStaff"]["_id"], "staff-1");
    EXPECT_TRUE(written["fromStore"].is_object());
    EXPECT_TRUE(written["toStore"].is_null());
    // What is written reads back, the PIN left out.
    StockTransferModel expected = t;
    // Reading a member without a password back must succeed and give an empty one, so the nested
    // member cannot go through StaffModel::fromJson, which requires the key.
    expected.createdStaff->password.clear();
    // Never written by the member's own writer.
    expected.createdStaff->lastSeenOn.reset();
    // The cost price is not written, so it reads back as the zero default. This comparison relies
    // on Number() being equal to Number(0).
    expected.totalCostPrice = Number();
    EXPECT_EQ(StockTransferModel::fromJson(written), expected);
}

TEST(StockTransferModel, MalformedTransfersFailNamingTheKey)
{
    struct Case
    {
        json input;
        const char *failsOn;
    };
    // Values are not coerced: a date given as milliseconds, an id or total given as digits in a
    // text, and a staff id in place of the staff record are all refused. A fault inside a nested
    // record is reported by its full path, so a store without an id gives toStore._id.
    const std::vector<Case> cases = {
        {with(transfer(), "createdAt", "yesterday"), "createdAt"},
        {with(transfer(), "updatedAt", 1712000100000), "updatedAt"},
        {without(transfer(), "updatedAt"), "updatedAt"},
        {with(transfer(), "transferId", "31"), "transferId"},
        {with(transfer(), "totalPrice", "559.5"), "totalPrice"},
        {with(transfer(), "createdStaff", "staff-1"), "createdStaff"},
        {with(transfer(), "toStore", without(loadModelJson("store.json"), "_id")), "toStore._id"},
        {without(transfer(), "businessId"), "businessId"},
        {without(transfer(), "updated"), "updated"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failsOn);
        EXPECT_EQ(failedKey([&] { return StockTransferModel::fromJson(c.input); }), c.failsOn);
    }
}

TEST(StockTransferItemModel, ReadsTheKeptFieldsAndTheOptionalOnes)
{
    const StockTransferItemModel i = StockTransferItemModel::fromJson(transferItem());
    EXPECT_EQ(i.id, "sti-1");
    EXPECT_EQ(i.costPrice, 10.0);
    EXPECT_EQ(i.quantityToTransfer, 1);
    // The transfer number is held as a Number on a line, so it is compared with Number(31), while
    // quantityToTransfer is compared with a plain integer.
    EXPECT_EQ(i.transferId, Number(31));
    EXPECT_EQ(i.fromInChargeStaff.id, "staff-1");
    EXPECT_FALSE(i.toSku);
    EXPECT_FALSE(i.serialNumber);
    EXPECT_FALSE(i.toProduct);
    EXPECT_FALSE(i.toInChargeStaff);
    // Neither removing eanOrUpc nor sending a null stockTransfer changes the record that is read,
    // so both keys can be missing a value without an error.
    EXPECT_EQ(StockTransferItemModel::fromJson(without(transferItem(), "eanOrUpc")), i);
    EXPECT_EQ(StockTransferItemModel::fromJson(with(transferItem(), "stockTransfer", nullptr)), i);

    json received = transferItem();
    received["toSku"] = "SKU88";
    received["serialNumber"] = "IMEI-B";
    received["toProduct"] = transferProduct();
    // The receiving member is accepted without a password, which is the form that a member's
    // embedded writer produces.
    received["toInChargeStaff"] = without(loadModelJson("staff.json"), "password");
    received["toProductBatch"] = loadModelJson("product_batch.json");
    received["stockTransfer"] = transfer();
    const StockTransferItemModel r = StockTransferItemModel::fromJson(received);
    EXPECT_EQ(r.toSku, "SKU88");
    EXPECT_EQ(r.serialNumber, "IMEI-B");
    ASSERT_TRUE(r.toProduct && r.toInChargeStaff);
}

TEST(StockTransferItemModel, EveryRequiredKeyIsCheckedKeptOrNot)
{
    struct Case
    {
        json input;
        const char *failsOn;
    };
    std::vector<Case> cases;
    // The key serves both as the one removed and as the name expected in the error. Some of these
    // fields do not end up in the model, but a line lacking them is still refused.
    for (const char *key : {"_id",
                            "categories",
                            "cess",
                            "description",
                            "price",
                            "vat",
                            "utgst",
                            "barcode",
                            "fromProductId",
                            "fromProduct",
                            "fromProductBatch",
                            "fromInChargeStaffId",
                            "fromInChargeStaff",
                            "fromStore",
                            "toStoreId",
                            "toStore",
                            "businessId",
                            "createdAt",
                            "updated",
                            "created",
                            "quantityToTransfer"})
        cases.push_back({without(transferItem(), key), key});
    // These cases cover values that are present but wrong. An element is reported with its
    // position, so the number 2 after cat-1 gives categories[1].
    cases.push_back({with(transferItem(), "categories", json::array({"cat-1", 2})), "categories[1]"});
    cases.push_back({with(transferItem(), "cess", "0"), "cess"});
    // A quantity must be whole: 1.5 is refused rather than cut down to 1.
    cases.push_back({with(transferItem(), "quantityToTransfer", 1.5), "quantityToTransfer"});
    cases.push_back({with(transferItem(), "eanOrUpc", 123), "eanOrUpc"});
    cases.push_back({with(transferItem(), "expireOn", "2025-01-01"), "expireOn"});
    cases.push_back(
        {with(transferItem(), "stockTransfer", without(transfer(), "transferId")), "stockTransfer.transferId"});
    // Optional records may be null or absent, but a bare id such as st-1 is not taken in their
    // place, and a populated record is checked down to its own required keys.
    cases.push_back({with(transferItem(), "stockTransfer", "st-1"), "stockTransfer"});
    cases.push_back({with(transferItem(), "toProduct", "prod-1"), "toProduct"});
    cases.push_back({with(transferItem(), "fromProductBatch", without(loadModelJson("product_batch.json"), "_id")),
                     "fromProductBatch._id"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failsOn);
        EXPECT_EQ(failedKey([&] { return StockTransferItemModel::fromJson(c.input); }), c.failsOn);
    }
}

TEST(StockTransferPages, SkipNullElements)
{
    // The null stands last in this array and first in the next one, so skipping is checked at
    // either end. Each page must come out with one record.
    const StockTransfersModel transfers =
        StockTransfersModel::fromJson(json{{"stockTransfers", json::array({transfer(), nullptr})}, {"page", 0}});
    ASSERT_EQ(transfers.stockTransfers.size(), 1);
    const StockTransferItemsModel items =
        StockTransferItemsModel::fromJson(json{{"stockTransferItems", json::array({nullptr, transferItem()})}});
    ASSERT_EQ(items.stockTransferItems.size(), 1);
    EXPECT_EQ(items.stockTransferItems[0].id, "sti-1");
    // A null element is passed over, but a malformed one fails the whole page, with the element's
    // index in front of the missing key.
    EXPECT_EQ(failedKey([] {
                  return StockTransferItemsModel::fromJson(
                      json{{"stockTransferItems", json::array({without(transferItem(), "price")})}});
              }),
              "stockTransferItems[0].price");
}
