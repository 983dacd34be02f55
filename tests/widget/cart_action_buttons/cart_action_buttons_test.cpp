/*
 * Puts the sales screen's cart buttons and drop-downs into real windows and checks when they are
 * enabled, what a press runs, and which text, size and tooltip they show. BillingRows builds nine
 * buttons in one window, and the layout tests compare a window 991 wide with one 992 wide, the two
 * sides of the compact limit. The CartActionRowTest cases bind widgets to the cart stream instead.
 * They look at the widgets before a cart exists, call initCarts(), then look at the same widgets
 * again, so that order must stay.
 */
#include "widget/cart_action_buttons/cart_action_buttons.h"

#include "bloc/cart_fixture.h"
#include "support/screenshot.h"
#include "widget/busy_indicator.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/cart_action_buttons/cart_switch_button_holders.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace pos::test {
namespace {

// A window of the given width holding one billing section: the two rows of the sales screen.
struct BillingRows
{
    // The same action goes to each of the nine buttons, and the default empty one leaves them
    // disabled. The buttons are made without a parent and become children of the window once their
    // layouts are joined to rows.
    explicit BillingRows(int width, CartButtonAction action = {})
    {
        window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("billing"));
        auto *rows = new QVBoxLayout(window.get());
        auto *first = new QHBoxLayout;
        clear = new ClearCartButton(action, 4, true);
        first->addWidget(clear, clear->flex());
        rows->addLayout(first);
        auto *second = new QHBoxLayout;
        // Offers and discount are stacked in a column of their own, so together they take one
        // share of the row. A layout has no flex(), so the 3 is written out when the column is
        // added.
        auto *column = new QVBoxLayout;
        offers = new DiscountCartButton(action, 3, QStringLiteral("Apply Offers"), QColor(0x0d, 0x47, 0xa1),
                                        std::numeric_limits<int>::max(), cartActionIcon(CartActionIcon::giftCard));
        discount = new DiscountCartButton(action, 3, QStringLiteral("Discount or Fee"), QColor(0x00, 0x96, 0x88));
        column->addWidget(offers);
        column->addWidget(discount);
        second->addLayout(column, 3);
        suspend = new SuspendCartButton(action, 3, QStringLiteral("suspend & save cart"),
                                        QStringLiteral("Suspend & save cart"));
        second->addWidget(suspend, suspend->flex());
        checkout = new CheckoutCartButton(action, 4);
        second->addWidget(checkout, checkout->flex());
        // Rows two and three both get stretch 1 and the first row none, so these two share the
        // height the first row leaves over.
        rows->addLayout(second, 1);
        auto *third = new QHBoxLayout;
        extension = new ExtensionCartButton(action, 3);
        cancelJob = new CancelJobButton(action, 1);
        updateStatus = new UpdateJobStatusButton(action, 1);
        assign = new AssignTechnicianButton(action, 1);
        // The casts are needed because a braced list of different pointer types has no common type
        // for the loop to deduce.
        for (CartActionButton *button :
             {static_cast<CartActionButton *>(extension), static_cast<CartActionButton *>(cancelJob),
              static_cast<CartActionButton *>(updateStatus), static_cast<CartActionButton *>(assign)})
            third->addWidget(button, button->flex());
        rows->addLayout(third, 1);
        // The width is set before the window is shown, since the tests read isCompact() and the
        // labels straight after construction.
        window->resize(width, 300);
        window->show();
    }

    // Gives the buttons as their common base class, for checks that hold for all of them.
    QList<CartActionButton *> all() const
    {
        return {clear, offers, discount, suspend, checkout, extension, cancelJob, updateStatus, assign};
    }

    // Owns the buttons below through Qt's parent and child tree. The raw pointers dangle once the
    // window is destroyed.
    std::unique_ptr<QWidget> window;
    ClearCartButton *clear;
    DiscountCartButton *offers;
    DiscountCartButton *discount;
    SuspendCartButton *suspend;
    CheckoutCartButton *checkout;
    ExtensionCartButton *extension;
    CancelJobButton *cancelJob;
    UpdateJobStatusButton *updateStatus;
    AssignTechnicianButton *assign;
};

TEST(CartActionButtons, WithoutAnActionEveryButtonIsDisabled)
{
    BillingRows rows(1280);
    for (CartActionButton *button : rows.all()) {
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
        // The object name labels the failure messages of these loops, so an empty one would leave
        // a failure without its button.
        EXPECT_FALSE(button->objectName().isEmpty());
    }
}

TEST(CartActionButtons, PressingRunsTheActionAndAFailingActionIsShown)
{
    int pressed = 0;
    BillingRows rows(1280, [&] { ++pressed; });
    for (CartActionButton *button : rows.all()) {
        // Asserted before the click because a disabled widget gets no mouse press, and the total
        // below would then be off without saying which button was at fault.
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // One run per click: nine buttons clicked once each must give 9.
    EXPECT_EQ(pressed, rows.all().size());

    RecordingToastSink toasts;
    // The sink above must exist before the click. Comparing the whole list shows that the
    // exception's text was toasted once and that nothing else was.
    CheckoutCartButton failing([] { throw std::runtime_error("Payment screen unavailable"); }, 4);
    failing.resize(200, 60);
    failing.show();
    QTest::mouseClick(&failing, Qt::LeftButton);
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Payment screen unavailable")});
}

TEST(CartActionButtons, LabelsAndTheirSizes)
{
    BillingRows wide(992);
    EXPECT_EQ(wide.checkout->labelText(), QStringLiteral("CHECKOUT"));
    EXPECT_EQ(wide.clear->labelText(), QStringLiteral("EMPTY CART"));
    // BillingRows passes this text in lower case, so the upper case is the button's doing.
    EXPECT_EQ(wide.suspend->labelText(), QStringLiteral("SUSPEND & SAVE CART"));
    EXPECT_EQ(wide.extension->labelText(), QStringLiteral("EXTEND BUYBACK"));
    EXPECT_EQ(wide.cancelJob->labelText(), QStringLiteral("CANCEL JOB"));
    EXPECT_EQ(wide.updateStatus->labelText(), QStringLiteral("UPDATE STATUS"));
    EXPECT_EQ(wide.assign->labelText(), QStringLiteral("ASSIGN TECHNICIAN"));

    // One pixel narrower than the window above: 992 is still wide, 991 is already compact.
    BillingRows narrow(991);
    struct Case
    {
        CartActionButton *wideButton;
        CartActionButton *narrowButton;
        int wideSize;
        int narrowSize;
    };
    // Checkout shrinks from 20 to 16 and the three job buttons from 18 to 14, while the empty-cart
    // and suspend buttons stay at 14 in both windows.
    const Case cases[] = {
        {wide.checkout, narrow.checkout, 20, 16},         {wide.clear, narrow.clear, 14, 14},
        {wide.suspend, narrow.suspend, 14, 14},           {wide.cancelJob, narrow.cancelJob, 18, 14},
        {wide.updateStatus, narrow.updateStatus, 18, 14}, {wide.assign, narrow.assign, 18, 14},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wideButton->objectName().toStdString());
        EXPECT_FALSE(c.wideButton->isCompact());
        EXPECT_TRUE(c.narrowButton->isCompact());
        EXPECT_EQ(c.wideButton->labelPixelSize(), c.wideSize);
        EXPECT_EQ(c.narrowButton->labelPixelSize(), c.narrowSize);
        // Text buttons keep their label on small screens.
        if (c.wideButton != wide.suspend) {
            // The suspend button is left out because it drops its label at 991, as the next test
            // checks.
            EXPECT_TRUE(c.narrowButton->showsLabel());
        }
    }
    // The empty-cart button beside the captioned drop-downs sits 8 lower.
    EXPECT_EQ(narrow.clear->contentsMargins().top(), 8);
    EXPECT_EQ(narrow.checkout->contentsMargins().top(), 0);
}

TEST(CartActionButtons, IconButtonsShowTheIconAloneUpTo991)
{
    BillingRows narrow(991);
    BillingRows wide(992);
    for (CartActionButton *button :
         {static_cast<CartActionButton *>(narrow.suspend), static_cast<CartActionButton *>(narrow.discount),
          static_cast<CartActionButton *>(narrow.offers), static_cast<CartActionButton *>(narrow.extension)})
        EXPECT_FALSE(button->showsLabel()) << button->objectName().toStdString();
    for (CartActionButton *button :
         {static_cast<CartActionButton *>(wide.suspend), static_cast<CartActionButton *>(wide.discount),
          static_cast<CartActionButton *>(wide.offers), static_cast<CartActionButton *>(wide.extension)}) {
        EXPECT_TRUE(button->showsLabel()) << button->objectName().toStdString();
        // With the label visible the tooltip is empty. It carries the text only while the icon
        // stands alone.
        EXPECT_EQ(button->toolTip(), QString());
    }
    // The suspend button's tooltip is its text unchanged; the generic button's its label in upper case.
    EXPECT_EQ(narrow.suspend->toolTip(), QStringLiteral("Suspend & save cart"));
    EXPECT_EQ(narrow.discount->toolTip(), QStringLiteral("DISCOUNT OR FEE"));
    EXPECT_EQ(narrow.discount->labelText(), QStringLiteral("DISCOUNT OR FEE"));
    // The tooltip keeps its mixed case, although the label of the same button reads EXTEND
    // BUYBACK.
    EXPECT_EQ(narrow.extension->toolTip(), QStringLiteral("Extend BuyBack"));

    // Widening the window brings the labels back.
    narrow.window->resize(992, 300);
    EXPECT_TRUE(narrow.suspend->showsLabel());
    EXPECT_EQ(narrow.suspend->toolTip(), QString());

    int pressed = 0;
    // With an action the buttons are enabled, and the saved pictures show them that way.
    BillingRows shownNarrow(991, [&] { ++pressed; });
    BillingRows shownWide(992, [&] { ++pressed; });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWide.window.get()));
    saveScreenshot(shownNarrow.window.get(), QStringLiteral("cart_action_buttons_991"));
    saveScreenshot(shownWide.window.get(), QStringLiteral("cart_action_buttons_992"));
}

// The billing rows of a flow screen, bound to the cart owner's stream.
class CartActionRowTest : public CartTest
{
};

TEST_F(CartActionRowTest, ButtonsWaitForTheCart)
{
    int pressed = 0;
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    auto *clear = new ClearCartButton({}, 3);
    auto *checkout = new CheckoutCartButton({}, 4);
    layout->addWidget(clear, clear->flex());
    layout->addWidget(checkout, checkout->flex());
    // Hands each button its action once the stream has a cart. The subscription is declared after
    // row and pressed, so it is destroyed before both.
    StreamSubscription binding = giveActionsWhenCartArrives(
        bloc.salesCart(), &row, {{clear, [&] { ++pressed; }}, {checkout, [&] { ++pressed; }}});
    row.resize(1280, 80);
    row.show();
    EXPECT_FALSE(clear->isEnabled());
    EXPECT_FALSE(checkout->isEnabled());
    // A click before the cart arrives must be lost, not kept for later: the count at the end of
    // the test is 1, not 2.
    QTest::mouseClick(checkout, Qt::LeftButton);
    EXPECT_EQ(pressed, 0);

    initCarts();
    EXPECT_TRUE(clear->isEnabled());
    EXPECT_TRUE(checkout->isEnabled());
    QTest::mouseClick(checkout, Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
}

TEST_F(CartActionRowTest, LocationAndChannelFollowTheCart)
{
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    auto *location = new CartLocationSwitchButtonHolder(bloc.salesCart(), CartType::sales, bloc);
    auto *channel = new CartChannelSwitchButtonHolder(bloc.salesCart(), CartType::sales, bloc);
    layout->addWidget(location, location->flex());
    layout->addWidget(channel, channel->flex());
    row.resize(1280, 80);
    row.show();

    // No cart yet: a spinner for the location, "direct" for the channel, and choosing does nothing.
    EXPECT_TRUE(location->showsSpinner());
    EXPECT_EQ(channel->control()->currentText(), QStringLiteral("Direct"));
    // With the focus on a closed combo box, Down moves it one entry on and emits activated(), as a
    // user's choice does. A call to setCurrentIndex() would not emit that signal.
    channel->control()->setFocus();
    QTest::keyClick(channel->control(), Qt::Key_Down);
    // The choice must not create a cart as a side effect.
    EXPECT_FALSE(bloc.salesCart().hasValue());

    initCarts();
    EXPECT_FALSE(location->showsSpinner());
    EXPECT_EQ(location->control()->currentText(), QStringLiteral("In Store"));
    QStringList shown;
    for (int i = 0; i < channel->control()->count(); ++i)
        shown.append(channel->control()->itemText(i));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Direct"), QStringLiteral("Klarna"), QStringLiteral("Clearpay"),
                                  QStringLiteral("Payl8r")}));

    // A channel in the store changes only the channel.
    channel->control()->setFocus();
    // One step down from index 0, Direct, lands on index 1, Klarna. The cart stores the lower-case
    // id while the box shows the name.
    QTest::keyClick(channel->control(), Qt::Key_Down);
    EXPECT_EQ(sales().channel, QStringLiteral("klarna"));
    EXPECT_EQ(sales().location, QStringLiteral("inStore"));
    EXPECT_EQ(channel->control()->currentText(), QStringLiteral("Klarna"));

    // Going online sends the channel back to "direct" and offers the online channels.
    location->control()->setFocus();
    // The channel is still klarna from the step above, so finding direct afterwards proves a reset
    // and not just an untouched default.
    QTest::keyClick(location->control(), Qt::Key_Down);
    EXPECT_EQ(sales().location, QStringLiteral("online"));
    EXPECT_EQ(sales().channel, QStringLiteral("direct"));
    EXPECT_EQ(location->control()->currentText(), QStringLiteral("Online"));
    // Nine entries in place of the four in the store, so the list itself was rebuilt and not only
    // the selection.
    EXPECT_EQ(channel->control()->count(), 9);
    EXPECT_EQ(channel->control()->itemText(5), QStringLiteral("Woocommerce"));
    EXPECT_EQ(channel->control()->currentText(), QStringLiteral("Direct"));
    saveScreenshot(&row, QStringLiteral("cart_location_and_channel"));
}

TEST_F(CartActionRowTest, AFlowThatKeepsItsLocationShowsItUnchanged)
{
    initCarts();
    CartLocationSwitchButtonHolder location(bloc.salesReturnCart(), CartType::sales_return, bloc);
    location.resize(300, 60);
    location.show();
    location.control()->setFocus();
    QTest::keyClick(location.control(), Qt::Key_Down);
    // Both the cart and the box are checked. A combo box can change its own text on a key press,
    // so an unchanged cart alone would not show that the screen still agrees with it.
    EXPECT_EQ(bloc.salesReturnCart().value().location, QStringLiteral("inStore"));
    EXPECT_EQ(location.control()->currentText(), QStringLiteral("In Store"));
}

} // namespace
} // namespace pos::test
