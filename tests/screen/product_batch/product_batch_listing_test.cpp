// The product batch list against the loopback backend: the row cells, one page request per pause in typing, the
// filters and what they send, and "View" opening the batch viewer on the batch's own product.

#include "screen/product_batch/product_batches_listing_screen.h"

#include "model/model_fixture.h"
#include "screen/admin_home/admin_home_fixture.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/batch_selector_alert_dialog_for_print_barcode/batch_selector_alert_dialog_for_print_barcode.h"
#include "widget/controls/suggestion_field.h"
#include "widget/grid/paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "model/json.h"

namespace pos::test {
namespace {

// Checks the batch list at two levels: the cell texts, worked out from a batch, a store and a
// time, and the open screen, judged mainly by the requests it sends. The fields the tests rely on
// are set over the fixture here, and `changes` is merged last and wins. The list reply is scripted
// by path alone, so the screen tests count page requests and read their parameters instead of
// looking for filtered rows. Those counts include the request sent on opening.
Json batchJson(const QString &id, int batchId, const Json &changes = Json())
{
    Json batch = loadModelJson("product_batch.json");
    batch.update(Json{{"_id", id.toStdString()},
                      {"batchId", batchId},
                      {"product", "p1"},
                      {"name", "Phone X"},
                      {"condition", "Used"},
                      {"createdOn", 1704467220000 - 3LL * 86'400'000}});
    // The default argument is null, and merging anything but an object raises an error, so it is
    // passed over.
    if (changes.is_object())
        batch.update(changes);
    return batch;
}

TEST(ProductBatchCells, RowsOfTheGrid)
{
    StoreModel store;
    store.barcodeSuffix = QStringLiteral("hs");
    store.currencySymbol = QStringLiteral("£");
    store.decimal = 2;
    // The time is handed in, so the age does not depend on the clock: a batch made 36 hours
    // earlier is one whole day old and shows 1.
    const qint64 now = 1704467220000;
    ProductBatchModel batch = ProductBatchModel::fromJson(batchJson("b1", 1042));
    batch.availableStock = Number(2.5);
    batch.createdOn = now - 36LL * 3'600'000;
    batch.costPrice = 80;
    batch.price = 120.5;
    const QStringList cells = productBatchCells(batch, store, now);
    // The cells are read by position below, so a different count has to stop the test here.
    ASSERT_EQ(cells.size(), 12);
    EXPECT_EQ(cells[2], "HS1042");
    EXPECT_EQ(cells[5], "2");
    EXPECT_EQ(cells[6], "£80.00");
    EXPECT_EQ(cells[7], "£120.50");
    EXPECT_EQ(cells[8], "1");
    // With both dates gone, the age falls back to 0 and the two date cells to N/A.
    batch.createdOn.reset();
    batch.updatedOn.reset();
    const QStringList undated = productBatchCells(batch, store, now);
    EXPECT_EQ(undated[8], "0");
    EXPECT_EQ(undated[10], "N/A");
    EXPECT_EQ(undated[11], "N/A");
}

class ProductBatchListingTest : public AdminHomeTest
{
protected:
    void SetUp() override
    {
        AdminHomeTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        apiServer.on(
            "GET", "/product/batch/s1",
            result({{"productBatches", Json::array({batchJson("b1", 1042), batchJson("b2", 1043)})}, {"page", 1}}));
    }

    // Returns once the grid has its source, so a test starts with exactly one page request on
    // record.
    ProductBatchesListingScreen *open()
    {
        TerminalModel terminal;
        terminal.id = QStringLiteral("t1");
        auto *screen = showPage(new ProductBatchesListingScreen(store, terminal, std::nullopt, context));
        // ASSERT_TRUE expands to a plain return, which a function with a result cannot contain, so
        // it sits in a lambda. A timeout is recorded as a failure, but the screen is still
        // returned.
        [&] { ASSERT_TRUE(waitUntil([&] { return screen->grid()->source() != nullptr; })); }();
        return screen;
    }

    QList<RecordedRequest> pageRequests() const { return requestsTo("GET", "/product/batch/s1"); }
};

TEST_F(ProductBatchListingTest, OnePageRequestPerPauseInTyping)
{
    auto *screen = open();
    ASSERT_EQ(pageRequests().size(), 1);
    EXPECT_EQ(queryValue(pageRequests().first(), "orderBy"), "createdOn");
    EXPECT_EQ(queryValue(pageRequests().first(), "sortBy"), "desc");
    saveScreenshot(window.get(), "batch_list");
    // Both waits are shorter than the pause the search needs, so the two bursts end up as the
    // single query "phone". A pause of 300 ms or less would break the count checked below.
    QTest::keyClicks(screen->searchField(), "pho");
    QTest::qWait(200);
    QTest::keyClicks(screen->searchField(), "ne");
    QTest::qWait(300);
    EXPECT_EQ(pageRequests().size(), 1) << "nothing is sent while the user types";
    ASSERT_TRUE(waitUntil([&] { return pageRequests().size() == 2; }));
    EXPECT_EQ(queryValue(pageRequests().last(), "query"), "phone");
    EXPECT_EQ(queryValue(pageRequests().last(), "page"), "0");
    // The sort controls hide while a search is set, and their values still travel.
    EXPECT_FALSE(screen->sortControls()->isVisible());
    EXPECT_EQ(queryValue(pageRequests().last(), "orderBy"), "createdOn");
}

TEST_F(ProductBatchListingTest, FiltersAndTheCategoryChip)
{
    auto *screen = open();
    screen->statusBox()->setCurrentIndex(screen->statusBox()->findData("lostStock"));
    // Sent by hand, as setCurrentIndex alone does not raise activated.
    emit screen->statusBox()->activated(screen->statusBox()->currentIndex());
    ASSERT_TRUE(waitUntil([&] { return pageRequests().size() == 2; }));
    EXPECT_EQ(queryValue(pageRequests().last(), "productStatus"), "lostStock");
    EXPECT_EQ(queryValue(pageRequests().last(), "type"), "all");

    // The search goes out before the category is set, so the fourth request has to carry both.
    screen->searchField()->setText("phone");
    ASSERT_TRUE(waitUntil([&] { return pageRequests().size() == 3; }));
    CategoryModel category;
    category.id = QStringLiteral("cat-1");
    category.name = QStringLiteral("Phones");
    screen->setCategory(category);
    ASSERT_TRUE(waitUntil([&] { return pageRequests().size() == 4; }));
    EXPECT_EQ(queryValue(pageRequests().last(), "category"), "cat-1");
    EXPECT_EQ(queryValue(pageRequests().last(), "query"), "phone");
    // The cross also drops a search still waiting for its pause: it would bring the text back.
    QTest::keyClicks(screen->searchField(), "s");
    // Pressed straight after the key, while that search is still waiting. The 700 ms below give it
    // time to turn up as a sixth request if it had survived.
    screen->findChild<QToolButton *>("removeCategory")->click();
    ASSERT_TRUE(waitUntil([&] { return pageRequests().size() == 5; }));
    EXPECT_EQ(queryValue(pageRequests().last(), "category"), "");
    EXPECT_EQ(queryValue(pageRequests().last(), "query"), "");
    EXPECT_TRUE(screen->sortControls()->isVisible());
    QTest::qWait(700);
    EXPECT_EQ(pageRequests().size(), 5);
    EXPECT_NE(screen->findChild<QPushButton *>("filterCategory"), nullptr);
}

TEST_F(ProductBatchListingTest, ViewOpensTheViewerOnlyOnTheBatchsProduct)
{
    // The batches belong to p1. The other product comes first in the reply, so taking the first
    // hit is not the same as matching by id.
    Json other = loadModelJson("products_page.json")["products"][0];
    other["_id"] = "p-other";
    Json own = other;
    own["_id"] = "p1";
    own["name"] = "Phone X";
    apiServer.on("GET", "/products",
                 result({{"products", Json::array({other, own})}, {"page", 1}, {"itemsPerPage", 20}}));
    auto *screen = open();
    screen->grid()->source()->activate(0, "actions");
    BatchSelectorAlertDialogForPrintBarcode *viewer = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (viewer = qobject_cast<BatchSelectorAlertDialogForPrintBarcode *>(topScreen())) != nullptr; }));
    EXPECT_EQ(viewer->searchField()->text(), "HS1042");
    EXPECT_EQ(queryValue(requestsTo("GET", "/products").first(), "query"), "Phone X");
    // Closed so that the list is on top again, which the last check relies on.
    Navigator::closeScreen(viewer);

    // A search that finds only a namesake opens nothing.
    apiServer.on("GET", "/products", result({{"products", Json::array({other})}, {"page", 1}, {"itemsPerPage", 20}}));
    toasts.clear();
    // Row 1 is b2, also of product p1. The reply now holds only p-other, so no id matches and the
    // list stays on top.
    screen->grid()->source()->activate(1, "actions");
    ASSERT_TRUE(waitUntil([&] { return !toasts.messages().isEmpty(); }));
    EXPECT_EQ(toasts.messages().last(), "Product not found");
    EXPECT_EQ(topScreen(), screen);
}

} // namespace
} // namespace pos::test
