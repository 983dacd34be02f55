// A sale through the application's real root offscreen, with a loopback fault proxy between it and the sandbox
// playing a flaky shop network: the answer to the sale lost after the sandbox stored it, the network gone for a
// while, a serialised phone whose first answer is dropped. Whatever the network does, and whatever a hurried
// cashier presses meanwhile, one invoice is stored, the print dialog shows it once, the cart empties and the
// till's cash moves once; a sale the backend never got is left on the payment screen as it was.

#include "bloc/cart_bloc.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "e2e/e2e_fixture.h"
#include "model/invoice.h"
#include "model/product_batch_model.h"
#include "route/app_router.h"
#include "sandbox_store.h"
#include "screen/payment/cart_payment_screen.h"
#include "screen/payment/payment_entry.h"
#include "screen/payment/payment_keypad.h"
#include "screen/payment/show_print_dialog.h"
#include "screen/sales/sales_home_screen.h"
#include "screen/sales/sales_product_listing_section.h"
#include "screen/sales_return/sales_return_home_screen.h"
#include "screen/sales_return/sales_return_product_listing_sction.h"
#include "screen/sales_return/sales_return_reason_alert_dialog.h"
#include "screen/terminal/authenticated_terminal_screen.h"
#include "screen/terminal/password_num_pad.h"
#include "screen/terminal/till_config_alert_dialog.h"
#include "shell/app.h"
#include "support/fault_proxy.h"
#include "util/api/posting.h"
#include "util/clock.h"
#include "widget/cart_action_buttons/cart_action_buttons.h"
#include "widget/payment/payment_shared.h"
#include "widget/tiles/gradient_card.h"
#include "widget/tiles/return_product_listing_item_tile.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>

#include <cmath>
#include <cstdio>
#include <functional>

#include "model/json.h"

namespace pos::test {
namespace {

using namespace std::chrono_literals;

const QString kLostAnswerCable = QStringLiteral("p-usb-c-cable");
const QString kLostAnswerPhone = QStringLiteral("p-aurora-128");
const QString kLostAnswerImei = QStringLiteral("356938035643817");

class LostAnswerE2EAuthEmulator : public ApplicationRoadTest
{
protected:
    void SetUp() override
    {
        ApplicationRoadTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(proxy = routeThroughFaultProxy(), nullptr);
    }

    // The staff member on a walk-in sale with the products scanned in.
    void guestSaleOf(const QList<QPair<QString, QString>> &codes)
    {
        openTerminalAs(QStringLiteral("st-alex"), QStringLiteral("1111"));
        ASSERT_FALSE(HasFatalFailure());
        GradientCard *guest = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (guest = menuTile(QStringLiteral("Guest\nCheckout"))) != nullptr; }));
        click(guest);
        ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer/guest"))) << where();
        SalesHomeScreen *sales = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (sales = shown<SalesHomeScreen>(window.get())) != nullptr; }));
        ASSERT_TRUE(waitUntil([&] {
            auto *page = shown<SalesProductsPage>(sales);
            return page && page->loaded();
        }));
        for (const auto &[code, productId] : codes) {
            scan(code);
            ASSERT_TRUE(waitUntil([&] { return shownLine(productId) != nullptr; })) << where();
        }
    }

    // From the cart: the payment screen with what is due taken in cash, Pay not yet pressed.
    CartPaymentScreen *cashTaken()
    {
        click(shownSoon<CheckoutCartButton>(window.get()));
        CartPaymentScreen *payment = nullptr;
        if (!waitUntil([&] { return (payment = shown<CartPaymentScreen>(window.get())) != nullptr; })) {
            ADD_FAILURE() << "the payment screen shows; " << where();
            return nullptr;
        }
        chooseMethod(payment, QStringLiteral("Cash"));
        QPushButton *due = nullptr;
        if (!waitUntil([&] { return (due = shown<QPushButton>(payment->quickAmounts())) != nullptr; })) {
            ADD_FAILURE() << "no quick amount; " << where();
            return nullptr;
        }
        click(due);
        click(shownSoon<QPushButton>(payment, QStringLiteral("addPayment")));
        if (!waitUntil([&] { return payment->entries()->tileTexts().size() == 1; })) {
            ADD_FAILURE() << "the cash payment is listed; " << where();
            return nullptr;
        }
        return payment;
    }

    // The print dialog once it shows (a picture of it under `shot`), closed with its cancel button; false when it
    // never shows.
    bool printDialogShownAndClosed(const QString &shot)
    {
        QPointer<CustomAlertDialog> dialog;
        if (!waitUntil([&] { return (dialog = ShowPrintDialog::openDialog()) && dialog->isVisible(); }, 20s))
            return false;
        ++printDialogs;
        shoot(dialog, shot);
        QPushButton *cancel = dialogButton(dialog, QStringLiteral("cancel"));
        waitUntil([&] { return cancel && cancel->isEnabled(); });
        click(cancel);
        waitUntil([&] { return !dialog || !dialog->isVisible(); });
        return true;
    }

    QList<Json> invoicesSince(const QSet<std::string> &before) const
    {
        QList<Json> fresh;
        for (const Json &invoice : server->store().all(QStringLiteral("Invoice"))) {
            if (!before.contains(invoice.value("_id", std::string())))
                fresh.append(invoice);
        }
        return fresh;
    }
    QSet<std::string> invoiceIds() const
    {
        QSet<std::string> ids;
        for (const Json &invoice : server->store().all(QStringLiteral("Invoice")))
            ids.insert(invoice.value("_id", std::string()));
        return ids;
    }

    qsizetype guestCartLines() const { return root->cartBloc()->currentCart(CartType::guest_sales).items.size(); }
    int salesPosts() const { return proxy->count(QStringLiteral("POST"), QStringLiteral("api/sales/v3")); }

    // Every answer to the walk-in sale lost: the sandbox stores it once, the till can't find out and keeps the cart
    // and its payment. Then the network is back, the cashier does `hurry` and presses Pay on the payment screen it
    // leads to: the print dialog shows the invoice stored the first time, and nothing else is booked.
    void everyAnswerLostThen(const std::function<CartPaymentScreen *()> &hurry)
    {
        guestSaleOf({{QStringLiteral("SKU1009"), kLostAnswerCable}});
        ASSERT_FALSE(HasFatalFailure());
        const double cashBefore = terminalDocument().cashInTill;
        const QSet<std::string> before = invoiceIds();
        CartPaymentScreen *payment = cashTaken();
        ASSERT_NE(payment, nullptr);
        proxy->addRule({QStringLiteral("POST"), QStringLiteral("sales/v3"), NetworkFault::dropAnswer, -1});
        toasts.clear();
        click(shown<QPushButton>(payment, QStringLiteral("keyPay")));
        const QString unknown = QString::fromUtf8(api::PostingOutcomeUnknown().what());
        ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains(unknown); }, 20s)) << where();
        const QList<Json> stored = invoicesSince(before);
        ASSERT_EQ(stored.size(), 1) << "every send reached the sandbox, one was booked";
        EXPECT_GT(salesPosts(), 1);
        EXPECT_EQ(guestCartLines(), 1);
        EXPECT_EQ(ShowPrintDialog::openDialog(), nullptr);

        proxy->clearRules();
        const int sendsBefore = salesPosts();
        CartPaymentScreen *again = hurry();
        ASSERT_NE(again, nullptr) << where();
        ASSERT_TRUE(waitUntil([&] { return again->entries()->tileTexts().size() == 1; })) << where();
        click(shown<QPushButton>(again, QStringLiteral("keyPay")));
        ASSERT_TRUE(printDialogShownAndClosed(QStringLiteral("lost_answers_paid_again"))) << where();
        EXPECT_EQ(salesPosts(), sendsBefore + 1);
        const QList<Json> after = invoicesSince(before);
        ASSERT_EQ(after.size(), 1) << where();
        EXPECT_EQ(after.front().value("_id", std::string()), stored.front().value("_id", std::string()));
        std::printf("Stored invoice %d\n", after.front().value("number", 0));
        EXPECT_EQ(printDialogs, 1);
        EXPECT_EQ(guestCartLines(), 0);
        EXPECT_NEAR(terminalDocument().cashInTill - cashBefore, 8.99, 0.005);
    }

    // From the payment screen: its Back key, then the cart's checkout button.
    CartPaymentScreen *backThenCheckout()
    {
        CartPaymentScreen *payment = shown<CartPaymentScreen>(window.get());
        if (!payment)
            return nullptr;
        QPushButton *back = shown<QPushButton>(payment, QStringLiteral("keyBack"));
        if (!back || !waitUntil([&] { return back->isEnabled(); }))
            return nullptr;
        click(back);
        if (!waitUntil(
                [&] { return !shown<CartPaymentScreen>(window.get()) && shownLine(kLostAnswerCable) != nullptr; }))
            return nullptr;
        click(shownSoon<CheckoutCartButton>(window.get()));
        CartPaymentScreen *again = nullptr;
        waitUntil([&] { return (again = shown<CartPaymentScreen>(window.get())) != nullptr; });
        return again;
    }

    // The title bar's Move Cash dialog, opened afresh: it shows the till's cash as the session holds it now.
    TillConfigAlertDialog *moveCashDialog()
    {
        auto *shell = shownSoon<AuthenticatedTerminalScreen>(window.get());
        if (!shell)
            return nullptr;
        click(shownSoon<QPushButton>(shell, QStringLiteral("moveCashButton")));
        TillConfigAlertDialog *dialog = nullptr;
        waitUntil([&] {
            for (TillConfigAlertDialog *shown : shell->findChildren<TillConfigAlertDialog *>())
                dialog = shown->isVisible() ? shown : dialog;
            return dialog != nullptr;
        });
        return dialog;
    }

    // One note of `note` counted, then Cash In with the till's PIN.
    void cashIn(TillConfigAlertDialog *dialog, const QString &note)
    {
        ASSERT_NE(dialog, nullptr) << where();
        QLineEdit *field = dialog->countField(note);
        ASSERT_NE(field, nullptr) << where();
        click(field);
        type(field, QStringLiteral("1"));
        click(dialog->findChild<QPushButton *>(QStringLiteral("cashIn")));
        ASSERT_TRUE(waitUntil([&] { return dialog->pinPrompt() && dialog->pinPrompt()->isVisible(); })) << where();
        QDialog *prompt = dialog->pinPrompt();
        type(prompt->findChild<QLineEdit *>(QStringLiteral("tillPin")), QStringLiteral("0000"));
        click(prompt->findChild<QPushButton *>(QStringLiteral("tillPinProceed")));
    }

    FaultProxy *proxy = nullptr;
    int printDialogs = 0;
};

// The sandbox stores the sale, its answer is lost: the till says so, sends it again under its key while Pay is
// refused, and carries on with the invoice the sandbox stored, once.
TEST_F(LostAnswerE2EAuthEmulator, AGuestSaleWhoseAnswerIsLostIsBookedOnceAndShownWithItsInvoice)
{
    guestSaleOf({{QStringLiteral("SKU1009"), kLostAnswerCable}});
    ASSERT_FALSE(HasFatalFailure());
    const double cashBefore = terminalDocument().cashInTill;
    const QSet<std::string> before = invoiceIds();
    CartPaymentScreen *payment = cashTaken();
    ASSERT_NE(payment, nullptr);

    // The first answer closed after the sandbox stored the sale; the check that follows is held up a moment, in
    // which the cashier would press Pay again: the busy page stands in front of the keypad, so there is nothing to
    // press (the Back and log-out roads below press it again once the outcome was not found).
    proxy->addRule({QStringLiteral("POST"), QStringLiteral("sales/v3"), NetworkFault::dropAnswer});
    proxy->addRule({QStringLiteral("POST"), QStringLiteral("sales/v3"), NetworkFault::delay, 1, 1500ms});
    toasts.clear();
    QPushButton *pay = shown<QPushButton>(payment, QStringLiteral("keyPay"));
    click(pay);
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains(api::answerLostText()); })) << where();
    // The busy page says so too, while the check is out.
    auto *busyText = shown<QLabel>(payment, QStringLiteral("loadingText"));
    ASSERT_NE(busyText, nullptr) << where();
    EXPECT_EQ(busyText->text(), api::answerLostText());
    shoot(window.get(), QStringLiteral("lost_answer_checking"));
    EXPECT_EQ(payment->entries()->tileTexts().size(), 1);
    if (pay->isVisible() && pay->isEnabled())
        click(pay);
    ASSERT_TRUE(printDialogShownAndClosed(QStringLiteral("lost_answer_print_dialog"))) << where();

    const QList<Json> stored = invoicesSince(before);
    ASSERT_EQ(stored.size(), 1) << where();
    std::printf("Stored invoice %d\n", stored.front().value("number", 0));
    EXPECT_EQ(salesPosts(), 2); // the sale and its one keyed repeat
    EXPECT_TRUE(toasts.messages().contains(QStringLiteral("Guest sales Completed Successfully"))) << where();
    EXPECT_EQ(printDialogs, 1);
    EXPECT_EQ(guestCartLines(), 0);
    // The cable's 9.99 less the store's automatic offer, once.
    EXPECT_NEAR(terminalDocument().cashInTill - cashBefore, 8.99, 0.005);
}

// The network is gone: the sale never reaches the sandbox, the till says it could not find out and keeps the cart
// and its payment; once the network is back, Pay books it once.
TEST_F(LostAnswerE2EAuthEmulator, ASaleThatNeverArrivedStaysOnThePaymentScreenAndPayBooksItOnce)
{
    guestSaleOf({{QStringLiteral("SKU1009"), kLostAnswerCable}});
    ASSERT_FALSE(HasFatalFailure());
    const double cashBefore = terminalDocument().cashInTill;
    const QSet<std::string> before = invoiceIds();
    CartPaymentScreen *payment = cashTaken();
    ASSERT_NE(payment, nullptr);

    proxy->addRule({QStringLiteral("POST"), QStringLiteral("sales/v3"), NetworkFault::resetBeforeForward, -1});
    toasts.clear();
    click(shown<QPushButton>(payment, QStringLiteral("keyPay")));
    const QString unknown = QString::fromUtf8(api::PostingOutcomeUnknown().what());
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains(unknown); }, 20s)) << where();
    shoot(window.get(), QStringLiteral("lost_answer_network_gone"));
    EXPECT_TRUE(toasts.messages().contains(api::answerLostText()));
    EXPECT_TRUE(invoicesSince(before).isEmpty());
    EXPECT_EQ(payment->entries()->tileTexts().size(), 1);
    EXPECT_EQ(guestCartLines(), 1);
    EXPECT_EQ(ShowPrintDialog::openDialog(), nullptr);

    proxy->clearRules();
    click(shown<QPushButton>(payment, QStringLiteral("keyPay")));
    ASSERT_TRUE(printDialogShownAndClosed(QStringLiteral("network_back_print_dialog"))) << where();
    ASSERT_EQ(invoicesSince(before).size(), 1);
    std::printf("Stored invoice %d\n", invoicesSince(before).front().value("number", 0));
    EXPECT_EQ(guestCartLines(), 0);
    // The cable's 9.99 less the store's automatic offer, once.
    EXPECT_NEAR(terminalDocument().cashInTill - cashBefore, 8.99, 0.005);
}

// A phone sold by its IMEI, the first answer dropped: the repeat is answered with that sale, never with "not
// available", and the serial is sold once.
TEST_F(LostAnswerE2EAuthEmulator, ASerialisedSaleWhoseAnswerIsDroppedIsThatSaleNotARefusal)
{
    guestSaleOf({{kLostAnswerImei, kLostAnswerPhone}});
    ASSERT_FALSE(HasFatalFailure());
    const QSet<std::string> before = invoiceIds();
    CartPaymentScreen *payment = cashTaken();
    ASSERT_NE(payment, nullptr);
    proxy->addRule({QStringLiteral("POST"), QStringLiteral("sales/v3"), NetworkFault::closeAfterFirstByte});
    toasts.clear();
    click(shown<QPushButton>(payment, QStringLiteral("keyPay")));
    ASSERT_TRUE(printDialogShownAndClosed(QStringLiteral("serial_print_dialog"))) << where();
    ASSERT_EQ(invoicesSince(before).size(), 1);
    std::printf("Stored invoice %d\n", invoicesSince(before).front().value("number", 0));
    for (const QString &message : toasts.messages())
        EXPECT_FALSE(message.contains(QLatin1String("is not available"))) << message.toStdString();
    EXPECT_FALSE(batchOf(kLostAnswerPhone).isSerialNumberSellable(kLostAnswerImei));
    EXPECT_EQ(guestCartLines(), 0);
}

// A purchase from a supplier whose answer is lost: booked once, the unit in stock once.
TEST_F(LostAnswerE2EAuthEmulator, ASupplierPurchaseWhoseAnswerIsLostIsBookedOnce)
{
    const auto stockOf = [this](const QString &productId) {
        double stock = 0;
        for (const Json &batch : server->store().all(QStringLiteral("ProductBatch"))) {
            if (batch.value("product", std::string()) == productId.toStdString())
                stock += ProductBatchModel::fromJson(batch).remainingStock;
        }
        return stock;
    };
    const QString boughtPhone = QStringLiteral("p-aurora-256");
    const double stockBefore = stockOf(boughtPhone);
    openTerminalAs(QStringLiteral("st-alex"), QStringLiteral("1111"));
    ASSERT_FALSE(HasFatalFailure());
    chooseSupplier(QStringLiteral("Northgate"));
    ASSERT_FALSE(HasFatalFailure());
    openPartyAction(QStringLiteral("PURCHASE"));
    ASSERT_FALSE(HasFatalFailure());
    addBatch(QStringLiteral("5060000000028"), QStringLiteral("New"), QStringLiteral("400"), QStringLiteral("650"),
             {QStringLiteral("356938035649012")});
    ASSERT_FALSE(HasFatalFailure());
    const QSet<std::string> before = invoiceIds();
    proxy->addRule({QStringLiteral("POST"), QStringLiteral("api/purchase"), NetworkFault::dropAnswer});
    toasts.clear();
    const InvoiceModel invoice = checkOut(QStringLiteral("Bank Direct"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(toasts.messages().contains(api::answerLostText())) << where();
    EXPECT_EQ(proxy->count(QStringLiteral("POST"), QStringLiteral("api/purchase")), 2);
    EXPECT_EQ(invoicesSince(before).size(), 1);
    EXPECT_EQ(invoice.supplier, sandbox::kSupplierId);
    EXPECT_DOUBLE_EQ(stockOf(boughtPhone), stockBefore + 1);
}

// The cashier goes back to the cart and checks it out again: the same cart, the same key, the first invoice.
TEST_F(LostAnswerE2EAuthEmulator, EveryAnswerLostThenBackAndPayShowsTheInvoiceStoredOnce)
{
    everyAnswerLostThen([this]() -> CartPaymentScreen * {
        // Back on the cart, the cashier scans another cable: the cart stays as it was sent, and says why.
        CartPaymentScreen *payment = shown<CartPaymentScreen>(window.get());
        QPushButton *back = payment ? shown<QPushButton>(payment, QStringLiteral("keyBack")) : nullptr;
        if (!back || !waitUntil([&] { return back->isEnabled(); }))
            return nullptr;
        click(back);
        if (!waitUntil(
                [&] { return !shown<CartPaymentScreen>(window.get()) && shownLine(kLostAnswerCable) != nullptr; }))
            return nullptr;
        const CartModel sent = root->cartBloc()->currentCart(CartType::guest_sales);
        toasts.clear();
        scan(QStringLiteral("SKU1009"));
        EXPECT_TRUE(waitUntil([&] { return toasts.messages().contains(CartBloc::cartFrozenText()); })) << where();
        EXPECT_EQ(root->cartBloc()->currentCart(CartType::guest_sales), sent);
        click(shownSoon<CheckoutCartButton>(window.get()));
        CartPaymentScreen *again = nullptr;
        waitUntil([&] { return (again = shown<CartPaymentScreen>(window.get())) != nullptr; });
        return again;
    });
}

// The cashier logs out and in again and finds the walk-in cart where it was: Pay books nothing new.
TEST_F(LostAnswerE2EAuthEmulator, EveryAnswerLostThenLogOutAndInAndPayShowsTheInvoiceStoredOnce)
{
    everyAnswerLostThen([this]() -> CartPaymentScreen * {
        CartPaymentScreen *payment = shown<CartPaymentScreen>(window.get());
        QPushButton *back = payment ? shown<QPushButton>(payment, QStringLiteral("keyBack")) : nullptr;
        if (!back || !waitUntil([&] { return back->isEnabled(); }))
            return nullptr;
        click(back);
        openSection(QStringLiteral("Customer"));
        click(shownSoon<QWidget>(window.get(), QStringLiteral("logOutButton")));
        QPointer<QWidget> alert;
        waitUntil([&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->objectName() == QLatin1String("logOutAlert") && top->isVisible())
                    alert = top;
            return alert != nullptr;
        });
        if (!alert)
            return nullptr;
        click(alert->findChild<QPushButton *>(QStringLiteral("dialogButton1")));
        if (!settlesAt(QStringLiteral("/staff-login")))
            return nullptr;
        // The PIN pad shows for the one who logged out; the PIN typed on it.
        PasswordNumPad *pad = nullptr;
        if (!waitUntil([&] { return (pad = shown<PasswordNumPad>(window.get())) != nullptr; }, 20s))
            return nullptr;
        // Its digit keys pressed, as the cashier taps them.
        PasswordNumPadButton *one = nullptr;
        for (PasswordNumPadButton *key : pad->findChildren<PasswordNumPadButton *>())
            one = key->digit() == 1 ? key : one;
        if (!one)
            return nullptr;
        for (int press = 0; press < 4; ++press)
            click(one);
        if (!settlesAt(QStringLiteral("/terminal/customer")))
            return nullptr;
        GradientCard *guest = nullptr;
        if (!waitUntil([&] { return (guest = menuTile(QStringLiteral("Guest\nCheckout"))) != nullptr; }))
            return nullptr;
        click(guest);
        if (!waitUntil([&] { return shownLine(kLostAnswerCable) != nullptr; }, 20s))
            return nullptr;
        click(shownSoon<CheckoutCartButton>(window.get()));
        CartPaymentScreen *again = nullptr;
        waitUntil([&] { return (again = shown<CartPaymentScreen>(window.get())) != nullptr; });
        return again;
    });
}

// A walk-in return of a sale, its answer lost: the refund is booked once and the till pays it out once.
TEST_F(LostAnswerE2EAuthEmulator, AGuestReturnWhoseAnswerIsLostIsBookedOnce)
{
    guestSaleOf({{QStringLiteral("SKU1009"), kLostAnswerCable}});
    ASSERT_FALSE(HasFatalFailure());
    const InvoiceModel sale = checkOut(QStringLiteral("Cash"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GT(sale.number, 0);

    openSection(QStringLiteral("Customer"));
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer"))) << where();
    GradientCard *guestReturn = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (guestReturn = menuTile(QStringLiteral("Guest\nReturn"))) != nullptr; }))
        << where();
    click(guestReturn);
    QPushButton *returnSale = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            QWidget *cell = cellWidgetOfRow(window.get(), QStringLiteral("Invoice"), QString::number(sale.number),
                                            QStringLiteral("Return Invoice"));
            returnSale = cell ? cell->findChild<QPushButton *>() : nullptr;
            return returnSale && returnSale->isVisible();
        },
        20s))
        << where();
    click(returnSale);
    SalesReturnHomeScreen *returns = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (returns = shown<SalesReturnHomeScreen>(window.get())) != nullptr; }, 20s))
        << where();
    ASSERT_TRUE(waitUntil([&] { return returns->listing()->soldLineTiles().size() == 1; })) << where();
    tap(returns->listing()->soldLineTiles().front());
    SalesReturnReasonDialog *reason = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (reason = shownDialog<SalesReturnReasonDialog>()) != nullptr; })) << where();
    click(reason->reasonField());
    type(reason->reasonField(), QStringLiteral("changed their mind"));
    click(reason->saveButton());
    ASSERT_TRUE(waitUntil([&] {
        return root->cartBloc()->currentCart(CartType::guest_sales_return).items.size() == 1;
    })) << where();

    const double cashBefore = terminalDocument().cashInTill;
    const auto returnsStored = [this] { return server->store().all(QStringLiteral("InvoiceReturn")).size(); };
    const auto returnsBefore = returnsStored();
    proxy->addRule({QStringLiteral("POST"), QStringLiteral("sales/return/v4"), NetworkFault::dropAnswer});
    toasts.clear();
    const Json refund = checkOutRecord(QStringLiteral("Cash"), QStringLiteral("InvoiceReturn"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(toasts.messages().contains(api::answerLostText())) << where();
    EXPECT_EQ(proxy->count(QStringLiteral("POST"), QStringLiteral("sales/return/v4")), 2);
    EXPECT_EQ(returnsStored(), returnsBefore + 1);
    EXPECT_GT(refund.value("returnNumber", 0), 0);
    EXPECT_EQ(root->cartBloc()->currentCart(CartType::guest_sales_return).items.size(), 0);
    // The refund paid out in cash leaves the till once.
    const double refunded = refund.value("paymentMethods", Json::object()).value("Cash", 0.0);
    // What the cable was sold for, its offer taken off once: the return carries the invoice's saving back by the
    // line's share, on the line's value before it.
    EXPECT_NEAR(std::abs(refunded), sale.totalPrice, 0.005) << refund.dump();
    EXPECT_NEAR(sale.totalPrice, 8.99, 0.005);
    EXPECT_NEAR(terminalDocument().cashInTill - cashBefore, -std::abs(refunded), 0.005) << refund.dump();
}

// A cash move whose every answer is lost: the sandbox books it, the till can't find out. The dialog closed and
// opened again shows the till's cash as it is now; the same move taken again is answered with the first, once.
TEST_F(LostAnswerE2EAuthEmulator, ACashMoveWhoseAnswerIsLostThenTakenAgainFromAReopenedDialogIsBookedOnce)
{
    openTerminalAs(QStringLiteral("st-alex"), QStringLiteral("1111"));
    ASSERT_FALSE(HasFatalFailure());
    const double cashBefore = terminalDocument().cashInTill;
    const auto moves = [this] { return server->store().all(QStringLiteral("TerminalHistory")).size(); };
    const auto movesBefore = moves();
    const auto sends = [this] { return proxy->count(QStringLiteral("PUT"), QStringLiteral("safe-to-till")); };

    proxy->addRule({QStringLiteral("PUT"), QStringLiteral("safe-to-till"), NetworkFault::dropAnswer, -1});
    toasts.clear();
    QPointer<TillConfigAlertDialog> first = moveCashDialog();
    cashIn(first, QStringLiteral("20"));
    ASSERT_FALSE(HasFatalFailure());
    const QString unknown = QString::fromUtf8(api::PostingOutcomeUnknown().what());
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains(unknown); }, 20s)) << where();
    EXPECT_EQ(moves(), movesBefore + 1);
    ASSERT_TRUE(first && first->isVisible());
    first->reject();

    // The till's figures read again: the session's till shows the cash the move put in.
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::optional<TerminalModel> till = root->session().terminal();
            return till && std::abs(till->cashInTill - (cashBefore + 20)) < 0.005;
        },
        20s))
        << where();
    proxy->clearRules();
    const int sendsBefore = sends();
    QPointer<TillConfigAlertDialog> again = moveCashDialog();
    cashIn(again, QStringLiteral("20"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitUntil([&] { return !again || !again->isVisible(); }, 20s)) << where();
    EXPECT_EQ(sends(), sendsBefore + 1);
    EXPECT_EQ(moves(), movesBefore + 1);
    EXPECT_NEAR(terminalDocument().cashInTill - cashBefore, 20, 0.005);
}

// A backend that ignores the key: the phone's sale is stored, its answer cut, and the repeat refused as a serial
// already sold. The till looks the sale up in the invoice list and carries on with it: one invoice, its dialog, the
// cart empty, and no "not available" told to the cashier.
TEST_F(LostAnswerE2EAuthEmulator, ASerialRefusalAnsweringARepeatIsFoundAsThatSaleWhereTheBackendIgnoresTheKey)
{
    server->setHonoursIdempotencyKeys(false);
    guestSaleOf({{kLostAnswerImei, kLostAnswerPhone}});
    ASSERT_FALSE(HasFatalFailure());
    const double cashBefore = terminalDocument().cashInTill;
    const QSet<std::string> before = invoiceIds();
    CartPaymentScreen *payment = cashTaken();
    ASSERT_NE(payment, nullptr);
    proxy->addRule({QStringLiteral("POST"), QStringLiteral("sales/v3"), NetworkFault::closeAfterFirstByte});
    toasts.clear();
    click(shown<QPushButton>(payment, QStringLiteral("keyPay")));
    ASSERT_TRUE(printDialogShownAndClosed(QStringLiteral("serial_found_by_lookup"))) << where();
    EXPECT_EQ(salesPosts(), 2);
    const QList<Json> stored = invoicesSince(before);
    ASSERT_EQ(stored.size(), 1);
    std::printf("Stored invoice %d\n", stored.front().value("number", 0));
    for (const QString &message : toasts.messages())
        EXPECT_FALSE(message.contains(QLatin1String("is not available"))) << message.toStdString();
    EXPECT_EQ(guestCartLines(), 0);
    EXPECT_GT(terminalDocument().cashInTill, cashBefore);
}

// The same, and the lookup gets no answer: the till can't tell whether the phone was sold. It says it may have
// been recorded, and lets the cart go: the backend refuses every repeat and doesn't book by key, so holding the
// cart as sent would leave the cashier with a cart nothing can be done with.
TEST_F(LostAnswerE2EAuthEmulator, ARefusedRepeatThatCantBeLookedUpLeavesTheCartToTheCashier)
{
    server->setHonoursIdempotencyKeys(false);
    guestSaleOf({{kLostAnswerImei, kLostAnswerPhone}});
    ASSERT_FALSE(HasFatalFailure());
    const QSet<std::string> before = invoiceIds();
    CartPaymentScreen *payment = cashTaken();
    ASSERT_NE(payment, nullptr);
    proxy->addRule({QStringLiteral("POST"), QStringLiteral("sales/v3"), NetworkFault::closeAfterFirstByte});
    proxy->addRule({QStringLiteral("GET"), QStringLiteral("api/invoice/"), NetworkFault::resetBeforeForward, -1});
    toasts.clear();
    click(shown<QPushButton>(payment, QStringLiteral("keyPay")));
    const auto told = [&] {
        for (const QString &message : toasts.messages()) {
            if (message.contains(QLatin1String("may have been recorded")))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(waitUntil(told, 30s)) << where();
    EXPECT_EQ(invoicesSince(before).size(), 1);
    EXPECT_EQ(ShowPrintDialog::openDialog(), nullptr);
    proxy->clearRules();

    // Back on the cart, it can be changed again: another cable goes in, and nothing says the cart is held.
    QPushButton *back = shown<QPushButton>(payment, QStringLiteral("keyBack"));
    ASSERT_TRUE(back && waitUntil([&] { return back->isEnabled(); })) << where();
    click(back);
    ASSERT_TRUE(waitUntil([&] { return !shown<CartPaymentScreen>(window.get()); })) << where();
    toasts.clear();
    scan(QStringLiteral("SKU1009"));
    EXPECT_TRUE(waitUntil([&] { return guestCartLines() == 2; })) << where();
    EXPECT_FALSE(toasts.messages().contains(CartBloc::cartFrozenText()));
}

// Two walk-in phones alike (the same model, price and cash), on a till whose clock is behind the backend's: both
// carts start before the first phone's invoice. The second's send never reaches the backend, and its repeat is
// refused, the serial having gone meanwhile. The lookup finds the first phone's invoice alone in its window, but the
// till was answered with that one for the first cart: it is never taken for the second.
TEST_F(LostAnswerE2EAuthEmulator, ARefusedRepeatIsNeverTakenForTheTillsEarlierSaleOfTheSameFigures)
{
    server->setHonoursIdempotencyKeys(false);
    Clock::setNowMsForTesting(QDateTime::currentMSecsSinceEpoch() - 10 * 60 * 1000);
    const auto realClock = qScopeGuard([] { Clock::setNowMsForTesting(std::nullopt); });
    const QString otherImei = QStringLiteral("356938035643809");
    guestSaleOf({{otherImei, kLostAnswerPhone}});
    ASSERT_FALSE(HasFatalFailure());
    CartPaymentScreen *payment = cashTaken();
    ASSERT_NE(payment, nullptr);
    click(shown<QPushButton>(payment, QStringLiteral("keyPay")));
    ASSERT_TRUE(printDialogShownAndClosed(QStringLiteral("first_phone_sold"))) << where();
    ASSERT_TRUE(waitUntil([&] { return guestCartLines() == 0 && !shown<CartPaymentScreen>(window.get()); })) << where();
    const QSet<std::string> before = invoiceIds();

    // Back to the guest checkout from the menu the sale ended on.
    GradientCard *guest = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (guest = menuTile(QStringLiteral("Guest\nCheckout"))) != nullptr; }));
    click(guest);
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer/guest"))) << where();
    ASSERT_TRUE(waitUntil([&] {
        auto *sales = shown<SalesHomeScreen>(window.get());
        auto *page = sales ? shown<SalesProductsPage>(sales) : nullptr;
        return page && page->loaded();
    }));
    scan(kLostAnswerImei);
    ASSERT_TRUE(waitUntil([&] { return shownLine(kLostAnswerPhone) != nullptr; })) << where();
    payment = cashTaken();
    ASSERT_NE(payment, nullptr);
    // Sold elsewhere meanwhile: the backend refuses the serial from now on.
    const QString batchId = QStringLiteral("pb-1001"); // both phones' batch
    Json batch = *server->store().get(QStringLiteral("ProductBatch"), batchId);
    for (const char *field : {"serialNumberAvailable", "serialNumberRemaining"}) {
        Json kept = Json::array();
        for (const Json &serial : batch.value(field, Json::array()))
            if (serial != kLostAnswerImei.toStdString())
                kept.push_back(serial);
        batch[field] = kept;
    }
    server->store().put(QStringLiteral("ProductBatch"), batchId, batch);
    proxy->addRule({QStringLiteral("POST"), QStringLiteral("sales/v3"), NetworkFault::resetBeforeForward});
    toasts.clear();
    click(shown<QPushButton>(payment, QStringLiteral("keyPay")));
    const auto told = [&] {
        for (const QString &message : toasts.messages()) {
            if (message.contains(QLatin1String("may have been recorded")))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(waitUntil(told, 30s)) << where();
    EXPECT_TRUE(invoicesSince(before).isEmpty());
    EXPECT_EQ(ShowPrintDialog::openDialog(), nullptr);
    EXPECT_EQ(guestCartLines(), 1);
}

} // namespace
} // namespace pos::test
