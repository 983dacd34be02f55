// The purchase return's cart list and its quantity control on a real cart owner: plus up to what is left, "Update"
// bounded by it and refusing what is not a positive whole number, minus and remove keeping or dropping the line, and
// a serial-numbered line whose quantity follows its serials.

#include "screen/customer_purchase_return/customer_purchase_return_home_screen.h"
#include "screen/purchase_return/purchase_return_fixture.h"
#include "screen/purchase_return/purchase_return_home_screen.h"

#include "support/run_task.h"
#include "widget/returns/purchase_return_lines.h"
#include "widget/returns/return_cart_counter_widget.h"
#include "widget/returns/return_serial_selector.h"
#include "widget/tiles/cart_item_tile.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace pos::test::returns {
namespace {

// Lines go straight into the cart, past the listing and its reason dialog, so each test starts
// from a quantity it sets itself. The lists under test are locals parented to `window`, so they
// are gone before the fixture destroys it.
class PurchaseReturnCartTest : public PurchaseReturnsTest
{
protected:
    void SetUp() override
    {
        PurchaseReturnsTest::SetUp();
        window.resize(900, 700);
        window.show();
    }
    // Puts the purchased line at `index` into the cart with the reason "reason". The cast to
    // qint64 drops a fraction, so 2.9 would go in as 2. A failed assertion here ends only this
    // helper; the calling test runs on.
    void put(CartType cartType, int index, double quantity, const QStringList &sn = {})
    {
        CartItemModel line = purchaseReturnLineFor(purchased(cartType, index), QStringLiteral("reason"), kNow);
        line.quantity = Number(qint64(quantity));
        line.sn = sn;
        // The ticks are simply 0, 1, 2 and so on, so `sn` has to be the first serials of the
        // purchased line, in its order: {"S-1", "S-2"} out of three gives 0 and 1.
        for (int i = 0; i < sn.size(); ++i)
            line.selectedIndexes.append(i);
        ASSERT_TRUE(cartBloc->addToCart(line, cartType, true));
    }
    // Finds the tile by its `lineKey` property and returns its control, or null when no tile has
    // that key or the tile has no such control. A cart change can redraw the tiles, so fetch the
    // control again instead of keeping the pointer.
    template<typename Counter>
    Counter *counterOf(PurchaseReturnCartView &list, const QString &key)
    {
        for (CartItemTile *tile : list.tiles()) {
            if (tile->property("lineKey").toString() == key)
                return tile->findChild<Counter *>();
        }
        return nullptr;
    }

    QWidget window;
};

// Bought 5 and given back 2 before, so 3 is the bound in each step: for plus, for "Update" and for
// the refusals, which are tried while the cart stands at that 3.
TEST_F(PurchaseReturnCartTest, BoughtFiveReturnedTwoStopsAtThree)
{
    startPurchaseReturn(CartType::purchase_return, {boughtJson("case", 5, 2, 12, 20)});
    PurchaseReturnCart list(store, *cartBloc, &window);
    EXPECT_EQ(list.shownPage(), QStringLiteral("empty"));
    put(CartType::purchase_return, 0, 1);
    // An assertion rather than an expectation, because `first()` below needs a list that is not
    // empty.
    ASSERT_EQ(list.tiles().size(), 1);
    // Priced at cost before VAT: 12 with 20 % in is 10.
    EXPECT_EQ(list.tiles().first()->priceLineText(), QStringLiteral("£10.00 x 1 → £10.00"));

    list.plus(QStringLiteral("case"));
    list.plus(QStringLiteral("case"));
    // One unit put in and two taps on plus make 3, which is all that is left.
    EXPECT_EQ(quantityOf(CartType::purchase_return, "case"), 3);
    list.plus(QStringLiteral("case"));
    EXPECT_EQ(toasts.messages().last(), QStringLiteral("You added maximum no.of product into your cart"));
    // The refused tap only shows the toast; the line keeps its 3 units instead of being cut or
    // dropped.
    EXPECT_EQ(quantityOf(CartType::purchase_return, "case"), 3);

    auto *counter = counterOf<PurchaseReturnCartCounterWidget>(list, QStringLiteral("case"));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->text(), QStringLiteral("3"));
    counter->tap();
    ASSERT_NE(counter->dialog(), nullptr);
    // Hands the text straight to the control, so this checks the bound without the dialog's field;
    // the next test types for real.
    counter->update(QStringLiteral("4"));
    EXPECT_EQ(toasts.messages().last(), QStringLiteral("You can only return maximum 3 product"));
    EXPECT_EQ(quantityOf(CartType::purchase_return, "case"), 3);
    EXPECT_EQ(counter->dialog(), nullptr) << "the dialog closes after each outcome";

    // The refusals keep the quantity; "Update" 2 sets it and keeps the reason.
    const struct
    {
        const char *typed;
        const char *message;
    } refusals[] = {{"", "Please provide input"},
                    {"0", "Please provide the quantity greater than zero"},
                    {"1.5", "Please provide a whole number"},
                    {"2.", "Please provide a whole number"}};
    for (const auto &refusal : refusals) {
        // Fetched on each pass, as the tile may have been redrawn since the last one.
        counter = counterOf<PurchaseReturnCartCounterWidget>(list, QStringLiteral("case"));
        counter->update(QString::fromLatin1(refusal.typed));
        EXPECT_EQ(toasts.messages().last(), QString::fromLatin1(refusal.message)) << refusal.typed;
        EXPECT_EQ(quantityOf(CartType::purchase_return, "case"), 3) << refusal.typed;
    }
    counter = counterOf<PurchaseReturnCartCounterWidget>(list, QStringLiteral("case"));
    counter->update(QStringLiteral("2"));
    EXPECT_EQ(quantityOf(CartType::purchase_return, "case"), 2);
    const CartItemModel *line = cart(CartType::purchase_return).items.find(QStringLiteral("case"));
    EXPECT_EQ(line->returnNote, QStringLiteral("reason"));
    // The purchased line has to stay attached to the cart line when the quantity is set anew.
    ASSERT_TRUE(line->purchase);

    // Minus down to nothing takes the line away; the listing would ask the reason again.
    list.minus(QStringLiteral("case"));
    // From 2 to 1 the line stays, reason included; only the step from 1 to 0 removes it.
    EXPECT_EQ(cart(CartType::purchase_return).items.find(QStringLiteral("case"))->returnNote, QStringLiteral("reason"));
    list.minus(QStringLiteral("case"));
    EXPECT_TRUE(cart(CartType::purchase_return).items.isEmpty());
    EXPECT_TRUE(
        CartBloc::collectPurchaseReturnNote(cart(CartType::purchase_return), purchased(CartType::purchase_return, 0)));
}

// The same rules as above, reached by mouse and keyboard: a click opens the dialog, keys fill the
// field and a click on the button applies it. The end covers a dialog that outlives the tile it
// was opened from.
TEST_F(PurchaseReturnCartTest, TheDialogsUpdateButtonTakesWhatIsTypedIntoIt)
{
    startPurchaseReturn(CartType::purchase_return, {boughtJson("case", 5, 2, 12, 20)});
    PurchaseReturnCart list(store, *cartBloc, &window);
    put(CartType::purchase_return, 0, 1);
    // Types into the dialog a tap on the field opens, and presses "Update".
    const auto typeAndUpdate = [&](const QString &typed) -> QString {
        auto *counter = counterOf<PurchaseReturnCartCounterWidget>(list, QStringLiteral("case"));
        // The lambda returns a string, so it cannot use ASSERT; each missing part gives a text of
        // its own, which then shows up in the failed comparison.
        if (!counter)
            return QStringLiteral("no counter");
        QTest::mouseClick(counter, Qt::LeftButton);
        CustomAlertDialog *dialog = counter->dialog();
        if (!dialog)
            return QStringLiteral("no dialog");
        auto *input = dialog->findChild<QLineEdit *>(QStringLiteral("quantityInput"));
        // The typed keys are added to what the field already holds, so it is emptied first.
        input->clear();
        QTest::keyClicks(input, typed);
        // Read before the click, because "Update" closes the dialog that holds the field.
        const QString shown = input->text();
        QPushButton *update = buttonNamed(dialog, QStringLiteral("Update"));
        if (!update)
            return QStringLiteral("no Update");
        QTest::mouseClick(update, Qt::LeftButton);
        // Lets the events queued by the click run before the caller looks at the cart or the next
        // call looks for the control.
        QCoreApplication::processEvents();
        return shown;
    };
    // The field takes the 4 as typed; the bound is applied only when "Update" is pressed.
    EXPECT_EQ(typeAndUpdate(QStringLiteral("4")), QStringLiteral("4"));
    EXPECT_EQ(toasts.messages().last(), QStringLiteral("You can only return maximum 3 product"));
    EXPECT_EQ(quantityOf(CartType::purchase_return, "case"), 1);
    // The field admits a decimal point; "Update" refuses the fraction and keeps the quantity.
    EXPECT_EQ(typeAndUpdate(QStringLiteral("1.5")), QStringLiteral("1.5"));
    EXPECT_EQ(toasts.messages().last(), QStringLiteral("Please provide a whole number"));
    EXPECT_EQ(quantityOf(CartType::purchase_return, "case"), 1);
    EXPECT_EQ(typeAndUpdate(QStringLiteral("3")), QStringLiteral("3"));
    EXPECT_EQ(quantityOf(CartType::purchase_return, "case"), 3);
    EXPECT_EQ(cart(CartType::purchase_return).items.find(QStringLiteral("case"))->returnNote, QStringLiteral("reason"));

    // The cart redrawn under the open dialog (its field gone with the old line): "Update" only closes it.
    auto *counter = counterOf<PurchaseReturnCartCounterWidget>(list, QStringLiteral("case"));
    ASSERT_NE(counter, nullptr);
    QTest::mouseClick(counter, Qt::LeftButton);
    // A guarded pointer, since closing may delete the dialog; it then reads as null instead of
    // dangling.
    QPointer<CustomAlertDialog> dialog = counter->dialog();
    ASSERT_NE(dialog, nullptr);
    list.minus(QStringLiteral("case"));
    // The redraw may come later than the cart change, so wait until the key leads to another
    // control than the one that opened the dialog.
    ASSERT_TRUE(waitUntil([&] { return counterOf<PurchaseReturnCartCounterWidget>(list, "case") != counter; }));
    // Carries out the pending `deleteLater` calls now, so that the old tile's control is really
    // gone when "Update" is pressed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QPushButton *update = buttonNamed(dialog, QStringLiteral("Update"));
    ASSERT_NE(update, nullptr);
    QTest::mouseClick(update, Qt::LeftButton);
    // Deleted or merely hidden, either counts as closed.
    EXPECT_TRUE(waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); }));
    // The 2 comes from the minus alone, 3 less 1; the button added nothing to it.
    EXPECT_EQ(quantityOf(CartType::purchase_return, "case"), 2);
}

TEST_F(PurchaseReturnCartTest, TheMaximumIsWhatIsLeftRoundedToAWholeNumber)
{
    // 4.5 left rounds away from zero to 5.
    startPurchaseReturn(CartType::purchase_return, {boughtJson("cable", 5, 0.5, 2)});
    // This line never enters the cart. It is only an argument for the rule, so an empty reason
    // will do.
    const CartItemModel line = purchaseReturnLineFor(purchased(CartType::purchase_return, 0), QString(), kNow);
    EXPECT_DOUBLE_EQ(
        purchaseReturnQuantityRule(CartType::purchase_return, purchased(CartType::purchase_return, 0), line).maximum,
        5);
}

// For a line with serials the quantity is the number of serials chosen, so it changes only through
// the selector. The strap has no serials and is there for the removal.
TEST_F(PurchaseReturnCartTest, SerialLinesFollowTheirChipsAndRemoveAsksFirst)
{
    chooseCustomer(QStringLiteral("c1"));
    startPurchaseReturn(CartType::customer_purchase_return,
                        {boughtJson("phone", 3, 0, 100, 0, {"S-1", "S-2", "S-3"}), boughtJson("strap", 2, 0, 5)});
    CustomerPurchaseReturnCart list(store, *cartBloc, &window);
    // S-3 is left out on purpose: with a unit still free, the refusals below cannot come from the
    // maximum.
    put(CartType::customer_purchase_return, 0, 2, {"S-1", "S-2"});
    put(CartType::customer_purchase_return, 1, 1);
    ASSERT_EQ(list.tiles().size(), 2);
    const QList<QToolButton *> chips = list.tiles().first()->findChildren<QToolButton *>("serialChip");
    // One chip for each serial in the cart, not for each of the three bought.
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips.at(1)->text(), QStringLiteral("S-2"));

    // Plus, minus and the quantity control all point to the chips.
    const QString notice = QStringLiteral("Add / Remove each IMEI / Serial Number from below !");
    list.plus(QStringLiteral("phone"));
    EXPECT_EQ(toasts.messages().last(), notice);
    list.minus(QStringLiteral("phone"));
    EXPECT_EQ(toasts.messages().last(), notice);
    // Emptied so that the comparison of the whole list proves the tap gives exactly one notice.
    toasts.clear();
    auto *counter = counterOf<CustomerPurchaseReturnCartCounterWidget>(list, QStringLiteral("phone"));
    ASSERT_NE(counter, nullptr);
    counter->tap();
    EXPECT_EQ(toasts.messages(), QStringList({notice}));
    EXPECT_EQ(counter->dialog(), nullptr);
    EXPECT_EQ(quantityOf(CartType::customer_purchase_return, "phone"), 2);

    // A chip opens the customer's selector with the line's ticks; one more ticked gives three.
    QTest::mouseClick(chips.at(0), Qt::LeftButton);
    auto *selector = visibleTopLevel<ReturnSerialSelectorDialog>(
        QStringLiteral("imeiOrSnNumberSelectorAlertDialogForCustomerPurchaseReturn"));
    ASSERT_NE(selector, nullptr);
    // Row 1 is S-2, one of the two serials put in above; row 2 is the free S-3.
    EXPECT_EQ(selector->list()->item(1)->checkState(), Qt::Checked);
    selector->list()->item(2)->setCheckState(Qt::Checked);
    QTest::mouseClick(selector->addButton(), Qt::LeftButton);
    EXPECT_EQ(quantityOf(CartType::customer_purchase_return, "phone"), 3);
    // The selector was opened from the cart without asking for a reason, and the earlier one has
    // to survive it.
    EXPECT_EQ(cart(CartType::customer_purchase_return).items.find(QStringLiteral("phone"))->returnNote,
              QStringLiteral("reason"));

    // Remove asks with the purchased line's name; "Remove" drops the line.
    list.askToRemove(QStringLiteral("strap"));
    // Asking alone opens the dialog and leaves the cart as it is until its button is pressed.
    ASSERT_NE(list.removeDialog(), nullptr);
    QStringList texts;
    for (const QLabel *label : list.removeDialog()->findChildren<QLabel *>())
        texts.append(label->text());
    // The fixture names the line "Handset strap"; the dialog's title shows it in capitals.
    EXPECT_TRUE(texts.contains(QStringLiteral("Remove HANDSET STRAP"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Are you sure you want to remove this item from cart ?")));
    QPushButton *remove = buttonNamed(list.removeDialog(), QStringLiteral("Remove"));
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(cart(CartType::customer_purchase_return).items.find(QStringLiteral("strap")), nullptr);
    // The phone is the one line that remains.
    EXPECT_EQ(cart(CartType::customer_purchase_return).items.size(), 1);
}

} // namespace
} // namespace pos::test::returns
