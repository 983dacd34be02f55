// The batch viewer against the loopback backend: its start-up by condition, the tabs of each mode, the search that
// opens on a SKU, the details pane with its label rows and insights, label printing on the loopback printer, the
// note of the timeline, "Edit Variant" and the batch edit page.

#include "widget/batch_selector_alert_dialog_for_print_barcode/batch_selector_alert_dialog_for_print_barcode.h"
#include "widget/batch_selector_alert_dialog_for_print_barcode/edit_product_batch_screen.h"
#include "widget/timeline_history/timeline_history_widget.h"

#include "batch_dialog_fixture.h"
#include "provider/authentication.h"
#include "support/loopback_printer.h"
#include "support/screenshot.h"
#include "widget/drawer/custome_expansion_tile.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace pos::test {
namespace {

class BatchViewerTest : public BatchDialogTest
{
protected:
    static Json availability(const char *condition, int inStock, int reserve = 0, int buyBack = 0)
    {
        return {{"_id", condition},
                {"condition", condition},
                {"totalRemainingStock", inStock},
                {"totalAvailableStock", inStock},
                {"totalLostStock", 0},
                {"totalLost", 0},
                {"totalTransferredStock", 0},
                {"totalTransferringStock", 0},
                {"totalItemsSold", 0},
                {"totalReserve", reserve},
                {"totalBuyBack", buyBack},
                {"batchCount", 1}};
    }

    // Batch 12 of the phone: five serial numbers, the first lost, the last sold.
    static Json batchJson(const Json &changes = Json())
    {
        Json batch = createdBatch("b12");
        batch.update(Json{{"batchId", 12},
                          {"name", "Phone X"},
                          {"condition", "Used"},
                          {"costPrice", 100},
                          {"price", 150},
                          {"availableStock", 3},
                          {"lostStock", 1},
                          {"lostTotal", 1},
                          {"createdOn", kNow - 31LL * 86'400'000},
                          {"serialNumberIndexes", Json::array({"SA", "SB", "SC", "SD", "SE"})},
                          {"serialNumberRemaining", Json::array({"SA", "SB", "SC", "SD"})},
                          {"serialNumberAvailable", Json::array({"SB", "SC", "SD"})},
                          {"serialNumberLost", Json::array({"SA"})}});
        if (changes.is_object())
            batch.update(changes);
        return batch;
    }

    static Json historyJson()
    {
        Json note = {{"action", "note added"},
                     {"createdOn", kNow - 86'400'000},
                     {"notes", "Screen scratched"},
                     {"quantityBeforeAction", 0},
                     {"quantityAffectedDuringAction", 0},
                     {"quantityAfterAction", 0},
                     {"staffData", loadModelJson("staff.json")}};
        return {{"sales", Json::array({loadModelJson("sale.json")})},
                {"productBatchUpdateLogs", Json::array({note})},
                {"stockTransferItemsSend", Json::array()},
                {"stockTransferItemsReceived", Json::array()}};
    }

    void scriptBackend()
    {
        apiServer.on(
            "GET", "/product/batch/product-availability-by-conditions/p1",
            result(Json::array({availability("Used", 3), availability("like new", 0), availability("New", 2, 1)})));
        Json entry = {{"batchId", 12},       {"productBatch", batchJson()}, {"itemInStock", 3},
                      {"itemsInReserve", 1}, {"itemsInBuyBack", 0},         {"lostTotal", 1}};
        apiServer.on("GET", "/product/batch/product-batch-by-condition/Used/p1", result(Json::array({entry})));
        apiServer.on("GET", "/product/batch/product-batch-by-condition/New/p1", result(nullptr, 500));
        apiServer.on("GET", "/product/batch/product-batch-by-condition/like%20new/p1", result(Json::array()));
        apiServer.on(
            "GET", "/product/batch/s1/filter/product/p1",
            result({{"productBatches", Json::array({batchJson(), batchJson({{"_id", "b13"}, {"batchId", 13}})})}}));
        apiServer.on("GET", "/product/batch/by_batchId/12", result(batchJson()));
        apiServer.on("GET", "/product/batch/history/b12", result(historyJson()));
        apiServer.on("GET", "/products/sales-history/p1", result(salesHistory()));
        apiServer.on("GET", "/product/batch/sales-history/b12", result(salesHistory()));
        apiServer.on("GET", "/products/average-days-to-sell/p1",
                     result({{"averageNoOfDaysNeedForSales", 12.9}, {"oldestBatchInStock", batchJson()}}));
        apiServer.on("GET", "/product/batch/average-days-to-sell/b12", result(nullptr));
        apiServer.on("GET", "/sales/in_reserve/by_product/s1", result({{"sales", Json::array()}}));
        apiServer.on("GET", "/product/batch/lost/stock/s1", result({{"productBatches", Json::array()}}));
    }

    static Json salesHistory()
    {
        Json period = {
            {"quantitySold", 2}, {"quantityBought", 3}, {"averageBuyingPrice", 100}, {"averageSellingPrice", 150}};
        return {{"productBatchSalesAndPurchaseInfoFromLastSevenDays", period},
                {"productBatchSalesAndPurchaseInfoFromThirtyDays", period},
                {"productBatchSalesAndPurchaseInfoFromSixtyDays", period},
                {"productBatchSalesAndPurchaseInfoFromNinetyDays", period},
                {"productBatchSalesAndPurchaseInfoFromAllTime", period}};
    }

    BatchSelectorAlertDialogForPrintBarcode *open(const QString &search = QString(),
                                                  std::optional<TerminalModel> terminal = std::nullopt)
    {
        window->resize(1400, 900);
        auto *viewer = new BatchSelectorAlertDialogForPrintBarcode(
            context, phone({{"categories", Json::array({"cat-1"})}}), store, std::move(terminal), search, staff);
        return showPage(viewer);
    }

    // Waits until the details pane shows batch 12's figures.
    static void waitForDetails(BatchSelectorAlertDialogForPrintBarcode *viewer)
    {
        ASSERT_TRUE(waitUntil([&] {
            return viewer->details() && viewer->details()->findChild<QWidget *>("batchTimeline");
        })) << (viewer->details() ? shownText(viewer->details(), "timelineFailure").toStdString() : "no details");
    }

    QStringList pathsOf(const QString &prefix) const
    {
        QStringList paths;
        for (const RecordedRequest &request : apiServer.requests()) {
            if (request.path.startsWith(prefix))
                paths << request.path.mid(prefix.size());
        }
        return paths;
    }
};

TEST_F(BatchViewerTest, ConditionsLoadOneAfterAnotherInCharacterOrder)
{
    scriptBackend();
    auto *viewer = open();
    ASSERT_TRUE(waitUntil([&] { return viewer->conditionsLoaded(); }));
    EXPECT_EQ(pathsOf("/product/batch/product-batch-by-condition/"),
              (QStringList{"New/p1", "Used/p1", "like%20new/p1"}));
    EXPECT_EQ(viewer->tabs()->count(), 5);
    QWidget *inStock = viewer->tabs()->widget(0);
    QStringList messages;
    for (QLabel *label : inStock->findChildren<QLabel *>("conditionMessage"))
        messages << label->text();
    // New failed and like new has no batches; Used has its group.
    EXPECT_EQ(messages, (QStringList{"No batches found for the given condition !",
                                     "No batches found for the given condition !"}));
    EXPECT_EQ(inStock->findChildren<QWidget *>("conditionGroup").size(), 1);
    EXPECT_EQ(pathsOf("/sales/in_reserve/by_product/").size(), 1);
    EXPECT_EQ(pathsOf("/product/batch/lost/stock/").size(), 1);
}

TEST_F(BatchViewerTest, AConditionNameTravelsAsOneEncodedSegment)
{
    apiServer.on("GET", "/product/batch/product-availability-by-conditions/p1",
                 result(Json::array({availability("Like New/Used", 1)})));
    auto *viewer = open(QString(), TerminalModel());
    ASSERT_TRUE(waitUntil([&] { return viewer->conditionsLoaded(); }));
    EXPECT_EQ(pathsOf("/product/batch/product-batch-by-condition/"), QStringList{"Like%20New%2FUsed/p1"});
    // A terminal has three tabs and never asks for sold lines or lost batches.
    EXPECT_EQ(viewer->tabs()->count(), 3);
    EXPECT_TRUE(pathsOf("/sales/in_reserve/").isEmpty());
    EXPECT_TRUE(pathsOf("/product/batch/lost/stock/").isEmpty());
}

TEST_F(BatchViewerTest, AFailedAvailabilityReplyIsSaidInTheTabs)
{
    apiServer.on("GET", "/product/batch/product-availability-by-conditions/p1",
                 ScriptedReply::json(422, R"({"result":"Stock service down"})"));
    auto *viewer = open();
    ASSERT_TRUE(waitUntil([&] {
        auto *message = viewer->tabs()->widget(0)->findChild<QLabel *>("listMessage");
        return message && message->text() == "Stock service down";
    }));
    EXPECT_FALSE(viewer->conditionsLoaded());
}

TEST_F(BatchViewerTest, OpenedOnASkuItChoosesTheFirstResultAndShowsItsLabels)
{
    scriptBackend();
    auto *viewer = open(QStringLiteral("HS12"));
    waitForDetails(viewer);
    EXPECT_EQ(viewer->selection().selectedBatch->batchId, 12);
    EXPECT_EQ(viewer->selection().selectedRowIndex, 0);
    EXPECT_TRUE(viewer->editVariantButton()->isVisible());
    QWidget *details = viewer->details();
    EXPECT_EQ(shownText(details, "batchTitle"), "Phone X (Used)");
    EXPECT_EQ(shownText(details, "availableForSale"), "Available for Sale : 3");
    // Five serial rows in administration, the lost one with "Mark as Found", the third one's SKU HS12SN2.
    EXPECT_NE(details->findChild<QWidget *>("labelRow:2"), nullptr);
    EXPECT_NE(details->findChild<QPushButton *>("markAsFound:0"), nullptr);
    EXPECT_NE(details->findChild<QPushButton *>("printLabel:4"), nullptr);
    bool thirdSku = false;
    for (QLabel *label : details->findChild<QWidget *>("labelRow:2")->findChildren<QLabel *>())
        thirdSku |= label->text().contains("*HS12SN2* ");
    EXPECT_TRUE(thirdSku);
    // The condition's insights: 12.9 days, the oldest batch 31 days old in red.
    ASSERT_TRUE(waitUntil([&] { return shownText(details, "averageDaysChip") == "12 Days"; }));
    ASSERT_TRUE(waitUntil([&] { return shownText(details, "stockAgeChip") == "31 Days Old"; }));
    EXPECT_TRUE(details->findChild<QLabel *>("stockAgeChip")->styleSheet().contains("#d32f2f"));
    // The batch's own insights: nothing sold so far.
    details->findChild<QPushButton *>("batchInsights")->click();
    details = viewer->details();
    ASSERT_TRUE(waitUntil([&] { return shownText(details, "averageDaysChip") == "No Sales So Far"; }));
    saveScreenshot(window.get(), "batch_viewer_admin_serial");

    // Emptying the search brings the tabs back and keeps the batch.
    viewer->searchField()->clear();
    EXPECT_EQ(viewer->selection().selectedBatch->batchId, 12);
}

TEST_F(BatchViewerTest, ABuybackLineShowsItsOwnFiguresAndLabels)
{
    scriptBackend();
    Json line = loadModelJson("purchase.json");
    line.update(Json{{"batchId", "12"},
                     {"buyBackQuantitySold", 3},
                     {"buyBackQuantityReturned", 1},
                     {"buyBackSerialNumberSold", Json::array({"SB", "SC", "SD"})},
                     {"buyBackSerialNumberRemaining", Json::array({"SC"})},
                     {"buyBackSerialNumberCancelled", Json::array({"SD"})}});
    Json entry = {{"batchId", 12},       {"productBatch", batchJson()}, {"purchaseModel", line}, {"itemInStock", 0},
                  {"itemsInReserve", 0}, {"itemsInBuyBack", 1},         {"lostTotal", 0}};
    apiServer.on("GET", "/product/batch/product-availability-by-conditions/p1",
                 result(Json::array({availability("Used", 0, 0, 1)})));
    apiServer.on("GET", "/product/batch/product-batch-by-condition/Used/p1", result(Json::array({entry})));
    auto *viewer = open();
    ASSERT_TRUE(waitUntil([&] { return viewer->conditionsLoaded(); }));
    viewer->tabs()->setCurrentIndex(2);
    auto *group = viewer->tabs()->widget(2)->findChild<CustomeExpansionTile *>("conditionGroup");
    ASSERT_NE(group, nullptr);
    group->toggle();
    QPushButton *row = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (row = viewer->tabs()->widget(2)->findChild<QPushButton *>("conditionRow:0")); }));
    row->click();
    ASSERT_TRUE(waitUntil([&] { return viewer->details() && viewer->details()->objectName() == "purchaseDetails"; }));
    QWidget *details = viewer->details();
    EXPECT_TRUE(viewer->selection().selectedBuyBackLine.has_value());
    EXPECT_EQ(viewer->selection().editBatchId(), "12");
    QStringList texts;
    for (QLabel *label : details->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Quantity Purchased (BuyBack): 3"));
    EXPECT_TRUE(texts.contains("Quantity Sold (SaleBack): 1"));
    EXPECT_TRUE(texts.contains("Quantity Cancelled (BuyBack): 1"));
    EXPECT_NE(details->findChild<QWidget *>("labelRow:2"), nullptr);
    saveScreenshot(window.get(), "batch_viewer_buyback_line");
}

TEST_F(BatchViewerTest, ATerminalLeavesTheLostSerialOut)
{
    scriptBackend();
    auto *viewer = open(QStringLiteral("HS12"), TerminalModel());
    waitForDetails(viewer);
    EXPECT_EQ(viewer->details()->findChild<QWidget *>("labelRow:0"), nullptr);
    EXPECT_NE(viewer->details()->findChild<QWidget *>("labelRow:1"), nullptr);
    EXPECT_EQ(viewer->details()->findChild<QPushButton *>("markAsFound:0"), nullptr);
}

TEST_F(BatchViewerTest, PrintingNeedsTheLinkedTerminal)
{
    scriptBackend();
    auto *viewer = open(QStringLiteral("HS12"));
    waitForDetails(viewer);
    LoopbackPrinter printer;
    viewer->details()->findChild<QPushButton *>("printLabel:1")->click();
    ASSERT_TRUE(waitUntil([&] { return !toasts.messages().isEmpty(); }));
    EXPECT_EQ(toasts.messages().last(), "Please login to terminal to reprint product varient SKU !");
    EXPECT_FALSE(printer.waitForConnections(1, std::chrono::milliseconds(300)));
}

TEST_F(BatchViewerTest, ALabelReachesTheLoopbackPrinter)
{
    LoopbackPrinter printer;
    writeBoundTerminal({{"labelPrinterType", "network"},
                        {"labelThermalPrinterPort", printer.port()},
                        {"labelSize", "60x30mm"},
                        {"labelPrinterDeviceCommand", "zpl"}});
    startBoundSession();
    context.session = session.get();
    scriptBackend();
    auto *viewer = open(QStringLiteral("HS12"));
    waitForDetails(viewer);
    toasts.clear();
    viewer->details()->findChild<QPushButton *>("printLabel:2")->click();
    ASSERT_TRUE(printer.waitForConnections(1));
    EXPECT_TRUE(printer.connections().at(0).contains("HS12SN2")) << printer.connections().at(0).left(300).toStdString();
    EXPECT_TRUE(toasts.messages().isEmpty()) << toasts.messages().join("|").toStdString();
}

TEST_F(BatchViewerTest, ANoteIsPostedOncePerPressAndRedrawsTheTimeline)
{
    scriptBackend();
    ScriptedReply slow = result({{"ok", true}});
    slow.delay = std::chrono::milliseconds(300);
    apiServer.on("POST", "/product/batch/notes/b12", slow);
    auto *viewer = open(QStringLiteral("HS12"));
    waitForDetails(viewer);
    auto *timeline = viewer->details()->findChild<TimelineHistoryWidget *>("batchTimeline");
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(timeline->entryCount(), 2);
    timeline->addNoteButton()->click();
    EXPECT_EQ(toasts.messages().last(), "Please provide some input.");
    typeInto(timeline->noteField(), "  ");
    timeline->addNoteButton()->click();
    EXPECT_EQ(timeline->addNoteButton()->text(), "Adding...");
    timeline->addNoteButton()->click();
    const int historyFetches = int(pathsOf("/product/batch/history/").size());
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains("Note Added Successfully"); }));
    const QList<RecordedRequest> posts = requestsTo("POST", "/product/batch/notes/b12");
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(bodyOf(posts.first()).dump(), R"({"notes":"  ","image":null,"serialNumbersAffected":[],"staff":"st1"})");
    // The saved note fetches the history again, and the note field starts empty.
    ASSERT_TRUE(waitUntil([&] { return pathsOf("/product/batch/history/").size() > historyFetches; }));
    waitForDetails(viewer);
    ASSERT_TRUE(waitUntil([&] {
        auto *fresh = viewer->details()->findChild<TimelineHistoryWidget *>("batchTimeline");
        return fresh && fresh != timeline && fresh->noteField()->text().isEmpty();
    }));
}

TEST_F(BatchViewerTest, EditVariantFetchesTheBatchAndSendsItsStoredKeys)
{
    scriptBackend();
    apiServer.on("PUT", "/product/batch/b12", result(batchJson({{"price", 175}})));
    auto *viewer = open(QStringLiteral("HS12"));
    waitForDetails(viewer);
    const int fetches = int(pathsOf("/product/batch/by_batchId/").size());
    viewer->editVariantButton()->click();
    EditProductBatchScreen *screen = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (screen = window->findChild<EditProductBatchScreen *>()) != nullptr; }));
    saveScreenshot(window.get(), "batch_edit");
    typeInto(screen->findChild<QLineEdit *>("salePriceField"), "175");
    screen->updateButton()->click();
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains("Product Batch Updated Successfully"); }))
        << toasts.messages().join("|").toStdString();
    const QList<RecordedRequest> puts = requestsTo("PUT", "/product/batch/b12");
    ASSERT_EQ(puts.size(), 1);
    const Json body = bodyOf(puts.first());
    EXPECT_EQ(body["price"], 175.0);
    EXPECT_EQ(body["lostStock"], 1);
    EXPECT_EQ(body["serialNumberLost"], Json::array({"SA"}));
    EXPECT_EQ(body["serialNumberIndexes"].size(), 5u);
    EXPECT_EQ(body["staff"], "st1");
    EXPECT_EQ(body["condition"], "Used");
    // Back on the viewer, the pane fetches the batch again.
    ASSERT_TRUE(waitUntil([&] { return pathsOf("/product/batch/by_batchId/").size() > fetches + 1; }));
}

TEST_F(BatchViewerTest, TheEditPageRefusesWhatItCannotSend)
{
    ProductModel product = phone();
    ProductBatchModel batch = ProductBatchModel::fromJson(batchJson());
    auto *screen = showPage(new EditProductBatchScreen(context, store, product, batch, staff));
    // The phone has no categories.
    screen->updateButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !toasts.messages().isEmpty(); }));
    EXPECT_EQ(toasts.messages().last(), "Please select a category !");
    EXPECT_TRUE(requestsTo("PUT", "/product/batch/b12").isEmpty());
    EXPECT_NE(screen->findChild<QLineEdit *>("vatField"), nullptr);
    EXPECT_EQ(screen->findChild<QLineEdit *>("gstField"), nullptr);
}

} // namespace
} // namespace pos::test
