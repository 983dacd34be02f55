// The lost stock screen and its mark-as-found dialogs against the loopback backend: the rows of serial and plain
// batches, the ticks (serial rows only, refused whole when a batch row is in the change), the counter, the batch
// map, a search starting over, one serial marked from its row, the bulk run's progress, and the serial-number and
// quantity dialogs.

#include "screen/product_batch/alert_dialog/mark_as_found_for_sn_disabled_product_alert_dialog.h"
#include "screen/product_batch/alert_dialog/mark_as_found_in_bulk_alert_dialog.h"
#include "screen/product_batch/alert_dialog/serial_number_lost_selector_mark_as_found_alert_dialog.h"
#include "screen/product_batch/lost_stock.h"
#include "screen/product_batch/product_batch_routes.h"

#include "model/model_fixture.h"
#include "screen/admin_home/admin_home_fixture.h"
#include "support/run_task.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <memory>

#include "model/json.h"

namespace pos::test {
namespace {

// Drives the lost stock screen and its dialogs with scripted replies, and checks both what is
// shown and which requests reach the server. SetUp scripts the first page, opens the screen and
// leaves `screen` and `source` for the tests. A reply has to be scripted before the click that
// asks for it, and since requests run asynchronously their outcome is awaited with waitUntil
// before it is checked. Where a reload matters, the list requests are counted before the action,
// so that a new one can be told from those already sent.
const QString kLostPath = QStringLiteral("/product/batch/lost/stock/s1");

// The fixture supplies the fields a test does not name, and `changes` is merged last, so it wins
// over the ones set here. The merge is by top-level key: a given serialNumberLost replaces the
// fixture's whole array rather than adding to it.
Json lostBatch(const QString &id, int batchId, const Json &changes)
{
    Json batch = loadModelJson("product_batch.json");
    batch["_id"] = id.toStdString();
    batch["batchId"] = batchId;
    batch["name"] = "Handset " + std::to_string(batchId);
    batch["image"] = "";
    batch.update(changes);
    return batch;
}

// Runs `task` and sets `done` once it has ended, however it ends.
QCoro::Task<void> noteWhenDone(QCoro::Task<void> task, std::shared_ptr<bool> done)
{
    // The task was taken by value and is moved into the await, so this coroutine's frame owns it
    // while suspended. The flag is shared for the same reason: a write after the test body has
    // returned still finds it alive.
    co_await std::move(task);
    *done = true;
}

// Opens the screen before each test with four rows: 0 to 2 are the serials B, C and D of batch L1,
// and row 3 is the plain batch L2. The tests address rows by these numbers, so a change to the
// page scripted in SetUp moves what they click.
class LostStockTest : public AdminHomeTest
{
protected:
    void SetUp() override
    {
        AdminHomeTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be looked for here before anything it prepared is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The codes expected below start with this suffix in capitals: `ab` and batch 601 make
        // AB601, and a serial adds SN and its place in serialNumberIndexes, so C at index 2 is
        // AB601SN2. X is not in that list and gets no row.
        store.barcodeSuffix = QStringLiteral("ab");
        // Three lost units (and one never indexed, which has no SKU), then a plain batch with two lost.
        apiServer.on("GET", kLostPath,
                     result({{"productBatches", Json::array({lostBatch("L1", 601,
                                                                       {{"serialNumberIndexes", {"A", "B", "C", "D"}},
                                                                        {"serialNumberLost", {"B", "C", "X", "D"}}}),
                                                             lostBatch("L2", 602,
                                                                       {{"serialNumberLost", Json::array()},
                                                                        {"lostStock", 2.0},
                                                                        {"availableStock", 5},
                                                                        {"condition", nullptr}})})},
                             {"page", 1}}));
        factory = lostStockScreenFactory(context);
        // The list reply has to be scripted by now, because bringing up the page is what sends the
        // first request.
        page = showPage(factory(store, nullptr));
        screen = page->findChild<ProductBatchLostStockScreen *>();
        ASSERT_TRUE(screen);
        source = settle();
        ASSERT_TRUE(source);
    }

    // Waits for the list to finish loading and hands back the source the grid has at that moment.
    // A test that goes on after a reload takes it again from here instead of trusting the old
    // pointer.
    ProductBatchLostStockDataGridSource *settle()
    {
        waitUntil([this] { return !screen->grid()->isLoading(); });
        // The predicate is never true, so this wait runs its full 20 ms and lets the event loop
        // deliver what was still queued when loading ended.
        waitUntil([] { return false; }, std::chrono::milliseconds(20));
        return screen->grid()->source();
    }

    // Clicks the cell as a user would, so a second call on the same row unticks it. Pending events
    // are processed before the caller reads the counter or the selection.
    void tickRow(int row)
    {
        clickCell(screen->grid()->grid(), row, QStringLiteral("tick"));
        QApplication::processEvents();
    }

    // Both ends are included, and the range spans all columns so that it covers whole rows. The
    // indexes come from `source`, which must therefore be the one the grid is showing.
    QItemSelection rows(int first, int last) const
    {
        return QItemSelection(source->index(first, 0), source->index(last, source->columnCount() - 1));
    }

    StorePageFactory factory;
    // The screen is found among this widget's children, so deleting the page destroys it too, and
    // `screen` must not be used after that.
    QWidget *page = nullptr;
    ProductBatchLostStockScreen *screen = nullptr;
    ProductBatchLostStockDataGridSource *source = nullptr;
};

// Row order follows the reply: the units of L1 as listed in serialNumberLost, then L2. A serial
// row stands for one lost unit with none available, whereas L2 shows its own lostStock, 2.0, as 2.
TEST_F(LostStockTest, SerialUnitsAreRowsOfOneAndAPlainBatchItsWholeLostStock)
{
    // Asserted rather than expected, since the loops below read the rows by number.
    ASSERT_EQ(source->rowCount(), 4);
    const QStringList skus{"AB601SN1", "AB601SN2", "AB601SN3", "AB602"};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(source->text(r, QStringLiteral("sku")), skus.at(r));
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(source->text(r, QStringLiteral("lostStock")), "1");
        EXPECT_EQ(source->text(r, QStringLiteral("remainingStock")), "1");
        EXPECT_EQ(source->text(r, QStringLiteral("availableStock")), "0");
    }
    EXPECT_EQ(source->text(3, QStringLiteral("lostStock")), "2");
    EXPECT_EQ(source->text(3, QStringLiteral("sn")), "-");
    EXPECT_EQ(source->text(3, QStringLiteral("condition")), "-");
    // Pages are asked for from 0, while the `page` of 1 in the reply is the number the next
    // request will carry.
    EXPECT_EQ(requestsTo("GET", kLostPath).value(0).query, "page=0&searchField=product&query=");
}

// The four rows from SetUp stay and only L3 is added, which gives five. L1 is recognised by its
// batch, so its unit B does not appear a second time. The page to ask for comes from the last
// reply: 1 after the first, 2 after this one.
TEST_F(LostStockTest, LoadMoreDropsEveryBatchAlreadyShown)
{
    // The next page repeats the first page's serial batch and brings one new plain batch.
    apiServer.on(
        "GET", kLostPath,
        result({{"productBatches",
                 Json::array({lostBatch("L1", 601,
                                        {{"serialNumberIndexes", {"A", "B", "C", "D"}}, {"serialNumberLost", {"B"}}}),
                              lostBatch("L3", 603, {{"serialNumberLost", Json::array()}})})},
                {"page", 2}}));
    source->requestMore();
    ASSERT_TRUE(waitUntil([&] { return !source->isLoadingMore(); }));
    EXPECT_EQ(requestsTo("GET", kLostPath).last().query, "page=1&searchField=product&query=");
    ASSERT_EQ(source->rowCount(), 5);
    EXPECT_EQ(source->text(4, QStringLiteral("sku")), "AB603");
    EXPECT_EQ(source->nextPage(), 2);
}

TEST_F(LostStockTest, OnlySerialRowsTickAndTheBatchMapGroupsInTickOrder)
{
    EXPECT_EQ(screen->counterLabel()->text(), "0 Selected");
    tickRow(3);
    EXPECT_EQ(toasts.messages().value(0), "Please mark this item as found individually !");
    EXPECT_EQ(screen->selection().size(), 0);
    // A drag over several rows that takes in the batch row is refused whole.
    screen->grid()->selection()->select(rows(1, 3), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Rows 1 and 2 could have been ticked by themselves. With row 3 in the same change they are
    // left out too, and the refusal is told a second time.
    EXPECT_EQ(screen->selection().size(), 0);
    EXPECT_EQ(toasts.messages().size(), 2);

    // Ticked from the bottom up, so that tick order and row order differ: row 2 is D and row 0 is
    // B, and the map has to give D, B under its single batch L1.
    tickRow(2);
    tickRow(0);
    EXPECT_EQ(screen->counterLabel()->text(), "2 Selected");
    EXPECT_TRUE(screen->markAsFoundButton()->property("ticked").toBool());
    EXPECT_EQ(source->data(source->index(2, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    const LostBatchMap map = screen->createProductBatchMap();
    ASSERT_EQ(map.size(), 1);
    EXPECT_EQ(map.entries().first().second.serialNumbers, (QStringList{"D", "B"}));
    saveScreenshot(screen, QStringLiteral("lost_stock_selection"));

    tickRow(2);
    EXPECT_EQ(screen->counterLabel()->text(), "1 Selected");

    // The heading unticks what is ticked, then ticks every serial row.
    QHeaderView *header = screen->grid()->grid()->table()->horizontalHeader();
    // Ten pixels into the first section, the tick column, and halfway down. A header view takes
    // its mouse events through its viewport, hence the viewport position here and the viewport as
    // the target below.
    const QPoint heading(header->sectionViewportPosition(0) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, heading);
    EXPECT_EQ(screen->counterLabel()->text(), "0 Selected");
    EXPECT_FALSE(screen->markAsFoundButton()->property("ticked").toBool());
    // With nothing ticked, the same press now ticks the three serials and passes over the plain
    // batch AB602.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, heading);
    EXPECT_EQ(screen->counterLabel()->text(), "3 Selected");
    EXPECT_FALSE(screen->selection().contains(QStringLiteral("AB602")));
}

TEST_F(LostStockTest, ASearchStartsOverWithNothingTicked)
{
    tickRow(0);
    ASSERT_EQ(screen->counterLabel()->text(), "1 Selected");
    QComboBox *searchBy = screen->searchByBox();
    const int sn = searchBy->findData(QStringLiteral("sn"));
    searchBy->setCurrentIndex(sn);
    // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user, so
    // the test sends it to stand for one.
    emit searchBy->activated(sn);
    ASSERT_TRUE(screen->searchBox());
    QTest::keyClicks(screen->searchBox(), QStringLiteral("B"));
    // The requests of the search-by change and of the keystroke may reach the server in either order.
    const auto askedFor = [&](const QString &query) {
        for (const RecordedRequest &request : requestsTo("GET", kLostPath))
            if (request.query == query)
                return true;
        return false;
    };
    // Awaiting this very request keeps settle() from being satisfied by the list as it was before
    // the search went out.
    ASSERT_TRUE(waitUntil([&] { return askedFor(QStringLiteral("page=0&searchField=sn&query=B")); }));
    settle();
    EXPECT_EQ(screen->counterLabel()->text(), "0 Selected");
    EXPECT_TRUE(screen->selection().isEmpty());

    // An empty page takes the place of the first reply, and the Z is added to the B already typed.
    // With no rows the screen's grid has no inner grid at all, so the pointer is null and the
    // empty text is shown instead.
    apiServer.on("GET", kLostPath, result({{"productBatches", Json::array()}, {"page", 1}}));
    QTest::keyClicks(screen->searchBox(), QStringLiteral("Z"));
    settle();
    EXPECT_FALSE(screen->grid()->grid());
    EXPECT_EQ(shownText(screen->grid(), QStringLiteral("gridEmptyText")), "No items found in lost !");
}

TEST_F(LostStockTest, OneSerialIsMarkedFromItsRowAndTheListComesAgain)
{
    apiServer.on("PUT", "/product/batch/mark-as-found/L1", result(Json::object()));
    // Opening the page has already asked for the list, so only a count above this one proves a
    // reload.
    const int before = static_cast<int>(requestsTo("GET", kLostPath).size());
    // Row 1 is the unit C, hence AB601SN2 in the title and C alone in the request body.
    clickCell(screen->grid()->grid(), 1, QStringLiteral("moveToFound"));
    QWidget *question = nullptr;
    // The dialog is looked for among the top-level widgets by name, and only a visible one counts,
    // so one that has closed but is not yet destroyed is passed over.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("markSerialAsFoundQuestion") && w->isVisible())
                question = w;
        return question != nullptr;
    }));
    EXPECT_TRUE(question->findChild<QLabel *>(QStringLiteral("title"))->text().contains("AB601SN2"));
    QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("dialogButton0")), Qt::LeftButton);
    // The list is asked for only after the mark has been answered, so once this holds the PUT is
    // among the recorded requests.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", kLostPath).size() > before; }));
    const QList<RecordedRequest> puts = requestsTo("PUT", "/product/batch/mark-as-found/L1");
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(bodyOf(puts.first()), Json::parse(R"({"serialNumbers":["C"],"quantityToMark":1})"));
}

// The reply is held for 600 ms, which leaves time to try each way of closing the question while
// its request runs. The list may be asked for only after that reply.
TEST_F(LostStockTest, ARowsSerialQuestionStaysUntilItsRequestHasReturned)
{
    ScriptedReply held = result(Json::object());
    held.delay = std::chrono::milliseconds(600);
    apiServer.on("PUT", "/product/batch/mark-as-found/L1", held);
    const qsizetype before = requestsTo("GET", kLostPath).size();
    clickCell(screen->grid()->grid(), 0, QStringLiteral("moveToFound"));
    // A guarded pointer turns null if the dialog is destroyed, so an unwanted close fails the
    // checks below instead of making them read freed memory.
    QPointer<QDialog> question;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("markSerialAsFoundQuestion") && w->isVisible())
                question = qobject_cast<QDialog *>(w);
        return question != nullptr;
    }));
    QPointer<QPushButton> mark = question->findChild<QPushButton *>(QStringLiteral("dialogButton0"));
    QTest::mouseClick(mark, Qt::LeftButton);
    // The server has the request but has not answered it: the attempts below have to fall within
    // this window.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("PUT", "/product/batch/mark-as-found/L1").size() == 1; }));

    // Escape, the window's close, "Cancel" and a second press all leave it, and the list, as they are.
    QTest::keyClick(question, Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_TRUE(question && question->isVisible()) << "Escape";
    question->close();
    QApplication::processEvents();
    ASSERT_TRUE(question && question->isVisible()) << "the window's close";
    QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("dialogButton1")), Qt::LeftButton);
    QTest::mouseClick(mark, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(question && question->isVisible()) << "Cancel";
    EXPECT_EQ(requestsTo("GET", kLostPath).size(), before) << "no list before the mark has landed";

    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", kLostPath).size() > before; }));
    // Still a single PUT, which shows that the second press on the mark button sent nothing.
    EXPECT_EQ(requestsTo("PUT", "/product/batch/mark-as-found/L1").size(), 1);
    EXPECT_TRUE(toasts.messages().isEmpty()) << toasts.messages().join('|').toStdString();
}

// Uses the dialog on its own, with a map built by hand. The progress is the share done, to two
// decimals: 1 of 3 gives 33.33 and 2 of 3 gives 66.67, with 0.00 shown before the first.
TEST_F(LostStockTest, BulkRunShowsItsProgressAndSaysHowManyFailed)
{
    LostBatchMap batches;
    for (int i = 1; i <= 3; ++i) {
        ProductBatchModel batch =
            ProductBatchModel::fromJson(lostBatch(QStringLiteral("B%1").arg(i), 700 + i, Json::object()));
        // The key is the batch id, which is also the last part of the path its PUT goes to. Each
        // entry carries one serial.
        batches.insert(batch.id, LostBatchEntry{batch, {QStringLiteral("S%1").arg(i)}});
        apiServer.on("PUT", QStringLiteral("/product/batch/mark-as-found/B%1").arg(i), result(Json::object()));
    }
    int refreshed = 0;
    auto *dialog = new MarkAsFoundInBulkProductBatchAlertDialog(
        batches, [&] { ++refreshed; }, 3, screen);
    QStringList shown;
    // Connected before the run starts, or the opening 0.00 % would be missed.
    QObject::connect(dialog, &MarkAsFoundInBulkProductBatchAlertDialog::progressShown,
                     [&](const QString &text) { shown << text; });
    dialog->open();
    QTest::mouseClick(dialog->markButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return refreshed == 1; }));
    EXPECT_EQ(shown, (QStringList{"0.00 % Completed", "33.33 % Completed", "66.67 % Completed", "100.00 % Completed"}));
    EXPECT_TRUE(toasts.messages().contains("Mark as found completed"));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    // One refusal: said, and the others still go.
    toasts.clear();
    apiServer.on("PUT", "/product/batch/mark-as-found/B2", ScriptedReply::json(422, R"({"result":"Batch locked"})"));
    auto *second = new MarkAsFoundInBulkProductBatchAlertDialog(
        batches, [&] { ++refreshed; }, 3, screen);
    second->open();
    QTest::mouseClick(second->markButton(), Qt::LeftButton);
    // The refresh callback runs after a run with a refusal too. The server's own `result` text is
    // shown as a toast, and the closing toast gives the number of failures in place of the
    // completed message.
    ASSERT_TRUE(waitUntil([&] { return refreshed == 2; }));
    EXPECT_TRUE(toasts.messages().contains("Batch locked"));
    EXPECT_FALSE(toasts.messages().contains("Mark as found completed"));
    EXPECT_TRUE(toasts.messages().contains("Mark as found failed for 1 of 3 batches"));
    // Two requests, one from each run: the refusal of B2 did not keep the second run from reaching
    // B3.
    EXPECT_EQ(requestsTo("PUT", "/product/batch/mark-as-found/B3").size(), 2);
    delete dialog;
    delete second;
}

TEST_F(LostStockTest, SerialAndQuantityDialogsSendWhatWasChosen)
{
    ProductBatchModel batch = ProductBatchModel::fromJson(
        lostBatch("L9", 609, {{"serialNumberLost", {"S0", "S1", "S2"}}, {"lostStock", 2.0}}));
    apiServer.on("PUT", "/product/batch/mark-as-found/L9", result(Json::object()));
    auto *serials = new SerialNumberLostSelectorMarkAsFoundAlertDialog(batch, screen);
    serials->open();
    EXPECT_FALSE(serials->markButton()->isVisible());
    // Pressed 6 pixels from the left edge, on the tick mark itself. S2 is ticked before S0, and
    // the request body must keep that order.
    QTest::mouseClick(serials->line(2), Qt::LeftButton, {}, QPoint(6, serials->line(2)->height() / 2));
    QTest::mouseClick(serials->line(0), Qt::LeftButton, {}, QPoint(6, serials->line(0)->height() / 2));
    QTest::mouseClick(serials->markButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return serials->result() == QDialog::Accepted; }));
    EXPECT_EQ(bodyOf(requestsTo("PUT", "/product/batch/mark-as-found/L9").value(0)),
              Json::parse(R"({"serialNumbers":["S2","S0"],"quantityToMark":2})"));

    auto *quantity = new MarkAsFoundForSNDisabledProductAlertDialog(batch, screen);
    quantity->open();
    // With 2 units lost, 2.5 is not whole, 3 is too many and 0 too few. Toasts are cleared on each
    // pass, so the count belongs to one text alone, and the message read after the loop is the one
    // for 0.
    for (const char *text : {"", "2.5", "3", "0"}) {
        SCOPED_TRACE(text);
        toasts.clear();
        quantity->quantityField()->setText(QString::fromLatin1(text));
        QTest::mouseClick(quantity->markButton(), Qt::LeftButton);
        EXPECT_EQ(toasts.messages().size(), 1);
    }
    EXPECT_EQ(toasts.messages().value(0), "Please enter a whole number from 1 to 2 !");
    // This one PUT came from the serial dialog above, so none of the refused texts sent anything.
    EXPECT_EQ(requestsTo("PUT", "/product/batch/mark-as-found/L9").size(), 1);
    quantity->quantityField()->setText(QStringLiteral("2"));
    QTest::mouseClick(quantity->markButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return quantity->result() == QDialog::Accepted; }));
    // The quantity dialog sends only a count and leaves the serials empty, even though this batch
    // has some.
    EXPECT_EQ(bodyOf(requestsTo("PUT", "/product/batch/mark-as-found/L9").value(1)),
              Json::parse(R"({"serialNumbers":[],"quantityToMark":2})"));
    delete serials;
    delete quantity;
}

TEST_F(LostStockTest, ADragOverTheBatchRowIsRefusedWithOneToast)
{
    PagedGridTable *table = screen->grid()->grid()->table();
    // visualRect answers in viewport coordinates, which is why the press and the release are sent
    // to the viewport.
    const QPoint first = table->visualRect(source->index(0, source->columnOf(QStringLiteral("sku")))).center();
    // A drag asks for the rows from the press to the pointer again at each move.
    QTest::mousePress(table->viewport(), Qt::LeftButton, {}, first);
    // Three moves with the button held make up one drag. Each asks for rows 0 to 3, which takes in
    // the plain batch, yet the refusal may be told only once for the whole gesture.
    for (int move = 0; move < 3; ++move)
        screen->grid()->selection()->select(rows(0, 3), QItemSelectionModel::ToggleCurrent | QItemSelectionModel::Rows);
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, first);
    EXPECT_EQ(toasts.messages(), (QStringList{"Please mark this item as found individually !"}));
    EXPECT_FALSE(screen->selection().contains(QStringLiteral("AB602")));
    // The next press is a new gesture, refused anew.
    tickRow(3);
    EXPECT_EQ(toasts.messages().size(), 2);
}

TEST_F(LostStockTest, ARowsDialogClosedWithCancelBringsTheListAgain)
{
    // Row 0 opens the serial question and row 3 the quantity dialog, and the two name their cancel
    // buttons differently. Cancelling either one brings the list again although nothing was
    // marked.
    for (int row : {0, 3}) {
        SCOPED_TRACE(row);
        const qsizetype before = requestsTo("GET", kLostPath).size();
        clickCell(screen->grid()->grid(), row, QStringLiteral("moveToFound"));
        QDialog *dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && (w->objectName() == QLatin1String("markSerialAsFoundQuestion") ||
                                       w->objectName() == QLatin1String("markAsFoundQuantityDialog")))
                    dialog = qobject_cast<QDialog *>(w);
            return dialog != nullptr;
        }));
        const QString cancel = row == 3 ? QStringLiteral("quantityCancel") : QStringLiteral("dialogButton1");
        QTest::mouseClick(dialog->findChild<QPushButton *>(cancel), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", kLostPath).size() > before; }));
        // The list has been asked for but may not have arrived. The next pass clicks in the grid,
        // so the reload has to finish first.
        source = settle();
        ASSERT_TRUE(source);
    }
    EXPECT_TRUE(requestsTo("PUT", "/product/batch/mark-as-found/L1").isEmpty());
    EXPECT_TRUE(requestsTo("PUT", "/product/batch/mark-as-found/L2").isEmpty());
}

TEST_F(LostStockTest, ALinkedTerminalIsToldToUseTheAdminPanel)
{
    writeBoundTerminal();
    startBoundSession();
    ASSERT_TRUE(session->terminal());
    // Set before the page is made, so that the screen under test comes up with a session tied to a
    // terminal.
    context.session = session.get();
    QWidget *linked = showPage(factory(store, nullptr));
    auto *terminalScreen = linked->findChild<ProductBatchLostStockScreen *>();
    ASSERT_TRUE(terminalScreen);
    // The inner grid can be null, as it is for an empty list, so it is awaited along with the end
    // of loading before a cell is clicked.
    ASSERT_TRUE(waitUntil([&] { return !terminalScreen->grid()->isLoading() && terminalScreen->grid()->grid(); }));
    QApplication::processEvents();
    toasts.clear();
    // Ticking still works on a linked terminal. What is refused is the marking, both from the
    // button and from a row, with the same message.
    clickCell(terminalScreen->grid()->grid(), 0, QStringLiteral("tick"));
    ASSERT_EQ(terminalScreen->selection().size(), 1);
    QTest::mouseClick(terminalScreen->markAsFoundButton(), Qt::LeftButton);
    clickCell(terminalScreen->grid()->grid(), 1, QStringLiteral("moveToFound"));
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().size() == 2; }));
    EXPECT_EQ(toasts.messages(), (QStringList{"Please login from admin panel to mark as found !",
                                              "Please login from admin panel to mark as found !"}));
    // The refusal takes the place of the question, so no dialog of any kind may be on show.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && qobject_cast<QDialog *>(w)) << w->objectName().toStdString();
}

TEST_F(LostStockTest, TheBulkAndQuantityDialogsStayOpenWhileTheirRequestRuns)
{
    ProductBatchModel batch = ProductBatchModel::fromJson(lostBatch("H1", 801, {{"lostStock", 3.0}}));
    ScriptedReply held = result(Json::object());
    // Both dialogs meet this same held reply. The delay has to outlast the Escape and the close
    // tried on each, or they would find the dialog already finished.
    held.delay = std::chrono::milliseconds(600);
    apiServer.on("PUT", "/product/batch/mark-as-found/H1", held);
    LostBatchMap batches;
    batches.insert(batch.id, LostBatchEntry{batch, {QStringLiteral("S1")}});
    int refreshed = 0;
    auto *bulk = new MarkAsFoundInBulkProductBatchAlertDialog(
        batches, [&] { ++refreshed; }, 1, screen);
    bulk->open();
    QTest::mouseClick(bulk->markButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return requestsTo("PUT", "/product/batch/mark-as-found/H1").size() == 1; }));
    // Escape arrives as a key press and close() as a close event, and the dialog has to turn down
    // both while its request runs.
    QTest::keyClick(bulk, Qt::Key_Escape);
    bulk->close();
    EXPECT_TRUE(bulk->isVisible());
    ASSERT_TRUE(waitUntil([&] { return refreshed == 1; }));
    EXPECT_EQ(bulk->result(), QDialog::Accepted);
    EXPECT_TRUE(toasts.messages().contains("Mark as found completed"));

    auto *quantity = new MarkAsFoundForSNDisabledProductAlertDialog(batch, screen);
    quantity->open();
    quantity->quantityField()->setText(QStringLiteral("2"));
    QTest::mouseClick(quantity->markButton(), Qt::LeftButton);
    // Checked with no wait in between: the dialog must be busy by the time the press returns.
    ASSERT_TRUE(quantity->isBusy());
    QTest::keyClick(quantity, Qt::Key_Escape);
    quantity->close();
    EXPECT_TRUE(quantity->isVisible());
    ASSERT_TRUE(waitUntil([&] { return quantity->result() == QDialog::Accepted; }));
    // Idle again, Escape closes as ever.
    auto *idle = new MarkAsFoundForSNDisabledProductAlertDialog(batch, screen);
    idle->open();
    QTest::keyClick(idle, Qt::Key_Escape);
    EXPECT_FALSE(idle->isVisible());
    delete bulk;
    delete quantity;
    delete idle;
}

// An unreadable reply is not handled like a refusal. After a 422 the run goes on and counts the
// failure; here it ends at E2 with one toast, E3 is not asked, progress returns to 0 and the
// dialog is back at its question without a refresh.
TEST_F(LostStockTest, ABulkRunStopsAtAnUnreadableReplyAndAsksAgain)
{
    LostBatchMap batches;
    for (int i = 1; i <= 3; ++i) {
        ProductBatchModel batch =
            ProductBatchModel::fromJson(lostBatch(QStringLiteral("E%1").arg(i), 710 + i, Json::object()));
        batches.insert(batch.id, LostBatchEntry{batch, {QStringLiteral("S%1").arg(i)}});
        apiServer.on("PUT", QStringLiteral("/product/batch/mark-as-found/E%1").arg(i), result(Json::object()));
    }
    // A reply that cannot be read raises in the request.
    apiServer.on("PUT", "/product/batch/mark-as-found/E2", ScriptedReply::json(200, "<html>gateway</html>"));
    int refreshed = 0;
    auto *dialog = new MarkAsFoundInBulkProductBatchAlertDialog(
        batches, [&] { ++refreshed; }, 3, screen);
    dialog->open();
    QTest::mouseClick(dialog->markButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !dialog->isBusy(); }));
    EXPECT_EQ(toasts.messages().size(), 1);
    EXPECT_FALSE(toasts.messages().contains("Mark as found completed"));
    EXPECT_EQ(dialog->progress(), 0);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->markButton()->isVisible()) << "back to the question";
    EXPECT_EQ(refreshed, 0);
    EXPECT_TRUE(requestsTo("PUT", "/product/batch/mark-as-found/E3").isEmpty());

    // Asked again, the run starts over from the first batch.
    apiServer.on("PUT", "/product/batch/mark-as-found/E2", result(Json::object()));
    QTest::mouseClick(dialog->markButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return refreshed == 1; }));
    // E1 succeeded in the first run and is still sent again, since a new run does not skip what
    // was done before. E3 is reached only by the second run.
    EXPECT_EQ(requestsTo("PUT", "/product/batch/mark-as-found/E1").size(), 2);
    EXPECT_EQ(requestsTo("PUT", "/product/batch/mark-as-found/E3").size(), 1);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    delete dialog;
}

TEST_F(LostStockTest, TheSerialDialogSkipsUnitsNotInStockAndClosesOnAPressOutside)
{
    ProductBatchModel batch =
        ProductBatchModel::fromJson(lostBatch("L8", 608, {{"serialNumberLost", {"S0", "", "S2"}}}));
    apiServer.on("PUT", "/product/batch/mark-as-found/L8", result(Json::object()));
    auto *serials = new SerialNumberLostSelectorMarkAsFoundAlertDialog(batch, screen);
    serials->open();
    ASSERT_TRUE(serials->isVisible());
    // The middle unit keeps its line, disabled, so line(2) is still S2 and the lines match the
    // places in serialNumberLost.
    EXPECT_EQ(serials->line(1)->text(), "Item not in stock !");
    EXPECT_FALSE(serials->line(1)->isEnabled());
    QTest::mouseClick(serials->line(1), Qt::LeftButton, {}, QPoint(6, serials->line(1)->height() / 2));
    EXPECT_FALSE(serials->line(1)->isChecked());
    EXPECT_FALSE(serials->markButton()->isVisible());
    QTest::mouseClick(serials->line(2), Qt::LeftButton, {}, QPoint(6, serials->line(2)->height() / 2));
    saveScreenshot(serials, QStringLiteral("lost_stock_serial_dialog"));
    QTest::mouseClick(serials->markButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return serials->result() == QDialog::Accepted; }));
    EXPECT_EQ(bodyOf(requestsTo("PUT", "/product/batch/mark-as-found/L8").value(0)),
              Json::parse(R"({"serialNumbers":["S2"],"quantityToMark":1})"));
    delete serials;

    // A press on the window beside it, as the platform delivers it, closes it with no result.
    auto *other = new SerialNumberLostSelectorMarkAsFoundAlertDialog(batch, screen);
    other->open();
    QApplication::processEvents();
    ASSERT_TRUE(other->isVisible());
    QWindow *window = screen->window()->windowHandle();
    ASSERT_TRUE(window);
    // Sent to the window rather than to a widget, so Qt itself decides where the press goes while
    // the dialog is open. The point has to lie outside the dialog.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(3, 3));
    QApplication::processEvents();
    EXPECT_FALSE(other->isVisible());
    // A dialog that was never finished also reads Rejected, so it is the visibility check above
    // that proves the closing.
    EXPECT_EQ(other->result(), QDialog::Rejected);
    EXPECT_EQ(requestsTo("PUT", "/product/batch/mark-as-found/L8").size(), 1);
    delete other;
}

TEST_F(LostStockTest, ClosingTheScreenUnderTheBulkDialogEndsTheWaitForIt)
{
    tickRow(0);
    ASSERT_EQ(screen->selection().size(), 1);
    auto done = std::make_shared<bool>(false);
    // A QCoro task starts at once and runs on after its returned object is dropped. The dialog is
    // therefore open by the next line, and the flag reports the end later.
    noteWhenDone(screen->markAsFound(), done);
    QPointer<MarkAsFoundInBulkProductBatchAlertDialog> dialog = screen->bulkDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(*done);
    // The dialog goes with its screen: Qt says nothing of it finishing, yet the waiting task ends.
    delete page;
    page = nullptr;
    EXPECT_TRUE(dialog.isNull());
    // The flag is set only if markAsFound() comes back from its wait on a dialog that no longer
    // exists. A wait for the finished signal alone would never end here.
    EXPECT_TRUE(waitUntil([&] { return *done; }));
}

} // namespace
} // namespace pos::test
