// The return reason dialog and the serial-number selector of a sales return, on a real return cart: what each shows,
// the line each puts into the cart, the order of the serial numbers, and what taking every tick off does.

#include "widget/returns/imei_or_sn_number_selector_alert_dialog_for_sales_return.h"

#include "model/sales_model_api.h"
#include "screen/sales_return/returns_fixture.h"
#include "screen/sales_return/sales_return_reason_alert_dialog.h"
#include "support/run_task.h"
#include "support/screenshot.h"

#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cstdlib>

namespace pos::test::returns {
namespace {

// Opens the two sales return dialogs over a shown window and reads the result from the
// sales_return cart. Each test starts with a customer's invoice of two lines: "phone", three sold
// with three serial numbers, and "case", three sold, one already returned and without numbers. The
// selector writes a line from the ticked positions, replacing what the line held; the reason
// dialog adds a unit of "case" itself but hands "phone" on to the selector. Dialogs are held in
// QPointers because closing may delete them.
class ReturnDialogsTest : public ReturnsTest
{
protected:
    void SetUp() override
    {
        ReturnsTest::SetUp();
        screen.resize(1280, 720);
        screen.show();
        // The arguments after the line id are units sold, units already returned and price, as the
        // reason dialog's labels show for "case": 3, 1 and £15.00.
        startReturn(CartType::sales_return,
                    bundleJson({.customer = true,
                                .sales = {saleJson("phone", 3, 0, 200, {"IMEI-0", "IMEI-1", "IMEI-2"}),
                                          saleJson("case", 3, 1, 15)}}));
    }
    // Returns a copy, so a test may alter it without touching the cart's invoice. The return must
    // have been started, and only 0 (phone) and 1 (case) are valid.
    SaleModel sold(int index) const { return cart(CartType::sales_return).invoice->sales.at(index); }
    // `selected` holds positions in the line's list of serial numbers, not the numbers themselves,
    // in the order they were picked.
    ImeiOrSnNumberSelectorAlertDialogForSalesReturn *selector(QList<int> selected, const QString &note = {})
    {
        auto *dialog = new ImeiOrSnNumberSelectorAlertDialogForSalesReturn(sold(0), std::move(selected), note,
                                                                           CartType::sales_return, *cartBloc, &screen);
        dialog->show();
        return dialog;
    }
    // Collects the texts from the top row down, so it tells which rows are ticked but not in which
    // order they were.
    static QStringList ticked(ImeiOrSnNumberSelectorAlertDialogForSalesReturn *dialog)
    {
        QStringList rows;
        for (int row = 0; row < dialog->list()->count(); ++row) {
            if (dialog->list()->item(row)->checkState() == Qt::Checked)
                rows.append(dialog->list()->item(row)->text());
        }
        return rows;
    }

    QWidget screen;
};

TEST_F(ReturnDialogsTest, TheSelectorKeepsTheLinesOrderAndPutsExactlyTheTickedNumbers)
{
    // Opened from a cart line holding positions 2 and 0 (and one no longer in the list): both rows ticked at once.
    QPointer<ImeiOrSnNumberSelectorAlertDialogForSalesReturn> dialog = selector({2, 7, 0}, QStringLiteral("cracked"));
    EXPECT_EQ(dialog->findChild<QLabel *>("selectorSubtitle")->text(),
              QStringLiteral("Phone phone [IMEI-0, IMEI-1, IMEI-2]"))
        << "the item by its name, not its line id";
    // The rows keep the invoice's order although the selection came as 2, 0. Position 7 has no row
    // among 0 to 2 and is dropped.
    EXPECT_EQ(ticked(dialog), QStringList({"IMEI-0", "IMEI-2"}));
    EXPECT_TRUE(dialog->addButton()->isVisibleTo(dialog));
    // A number ticked later goes after them.
    dialog->list()->item(1)->setCheckState(Qt::Checked);
    QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); })) << "the dialog closes";

    const CartItemModel *line = cart(CartType::sales_return).items.find(QStringLiteral("phone"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->sn, QStringList({"IMEI-2", "IMEI-0", "IMEI-1"}));
    // Starting from {2, 7, 0}, 7 falls out and the newly ticked 1 goes to the end, giving {2, 0,
    // 1} and so IMEI-2, IMEI-0, IMEI-1. The quantity is the number of ticks, 3.
    EXPECT_EQ(line->selectedIndexes, QList<int>({2, 0, 1}));
    EXPECT_EQ(line->quantity.toDouble(), 3);
    EXPECT_EQ(line->lineType, CartItemType::returnItem);
    EXPECT_EQ(line->returnNote, QStringLiteral("cracked"));
    ASSERT_TRUE(line->sales);
    EXPECT_EQ(line->sales->id, QStringLiteral("phone"));

    // Reopened from the line with one of them unticked: the line takes the new count, not one more.
    dialog = selector(line->selectedIndexes, QStringLiteral("cracked"));
    // Unticks position 0: {2, 0, 1} becomes {2, 1} with the order of the rest kept. The quantity
    // is set to 2 and not added to the earlier 3.
    dialog->toggle(0);
    dialog->addToCart();
    // Looked up again because the pointer from before belongs to the cart's state before
    // addToCart.
    line = cart(CartType::sales_return).items.find(QStringLiteral("phone"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->sn, QStringList({"IMEI-2", "IMEI-1"}));
    EXPECT_EQ(line->quantity.toDouble(), 2);
}

TEST_F(ReturnDialogsTest, TheSelectorIsAnOutlinedCardCentredInItsWindowAndCancelLeavesTheCart)
{
    screen.move(40, 30);
    // A window system may carry out the move later; measuring before that would compare the dialog
    // with the old position.
    ASSERT_TRUE(waitUntil([&] { return screen.pos() == QPoint(40, 30); }));
    QPointer<ImeiOrSnNumberSelectorAlertDialogForSalesReturn> dialog = selector({});
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    const QRect window(screen.mapToGlobal(QPoint(0, 0)), screen.size());
    const QRect at = dialog->frameGeometry();
    EXPECT_TRUE(window.contains(at)) << "at " << at.x() << ", " << at.y() << " " << at.width() << "x" << at.height();
    // QRect::center rounds to whole pixels: the window spans x 40 to 1319, whose middle 679.5
    // becomes 679. One pixel of difference is therefore allowed.
    EXPECT_LE(std::abs(at.center().x() - window.center().x()), 1);
    EXPECT_LE(std::abs(at.center().y() - window.center().y()), 1);
    // Its edge is drawn in the outline's grey, with no window frame around it.
    const QImage card = dialog->grab().toImage();
    // The middle of the topmost pixel row lies on the outline, and the middle of the card on its
    // white surface.
    EXPECT_EQ(card.pixelColor(card.width() / 2, 0), QColor(0x9e, 0x9e, 0x9e));
    EXPECT_EQ(card.pixelColor(card.width() / 2, card.height() / 2), QColor(Qt::white));

    // Makes a selection that Cancel has to discard; with no tick the empty cart at the end would
    // prove nothing.
    dialog->toggle(0);
    saveScreenComposite(&screen, QStringLiteral("sales_return_imei_picker"));
    auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("cancel"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    EXPECT_TRUE(cart(CartType::sales_return).items.isEmpty()) << "a ticked number left behind by Cancel stays out";
}

TEST_F(ReturnDialogsTest, TakingEveryTickOffTakesTheLineOutOfTheCart)
{
    QPointer<ImeiOrSnNumberSelectorAlertDialogForSalesReturn> dialog = selector({});
    EXPECT_FALSE(dialog->addButton()->isVisibleTo(dialog)) << "nothing to add yet";
    dialog->toggle(1);
    dialog->toggle(1);
    // An untouched dialog and one whose ticks were all taken off again are told apart. The second
    // keeps its button, since confirming an empty selection is how a line is removed.
    EXPECT_TRUE(dialog->addButton()->isVisibleTo(dialog)) << "the emptied entry keeps the button";
    dialog->addToCart();
    EXPECT_TRUE(cart(CartType::sales_return).items.isEmpty()) << "no line of no unit goes in";

    dialog = selector({});
    dialog->toggle(0);
    dialog->addToCart();
    ASSERT_EQ(cart(CartType::sales_return).items.size(), 1);
    // Reopens with position 0, the unit just added, so that unticking it empties an existing line
    // instead of a new one.
    dialog = selector({0});
    dialog->toggle(0);
    dialog->addToCart();
    EXPECT_TRUE(cart(CartType::sales_return).items.isEmpty()) << "the line went instead of staying with 0 units";
    EXPECT_TRUE(toasts.messages().contains(QStringLiteral("Item removed from cart.")));

    // A line whose sold units have no numbers left offers nothing.
    SaleModel none = sold(0);
    // Changes only the local copy; the invoice in the cart keeps its three numbers.
    none.serialNumberRemaining.clear();
    // Lives on the stack although it is given a parent window. That works because it is destroyed
    // at the end of the test, before the fixture's `screen`, and Qt then takes it off the parent's
    // list of children.
    ImeiOrSnNumberSelectorAlertDialogForSalesReturn empty(none, {0}, QString(), CartType::sales_return, *cartBloc,
                                                          &screen);
    EXPECT_EQ(empty.list()->count(), 0);
    // The passed position 0 matches no row any more and must not count as a selection that would
    // show the button.
    EXPECT_FALSE(empty.addButton()->isVisibleTo(&empty));
}

TEST_F(ReturnDialogsTest, TheReasonDialogShowsTheLineAndSavesTheReasonWithTheFirstUnit)
{
    QPointer<SalesReturnReasonDialog> dialog =
        salesReturnReasonAlertDialog(CartType::sales_return, &screen, true, sold(1), store, *cartBloc);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLabel *>("productName")->text(), QStringLiteral("Product : Phone case"));
    EXPECT_EQ(dialog->findChild<QLabel *>("sellPrice")->text(), QStringLiteral("Sell Price : £15.00"));
    EXPECT_EQ(dialog->findChild<QLabel *>("quantitySold")->text(), QStringLiteral("Quantity Sold: 3"));
    EXPECT_EQ(dialog->findChild<QLabel *>("quantityReturned")->text(), QStringLiteral("Quantity Returned : 1"));
    EXPECT_TRUE(dialog->saveButton()->isVisibleTo(dialog));

    // Saved empty first, then again with a reason: one line of two units carrying the second reason.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); })) << "it closes after saving";
    dialog = salesReturnReasonAlertDialog(CartType::sales_return, &screen, true, sold(1), store, *cartBloc);
    dialog->reasonField()->setPlainText(QStringLiteral("wrong colour"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    const CartItemModel *line = cart(CartType::sales_return).items.find(QStringLiteral("case"));
    ASSERT_NE(line, nullptr);
    // Each save adds one unit, so two saves make 2, which is also what is left to return: 3 sold
    // less 1 returned. The reason is replaced, not joined to the first one.
    EXPECT_EQ(line->quantity.toDouble(), 2);
    EXPECT_EQ(line->returnNote, QStringLiteral("wrong colour"));
    EXPECT_EQ(line->lineType, CartItemType::returnItem);
    EXPECT_TRUE(line->sn.isEmpty());

    // The close button keeps nothing.
    dialog = salesReturnReasonAlertDialog(CartType::sales_return, &screen, true, sold(1), store, *cartBloc);
    dialog->reasonField()->setPlainText(QStringLiteral("dropped"));
    dialog->findChild<QToolButton *>("closeButton")->click();
    // The typed text must reach the cart through Save alone; the earlier reason is still there
    // after closing.
    EXPECT_EQ(cart(CartType::sales_return).items.find(QStringLiteral("case"))->returnNote,
              QStringLiteral("wrong colour"));
}

TEST_F(ReturnDialogsTest, TheReasonDialogsSaveShowsOnceTheCartIsPublishedAfterItOpened)
{
    // A bloc of its own that has no carts yet, unlike the fixture's cartBloc, which already holds
    // a started return.
    CartBloc starting;
    QPointer<SalesReturnReasonDialog> dialog =
        salesReturnReasonAlertDialog(CartType::sales_return, &screen, true, sold(1), store, starting);
    EXPECT_FALSE(dialog->saveButton()->isVisibleTo(dialog)) << "no cart to take the line yet";
    runTask(starting.initAllCarts(staff.id, store.id, terminal.id));
    // Waits until the store's offers have arrived in this bloc as well; after that the dialog must
    // have noticed the change by itself.
    waitUntil([&] {
        const auto offers = starting.activeOffersInStore();
        return offers.hasValue() && offers.value().has_value();
    });
    EXPECT_TRUE(dialog->saveButton()->isVisibleTo(dialog)) << "the cart came after the dialog opened";
    // The dialog belongs to `screen`, which outlives this test's local bloc, so it is deleted here
    // while the bloc it was given still exists.
    delete dialog.data();
}

TEST_F(ReturnDialogsTest, ASerialNumberedLinesReasonGoesToTheSelectorWhichAddsTheLine)
{
    // sold(0) is the phone line. Its units have to be named one by one, so a reason alone cannot
    // tell which unit comes back.
    QPointer<SalesReturnReasonDialog> dialog =
        salesReturnReasonAlertDialog(CartType::sales_return, &screen, true, sold(0), store, *cartBloc);
    dialog->reasonField()->setPlainText(QStringLiteral("screen flickers"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(cart(CartType::sales_return).items.isEmpty()) << "Save adds nothing by itself";
    auto *picker = visibleTopLevel<ImeiOrSnNumberSelectorAlertDialogForSalesReturn>(
        QStringLiteral("imeiOrSnNumberSelectorAlertDialogForSalesReturn"));
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(dialog && dialog->isVisible()) << "the reason dialog waits for the selector";
    // The choice of position 1 yields IMEI-1, and the reason typed in the first dialog travels
    // through the selector onto the same cart line.
    picker->toggle(1);
    picker->addToCart();
    ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); })) << "then it closes";
    const CartItemModel *line = cart(CartType::sales_return).items.find(QStringLiteral("phone"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->sn, QStringList({"IMEI-1"}));
    EXPECT_EQ(line->returnNote, QStringLiteral("screen flickers"));
}

} // namespace
} // namespace pos::test::returns
