// Pay to the receipt's last byte: the sale of the main road, through the application's real root offscreen against
// the sandbox and both emulators (as the end-to-end roads run it), timed from the press of Pay to the moment the
// loopback printer has the whole receipt (its connection closed). Each run sells a cable scanned into the walk-in
// cart and paid in cash; the posting, the reading of the posted documents, the print dialog and the printing are in
// the measured span, and nothing else (no picture is taken).
//
// The road's fixture sets the world up, so this runs as the one test of its executable, with the emulators started
// as the end-to-end tests have them (ctest -R pay_benchmark, or tools/run-tests), under the keyring of the
// secret-store tests. Google Benchmark's flags are read from the environment (BENCHMARK_REPETITIONS=9, ...).

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "e2e/e2e_fixture.h"
#include "route/app_router.h"
#include "screen/payment/cart_payment_screen.h"
#include "screen/payment/payment_entry.h"
#include "screen/payment/payment_keypad.h"
#include "screen/payment/show_print_dialog.h"
#include "screen/sales/sales_home_screen.h"
#include "screen/sales/sales_product_listing_section.h"
#include "shell/app.h"
#include "support/loopback_printer.h"
#include "widget/cart_action_buttons/cart_action_buttons.h"
#include "widget/tiles/gradient_card.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPushButton>

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <chrono>

namespace pos::test {
namespace {

using namespace std::chrono_literals;

const QString kCable = QStringLiteral("p-usb-c-cable");

class PayToReceiptAuthEmulator : public ApplicationRoadTest
{
protected:
    // From the terminal's menu: a walk-in cart with the cable scanned, on the payment screen with its price in cash.
    // The screen, or null when a step did not come.
    CartPaymentScreen *cartPaidInCash()
    {
        GradientCard *guest = nullptr;
        if (!waitUntil([&] { return (guest = menuTile(QStringLiteral("Guest\nCheckout"))) != nullptr; }))
            return nullptr;
        click(guest);
        SalesHomeScreen *sales = nullptr;
        if (!settlesAt(QStringLiteral("/terminal/customer/guest")) ||
            !waitUntil([&] { return (sales = shown<SalesHomeScreen>(window.get())) != nullptr; }) || !waitUntil([&] {
                auto *page = shown<SalesProductsPage>(sales);
                return page && page->loaded();
            }))
            return nullptr;
        scan(QStringLiteral("SKU1009"));
        if (!waitUntil([&] { return shownLine(kCable) != nullptr; }))
            return nullptr;
        click(shownSoon<CheckoutCartButton>(sales));
        CartPaymentScreen *payment = nullptr;
        if (!waitUntil([&] { return (payment = shown<CartPaymentScreen>(window.get())) != nullptr; }))
            return nullptr;
        chooseMethod(payment, QStringLiteral("Cash"));
        QPushButton *due = nullptr;
        if (HasFatalFailure() || !waitUntil([&] { return (due = shown<QPushButton>(payment->quickAmounts())); }))
            return nullptr;
        click(due);
        click(shownSoon<QPushButton>(payment, QStringLiteral("addPayment")));
        if (!waitUntil([&] { return payment->entries()->tileTexts().size() == 1; }))
            return nullptr;
        return payment;
    }

    // Pay pressed, the receipt printed from the print dialog: the seconds to the receipt's last byte, or a negative
    // value when a step did not come. The dialog is closed after the clock stops.
    double payAndPrint(CartPaymentScreen *payment)
    {
        const qsizetype printed = printer.connections().size();
        QElapsedTimer clock;
        clock.start();
        click(shown<QPushButton>(payment, QStringLiteral("keyPay")));
        QPointer<CustomAlertDialog> dialog;
        if (!waitUntilEvery([&] { return (dialog = ShowPrintDialog::openDialog()) && dialog->isVisible(); }, 20s))
            return -1;
        click(dialogButton(dialog, QStringLiteral("printInvoice")));
        if (!waitUntilEvery([&] { return printer.connections().size() == printed + 1; }, 20s))
            return -1;
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        QPushButton *cancel = dialogButton(dialog, QStringLiteral("cancel"));
        waitUntil([&] { return cancel && cancel->isEnabled(); });
        click(cancel);
        if (!settlesAt(QStringLiteral("/terminal/customer")))
            return -1;
        return seconds;
    }
};

TEST_F(PayToReceiptAuthEmulator, PayToTheReceiptsLastByte)
{
    openTerminalAs(QStringLiteral("st-alex"), QStringLiteral("1111"));
    ASSERT_FALSE(HasFatalFailure()) << where();
    // The tests' own main runs this (tests/support/test_main.cpp): Google Benchmark takes its flags from the
    // environment here (BENCHMARK_REPETITIONS, BENCHMARK_FILTER, ...).
    char program[] = "pay_benchmarks";
    char *arguments[] = {program, nullptr};
    int count = 1;
    benchmark::Initialize(&count, arguments);
    int sold = 0;
    benchmark::RegisterBenchmark("BM_PayToReceiptsLastByte",
                                 [&](benchmark::State &state) {
                                     for (auto _ : state) {
                                         CartPaymentScreen *payment = cartPaidInCash();
                                         if (payment == nullptr) {
                                             state.SkipWithError(("no payment screen; " + where()).c_str());
                                             break;
                                         }
                                         const double seconds = payAndPrint(payment);
                                         if (seconds < 0) {
                                             state.SkipWithError(("no receipt; " + where()).c_str());
                                             break;
                                         }
                                         state.SetIterationTime(seconds);
                                         ++sold;
                                     }
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        // Two sales a repetition: nine repetitions sell 18 of the cable's 25 in stock.
        ->Iterations(2);
    benchmark::RunSpecifiedBenchmarks();
    // Every run sold a cable and printed its receipt.
    EXPECT_GT(sold, 0);
    EXPECT_EQ(invoicesPosted(), sold);
    EXPECT_EQ(printer.connections().size(), sold);
}

} // namespace
} // namespace pos::test
