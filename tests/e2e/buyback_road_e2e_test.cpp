// A buyback pledge through the till's screens: the manager opens a customer's buybacks from their dashboard, pledges
// a used phone (found by its name, entered with its IMEI and the buyback price; the store's commission rides on it)
// and pays the customer in cash; later the customer pays for one extension period on the saleback screen and then
// buys the phone back at its price and the commission. The result is read back on other screens: the customer's
// buybacks list the phone sold back, the customer's ledger holds the extension and the saleback, and the buyback
// reports list the saleback as collected.

#include "bloc/cart_bloc.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "e2e/e2e_fixture.h"
#include "model/invoice.h"
#include "model/ledger_model.h"
#include "model/store.h"
#include "route/app_router.h"
#include "sandbox_store.h"
#include "screen/buyback_purchase/buyback_purchase_home_screen.h"
#include "screen/buyback_purchase_reports/buyback_reports_admin_dashboard.h"
#include "screen/buyback_sales/buyback_list.h"
#include "screen/buyback_sales/buyback_sales.h"
#include "screen/buyback_sales/buyback_sales_product_listing_section.h"
#include "screen/buyback_sales/imei_or_sn_number_selector_alert_dialog_for_buyback_sales.h"
#include "screen/buyback_sales/payments/saleback_payment_screen.h"
#include "screen/buyback_sales/payments/show_print_dialog.h"
#include "screen/ledger/party_ledger.h"
#include "shell/app.h"
#include "support/fault_proxy.h"
#include "widget/cart_action_buttons/cart_action_buttons.h"
#include "widget/tiles/gradient_card.h"
#include "widget/tiles/product_listing_item_tile.h"
#include "widget/tiles/return_product_listing_item_tile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>

namespace pos::test {
namespace {

using namespace std::chrono_literals;

const QString kPledgingCustomer = QStringLiteral("cu-sam");
const QString kPledgedPhone = QStringLiteral("Nimbus 12 Pro");
const QString kPledgedImei = QStringLiteral("490154203237567");

class BuybackRoadE2EAuthEmulator : public ApplicationRoadTest
{
protected:
    // The pledge's cart: "Create Buyback" on the customer's buyback list, the phone found by its name and tapped,
    // the batch form filled with the buyback price; checked out by the caller.
    void fillPledgeCart()
    {
        BuybackListForSaleBack *list = openBuybacks();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(list, nullptr) << where();
        click(shownSoon<QPushButton>(list, QStringLiteral("createBuyback")));
        ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer/action/buyback"))) << where();
        auto *pledgeScreen = shownSoon<BuyBackPurchaseHomeScreen>(window.get());
        ASSERT_NE(pledgeScreen, nullptr) << where();
        QLineEdit *search = shownSoon<QLineEdit>(pledgeScreen, QStringLiteral("searchProducts"));
        ASSERT_NE(search, nullptr) << where();
        click(search);
        type(search, kPledgedPhone);
        ProductListingItemTile *found = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                // The tiles have no meta-object of their own: a cast to them by Qt's would match any frame.
                for (QWidget *widget : pledgeScreen->findChildren<QWidget *>()) {
                    auto *tile = dynamic_cast<ProductListingItemTile *>(widget);
                    if (tile && tile->isVisible() && tile->product().name == kPledgedPhone)
                        found = tile;
                }
                return found != nullptr;
            },
            20s))
            << where();
        tap(found);
        fillBatchForm(QStringLiteral("Used - Grade A"), {{QStringLiteral("buyBackField"), QStringLiteral("80")}},
                      {kPledgedImei});
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(waitUntil([&] { return root->cartBloc()->currentCart(CartType::buyback).items.size() == 1; }))
            << where();
        shoot(window.get(), QStringLiteral("e2e_buyback_pledge_cart"));
    }

    double cashInTill() const
    {
        return server->store().get(QStringLiteral("Terminal"), sandbox::kTerminalId)->value("cashInTill", 0.0);
    }

    // The customer's buyback list, from their dashboard (the customer chosen again).
    BuybackListForSaleBack *openBuybacks()
    {
        chooseCustomer(QStringLiteral("Sam"));
        if (HasFatalFailure())
            return nullptr;
        openPartyAction(QStringLiteral("BUYBACK"));
        if (HasFatalFailure())
            return nullptr;
        EXPECT_TRUE(settlesAt(QStringLiteral("/terminal/customer/action/buyback-list"))) << where();
        return shownSoon<BuybackListForSaleBack>(window.get());
    }

    // From the buyback list: the pledge's "Update" opens the saleback screen, where the phone is tapped and its IMEI
    // ticked into the saleback cart.
    void startSaleback(BuybackListForSaleBack *list, int pledgeNumber)
    {
        QPushButton *update = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                QWidget *cell = cellWidgetOfRow(list, QStringLiteral("Invoice"), QString::number(pledgeNumber),
                                                QStringLiteral("Action"));
                update = cell ? cell->findChild<QPushButton *>(QStringLiteral("salebackUpdate")) : nullptr;
                return update && update->isVisible();
            },
            20s))
            << shownTableRows(list).join(QLatin1Char('\n')).toStdString() << "; " << where();
        click(update);
        ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer/action/saleback"), 20s)) << where();
        BuyBackSalesScreen *saleback = shownSoon<BuyBackSalesScreen>(window.get());
        ASSERT_NE(saleback, nullptr) << where();
        ASSERT_TRUE(waitUntil([&] { return saleback->listing()->pledgedLineTiles().size() == 1; })) << where();
        tap(saleback->listing()->pledgedLineTiles().front());
        ImeiOrSnNumberSelectorAlertDialogForBuyBackSale *selector = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            return (selector = shownDialog<ImeiOrSnNumberSelectorAlertDialogForBuyBackSale>()) != nullptr;
        })) << where();
        tickSerials(selector, {kPledgedImei});
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(waitUntil([&] {
            const CartModel cart = root->cartBloc()->currentCart(CartType::saleback);
            return cart.items.size() == 1 && cart.items.begin()->second.sn == QStringList{kPledgedImei};
        })) << where();
    }

    // On the saleback payment screen: what is due paid in cash from the first quick amount, then "Pay"; the dialog of
    // the posting is closed with "Cancel".
    void payOnSalebackScreen(const QString &dialogTitle)
    {
        SaleBackPaymentHomeScreen *payment = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (payment = shown<SaleBackPaymentHomeScreen>(window.get())) != nullptr; }))
            << where();
        chooseMethod(payment, QStringLiteral("Cash"));
        ASSERT_FALSE(HasFatalFailure());
        QPushButton *due = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (due = shown<QPushButton>(payment, QStringLiteral("quickAmount"))); }))
            << where();
        click(due);
        click(shownSoon<QPushButton>(payment, QStringLiteral("addPayment")));
        ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(payment, QStringLiteral("paymentChip")) != nullptr; }))
            << where();
        click(shown<QPushButton>(payment, QStringLiteral("keyPay")));
        QPointer<CustomAlertDialog> dialog;
        ASSERT_TRUE(
            waitUntil([&] { return (dialog = SalebackShowPrintDialog::openDialog()) && dialog->isVisible(); }, 20s))
            << where();
        EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("title"))->text(), dialogTitle);
        click(buttonWithText(dialog, QStringLiteral("Cancel")));
        ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); })) << where();
    }

    // The ledger entries of the customer for the invoice.
    QList<LedgerModel> ledgerOf(const QString &invoiceId) const
    {
        QList<LedgerModel> entries;
        for (const Json &entry : server->store().all(QStringLiteral("Ledger"))) {
            const LedgerModel ledger = LedgerModel::fromJson(entry);
            if (ledger.customer == kPledgingCustomer && ledger.invoice == invoiceId)
                entries.append(ledger);
        }
        return entries;
    }
};

TEST_F(BuybackRoadE2EAuthEmulator, APledgeIsTakenExtendedAndSoldBackAndTheBuybacksLedgerAndReportsShowIt)
{
    openTerminalAs(QStringLiteral("st-alex"), QStringLiteral("1111"));
    ASSERT_FALSE(HasFatalFailure());
    const StoreModel store = StoreModel::fromJson(*server->store().get(QStringLiteral("Store"), sandbox::kStoreId));
    const double rate = store.buyBackCommissionRate;
    const double extensionRate = store.extensionCommissionRate;
    ASSERT_GT(rate, 0);
    ASSERT_GT(extensionRate, 0);
    const double cashBefore = cashInTill();

    // 1. The pledge: "Create Buyback" on the customer's buyback list, the phone found by its name and tapped, the
    // batch form filled with the buyback price, and the customer paid in cash.
    fillPledgeCart();
    ASSERT_FALSE(HasFatalFailure());
    const InvoiceModel pledge = checkOut(QStringLiteral("Cash"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(pledge.type, QStringLiteral("BuyBackPurchase"));
    EXPECT_EQ(pledge.customer, kPledgingCustomer);
    EXPECT_DOUBLE_EQ(pledge.totalPrice, 80);
    EXPECT_DOUBLE_EQ(pledge.buyBackCommissionRate.value_or(0), rate) << "the store's commission rides on the pledge";
    EXPECT_DOUBLE_EQ(cashInTill(), cashBefore - 80) << "the customer was paid from the till";

    // 2. The extension: the pledge's "Update" in the buyback list, the phone ticked, "Extend BuyBack", one period's
    // commission paid in cash. Back on the buyback list, the pledge runs a period longer.
    BuybackListForSaleBack *list = openBuybacks();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(list, nullptr) << where();
    startSaleback(list, pledge.number);
    ASSERT_FALSE(HasFatalFailure());
    click(shownSoon<ExtensionCartButton>(window.get()));
    payOnSalebackScreen(QStringLiteral("BuyBack extended"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer/action/buyback-list"), 20s)) << where();
    const double extensionFee = 80 * extensionRate / 100;
    EXPECT_DOUBLE_EQ(cashInTill(), cashBefore - 80 + extensionFee);
    list = shownSoon<BuybackListForSaleBack>(window.get());
    ASSERT_TRUE(waitUntil(
        [&] {
            return cellText(list, QStringLiteral("Invoice"), QString::number(pledge.number),
                            QStringLiteral("Status")) == QLatin1String("EXTENDED");
        },
        20s))
        << shownTableRows(list).join(QLatin1Char('\n')).toStdString() << "; " << where();
    shoot(window.get(), QStringLiteral("e2e_buyback_extended"));

    // 3. The saleback: the same pledge, the phone ticked, "checkout", its price and the commission paid in cash.
    startSaleback(list, pledge.number);
    ASSERT_FALSE(HasFatalFailure());
    click(
        shownSoon<CheckoutCartButton>(shownSoon<QWidget>(window.get(), QStringLiteral("buyBackSalesBillingSection"))));
    payOnSalebackScreen(QStringLiteral("Saleback created"));
    ASSERT_FALSE(HasFatalFailure());
    // The saleback ends the customer's turn at the till.
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer"), 20s)) << where();
    const double salebackTotal = 80 + 80 * rate / 100;
    EXPECT_DOUBLE_EQ(cashInTill(), cashBefore - 80 + extensionFee + salebackTotal);
    Json saleback;
    for (const Json &invoice : server->store().all(QStringLiteral("Invoice")))
        if (invoice.value("type", std::string()) == "BuyBackSales" &&
            invoice.value("buyBackPurchaseInvoice", std::string()) == pledge.id.toStdString())
            saleback = invoice;
    ASSERT_TRUE(saleback.is_object()) << "no saleback of the pledge stored";
    const InvoiceModel sold = InvoiceModel::fromJson(saleback);
    EXPECT_DOUBLE_EQ(sold.totalPrice, salebackTotal);

    // 4. Read back. The customer's buybacks: the phone sold back, none of it pledged any more.
    list = openBuybacks();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(list, nullptr) << where();
    ASSERT_TRUE(waitUntil(
        [&] {
            return !showsRowWith(list, {QString::number(pledge.number)}) ||
                   cellText(list, QStringLiteral("Invoice"), QString::number(pledge.number),
                            QStringLiteral("BuyBack Info")) == QLatin1String("0 BuyBack, 1 SoldBack, 0 Cancelled");
        },
        20s))
        << shownTableRows(list).join(QLatin1Char('\n')).toStdString() << "; " << where();
    shoot(window.get(), QStringLiteral("e2e_buyback_list_after_saleback"));

    // The customer's ledger: the extension fee against the pledge and the saleback's payment.
    openSection(QStringLiteral("Customer"));
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer/dashboard"))) << where();
    openPartyLedger();
    ASSERT_FALSE(HasFatalFailure());
    auto *ledger = shownSoon<CustomerLedgerScreen>(window.get());
    ASSERT_NE(ledger, nullptr) << where();
    const QString fee = QString::number(extensionFee, 'f', 2);
    const QString total = QString::number(salebackTotal, 'f', 2);
    ASSERT_TRUE(waitUntil(
        [&] {
            return showsRowWith(ledger, {QStringLiteral("#%1").arg(pledge.number), fee}) &&
                   showsRowWith(ledger, {QStringLiteral("#%1").arg(sold.number), total});
        },
        20s))
        << fee.toStdString() << " and " << total.toStdString() << " not in\n"
        << shownTableRows(ledger).join(QLatin1Char('\n')).toStdString() << "\n"
        << where();
    EXPECT_FALSE(ledgerOf(sold.id).isEmpty());
    shoot(window.get(), QStringLiteral("e2e_buyback_ledger"));

    // The buyback reports: the saleback collected, the phone named, the customer's.
    openSection(QStringLiteral("Reports"));
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/reports"))) << where();
    GradientCard *tile = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (tile = menuTile(QStringLiteral("BuyBack"))) != nullptr; })) << where();
    click(tile);
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/reports/buyback"))) << where();
    auto *reports = shownSoon<BuyBackAdminDashboardScreen>(window.get());
    ASSERT_NE(reports, nullptr) << where();
    // The active pledges no longer hold the phone.
    QTest::qWait(500);
    EXPECT_FALSE(showsRowWith(reports, {QString::number(pledge.number)}))
        << shownTableRows(reports).join(QLatin1Char('\n')).toStdString();
    chooseInComboBox(shownSoon<QComboBox>(reports, QStringLiteral("reportBox")),
                     QStringLiteral("Sale Back (BuyBack Collected)"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitUntil(
        [&] {
            return showsRowWith(reports, {QString::number(sold.number), kPledgedPhone}) &&
                   cellText(reports, QStringLiteral("Invoice"), QString::number(sold.number),
                            QStringLiteral("Status")) == QLatin1String("COLLECTED");
        },
        20s))
        << shownTableRows(reports).join(QLatin1Char('\n')).toStdString() << "; " << where();
    shoot(window.get(), QStringLiteral("e2e_buyback_reports_saleback_collected"));
}

// The pledge's answer is lost after the sandbox booked it: one pledge, and the customer paid from the till once.
TEST_F(BuybackRoadE2EAuthEmulator, APledgeWhoseAnswerIsLostIsBookedAndPaidOnce)
{
    FaultProxy *const faults = routeThroughFaultProxy();
    ASSERT_NE(faults, nullptr);
    FaultProxy &proxy = *faults;
    openTerminalAs(QStringLiteral("st-alex"), QStringLiteral("1111"));
    ASSERT_FALSE(HasFatalFailure());
    const double cashBefore = cashInTill();
    const int invoicesBefore = invoicesPosted();
    fillPledgeCart();
    ASSERT_FALSE(HasFatalFailure());
    proxy.addRule({QStringLiteral("POST"), QStringLiteral("buy-back/purchase"), NetworkFault::dropAnswer});
    const InvoiceModel pledge = checkOut(QStringLiteral("Cash"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(pledge.type, QStringLiteral("BuyBackPurchase"));
    EXPECT_EQ(proxy.count(QStringLiteral("POST"), QStringLiteral("buy-back/purchase")), 2);
    EXPECT_EQ(invoicesPosted(), invoicesBefore + 1);
    EXPECT_DOUBLE_EQ(cashInTill(), cashBefore - 80);
}

} // namespace
} // namespace pos::test
