// The sent and received lists against the loopback backend: the exact queries, the status chips, the tick rule
// with "Select all", "Update" starting a transfer's items with nothing ticked, cancelling sent items, and
// accepting received ones with the print offer on a loopback printer.

#include "model/model_fixture.h"
#include "route/route_paths.h"
#include "screen/transfer_stock/received/received_stock_bloc_provider.h"
#include "screen/transfer_stock/received/received_stock_transfer_actions_screen.h"
#include "screen/transfer_stock/received/stock_transfer_received_home.h"
#include "screen/transfer_stock/sent/cancel_sent_stock_tranasfer.h"
#include "screen/transfer_stock/sent/sent_stock_bloc_provider.h"
#include "screen/transfer_stock/sent/stock_transfer_sent_home.h"
#include "screen/transfer_stock/transfer_fixture.h"
#include "screen/transfer_stock/transfer_grid.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace pos::test::transfer {
namespace {

const QString kItemsPath = QStringLiteral("/stock/transfer/items/s1");

// Serves one page of transfers and one page of items to both the sent and the received screens,
// which ask the same paths and differ in their queries.
class TransferListsTest : public TransferTest
{
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        if (HasFatalFailure())
            return;
        // The second status has mixed case and stray spaces, to show that the chip's colour is
        // found in spite of them.
        apiServer.on("GET", "/stock/transfer/s1",
                     ScriptedReply::json(200, pageReply("stockTransfers",
                                                        {transferJson("t1", 31, "PENDING"),
                                                         transferJson("t2", 32, " Partially Transferred ")},
                                                        1)));
        // One item for each status. Only i1 (pending, 5) and i3 (rejected, 2) can be ticked, and
        // only i2 is given a product on the receiving side here.
        apiServer.on(
            "GET", kItemsPath,
            ScriptedReply::json(
                200, pageReply("stockTransferItems",
                               {itemJson("i1", {{"status", "pending"}, {"quantityToTransfer", 5}}),
                                itemJson("i2", {{"status", "partially transferred"},
                                                {"toProduct", loadModelJson("products_page.json")["products"][0]},
                                                {"toSku", "AB77"}}),
                                itemJson("i3", {{"status", "rejected"}, {"quantityToTransfer", 2}}),
                                itemJson("i4", {{"status", "cancelled"}}), itemJson("i5", {{"status", "transferred"}})},
                               1)));
    }

    // Finds the column by name, so the tests do not depend on the order of the columns.
    QColor chipColour(PagedGridSource *source, int row) const
    {
        return source->data(source->index(row, source->columnOf(QStringLiteral("status"))), Qt::BackgroundRole)
            .value<QColor>();
    }
};

TEST_F(TransferListsTest, TransferListsSendTheirQueriesAndColourTheirStatus)
{
    auto *sent = qobject_cast<StockTransferSentHome *>(open(paths::stockTransferSent));
    ASSERT_TRUE(sent);
    PagedGridView *grid = settledGrid(sent->table());
    ASSERT_TRUE(grid);
    PagedGridSource *source = grid->source();
    EXPECT_EQ(source->text(0, QStringLiteral("reference")), "TR31");
    EXPECT_EQ(chipColour(source, 0), QColor(0xFF, 0xA7, 0x26));
    // Brown is for a partly completed transfer in this list; the items list below paints the same
    // status green.
    EXPECT_EQ(chipColour(source, 1), QColor(0x8D, 0x6E, 0x63));
    // The shown text is upper-cased but keeps its spaces, so the trimming affects the choice of
    // colour and not the display.
    EXPECT_EQ(source->text(1, QStringLiteral("status")), " PARTIALLY TRANSFERRED ");
    QTest::keyClicks(sent->searchField(), QStringLiteral("12"));
    // Every keystroke asks again; the last one asks for the whole text.
    ASSERT_TRUE(waitUntil([&] {
        // Looks through every request so far, because the keystroke requests need not end with the
        // one wanted at the moment of the check.
        for (const RecordedRequest &request : requestsTo("GET", "/stock/transfer/s1"))
            if (queryValue(request, QStringLiteral("transferId")) == QLatin1String("12"))
                return true;
        return false;
    }));
    // The first request is the one made on opening, before anything was typed, so transferId is
    // empty. Sent means that the own store stands in fromStore.
    EXPECT_EQ(requestsTo("GET", "/stock/transfer/s1").first().query,
              "&page=0&status=all&type=all&orderBy=created&sortBy=desc&fromStore=s1"
              "&toStore=&fromInChargeStaff=&toInChargeStaff=&transferId=");

    // The sent screen used the same path, so its requests must go before last() can be trusted to
    // mean the received screen.
    apiServer.clearRequests();
    auto *received = qobject_cast<StockTransferReceivedHome *>(open(paths::stockTransferReceived));
    ASSERT_TRUE(received);
    QTest::keyClicks(received->searchField(), QStringLiteral("T"));
    ASSERT_TRUE(waitUntil([&] {
        const auto requests = requestsTo("GET", "/stock/transfer/s1");
        return !requests.isEmpty() && queryValue(requests.last(), QStringLiteral("query")) == QLatin1String("T");
    }));
    // Here the own store moves to toStore, and the typed text goes out twice, as query and as
    // transferId.
    EXPECT_EQ(requestsTo("GET", "/stock/transfer/s1").last().query,
              "query=T&page=0&status=all&type=all&orderBy=created&sortBy=desc&fromStore=&toStore=s1"
              "&fromInChargeStaff=&toInChargeStaff=&transferId=T");
}

TEST_F(TransferListsTest, UpdateStartsWithNothingTickedAndSelectAllTakesTheTickableRows)
{
    auto *sent = qobject_cast<StockTransferSentHome *>(open(paths::stockTransferSent));
    ASSERT_TRUE(sent);
    ASSERT_TRUE(settledGrid(sent->table()));
    SentStockBloc &bloc = SentStockBlocProvider::of(sent);
    // Plants a tick left over from earlier work, which "Update" has to drop.
    bloc.addToList(QStringLiteral("old"), item(QStringLiteral("old")));
    // The button is named after the transfer number 31, not after the record's id "t1".
    auto *update = sent->findChild<QPushButton *>(QStringLiteral("transferIdButton:31"));
    ASSERT_TRUE(update);
    // In sight without scrolling sideways, beside the transfer's reference.
    sent->window()->resize(1280, 720);
    QApplication::processEvents();
    // Maps the button's right edge into the window: at 1280 pixels wide it must still lie inside.
    EXPECT_LE(update->mapTo(sent->window(), QPoint(update->width(), 0)).x(), 1280);
    QTest::mouseClick(update, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return location() == paths::stockTransferSentItemList; }));
    EXPECT_TRUE(bloc.selectedStocks().value().isEmpty());
    auto *items = qobject_cast<StockTransferSentItemHome *>(top());
    ASSERT_TRUE(items);
    // Nothing is ticked yet, so there is nothing to cancel and the button stays hidden.
    EXPECT_FALSE(items->cancelButton()->isVisible());
    PagedGridView *grid = settledGrid(items->table());
    ASSERT_TRUE(grid);
    const RecordedRequest request = requestsTo("GET", kItemsPath).last();
    // The number 31 of the pressed row arrives as the transferId filter, and items are ordered by
    // name ascending where transfers go by newest first.
    EXPECT_EQ(request.query, "query=&page=0&status=all&type=all&orderBy=name&sortBy=asc&fromStore=s1&toStore="
                             "&fromInChargeStaff=&toInChargeStaff=&transferId=31");
    PagedGridSource *source = grid->source();
    // On items a partial transfer is green; a rejected one red and tickable.
    EXPECT_EQ(chipColour(source, 1), QColor(0x66, 0xBB, 0x6A));
    EXPECT_EQ(chipColour(source, 2), QColor(0xEF, 0x53, 0x50));

    clickHeading(grid);
    // Five rows are shown and two taken: the partly transferred, cancelled and transferred items
    // are passed over.
    EXPECT_EQ(bloc.selectedStocks().value().keys(), (QList<QString>{"i1", "i3"}));
    EXPECT_EQ(items->cancelButton()->badgeText(), "2");
    // With the tickable rows all ticked, the same heading clears them again.
    clickHeading(grid);
    EXPECT_TRUE(bloc.selectedStocks().value().isEmpty());
    // The three entries are "old", i1 and i3. Ticks and quantities are kept separately, so
    // clearing the first leaves the second.
    EXPECT_EQ(bloc.skuAndQtyController().value().size(), 3) << "unticking keeps the quantities, the earlier one's too";
}

TEST_F(TransferListsTest, CancellingSentItemsSendsTheItemIdsAndLandsOnTheHub)
{
    // The extra value is the transfer number, handed over directly instead of through the "Update"
    // button.
    auto *items = qobject_cast<StockTransferSentItemHome *>(open(paths::stockTransferSentItemList, 31));
    ASSERT_TRUE(items);
    ASSERT_TRUE(settledGrid(items->table()));
    // Ticks i3 before i1, against the order of the rows, so that the body can show which order is
    // followed.
    ASSERT_TRUE(clickTick(items, QStringLiteral("itemTickBox:i3")));
    ASSERT_TRUE(clickTick(items, QStringLiteral("itemTickBox:i1")));
    EXPECT_FALSE(items->findChild<QCheckBox *>(QStringLiteral("itemTickBox:i4"))->isEnabled());
    QTest::mouseClick(items->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return location() == paths::stockTransferSentItemListAction; }));
    auto *cancel = qobject_cast<CancelSentStockTransfer *>(top());
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->destination()->nameLabel()->text(), "High Street");
    // Quantity fields on this form go by item id, where the create form uses the SKU.
    QLineEdit *field = cancel->form()->quantityField(QStringLiteral("i1"));
    field->selectAll();
    // One more than the 5 of i1, so the press must end in the field's message and open no
    // confirmation.
    QTest::keyClicks(field, QStringLiteral("6"));
    QTest::mouseClick(cancel->actionButton(), Qt::LeftButton);
    EXPECT_EQ(cancel->form()->messageLabel(QStringLiteral("i1"))->text(), "5 items available for cancel.");
    EXPECT_EQ(dialogNamed(QStringLiteral("transferConfirmation")), nullptr);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("5"));

    // The first attempt is refused by the backend, the second accepted, on the same open screen.
    apiServer.on("PUT", "/stock/transfer/cancel", refusal(QStringLiteral("Already received")));
    QTest::mouseClick(cancel->actionButton(), Qt::LeftButton);
    QWidget *dialog = dialogNamed(QStringLiteral("transferConfirmation"));
    ASSERT_TRUE(dialog);
    // The reason is typed in this first dialog only. The second attempt types none, yet its body
    // carries "Damaged", so the text outlives the dialog.
    QTest::keyClicks(dialog->findChild<QPlainTextEdit *>(QStringLiteral("cancelReason")), QStringLiteral("Damaged"));
    QTest::mouseClick(dialogButton(dialog, 1), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialogNamed(QStringLiteral("transferConfirmation")) == nullptr; }));
    EXPECT_TRUE(toasts.messages().contains("Already received"));
    EXPECT_EQ(top(), cancel) << "a refusal keeps the screen and the ticks";
    // Taken while the screen is open and still read after the return to the hub.
    SentStockBloc &bloc = SentStockBlocProvider::of(cancel);
    EXPECT_EQ(bloc.selectedStocks().value().size(), 2);

    apiServer.on("PUT", "/stock/transfer/cancel", ScriptedReply::json(200, resultReply(Json::object())));
    QTest::mouseClick(cancel->actionButton(), Qt::LeftButton);
    dialog = dialogNamed(QStringLiteral("transferConfirmation"));
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialogButton(dialog, 1), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return location() == paths::stockTransfer; }));
    const QList<RecordedRequest> puts = requestsTo("PUT", "/stock/transfer/cancel");
    // The refused attempt counts too, so the accepted body is the last of two.
    ASSERT_EQ(puts.size(), 2);
    // Items follow the order of ticking, i3 then i1. The untouched i3 goes out as 1 although its
    // line holds 2, so a quantity starts at 1; i1 has the 5 typed above.
    EXPECT_EQ(bodyOf(puts.last()), Json::parse(R"({"staffInCharge":"st1","cancelReason":"Damaged","items":[
        {"stockTransferId":"i3","quantityToCancel":1},{"stockTransferId":"i1","quantityToCancel":5}]})"));
    EXPECT_TRUE(bloc.selectedStocks().value().isEmpty());
}

TEST_F(TransferListsTest, AnUnreadableCancelReplyKeepsTheScreenAndTheTicks)
{
    // A reply that cannot be read raises in the request.
    apiServer.on("PUT", "/stock/transfer/cancel", ScriptedReply::json(200, "<html>gateway</html>"));
    // Both lists lead to the same cancel request, so one scripted reply serves the two rounds.
    for (const QString &list : {paths::stockTransferSentItemList, paths::stockTransferReceivedItemList}) {
        SCOPED_TRACE(list.toStdString());
        auto *items = qobject_cast<TransferItemListScreen *>(open(list, 31));
        ASSERT_TRUE(items);
        ASSERT_TRUE(settledGrid(items->table()));
        ASSERT_TRUE(clickTick(items, QStringLiteral("itemTickBox:i1")));
        QTest::mouseClick(items->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return qobject_cast<StockItemActionScreen *>(top()) != nullptr; }));
        auto *cancel = qobject_cast<StockItemActionScreen *>(top());
        // The received list also has an accept button leading to the same kind of screen, so the
        // action is checked before going on.
        EXPECT_NE(cancel->action(), StockItemAction::acceptReceived);
        // The two rounds end up on different paths, so the path is remembered here instead of
        // being spelled out.
        const QString shownAt = location();
        // The screen takes presses once it is shown, on the next turn.
        settle();
        toasts.clear();
        ASSERT_TRUE(pressAndConfirm(cancel->actionButton()));
        ASSERT_TRUE(confirmationClosed());
        // The failure must be told once, with no success message beside it.
        EXPECT_EQ(toasts.messages().size(), 1);
        EXPECT_FALSE(toasts.messages().contains("stock transfer cancelled successfully"));
        EXPECT_EQ(top(), cancel);
        EXPECT_EQ(location(), shownAt);
        EXPECT_FALSE(cancel->isBusy());
        // The row is the bloc's tick: still there.
        ASSERT_TRUE(cancel->form()->quantityField(QStringLiteral("i1")));
        // The quantity is still the starting 1, so the failure changed neither the tick nor its
        // number.
        EXPECT_EQ(cancel->form()->quantityField(QStringLiteral("i1"))->text(), "1");
    }
    // One request for each list: both rounds got as far as the backend.
    EXPECT_EQ(requestsTo("PUT", "/stock/transfer/cancel").size(), 2);
}

TEST_F(TransferListsTest, AcceptingPrintsTheReceiptAsOftenAsAskedAndARefusalKeepsAll)
{
    auto *items = qobject_cast<StockTransferReceivedItemHome *>(open(paths::stockTransferReceivedItemList, 31));
    ASSERT_TRUE(items);
    PagedGridView *grid = settledGrid(items->table());
    ASSERT_TRUE(grid);
    // Item i2 was given a product on the receiving side, so it has a view button; i5 was not.
    EXPECT_TRUE(items->findChild<QPushButton *>(QStringLiteral("viewEdit:i2")));
    EXPECT_FALSE(items->findChild<QPushButton *>(QStringLiteral("viewEdit:i5"))) << "no product to view";
    ASSERT_TRUE(clickTick(items, QStringLiteral("itemTickBox:i1")));
    // A single tick brings up both actions on the received list.
    EXPECT_TRUE(items->cancelButton()->isVisible());
    EXPECT_TRUE(items->acceptButton()->isVisible());
    saveScreenshot(items, QStringLiteral("transfer_received_items"));
    QTest::mouseClick(items->acceptButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return location() == paths::stockTransferReceivedItemListAction; }));
    auto *accept = qobject_cast<ReceivedStockTransferActionsScreen *>(top());
    ASSERT_TRUE(accept);
    EXPECT_EQ(accept->action(), StockItemAction::acceptReceived);
    EXPECT_EQ(accept->actionButton()->text(), "Accept stock transfer");
    EXPECT_EQ(accept->origin()->nameLabel()->text(), "Riverside");
    ReceivedStockBloc &bloc = ReceivedStockBlocProvider::of(accept);

    apiServer.on("PUT", "/stock/transfer/accept", refusal(QStringLiteral("Transfer was cancelled")));
    QTest::mouseClick(accept->actionButton(), Qt::LeftButton);
    QWidget *dialog = dialogNamed(QStringLiteral("transferConfirmation"));
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialogButton(dialog, 1), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialogNamed(QStringLiteral("transferConfirmation")) == nullptr; }));
    EXPECT_EQ(top(), accept);
    // The tick survives the refusal, so the second attempt below can go out without ticking again.
    EXPECT_EQ(bloc.selectedStocks().value().keys(), (QList<QString>{"i1"}));

    // The accept reply has to carry a bundle here, unlike the empty object that is enough for
    // cancelling, because the print offer follows from it.
    Json bundle = loadModelJson("posted_bundle.json");
    apiServer.on("PUT", "/stock/transfer/accept", ScriptedReply::json(200, resultReply(bundle)));
    QTest::mouseClick(accept->actionButton(), Qt::LeftButton);
    dialog = dialogNamed(QStringLiteral("transferConfirmation"));
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialogButton(dialog, 1), Qt::LeftButton);
    // The print dialog comes after the reply, so it is waited for, whereas the confirmation is
    // there as soon as the press returns.
    ASSERT_TRUE(waitUntil([&] { return dialogNamed(QStringLiteral("transferPrintDialog")) != nullptr; }));
    // One unit is accepted out of the 5 on the line, again the untouched starting quantity. Unlike
    // a cancel, the body also names the terminal.
    EXPECT_EQ(bodyOf(requestsTo("PUT", "/stock/transfer/accept").last()),
              Json::parse(R"({"staffInCharge":"st1","terminalInUse":"t1","items":[
                  {"stockTransferItemId":"i1","quantityToAccept":1}]})"));
    EXPECT_TRUE(bloc.selectedStocks().value().isEmpty()) << "cleared before the print offer";
    QWidget *print = dialogNamed(QStringLiteral("transferPrintDialog"));
    // Each press opens one printer connection: the first round brings the count to 1 and 2, the
    // second to 3 and 4. Waiting after each press keeps one job from being taken for the next, and
    // the second round shows that the dialog stays open for further copies.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(dialogButton(print, 1), Qt::LeftButton);
        ASSERT_TRUE(printer.waitForConnections(2 * i + 1));
        QTest::mouseClick(dialogButton(print, 2), Qt::LeftButton);
        ASSERT_TRUE(printer.waitForConnections(2 * i + 2));
    }
    // Exactly four, so no press printed twice.
    EXPECT_EQ(printer.connections().size(), 4);
    for (const QByteArray &bytes : printer.connections())
        EXPECT_FALSE(bytes.isEmpty());
    // Button 0 ends the print offer, and the return to the hub follows from that.
    QTest::mouseClick(dialogButton(print, 0), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return location() == paths::stockTransfer; }));
}

} // namespace
} // namespace pos::test::transfer
