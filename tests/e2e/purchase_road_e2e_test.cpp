// A purchase from a supplier through the till's screens: the manager picks the supplier, scans a phone's barcode,
// enters the new unit's IMEI and prices in the batch form, pays the supplier by bank transfer, and then reads the
// result on other screens: the supplier's ledger lists the purchase, and the new unit is in stock (the sales screen
// finds it by its IMEI).

#include "e2e/e2e_fixture.h"
#include "model/invoice.h"
#include "route/app_router.h"
#include "sandbox_store.h"
#include "screen/ledger/party_ledger.h"
#include "screen/sales/sales_home_screen.h"
#include "shell/app.h"
#include "widget/tiles/cart_item_tile.h"
#include "widget/tiles/gradient_card.h"

#include <QMainWindow>
#include <QPushButton>

namespace pos::test {
namespace {

using namespace std::chrono_literals;

const QString kBoughtPhone = QStringLiteral("p-aurora-256");
const QString kPhoneEan = QStringLiteral("5060000000028");
const QString kNewImei = QStringLiteral("356938035649012");

class PurchaseRoadE2EAuthEmulator : public ApplicationRoadTest
{
protected:
    double stockOf(const QString &productId) const
    {
        double stock = 0;
        for (const Json &batch : server->store().all(QStringLiteral("ProductBatch"))) {
            if (batch.value("product", std::string()) == productId.toStdString())
                stock += ProductBatchModel::fromJson(batch).remainingStock;
        }
        return stock;
    }
};

TEST_F(PurchaseRoadE2EAuthEmulator, APurchaseFromASupplierRaisesTheStockAndShowsInTheSuppliersLedger)
{
    const double stockBefore = stockOf(kBoughtPhone);
    openTerminalAs(QStringLiteral("st-alex"), QStringLiteral("1111"));
    ASSERT_FALSE(HasFatalFailure());

    chooseSupplier(QStringLiteral("Northgate"));
    ASSERT_FALSE(HasFatalFailure());
    openPartyAction(QStringLiteral("PURCHASE"));
    ASSERT_FALSE(HasFatalFailure());
    addBatch(kPhoneEan, QStringLiteral("New"), QStringLiteral("400"), QStringLiteral("650"), {kNewImei});
    ASSERT_FALSE(HasFatalFailure());
    shoot(window.get(), QStringLiteral("e2e_purchase_cart"));
    const InvoiceModel invoice = checkOut(QStringLiteral("Bank Direct"));
    ASSERT_FALSE(HasFatalFailure());
    shoot(window.get(), QStringLiteral("e2e_purchase_paid"));

    // Stored: a purchase of the supplier, and the unit in a new batch of the phone.
    EXPECT_EQ(invoice.supplier, sandbox::kSupplierId);
    // The cost typed before tax; the batch costs it with the tax.
    EXPECT_DOUBLE_EQ(invoice.totalPrice, 480);
    EXPECT_DOUBLE_EQ(stockOf(kBoughtPhone), stockBefore + 1);

    // The supplier's ledger, the supplier chosen again, lists the purchase by its invoice number.
    chooseSupplier(QStringLiteral("Northgate"));
    ASSERT_FALSE(HasFatalFailure());
    openPartyLedger();
    ASSERT_FALSE(HasFatalFailure());
    auto *ledger = shownSoon<SupplierLedgerScreen>(window.get());
    ASSERT_NE(ledger, nullptr) << where();
    ASSERT_TRUE(waitUntil([&] {
        return showsRowWith(ledger, {QStringLiteral("#%1").arg(invoice.number), QStringLiteral("480")});
    })) << shownTableRows(ledger).join(QLatin1Char('\n')).toStdString()
        << "; " << where();
    shoot(window.get(), QStringLiteral("e2e_purchase_supplier_ledger"));

    // The unit bought is on sale: a walk-in sale finds it by its IMEI.
    openSection(QStringLiteral("Customer"));
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer"))) << where();
    GradientCard *guest = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (guest = menuTile(QStringLiteral("Guest\nCheckout"))) != nullptr; })) << where();
    click(guest);
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer/guest"))) << where();
    ASSERT_NE(shownSoon<SalesHomeScreen>(window.get()), nullptr);
    scan(kNewImei);
    ASSERT_TRUE(waitUntil([&] { return shownLine(kBoughtPhone) != nullptr; })) << where();
    EXPECT_EQ(shownLine(kBoughtPhone)->line().sn, QStringList{kNewImei});
    shoot(window.get(), QStringLiteral("e2e_purchase_unit_on_sale"));
}

} // namespace
} // namespace pos::test
