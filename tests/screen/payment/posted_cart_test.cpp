// A cart the backend accepted can never be posted again: in every flow that posts from the payment screen, Pay,
// then the print dialog ends in each way a cashier or the terminal can end it, then Pay once more. One post only,
// and the flow's cart is empty.

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "route/navigator.h"
#include "screen/payment/cart_pay.h"
#include "screen/payment/cart_payment_bloc.h"
#include "screen/payment/cart_payment_screen.h"
#include "screen/payment/payment_fixture.h"
#include "screen/payment/payment_keypad.h"
#include "screen/payment/show_print_dialog.h"
#include "support/run_task.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

using namespace pos;
using namespace pos::test;
using namespace pos::test::payment;

namespace {

struct PostingFlow
{
    CartType cartType;
    QString endpoint;
};

enum class DialogEnd {
    cancel,           // its "Cancel"
    escape,           // Escape
    windowClosed,     // its window closed
    inactivityPrompt, // the inactivity prompt over it, then the time-out takes the screen
    logOut,           // the staff member logs out, which takes the screen, and logs in again
};

QString nameOf(DialogEnd end)
{
    switch (end) {
    case DialogEnd::cancel:
        return QStringLiteral("cancel");
    case DialogEnd::escape:
        return QStringLiteral("escape");
    case DialogEnd::windowClosed:
        return QStringLiteral("window closed");
    case DialogEnd::inactivityPrompt:
        return QStringLiteral("inactivity prompt");
    case DialogEnd::logOut:
        return QStringLiteral("log-out");
    }
    return QString();
}

class PostedCartTest : public PaymentTest
{
protected:
    QPushButton *payKey(CartPaymentScreen *screen) const { return screen->keypad()->key(QStringLiteral("keyPay")); }

    // What the terminal shell does on a log-out seen in the terminal's document: the session drops the staff
    // member and the route rules take the screen away. Then the same member logs in again.
    void logOutAndIn(QPointer<CartPaymentScreen> &screen)
    {
        logOutOnTerminal();
        ASSERT_FALSE(HasFatalFailure());
        Navigator::closeScreen(screen);
        ASSERT_TRUE(waitUntil([&] { return screen.isNull(); }));
        logInOnTerminal();
    }

    void end(DialogEnd how, QPointer<CustomAlertDialog> dialog, QPointer<CartPaymentScreen> &screen)
    {
        switch (how) {
        case DialogEnd::cancel:
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
            break;
        case DialogEnd::escape:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        case DialogEnd::windowClosed:
            dialog->close();
            break;
        case DialogEnd::inactivityPrompt: {
            // The shell's question, modal over the print dialog and without a close mark; unanswered, the
            // time-out takes the screen (and its dialog) away.
            auto *prompt = new CustomAlertDialog({}, QStringLiteral("You're currently logged in as Sam"),
                                                 QStringLiteral("If this isn't you please logout"), nullptr, QColor(),
                                                 QIcon(), {}, true, screen->window());
            prompt->setAttribute(Qt::WA_DeleteOnClose);
            prompt->open();
            ASSERT_TRUE(waitUntil([&] { return QApplication::activeModalWidget() == prompt; }));
            Navigator::closeScreen(screen);
            ASSERT_TRUE(waitUntil([&] { return screen.isNull(); }));
            prompt->closeWithoutValue();
            break;
        }
        case DialogEnd::logOut:
            logOutAndIn(screen);
            break;
        }
        ASSERT_TRUE(waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); }));
    }
};

TEST_F(PostedCartTest, APostedCartIsNeverPostedTwiceWhicheverWayItsDialogEnds)
{
    const QList<PostingFlow> flows = {
        {CartType::guest_sales, "/sales/v3"},
        {CartType::sales, "/sales/v3"},
        {CartType::job, "/sales/v3"},
        {CartType::purchase, "/purchase"},
        {CartType::customer_purchase, "/purchase/customer"},
        {CartType::buyback, "/buy-back/purchase"},
        {CartType::purchase_return, "/purchase/return/v2"},
        {CartType::customer_purchase_return, "/purchase/return/v2"},
        {CartType::sales_return, "/sales/return/v4"},
        {CartType::guest_sales_return, "/sales/return/v4"},
    };
    const QList<DialogEnd> ends = {DialogEnd::cancel, DialogEnd::escape, DialogEnd::windowClosed,
                                   DialogEnd::inactivityPrompt, DialogEnd::logOut};
    for (const PostingFlow &flow : flows) {
        apiServer.on("POST", flow.endpoint, ScriptedReply::json(200, resultReply(postedBundle(0, 0))));
        const bool salesReturn =
            flow.cartType == CartType::sales_return || flow.cartType == CartType::guest_sales_return;
        for (const DialogEnd how : ends) {
            SCOPED_TRACE((enumName(flow.cartType) + QStringLiteral(", ") + nameOf(how)).toStdString());
            apiServer.clearRequests();
            putLine(flow.cartType, "p1", 1, 10, salesReturn ? CartItemType::returnItem : CartItemType::sale);
            setPayments(flow.cartType, {{"Cash", 9.996}});
            QPointer<CartPaymentScreen> screen = openPaymentScreen(flow.cartType);
            QTest::mouseClick(payKey(screen), Qt::LeftButton);
            QPointer<CustomAlertDialog> dialog;
            ASSERT_TRUE(waitUntil([&] { return (dialog = ShowPrintDialog::openDialog()) && dialog->isVisible(); }))
                << toasts.messages().join(" | ").toStdString();
            end(how, dialog, screen);
            ASSERT_FALSE(HasFatalFailure());

            // Pay again, on the same screen when it stayed, else on the flow's screen opened anew.
            if (!screen)
                screen = openPaymentScreen(flow.cartType);
            toasts.clear();
            QTest::mouseClick(payKey(screen), Qt::LeftButton);
            EXPECT_TRUE(waitUntil([&] { return toasts.messages().contains("Please add item to the cart"); }))
                << toasts.messages().join(" | ").toStdString();
            QTest::qWait(50);
            EXPECT_EQ(requestsTo(flow.endpoint).size(), 1);
            EXPECT_TRUE(cart(flow.cartType).items.isEmpty());
            EXPECT_TRUE(cart(flow.cartType).paymentMethods.isEmpty());
            EXPECT_EQ(ShowPrintDialog::openDialog(), nullptr);
            Navigator::closeScreen(screen);
            waitUntil([&] { return screen.isNull(); });
        }
    }
}

TEST_F(PostedCartTest, AnAcceptedPostEmptiesOnlyItsFlowsCartBeforeTheDialogOpens)
{
    // The supplier's return is filled while the customer's is posted: it stays.
    putLine(CartType::purchase_return, "p9", 1, 10);
    apiServer.on("POST", "/purchase/return/v2", ScriptedReply::json(200, resultReply(postedBundle(0, 0))));
    putLine(CartType::customer_purchase_return, "p1", 1, 10);
    setPayments(CartType::customer_purchase_return, {{"Cash", 10}});
    CartPaymentBloc bloc;
    bool emptiedFirst = false;
    auto watch = bloc.salesModelAPIStream().subscribe(nullptr, [&](const std::optional<SalesModelAPI> &bundle) {
        if (bundle)
            emptiedFirst = cart(CartType::customer_purchase_return).items.isEmpty();
    });
    runTask(CartPay::payAction(session.get(), cartBloc.get(), cart(CartType::customer_purchase_return), &bloc,
                               CartType::customer_purchase_return, nullptr));
    EXPECT_TRUE(emptiedFirst) << "the cart is empty by the time the result reaches the screen";
    EXPECT_TRUE(cart(CartType::customer_purchase_return).items.isEmpty());
    EXPECT_EQ(cart(CartType::purchase_return).items.size(), 1);
}

} // namespace
