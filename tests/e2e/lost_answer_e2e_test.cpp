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
#include "shell/app.h"
#include "support/fault_proxy.h"
#include "util/api/posting.h"
#include "widget/cart_action_buttons/cart_action_buttons.h"
#include "widget/payment/payment_shared.h"
#include "widget/tiles/gradient_card.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSet>

#include <cstdio>

#include "model/json.h"

namespace pos::test {
namespace {

using namespace std::chrono_literals;

const QString kCable = QStringLiteral("p-usb-c-cable");
const QString kPhone = QStringLiteral("p-aurora-128");
const QString kImei = QStringLiteral("356938035643817");

class LostAnswerE2EAuthEmulator : public ApplicationRoadTest
{
protected:
    void SetUp() override
    {
        ApplicationRoadTest::SetUp();
        if (HasFatalFailure())
            return;
        proxy = std::make_unique<FaultProxy>(server->port());
        ASSERT_NE(proxy->start(), 0);
        // The application reaches the backend only through the proxy.
        qputenv("POS_API_BASE_URL", (proxy->baseUrl() + QStringLiteral("api/")).toUtf8());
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

    std::unique_ptr<FaultProxy> proxy;
    int printDialogs = 0;
};

// The sandbox stores the sale, its answer is lost: the till says so, sends it again under its key while Pay is
// refused, and carries on with the invoice the sandbox stored, once.
TEST_F(LostAnswerE2EAuthEmulator, AGuestSaleWhoseAnswerIsLostIsBookedOnceAndShownWithItsInvoice)
{
    guestSaleOf({{QStringLiteral("SKU1009"), kCable}});
    ASSERT_FALSE(HasFatalFailure());
    const double cashBefore = terminalDocument().cashInTill;
    const QSet<std::string> before = invoiceIds();
    CartPaymentScreen *payment = cashTaken();
    ASSERT_NE(payment, nullptr);

    // The first answer closed after the sandbox stored the sale; the check that follows is held up a moment, in
    // which the cashier presses Pay again.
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
    EXPECT_EQ(salesPosts(), 2); // the sale and its one keyed repeat; the second press sent nothing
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
    guestSaleOf({{QStringLiteral("SKU1009"), kCable}});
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
    guestSaleOf({{kImei, kPhone}});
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
    EXPECT_FALSE(batchOf(kPhone).isSerialNumberSellable(kImei));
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

} // namespace
} // namespace pos::test
