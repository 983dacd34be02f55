// The batch and serial-number selectors against the recording backend: rows and their texts, the room test before
// every add (the job cart's too, followed by its sync), and serial numbers kept by value.

#include "screen/sales/batch_selector_for_sales.h"
#include "screen/sales/imei_or_sn_number_selector_alert_dialog.h"

#include "screen/sales/sales_fixture.h"
#include "support/run_task.h"

#include <QListWidget>
#include <QPushButton>

using namespace pos;
using namespace pos::test;
using namespace pos::test::sales;

namespace {

class SelectorsTest : public SalesTest
{
protected:
    ProductModel product(bool serials) { return ProductModel::fromJson(productJson("p1", serials, {"b1", "b2"})); }
};

TEST_F(SelectorsTest, TheBatchSelectorAddsUnitsWhileTheBatchHasRoom)
{
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/product/batch/in-stock/p1"),
                 ScriptedReply::json(200, resultReply(Json::array({batchJson("b1", "p1", 2, 1000, 12.5)}))));
    QWidget screen;
    screen.resize(1280, 720);
    screen.show();
    auto *selector =
        BatchSelectorForSales::open(product(false), store, CartType::sales, *cartBloc, "Kiosk", {}, &screen);
    ASSERT_TRUE(waitUntil([&] { return selector->loaded(); }));
    ASSERT_EQ(selector->batches().size(), 1);
    const QStringList texts = BatchSelectorForSales::detailTexts(selector->batches().first(), store, false);
    EXPECT_FALSE(texts.join('|').contains("Cost Price")) << "the kiosk sees no cost price";
    EXPECT_TRUE(texts.contains("Sell Price: £12.50"));
    EXPECT_TRUE(texts.contains("Available for Sale: 2"));

    for (int i = 0; i < 3; ++i)
        runTask(selector->addToCart(selector->batches().first()));
    EXPECT_EQ(cart(CartType::sales).items.find("p1#b1")->quantity.toDouble(), 2);
    EXPECT_EQ(toasts.messages().last(), "Maximum stock added to cart");
    EXPECT_TRUE(selector->isVisible()) << "the dialog stays open for more units";
    selector->close();

    // The job cart has no cap of its own in the engine: the selector's room test holds it, and each add is followed
    // by the job-cart sync.
    CartModel job = cart(CartType::job);
    job.job = QStringLiteral("j1");
    cartBloc->commitCartUpdate(job, CartType::job);
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/jobs/cart/j1"), [](const RecordedRequest &request) {
        Json body = Json::parse(request.body.toStdString());
        return ScriptedReply::json(200, resultReply(body["cart"]));
    });
    auto *jobSelector =
        BatchSelectorForSales::open(product(false), store, CartType::job, *cartBloc, "cashier", {}, &screen);
    ASSERT_TRUE(waitUntil([&] { return jobSelector->loaded(); }));
    for (int i = 0; i < 3; ++i)
        runTask(jobSelector->addToCart(jobSelector->batches().first()));
    EXPECT_EQ(cart(CartType::job).items.find("p1#b1")->quantity.toDouble(), 2);
    EXPECT_EQ(requestsTo("/jobs/cart/j1").size(), 2);
    jobSelector->close();
}

TEST_F(SelectorsTest, TheSerialSelectorSetsTheLineToTheTickedNumbersByValue)
{
    ProductBatchModel batch = ProductBatchModel::fromJson(batchJson("b1", "p1", 3, 1000, 100, {"A", "B", "C"}));
    auto *dialog =
        new ImeiOrSnNumberSelectorAlertDialog(product(true), batch, {}, CartType::sales, *cartBloc, {}, true);
    EXPECT_TRUE(dialog->addButton()->isHidden());
    dialog->setTicked(2, true);
    dialog->setTicked(0, true);
    EXPECT_FALSE(dialog->addButton()->isHidden());
    dialog->setTicked(0, false);
    EXPECT_TRUE(dialog->list()->item(2)->checkState() == Qt::Checked);
    dialog->setTicked(0, true);
    runTask(dialog->addToCart());
    const CartItemModel *line = cart(CartType::sales).items.find("p1#b1");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->sn, (QStringList{"C", "A"}));
    EXPECT_EQ(line->selectedIndexes, (QList<int>{2, 0}));
    EXPECT_EQ(line->quantity.toDouble(), 2);

    // Another till sold "A": the list moved, so the line's numbers are found by value, and a number gone is dropped.
    ProductBatchModel moved = ProductBatchModel::fromJson(batchJson("b1", "p1", 2, 1000, 100, {"B", "C"}));
    auto *change =
        new ImeiOrSnNumberSelectorAlertDialog(product(true), moved, line->sn, CartType::sales, *cartBloc, {}, true);
    ASSERT_EQ(change->selection().size(), 1);
    EXPECT_EQ(change->selection().first(), (QPair<int, QString>{1, "C"}));
    change->setTicked(0, true);
    runTask(change->addToCart());
    line = cart(CartType::sales).items.find("p1#b1");
    EXPECT_EQ(line->sn, (QStringList{"C", "B"}));
    EXPECT_EQ(line->selectedIndexes, (QList<int>{1, 0}));
    EXPECT_EQ(line->quantity.toDouble(), 2) << "setting mode: the count of ticks, not added to";
}

} // namespace
