// The road of one sale end to end, through the application's real root offscreen against the sandbox (as
// tools/run-app starts it) and both emulators: the administrator signs in and links this computer as the store's
// terminal, a staff member logs in with a PIN, closes and opens the till with a count, scans a serial-numbered phone
// and a cable from the keyboard-wedge scanner, pays part by card and the rest in cash, prints the receipt on a
// loopback printer and closes the dialog. Then the sandbox's records, the printer's bytes, the empty cart and a
// second scan of the sold serial. Every step is taken with the mouse and the keyboard on what the screen shows, and
// each one leaves a picture.
//
// The staff token lives in the secret store, so this runs under the keyring of tools/run-tests.

#include "bloc/cart_bloc.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "e2e/e2e_fixture.h"
#include "model/invoice.h"
#include "model/product_batch_model.h"
#include "route/app_router.h"
#include "sandbox_store.h"
#include "screen/payment/cart_payment_bloc.h"
#include "screen/payment/cart_payment_screen.h"
#include "screen/payment/payment_entry.h"
#include "screen/payment/payment_keypad.h"
#include "screen/payment/show_print_dialog.h"
#include "screen/sales/sales_home_screen.h"
#include "screen/sales/sales_product_listing_section.h"
#include "screen/terminal/authenticated_terminal_screen.h"
#include "screen/terminal/list_terminal_screen.h"
#include "screen/terminal/password_num_pad.h"
#include "screen/terminal/terminal_staff_auth_screen.h"
#include "screen/terminal/till_config_alert_dialog.h"
#include "shell/app.h"
#include "support/escpos_decoder.h"
#include "support/loopback_printer.h"
#include "support/screenshot.h"
#include "widget/cart_action_buttons/cart_action_buttons.h"
#include "widget/tiles/cart_item_tile.h"
#include "widget/tiles/gradient_card.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>

#include <cstdio>

namespace pos::test {
namespace {

using namespace std::chrono_literals;

const QString kImei = QStringLiteral("356938035643817");
const QString kPhone = QStringLiteral("p-aurora-128");
const QString kCable = QStringLiteral("p-usb-c-cable");

class MainRoadE2EAuthEmulator : public ApplicationRoadTest
{
protected:
    // Types the code as the scanner does; the milliseconds from its Enter to the product's line on the screen, -1
    // when none shows.
    qint64 scanAndTime(const QString &code, const QString &productId)
    {
        QWidget *target = scannerTarget();
        if (!target) {
            ADD_FAILURE() << "no window takes the scanner's keys";
            return -1;
        }
        for (const QChar c : code)
            QTest::keyClick(target, c.toLatin1());
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(target, Qt::Key_Return);
        if (!waitUntilEvery([&] { return shownLine(productId) != nullptr; }, 10s))
            return -1;
        return clock.elapsed();
    }
};

TEST_F(MainRoadE2EAuthEmulator, OneSaleFromTheAdministratorsSignInToThePrintedReceipt)
{
    QElapsedTimer road;
    road.start();
    const ProductBatchModel phoneBefore = batchOf(kPhone);
    const ProductBatchModel cableBefore = batchOf(kCable);
    ASSERT_TRUE(phoneBefore.isSerialNumberSellable(kImei));

    root = showRoot(window.get());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(settlesAt(QStringLiteral("/login"))) << root->router()->location().toStdString();

    // 1. The administrator signs in.
    QWidget *signIn = currentScreen();
    QLineEdit *email = shownSoon<QLineEdit>(signIn, QStringLiteral("emailField"));
    QLineEdit *password = shown<QLineEdit>(signIn, QStringLiteral("passwordField"));
    click(email);
    type(email, adminEmail);
    click(password);
    type(password, kAdminPassword);
    shoot(window.get(), QStringLiteral("e2e_01_sign_in"));
    click(shown<QPushButton>(signIn, QStringLiteral("submitButton")));
    QWidget *storeTile = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (storeTile = shown<QWidget>(currentScreen(), "storeTile")) != nullptr; }, 20s))
        << root->router()->location().toStdString() << "; toasts: " << where();
    shoot(window.get(), QStringLiteral("e2e_02_stores"));

    // 2. The store's "Point of Sales" page links this computer as its terminal with a count.
    click(storeTile);
    QPushButton *pointOfSales = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (pointOfSales = shown<QPushButton>(currentScreen(), "pointOfSalesEntry")); }));
    click(pointOfSales);
    ListTerminalScreen *terminals = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            terminals = shown<ListTerminalScreen>(currentScreen());
            return terminals && terminals->cards().size() == 1;
        },
        20s))
        << where() << "; list " << (terminals ? terminals->cards().size() : -1);
    QPushButton *setUp = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (setUp = shown<QPushButton>(terminals->cards().at(0), "setupButton")); }));
    shoot(window.get(), QStringLiteral("e2e_03_point_of_sales"));
    click(setUp);
    auto *setUpDialog = terminals->findChild<TillConfigAlertDialog *>();
    ASSERT_NE(setUpDialog, nullptr);
    countAndConfirm(setUpDialog, {{QStringLiteral("20"), QStringLiteral("5")}}, QStringLiteral("e2e_04_set_up_count"));
    ASSERT_TRUE(settlesAt(QStringLiteral("/staff-login"))) << where();
    EXPECT_EQ(terminalDocument().deviceId, kMachine);

    // 3. A staff member picks themself and types their PIN. The store's staff are listed, its kiosk account too.
    TerminalStaffAuthScreen *login = nullptr;
    qsizetype storeStaff = 0;
    for (const Json &member : server->store().all(QStringLiteral("Staff")))
        storeStaff += member.value("store", std::string()) == sandbox::kStoreId.toStdString() ? 1 : 0;
    ASSERT_EQ(storeStaff, 4);
    ASSERT_TRUE(waitUntil(
        [&] {
            login = shown<TerminalStaffAuthScreen>(window.get());
            return login && login->staffShown().size() == storeStaff;
        },
        20s))
        << where();
    QWidget *alex = shownSoon<QWidget>(login, QStringLiteral("staffCell_st-alex"));
    ASSERT_NE(alex, nullptr);
    click(shownSoon<QWidget>(alex, QStringLiteral("staffPhoto")));
    PasswordNumPad *pad = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (pad = shown<PasswordNumPad>(login)) && pad->hasFocus(); }));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("11"));
    shoot(window.get(), QStringLiteral("e2e_05_staff_pin"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("11"));
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer"))) << where();
    shoot(window.get(), QStringLiteral("e2e_06_shell"));

    // 4. Yesterday's till is counted and closed, then opened with today's count.
    auto *shell = shownSoon<AuthenticatedTerminalScreen>(window.get());
    ASSERT_NE(shell, nullptr);
    click(shownSoon<QPushButton>(shell, QStringLiteral("closeTillButton")));
    auto *closing = shell->findChild<TillConfigAlertDialog *>();
    ASSERT_NE(closing, nullptr);
    countAndConfirm(closing, {{QStringLiteral("20"), QStringLiteral("5")}});
    ASSERT_TRUE(settlesAt(QStringLiteral("/open-terminal"))) << where();
    QWidget *closed = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (closed = shown<QWidget>(window.get(), "terminalOpenScreen")) != nullptr; }));
    shoot(window.get(), QStringLiteral("e2e_07_till_closed"));
    click(shownSoon<QPushButton>(closed, QStringLiteral("openTill")));
    auto *opening = closed->findChild<TillConfigAlertDialog *>();
    ASSERT_NE(opening, nullptr);
    countAndConfirm(opening, {{QStringLiteral("20"), QStringLiteral("4")}, {QStringLiteral("1"), QStringLiteral("3")}},
                    QStringLiteral("e2e_08_open_till_count"));
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer"))) << where();
    EXPECT_FALSE(terminalDocument().lock);
    EXPECT_DOUBLE_EQ(terminalDocument().cashInTill, 83);

    // 5. A walk-in sale: the phone by its IMEI and the cable by its stock code, from the scanner.
    GradientCard *guest = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (guest = menuTile(QStringLiteral("Guest\nCheckout"))) != nullptr; }));
    click(guest);
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer/guest")));
    SalesHomeScreen *sales = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sales = shown<SalesHomeScreen>(window.get())) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] {
        auto *page = shown<SalesProductsPage>(sales);
        return page && page->loaded();
    }));
    shoot(window.get(), QStringLiteral("e2e_09_sale_listing"));
    toasts.clear();
    const qint64 phoneScanMs = scanAndTime(kImei, kPhone);
    ASSERT_GE(phoneScanMs, 0) << "the phone's line shows; toasts: " << where();
    EXPECT_EQ(shownLine(kPhone)->line().sn, QStringList{kImei});
    const qint64 cableScanMs = scanAndTime(QStringLiteral("SKU1009"), kCable);
    ASSERT_GE(cableScanMs, 0) << "the cable's line shows; toasts: " << where();
    EXPECT_EQ(shownLines(), 2);
    // In the till's 1280 x 720 window the cart's list shows both lines whole, with the totals and actions below.
    {
        auto *lineList = shown<QScrollArea>(sales, QStringLiteral("cartLines"));
        ASSERT_NE(lineList, nullptr);
        QWidget *shownLinesArea = lineList->viewport();
        const QRect area(shownLinesArea->mapTo(window.get(), QPoint(0, 0)), shownLinesArea->size());
        for (CartItemTile *tile : sales->findChildren<CartItemTile *>()) {
            const QRect at(tile->mapTo(window.get(), QPoint(0, 0)), tile->size());
            EXPECT_TRUE(area.contains(at)) << "a line at y " << at.y() << ".." << at.bottom() << ", the list's view "
                                           << area.y() << ".." << area.bottom();
        }
        QWidget *checkoutButton = shown<QWidget>(sales, QStringLiteral("checkoutCartButton"));
        ASSERT_NE(checkoutButton, nullptr);
        EXPECT_TRUE(
            window->rect().contains(QRect(checkoutButton->mapTo(window.get(), QPoint(0, 0)), checkoutButton->size())));
        saveScreenComposite(window.get(), QStringLiteral("e2e_10_till_cart_at_720"));
    }
    // What the customer is shown to pay (the store's automatic offer included).
    QLabel *totalShown = shownSoon<QLabel>(sales, QStringLiteral("totalAmount"));
    ASSERT_NE(totalShown, nullptr);
    const double total = QString(totalShown->text()).remove(QRegularExpression(QStringLiteral("[^0-9.]"))).toDouble();
    EXPECT_GT(total, 0) << totalShown->text().toStdString();
    shoot(window.get(), QStringLiteral("e2e_10_sale_cart"));

    // 6. Checkout: 500 by card typed on the keypad, the rest in cash from the first quick amount (what is due).
    click(shownSoon<CheckoutCartButton>(sales));
    CartPaymentScreen *payment = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (payment = shown<CartPaymentScreen>(window.get())) != nullptr; }));
    chooseMethod(payment, QStringLiteral("Card"));
    ASSERT_FALSE(HasFatalFailure());
    for (const char *key : {"key5", "key0", "key0"})
        click(shown<QPushButton>(payment, QString::fromLatin1(key)));
    QLineEdit *amount = shown<QLineEdit>(payment, QStringLiteral("amountPaying"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->text(), QStringLiteral("500"));
    click(shownSoon<QPushButton>(payment, QStringLiteral("addPayment")));
    chooseMethod(payment, QStringLiteral("Cash"));
    ASSERT_FALSE(HasFatalFailure());
    QPushButton *due = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (due = shown<QPushButton>(payment->quickAmounts())) != nullptr; }));
    click(due);
    const double cashPaid = amount->text().toDouble();
    EXPECT_GT(cashPaid, 0) << amount->text().toStdString();
    click(shownSoon<QPushButton>(payment, QStringLiteral("addPayment")));
    ASSERT_TRUE(waitUntil([&] { return payment->entries()->tileTexts().size() == 2; }));
    shoot(window.get(), QStringLiteral("e2e_11_payment_split"));

    // 7. Pay, the card amount confirmed; a second press while the first posting runs sends nothing.
    QElapsedTimer fromPay;
    fromPay.start();
    QPushButton *pay = shown<QPushButton>(payment, QStringLiteral("keyPay"));
    click(pay);
    QWidget *confirmation = nullptr;
    ASSERT_TRUE(waitUntilEvery(
        [&] {
            confirmation = qobject_cast<CardPaymentConfirmationAlertDailog *>(QApplication::activeModalWidget());
            return confirmation && confirmation->isVisible();
        },
        10s));
    EXPECT_EQ(confirmation->findChild<QLabel *>(QStringLiteral("amount"))->text(), QStringLiteral("£500.00"));
    click(dialogButton(confirmation, QStringLiteral("proceed")));
    ASSERT_EQ(invoicesPosted(), 0) << "the posting is still out";
    ASSERT_TRUE(payment->bloc().isLoading());
    EXPECT_TRUE(payment->isShowingBusyPanel());
    EXPECT_FALSE(pay->isVisible()) << "the busy panel covers the keypad";
    // A second press at the same place goes to the busy panel; one that had reached the key (a touch queued before
    // the panel came up) is refused.
    const QPoint payInWindow = pay->mapTo(window.get(), pay->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, payInWindow);
    QTest::mouseClick(pay, Qt::LeftButton);
    EXPECT_TRUE(toasts.messages().contains(QStringLiteral("A payment is already being processed. Please wait.")))
        << where();
    QPointer<CustomAlertDialog> printDialog;
    ASSERT_TRUE(
        waitUntilEvery([&] { return (printDialog = ShowPrintDialog::openDialog()) && printDialog->isVisible(); }, 20s))
        << where();
    shoot(printDialog, QStringLiteral("e2e_12_print_dialog"));

    // 8. The receipt on the loopback printer, then the dialog closed.
    QElapsedTimer fromPrint;
    fromPrint.start();
    const qint64 beforePrint = fromPay.elapsed();
    click(dialogButton(printDialog, QStringLiteral("printInvoice")));
    ASSERT_TRUE(waitUntilEvery([&] { return printer.connections().size() == 1; }, 20s)) << where();
    const qint64 payToReceiptMs = fromPay.elapsed();
    const qint64 printToReceiptMs = fromPrint.elapsed();
    ASSERT_TRUE(waitUntil([&] { return dialogButton(printDialog, QStringLiteral("cancel"))->isEnabled(); }));
    click(dialogButton(printDialog, QStringLiteral("cancel")));
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer"))) << where();
    shoot(window.get(), QStringLiteral("e2e_13_after_sale"));

    // The sandbox holds one invoice for the cart, paid by card and cash; the stock is lowered and the serial gone.
    QList<Json> invoices;
    for (const Json &stored : server->store().all(QStringLiteral("Invoice"))) {
        if (stored.value("type", std::string()) == "Sales")
            invoices.append(stored);
    }
    ASSERT_EQ(invoicesPosted(), 1) << "exactly one invoice whatever the presses";
    ASSERT_EQ(invoices.size(), 1) << "the seed holds no sale";
    const InvoiceModel invoice = InvoiceModel::fromJson(invoices.front());
    EXPECT_DOUBLE_EQ(invoice.totalPrice, total);
    EXPECT_LE(total, phoneBefore.price + cableBefore.price);
    EXPECT_EQ(invoice.terminal, sandbox::kTerminalId);
    EXPECT_EQ(invoice.staff, QStringLiteral("st-alex"));
    EXPECT_DOUBLE_EQ(invoice.paymentMethods.get().value("Card", 0.0), 500);
    EXPECT_NEAR(invoice.paymentMethods.get().value("Cash", 0.0), total - 500, 0.005);
    const ProductBatchModel phoneAfter = batchOf(kPhone);
    EXPECT_DOUBLE_EQ(phoneAfter.remainingStock, phoneBefore.remainingStock - 1);
    EXPECT_FALSE(phoneAfter.isSerialNumberSellable(kImei));
    EXPECT_FALSE(phoneAfter.serialNumberRemaining.contains(kImei));
    EXPECT_DOUBLE_EQ(batchOf(kCable).remainingStock, cableBefore.remainingStock - 1);
    EXPECT_DOUBLE_EQ(terminalDocument().cashInTill, 83 + (total - 500));

    // The printer's bytes read as the sale's receipt.
    const QStringList receipt = decodeEscPos(printer.connections().front());
    const QString text = receipt.join(QLatin1Char('\n'));
    const auto printed = [&receipt](const QString &label, const QString &value) {
        for (const QString &line : receipt) {
            if (line.contains(label) && line.contains(value))
                return true;
        }
        return false;
    };
    const QString totalText = QString::number(total, 'f', 2);
    const QString cashText = QString::number(total - 500, 'f', 2);
    EXPECT_TRUE(printed(QStringLiteral("SALES RECEIPT"), QString())) << text.toStdString();
    EXPECT_TRUE(printed(QStringLiteral("Invoice No."), QString::number(invoice.number))) << text.toStdString();
    EXPECT_TRUE(printed(phoneBefore.name, QStringLiteral("699.00"))) << text.toStdString();
    EXPECT_TRUE(printed(QStringLiteral("IMEI / SN"), kImei)) << text.toStdString();
    EXPECT_TRUE(printed(QStringLiteral("SKU"), QStringLiteral("SKU1009")))
        << "the cable's line; " << text.toStdString();
    EXPECT_TRUE(printed(QStringLiteral("}TOTAL"), totalText)) << text.toStdString();
    EXPECT_TRUE(printed(QStringLiteral("CARD"), QStringLiteral("500.00"))) << text.toStdString();
    EXPECT_TRUE(printed(QStringLiteral("CASH"), cashText)) << text.toStdString();
    EXPECT_TRUE(printed(QStringLiteral("{code39"), QStringLiteral("*%1*").arg(invoice.number))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("{drawer pin 2"))) << "the drawer opens with the receipt";
    EXPECT_TRUE(receipt.last().contains(QStringLiteral("{cut}"))) << text.toStdString();

    // The walk-in cart is empty, and the sold serial is refused by the next sale.
    click(menuTile(QStringLiteral("Guest\nCheckout")));
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer/guest")));
    ASSERT_TRUE(waitUntil([&] { return (sales = shown<SalesHomeScreen>(window.get())) != nullptr; }));
    EXPECT_EQ(shownLines(), 0);
    EXPECT_TRUE(root->cartBloc()->currentCart(CartType::guest_sales).items.isEmpty());
    toasts.clear();
    scan(kImei);
    ASSERT_TRUE(waitUntil([&] {
        return toasts.messages().contains(QStringLiteral("IMEI / Serial Number %1 is already sold").arg(kImei));
    })) << where();
    QTest::qWait(200);
    EXPECT_EQ(shownLine(kPhone), nullptr);
    EXPECT_EQ(invoicesPosted(), 1);
    shoot(window.get(), QStringLiteral("e2e_14_sold_serial_refused"));

    std::printf("[ road     ] scan Enter to line on screen: phone %lld ms, cable %lld ms\n", phoneScanMs, cableScanMs);
    std::printf("[ road     ] Pay to the receipt's last byte at the printer: %lld ms (posting and dialog %lld ms, "
                "print %lld ms)\n",
                payToReceiptMs, beforePrint, printToReceiptMs);
    std::printf("[ road     ] the whole road: %lld ms\n", road.elapsed());
    std::fflush(stdout);
}

} // namespace
} // namespace pos::test
