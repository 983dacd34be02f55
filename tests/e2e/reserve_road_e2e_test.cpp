// A reserved invoice settled at the till: a customer took a phone on reserve, paying part of it (posted through the
// application's own client by the staff member logged in at the till, as an earlier visit would have left it); the
// manager opens the customer's reserves from their dashboard, ticks the invoice, pays what is owed in cash, and the
// customer's ledger and the invoice show the dues gone.

#include "e2e/e2e_fixture.h"
#include "model/cart.h"
#include "model/ledger_model.h"
#include "model/product/product_model.h"
#include "model/sales_model_api.h"
#include "route/app_router.h"
#include "sandbox_store.h"
#include "screen/ledger/party_ledger.h"
#include "screen/reserves/reserve_payment_screen.h"
#include "shell/app.h"
#include "support/fault_proxy.h"
#include "util/api/checkout_api.h"
#include "widget/tiles/gradient_card.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

namespace pos::test {
namespace {

using namespace std::chrono_literals;

const QString kCustomer = QStringLiteral("cu-sam");
const QString kUsedAurora = QStringLiteral("356938035643825");

class ReserveRoadE2EAuthEmulator : public ApplicationRoadTest
{
protected:
    // The used phone on reserve for the customer, 100 paid in cash.
    InvoiceModel reserve()
    {
        CartItemModel item;
        for (const Json &batch : server->store().all(QStringLiteral("ProductBatch"))) {
            const ProductBatchModel model = ProductBatchModel::fromJson(batch);
            if (model.serialNumberIndexes.contains(kUsedAurora)) {
                item.productBatch = model;
                item.product = ProductModel::fromJson(*server->store().get(QStringLiteral("Product"), *model.product));
            }
        }
        if (!item.product) {
            ADD_FAILURE() << "no batch holds " << kUsedAurora.toStdString();
            return InvoiceModel();
        }
        item.id = item.product->id + QLatin1Char('#') + item.productBatch->id;
        item.quantity = Number(1);
        item.sn = {kUsedAurora};
        item.createdOn = 1;
        CartModel cart;
        cart.store = sandbox::kStoreId;
        cart.terminal = sandbox::kTerminalId;
        cart.staff = QStringLiteral("st-alex");
        cart.customer = kCustomer;
        cart.type = QStringLiteral("Sales");
        cart.createdOn = 1;
        cart.items.insert(item.id, item);
        cart.paymentMethods.insert(QStringLiteral("Cash"), Number(100.0));
        const ApiResponse posted = runTask(api::postSales(cart));
        if (posted.status != ApiResponseStatus::success) {
            ADD_FAILURE() << posted.message.toStdString();
            return InvoiceModel();
        }
        return SalesModelAPI::fromJson(posted.data.get()).invoice;
    }

    // What the customer owes by their ledger.
    // The customer's reserves, from their dashboard: the invoice ticked, "Settle Due", what is owed in cash, then
    // Pay; returns once the payment screen has closed.
    void settleInCash(const InvoiceModel &reserved)
    {
        chooseCustomer(QStringLiteral("Sam"));
        ASSERT_FALSE(HasFatalFailure());
        openPartyAction(QStringLiteral("RESERVES"));
        ASSERT_FALSE(HasFatalFailure());
        QWidget *unpaid = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (unpaid = shown<QWidget>(window.get(), "customerUnpaidInvoicesScreen")); }))
            << where();
        ASSERT_TRUE(waitUntil([&] { return showsRowWith(unpaid, {QString::number(reserved.number)}); }, 20s))
            << shownTableRows(unpaid).join(QLatin1Char('\n')).toStdString() << "\n"
            << where();
        // The tick box of the invoice's row: the cell made current with a click, ticked with the space bar.
        bool ticked = false;
        for (QAbstractItemView *view : unpaid->findChildren<QAbstractItemView *>()) {
            QAbstractItemModel *model = view->model();
            if (!view->isVisible() || !model)
                continue;
            for (int row = 0; row < model->rowCount() && !ticked; ++row) {
                bool ours = false;
                for (int c = 0; c < model->columnCount(); ++c)
                    ours = ours || model->index(row, c).data().toString() == QString::number(reserved.number);
                if (!ours)
                    continue;
                const QModelIndex box = model->index(row, 0);
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(box).center());
                if (box.data(Qt::CheckStateRole).toInt() != Qt::Checked) {
                    view->setCurrentIndex(box);
                    QTest::keyClick(view, Qt::Key_Space);
                }
                ticked = box.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            }
        }
        ASSERT_TRUE(ticked) << where();
        shoot(window.get(), QStringLiteral("e2e_reserve_ticked"));
        click(shown<QPushButton>(unpaid, QStringLiteral("settleDue")));

        // What is owed (the amount field starts with it), in cash, then Pay.
        ReservePaymentLayout *payment = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (payment = shown<ReservePaymentLayout>(window.get())) != nullptr; }))
            << where();
        chooseMethod(payment, QStringLiteral("Cash"));
        ASSERT_FALSE(HasFatalFailure());
        QLineEdit *amount = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (QLineEdit *field : payment->findChildren<QLineEdit *>())
                if (field->isVisible() && field->text() == QString::number(reserved.totalBalance, 'f', 2))
                    amount = field;
            return amount != nullptr;
        })) << where();
        click(shown<QPushButton>(payment, QStringLiteral("addPayment")));
        // A settlement names its reference.
        QLineEdit *reference = shown<QLineEdit>(payment, QStringLiteral("reference"));
        ASSERT_NE(reference, nullptr) << where();
        click(reference);
        type(reference, QStringLiteral("collected in store"));
        shoot(window.get(), QStringLiteral("e2e_reserve_payment"));
        click(shownSoon<QPushButton>(payment, QStringLiteral("keyPay")));
        // The payment screen closes once the settlement is taken (a confirmation, when one shows, is closed).
        ASSERT_TRUE(waitUntil(
            [&] {
                if (QWidget *added = shownDialog<QWidget>(QStringLiteral("paymentAddedDialog")))
                    click(dialogButton(added, QStringLiteral("cancel")));
                return !shown<ReservePaymentLayout>(window.get());
            },
            20s))
            << where();
    }

    double owed() const
    {
        double total = 0;
        for (const Json &entry : server->store().all(QStringLiteral("Ledger"))) {
            const LedgerModel ledger = LedgerModel::fromJson(entry);
            if (ledger.customer == kCustomer)
                total += ledger.debit - ledger.credit;
        }
        return total;
    }
};

TEST_F(ReserveRoadE2EAuthEmulator, AReservedInvoiceIsSettledAndTheCustomersDuesDrop)
{
    openTerminalAs(QStringLiteral("st-alex"), QStringLiteral("1111"));
    ASSERT_FALSE(HasFatalFailure());
    const double owedBefore = owed();
    const InvoiceModel reserved = reserve();
    ASSERT_FALSE(HasFailure());
    ASSERT_GT(reserved.totalBalance, 0);
    EXPECT_NEAR(owed(), owedBefore + reserved.totalBalance, 1e-6);

    settleInCash(reserved);
    ASSERT_FALSE(HasFatalFailure());
    shoot(window.get(), QStringLiteral("e2e_reserve_settled"));

    // Stored: nothing owed on the invoice, and the ledger's dues down by what was owed.
    const InvoiceModel settled = InvoiceModel::fromJson(*server->store().get(QStringLiteral("Invoice"), reserved.id));
    EXPECT_NEAR(settled.totalBalance, 0, 1e-6);
    EXPECT_NEAR(owed(), owedBefore, 1e-6);

    // Read back on the customer's ledger (the customer is still the till's): the payment against the invoice.
    openSection(QStringLiteral("Customer"));
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer/dashboard"))) << where();
    openPartyLedger();
    ASSERT_FALSE(HasFatalFailure());
    auto *ledger = shownSoon<CustomerLedgerScreen>(window.get());
    ASSERT_NE(ledger, nullptr) << where();
    const QString balance = QString::number(reserved.totalBalance, 'f', 2);
    ASSERT_TRUE(waitUntil(
        [&] {
            return showsRowWith(ledger,
                                {QStringLiteral("Settle Due"), QStringLiteral("#%1").arg(reserved.number), balance});
        },
        20s))
        << balance.toStdString() << " not in\n"
        << shownTableRows(ledger).join(QLatin1Char('\n')).toStdString() << "\n"
        << where();
    shoot(window.get(), QStringLiteral("e2e_reserve_ledger"));
}

// The settlement's answer is lost after the sandbox booked it: the till finds out under its key and closes the
// payment as after an ordinary answer; the dues drop once.
TEST_F(ReserveRoadE2EAuthEmulator, ASettlementWhoseAnswerIsLostIsBookedOnce)
{
    FaultProxy *const faults = routeThroughFaultProxy();
    ASSERT_NE(faults, nullptr);
    FaultProxy &proxy = *faults;
    openTerminalAs(QStringLiteral("st-alex"), QStringLiteral("1111"));
    ASSERT_FALSE(HasFatalFailure());
    const double owedBefore = owed();
    const InvoiceModel reserved = reserve();
    ASSERT_FALSE(HasFailure());
    ASSERT_GT(reserved.totalBalance, 0);

    proxy.addRule({QStringLiteral("POST"), QStringLiteral("sales/settle-due/"), NetworkFault::dropAnswer});
    toasts.clear();
    settleInCash(reserved);
    ASSERT_FALSE(HasFatalFailure());
    // The settlement and its one keyed repeat.
    EXPECT_EQ(proxy.count(QStringLiteral("POST"), QStringLiteral("sales/settle-due/")), 2);
    const InvoiceModel settled = InvoiceModel::fromJson(*server->store().get(QStringLiteral("Invoice"), reserved.id));
    EXPECT_NEAR(settled.totalBalance, 0, 1e-6);
    EXPECT_NEAR(owed(), owedBefore, 1e-6);
}

} // namespace
} // namespace pos::test
