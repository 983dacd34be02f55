// The batch viewer's selection, tabs, condition groups, label rows and insight texts, and the batch edit's checks
// and body, without widgets.

#include "model/condition_names.h"
#include "widget/batch_selector_alert_dialog_for_print_barcode/batch_viewer_model.h"
#include "widget/batch_selector_alert_dialog_for_print_barcode/edit_product_batch_body.h"

#include "model/json.h"

#include <gtest/gtest.h>

#include <limits>

namespace pos {
namespace {

// Plain model values go into the viewer's and the batch edit's functions, and the rows, texts,
// messages and JSON that come back are compared with literals. Two builders, one for a store and
// one for a batch with serial numbers, return a fresh value at each call, so a test may change its
// copy freely. The edit tests begin with a form that passes the checks and then spoil or edit
// parts of it. The remembered condition names are state outside the tests: the test that fills
// them must also empty them, or later titles would change.
StoreModel suffixStore()
{
    StoreModel store;
    store.id = QStringLiteral("store-1");
    store.barcodeSuffix = QStringLiteral("bsx");
    store.decimal = 2;
    store.currencyCode = QStringLiteral("GBP");
    return store;
}

// Gives each of five serial numbers a different state. A, B, C and D all count as remaining, but A
// is also lost, B is being transferred and C has been transferred, so only D is plainly in stock.
// E is in the index list alone and therefore out of stock. The overlaps matter: they show that the
// lost and transfer states win over remaining. The order of the indexes matters too, since label
// positions are taken from it.
ProductBatchModel serialBatch()
{
    ProductBatchModel batch;
    batch.batchId = 12;
    batch.serialNumberIndexes = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                                 QStringLiteral("E")};
    batch.serialNumberRemaining = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    batch.serialNumberLost = {QStringLiteral("A")};
    batch.serialNumberLostBuyBack = {QStringLiteral("A")};
    batch.serialNumberTransferring = {QStringLiteral("B")};
    batch.serialNumberTransferred = {QStringLiteral("C")};
    return batch;
}

// The comparison is case sensitive: 'N' is 78, 'U' is 85 and 'l' is 108, so "like new" comes last.
// An order that ignored case would put it first.
TEST(BatchViewerModel, AvailabilityIsOrderedByCharacterCodes)
{
    QList<ProductAvailabilityByConditionModel> list;
    for (const char *name : {"Used", "like new", "New"}) {
        ProductAvailabilityByConditionModel entry;
        entry.condition = QString::fromLatin1(name);
        list << entry;
    }
    QStringList order;
    for (const auto &entry : sortedAvailability(list))
        order << entry.condition;
    EXPECT_EQ(order, (QStringList{QStringLiteral("New"), QStringLiteral("Used"), QStringLiteral("like new")}));
}

// The flag asks for the terminal's tabs. Without it there are five, and Lost must be the last of
// them.
TEST(BatchViewerModel, TabsOfEachMode)
{
    QStringList terminal;
    for (const auto &tab : batchViewerTabs(true))
        terminal << tab.label;
    EXPECT_EQ(terminal,
              (QStringList{QStringLiteral("In Stock"), QStringLiteral("Reserved"), QStringLiteral("BuyBack")}));
    EXPECT_EQ(batchViewerTabs(false).size(), 5);
    EXPECT_EQ(batchViewerTabs(false).last().label, QStringLiteral("Lost"));
}

// A group depends on the condition's total for the chosen tab, while its rows come from the map of
// batches. The two can disagree, and the data here makes them do so on purpose.
TEST(BatchViewerModel, ConditionGroupsFollowTheTabsCount)
{
    ProductAvailabilityByConditionModel used;
    used.condition = QStringLiteral("Used");
    used.totalAvailableStock = 3;
    used.totalReserve = 0; // a zero count hides the group though a batch holds a reserved unit
    ProductAvailabilityByConditionModel boxed;
    boxed.condition = QStringLiteral("Boxed");
    boxed.totalAvailableStock = 1;
    ProductBatchByConditionModel entry;
    entry.batchId = 12;
    entry.itemInStock = 2;
    entry.itemsInReserve = 1;
    entry.lostTotal = 1;
    ProductBatchByConditionModel empty;
    empty.batchId = 13;
    QMap<QString, QList<ProductBatchByConditionModel>> batches;
    batches.insert(QStringLiteral("Used"), {entry, empty});

    // Boxed has a total of 1 but no entry in the map, so its group stays and carries a message in
    // place of rows. Used takes the 3 in its title from the condition's total, not from the 2
    // units of its one listed batch.
    const auto inStock = conditionGroups({boxed, used}, batches, QStringLiteral("inStock"), suffixStore());
    ASSERT_EQ(inStock.size(), 2);
    EXPECT_EQ(inStock[0].message, QStringLiteral("No batches found for the given condition !"));
    EXPECT_EQ(inStock[1].title, QStringLiteral("Used (3)"));
    // Batch 13 holds nothing in any count, so it gets no row and only batch 12 is left.
    ASSERT_EQ(inStock[1].rows.size(), 1);
    EXPECT_EQ(inStock[1].rows[0],
              (BatchViewerRow{QStringLiteral("BSX12"), QStringLiteral("2 in stock, 1 reserve, 0 buyback and 1 lost")}));
    // The row above reports 1 reserved unit in batch 12, yet the Used group vanishes here because
    // totalReserve is 0.
    const auto reserve = conditionGroups({used}, batches, QStringLiteral("reserve"), suffixStore());
    EXPECT_TRUE(reserve.isEmpty());
}

// The viewer's groups and rows name a condition as the store does; a condition without a known name shows as it is.
TEST(BatchViewerModel, ConditionIdsShowAsTheStoresNames)
{
    // The names live outside the test, so they are emptied first in case an earlier test left some
    // behind.
    forgetConditionNames();
    rememberConditionNames({{QStringLiteral("used-a"), QStringLiteral("Used - Grade A")}});
    ProductAvailabilityByConditionModel used;
    used.condition = QStringLiteral("used-a");
    used.totalAvailableStock = 2;
    ProductBatchByConditionModel entry;
    entry.batchId = 12;
    entry.itemInStock = 2;
    QMap<QString, QList<ProductBatchByConditionModel>> batches;
    batches.insert(QStringLiteral("used-a"), {entry});
    const auto groups = conditionGroups({used}, batches, QStringLiteral("inStock"), suffixStore());
    ProductBatchModel batch;
    batch.batchId = 12;
    batch.condition = QStringLiteral("used-a");
    batch.availableStock = Number(2);
    const BatchViewerRow named = batchRow(batch, suffixStore());
    // No name was remembered for this id, so the row must fall back to the id itself.
    batch.condition = QStringLiteral("graded-x");
    const BatchViewerRow unnamed = batchRow(batch, suffixStore());
    // The names are forgotten before the first assertion, because a failing ASSERT_EQ returns at
    // once and would skip a later clean-up. The groups and rows already hold their finished texts,
    // so the checks below still see the names.
    forgetConditionNames();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].title, QStringLiteral("Used - Grade A (2)"));
    EXPECT_EQ(named.subtitle, QStringLiteral("Used - Grade A (2 Available)"));
    EXPECT_EQ(unnamed.subtitle, QStringLiteral("graded-x (2 Available)"));
}

// The third argument of batchLabelRows asks for a row per serial number, and the fourth says
// whether a terminal is asking.
TEST(BatchViewerModel, SerialLabelRowsCarryTheirStateAndMarkers)
{
    const LabelRows admin = batchLabelRows(serialBatch(), suffixStore(), true, false);
    ASSERT_EQ(admin.rows.size(), 5);
    struct Expected
    {
        const char *sku;
        const char *status;
        SerialTone tone;
        bool markAsFound;
    };
    // The number after SN is the zero-based place in the batch's index list, so D, the fourth,
    // gives SN3. The suffix keeps its lower case here, unlike the viewer's rows, which show BSX12.
    // The space after the closing asterisk is part of the expected text. Only the lost unit can be
    // marked as found.
    const Expected expected[] = {
        {"*bsx12SN0* ", "(Lost Stock)", SerialTone::purple, true},
        {"*bsx12SN1* ", "(In Stock Transferring)", SerialTone::blue, false},
        {"*bsx12SN2* ", "(Stock Transferred)", SerialTone::blue, false},
        {"*bsx12SN3* ", "(In Stock)", SerialTone::blue, false},
        {"*bsx12SN4* ", "(Out of Stock)", SerialTone::red, false},
    };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(admin.rows[i].sku, QString::fromLatin1(expected[i].sku));
        EXPECT_EQ(admin.rows[i].status, QString::fromLatin1(expected[i].status));
        EXPECT_EQ(admin.rows[i].tone, expected[i].tone) << i;
        EXPECT_EQ(admin.rows[i].markAsFound, expected[i].markAsFound) << i;
        EXPECT_EQ(admin.rows[i].position, i);
    }
    // This marker starts with a space. The buyback rows use the same words without one, so the two
    // texts are not interchangeable.
    EXPECT_EQ(admin.rows[0].markers, QStringList{QStringLiteral(" (Lost BuyBack)")});

    // A terminal leaves the lost unit out; the others keep their places in the batch.
    const LabelRows terminal = batchLabelRows(serialBatch(), suffixStore(), true, true);
    ASSERT_EQ(terminal.rows.size(), 4);
    EXPECT_EQ(terminal.rows[0].serialNumber, QStringLiteral("B"));
    EXPECT_EQ(terminal.rows[0].position, 1);
}

// The same batch without serial numbers has two outcomes. When rows per serial number are not
// wanted, it gives one label for the whole batch, with no serial number set. When they are wanted,
// there is nothing to list, so the rows stay empty and a hint tells the user where to reprint.
TEST(BatchViewerModel, BatchesWithoutSerialNumbers)
{
    ProductBatchModel batch;
    batch.batchId = 12;
    const LabelRows plain = batchLabelRows(batch, suffixStore(), false, false);
    ASSERT_EQ(plain.rows.size(), 1);
    EXPECT_EQ(plain.rows[0].sku, QStringLiteral("*bsx12*"));
    EXPECT_FALSE(plain.rows[0].serialNumber);
    const LabelRows serial = batchLabelRows(batch, suffixStore(), true, false);
    EXPECT_TRUE(serial.rows.isEmpty());
    EXPECT_TRUE(serial.hint.startsWith(QStringLiteral("For BuyBack Reprint Label from BuyBack Invoice Detail Screen")));
}

// Rows follow the serial numbers sold on the line, in that order, and the states are drawn from
// both the line and the batch.
TEST(BatchViewerModel, BuybackLabelRows)
{
    ProductBatchModel batch = serialBatch();
    PurchaseModel line;
    line.batchId = QStringLiteral("12");
    // A is lost in the batch and cancelled on the line, and reads as lost. D remains on the line,
    // so it is in buyback. X is neither remaining nor cancelled and counts as sold back, although
    // the batch does not know it. E is cancelled but no longer remaining in the batch, so it is
    // out of stock.
    line.buyBackSerialNumberSold = {QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("X"), QStringLiteral("E")};
    line.buyBackSerialNumberRemaining = {QStringLiteral("D")};
    line.buyBackSerialNumberCancelled = {QStringLiteral("A"), QStringLiteral("E")};
    const LabelRows rows = buyBackLabelRows(line, batch, suffixStore(), false);
    ASSERT_EQ(rows.rows.size(), 4);
    EXPECT_EQ(rows.rows[0].status, QStringLiteral("(Lost)"));
    EXPECT_EQ(rows.rows[0].tone, SerialTone::purple);
    EXPECT_EQ(rows.rows[0].markers, QStringList{QStringLiteral("(Lost BuyBack)")});
    EXPECT_TRUE(rows.rows[0].markAsFound);
    EXPECT_EQ(rows.rows[1].status, QStringLiteral("(In BuyBack)"));
    EXPECT_EQ(rows.rows[1].tone, SerialTone::purple);
    EXPECT_EQ(rows.rows[2].status, QStringLiteral("(Sold Back)"));
    EXPECT_EQ(rows.rows[3].status, QStringLiteral("(Out of Stock)"));
    EXPECT_EQ(rows.rows[3].tone, SerialTone::red);
    // For a terminal the lost unit A is left out, which takes the four rows down to three.
    EXPECT_EQ(buyBackLabelRows(line, batch, suffixStore(), true).rows.size(), 3);

    // With nothing left in buyback the line prints as its batch.
    line.buyBackSerialNumberRemaining.clear();
    const LabelRows single = buyBackLabelRows(line, batch, suffixStore(), false);
    // The batch still has its five serial numbers, but they are not listed: one label stands for
    // the whole line.
    ASSERT_EQ(single.rows.size(), 1);
    EXPECT_EQ(single.rows[0].sku, QStringLiteral("*bsx12*"));
}

// Ages are whole days between two millisecond stamps, and one day is 86'400'000 ms. Fixing now at
// day 100 keeps the results independent of the real clock.
TEST(BatchViewerModel, InsightTexts)
{
    EXPECT_EQ(averageDaysText(12.9), QStringLiteral("12 Days"));
    EXPECT_EQ(averageDaysText(std::nullopt), QStringLiteral("No Sales So Far"));
    const qint64 now = 100LL * 86'400'000;
    // These two ages are the edges of the rule: 30 days is not yet old, 31 is. The extra 5 ms in
    // the second stamp are dropped, since only full days count.
    EXPECT_EQ(stockAgeDays(now - 30LL * 86'400'000, now), 30);
    EXPECT_FALSE(isOldStock(30));
    EXPECT_EQ(stockAgeDays(now - 31LL * 86'400'000 - 5, now), 31);
    EXPECT_TRUE(isOldStock(31));
    // A batch without a creation stamp has age 0, so it is never shown as old stock.
    EXPECT_EQ(stockAgeDays(std::nullopt, now), 0);
    EXPECT_EQ(stockAgeDays(now + 86'400'000LL * 3, now), 0) << "a clock behind the backend's gives no negative age";
    // A creation stamp from a record anywhere in the integer range: the age is the longest, never wrapped.
    EXPECT_EQ(stockAgeDays(std::numeric_limits<qint64>::min(), now), std::numeric_limits<int>::max());
    // This stamp tests a different limit from the one before. Subtracting the smallest qint64 from
    // now would overflow 64 bits. Here the difference, about 9.0e18 ms, still fits, but it makes
    // roughly 1.04e11 days, far more than an int can hold, so the day count has to be capped as
    // well.
    EXPECT_EQ(stockAgeDays(-9'000'000'000'000'000'000LL, now), std::numeric_limits<int>::max());
}

// One selection object goes through a chain of events, and each step relies on what the previous
// one left behind. Reordering the steps changes the expected values.
TEST(BatchViewerModel, SelectionFollowsTheViewersEvents)
{
    BatchViewerSelection selection;
    ProductBatchModel first;
    first.batchId = 1;
    ProductBatchModel second;
    second.batchId = 2;
    selection.searchChanged(QStringLiteral("BSX1"));
    EXPECT_TRUE(selection.searchResultArrived({first, second}));
    EXPECT_EQ(selection.selectedBatch->batchId, 1);
    // Only the first result of a search text is chosen for the user.
    selection.searchRowTapped(second, 1);
    EXPECT_FALSE(selection.searchResultArrived({first, second}));
    EXPECT_EQ(selection.selectedBatch->batchId, 2);
    EXPECT_EQ(selection.selectedRowIndex, 1);

    // A buyback row carries a purchase line instead of a batch. Tapping it must clear the batch
    // chosen earlier, and the id to edit then comes from the line's batchId.
    ProductBatchByConditionModel buyback;
    PurchaseModel line;
    line.batchId = QStringLiteral("77");
    buyback.purchaseModel = line;
    selection.showConditionInsights = false;
    selection.conditionRowTapped(buyback);
    EXPECT_FALSE(selection.selectedBatch);
    EXPECT_TRUE(selection.showConditionInsights);
    EXPECT_EQ(selection.editBatchId(), QStringLiteral("77"));
    // Tapping a condition row leaves the row index of the search list as it was.
    EXPECT_EQ(selection.selectedRowIndex, 1);

    // A fetched sold line replaces the buyback line with a batch, so the id to edit switches from
    // 77 to 1. No list row belongs to it, hence the index -1.
    selection.soldLineFetched(first);
    EXPECT_EQ(selection.selectedRowIndex, -1);
    EXPECT_FALSE(selection.selectedBuyBackLine);
    EXPECT_EQ(selection.editBatchId(), QStringLiteral("1"));
    EXPECT_FALSE(selection.noteCleared);
    selection.lostRowTapped(second, 0);
    EXPECT_TRUE(selection.noteCleared);
}

// The two lists treat fractions differently: available stock is rounded, so 2.6 shows as 3, while
// a sold quantity is cut off, so 2.7 shows as 2.
TEST(BatchViewerModel, RowsOfTheSearchAndSoldLists)
{
    ProductBatchModel batch;
    batch.batchId = 1042;
    batch.condition = QStringLiteral("Used");
    batch.availableStock = Number(2.6);
    EXPECT_EQ(batchRow(batch, suffixStore()),
              (BatchViewerRow{QStringLiteral("BSX1042"), QStringLiteral("Used (3 Available)")}));
    SaleModel sold;
    sold.batchId = QStringLiteral("9");
    sold.quantitySold = 2.7;
    sold.quantityReturned = 1;
    EXPECT_EQ(soldRow(sold, suffixStore()),
              (BatchViewerRow{QStringLiteral("BSX9"), QStringLiteral("2 Sold, 1 Returned")}));
}

// A product, a batch and a form that together pass the checks, so a test has to change only what
// it is about. The store's initialiser runs before the constructor body, which is why rateText can
// already use it there.
struct EditFixture
{
    ProductModel product;
    ProductBatchModel batch;
    EditProductBatchForm form;
    StoreModel store = suffixStore();

    EditFixture()
    {
        product.categories = {QStringLiteral("cat-1")};
        product.image = QStringLiteral("https://img/p.jpg");
        batch.id = QStringLiteral("b-1");
        batch.type = QStringLiteral("product");
        // The rate has three decimals while the store works with two. The form's text therefore
        // cannot reproduce it, which exposes any code that reads an unedited rate back from the
        // text. The cgst and sgst below are half of it each.
        batch.vat = batch.gst = 17.555;
        batch.cgst = batch.sgst = 8.7775;
        batch.lostStock = 2;
        batch.itemsSold = 5;
        batch.oldBarcode = QStringLiteral("OLD1");
        batch.createdOn = 1700000000000;
        batch.createdBy = QStringLiteral("admin-1");
        batch.serialNumberLost = {QStringLiteral("S1")};
        batch.remainingStock = 4;
        batch.customFields = JsonValue(Json{{"Colour", "Red"}});
        form.name = QStringLiteral("Phone");
        form.salePriceText = QStringLiteral("120.0");
        form.costPriceText = QStringLiteral("80.0");
        form.taxText = rateText(batch.vat, store);
    }
};

// The first three cases break two things at once, and the message must name the earlier one.
// Together the cases fix the order: name, category, product type, sale price, tax.
TEST(EditProductBatchBody, ChecksRunInTheirOrder)
{
    struct Case
    {
        std::function<void(EditFixture &)> change;
        QString message;
    };
    const Case cases[] = {
        {[](EditFixture &f) {
             f.form.name.clear();
             f.product.categories.clear();
         },
         QStringLiteral("Please provide your product name !")},
        {[](EditFixture &f) {
             f.product.categories.clear();
             f.batch.type.reset();
         },
         QStringLiteral("Please select a category !")},
        {[](EditFixture &f) {
             f.batch.type.reset();
             f.form.salePriceText = QStringLiteral("x");
         },
         QStringLiteral("Please select a product type !")},
        {[](EditFixture &f) { f.form.salePriceText = QStringLiteral("12,5"); },
         QStringLiteral("Sale Price (After Taxes) is not a number !")},
        {[](EditFixture &f) {
             f.form.taxEdited = true;
             f.form.taxText = QStringLiteral("abc");
         },
         QStringLiteral("Value Added Tax (VAT) is not a number !")},
    };
    for (const Case &c : cases) {
        // A new fixture for each case keeps one case's damage out of the next.
        EditFixture f;
        c.change(f);
        const auto result = checkProductBatchEdit(f.form, f.product, f.batch, f.store);
        ASSERT_TRUE(std::holds_alternative<QString>(result)) << qPrintable(c.message);
        EXPECT_EQ(std::get<QString>(result), c.message);
    }
    // Zero is a valid number, so the check returns figures and no message. The refusal comes from
    // the separate salePriceRefusal, which callers have to ask for themselves. If the check did
    // return a message, std::get would throw and fail the test.
    EditFixture f;
    f.form.salePriceText = QStringLiteral("0");
    const auto figures = std::get<EditProductBatchFigures>(checkProductBatchEdit(f.form, f.product, f.batch, f.store));
    EXPECT_EQ(salePriceRefusal(figures), QStringLiteral("Product price needs to be greater than 0 !"));
}

// Only the currency code changes between the two labels. The number text keeps at least one
// decimal, so 12 becomes "12.0", and does not shorten 12.345.
TEST(EditProductBatchBody, TheTaxIsGstForRupees)
{
    StoreModel store = suffixStore();
    EXPECT_EQ(batchTaxLabel(store), QStringLiteral("Value Added Tax (VAT)"));
    store.currencyCode = QStringLiteral("INR");
    EXPECT_EQ(batchTaxLabel(store), QStringLiteral("Goods and Services Tax (GST)"));
    EXPECT_EQ(plainNumberText(12), QStringLiteral("12.0"));
    EXPECT_EQ(plainNumberText(12.345), QStringLiteral("12.345"));
}

// Fields the form does not offer, such as the lost stock or the creator, must come through the
// edit unchanged, or saving would wipe them from the record.
TEST(EditProductBatchBody, TheBodyKeepsTheStoredKeys)
{
    EditFixture f;
    StaffModel staff;
    staff.id = QStringLiteral("staff-1");
    auto figures = std::get<EditProductBatchFigures>(checkProductBatchEdit(f.form, f.product, f.batch, f.store));
    const ProductBatchModel sent =
        editedProductBatch(f.batch, f.form, figures, f.product.image, f.product, f.store, staff);
    const Json body = sent.toJson();
    EXPECT_EQ(body.at("lostStock"), 2);
    EXPECT_EQ(body.at("itemsSold"), 5);
    EXPECT_EQ(body.at("oldBarcode"), "OLD1");
    EXPECT_EQ(body.at("createdOn"), 1700000000000);
    EXPECT_EQ(body.at("createdBy"), "admin-1");
    EXPECT_EQ(body.at("serialNumberLost"), Json::array({"S1"}));
    EXPECT_EQ(body.at("remainingStock"), 4);
    EXPECT_EQ(body.at("customFields").at("Colour"), "Red");
    // An untouched rate goes back as stored, not as its two-decimal text.
    EXPECT_EQ(body.at("vat"), 17.555);
    EXPECT_EQ(body.at("cgst"), 8.7775);
    EXPECT_EQ(body.at("price"), 120.0);
    EXPECT_EQ(body.at("staff"), "staff-1");
    EXPECT_EQ(body.at("store"), "store-1");
    EXPECT_EQ(body.at("image"), "https://img/p.jpg");
    EXPECT_EQ(body.at("categories"), Json::array({"cat-1"}));

    // Once the rate is marked as edited the text counts: 20 goes to both vat and gst, and cgst and
    // sgst get half each, 10.
    f.form.taxEdited = true;
    f.form.taxText = QStringLiteral("20");
    figures = std::get<EditProductBatchFigures>(checkProductBatchEdit(f.form, f.product, f.batch, f.store));
    // Without a staff member the key is still sent, as an empty string, and a batch without an
    // expiry date sends null.
    const Json edited =
        editedProductBatch(f.batch, f.form, figures, QString(), f.product, f.store, std::nullopt).toJson();
    EXPECT_EQ(edited.at("vat"), 20.0);
    EXPECT_EQ(edited.at("gst"), 20.0);
    EXPECT_EQ(edited.at("cgst"), 10.0);
    EXPECT_EQ(edited.at("sgst"), 10.0);
    EXPECT_EQ(edited.at("staff"), "");
    EXPECT_TRUE(edited.at("expireOn").is_null());
}

} // namespace
} // namespace pos
