// The edit sheet of a buying-cart line against the loopback backend and the emulator's conditions: how it starts,
// the serial-number rows, what a save sends and how it files the line again, its refusals, and the sheet itself.

#include "widget/edit_product_batch/edit_product_batch.h"

#include "batch_dialog_fixture.h"
#include "support/screenshot.h"
#include "widget/controls/bottom_sheet.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace pos::test {
namespace {

// Drives the edit sheet of a cart line from outside and judges it by the PUT it sends, the toasts,
// the line in the cart and how often its close action ran. purchaseLine() builds a line, and
// open() files it in the cart before raising the sheet over a plain page. Tests then change fields
// and press save, with the PUT reply scripted beforehand where one is needed. The `closes` counter
// is shared by all the sheets of a test, so a later sheet is checked against the earlier count.
class EditProductBatchTest : public BatchDialogTest
{
protected:
    void SetUp() override
    {
        // A fatal failure or a skip in the base set-up only leaves that method, so it is checked
        // here before the window is used.
        BatchDialogTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The page the sheet rises over.
        showPage(new QWidget)->setObjectName("cartPage");
        QApplication::processEvents();
    }

    // A purchase line of three serial numbers whose batch holds the condition's id, as the create page made it.
    CartItemModel purchaseLine(const Json &batchChanges = Json())
    {
        // The fixed changes go over the plain batch first and the caller's last, so a caller can
        // override any of them, such as the condition. A default argument is null and not an
        // object, so it is left out.
        Json batchJson = createdBatch("b9");
        batchJson.update(Json{{"condition", "c-used"},
                              {"costPrice", 80},
                              {"price", 120},
                              {"customFields", {{"Colour", "Red"}}},
                              {"lostStock", 2},
                              {"serialNumberLost", Json::array({"L1"})}});
        if (batchChanges.is_object())
            batchJson.update(batchChanges);
        CartItemModel line;
        line.id = QStringLiteral("p1#b9");
        line.quantity = Number(3);
        line.product = phone();
        line.productBatch = ProductBatchModel::fromJson(batchJson);
        line.sn = {"A", "B", "C"};
        line.notes = QStringLiteral("boxed");
        line.createdOn = kNow;
        return line;
    }

    // Files the line in the purchase cart and opens the sheet for it; `closes` counts the close action's runs.
    EditProductBatch *open(const CartItemModel &line, CartType cartType = CartType::purchase)
    {
        // The line is put in the cart first because a save replaces a line that is already there.
        // The toast this raises is cleared, so a test sees only what the sheet says.
        cartBloc.addToCart(line, cartType);
        toasts.clear();
        // A sheet closed before is gone first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EditProductBatch::show(topScreen(), line, cartType, store, &context, [this] { ++closes; });
        EditProductBatch *sheet = nullptr;
        // ASSERT_TRUE returns without a value and cannot stand in a method that returns a pointer,
        // so it sits in a lambda called on the spot. If the sheet never appears, the failure is
        // recorded and null is returned.
        [&] { ASSERT_TRUE(waitUntil([&] { return (sheet = window->findChild<EditProductBatch *>()) != nullptr; })); }();
        return sheet;
    }
    static QLineEdit *field(QWidget *sheet, const QString &name) { return sheet->findChild<QLineEdit *>(name); }
    static QStringList badges(QWidget *sheet)
    {
        QStringList shown;
        // Badges hidden in the sheet are left out, so the list matches the numbers a user would
        // see beside the serial fields.
        for (QLabel *badge : sheet->findChildren<QLabel *>("serialBadge")) {
            if (badge->isVisibleTo(sheet))
                shown.append(badge->text());
        }
        return shown;
    }
    void save(EditProductBatch *sheet)
    {
        sheet->findChild<QPushButton *>("saveChangesButton")->click();
        // The toast alone is not enough, because a successful save raises several. sheetOpen() is
        // asked first so that saving() is not called on a sheet that is already gone.
        ASSERT_TRUE(waitUntil([&] { return !toasts.messages().isEmpty() && (!sheetOpen() || !sheet->saving()); }));
    }
    bool sheetOpen() const { return window->findChild<EditProductBatch *>() != nullptr; }
    void scriptPut(const Json &reply) { apiServer.on("PUT", "/product/batch/b9", result(reply)); }

    int closes = 0;
};

// The batch's condition may be an id or a name. The first sheet holds the id, and the cases below
// hold names.
TEST_F(EditProductBatchTest, TheSheetStartsFromTheLineAndMatchesTheConditionByIdThenByName)
{
    EditProductBatch *sheet = open(purchaseLine());
    EXPECT_EQ(field(sheet, "costPriceField")->text(), "80.00");
    EXPECT_EQ(field(sheet, "sellPriceField")->text(), "120.00");
    EXPECT_EQ(sheet->findChild<QPlainTextEdit *>("notesField")->toPlainText(), "boxed");
    EXPECT_EQ(field(sheet, "customField:Colour")->text(), "Red");
    EXPECT_EQ(sheet->serialFieldCount(), 3);
    EXPECT_EQ(badges(sheet), (QStringList{"1", "2", "3"}));
    auto *box = sheet->findChild<QComboBox *>("conditionDropDown");
    // The selection can be matched only once the live conditions have arrived, so they are waited
    // for first.
    ASSERT_TRUE(waitUntil([&] { return box->count() == 2; }));
    EXPECT_EQ(sheet->selectedConditionId(), "c-used");
    EXPECT_EQ(sheet->conditionName(), "Used");
    EXPECT_EQ(box->currentText(), "Used");
    EXPECT_EQ(shownText(sheet, "conditionCardText"), "Condition: Used");
    window->resize(1280, 800);
    QApplication::processEvents();
    saveScreenshot(window.get(), QStringLiteral("edit_sheet"));
    window->findChild<BottomSheet *>()->closeSheet();
    ASSERT_TRUE(waitUntil([&] { return closes == 1; }));

    struct Case
    {
        const char *name;
        Json batchCondition;
        std::optional<QString> id;
        QString shown;
    };
    // Names are compared without regard to case, so "uSeD" finds "Used". A name that matches
    // nothing leaves the choice empty instead of falling back to the first entry.
    const Case cases[] = {
        {"a name in other letters", "uSeD", QStringLiteral("c-used"), "Used"},
        {"a name that matches nothing", "Refurbished", std::nullopt, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditProductBatch *other = open(purchaseLine({{"condition", c.batchCondition}}));
        auto *otherBox = other->findChild<QComboBox *>("conditionDropDown");
        ASSERT_TRUE(waitUntil([&] { return otherBox->count() == 2; }));
        EXPECT_EQ(other->selectedConditionId(), c.id);
        EXPECT_EQ(otherBox->currentText(), c.shown);
        window->findChild<BottomSheet *>()->closeSheet();
        QApplication::processEvents();
    }
}

// Follows a save from the fields to the cart. The line keeps its id but is taken out and added
// again: its quantity drops from 3 to the 2 serial numbers left, and its batch is the one the
// server returned.
TEST_F(EditProductBatchTest, ASaveSendsTheBatchWithItsIdAndFilesTheLineAgainWithTheRemainingSerials)
{
    Json updated = createdBatch("b9");
    updated["price"] = 12.34;
    updated["condition"] = "New";
    scriptPut(updated);
    EditProductBatch *sheet = open(purchaseLine());
    auto *box = sheet->findChild<QComboBox *>("conditionDropDown");
    ASSERT_TRUE(waitUntil([&] { return box->count() == 2; }));
    box->setCurrentIndex(0);
    // Qt raises activated() only for a choice made by the user, so setting the index in code has
    // to be followed by the signal itself.
    emit box->activated(0);
    typeInto(field(sheet, "sellPriceField"), "12.345");
    // Prices take two decimals: the third digit of "12.345" is refused while typing, and the value
    // is not rounded.
    EXPECT_EQ(field(sheet, "sellPriceField")->text(), "12.34");
    // Removing the middle of three fields renumbers the rest.
    sheet->findChildren<QToolButton *>("removeSerialButton").at(1)->click();
    ASSERT_TRUE(waitUntil([&] { return badges(sheet) == QStringList{"1", "2"}; }));
    // With "B" gone, "C" moves from index 2 to index 1, so the field has to be looked up by its
    // new number.
    EXPECT_EQ(field(sheet, "serialField:1")->text(), "C");
    // The spaces around "C" and "Blue" are there to be trimmed, as the request and the filed line
    // show.
    typeInto(field(sheet, "serialField:1"), "  C ");
    typeInto(field(sheet, "customField:Colour"), " Blue ");
    save(sheet);
    ASSERT_TRUE(waitUntil([&] { return closes == 1; })) << toasts.messages().join("|").toStdString();

    const QList<RecordedRequest> puts = requestsTo("PUT", "/product/batch/b9");
    ASSERT_EQ(puts.size(), 1);
    const Json body = bodyOf(puts.constFirst());
    for (const char *key : {"_id", "condition", "conditionId", "price", "costPrice", "customFields"})
        ASSERT_TRUE(body.contains(key)) << key;
    EXPECT_EQ(body.at("_id"), "b9");
    // The batch held the condition's id, so the newly chosen condition goes as its id too.
    EXPECT_EQ(body.at("condition"), "c-new");
    EXPECT_EQ(body.at("conditionId"), "c-new");
    EXPECT_EQ(body.at("price").get<double>(), 12.34);
    EXPECT_EQ(body.at("costPrice").get<double>(), 80.0);
    EXPECT_EQ(body.at("customFields"), Json({{"Colour", "Blue"}}));
    // Sent, as null: a missing key would leave the backend's value, a null one says it is the backend's to keep.
    for (const char *key : {"lostStock", "lostReserve", "lostBuyBack", "lostTransferring", "lostTotal",
                            "serialNumberLost", "serialNumberLostReserve", "serialNumberLostBuyBack",
                            "serialNumberLostTransferring", "serialNumberLostTotal"}) {
        ASSERT_TRUE(body.contains(key)) << key;
        EXPECT_TRUE(body.at(key).is_null()) << key;
    }

    const CartItemModel *line = cartBloc.currentCart(CartType::purchase).items.find("p1#b9");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->quantity.toDouble(), 2.0);
    EXPECT_EQ(line->sn, (QStringList{"A", "C"}));
    // The sheet and the reply both say 12.34 here, so this shows the new price replacing the old
    // 120.
    EXPECT_EQ(line->productBatch->price, 12.34);
    EXPECT_EQ(line->notes, "boxed");
    // The order shows how a line is changed: the batch is updated first, and only then is the old
    // line removed and the new one added.
    EXPECT_EQ(toasts.messages(), (QStringList{"Product batch updated successfully", "Item removed from cart.",
                                              "Item added to cart.", "Cart item updated successfully"}));
}

// Each refusal has to leave the whole cart as it was, so it is compared with a copy taken before
// the first press and not just checked for the edited line.
TEST_F(EditProductBatchTest, EverySaveRefusalKeepsTheSheetAndTheOldLine)
{
    EditProductBatch *sheet = open(purchaseLine());
    // Another line of the cart holds serial number "Z".
    CartItemModel other = purchaseLine();
    // The second line needs its own line id and batch id to stand beside the first. It exists only
    // to hold the serial number "Z" that one of the cases runs into.
    other.id = QStringLiteral("p1#b10");
    other.productBatch->id = QStringLiteral("b10");
    other.sn = {"Z"};
    other.quantity = Number(1);
    cartBloc.addToCart(other, CartType::purchase);
    const CartModel before = cartBloc.currentCart(CartType::purchase);
    struct Case
    {
        const char *name;
        std::function<void()> prepare;
        QString message;
    };
    // The cases build on one another: most mend the previous fault before adding a new one. " A"
    // is trimmed to "A" and so repeats the first field, while "Z" is unique in the sheet and is
    // refused only because of the other line.
    const Case cases[] = {
        {"an unreadable price", [&] { typeInto(field(sheet, "costPriceField"), ""); }, "Please enter valid prices"},
        {"a sell price of nothing",
         [&] {
             typeInto(field(sheet, "costPriceField"), "80");
             typeInto(field(sheet, "sellPriceField"), "0");
         },
         "Product price needs to be greater than zero"},
        {"an empty serial number",
         [&] {
             typeInto(field(sheet, "sellPriceField"), "120");
             typeInto(field(sheet, "serialField:1"), "   ");
         },
         "Serial numbers cannot be empty"},
        {"the same serial number twice, once trimmed", [&] { typeInto(field(sheet, "serialField:1"), " A"); },
         "IMEI number must be unique!"},
        {"a serial number another line holds", [&] { typeInto(field(sheet, "serialField:1"), "Z"); },
         "Item already added to cart"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        // Cleared after the typing, so the full list can be compared with the single message
        // expected.
        toasts.clear();
        save(sheet);
        EXPECT_EQ(toasts.messages(), QStringList{c.message});
        EXPECT_TRUE(sheetOpen());
        EXPECT_EQ(cartBloc.currentCart(CartType::purchase), before);
    }
    // No serial number at all.
    for (int i = 0; i < 3; ++i)
        sheet->_removeSerialNumber(0);
    // The rest move down after each removal, so taking index 0 three times empties the sheet. The
    // notice appears a little later and is waited for.
    ASSERT_TRUE(
        waitUntil([&] { return sheet->serialFieldCount() == 0 && shownText(sheet, "noSerialNotice") != "<none>"; }));
    EXPECT_EQ(shownText(sheet, "noSerialNotice"), "Add at least one serial number");
    toasts.clear();
    save(sheet);
    EXPECT_EQ(toasts.messages(), QStringList{"Please add at least one serial number"});
    sheet->findChild<QToolButton *>("addSerialButton")->click();
    typeInto(field(sheet, "serialField:0"), "N1");
    // A failed batch update leaves the cart as it was.
    apiServer.on("PUT", "/product/batch/b9", result("Batch is locked", 422));
    toasts.clear();
    save(sheet);
    // The server's own text is added after the sheet's prefix, so the user sees the reason the
    // server gave.
    EXPECT_EQ(toasts.messages(), QStringList{"Error updating product batch: Batch is locked"});
    EXPECT_EQ(cartBloc.currentCart(CartType::purchase), before);
    EXPECT_EQ(closes, 0);
    // One PUT in all, the one that failed: the refusals before it were decided without asking the
    // server.
    EXPECT_TRUE(requestsTo("PUT", "/product/batch/b9").size() == 1);
}

// With no batch there is nothing to update on the server, so the save only replaces the line in
// the cart. The prices then start from the product.
TEST_F(EditProductBatchTest, ALineWithoutABatchIsFiledAgainWithoutARequest)
{
    CartItemModel line = purchaseLine();
    line.productBatch.reset();
    line.product = phone({{"enableSerialNumber", false}, {"condition", "used"}});
    line.sn.clear();
    EditProductBatch *sheet = open(line);
    EXPECT_EQ(field(sheet, "costPriceField")->text(), "120.00");
    // The custom field is offered even without a batch to read it from, only empty.
    EXPECT_EQ(field(sheet, "customField:Colour")->text(), "");
    EXPECT_FALSE(sheet->findChild<QToolButton *>("addSerialButton"));
    save(sheet);
    ASSERT_TRUE(waitUntil([&] { return closes == 1; }));
    EXPECT_TRUE(requestsTo("PUT", "/product/batch/b9").isEmpty());
    const CartItemModel *filed = cartBloc.currentCart(CartType::purchase).items.find("p1#b9");
    ASSERT_TRUE(filed);
    EXPECT_FALSE(filed->productBatch.has_value());
    // There are no serial numbers to count, so the quantity of 3 is kept as it was.
    EXPECT_EQ(filed->quantity.toDouble(), 3.0);
}

TEST_F(EditProductBatchTest, TheCloseActionRunsOnceHoweverTheSheetCloses)
{
    // A drag down past the least height, a drag that stays within the range, the close button and a click beside
    // the panel.
    EditProductBatch *sheet = open(purchaseLine());
    auto *bottom = window->findChild<BottomSheet *>();
    EXPECT_DOUBLE_EQ(bottom->share(), 0.9);
    EXPECT_EQ(bottom->panel()->height(), int(bottom->height() * 0.9));
    QWidget *handle = bottom->findChild<QWidget *>("bottomSheetHandle");
    const QPoint start = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    // The move event is built by hand so that it carries the held left button, which makes it a
    // drag.
    QMouseEvent up(QEvent::MouseMove, QPointF(start + QPoint(0, -400)),
                   handle->mapToGlobal(QPointF(start + QPoint(0, -400))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &up);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(0, -400));
    // A pull of 400 pixels upwards from 0.9 stops at the upper limit of 0.95.
    EXPECT_DOUBLE_EQ(bottom->share(), 0.95);
    bottom->dragBy(int(bottom->height() * 0.5));
    bottom->releaseDrag();
    // A drag of half the height from 0.95 would give 0.45, but the sheet settles at 0.5 and stays
    // open. From there a further 0.2 would give 0.3, and that closes it.
    EXPECT_DOUBLE_EQ(bottom->share(), 0.5);
    EXPECT_EQ(closes, 0);
    bottom->dragBy(int(bottom->height() * 0.2));
    bottom->releaseDrag();
    ASSERT_TRUE(waitUntil([&] { return closes == 1; }));
    EXPECT_FALSE(sheetOpen());
    // Closing without a save leaves the line in the cart untouched, all three serial numbers
    // included.
    EXPECT_EQ(cartBloc.currentCart(CartType::purchase).items.find("p1#b9")->sn, (QStringList{"A", "B", "C"}));

    sheet = open(purchaseLine());
    sheet->findChild<QToolButton *>("closeSheetButton")->click();
    ASSERT_TRUE(waitUntil([&] { return closes == 2; }));
    open(purchaseLine());
    bottom = window->findChild<BottomSheet *>();
    QTest::mouseClick(bottom, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(waitUntil([&] { return closes == 3; }));
    // Lets anything still queued run, so that a second call of the close action would show up in
    // the count.
    QApplication::processEvents();
    EXPECT_EQ(closes, 3);
}

} // namespace
} // namespace pos::test

namespace pos::test {
namespace {

// The save goes on after its sheet has closed: the reply still replaces the line, with the serial
// numbers as they stood when save was pressed.
TEST_F(EditProductBatchTest, ABatchUpdatedAfterTheSheetClosedIsStillFiledInItsLine)
{
    Json updated = createdBatch("b9");
    updated["price"] = 99;
    ScriptedReply slow = result(updated);
    slow.delay = std::chrono::milliseconds(300);
    apiServer.on("PUT", "/product/batch/b9", slow);
    EditProductBatch *sheet = open(purchaseLine());
    sheet->_removeSerialNumber(2);
    sheet->findChild<QPushButton *>("saveChangesButton")->click();
    ASSERT_TRUE(apiServer.waitForRequests(int(apiServer.requests().size()) + 1));
    window->findChild<BottomSheet *>()->closeSheet();
    ASSERT_TRUE(waitUntil([&] { return closes == 1; }));
    // The old line has the same id and is in the cart all along, so finding it proves nothing. The
    // price of 99 from the reply marks the replaced line.
    ASSERT_TRUE(waitUntil([&] {
        const CartItemModel *line = cartBloc.currentCart(CartType::purchase).items.find("p1#b9");
        return line && line->productBatch && line->productBatch->price == 99;
    }));
    // Looked up again after the wait, because the pointer inside the lambda was local to it.
    const CartItemModel *line = cartBloc.currentCart(CartType::purchase).items.find("p1#b9");
    EXPECT_EQ(line->sn, (QStringList{"A", "B"}));
    EXPECT_EQ(line->quantity.toDouble(), 2.0);
}

} // namespace
} // namespace pos::test

namespace pos::test {
namespace {

// A batch can hold its condition as an id or as a name, and a save has to send back the same kind.
// The matching id goes along separately as conditionId.
TEST_F(EditProductBatchTest, ASaveKeepsTheKindOfConditionValueTheBatchHeld)
{
    struct Case
    {
        const char *name;
        Json batchCondition;
        QString choose;
        Json condition;
        std::optional<std::string> conditionId;
    };
    // Left alone, the value goes out exactly as it was held, so "uSeD" is not corrected to "Used".
    // Where nothing matches there is no id to send, and the key conditionId is missing rather than
    // null.
    const Case cases[] = {
        {"an id, left alone", "c-used", "", "c-used", "c-used"},
        {"an id, another chosen", "c-used", "New", "c-new", "c-new"},
        {"a name in other letters, left alone", "uSeD", "", "uSeD", "c-used"},
        {"a name, another chosen", "Used", "New", "New", "c-new"},
        {"a name that matches nothing", "Refurbished", "", "Refurbished", std::nullopt},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own batch id and serial number, b30 with S0, then b31 with S1 and so
        // on. The lines stay in one cart, so shared numbers would be refused, and each route then
        // counts only its own PUT.
        const QString id = QStringLiteral("b%1").arg(30 + n);
        const QString serial = QStringLiteral("S%1").arg(n++);
        apiServer.on("PUT", "/product/batch/" + id, result(createdBatch(id)));
        CartItemModel line = purchaseLine({{"_id", id.toStdString()}, {"condition", c.batchCondition}});
        line.id = QStringLiteral("p1#") + id;
        line.sn = {serial};
        line.quantity = Number(1);
        EditProductBatch *sheet = open(line);
        auto *box = sheet->findChild<QComboBox *>("conditionDropDown");
        ASSERT_TRUE(waitUntil([&] { return box->count() == 2; }));
        if (!c.choose.isEmpty())
            chooseCondition(sheet, c.choose);
        // The counter runs on over the cases, so the wait is for one more than before this save.
        const int closed = closes;
        save(sheet);
        ASSERT_TRUE(waitUntil([&] { return closes == closed + 1; })) << toasts.messages().join("|").toStdString();
        const QList<RecordedRequest> puts = requestsTo("PUT", "/product/batch/" + id);
        ASSERT_EQ(puts.size(), 1);
        const Json body = bodyOf(puts.constFirst());
        ASSERT_TRUE(body.contains("condition"));
        EXPECT_EQ(body.at("condition"), c.condition);
        EXPECT_EQ(body.contains("conditionId"), c.conditionId.has_value());
        if (c.conditionId && body.contains("conditionId")) {
            EXPECT_EQ(body.at("conditionId"), *c.conditionId);
        }
    }
}

} // namespace
} // namespace pos::test

namespace pos::test {
namespace {

// Destroying the window takes the sheet with it without any closing step by the user, and the
// action still has to run exactly once.
TEST_F(EditProductBatchTest, TheCloseActionRunsWhenTheWindowGoesWithTheSheetOpen)
{
    open(purchaseLine());
    ASSERT_TRUE(window->findChild<BottomSheet *>());
    EXPECT_EQ(closes, 0);
    window.reset();
    ASSERT_TRUE(waitUntil([&] { return closes == 1; }));
    QApplication::processEvents();
    EXPECT_EQ(closes, 1);
}

} // namespace
} // namespace pos::test

namespace pos::test {
namespace {

// The sheet is closed and the cart object destroyed while the PUT is under way. The reply then has
// to report the update without touching the destroyed cart or filing the line in another one.
TEST_F(EditProductBatchTest, ABatchUpdatedAfterTheSheetAndTheCartOwnerWentIsNotFiled)
{
    // This cart belongs to the test, so that it can be destroyed on its own. It gets the line as
    // well, because the sheet works on the cart in `context`, while open() files the line in the
    // fixture's.
    auto owner = std::make_unique<CartBloc>();
    runTask(owner->initAllCarts(QStringLiteral("st1"), QStringLiteral("s1"), QStringLiteral("t1")));
    context.cartBloc = owner.get();
    owner->addToCart(purchaseLine(), CartType::purchase);
    ScriptedReply slow = result(createdBatch("b9"));
    slow.delay = std::chrono::milliseconds(300);
    apiServer.on("PUT", "/product/batch/b9", slow);
    EditProductBatch *sheet = open(purchaseLine());
    sheet->findChild<QPushButton *>("saveChangesButton")->click();
    ASSERT_TRUE(waitUntil([&] { return !requestsTo("PUT", "/product/batch/b9").isEmpty(); }));
    window->findChild<BottomSheet *>()->closeSheet();
    ASSERT_TRUE(waitUntil([&] { return closes == 1; }));
    owner.reset();
    // With the context back on the fixture's cart, a line filed there by mistake would raise cart
    // toasts and break the comparison below.
    context.cartBloc = &cartBloc;
    toasts.clear();
    // Waits twice the delay of the reply, so that it has arrived and any further message would
    // have been raised.
    QTest::qWait(600);
    // The batch was updated (said so), but no cart is left to file its line in.
    EXPECT_EQ(toasts.messages(), QStringList{"Product batch updated successfully"});
}

} // namespace
} // namespace pos::test
