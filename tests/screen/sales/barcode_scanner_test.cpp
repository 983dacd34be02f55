// The scan handling against the recording backend: product codes filling the oldest batch first, batch codes with
// their serial rules and the codes that never reach the backend.

#include "screen/sales/barcode_scanner.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "route/navigator.h"
#include "screen/sales/batch_selector_for_sales.h"
#include "screen/sales/sales_fixture.h"
#include "support/run_task.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

using namespace pos;
using namespace pos::test;
using namespace pos::test::sales;

namespace {

// The helpers split a scan in two: the serve helpers script what the backend will answer, and
// `scan` runs the handler to its end, so the toasts, the cart and the recorded requests can be
// checked straight after it.
class BarcodeScannerTest : public SalesTest
{
protected:
    void scan(const QString &code, CartType cartType = CartType::sales, bool visible = true)
    {
        // The cart is read anew at each call, so a second scan starts from what the first one
        // committed. The parent widget is null: a code that opens a dialog needs a real one, as
        // the batch selector test passes.
        runTask(BarcodeScanner::onBarcodeScanned(*cartBloc, cart(cartType), cartType, nullptr, code, store, visible));
    }
    void serveScan(const QString &code, const Json &result, std::chrono::milliseconds delay = {})
    {
        // The path carries the store id "s1" of the till fixture. Serving the same code again
        // replaces the earlier reply, which the tests that reuse a code rely on.
        ScriptedReply reply = ScriptedReply::json(200, resultReply(result));
        reply.delay = delay;
        apiServer.on(QStringLiteral("GET"), QStringLiteral("/products/scan/s1/") + code, reply);
    }
    // A product code: the lookup names the product; its batches in stock follow.
    void serveProductCode(const QString &code, const Json &product, const Json &batches)
    {
        // A "PRODUCT" result names no batch, so the handler needs a second request for the
        // product's batches. That path is built from the product's own `_id`, and a mismatch
        // between the two would leave the second request without a reply.
        serveScan(code, {{"barcode", code.toStdString()}, {"resultType", "PRODUCT"}, {"product", product}});
        apiServer.on(QStringLiteral("GET"),
                     QStringLiteral("/product/batch/in-stock/") +
                         QString::fromStdString(product["_id"].get<std::string>()),
                     ScriptedReply::json(200, resultReply(batches)));
    }
    static double quantityOf(const CartModel &cart, const QString &key)
    {
        // A missing line counts as 0, so the quantities can be compared before a batch has a line
        // in the cart.
        const CartItemModel *line = cart.items.find(key);
        return line ? line->quantity.toDouble() : 0;
    }
};

TEST_F(BarcodeScannerTest, AProductCodeFillsTheOlderBatchThenTheNewerThenRefuses)
{
    // The newer batch comes first in the reply: the older one is still filled first.
    serveProductCode("5012345", productJson("p1", false, {"bOld", "bNew"}),
                     Json::array({batchJson("bNew", "p1", 2, 2000), batchJson("bOld", "p1", 2, 1000)}));
    // Each entry is the pair (quantity of bOld, quantity of bNew) after one scan. The batches hold
    // 2 + 2 = 4 units, so the fifth scan is the one with no room left.
    QList<QPair<double, double>> seen;
    for (int i = 0; i < 5; ++i) {
        scan(QStringLiteral("5012345"));
        seen.append({quantityOf(cart(CartType::sales), "p1#bOld"), quantityOf(cart(CartType::sales), "p1#bNew")});
    }
    // Creation time decides the order: bOld (1000) goes to 2 before bNew (2000) gets its first
    // unit. The last pair repeats the fourth, because a refused scan must leave the cart as it
    // was.
    const QList<QPair<double, double>> expected{{1, 0}, {2, 0}, {2, 1}, {2, 2}, {2, 2}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(toasts.messages().last(), "Maximum number of stock added to cart");
    EXPECT_TRUE(toasts.messages().contains("Product Barcode Read - 5012345"));
    // The refused fifth scan asked the backend as well: whether there is room is known only once
    // the batches have arrived.
    EXPECT_EQ(requestsTo("/products/scan/s1/5012345").size(), 5);
}

TEST_F(BarcodeScannerTest, CodesThatNeverReachTheBackend)
{
    // Hidden screen: nothing is shown and nothing is asked.
    scan(QStringLiteral("5012345"), CartType::sales, false);
    EXPECT_TRUE(toasts.messages().isEmpty());
    scan(QString());
    EXPECT_EQ(toasts.messages(), QStringList{"Scanned barcode is empty !"});
    // ".." would reach "products/scan" itself; "." the store's scan path.
    for (const QString &code : {QStringLiteral(".."), QStringLiteral(".")}) {
        toasts.clear();
        scan(code);
        // This has to stop the test on failure, since `first()` on an empty list in the next line
        // is not allowed.
        ASSERT_EQ(toasts.messages().size(), 1);
        EXPECT_TRUE(toasts.messages().first().contains(code)) << toasts.messages().first().toStdString();
    }
    // Checked once for all four codes, as the recorded requests are not cleared in between.
    EXPECT_TRUE(apiServer.requests().isEmpty());
    EXPECT_TRUE(cart(CartType::sales).items.isEmpty());
}

TEST_F(BarcodeScannerTest, ASerialNumberScannedTwiceIsRefusedTheSecondTime)
{
    Json scanResult = Json::object();
    scanResult["barcode"] = "SKU7SN1";
    scanResult["product"] = productJson("p2", true, {"b7"}); // no resultType: a batch code
    // Index 1 is the place of IMEI-B in this list, so the number and the index in the scan result
    // agree.
    scanResult["productBatch"] = batchJson("b7", "p2", 3, 1000, 250, {"IMEI-A", "IMEI-B", "IMEI-C"});
    scanResult["serialNumberSelected"] = "IMEI-B";
    scanResult["serialNumberIndex"] = 1;
    // The same reply serves both scans and still lists IMEI-B as available the second time. The
    // refusal must therefore come from the number already held by the cart's line, not from the
    // stock.
    serveScan("SKU7SN1", scanResult);
    scan(QStringLiteral("SKU7SN1"));
    const CartItemModel *line = cart(CartType::sales).items.find("p2#b7");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->sn, QStringList{"IMEI-B"});
    EXPECT_EQ(line->selectedIndexes, QList<int>{1});
    toasts.clear();
    scan(QStringLiteral("SKU7SN1"));
    EXPECT_EQ(toasts.messages(), QStringList{"Item already added to cart"});
    EXPECT_EQ(cart(CartType::sales).items.find("p2#b7")->quantity.toDouble(), 1);

    // A number the backend no longer lists as available.
    scanResult["serialNumberSelected"] = "IMEI-Z";
    // The index stays 1, which still points at IMEI-B in the batch. The number itself has to be
    // looked for among the available ones; going by the index alone would miss that IMEI-Z is
    // gone.
    serveScan("SKU7SN9", scanResult);
    toasts.clear();
    scan(QStringLiteral("SKU7SN9"));
    EXPECT_EQ(toasts.messages(), QStringList{"Product is out of stock"});
}

// A unit of a batch that still holds others, scanned by its own number after it left the stock: the toast says what
// became of this unit, not that the product is out of stock.
TEST_F(BarcodeScannerTest, AScannedUnitThatLeftTheStockSaysWhereItWent)
{
    // One way for IMEI-S to have left the stock. `remaining` says whether the batch still counts
    // the unit in `serialNumberRemaining`: a lost or travelling unit does, a sold one does not.
    struct Case
    {
        const char *name;
        const char *list; // the batch list that also holds IMEI-S (none: only serialNumberIndexes)
        bool remaining;
        const char *toast;
    };
    const Case cases[] = {
        {"sold", nullptr, false, "IMEI / Serial Number IMEI-S is already sold"},
        {"lost", "serialNumberLost", true,
         "IMEI / Serial Number IMEI-S is marked as lost, move it to found before "
         "selling it"},
        {"being transferred", "serialNumberTransferring", true,
         "IMEI / Serial Number IMEI-S is on its way to another "
         "store"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // IMEI-K keeps the batch in stock with one unit, so an out-of-stock toast would be wrong
        // here.
        Json batch = batchJson("b8", "p2", 1, 1000, 549, {"IMEI-K"});
        // `serialNumberIndexes` keeps both numbers in all three cases. IMEI-S stands at 0,
        // matching the `serialNumberIndex` of the scan result below.
        batch["serialNumberIndexes"] = Json::array({"IMEI-S", "IMEI-K"});
        // Without this, the batch keeps the list that `batchJson` wrote, which holds IMEI-K alone.
        // That absence, with no other list naming IMEI-S, is what marks it as sold.
        if (c.remaining)
            batch["serialNumberRemaining"] = Json::array({"IMEI-S", "IMEI-K"});
        if (c.list)
            batch[c.list] = Json::array({"IMEI-S"});
        Json scanResult = Json::object();
        // A code of its own per case, from IMEI-S-1 to IMEI-S-3, so that each case has its own
        // path and reply.
        const std::string code = "IMEI-S-" + std::to_string(++n);
        scanResult["barcode"] = code;
        scanResult["resultType"] = "SKU";
        scanResult["product"] = productJson("p2", true, {"b8"});
        scanResult["productBatch"] = batch;
        scanResult["serialNumberSelected"] = "IMEI-S";
        scanResult["serialNumberIndex"] = 0;
        serveScan(QString::fromStdString(code), scanResult);
        toasts.clear();
        scan(QString::fromStdString(code));
        EXPECT_EQ(toasts.messages(), QStringList{c.toast});
        EXPECT_EQ(cart(CartType::sales).items.find("p2#b8"), nullptr);
    }
}

TEST_F(BarcodeScannerTest, TheResultKindsAndFlowsThatAddNothing)
{
    struct Case
    {
        const char *resultType;
        Json product;
        QString toast;
    };
    // The two "p3" rows are refused for different reasons: the first has no remaining batch ids,
    // the second names batch b1 but has a remaining stock of 0. No batch list is served for "p3",
    // so the product record has to be enough.
    const QList<Case> cases{
        {"GLOBAL_INVENTORY", nullptr, "Product not in stock in store, purchase - C1"},
        {"PRODUCT_BATCH", nullptr, "ProductScanResultType.PRODUCT_BATCH scan implementation pending - C1"},
        {"PRODUCT", productJson("p3", false, {}), "Product is out of stock"},
        {"PRODUCT", productJson("p3", false, {"b1"}, 0), "Product is out of stock"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.resultType);
        Json result = Json::object();
        result["barcode"] = "C1";
        result["resultType"] = row.resultType;
        // A null product leaves the key out of the reply altogether instead of sending a null.
        if (!row.product.is_null())
            result["product"] = row.product;
        serveScan("C1", result);
        toasts.clear();
        scan(QStringLiteral("C1"));
        // Just the last toast is compared, because a product code may first announce that it was
        // read.
        EXPECT_EQ(toasts.messages().last(), row.toast);
    }
    // A return or buyback flow looks the code up and does nothing more.
    toasts.clear();
    // C1 still answers with the last row's out-of-stock product, which toasts in the sales flow.
    // The silence here is therefore due to the flow and not to the reply.
    scan(QStringLiteral("C1"), CartType::buyback);
    EXPECT_TRUE(toasts.messages().isEmpty());
    EXPECT_TRUE(cart(CartType::sales).items.isEmpty());
    // A failed lookup shows the backend's message.
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/products/scan/s1/C2"),
                 ScriptedReply::json(404, R"({"result":"No product found for C2"})"));
    toasts.clear();
    scan(QStringLiteral("C2"));
    EXPECT_EQ(toasts.messages(), QStringList{"No product found for C2"});
}

TEST_F(BarcodeScannerTest, ASerialNumberedProductCodeOpensTheBatchSelector)
{
    // The batch list may be empty: the test looks at the selector opening and at its loading, not
    // at a choice made in it.
    serveProductCode("P4", productJson("p4", true, {"b1", "b2"}), Json::array());
    QWidget screen;
    screen.show();
    // The task ends once the selector is open and does not wait for a choice, otherwise this call
    // would never return.
    runTask(BarcodeScanner::onBarcodeScanned(*cartBloc, cart(CartType::sales), CartType::sales, &screen, "P4", store,
                                             true));
    auto *selector = screen.findChild<BatchSelectorForSales *>();
    ASSERT_NE(selector, nullptr);
    ASSERT_TRUE(waitUntil([&] { return selector->loaded(); }));
    EXPECT_TRUE(cart(CartType::sales).items.isEmpty());
    selector->close();
}

TEST_F(BarcodeScannerTest, AScreenThatGoesWhileTheLookupIsOutGetsNothingOpenedOverIt)
{
    using namespace std::chrono_literals;
    // The 200 ms keep the reply away long enough for the screen to be deleted while the lookup is
    // under way.
    serveScan("P4", {{"barcode", "P4"}, {"resultType", "PRODUCT"}, {"product", productJson("p4", true, {"b1", "b2"})}},
              200ms);
    Json global = {{"id", "g1"},       {"name", "Handset G"}, {"eanOrUpc", "5000001"}, {"store", "s0"},
                   {"deleted", false}, {"blocked", false},    {"synced", true}};
    serveScan("G1", {{"barcode", "G1"}, {"resultType", "GLOBAL_INVENTORY"}, {"globalInventory", global}}, 200ms);
    const QList<std::pair<QString, CartType>> cases{{"P4", CartType::sales}, {"G1", CartType::customer_purchase}};
    for (const auto &[code, cartType] : cases) {
        SCOPED_TRACE(code.toStdString());
        Navigator navigator;
        navigator.resize(1280, 720);
        auto *screen = new QWidget;
        navigator.pushPage(screen, QStringLiteral("/sales"));
        navigator.show();
        // Started but not yet run to its end, unlike in `scan`, so that the delete below falls
        // between the request and its reply. The handler must notice that its parent has gone
        // before it opens anything.
        auto scanning =
            BarcodeScanner::onBarcodeScanned(*cartBloc, cart(cartType), cartType, screen, code, store, true);
        delete screen;
        runTask(std::move(scanning));
        QApplication::processEvents();
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            // A selector that exists but is hidden does not count; what matters is that none shows
            // without its screen.
            EXPECT_FALSE(qobject_cast<BatchSelectorForSales *>(widget) && widget->isVisible());
            EXPECT_NE(widget->objectName(), "scannedProductNotFound");
        }
        // The deleted screen's own entry may remain, with its widget pointer reset to null. A page
        // that still has a widget would be one the handler pushed.
        for (const Navigator::Page &page : navigator.pages())
            EXPECT_EQ(page.widget, nullptr) << "nothing was opened on the navigator";
    }
    // Guards the checks above: had a lookup never been sent, nothing would have opened either and
    // they would pass for the wrong reason.
    EXPECT_EQ(apiServer.requests().size(), 2) << "both lookups went out";
}

} // namespace
