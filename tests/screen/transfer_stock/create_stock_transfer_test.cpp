// The create screen against the loopback backend: the destination list, the quantity checks that keep the
// confirmation closed, the body of the posted transfer, and where a success or a refusal leaves the user.

#include "model/model_fixture.h"
#include "route/route_paths.h"
#include "screen/transfer_stock/create/create_stock_transfer.h"
#include "screen/transfer_stock/create/transfer_stock_bloc_provider.h"
#include "screen/transfer_stock/transfer_fixture.h"
#include "support/screenshot.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace pos::test::transfer {
namespace {

// Starts from the model file's store and replaces four fields, so the rest of the record stays as
// the model tests know it. The phone number is what the destination details are expected to begin
// with.
Json storeRecord(const char *id, const char *name)
{
    Json store = loadModelJson("store.json");
    store["_id"] = id;
    store["name"] = name;
    store["phone"] = "0200 000 000";
    return store;
}

// Each test begins with the bloc already at hand and two batches to pick from, one sold by serial
// number and one by plain quantity. The helpers drive the widgets as a user would, so that
// validators and signal handlers take part.
class CreateStockTransferTest : public TransferTest
{
protected:
    void SetUp() override
    {
        // A fatal assertion in the base only leaves the base's own function. Without the check
        // below, the set-up would go on with a router or session that may not exist.
        TransferTest::SetUp();
        if (HasFatalFailure())
            return;
        // The reply includes "s1", the session's own store, so that the tests can see it left out:
        // three stores come back and two are offered.
        apiServer.on("GET", "/business/stores/biz-1",
                     ScriptedReply::json(
                         200, resultReply(Json::array({storeRecord("s1", "High Street"), storeRecord("s2", "Riverside"),
                                                       storeRecord("s3", "Harbour")}))));
        // The bloc is the route table's: reached through a picker opened once.
        QWidget *picker = open(paths::stockTransferList);
        ASSERT_TRUE(picker);
        bloc = &TransferStockBlocProvider::of(picker);
        // Four serials with three available. A suffix SN2 counts from zero, so on this batch it
        // means "C".
        serial = ProductBatchModel::fromJson(
            batchJson("b1", 501, {{"serialNumberIndexes", {"A", "B", "C", "D"}}, {"availableStock", 3}}));
        // Five available at a cost of 12.50, the figures behind the totals and the limits checked
        // below.
        whole = ProductBatchModel::fromJson(batchJson("b4", 504, {{"availableStock", 5}, {"costPrice", 12.5}}));
    }

    // The stores arrive by request after the screen is up, so this waits for the dropdown to fill.
    // The result of the wait is not looked at: on a timeout the caller gets the screen with an
    // empty dropdown, and null only when another widget is on top.
    CreateStockTransferScreen *openCreate()
    {
        auto *screen = qobject_cast<CreateStockTransferScreen *>(open(paths::stockTransferCreate));
        if (screen)
            waitUntil([screen] { return screen->storeDropdown()->count() > 0; });
        return screen;
    }

    // Changing the index from code does not emit activated(), which Qt keeps for the user's own
    // choice, so it is emitted by hand. An unknown id gives index -1, which leaves nothing
    // selected.
    void chooseStore(CreateStockTransferScreen *screen, const QString &id)
    {
        QComboBox *box = screen->storeDropdown();
        const int index = box->findData(id);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    // Goes through key events, so the field's validator sees each character, which setText() would
    // bypass. Selecting everything lets a single Backspace empty the field; with an empty text it
    // simply stays empty.
    static void type(QLineEdit *field, const QString &text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    // Not owned here. It is null until SetUp has opened the picker, and the tests go on reading it
    // after the create screen has closed.
    TransferStockBloc *bloc = nullptr;
    ProductBatchModel serial;
    ProductBatchModel whole;
};

TEST_F(CreateStockTransferTest, PostsTheLinesInTickOrderAndLandsOnTheHubKeepingTheDestination)
{
    // The order of these two calls is the order expected in the posted items.
    bloc->addToList(serial, QStringLiteral("AB501SN2"));
    bloc->addToList(whole, QStringLiteral("AB504"));
    CreateStockTransferScreen *screen = openCreate();
    ASSERT_TRUE(screen);
    QComboBox *stores = screen->storeDropdown();
    ASSERT_EQ(stores->count(), 2) << "the own store is never offered";
    EXPECT_EQ(stores->itemText(0), "Riverside");
    EXPECT_EQ(stores->itemText(1), "Harbour");

    // No destination yet.
    QTest::mouseClick(screen->actionButton(), Qt::LeftButton);
    // value(0) gives an empty string when no toast was shown, so the expectation fails instead of
    // reading past the end of the list.
    EXPECT_EQ(toasts.messages().value(0), "Please select destination store !");
    chooseStore(screen, QStringLiteral("s2"));
    EXPECT_TRUE(screen->destinationDetails()->text().startsWith(QStringLiteral("0200 000 000")));
    type(screen->form()->quantityField(QStringLiteral("AB504")), QStringLiteral("3"));
    EXPECT_EQ(bloc->skuAndQtyController().value().value(QStringLiteral("AB504")).controller, "3");
    // 3 units at 12.50 make 37.50, with the two decimals and the pound sign of the GBP settings.
    EXPECT_EQ(screen->form()->totalLabel(QStringLiteral("AB504"))->text(), "£ 37.50");
    // Counts lines, not units: one serial unit and three plain ones are still two variants.
    EXPECT_EQ(screen->form()->summary()->text(), "2 variants on transfer");
    saveScreenshot(screen, QStringLiteral("transfer_create"));

    // The path names the sending store; the destination travels in the body as "to".
    apiServer.on("POST", "/stock/transfer/s1", ScriptedReply::json(200, resultReply(Json::object())));
    QTest::mouseClick(screen->actionButton(), Qt::LeftButton);
    QWidget *dialog = dialogNamed(QStringLiteral("transferConfirmation"));
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialogButton(dialog, 1), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return location() == paths::stockTransfer; }));
    const QList<RecordedRequest> posts = requestsTo("POST", "/stock/transfer/s1");
    ASSERT_EQ(posts.size(), 1);
    // Position 2 of A, B, C, D is "C", and the serial line goes out as one unit without a quantity
    // being typed. The plain line carries the 3 typed above and a null serial.
    EXPECT_EQ(bodyOf(posts.first()), Json::parse(R"({"to":"s2","staff":"st1","items":[
        {"sku":"AB501SN2","productBatchId":"b1","quantityToTransfer":1,"serialNumber":"C"},
        {"sku":"AB504","productBatchId":"b4","quantityToTransfer":3,"serialNumber":null}]})"));
    EXPECT_TRUE(toasts.messages().contains("stock transfer created successfully"));
    EXPECT_TRUE(bloc->selectedProductBatchList().value().isEmpty());
    // Success empties the lines but leaves the chosen store in the bloc, which is what the
    // reopened screen reads.
    EXPECT_EQ(bloc->store().value().id, "s2");

    // The destination is chosen already when the screen opens again.
    CreateStockTransferScreen *again = openCreate();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->storeDropdown()->currentData().toString(), "s2");
    EXPECT_TRUE(again->form()->summary() == nullptr) << "no line left";
}

TEST_F(CreateStockTransferTest, BadQuantitiesKeepTheConfirmationClosed)
{
    bloc->addToList(serial, QStringLiteral("AB501SN1"));
    bloc->addToList(whole, QStringLiteral("AB504"));
    CreateStockTransferScreen *screen = openCreate();
    ASSERT_TRUE(screen);
    chooseStore(screen, QStringLiteral("s3"));
    struct Case
    {
        const char *sku;
        const char *text;
        const char *message;
    };
    // A serial line stands for one unit, so 2 is too many even though the batch has three
    // available. The plain batch holds 5, so 6 is one over, and an empty field has a message of
    // its own.
    for (const Case &c :
         {Case{"AB501SN1", "2", "1 item available for transfer."},
          Case{"AB504", "6", "5 items available for transfer."}, Case{"AB504", "", "Please enter quantity."}}) {
        SCOPED_TRACE(c.sku);
        type(screen->form()->quantityField(QString::fromLatin1(c.sku)), QString::fromLatin1(c.text));
        QTest::mouseClick(screen->actionButton(), Qt::LeftButton);
        EXPECT_EQ(dialogNamed(QStringLiteral("transferConfirmation")), nullptr);
        EXPECT_EQ(screen->form()->messageLabel(QString::fromLatin1(c.sku))->text(), c.message);
        // Puts a valid quantity back, so that the next case is stopped by its own field and not by
        // this one.
        type(screen->form()->quantityField(QString::fromLatin1(c.sku)), QStringLiteral("1"));
    }
    // A leading zero cannot be typed.
    type(screen->form()->quantityField(QStringLiteral("AB504")), QStringLiteral("0"));
    // The helper emptied the field first, so a refused "0" leaves it blank.
    EXPECT_EQ(screen->form()->quantityField(QStringLiteral("AB504"))->text(), QString());
    EXPECT_TRUE(requestsTo("POST", "/stock/transfer/s1").isEmpty());
}

TEST_F(CreateStockTransferTest, AFailedCreateStaysWithTheSelection)
{
    bloc->addToList(whole, QStringLiteral("AB504"));
    CreateStockTransferScreen *screen = openCreate();
    ASSERT_TRUE(screen);
    chooseStore(screen, QStringLiteral("s2"));
    struct Case
    {
        const char *name;
        ScriptedReply reply;
        const char *toast; // null: an error's own text
    };
    // A reply that cannot be read raises in the request.
    for (const Case &c :
         {Case{"refused", refusal(QStringLiteral("Destination store is closed")), "Destination store is closed"},
          Case{"unreadable", ScriptedReply::json(200, "<html>gateway</html>"), nullptr}}) {
        SCOPED_TRACE(c.name);
        apiServer.on("POST", "/stock/transfer/s1", c.reply);
        // Drops the previous round's toast, so that the count below belongs to this reply alone.
        toasts.clear();
        ASSERT_TRUE(pressAndConfirm(screen->actionButton()));
        // The confirmation stays up while the request runs, so its closing marks the point from
        // which the checks below hold.
        ASSERT_TRUE(confirmationClosed());
        ASSERT_EQ(toasts.messages().size(), 1);
        if (c.toast) {
            EXPECT_EQ(toasts.messages().first(), c.toast);
        }
        // The unreadable reply's wording is left open; it must just be a single toast that does
        // not claim success.
        EXPECT_NE(toasts.messages().first(), "stock transfer created successfully");
        EXPECT_EQ(location(), paths::stockTransferCreate);
        EXPECT_EQ(top(), screen);
        EXPECT_EQ(bloc->selectedProductBatchList().value().keys(), (QList<QString>{"AB504"}));
        // The screen has to be ready for another try, and the second round of this loop depends on
        // that.
        EXPECT_FALSE(screen->isBusy());
        EXPECT_EQ(screen->actionButton()->text(), "Create transfer");
    }
    EXPECT_EQ(requestsTo("POST", "/stock/transfer/s1").size(), 2);
}

TEST_F(CreateStockTransferTest, WhileTheRequestRunsTheConfirmationCannotBeClosed)
{
    bloc->addToList(whole, QStringLiteral("AB504"));
    CreateStockTransferScreen *screen = openCreate();
    ASSERT_TRUE(screen);
    chooseStore(screen, QStringLiteral("s2"));
    ScriptedReply held = ScriptedReply::json(200, resultReply(Json::object()));
    // Long enough for the attempts to close the dialog to fall while the reply is still
    // outstanding.
    held.delay = std::chrono::milliseconds(800);
    apiServer.on("POST", "/stock/transfer/s1", held);
    QWidget *dialog = pressAndConfirm(screen->actionButton());
    ASSERT_TRUE(dialog);
    // Waits for the request to arrive, since closing attempts made before that would prove nothing
    // about a running request.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("POST", "/stock/transfer/s1").size() == 1; }));

    // Escape, the window's own close and the "Cancel" button all leave it open; the action button does nothing.
    QTest::keyClick(dialog, Qt::Key_Escape);
    dialog->close();
    QTest::mouseClick(dialogButton(dialog, 0), Qt::LeftButton);
    settle();
    // Comparing the pointer shows that it is the same dialog, not one closed and opened again.
    EXPECT_EQ(dialogNamed(QStringLiteral("transferConfirmation")), dialog);
    QTest::mouseClick(screen->actionButton(), Qt::LeftButton);
    EXPECT_EQ(dialogNamed(QStringLiteral("transferConfirmation")), dialog) << "no second confirmation";

    ASSERT_TRUE(waitUntil([&] { return location() == paths::stockTransfer; }));
    // A single post: neither the extra press on the action button nor the closing attempts sent
    // another.
    EXPECT_EQ(requestsTo("POST", "/stock/transfer/s1").size(), 1);
    EXPECT_TRUE(bloc->selectedProductBatchList().value().isEmpty());
    EXPECT_TRUE(toasts.messages().contains("stock transfer created successfully"));
}

TEST_F(CreateStockTransferTest, NoStaffMemberLoggedInIsSaidAndNothingIsSent)
{
    bloc->addToList(whole, QStringLiteral("AB504"));
    CreateStockTransferScreen *screen = openCreate();
    ASSERT_TRUE(screen);
    chooseStore(screen, QStringLiteral("s2"));
    // The staff member logs out on the terminal while the screen is open.
    write(QStringLiteral("Terminal/t1"), terminalDocument({{"inUseBy", ""}}));
    // The session learns of the logout through its listener on the terminal document, so the press
    // must wait until the staff member is gone from it.
    ASSERT_TRUE(waitUntil([&] { return !session->staff().has_value(); }));
    toasts.clear();
    // The confirmation still opens without a staff member; the refusal comes after it is
    // confirmed.
    ASSERT_TRUE(pressAndConfirm(screen->actionButton()));
    ASSERT_TRUE(confirmationClosed());
    EXPECT_EQ(toasts.messages(), (QStringList{"No staff member is logged in to this terminal"}));
    EXPECT_TRUE(requestsTo("POST", "/stock/transfer/s1").isEmpty());
    EXPECT_EQ(bloc->selectedProductBatchList().value().keys(), (QList<QString>{"AB504"}));
}

// Calls the static builder directly, with no screen open. The SKUs are written with "SKU" while
// the suffix passed in is "sku".
TEST_F(CreateStockTransferTest, SkusDecodeWhateverTheCaseOfTheSuffix)
{
    ProductBatchSelection selection;
    TransferQuantityMap quantities;
    const ProductBatchModel batch =
        ProductBatchModel::fromJson(batchJson("b7", 1042, {{"serialNumberIndexes", {"A", "B", "C"}}}));
    selection.insert(QStringLiteral("SKU1042SN2"), batch);
    quantities.insert(QStringLiteral("SKU1042SN2"), TransferQuantityEntry{"1", 1});
    const std::optional<Json> items = CreateStockTransferScreen::buildItems(selection, quantities, "sku");
    ASSERT_TRUE(items);
    EXPECT_EQ((*items)[0]["serialNumber"], "C");

    // A position the batch does not hold is no unit: nothing to send.
    selection.insert(QStringLiteral("SKU1042SN7"), batch);
    // The batch has positions 0 to 2, so SN7 matches no serial. One unreadable line voids the
    // whole result, although the first line still decodes.
    EXPECT_FALSE(CreateStockTransferScreen::buildItems(selection, quantities, "sku"));
    EXPECT_EQ(toasts.messages().value(0), "Unable to read the SKU SKU1042SN7 !");
}

} // namespace
} // namespace pos::test::transfer
