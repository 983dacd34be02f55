// The batch and serial-number selectors against the recording backend: rows and their texts, the room test before
// every add (the job cart's too, followed by its sync), and serial numbers kept by value.

#include "screen/sales/batch_selector_for_sales.h"
#include "screen/sales/imei_or_sn_number_selector_alert_dialog.h"

#include "screen/sales/sales_fixture.h"
#include "support/run_task.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace pos;
using namespace pos::test;
using namespace pos::test::sales;

namespace {

// Each test scripts the backend's batch reply, opens a selector, drives its adds as tasks or real
// clicks, then reads the outcome from the cart, the toasts and the recorded requests. The reply
// has to be scripted before the selector is opened, and a selector's rows are read only once
// loaded() holds. Cart lines are looked up by the product id and batch id joined with '#', as in
// "p1#b1".
class SelectorsTest : public SalesTest
{
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        screen.resize(1280, 720);
        screen.show();
    }
    // The id p1 has to agree with the path in serveBatches and with the "p1#..." keys looked up in
    // the cart.
    ProductModel product(bool serials) { return ProductModel::fromJson(productJson("p1", serials, {"b1", "b2"})); }
    // Call this before opening a selector. A later call replaces the reply for the next opening,
    // which lets one test walk through several stock states.
    void serveBatches(const Json &batches, int status = 200)
    {
        apiServer.on(QStringLiteral("GET"), QStringLiteral("/product/batch/in-stock/p1"),
                     ScriptedReply::json(status, resultReply(batches)));
    }
    BatchSelectorForSales *openLoaded(bool serials)
    {
        auto *selector =
            BatchSelectorForSales::open(product(serials), store, CartType::sales, *cartBloc, "cashier", {}, &screen);
        // EXPECT is used because gtest's ASSERT macros return without a value and so cannot stand
        // in a function that returns a pointer. After a timeout the test goes on with a selector
        // that has not loaded.
        EXPECT_TRUE(waitUntil([&] { return selector->loaded(); }));
        // Widgets added to a shown dialog become visible on the next turn of the event loop.
        QApplication::processEvents();
        return selector;
    }
    // Commits a copy of the sales cart with one extra line, so that a test can cause a cart change
    // without going through a selector. The line's key ends in "#x", apart from the served batches
    // b1 and b2.
    void putLineOf(const QString &productId, double quantity)
    {
        CartModel next = cart(CartType::sales);
        CartItemModel line;
        line.id = productId + "#x";
        line.quantity = Number(quantity);
        line.product = ProductModel::fromJson(productJson(productId, false, {"x"}));
        line.lineType = CartItemType::sale;
        next.items.insert(line.id, line);
        cartBloc->commitCartUpdate(next, CartType::sales);
    }
    static QString messageOf(BatchSelectorForSales *selector)
    {
        // isVisibleTo asks whether the label would show if the selector did, so a label hidden
        // inside the dialog is skipped whatever the state of the dialog itself. With no such label
        // the result is empty, and a comparison with an expected text fails cleanly.
        for (QLabel *label : selector->findChildren<QLabel *>("batchMessage")) {
            if (label->isVisibleTo(selector))
                return label->text();
        }
        return QString();
    }

    QWidget screen;
};

TEST_F(SelectorsTest, TheBatchSelectorAddsUnitsWhileTheBatchHasRoom)
{
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/product/batch/in-stock/p1"),
                 ScriptedReply::json(200, resultReply(Json::array({batchJson("b1", "p1", 2, 1000, 12.5)}))));
    auto *selector =
        BatchSelectorForSales::open(product(false), store, CartType::sales, *cartBloc, "Kiosk", {}, &screen);
    ASSERT_TRUE(waitUntil([&] { return selector->loaded(); }));
    ASSERT_EQ(selector->batches().size(), 1);
    // detailTexts is static and takes its own flag, here false, so these texts are built from the
    // batch, the store and that flag rather than read off the open dialog.
    const QStringList texts = BatchSelectorForSales::detailTexts(selector->batches().first(), store, false);
    EXPECT_FALSE(texts.join('|').contains("Cost Price")) << "the kiosk sees no cost price";
    EXPECT_TRUE(texts.contains("Sell Price: £12.50"));
    EXPECT_TRUE(texts.contains("Available for Sale: 2"));

    // Three adds against a stock of 2: the first two raise the line to 2, the third changes
    // nothing and leaves only the toast.
    for (int i = 0; i < 3; ++i)
        runTask(selector->addToCart(selector->batches().first()));
    EXPECT_EQ(cart(CartType::sales).items.find("p1#b1")->quantity.toDouble(), 2);
    EXPECT_EQ(toasts.messages().last(), "Maximum stock added to cart");
    EXPECT_TRUE(selector->isVisible()) << "the dialog stays open for more units";
    selector->close();

    // The job cart has no cap of its own in the engine: the selector's room test holds it, and each add is followed
    // by the job-cart sync.
    CartModel job = cart(CartType::job);
    // The id goes into the sync's path, /jobs/cart/j1, so it is committed before the selector
    // makes its first add.
    job.job = QStringLiteral("j1");
    cartBloc->commitCartUpdate(job, CartType::job);
    // Echoes the cart it was sent, so the sync's reply agrees with the local cart and cannot
    // itself alter the quantity checked below.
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
    // Two requests for three adds: the refused one must not reach the server.
    EXPECT_EQ(requestsTo("/jobs/cart/j1").size(), 2);
    jobSelector->close();
}

TEST_F(SelectorsTest, TheSerialSelectorSetsTheLineToTheTickedNumbersByValue)
{
    ProductBatchModel batch = ProductBatchModel::fromJson(batchJson("b1", "p1", 3, 1000, 100, {"A", "B", "C"}));
    auto *dialog =
        new ImeiOrSnNumberSelectorAlertDialog(product(true), batch, {}, CartType::sales, *cartBloc, {}, true);
    // A framed white card, also renamed and with no window frame around it: its edge is drawn in the outline's grey.
    dialog->setObjectName(QStringLiteral("kioskSerialChooser"));
    // A fixed size keeps the sampled points meaningful: the middle of the top row lies on the edge
    // away from the corners, and x = 4 at half height lies just inside the left edge.
    dialog->resize(400, 300);
    const QImage card = dialog->grab().toImage();
    EXPECT_EQ(card.pixelColor(card.width() / 2, 0), QColor(0x9e, 0x9e, 0x9e));
    EXPECT_EQ(card.pixelColor(4, card.height() / 2), QColor(Qt::white));
    // The dialog is not shown yet, so isVisible would be false for every child. isHidden tells
    // whether the button itself is hidden, which it is while nothing is ticked.
    EXPECT_TRUE(dialog->addButton()->isHidden());
    // The selection keeps the order of ticking, not of the list. Ticking 2 and 0 gives C, A;
    // unticking 0 leaves C; ticking 0 again puts A at the end, hence the numbers C, A and
    // positions 2, 0 below.
    dialog->setTicked(2, true);
    dialog->setTicked(0, true);
    EXPECT_FALSE(dialog->addButton()->isHidden());
    dialog->setTicked(0, false);
    EXPECT_TRUE(dialog->list()->item(2)->checkState() == Qt::Checked);
    dialog->setTicked(0, true);
    dialog->show();
    saveScreenComposite(&screen, QStringLiteral("serial_chooser_card"));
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
    // The line held C at position 2 and A at 0. In the new list C stands at 1 and A is missing, so
    // the selection starts with the single pair (1, "C").
    ASSERT_EQ(change->selection().size(), 1);
    EXPECT_EQ(change->selection().first(), (QPair<int, QString>{1, "C"}));
    change->setTicked(0, true);
    runTask(change->addToCart());
    // Looked up afresh, as the add has committed a new cart since the earlier pointer was taken.
    line = cart(CartType::sales).items.find("p1#b1");
    EXPECT_EQ(line->sn, (QStringList{"C", "B"}));
    EXPECT_EQ(line->selectedIndexes, (QList<int>{1, 0}));
    // The line already held 2, so adding the two ticks to it would have given 4.
    EXPECT_EQ(line->quantity.toDouble(), 2) << "setting mode: the count of ticks, not added to";
}

} // namespace

namespace {

TEST_F(SelectorsTest, TheAddButtonSurvivesItsOwnClickAndASecondUnitKeepsTheLinesNotes)
{
    serveBatches(Json::array({batchJson("b1", "p1", 2, 1000, 12.5)}));
    BatchSelectorForSales *selector = openLoaded(false);
    // A QPointer turns null when its button is deleted, so the checks below can detect a rebuilt
    // row; a raw pointer would dangle and the next click would be undefined behaviour.
    QPointer<QAbstractButton> add = selector->findChild<QAbstractButton *>("addBatchToCart");
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    // The click only starts the add, so the test waits for the line before it dereferences it to
    // set the note.
    ASSERT_TRUE(waitForLines(CartType::sales, 1));
    // The line gets a note; the next press keeps it.
    CartModel noted = cart(CartType::sales);
    noted.items.find("p1#b1")->notes = QStringLiteral("boxed");
    cartBloc->commitCartUpdate(noted, CartType::sales);
    // Lets the selector react to the commit before the button is checked.
    QApplication::processEvents();
    ASSERT_NE(add, nullptr) << "a cart change does not delete the rows' buttons";
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return cart(CartType::sales).items.find("p1#b1")->quantity.toDouble() == 2; }));
    EXPECT_EQ(cart(CartType::sales).items.find("p1#b1")->notes, "boxed");
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(toasts.messages().last(), "Maximum stock added to cart");
    EXPECT_EQ(cart(CartType::sales).items.find("p1#b1")->quantity.toDouble(), 2);
    EXPECT_TRUE(selector->isVisible());
    selector->close();
}

TEST_F(SelectorsTest, TheBatchSelectorsMessagesInPlaceOfRows)
{
    serveBatches(Json::array());
    BatchSelectorForSales *selector = openLoaded(false);
    EXPECT_EQ(messageOf(selector), "No product batch found.");
    selector->close();

    // Scripted by hand because the result here is a plain string with status 422. The server's own
    // text is expected both in place of the rows and as a toast.
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/product/batch/in-stock/p1"),
                 ScriptedReply::json(422, R"({"result":"Batches are not available"})"));
    // Emptied so that the comparison with the whole list proves the failure is reported exactly
    // once.
    toasts.clear();
    selector = openLoaded(false);
    EXPECT_EQ(messageOf(selector), "Batches are not available");
    EXPECT_EQ(toasts.messages(), QStringList{"Batches are not available"});
    // A cart change keeps the message.
    putLineOf("p9", 1);
    QApplication::processEvents();
    EXPECT_EQ(messageOf(selector), "Batches are not available");
    EXPECT_TRUE(selector->findChildren<QAbstractButton *>("addBatchToCart").isEmpty());
    selector->close();
}

TEST_F(SelectorsTest, ASerialNumberedBatchWithOneNumberIsAddedAtOnceAndOneInTheCartOpensItsNumbers)
{
    // One number: added with position 0, and the selector stays for more.
    serveBatches(Json::array({batchJson("b1", "p1", 1, 1000, 100, {"ONLY"})}));
    BatchSelectorForSales *selector = openLoaded(true);
    runTask(selector->addToCart(selector->batches().first()));
    const CartItemModel *line = cart(CartType::sales).items.find("p1#b1");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->sn, QStringList{"ONLY"});
    EXPECT_EQ(line->selectedIndexes, QList<int>{0});
    EXPECT_TRUE(selector->isVisible());
    // A single number leaves nothing to choose, so no serial selector may have been opened.
    EXPECT_EQ(selector->serialSelector(), nullptr);
    selector->close();

    // Already in the cart with room: the serial selector with the line's numbers ticked; closing it closes both.
    serveBatches(Json::array({batchJson("b1", "p1", 3, 1000, 100, {"A", "ONLY", "C"})}));
    // Closing may delete the selector, so the wait below tests for null before it calls isVisible,
    // and accepts either outcome.
    QPointer<BatchSelectorForSales> again = openLoaded(true);
    runTask(again->addToCart(again->batches().first()));
    ImeiOrSnNumberSelectorAlertDialog *serials = again->serialSelector();
    ASSERT_NE(serials, nullptr);
    ASSERT_EQ(serials->selection().size(), 1);
    EXPECT_EQ(serials->selection().first(), (QPair<int, QString>{1, "ONLY"}));
    serials->setTicked(2, true);
    runTask(serials->addToCart());
    ASSERT_TRUE(waitUntil([&] { return again.isNull() || !again->isVisible(); }));
    line = cart(CartType::sales).items.find("p1#b1");
    EXPECT_EQ(line->sn, (QStringList{"ONLY", "C"}));
    EXPECT_EQ(line->quantity.toDouble(), 2);

    // Full: no selector, the message.
    serveBatches(Json::array({batchJson("b1", "p1", 2, 1000, 100, {"ONLY", "C"})}));
    selector = openLoaded(true);
    runTask(selector->addToCart(selector->batches().first()));
    EXPECT_EQ(selector->serialSelector(), nullptr);
    EXPECT_EQ(toasts.messages().last(), "Maximum stock added to cart");
    selector->close();
}

} // namespace
