// The batch viewer against the loopback backend: its start-up by condition, the tabs of each mode, the search that
// opens on a SKU, the details pane with its label rows and insights, label printing on the loopback printer, the
// note of the timeline, "Edit Variant" and the batch edit page.

#include "widget/batch_selector_alert_dialog_for_print_barcode/batch_selector_alert_dialog_for_print_barcode.h"
#include "widget/batch_selector_alert_dialog_for_print_barcode/edit_product_batch_screen.h"
#include "widget/controls/page_top_bar.h"
#include "widget/timeline_history/timeline_history_widget.h"

#include "batch_dialog_fixture.h"
#include "provider/authentication.h"
#include "screen/product_batch/alert_dialog/mark_as_found_for_sn_disabled_product_alert_dialog.h"
#include "screen/product_batch/alert_dialog/serial_number_lost_selector_mark_as_found_alert_dialog.h"
#include "screen/product_batch/product_batch_routes.h"
#include "screen/transaction_logs/transaction_logs_home_screen.h"
#include "screen/transaction_logs/transaction_logs_routes.h"
#include "support/loopback_printer.h"
#include "support/screenshot.h"
#include "support/test_pages.h"
#include "util/api/api_core.h"
#include "widget/drawer/custome_expansion_tile.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

namespace pos::test {
namespace {

// Shared set-up for the viewer's tests. A test calls scriptBackend first, then replaces single
// answers by scripting the same path again, and only then calls open, because the viewer sends its
// first requests on its own. Answers changed later apply to the next fetch. The helpers look
// widgets up by object name, so renaming one in the viewer breaks them.
class BatchViewerTest : public BatchDialogTest
{
protected:
    // One condition's entry in the availability reply. The remaining and available totals get the
    // same figure, and lost, transferred and sold stay at 0, so a test varies just the stock,
    // reserve and buyback counts.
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
        // The batch has two identities: "b12" is its document id, used in the history, notes and
        // update paths, and 12 is its number, used in the by_batchId path.
        Json batch = createdBatch("b12");
        // The counts must agree with the serial lists. Of SA to SE, dropping the sold SE leaves
        // four remaining, and dropping the lost SA leaves three available, matching availableStock
        // 3. The LL suffix matters, since 31 days in milliseconds is about 2.68 billion, more than
        // a 32-bit int holds.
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
        // Replaces whole top-level fields: a changed list takes the place of the old one and is
        // not merged into it. The default argument is null, not an object, and changes nothing.
        if (changes.is_object())
            batch.update(changes);
        return batch;
    }

    // One sale and one note, so the batch's timeline has two entries; the note tests count on that
    // number.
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

    // Answers for a viewer on product "p1" in store "s1". The three conditions take different
    // courses: Used has a batch, New fails with a 500 and "like new" has no batches. They are
    // listed out of order so that the loading order can be tested.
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
        // The search finds batches 12 and 13. The first is the one the viewer selects, and its
        // details then come from the by_batchId answer below, which tests replace to change what
        // the pane shows.
        apiServer.on(
            "GET", "/product/batch/s1/filter/product/p1",
            result({{"productBatches", Json::array({batchJson(), batchJson({{"_id", "b13"}, {"batchId", 13}})})}}));
        apiServer.on("GET", "/product/batch/by_batchId/12", result(batchJson()));
        apiServer.on("GET", "/product/batch/history/b12", result(historyJson()));
        apiServer.on("GET", "/products/sales-history/p1", result(salesHistory()));
        apiServer.on("GET", "/product/batch/sales-history/b12", result(salesHistory()));
        // The product has sales figures and the batch has none, so the two insights can be told
        // apart in the pane: days for the one, no sales for the other.
        apiServer.on("GET", "/products/average-days-to-sell/p1",
                     result({{"averageNoOfDaysNeedForSales", 12.9}, {"oldestBatchInStock", batchJson()}}));
        apiServer.on("GET", "/product/batch/average-days-to-sell/b12", result(nullptr));
        apiServer.on("GET", "/sales/in_reserve/by_product/s1", result({{"sales", Json::array()}}));
        apiServer.on("GET", "/product/batch/lost/stock/s1", result({{"productBatches", Json::array()}}));
    }

    static Json salesHistory()
    {
        // All five periods share these figures, so a test cannot tell from the numbers which
        // period is shown.
        Json period = {
            {"quantitySold", 2}, {"quantityBought", 3}, {"averageBuyingPrice", 100}, {"averageSellingPrice", 150}};
        return {{"productBatchSalesAndPurchaseInfoFromLastSevenDays", period},
                {"productBatchSalesAndPurchaseInfoFromThirtyDays", period},
                {"productBatchSalesAndPurchaseInfoFromSixtyDays", period},
                {"productBatchSalesAndPurchaseInfoFromNinetyDays", period},
                {"productBatchSalesAndPurchaseInfoFromAllTime", period}};
    }

    // Opens the viewer as a page in the test window. Without a terminal it runs in administration
    // mode with five tabs; with one it has three. A search text makes it start on the search
    // results instead of the tabs.
    BatchSelectorAlertDialogForPrintBarcode *open(const QString &search = QString(),
                                                  std::optional<TerminalModel> terminal = std::nullopt,
                                                  const Json &productChanges = Json())
    {
        window->resize(1400, 900);
        // The phone has no categories by itself, and the edit page refuses to save a product
        // without one, so a category is added here. The caller's changes are merged last and can
        // override it.
        Json changes = {{"categories", Json::array({"cat-1"})}};
        if (productChanges.is_object())
            changes.update(productChanges);
        auto *viewer = new BatchSelectorAlertDialogForPrintBarcode(context, phone(changes), store, std::move(terminal),
                                                                   search, staff);
        return showPage(viewer);
    }

    // The pane's own dividers.
    static int dividers(QWidget *pane)
    {
        int count = 0;
        // Only direct children count, so lines inside nested rows are left out. QLabel is a QFrame
        // too, hence the check of the frame shape.
        for (QFrame *frame : pane->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly))
            count += frame->frameShape() == QFrame::HLine ? 1 : 0;
        return count;
    }

    // Recognises the selected row by the exact text of its background colour, so writing that
    // colour differently in the viewer makes this false for every row.
    static bool highlighted(QPushButton *row) { return row->styleSheet().contains("rgba(128,128,128,0.2)"); }

    // Waits until the details pane shows batch 12's figures.
    static void waitForDetails(BatchSelectorAlertDialogForPrintBarcode *viewer)
    {
        // The timeline is built only once the history has arrived, so its presence means that both
        // the batch and its history are shown. On a timeout the pane's own failure text goes into
        // the test's message.
        ASSERT_TRUE(waitUntil([&] {
            return viewer->details() && viewer->details()->findChild<QWidget *>("batchTimeline");
        })) << (viewer->details() ? shownText(viewer->details(), "timelineFailure").toStdString() : "no details");
    }

    // The whole-batch timeline the pane shows now; null while it waits for the history.
    static TimelineHistoryWidget *panel(BatchSelectorAlertDialogForPrintBarcode *viewer)
    {
        // Looked up afresh on each call, because selecting a batch, saving a note or switching the
        // insights can replace the pane and leave an older pointer dangling.
        return viewer->details() ? viewer->details()->findChild<TimelineHistoryWidget *>("batchTimeline") : nullptr;
    }

    QStringList pathsOf(const QString &prefix) const
    {
        // Gives what follows the prefix, in the order the requests arrived and still
        // percent-encoded. Tests use it to check order and encoding, or just the number of
        // fetches.
        QStringList paths;
        for (const RecordedRequest &request : apiServer.requests()) {
            if (request.path.startsWith(prefix))
                paths << request.path.mid(prefix.size());
        }
        return paths;
    }
};

// Character order puts capitals before small letters, so the expected sequence is New, Used, like
// new, although the backend lists Used first and New last. The failure of New must not stop the
// two conditions after it.
TEST_F(BatchViewerTest, ConditionsLoadOneAfterAnotherInCharacterOrder)
{
    scriptBackend();
    auto *viewer = open();
    ASSERT_TRUE(waitUntil([&] { return viewer->conditionsLoaded(); }));
    EXPECT_EQ(pathsOf("/product/batch/product-batch-by-condition/"),
              (QStringList{"New/p1", "Used/p1", "like%20new/p1"}));
    // Administration mode: the tabs used here are in stock at 0, buyback at 2, sold lines at 3 and
    // lost batches at 4.
    EXPECT_EQ(viewer->tabs()->count(), 5);
    QWidget *inStock = viewer->tabs()->widget(0);
    QStringList messages;
    for (QLabel *label : inStock->findChildren<QLabel *>("conditionMessage"))
        messages << label->text();
    // New failed and like new has no batches; Used has its group.
    EXPECT_EQ(messages, (QStringList{"No batches found for the given condition !",
                                     "No batches found for the given condition !"}));
    EXPECT_EQ(inStock->findChildren<QWidget *>("conditionGroup").size(), 1);
    // The reserve and lost-stock lists are asked for beside the conditions, so they may still be on their way.
    EXPECT_TRUE(waitUntil([&] { return pathsOf("/sales/in_reserve/by_product/").size() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return pathsOf("/product/batch/lost/stock/").size() == 1; }));
    // Neither sold lines nor lost batches.
    ASSERT_TRUE(waitUntil([&] { return shownText(viewer->tabs()->widget(3), "listMessage") != "<none>"; }));
    EXPECT_EQ(shownText(viewer->tabs()->widget(3), "listMessage"), "No sold varients found for Phone X");
    ASSERT_TRUE(waitUntil([&] { return shownText(viewer->tabs()->widget(4), "listMessage") != "<none>"; }));
    EXPECT_EQ(shownText(viewer->tabs()->widget(4), "listMessage"), "No batches in lost found");
}

// The name holds both a space and a slash. They must arrive as %20 and %2F; a bare slash would
// split the name into two path segments and ask for another condition.
TEST_F(BatchViewerTest, AConditionNameTravelsAsOneEncodedSegment)
{
    // Only the availability is answered here. The request for the condition itself has no scripted
    // reply, as just its path matters, and conditionsLoaded must turn true all the same.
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

// The backend puts its reason in "result", and that text must appear in the tab as it stands.
// conditionsLoaded stays false, because without the availability list there was no condition to
// load.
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
    // The factory for the serial number dialog is registered before the viewer opens, since the
    // click on "Mark as Found" further down asks for that page.
    providePageForTest(context, pages::markAsFoundSerialsDialog, markAsFoundSerialsDialogFactory());
    auto *viewer = open(QStringLiteral("HS12"));
    // Nothing is clicked before this: the search text given to open must by itself run the search,
    // pick the first result and fetch its details.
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
    // The lost serial's "Mark as Found" opens the choice of the batch's lost serial numbers.
    details->findChild<QPushButton *>("markAsFound:0")->click();
    auto *serials = dynamic_cast<SerialNumberLostSelectorMarkAsFoundAlertDialog *>(viewer->markAsFoundDialog());
    ASSERT_NE(serials, nullptr);
    EXPECT_TRUE(serials->isVisible());
    serials->reject();
    // Rows are numbered from 0, so labelRow:2 is the third serial number. The SKU is looked for in
    // all the row's labels, with its surrounding asterisks and the space after them.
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
    // The insights switch draws the pane anew, so the pointer is read again; the old one must not
    // be used from here on. The batch's insights are scripted as null, which the chip shows as no
    // sales.
    details = viewer->details();
    ASSERT_TRUE(waitUntil([&] { return shownText(details, "averageDaysChip") == "No Sales So Far"; }));
    saveScreenshot(window.get(), "batch_viewer_admin_serial");

    // Emptying the search brings the tabs back and keeps the batch.
    viewer->searchField()->clear();
    EXPECT_EQ(viewer->selection().selectedBatch->batchId, 12);
}

// A buyback line replaces the batch's figures with its own. Its three serial numbers are SB, SC
// and SD: SC is still remaining and SD was cancelled, which leaves one sold back. The labels
// checked at the end show 3, 1 and 1 accordingly.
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
    // The entry carries a purchaseModel beside its batch, with nothing in stock and one item in
    // buyback. That is what makes its row open the purchase details instead of the batch pane.
    Json entry = {{"batchId", 12},       {"productBatch", batchJson()}, {"purchaseModel", line}, {"itemInStock", 0},
                  {"itemsInReserve", 0}, {"itemsInBuyBack", 1},         {"lostTotal", 0}};
    // Replaces the answers of scriptBackend, so Used is the only condition and has stock in
    // buyback alone.
    apiServer.on("GET", "/product/batch/product-availability-by-conditions/p1",
                 result(Json::array({availability("Used", 0, 0, 1)})));
    apiServer.on("GET", "/product/batch/product-batch-by-condition/Used/p1", result(Json::array({entry})));
    auto *viewer = open();
    ASSERT_TRUE(waitUntil([&] { return viewer->conditionsLoaded(); }));
    viewer->tabs()->setCurrentIndex(2);
    auto *group = viewer->tabs()->widget(2)->findChild<CustomeExpansionTile *>("conditionGroup");
    ASSERT_NE(group, nullptr);
    // The group starts closed, and its rows are looked for only after it is opened, which is why
    // the row is then waited for.
    group->toggle();
    QPushButton *row = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (row = viewer->tabs()->widget(2)->findChild<QPushButton *>("conditionRow:0")); }));
    row->click();
    // The pane's object name tells the two kinds of details apart, so this wait ends only when the
    // purchase details are up.
    ASSERT_TRUE(waitUntil([&] { return viewer->details() && viewer->details()->objectName() == "purchaseDetails"; }));
    QWidget *details = viewer->details();
    EXPECT_TRUE(viewer->selection().selectedBuyBackLine.has_value());
    // The line gives its batch number as text, and editBatchId returns it in that form.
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

TEST_F(BatchViewerTest, SoldAndLostLinesChooseTheirBatch)
{
    scriptBackend();
    Json sale = loadModelJson("sale.json");
    // A sold line knows its batch only by this number, so choosing it has to fetch the batch,
    // unlike a lost row, whose reply already holds the whole batch.
    sale["batchId"] = 12;
    apiServer.on("GET", "/sales/in_reserve/by_product/s1", result({{"sales", Json::array({sale})}}));
    apiServer.on("GET", "/product/batch/lost/stock/s1", result({{"productBatches", Json::array({batchJson()})}}));
    providePageForTest(context, pages::transactionLogsScreen, transactionLogsScreenFactory(context));
    auto *viewer = open();
    QWidget *sold = viewer->tabs()->widget(3);
    QWidget *lost = viewer->tabs()->widget(4);
    QPushButton *lostRow = nullptr;
    // Both lists load independently of the conditions and of each other, so each row is waited for
    // by itself.
    ASSERT_TRUE(waitUntil([&] { return (lostRow = lost->findChild<QPushButton *>("lostRow:0")) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return sold->findChild<QPushButton *>("soldRow:0") != nullptr; }));
    viewer->tabs()->setCurrentIndex(4);

    // A lost batch is chosen with its row highlighted; the note typed before it is dropped. The list is made anew
    // at once: the old rows wait for deletion, unseen and under no row's name.
    lostRow->click();
    EXPECT_EQ(lost->findChildren<QPushButton *>("lostRow:0").size(), 1);
    EXPECT_FALSE(lostRow->isVisible());
    waitForDetails(viewer);
    EXPECT_EQ(viewer->selection().selectedRowIndex, 0);
    EXPECT_TRUE(highlighted(lost->findChild<QPushButton *>("lostRow:0")));
    // Typed but not sent. Choosing the row again must bring up a timeline with an empty note
    // field, so a draft does not survive a new selection.
    typeInto(panel(viewer)->noteField(), "Boxed");
    lost->findChild<QPushButton *>("lostRow:0")->click();
    ASSERT_TRUE(waitUntil([&] { return panel(viewer) && panel(viewer)->noteField()->text().isEmpty(); }));

    // A sold line fetches its batch by its number and leaves no row highlighted.
    viewer->tabs()->setCurrentIndex(3);
    // Counted before the click, so that only a fetch caused by the sold line can satisfy the wait
    // that follows.
    const int fetches = int(pathsOf("/product/batch/by_batchId/12").size());
    sold->findChild<QPushButton *>("soldRow:0")->click();
    ASSERT_TRUE(waitUntil([&] { return pathsOf("/product/batch/by_batchId/12").size() >= fetches + 1; }));
    // -1 stands for no chosen row. The batch is the same number 12 as before, so the index is what
    // shows that the selection has changed.
    ASSERT_TRUE(waitUntil([&] { return viewer->selection().selectedRowIndex == -1; }));
    EXPECT_EQ(viewer->selection().selectedBatch->batchId, 12);
    EXPECT_FALSE(highlighted(lost->findChild<QPushButton *>("lostRow:0")));

    // A refused batch is toasted and the selection stays.
    apiServer.on("GET", "/product/batch/by_batchId/12", ScriptedReply::json(404, R"({"result":"No batch"})"));
    // The same line is clicked again with the fetch now answered by a 404. The toast marks the end
    // of the failed attempt, and only after it is the old selection checked.
    sold->findChild<QPushButton *>("soldRow:0")->click();
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains("No batch"); }));
    EXPECT_EQ(viewer->selection().selectedBatch->batchId, 12);

    // "View All Sales" pushes the store's item-level transaction logs under a titled bar whose arrow goes back.
    QWidget *under = topScreen();
    sold->findChild<QPushButton *>("viewAllSales")->click();
    ASSERT_TRUE(waitUntil([&] { return topScreen() != under; }));
    // The screen above the viewer is found by comparing with the one that was on top before the
    // click; the same pointer later proves that the arrow returns to it.
    QWidget *pushed = topScreen();
    EXPECT_NE(pushed->findChild<TransactionLogsHomeScreen *>(), nullptr) << pushed->objectName().toStdString();
    auto *bar = pushed->findChild<PageTopBar *>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("Transaction Logs"));
    bar->leadingButton()->click();
    ASSERT_TRUE(waitUntil([&] { return topScreen() == under; }));
}

// Without serial numbers the lost units are a plain quantity, so the pane has one "markAsFound"
// button instead of one per serial row. The second half gives the batch no lost units, and the
// button must go.
TEST_F(BatchViewerTest, AProductWithoutSerialsMarksItsLostQuantityAsFound)
{
    scriptBackend();
    apiServer.on("GET", "/product/batch/by_batchId/12",
                 result(batchJson({{"serialNumberIndexes", Json::array()}, {"lostStock", 2}, {"lostTotal", 2}})));
    providePageForTest(context, pages::markAsFoundQuantityDialog, markAsFoundQuantityDialogFactory());
    auto *viewer = open(QStringLiteral("HS12"), std::nullopt, {{"enableSerialNumber", false}});
    waitForDetails(viewer);
    auto *button = viewer->details()->findChild<QPushButton *>("markAsFound");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->icon().isNull());
    QStringList texts;
    for (QLabel *label : viewer->details()->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Lost Stock : 2"));
    // One batch row to print, between two dividers.
    EXPECT_NE(viewer->details()->findChild<QPushButton *>("printLabel:0"), nullptr);
    // One more than in the test of a serial batch without serials, whose hint has no divider
    // before it.
    EXPECT_EQ(dividers(viewer->details()), 5);
    // It opens the quantity dialog for the fetched batch, modal over the viewer.
    button->click();
    auto *dialog = dynamic_cast<MarkAsFoundForSNDisabledProductAlertDialog *>(viewer->markAsFoundDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    dialog->reject();

    // Choosing the same search row again fetches the batch afresh and so picks up this new answer;
    // the pane does not reuse the batch it already holds.
    apiServer.on("GET", "/product/batch/by_batchId/12",
                 result(batchJson({{"serialNumberIndexes", Json::array()}, {"lostStock", 0}, {"lostTotal", 0}})));
    viewer->findChild<QPushButton *>("searchRow:0")->click();
    // The pane is looked up again on each poll, because the selection replaces it while this
    // waits.
    ASSERT_TRUE(waitUntil([&] {
        QStringList now;
        for (QLabel *label : viewer->details()->findChildren<QLabel *>())
            now << label->text();
        return now.contains("Lost Stock : 0");
    }));
    EXPECT_EQ(viewer->details()->findChild<QPushButton *>("markAsFound"), nullptr);
}

// The product is still tracked by serial number and only this batch lacks them. The pane then
// shows a hint in place of label rows.
TEST_F(BatchViewerTest, ASerialBatchWithoutSerialsShowsTheHintWithoutALeadingDivider)
{
    scriptBackend();
    apiServer.on("GET", "/product/batch/by_batchId/12", result(batchJson({{"serialNumberIndexes", Json::array()}})));
    auto *viewer = open(QStringLiteral("HS12"));
    waitForDetails(viewer);
    EXPECT_NE(shownText(viewer->details(), "labelHint"), "<none>");
    EXPECT_EQ(dividers(viewer->details()), 4);
}

// The lost serial number SA has index 0. Its row is missing on a terminal, but the others keep
// their numbers, so SB is still labelRow:1 and the row index always points into the full list.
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
    // The printer only listens. It is there to show that no connection is made: the refusal must
    // come before the viewer contacts a printer.
    LoopbackPrinter printer;
    viewer->details()->findChild<QPushButton *>("printLabel:1")->click();
    ASSERT_TRUE(waitUntil([&] { return !toasts.messages().isEmpty(); }));
    EXPECT_EQ(toasts.messages().last(), "Please login to terminal to reprint product varient SKU !");
    EXPECT_FALSE(printer.waitForConnections(1, std::chrono::milliseconds(300)));
}

TEST_F(BatchViewerTest, ALabelReachesTheLoopbackPrinter)
{
    // The order matters. The printer comes first because its port goes into the stored terminal,
    // the session is started from that terminal, and the context must hold the session before the
    // viewer opens.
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
    // Messages from the set-up are dropped, so the check for no toasts at the end speaks of the
    // printing alone.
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
    // The delay keeps the post under way long enough for the second press below to fall within it.
    slow.delay = std::chrono::milliseconds(300);
    apiServer.on("POST", "/product/batch/notes/b12", slow);
    auto *viewer = open(QStringLiteral("HS12"));
    waitForDetails(viewer);
    auto *timeline = viewer->details()->findChild<TimelineHistoryWidget *>("batchTimeline");
    ASSERT_NE(timeline, nullptr);
    const QPointer<TimelineHistoryWidget> oldTimeline = timeline;
    // The sale and the note of the scripted history.
    EXPECT_EQ(timeline->entryCount(), 2);
    timeline->addNoteButton()->click();
    EXPECT_EQ(toasts.messages().last(), "Please provide some input.");
    // Two spaces count as input: only a field that is really empty is refused, and the text is
    // sent untrimmed, as the expected body shows.
    typeInto(timeline->noteField(), "  ");
    timeline->addNoteButton()->click();
    EXPECT_EQ(timeline->addNoteButton()->text(), "Adding...");
    // Pressed while the first post is still waiting. It must send nothing, which the count of
    // exactly one post confirms.
    timeline->addNoteButton()->click();
    // Taken while the reply is still delayed, so the fetch that follows the saved note is sure to
    // raise it.
    const int historyFetches = int(pathsOf("/product/batch/history/").size());
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains("Note Added Successfully"); }));
    const QList<RecordedRequest> posts = requestsTo("POST", "/product/batch/notes/b12");
    ASSERT_EQ(posts.size(), 1);
    // The body is compared as text, so the order of the keys counts as well. The image is null
    // because none was picked, and the serial list is empty because the note is about the whole
    // batch.
    EXPECT_EQ(bodyOf(posts.first()).dump(), R"({"notes":"  ","image":null,"serialNumbersAffected":[],"staff":"st1"})");
    // The saved note fetches the history again, and the note field starts empty.
    ASSERT_TRUE(waitUntil([&] { return pathsOf("/product/batch/history/").size() > historyFetches; }));
    waitForDetails(viewer);
    // The old timeline goes with the old pane, and the new one may be made at its address: compare by lifetime.
    ASSERT_TRUE(waitUntil([&] {
        auto *fresh = viewer->details()->findChild<TimelineHistoryWidget *>("batchTimeline");
        return fresh && (oldTimeline.isNull() || fresh != oldTimeline) && fresh->noteField()->text().isEmpty();
    }));
}

// The state of a note being sent must outlive the timeline widget it was typed into. The new
// widget has to take over the draft, the busy button and the block on a second send, and still be
// reset when the reply arrives.
TEST_F(BatchViewerTest, ANoteSentWhileThePaneIsRedrawnKeepsItsOutcome)
{
    scriptBackend();
    ScriptedReply slow = result({{"ok", true}});
    slow.delay = std::chrono::milliseconds(300);
    apiServer.on("POST", "/product/batch/notes/b12", slow);
    auto *viewer = open(QStringLiteral("HS12"));
    waitForDetails(viewer);
    QPointer<TimelineHistoryWidget> first = panel(viewer);
    typeInto(first->noteField(), "Boxed");
    first->addNoteButton()->click();
    const int historyFetches = int(pathsOf("/product/batch/history/").size());
    // The insights switch draws the pane anew while the note is on its way.
    viewer->details()->findChild<QPushButton *>("batchInsights")->click();
    TimelineHistoryWidget *fresh = panel(viewer);
    ASSERT_NE(fresh, nullptr);
    // The old timeline is gone as soon as the click returns, with no event loop run in between, so
    // no pointer to it may be kept across a redraw.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(fresh->addNoteButton()->text(), "Adding...");
    EXPECT_EQ(fresh->noteField()->text(), "Boxed");
    // This press is on the new button while the old widget's post is still under way; the request
    // count below must stay at 1.
    fresh->addNoteButton()->click();
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains("Note Added Successfully"); }))
        << toasts.messages().join("|").toStdString();
    EXPECT_EQ(requestsTo("POST", "/product/batch/notes/b12").size(), 1);
    ASSERT_TRUE(waitUntil([&] { return pathsOf("/product/batch/history/").size() > historyFetches; }));
    // The end of the wait needs both signs, an empty field and the normal button text, since the
    // history fetched after the note draws the timeline once more.
    ASSERT_TRUE(waitUntil([&] {
        auto *now = panel(viewer);
        return now && now->noteField()->text().isEmpty() && now->addNoteButton()->text() == "Add Note";
    }));
}

// A refusal must give the button back and keep the text, so that a second press sends the same
// note again. Unlike a saved note, it must not fetch the history.
TEST_F(BatchViewerTest, ARefusedNoteIsToastedAndKeptForAnotherTry)
{
    scriptBackend();
    apiServer.on("POST", "/product/batch/notes/b12", ScriptedReply::json(422, R"({"result":"Note refused"})"));
    auto *viewer = open(QStringLiteral("HS12"));
    waitForDetails(viewer);
    const int historyFetches = int(pathsOf("/product/batch/history/").size());
    typeInto(panel(viewer)->noteField(), "Boxed");
    panel(viewer)->addNoteButton()->click();
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains("Note refused"); }));
    EXPECT_EQ(panel(viewer)->addNoteButton()->text(), "Add Note");
    EXPECT_EQ(panel(viewer)->noteField()->text(), "Boxed");
    panel(viewer)->addNoteButton()->click();
    ASSERT_TRUE(waitUntil([&] { return requestsTo("POST", "/product/batch/notes/b12").size() == 2; }));
    // Leaves time for an unwanted history fetch to show up; without the pause the count below
    // could be compared too early.
    QTest::qWait(100);
    EXPECT_EQ(pathsOf("/product/batch/history/").size(), historyFetches);
    EXPECT_FALSE(toasts.messages().contains("Note Added Successfully"));
}

// The picture is uploaded before the note is posted, so when storage answers with a 500 the note
// request must never be made. Picture and text stay in place for another try.
TEST_F(BatchViewerTest, AFailedPictureUploadSendsNoNoteAndKeepsThePicture)
{
    scriptBackend();
    storageServer.on("POST", storageObjects(), ScriptedReply::json(500, R"({"error":{"message":"down"}})"));
    // The file that the picture button will get as the user's choice, so no file dialog is needed.
    picks = {ImageFile{QStringLiteral("/tmp/note.png"), QStringLiteral("note.png"), pictureBytes()}};
    auto *viewer = open(QStringLiteral("HS12"));
    waitForDetails(viewer);
    panel(viewer)->findChild<QToolButton *>("pickNotePicture")->click();
    ASSERT_TRUE(waitUntil([&] { return panel(viewer) && panel(viewer)->findChild<QLabel *>("notePicture"); }));
    typeInto(panel(viewer)->noteField(), "Boxed");
    toasts.clear();
    panel(viewer)->addNoteButton()->click();
    // Waits for the failure to be told and then for the button to be released, as the two need not
    // happen in the same step.
    ASSERT_TRUE(waitUntil([&] { return !toasts.messages().isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return panel(viewer)->addNoteButton()->text() == "Add Note"; }));
    EXPECT_FALSE(toasts.messages().contains("Note Added Successfully"));
    EXPECT_NE(panel(viewer)->findChild<QLabel *>("notePicture"), nullptr);
    EXPECT_EQ(panel(viewer)->noteField()->text(), "Boxed");
    EXPECT_TRUE(requestsTo("POST", "/product/batch/notes/b12").isEmpty());
}

TEST_F(BatchViewerTest, TheFiguresShowBeforeTheHistoryWithABusyTimeline)
{
    scriptBackend();
    ScriptedReply slow = result(historyJson());
    // Holds the history back for half a second, so the pane can be examined with its figures
    // already there and the timeline still missing.
    slow.delay = std::chrono::milliseconds(500);
    apiServer.on("GET", "/product/batch/history/b12", slow);
    auto *viewer = open(QStringLiteral("HS12"));
    ASSERT_TRUE(waitUntil([&] { return viewer->details() && viewer->details()->findChild<QLabel *>("batchTitle"); }));
    // Kept on purpose instead of being looked up again: the last checks compare it with the
    // current pane to prove that the history was filled in without a redraw.
    QWidget *details = viewer->details();
    EXPECT_NE(details->findChild<QPushButton *>("printLabel:1"), nullptr);
    EXPECT_EQ(panel(viewer), nullptr);
    auto *slot = details->findChild<QWidget *>("historySlot");
    ASSERT_NE(slot, nullptr);
    EXPECT_NE(slot->findChild<QWidget *>("loadingWidget"), nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel(viewer) != nullptr; }));
    // The history fills the same pane.
    EXPECT_EQ(viewer->details(), details);
    EXPECT_EQ(slot->findChild<QWidget *>("loadingWidget"), nullptr);
}

// A serial row opened while the history is being fetched again must wait for the reply that
// belongs to its own pane, and not stay busy or take the earlier one.
TEST_F(BatchViewerTest, ASerialRowOpenedDuringARefetchShowsItsOwnPanesHistory)
{
    scriptBackend();
    ScriptedReply slow = result(historyJson());
    slow.delay = std::chrono::milliseconds(500);
    // The first history comes at once and the second after half a second. That gap is when the row
    // is opened.
    apiServer.onSequence("GET", "/product/batch/history/b12", {result(historyJson()), slow});
    auto *viewer = open(QStringLiteral("HS12"));
    waitForDetails(viewer);
    // The same row chosen again fetches the batch and its history afresh.
    viewer->findChild<QPushButton *>("searchRow:0")->click();
    // The second request has reached the server but its answer is still delayed, so the pane found
    // next is the new one, without its history.
    ASSERT_TRUE(waitUntil([&] { return pathsOf("/product/batch/history/").size() == 2; }));
    // Row 1 is the first serial number that is not lost. The guarded pointer turns null if a
    // redraw deletes the row, which then fails the waits instead of crashing.
    QPointer<CustomeExpansionTile> row = viewer->details()->findChild<CustomeExpansionTile *>("labelRow:1");
    ASSERT_TRUE(row);
    row->toggle();
    // Busy while this pane's history is on its way, then its timeline in the same row.
    ASSERT_TRUE(waitUntil([&] { return row && !row->bodyChildren().isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return row && row->findChild<QWidget *>("unitTimeline"); }));
    EXPECT_EQ(row->findChild<QWidget *>("loadingWidget"), nullptr);
}

TEST_F(BatchViewerTest, AFailedSearchSaysWhy)
{
    scriptBackend();
    apiServer.on("GET", "/product/batch/s1/filter/product/p1",
                 ScriptedReply::json(422, R"({"result":"Search is down"})"));
    auto *viewer = open(QStringLiteral("HS12"));
    // Finds the label again on each call, because every search may rebuild the results. It gives
    // an empty text while there is no message.
    const auto shown = [&] {
        auto *message = viewer->findChild<QWidget *>("searchResults")->findChild<QLabel *>("listMessage");
        return message ? message->text() : QString();
    };
    ASSERT_TRUE(waitUntil([&] { return shown() == "Search is down"; })) << shown().toStdString();
    // A reply that cannot be read says so, and an empty message gives the generic text.
    apiServer.on("GET", "/product/batch/s1/filter/product/p1", ScriptedReply::json(200, "not json"));
    // A new search text is what sends the next request, so each new answer is followed by
    // different text in the field.
    typeInto(viewer->searchField(), "HS13");
    ASSERT_TRUE(
        waitUntil([&] { return !shown().isEmpty() && shown() != "Search is down" && shown() != "Please wait ..."; }));
    apiServer.on("GET", "/product/batch/s1/filter/product/p1", ScriptedReply::json(404, R"({"result":""})"));
    typeInto(viewer->searchField(), "HS14");
    // Had the empty text been taken over as it was, the list would look as if nothing had
    // happened; the generic message is expected instead.
    ASSERT_TRUE(waitUntil([&] { return shown() == api::genericFailureMessage(); })) << shown().toStdString();
    EXPECT_FALSE(viewer->selection().selectedBatch.has_value());
}

TEST_F(BatchViewerTest, AnEmptyFailureMessageStillEndsTheWait)
{
    apiServer.on("GET", "/product/batch/product-availability-by-conditions/p1",
                 ScriptedReply::json(404, R"({"result":""})"));
    auto *viewer = open();
    // The first three tabs are all filled from the one failed availability request, so each of
    // them must end its own wait with some text.
    for (int tab = 0; tab < 3; ++tab) {
        QWidget *page = viewer->tabs()->widget(tab);
        // The message replaces the busy indicator.
        ASSERT_TRUE(waitUntil([&] {
            auto *message = page->findChild<QLabel *>("listMessage");
            return message && !message->text().isEmpty() && !page->findChild<QWidget *>("loadingWidget");
        })) << tab;
    }
}

TEST_F(BatchViewerTest, EditVariantFetchesTheBatchAndSendsItsStoredKeys)
{
    scriptBackend();
    apiServer.on("PUT", "/product/batch/b12", result(batchJson({{"price", 175}})));
    auto *viewer = open(QStringLiteral("HS12"));
    waitForDetails(viewer);
    // Opening the edit page fetches the batch once and coming back fetches it again, so the last
    // check asks for more than one fetch beyond this count.
    const int fetches = int(pathsOf("/product/batch/by_batchId/").size());
    viewer->editVariantButton()->click();
    EditProductBatchScreen *screen = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (screen = window->findChild<EditProductBatchScreen *>()) != nullptr; }));
    saveScreenshot(window.get(), "batch_edit");
    // Only the price is edited. The checks on the body show that the keys the page leaves alone,
    // such as the lost stock and the serial lists, are sent back as stored.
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
    // The page is opened directly, without the viewer, so nothing adds a category to the phone and
    // the save is refused before any request is sent.
    ProductModel product = phone();
    ProductBatchModel batch = ProductBatchModel::fromJson(batchJson());
    auto *screen = showPage(new EditProductBatchScreen(context, store, product, batch, staff));
    // The phone has no categories.
    screen->updateButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !toasts.messages().isEmpty(); }));
    EXPECT_EQ(toasts.messages().last(), "Please select a category !");
    EXPECT_TRUE(requestsTo("PUT", "/product/batch/b12").isEmpty());
    // The tax field follows the kind of tax in use: with the fixture's data there is a vat field
    // and no gst one.
    EXPECT_NE(screen->findChild<QLineEdit *>("vatField"), nullptr);
    EXPECT_EQ(screen->findChild<QLineEdit *>("gstField"), nullptr);
}

TEST_F(BatchViewerTest, TheEditPageOpensTheExpiryOnTheYearsAndSendsTheClearedDate)
{
    apiServer.on("PUT", "/product/batch/b12", result(batchJson()));
    // Noon UTC keeps the calendar day at 1 January in nearly all time zones, so the expected text
    // does not depend on where the test runs.
    Json stored = batchJson({{"expireOn", 1767268800000}}); // 1 January 2026, noon
    stored.erase("condition");
    auto *screen = showPage(new EditProductBatchScreen(context, store, phone({{"categories", Json::array({"cat-1"})}}),
                                                       ProductBatchModel::fromJson(stored), staff));
    EXPECT_EQ(shownText(screen, "expiryText"), "2026-01-01");
    screen->findChild<QToolButton *>("pickExpiry")->click();
    // A guarded pointer, because the dialog may be deleted once it is closed; the wait after the
    // rejection accepts either a deleted or a hidden one.
    QPointer<QDialog> dialog;
    ASSERT_TRUE(waitUntil([&] { return (dialog = screen->findChild<QDialog *>("expiryPicker")) != nullptr; }));
    auto *years = dialog->findChild<QListWidget *>("expiryYears");
    ASSERT_NE(years, nullptr);
    EXPECT_EQ(dialog->findChild<QStackedWidget *>("expiryPages")->currentWidget(), years);
    EXPECT_EQ(years->currentItem()->text(), "2026");
    // Cancelling keeps the date; the clear button takes it away.
    dialog->reject();
    ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    EXPECT_EQ(shownText(screen, "expiryText"), "2026-01-01");
    screen->findChild<QToolButton *>("clearExpiry")->click();
    EXPECT_EQ(shownText(screen, "expiryText"), "");
    screen->updateButton()->click();
    ASSERT_TRUE(waitUntil([&] { return requestsTo("PUT", "/product/batch/b12").size() == 1; }))
        << toasts.messages().join("|").toStdString();
    const Json body = bodyOf(requestsTo("PUT", "/product/batch/b12").first());
    // The cleared date has to be sent as an explicit null. at() throws if the key is missing, so
    // leaving it out of the body would fail the test too.
    EXPECT_TRUE(body.at("expireOn").is_null());
    // A batch stored without a condition goes back as "New".
    EXPECT_EQ(body.at("condition"), "New");
}

} // namespace
} // namespace pos::test
