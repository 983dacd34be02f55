/*
 * Drives the discount and fee page through its widgets (keypad clicks, typing in the fields, arrow
 * keys in the drop-downs) and checks the amount text, the totals, the toasts and the entries that
 * reach the cart. Two plain tests first pin the functions that apply a key and build an entry; the
 * fixture tests then open the page on a cart. The usual path is to fill the cart, open the page,
 * choose the kinds, type the amount and press Update Total. Kinds come before the amount because
 * changing one empties it. Page and test share the cart bloc, so a committed entry is read back
 * from the cart stream, not from the page.
 */
#include "widget/discount_and_fees/discount_and_fee_home_screen.h"

#include "bloc/cart_fixture.h"
#include "model/fee_or_discount.h"
#include "support/screenshot.h"
#include "widget/discount_and_fees/discount_and_fee_bloc.h"
#include "widget/discount_and_fees/discount_and_fee_calculator_ui.h"
#include "widget/discount_and_fees/discount_and_fee_option_selector_ui.h"
#include "widget/discount_and_fees/discount_and_fee_total_price_ui.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace pos::test {
namespace {

// The expected strings below depend on this symbol and on two decimals: a subtotal of 123.456 is
// shown as £123.46.
StoreModel feeScreenStore()
{
    StoreModel store;
    store.id = QStringLiteral("T");
    store.currencyCode = QStringLiteral("GBP");
    store.currencySymbol = QStringLiteral("£");
    store.decimal = 2;
    return store;
}

// The function gets the present text and a key and gives the new text, or no value when the key
// changes nothing. That keeps "cleared to empty" apart from "ignored": Clear on 12.5 gives an
// empty string, while backspace on empty text gives no value.
TEST(DiscountAndFeeKeypad, KeysBuildTheAmountText)
{
    struct Case
    {
        const char *before;
        const char *key;
        std::optional<QString> after; // none: the key changes nothing
    };
    // Leading zeros decide several rows: one 0 may start the text, a second is ignored, and 00
    // only extends text that already has another digit, so 4 becomes 400. A dot on empty text
    // brings its own zero, and a second dot is ignored.
    const Case cases[] = {
        {"", "7", QStringLiteral("7")},
        {"12", "3", QStringLiteral("123")},
        {"", "0", QStringLiteral("0")},
        {"0", "0", std::nullopt},
        {"5", "0", QStringLiteral("50")},
        {"", "00", std::nullopt},
        {"0", "00", std::nullopt},
        {"4", "00", QStringLiteral("400")},
        {"", ".", QStringLiteral("0.")},
        {"3", ".", QStringLiteral("3.")},
        {"3.5", ".", std::nullopt},
        {"12.5", "Clear", QString()},
        {"12.5", "backspace", QStringLiteral("12.")},
        {"", "backspace", std::nullopt},
    };
    for (const Case &c : cases) {
        // An optional holding an empty string is not equal to an empty optional, so the Clear row
        // would fail if the key were reported as having no effect.
        EXPECT_EQ(discountAndFeeAmountAfterKey(QString::fromUtf8(c.before), QString::fromUtf8(c.key)), c.after)
            << "'" << c.before << "' + " << c.key;
    }
}

TEST(DiscountAndFeeEntry, OriginalOnlyOutsideTheSalesReturns)
{
    // Goes through the whole enum instead of a fixed list, so a cart type added later is expected
    // to be original unless it is named as a return here.
    for (CartType type : enumValues<CartType>()) {
        const FeeOrDiscountModel entry =
            discountAndFeeEntry(type, DiscountFeeType::fee, DiscountFeeAmountType::percentage, 12.5, QString());
        const bool isReturn = type == CartType::sales_return || type == CartType::guest_sales_return;
        EXPECT_EQ(entry.original, !isReturn) << enumName(type).toStdString();
        // 12.5 has an exact binary form, and a percentage is stored as typed, not turned into
        // money.
        EXPECT_EQ(entry.amount, 12.5);
        EXPECT_EQ(entry.reason, QString());
        EXPECT_FALSE(entry.returned);
        EXPECT_FALSE(entry.rewardDiscount);
        EXPECT_EQ(entry.rewardPoints, Number(0));
    }
}

class DiscountAndFeeScreenTest : public CartTest
{
protected:
    // The carts exist before a test body runs, so a page opened by the fixture finds one at once.
    // A fatal failure in the base SetUp only returns from that function, hence the check before
    // its state is used.
    void SetUp() override
    {
        CartTest::SetUp();
        if (HasFatalFailure())
            return;
        initCarts();
    }

    void TearDown() override
    {
        // The page listens to the base fixture's carts, so it has to go before the base takes them
        // down.
        screen.reset();
        CartTest::TearDown();
    }

    // A sales cart worth `subTotal` (one line).
    void fillSales(double subTotal, CartType type = CartType::sales)
    {
        // With a quantity of 1 the subtotal equals the price. Clearing the toasts afterwards
        // leaves later checks with only what the page itself raises.
        bloc.addToCart(line(product(QStringLiteral("p1"), subTotal), batch(QStringLiteral("b1"), subTotal), 1), type);
        toasts.clear();
    }

    // Can be called several times in one test; each call replaces the page. It returns void
    // because the ASSERT macro inside needs that.
    void open(CartType type)
    {
        // The new page is built before the assignment destroys the old one, so both exist for a
        // moment.
        screen = std::make_unique<DiscountAndFeeHomeScreen>(type, bloc, feeScreenStore());
        screen->resize(1280, 720);
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        // Each page gets its own spy, so a count of 1 means that this page closed once, even when
        // a test opens several in a row.
        closedSpy = std::make_unique<QSignalSpy>(screen.get(), &DiscountAndFeeHomeScreen::closed);
    }

    void press(const QString &keyName)
    {
        // A wrong key name fails here with the name in the message, before the click would use a
        // null button.
        QPushButton *button = screen->calculator()->key(keyName);
        ASSERT_NE(button, nullptr) << keyName.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Presses one key per character: "12.5" becomes key1, key2, keyDot, key5. "00" is therefore
    // two presses of key0; the double-zero key needs press("key00").
    void type(const QString &keys)
    {
        for (QChar c : keys) {
            if (c == QLatin1Char('.'))
                press(QStringLiteral("keyDot"));
            else
                press(QStringLiteral("key") + c);
        }
    }

    // Chooses an item of a drop-down the way a user does, with the keyboard.
    static void choose(QComboBox *box, int index)
    {
        box->setFocus();
        // Moves one item per key press, so the index must exist in the box: past either end the
        // current index would stop changing and the loop would not finish.
        while (box->currentIndex() < index)
            QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > index)
            QTest::keyClick(box, Qt::Key_Up);
    }

    QString amountFieldText() const { return screen->optionSelector()->amountField()->text(); }
    QString shown(const char *row) const { return screen->totalPrice()->amountText(QString::fromLatin1(row)); }
    QString title(const char *row) const { return screen->totalPrice()->titleText(QString::fromLatin1(row)); }
    const QList<FeeOrDiscountModel> &entries(CartType type) const
    {
        return bloc.cartStream(type).value().feeOrDiscount;
    }

    std::unique_ptr<DiscountAndFeeHomeScreen> screen;
    std::unique_ptr<QSignalSpy> closedSpy;
};

TEST_F(DiscountAndFeeScreenTest, OpensOnAFixedDiscountWithTheCartSubtotal)
{
    // The third decimal is there on purpose, to show that the totals are rounded for display.
    fillSales(123.456);
    open(CartType::sales);
    auto *selector = screen->optionSelector();
    // Discount and Fixed are the items at index 0, which is why the other tests pass 1 to choose()
    // for a fee or a percentage.
    EXPECT_EQ(selector->kindField()->currentText(), QStringLiteral("Discount"));
    EXPECT_EQ(selector->amountTypeField()->currentText(), QStringLiteral("Fixed"));
    EXPECT_EQ(amountFieldText(), QString());
    EXPECT_EQ(screen->reason()->field()->toPlainText(), QString());
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Discount and Fee"));
    EXPECT_FALSE(screen->isShowingLoading());

    EXPECT_EQ(title("totalPaying"), QStringLiteral("Total Paying"));
    EXPECT_EQ(shown("totalPaying"), QStringLiteral("£123.46"));
    // The sign in the title marks the kind being entered. With a discount chosen the fee row is
    // plain "Fee"; the two swap when the kind changes.
    EXPECT_EQ(title("discount"), QStringLiteral("Discount(-)"));
    EXPECT_EQ(shown("discount"), QStringLiteral("£0.00"));
    EXPECT_EQ(title("fee"), QStringLiteral("Fee"));
    EXPECT_EQ(title("balanceToCollect"), QStringLiteral("Balance to collect"));
    EXPECT_EQ(shown("balanceToCollect"), QStringLiteral("£123.46"));
    EXPECT_EQ(screen->calculator()->key(QStringLiteral("keyUpdateTotal"))->text(), QStringLiteral("Update Total"));
    saveScreenshot(screen.get(), QStringLiteral("discount_and_fee_home_screen"));
}

TEST_F(DiscountAndFeeScreenTest, KeypadAndAmountFieldShowTheSameAmount)
{
    fillSales(200);
    open(CartType::sales);
    // Two presses of the single zero key; the second is ignored, and so is the 00 key that
    // follows.
    type(QStringLiteral("00"));
    EXPECT_EQ(amountFieldText(), QStringLiteral("0"));
    press(QStringLiteral("key00"));
    EXPECT_EQ(amountFieldText(), QStringLiteral("0"));
    press(QStringLiteral("keyClear"));
    press(QStringLiteral("keyDot"));
    EXPECT_EQ(amountFieldText(), QStringLiteral("0."));
    // The text is already "0.", so the 5 gives 0.5 and the second dot is dropped.
    type(QStringLiteral("5."));
    EXPECT_EQ(amountFieldText(), QStringLiteral("0.5"));
    // 0.5 has three characters, so the fourth backspace meets an empty field and must leave it
    // empty.
    press(QStringLiteral("keyBackspace"));
    press(QStringLiteral("keyBackspace"));
    press(QStringLiteral("keyBackspace"));
    press(QStringLiteral("keyBackspace"));
    EXPECT_EQ(amountFieldText(), QString());
    EXPECT_EQ(screen->bloc().inputAmount().value(), QString());

    // Typing in the field reaches the keypad's amount; text that is no amount is not kept.
    QLineEdit *field = screen->optionSelector()->amountField();
    QTest::keyClicks(field, QStringLiteral("12.5"));
    EXPECT_EQ(screen->bloc().inputAmount().value(), QStringLiteral("12.5"));
    // The totals follow the amount while it is typed; nothing has been committed to the cart yet.
    EXPECT_EQ(shown("discount"), QStringLiteral("£12.50"));
    type(QStringLiteral("1"));
    EXPECT_EQ(field->text(), QStringLiteral("12.51"));
    // Five characters, so the cursor stands at the end after a keypad press and further typing
    // appends.
    EXPECT_EQ(field->cursorPosition(), 5);
    QTest::keyClicks(field, QStringLiteral("x"));
    // Leaves open what exactly remains after the letter: the field may hold only digits and dots,
    // and the bloc must hold the same text.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9.]*$")).match(field->text()).hasMatch())
        << field->text().toStdString();
    EXPECT_EQ(screen->bloc().inputAmount().value(), field->text());
}

TEST_F(DiscountAndFeeScreenTest, ChangingTheKindOrAmountKindEmptiesTheAmount)
{
    fillSales(200);
    open(CartType::sales);
    auto *selector = screen->optionSelector();
    type(QStringLiteral("15"));
    // Index 1 is the fee. The 15 typed for the discount must not carry over to it.
    choose(selector->kindField(), 1);
    EXPECT_EQ(screen->bloc().getDiscountFeeType().value(), DiscountFeeType::fee);
    EXPECT_EQ(screen->bloc().inputAmount().value(), QString());
    EXPECT_EQ(amountFieldText(), QString());
    EXPECT_EQ(title("fee"), QStringLiteral("Fee(+)"));
    EXPECT_EQ(title("discount"), QStringLiteral("Discount"));

    // Puts a new amount in first, so that the second change has something to empty.
    QTest::keyClicks(selector->amountField(), QStringLiteral("7"));
    choose(selector->amountTypeField(), 1);
    EXPECT_EQ(screen->bloc().getDiscountFeeAmountType().value(), DiscountFeeAmountType::percentage);
    EXPECT_EQ(screen->bloc().inputAmount().value(), QString());
    EXPECT_EQ(amountFieldText(), QString());
}

TEST_F(DiscountAndFeeScreenTest, TenPercentOfTwoHundred)
{
    fillSales(200);
    open(CartType::sales);
    choose(screen->optionSelector()->amountTypeField(), 1);
    type(QStringLiteral("10"));
    // 10% of 200 is 20, which leaves 180 to collect; as a fee the same 20 is added and gives 220.
    EXPECT_EQ(shown("discount"), QStringLiteral("£20.00"));
    EXPECT_EQ(shown("fee"), QStringLiteral("£0.00"));
    EXPECT_EQ(shown("balanceToCollect"), QStringLiteral("£180.00"));

    choose(screen->optionSelector()->kindField(), 1);
    // The amount has to be typed again because the change of kind emptied it. The percentage
    // choice stays, otherwise the fee would show £10.00.
    type(QStringLiteral("10"));
    EXPECT_EQ(shown("discount"), QStringLiteral("£0.00"));
    EXPECT_EQ(shown("fee"), QStringLiteral("£20.00"));
    EXPECT_EQ(shown("balanceToCollect"), QStringLiteral("£220.00"));
    saveScreenshot(screen.get(), QStringLiteral("discount_and_fee_percentage_fee"));

    // A cart republished while the page is open redraws the panel with its subtotal.
    bloc.addToCart(line(product(QStringLiteral("p1"), 200), batch(QStringLiteral("b1"), 200), 1), CartType::sales);
    // The second line doubles the subtotal to 400. The 10 still in the field is applied again: the
    // fee becomes 40 and the balance 440.
    EXPECT_EQ(shown("totalPaying"), QStringLiteral("£400.00"));
    EXPECT_EQ(shown("fee"), QStringLiteral("£40.00"));
    EXPECT_EQ(shown("balanceToCollect"), QStringLiteral("£440.00"));
}

TEST_F(DiscountAndFeeScreenTest, NoAmountIsRefusedAndThePageStaysOpen)
{
    fillSales(200);
    open(CartType::sales);
    // Three ways to have no amount: empty, zero, and a lone dot, which the keypad turns into "0.".
    // Clear comes first in each round because the refused page stays open with its text.
    for (const QString &amount : {QString(), QStringLiteral("0"), QStringLiteral(".")}) {
        press(QStringLiteral("keyClear"));
        type(amount);
        toasts.clear();
        press(QStringLiteral("keyUpdateTotal"));
        EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Please add an amount")}) << amount.toStdString();
        EXPECT_EQ(closedSpy->count(), 0);
        EXPECT_TRUE(entries(CartType::sales).isEmpty());
    }
    // Too many digits for a number is no amount either.
    press(QStringLiteral("keyClear"));
    // 400 nines lie beyond the largest double, about 1.8e308, so the text has no finite value.
    type(QString(400, QLatin1Char('9')));
    toasts.clear();
    press(QStringLiteral("keyUpdateTotal"));
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Please add an amount")});
    EXPECT_TRUE(entries(CartType::sales).isEmpty());
}

TEST_F(DiscountAndFeeScreenTest, DiscountsAreBoundedByTheTotalFeesAreNot)
{
    fillSales(200);
    struct Case
    {
        int kindIndex;       // 0 discount, 1 fee
        int amountTypeIndex; // 0 fixed, 1 percentage
        const char *amount;
        bool accepted;
    };
    // The limit is inclusive: on a total of 200 a fixed 200 and 100% pass, while 200.01 and 150%
    // (300) are refused. The same 150% passes as a fee, and so does a fixed 5000.
    const Case cases[] = {
        {0, 0, "200", true},  {0, 0, "200.01", false}, {0, 1, "100", true},
        {0, 1, "150", false}, {1, 1, "150", true},     {1, 0, "5000", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amount);
        // Only the page is new in each round. The cart keeps what earlier cases added, so the
        // checks look at the last entry or compare with a saved list.
        open(CartType::sales);
        choose(screen->optionSelector()->kindField(), c.kindIndex);
        choose(screen->optionSelector()->amountTypeField(), c.amountTypeIndex);
        screen->reason()->field()->setFocus();
        QTest::keyClicks(screen->reason()->field(), QStringLiteral("Loyal customer"));
        type(QString::fromLatin1(c.amount));
        toasts.clear();
        // Taken as a copy, because a reference could follow the cart and would then compare the
        // list with itself.
        const QList<FeeOrDiscountModel> before = entries(CartType::sales);
        press(QStringLiteral("keyUpdateTotal"));
        if (c.accepted) {
            EXPECT_EQ(closedSpy->count(), 1);
            EXPECT_TRUE(screen->isPageClosed());
            const FeeOrDiscountModel &last = entries(CartType::sales).last();
            // The entry holds the number as typed: 150 for 150%, not the 300 it comes to.
            EXPECT_EQ(last.amount, QString::fromLatin1(c.amount).toDouble());
            EXPECT_EQ(last.discountType, c.kindIndex == 0 ? DiscountFeeType::discount : DiscountFeeType::fee);
            EXPECT_EQ(last.amountType,
                      c.amountTypeIndex == 0 ? DiscountFeeAmountType::fixed : DiscountFeeAmountType::percentage);
            EXPECT_EQ(last.reason, QStringLiteral("Loyal customer"));
            EXPECT_TRUE(last.original);
            EXPECT_EQ(toasts.messages().last(), c.kindIndex == 0 ? QStringLiteral("Discount added successfully")
                                                                 : QStringLiteral("Fee added successfully"));
            // The page's input is emptied before it closes.
            EXPECT_EQ(screen->bloc().inputAmount().value(), QString());
            EXPECT_EQ(screen->bloc().reason().value(), QString());
        } else {
            // A refusal gives exactly one message and leaves amount and reason in place, so the
            // user can correct them.
            EXPECT_EQ(toasts.messages(),
                      QStringList{QStringLiteral("Discount should be less than that of 'Total Paying'.")});
            EXPECT_EQ(closedSpy->count(), 0);
            EXPECT_EQ(entries(CartType::sales), before);
            EXPECT_EQ(amountFieldText(), QString::fromLatin1(c.amount));
            EXPECT_EQ(screen->reason()->field()->toPlainText(), QStringLiteral("Loyal customer"));
        }
    }
}

TEST_F(DiscountAndFeeScreenTest, ANewDiscountReplacesTheLastAFeeKeepsIt)
{
    fillSales(100);
    // Opens a new page for every entry, since a successful Update Total closes the one in use.
    const auto commit = [&](int kindIndex, const QString &amount) {
        open(CartType::sales);
        choose(screen->optionSelector()->kindField(), kindIndex);
        type(amount);
        press(QStringLiteral("keyUpdateTotal"));
        EXPECT_EQ(closedSpy->count(), 1);
    };
    commit(0, QStringLiteral("10"));
    commit(0, QStringLiteral("20"));
    // The 20 takes the place of the 10; discounts neither add up nor queue.
    ASSERT_EQ(entries(CartType::sales).size(), 1);
    EXPECT_EQ(entries(CartType::sales).at(0).amount, 20);
    // The fee is appended after the discount, so the list holds the discount at 0 and the fee at
    // 1.
    commit(1, QStringLiteral("3"));
    ASSERT_EQ(entries(CartType::sales).size(), 2);
    EXPECT_EQ(entries(CartType::sales).at(0).discountType, DiscountFeeType::discount);
    EXPECT_EQ(entries(CartType::sales).at(1).discountType, DiscountFeeType::fee);
}

TEST_F(DiscountAndFeeScreenTest, ReturnCartsGetEntriesThatAreNotOriginal)
{
    for (CartType type : {CartType::sales_return, CartType::guest_sales_return, CartType::guest_sales, CartType::job}) {
        SCOPED_TRACE(enumName(type).toStdString());
        open(type);
        // These carts have no lines, so a discount of 4 would exceed the total. A fee has no such
        // limit.
        choose(screen->optionSelector()->kindField(), 1);
        // The loop variable hides the fixture's type() method, hence the explicit this.
        this->type(QStringLiteral("4"));
        press(QStringLiteral("keyUpdateTotal"));
        EXPECT_EQ(closedSpy->count(), 1);
        ASSERT_EQ(entries(type).size(), 1);
        const bool isReturn = type == CartType::sales_return || type == CartType::guest_sales_return;
        EXPECT_EQ(entries(type).at(0).original, !isReturn);
    }
}

TEST_F(DiscountAndFeeScreenTest, BackAndTheCloseIconLeaveTheCartAlone)
{
    fillSales(100);
    open(CartType::sales);
    type(QStringLiteral("5"));
    press(QStringLiteral("keyBack"));
    EXPECT_EQ(closedSpy->count(), 1);
    open(CartType::sales);
    type(QStringLiteral("5"));
    QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
    EXPECT_EQ(closedSpy->count(), 1);
    // Covers both ways of leaving: each page had 5 typed in, and neither passed it to the cart.
    EXPECT_TRUE(entries(CartType::sales).isEmpty());
    // A purchase cart takes no entry, but the page still closes after "Update Total".
    open(CartType::purchase);
    choose(screen->optionSelector()->kindField(), 1);
    type(QStringLiteral("5"));
    press(QStringLiteral("keyUpdateTotal"));
    EXPECT_EQ(closedSpy->count(), 1);
    EXPECT_TRUE(entries(CartType::purchase).isEmpty());
}

TEST_F(DiscountAndFeeScreenTest, EveryOpeningStartsAfreshAndLeavesNoListener)
{
    fillSales(100);
    // Taken as a baseline instead of expecting zero, since the cart may have listeners of its own.
    const int before = bloc.salesCart().listenerCount();
    open(CartType::sales);
    EXPECT_GT(bloc.salesCart().listenerCount(), before);
    choose(screen->optionSelector()->kindField(), 1);
    type(QStringLiteral("7"));
    // Destroys the page without opening another, so the count is read while no page is alive.
    screen.reset();
    EXPECT_EQ(bloc.salesCart().listenerCount(), before);

    open(CartType::sales);
    // The fee and the 7 from the first page are gone: choices belong to one page and are not
    // remembered.
    EXPECT_EQ(screen->bloc().getDiscountFeeType().value(), DiscountFeeType::discount);
    EXPECT_EQ(screen->optionSelector()->kindField()->currentText(), QStringLiteral("Discount"));
    EXPECT_EQ(amountFieldText(), QString());
}

TEST_F(DiscountAndFeeScreenTest, TheLoadingFlagShowsOnlyTheLoadingView)
{
    open(CartType::sales);
    // Set straight on the page's bloc, so the switch of view is checked without any work that
    // would take time.
    screen->bloc().changeLoading(true);
    EXPECT_TRUE(screen->isShowingLoading());
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("loadingText"))->text(), QStringLiteral("Loading...."));
    screen->bloc().changeLoading(false);
    EXPECT_FALSE(screen->isShowingLoading());
}

// Before the flow's cart exists the keypad has no "Update Total", only an inert key.
class DiscountAndFeeWithoutCartTest : public CartTest
{
};

TEST_F(DiscountAndFeeWithoutCartTest, UpdateTotalWaitsForTheCart)
{
    // The base fixture is used without initCarts(), so the page opens while the sales cart does
    // not exist yet.
    auto screen = std::make_unique<DiscountAndFeeHomeScreen>(CartType::sales, bloc, feeScreenStore());
    screen->resize(1280, 720);
    screen->show();
    QSignalSpy closed(screen.get(), &DiscountAndFeeHomeScreen::closed);
    QPushButton *key = screen->calculator()->key(QStringLiteral("keyUpdateTotal"));
    EXPECT_EQ(key->text(), QStringLiteral("empty"));
    EXPECT_EQ(screen->totalPrice()->amountText(QStringLiteral("totalPaying")), QStringLiteral("£0.00"));
    // Enters an amount, then presses the inert key. A live key would either add the entry and
    // close the page or raise a toast; here neither may happen.
    QTest::mouseClick(screen->calculator()->key(QStringLiteral("key5")), Qt::LeftButton);
    QTest::mouseClick(key, Qt::LeftButton);
    EXPECT_TRUE(toasts.messages().isEmpty());
    EXPECT_EQ(closed.count(), 0);

    initCarts();
    // The pointer was taken before the cart existed, so the open page has to relabel the same
    // button when the cart arrives.
    EXPECT_EQ(key->text(), QStringLiteral("Update Total"));
}

} // namespace
} // namespace pos::test
