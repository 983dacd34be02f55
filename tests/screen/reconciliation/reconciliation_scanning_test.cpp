/*
 * Tests the ways an SKU gets scanned into a reconciliation: typed into the bar, or picked on the
 * search page, where selecting a product row opens a finder with tiles for its batches. The two
 * plain functions behind them, which build tile SKUs and refuse quantities, are called directly
 * without a server. The widget tests script the replies first, then work the fields and buttons
 * and compare the recorded requests. The bar and the tile post the same body of reconciliation,
 * SKU and quantity, but reset their fields differently.
 */
#include "screen/reconciliation/reconciliation_fixture.h"

#include "screen/reconciliation/alert/reconciliation_scan_widget.h"
#include "screen/reconciliation/alert/search_product_alert_dialog.h"
#include "screen/reconciliation/widget/product_reconciliation_scan_widget.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace pos::test::reconciliation {
namespace {

using Finder = ProductBatchSelectorFinderScanWidget;

// Returns a copy of the first product, so callers can change its fields without touching each
// other's.
Json productJson()
{
    return loadModelJson("products_page.json")["products"][0];
}

// A batch from the model file with some fields replaced. The changes are applied after the id, so
// a "batchId" among them would win.
ProductBatchModel batch(qint64 batchId, const Json &changes)
{
    Json json = loadModelJson("product_batch.json");
    json["batchId"] = batchId;
    // Top-level values are replaced whole. A null is stored as null, it does not remove the field,
    // which the cases with missing stock counts rely on.
    for (const auto &[key, value] : changes.items())
        json[key] = value;
    return ProductBatchModel::fromJson(json);
}

ProductModel product(bool serial)
{
    Json json = productJson();
    json["_id"] = "prod-1";
    json["enableSerialNumber"] = serial;
    return ProductModel::fromJson(json);
}

// The SKU is the store's barcode suffix in capitals, placed in front, then the batch id. A batch
// with serial numbers gets a tile for each, with "SN" and its index added: suffix "ab", batch 1234
// and index 2 give AB1234SN2.
TEST(ReconciliationFinderSkus, TilesOfABatch)
{
    StoreModel store;
    store.barcodeSuffix = QStringLiteral("ab");
    const auto serial =
        Finder::batchSkus(batch(1234, {{"serialNumberIndexes", {"S-0", "S-1", "S-2"}}}), product(true), store);
    EXPECT_EQ(serial,
              (QList<QPair<QString, QString>>{{"AB1234SN0", "S-0"}, {"AB1234SN1", "S-1"}, {"AB1234SN2", "S-2"}}));
    // Without serial numbers a tile is expected when stock is left after transfers: 3 - 1 - 1
    // leaves 1 and gives a tile, 2 - 1 - 1 leaves 0 and gives none. Null transfer counts take
    // nothing away.
    struct Case
    {
        Json counts;
        int tiles;
    };
    for (const Case &c :
         QList<Case>{{{{"remainingStock", 2}, {"transferringStock", 1}, {"transferredStock", 1}}, 0},
                     {{{"remainingStock", 3}, {"transferringStock", 1}, {"transferredStock", 1}}, 1},
                     {{{"remainingStock", 1}, {"transferringStock", nullptr}, {"transferredStock", nullptr}}, 1},
                     {{{"remainingStock", 0}, {"transferringStock", 0}, {"transferredStock", 0}}, 0}}) {
        SCOPED_TRACE(c.counts.dump());
        const auto skus = Finder::batchSkus(batch(77, c.counts), product(false), store);
        EXPECT_EQ(skus.size(), c.tiles);
        if (c.tiles == 1) {
            // Without a serial number the SKU ends at the batch id and the second value is empty.
            EXPECT_EQ(skus.first(), (QPair<QString, QString>{"AB77", QString()}));
        }
    }
}

TEST(ReconciliationScanQuantity, RefusesWhatIsNotAboveZero)
{
    // "nan" and "inf" are here because Qt's number parsing accepts both: infinity is above zero,
    // and NaN is false in every ordering comparison, so neither is caught by a simple test against
    // zero.
    for (const char *text : {"", " ", "abc", "0", "-1", "0.0", "nan", "inf"}) {
        SCOPED_TRACE(text);
        double quantity = 0;
        // The returned text is the reason for the refusal; an empty text means the quantity was
        // accepted and written to the second argument.
        EXPECT_FALSE(scanQuantityRefusal(QString::fromLatin1(text), quantity).isEmpty());
    }
    double quantity = 0;
    EXPECT_TRUE(scanQuantityRefusal("2.5", quantity).isEmpty());
    EXPECT_EQ(quantity, 2.5);
}

class ReconciliationScanningTest : public ReconciliationTest
{
protected:
    ScanReconciliationWidgetScreen *openBar()
    {
        auto *page = new QWidget;
        // The callback holds the fixture's this pointer and counts the refreshes the bar asks for.
        auto *bar = new ScanReconciliationWidgetScreen(
            reconciliation(), store, [this] { ++refreshes; }, context, page);
        page->resize(1400, 80);
        open(page);
        return bar;
    }
    // The tests wait on this count to know that a scan has been answered. It starts at 0 for each
    // test, because GoogleTest builds a new fixture object every time.
    int refreshes = 0;
};

TEST_F(ReconciliationScanningTest, TheBarResetsItsFieldsSendsTheSkuAsTypedAndRefreshesEitherWay)
{
    ScanReconciliationWidgetScreen *bar = openBar();
    QString skuWhenSent;
    QString quantityWhenSent;
    int answer = 200;
    // The handler reads the fields while the request is being answered, which shows what the user
    // sees during a scan. It holds the locals by reference, so changing answer later switches the
    // reply without a new script.
    apiServer.on("POST", "/reconciliation/scan", [&](const RecordedRequest &) {
        skuWhenSent = bar->skuField()->text();
        quantityWhenSent = bar->quantityField()->text();
        return answer == 200 ? ScriptedReply::json(200, resultReply(nullptr)) : refusal("Unknown SKU");
    });
    bar->quantityField()->setText("2.5");
    // The spaces and the small letters must reach the server unchanged.
    bar->skuField()->setText(" ab12 ");
    QTest::keyClick(bar->skuField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return refreshes == 1; }));
    const QList<RecordedRequest> scans = requestsTo("POST", "/reconciliation/scan");
    ASSERT_EQ(scans.size(), 1);
    // Both sides are parsed, so the order of the keys and the spacing of the body do not matter.
    EXPECT_EQ(Json::parse(scans.first().body.toStdString()),
              Json::parse(R"({"reconciliation":"rec-1","sku":" ab12 ","quantity":2.5})"));
    // The fields are already reset while the scan is under way: the SKU is empty and the quantity
    // is back to 1.
    EXPECT_EQ(skuWhenSent, "");
    EXPECT_EQ(quantityWhenSent, "1");
    EXPECT_EQ(bar->scanButton()->text(), "Scan SKU");
    EXPECT_TRUE(bar->scanButton()->isEnabled());

    // The second round goes through the button instead of the Return key and is refused. The
    // refresh must come all the same, along with the server's message.
    answer = 422;
    bar->skuField()->setText("AB99");
    bar->scanButton()->click();
    ASSERT_TRUE(waitUntil([this] { return refreshes == 2; }));
    EXPECT_TRUE(toasts.messages().contains("Unknown SKU"));
    EXPECT_EQ(bar->skuField()->text(), "");
    EXPECT_EQ(bar->quantityField()->text(), "1");
}

TEST_F(ReconciliationScanningTest, EmptySkusAndQuantitiesNotAboveZeroSendNothing)
{
    ScanReconciliationWidgetScreen *bar = openBar();
    // A scan sent by mistake would succeed and raise refreshes, which the checks at the end would
    // notice.
    apiServer.on("POST", "/reconciliation/scan", ScriptedReply::json(200, resultReply(nullptr)));
    bar->scanButton()->click();
    EXPECT_TRUE(toasts.messages().contains("Please provide an sku to scan !"));
    for (const char *quantity : {"0", "-1", "abc", ""}) {
        SCOPED_TRACE(quantity);
        // Without clearing, the message of the previous quantity would satisfy the check for this
        // one.
        toasts.clear();
        bar->quantityField()->setText(QString::fromLatin1(quantity));
        bar->skuField()->setText("AB12");
        bar->scanButton()->click();
        EXPECT_TRUE(toasts.messages().contains("Please provide a quantity greater than zero !"));
        EXPECT_EQ(bar->quantityField()->text(), "1");
    }
    // Gives a request that was sent by mistake time to arrive before the test claims there was
    // none.
    settle(50);
    EXPECT_TRUE(requestsTo("POST", "/reconciliation/scan").isEmpty());
    EXPECT_EQ(refreshes, 0);
}

TEST_F(ReconciliationScanningTest, SearchPageFinderTilesStatusAndTileScan)
{
    Json serial = productJson();
    serial["_id"] = "prod-1";
    serial["name"] = "Handset X2";
    // A barcode is added to the title after a dash; the second product has an empty one and must
    // show its name alone.
    serial["barcode"] = "0123";
    serial["enableSerialNumber"] = true;
    Json plain = productJson();
    plain["_id"] = "prod-2";
    plain["name"] = "Case";
    plain["barcode"] = "";
    plain["enableSerialNumber"] = false;
    // The same two products answer any query, so typing in the search field leaves the rows as
    // they are.
    apiServer.on(
        "GET", "/products",
        ScriptedReply::json(200, resultReply(Json{{"products", {serial, plain}}, {"page", 1}, {"itemsPerPage", 20}})));
    Json unit = loadModelJson("product_batch.json");
    unit["batchId"] = 1234;
    unit["serialNumberIndexes"] = {"IMEI-A", "IMEI-B", "IMEI-C"};
    // The finder has two tabs: tab 0 takes its batches from remaining-stock, tab 1 from
    // in-reserve.
    apiServer.on("GET", "/product/batch/remaining-stock/prod-1",
                 ScriptedReply::json(200, resultReply(Json::array({unit}))));
    apiServer.on("GET", "/product/batch/in-reserve/prod-1", ScriptedReply::json(200, resultReply(Json::array())));
    // Of the two plain batches, 55 has 3 - 1 - 1 = 1 left and gets a tile, while 56 has 2 - 1 - 1
    // = 0 and gets none. That is why a single tile is expected later.
    Json onHand = loadModelJson("product_batch.json");
    onHand["batchId"] = 55;
    onHand["remainingStock"] = 3;
    onHand["transferringStock"] = 1;
    onHand["transferredStock"] = 1;
    Json gone = onHand;
    gone["batchId"] = 56;
    gone["remainingStock"] = 2;
    apiServer.on("GET", "/product/batch/remaining-stock/prod-2",
                 ScriptedReply::json(200, resultReply(Json::array({onHand, gone}))));
    apiServer.on("GET", "/product/batch/in-reserve/prod-2", refusal("No reserves here"));
    // For tiles with a serial number the reply itself is the status: a success reads "Scanned", a
    // refusal "Not Scanned".
    apiServer.on("GET", "/reconciliation/items/info/rec-1/AB1234SN0", ScriptedReply::json(200, resultReply(nullptr)));
    apiServer.on("GET", "/reconciliation/items/info/rec-1/AB1234SN1", refusal("Not scanned"));
    apiServer.on("GET", "/reconciliation/items/info/rec-1/AB1234SN2", refusal("Not scanned"));
    apiServer.on(
        "GET", "/reconciliation/items/status/rec-1/AB55",
        ScriptedReply::json(200, resultReply(Json{{"totalQuantityScanned", 3}, {"totalQuantityAvailableInStore", 1}})));

    auto *page = new SearchProductAlertDialog(reconciliation(), store);
    open(page);
    ASSERT_TRUE(waitUntil([page] { return page->productRows().size() == 2; }));
    EXPECT_EQ(page->title()->text(), "Select Product");
    auto *first = qobject_cast<ProductReconciliationScanWidget *>(page->productRows().at(0));
    auto *second = qobject_cast<ProductReconciliationScanWidget *>(page->productRows().at(1));
    EXPECT_EQ(first->titleLabel()->text(), "Handset X2 - 0123");
    EXPECT_EQ(second->titleLabel()->text(), "Case");
    QTest::keyClicks(page->searchField(), "ha");
    // Three requests: the one on opening and one for each of the two letters.
    ASSERT_TRUE(waitUntil([this] { return requestsTo("GET", "/products").size() == 3; }));
    // One request a keystroke (they may reach the server in any order), each for page 0.
    QStringList queries;
    for (const RecordedRequest &request : requestsTo("GET", "/products")) {
        queries.append(queryValue(request, "query"));
        EXPECT_EQ(queryValue(request, "page"), "0");
    }
    queries.sort();
    EXPECT_EQ(queries, (QStringList{"", "h", "ha"}));
    ASSERT_TRUE(waitUntil([page] { return page->productRows().size() == 2; }));

    qobject_cast<ProductReconciliationScanWidget *>(page->productRows().at(0))->select();
    // The finder appears with a delay after a row is selected. This wait must stay shorter than
    // that delay, or the null check below fails.
    settle(200);
    EXPECT_EQ(page->finder(), nullptr);
    ASSERT_TRUE(
        waitUntil([page] { return page->finder() && page->finder()->isLoaded(0) && page->finder()->isLoaded(1); }));
    EXPECT_EQ(page->title()->text(), "Handset X2");
    const auto tiles = page->finder()->tiles(0);
    ASSERT_EQ(tiles.size(), 3);
    QStringList skus;
    for (auto *tile : tiles)
        skus.append(tile->sku());
    EXPECT_EQ(skus, (QStringList{"AB1234SN0", "AB1234SN1", "AB1234SN2"}));
    EXPECT_TRUE(waitUntil([&tiles] {
        return tiles.at(0)->statusLabel()->text() == "Scanned" && tiles.at(1)->statusLabel()->text() == "Not Scanned";
    }));
    EXPECT_EQ(tiles.at(2)->findChild<QLabel *>("tileDetail")->text(), "IMEI / SN - IMEI-C");
    settle(200);
    saveScreenshot(navigator.get(), QStringLiteral("reconciliation_search_tiles"));

    qobject_cast<ProductReconciliationScanWidget *>(page->productRows().at(1))->select();
    // This wait relies on select() dropping the previous finder at once. That one has both tabs
    // loaded, so it would end the wait early and give the wrong tiles.
    ASSERT_TRUE(
        waitUntil([page] { return page->finder() && page->finder()->isLoaded(0) && page->finder()->isLoaded(1); }));
    const auto plainTiles = page->finder()->tiles(0);
    ASSERT_EQ(plainTiles.size(), 1);
    ProductBatchReconciliationScanWidget *tile = plainTiles.first();
    EXPECT_EQ(tile->sku(), "AB55");
    EXPECT_TRUE(waitUntil([tile] { return tile->statusLabel()->text() == "3 Scanned / 1 Item"; }));
    // The refusal of the reserve request appears inside its own tab and leaves the tiles of the
    // other tab in place.
    auto *failure = page->finder()->tabs()->widget(1)->findChild<QLabel *>("finderFailure");
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->text(), "No reserves here");

    // A tile's scan: nothing for an empty quantity, the typed quantity otherwise; the status is asked again.
    apiServer.on("POST", "/reconciliation/scan", ScriptedReply::json(200, resultReply(nullptr)));
    runTask(tile->scan());
    EXPECT_TRUE(requestsTo("POST", "/reconciliation/scan").isEmpty());
    tile->quantityField()->setText("4");
    // The status of AB55 was already asked for when the tile loaded. Clearing here makes sure that
    // the request found at the end is the one after the scan.
    apiServer.clearRequests();
    runTask(tile->scan());
    const QList<RecordedRequest> scans = requestsTo("POST", "/reconciliation/scan");
    ASSERT_EQ(scans.size(), 1);
    EXPECT_EQ(Json::parse(scans.first().body.toStdString()),
              Json::parse(R"({"reconciliation":"rec-1","sku":"AB55","quantity":4.0})"));
    EXPECT_TRUE(toasts.messages().contains("SKU Scanned !"));
    // The tile empties its quantity after a scan, whereas the bar goes back to 1.
    EXPECT_EQ(tile->quantityField()->text(), "");
    EXPECT_TRUE(waitUntil([this] { return !requestsTo("GET", "/reconciliation/items/status/rec-1/AB55").isEmpty(); }));
}

TEST_F(ReconciliationScanningTest, TheSearchPageShowsOnlyTheNewestReply)
{
    // "c" answers last, after "ca".
    apiServer.on("GET", "/products", [](const RecordedRequest &request) {
        const QString query = queryValue(request, "query");
        Json found = productJson();
        // Id and name come from the query, so the row shown at the end tells which reply won. The
        // opening request has an empty query and finds "Anything".
        found["_id"] = (QStringLiteral("prod-") + query).toStdString();
        found["name"] = query == "ca" ? "Case" : query == "c" ? "Charger" : "Anything";
        found["barcode"] = "";
        ScriptedReply reply =
            ScriptedReply::json(200, resultReply(Json{{"products", {found}}, {"page", 1}, {"itemsPerPage", 20}}));
        reply.delay = std::chrono::milliseconds(query == "c" ? 600 : 0);
        return reply;
    });
    auto *page = new SearchProductAlertDialog(reconciliation(), store);
    open(page);
    ASSERT_TRUE(waitUntil([page] { return page->productRows().size() == 1; }));
    QTest::keyClicks(page->searchField(), "ca");
    ASSERT_TRUE(waitUntil([this] { return requestsTo("GET", "/products").size() == 3; }));
    // Longer than the 600 ms delay of "c", so its late reply has arrived before the rows are read
    // and would show "Charger" if it were taken.
    settle(900);
    ASSERT_EQ(page->productRows().size(), 1);
    EXPECT_EQ(qobject_cast<ProductReconciliationScanWidget *>(page->productRows().at(0))->titleLabel()->text(), "Case");
}

} // namespace
} // namespace pos::test::reconciliation
