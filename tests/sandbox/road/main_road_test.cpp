// The main road against the sandbox, through the application's own endpoint operations: the administrator's login
// and a terminal set-up, a staff PIN login (a wrong PIN refused), a till closed and opened with a count, scans by
// stock code and by serial number, and a checkout that numbers the invoice, lowers the stock and marks the serial
// sold, with the terminal's document in the emulator changed as production changes it.
//
// The staff token lives in the secret store, so these tests run under the keyring of tools/run-tests.

#include "model/cart.h"
#include "model/product/product_model.h"
#include "model/product/product_scan_model.h"
#include "model/product_batch_model.h"
#include "model/sales_model_api.h"
#include "model/terminal.h"
#include "model/till_balance_info.h"
#include "sandbox/road/road_fixture.h"
#include "sandbox_store.h"
#include "util/api/checkout_api.h"
#include "util/api/product_api.h"

#include "model/json.h"

#include <algorithm>

namespace pos::test {
namespace {

using pos::Json;
using namespace pos::api;

class SandboxMainRoadAuthEmulator : public SandboxRoadTest
{
protected:
    ProductScanModel scan(const QString &code)
    {
        const ApiResponse reply = runTask(getScannedProduct(code, sandbox::kStoreId));
        EXPECT_EQ(reply.status, ApiResponseStatus::success)
            << code.toStdString() << ": " << reply.message.toStdString();
        return ProductScanModel::fromJson(reply.data.get());
    }

    static CartItemModel line(const ProductScanModel &scanned, double quantity, QStringList serials = {})
    {
        CartItemModel item;
        item.product = scanned.product;
        item.productBatch = scanned.productBatch;
        item.id = scanned.product->id + QLatin1Char('#') + scanned.productBatch->id;
        item.quantity = Number(quantity);
        item.sn = std::move(serials);
        item.createdOn = 1;
        return item;
    }

    static CartModel salesCart(const QString &staffId)
    {
        CartModel cart;
        cart.store = sandbox::kStoreId;
        cart.terminal = sandbox::kTerminalId;
        cart.staff = staffId;
        cart.type = QStringLiteral("Sales");
        cart.createdOn = 1;
        return cart;
    }
};

TEST_F(SandboxMainRoadAuthEmulator, AdministratorSetsUpTheTerminalAndStaffLogInWithTheirPin)
{
    signInAdministrator();
    const QString idToken = runTask(auth.idToken(false));
    const ApiResponse login = runTask(postLogin(QStringLiteral("not_recieved"), idToken));
    EXPECT_EQ(login.status, ApiResponseStatus::success) << login.message.toStdString();

    StartingBalanceInfoModel count;
    count.twenty = 2;
    count.one = 3;
    const ApiResponse setup = runTask(putSetupTerminal(count, sandbox::kTerminalId));
    ASSERT_EQ(setup.status, ApiResponseStatus::success) << setup.message.toStdString();
    const TerminalModel setUp = TerminalModel::fromJson(setup.data.get());
    ASSERT_TRUE(setUp.setupTime.has_value());
    // The document the session follows names this machine and the same set-up time.
    TerminalModel document = terminalDocument();
    EXPECT_EQ(document.deviceId, kMachine);
    EXPECT_EQ(document.setupTime, setUp.setupTime);
    EXPECT_TRUE(document.setup);
    EXPECT_DOUBLE_EQ(document.cashInTill, 43);

    // A terminal signs the cloud user out before a staff login, and sends its staff token thereafter.
    runTask(auth.signOut());
    const ApiResponse wrong =
        runTask(putLoginTerminal(QStringLiteral("9999"), QStringLiteral("st-alex"), sandbox::kTerminalId));
    EXPECT_EQ(wrong.status, ApiResponseStatus::failure);
    EXPECT_EQ(wrong.message, QStringLiteral("Incorrect PIN"));
    EXPECT_TRUE(terminalDocument().inUseBy.isEmpty());
    // Without a token nothing else is served.
    const ApiResponse anonymous = runTask(getTerminalByID(sandbox::kTerminalId));
    EXPECT_EQ(anonymous.status, ApiResponseStatus::failure);

    const ApiResponse right =
        runTask(putLoginTerminal(QStringLiteral("1111"), QStringLiteral("st-alex"), sandbox::kTerminalId));
    ASSERT_EQ(right.status, ApiResponseStatus::success) << right.message.toStdString();
    const QString token = QString::fromStdString(right.data.get().value("token", std::string()));
    EXPECT_GE(token.size(), 32);
    runTask(Preferences().setStaffToken(token));
    document = terminalDocument();
    EXPECT_EQ(document.inUseBy, QStringLiteral("st-alex"));
    EXPECT_TRUE(document.shiftStartTime.has_value());

    const ApiResponse detail = runTask(getTerminalByID(sandbox::kTerminalId));
    ASSERT_EQ(detail.status, ApiResponseStatus::success) << detail.message.toStdString();
    EXPECT_EQ(TerminalModel::fromJson(detail.data.get()).inUseBy, QStringLiteral("st-alex"));

    // The till: closed with a count, opened with another, cash moved to the safe.
    ClosingBalanceInfoModel closing;
    closing.twenty = 2;
    ASSERT_EQ(runTask(putCloseTerminal(closing, sandbox::kTerminalId, QStringLiteral("st-alex"))).status,
              ApiResponseStatus::success);
    EXPECT_TRUE(terminalDocument().lock);
    StartingBalanceInfoModel opening;
    opening.twenty = 4;
    opening.fiftyPence = 3;
    const ApiResponse open = runTask(putOpenTerminal(opening, sandbox::kTerminalId, QStringLiteral("st-alex")));
    ASSERT_EQ(open.status, ApiResponseStatus::success) << open.message.toStdString();
    document = terminalDocument();
    EXPECT_FALSE(document.lock);
    EXPECT_DOUBLE_EQ(document.cashInTill, 81.5);
    StartingBalanceInfoModel deposit;
    deposit.twenty = 10;
    const ApiResponse tooMuch = runTask(
        putTillToSafeTerminal(QStringLiteral("bank"), QStringLiteral("st-alex"), deposit, sandbox::kTerminalId));
    EXPECT_EQ(tooMuch.status, ApiResponseStatus::failure);
    EXPECT_EQ(tooMuch.message, QStringLiteral("There is not that much cash in the till"));
    deposit.twenty = 1;
    ASSERT_EQ(
        runTask(putTillToSafeTerminal(QStringLiteral("bank"), QStringLiteral("st-alex"), deposit, sandbox::kTerminalId))
            .status,
        ApiResponseStatus::success);
    EXPECT_DOUBLE_EQ(terminalDocument().cashInTill, 61.5);

    // Another staff member's PIN does not unlock this one's session; the right one does.
    EXPECT_EQ(runTask(putUnlockTerminal(QStringLiteral("2222"), sandbox::kTerminalId)).message,
              QStringLiteral("Incorrect PIN"));
    EXPECT_EQ(runTask(putUnlockTerminal(QStringLiteral("1111"), sandbox::kTerminalId)).status,
              ApiResponseStatus::success);

    // Logging out ends the token and clears the document's staff member.
    ASSERT_EQ(runTask(putLogoutTerminal(sandbox::kTerminalId, QStringLiteral("st-alex"))).status,
              ApiResponseStatus::success);
    EXPECT_TRUE(terminalDocument().inUseBy.isEmpty());
    EXPECT_EQ(runTask(getTerminalByID(sandbox::kTerminalId)).status, ApiResponseStatus::failure);
}

TEST_F(SandboxMainRoadAuthEmulator, CheckoutNumbersTheInvoiceLowersTheStockAndSellsTheSerial)
{
    setUpAndLogIn(QStringLiteral("st-blair"), QStringLiteral("2222"));
    ASSERT_FALSE(HasFailure());
    const double cashBefore = terminalDocument().cashInTill;

    // By the batch's stock code, and by a unit's serial number.
    const ProductScanModel cable = scan(QStringLiteral("SKU1009"));
    ASSERT_TRUE(cable.productBatch && cable.product);
    EXPECT_EQ(cable.resultType, ProductScanResultType::SKU);
    EXPECT_EQ(cable.product->name, QStringLiteral("USB-C Cable 1m"));
    EXPECT_FALSE(cable.serialNumberSelected.has_value());
    const double cablesBefore = cable.productBatch->remainingStock;

    const QString imei = QStringLiteral("356938035643817");
    const ProductScanModel phone = scan(imei);
    ASSERT_TRUE(phone.productBatch && phone.product);
    EXPECT_EQ(phone.serialNumberSelected, imei);
    EXPECT_EQ(phone.serialNumberIndex, 1);
    EXPECT_TRUE(phone.productBatch->isSerialNumberSellable(imei));
    // The unit's own stock code finds the same unit.
    const ProductScanModel unit = scan(phone.productBatch->unitSkuCode(QStringLiteral("SKU"), 1));
    EXPECT_EQ(unit.serialNumberSelected, imei);
    EXPECT_EQ(runTask(getScannedProduct(QStringLiteral("NO-SUCH-CODE"), sandbox::kStoreId)).message,
              QStringLiteral("No product found for NO-SUCH-CODE"));

    CartModel cart = salesCart(QStringLiteral("st-blair"));
    CartItemModel cables = line(cable, 2);
    CartItemModel handset = line(phone, 1, {imei});
    cart.items.insert(cables.id, cables);
    cart.items.insert(handset.id, handset);
    const double total = 2 * cable.productBatch->price + phone.productBatch->price;

    // Short of the total: refused, and nothing changes.
    cart.paymentMethods.insert(QStringLiteral("Cash"), Number(total - 1));
    const ApiResponse shortPaid = runTask(postSales(cart));
    EXPECT_EQ(shortPaid.status, ApiResponseStatus::failure);
    EXPECT_EQ(shortPaid.message, QStringLiteral("The sale is not paid in full"));
    EXPECT_TRUE(scan(imei).productBatch->isSerialNumberSellable(imei));

    // The sale is numbered after the seed's invoices, the refusal skipping none.
    int seedsLast = 1000;
    for (const Json &invoice : server->store().all(QStringLiteral("Invoice")))
        seedsLast = std::max(seedsLast, invoice.value("number", 0));
    cart.paymentMethods.clear();
    cart.paymentMethods.insert(QStringLiteral("Cash"), Number(100.0));
    cart.paymentMethods.insert(QStringLiteral("Card"), Number(total - 100));
    const ApiResponse sold = runTask(postSales(cart));
    ASSERT_EQ(sold.status, ApiResponseStatus::success) << sold.message.toStdString();
    const SalesModelAPI bundle = SalesModelAPI::fromJson(sold.data.get());
    EXPECT_EQ(bundle.invoice.number, seedsLast + 1);
    EXPECT_EQ(bundle.invoice.type, QStringLiteral("Sales"));
    EXPECT_DOUBLE_EQ(bundle.invoice.totalPrice, total);
    ASSERT_EQ(bundle.sales.size(), 2);
    EXPECT_EQ(bundle.sales[1].serialNumberSold, QStringList{imei});
    // The line's units not yet returned: the one sold, which a return then offers.
    EXPECT_EQ(bundle.sales[1].serialNumberRemaining, QStringList{imei});
    ASSERT_EQ(bundle.productBatches.size(), 2);
    EXPECT_FALSE(bundle.productBatches[1].isSerialNumberSellable(imei));
    EXPECT_DOUBLE_EQ(bundle.totalPaid, total);

    // The stock as the next scan sees it: two cables fewer, the handset sold.
    EXPECT_DOUBLE_EQ(scan(QStringLiteral("SKU1009")).productBatch->remainingStock, cablesBefore - 2);
    const ProductBatchModel afterPhone = *scan(imei).productBatch;
    EXPECT_FALSE(afterPhone.isSerialNumberSellable(imei));
    EXPECT_EQ(afterPhone.serialUnitState(imei), SerialUnitState::outOfStock);
    EXPECT_DOUBLE_EQ(afterPhone.remainingStock, phone.productBatch->remainingStock - 1);
    // The cash taken is in the till, in the document the session follows.
    EXPECT_DOUBLE_EQ(terminalDocument().cashInTill, cashBefore + 100);

    // The sold unit can't be sold again; the next sale takes the next number.
    const ApiResponse again = runTask(postSales(cart));
    EXPECT_EQ(again.status, ApiResponseStatus::failure);
    EXPECT_EQ(again.message, QStringLiteral("Serial number %1 is not available").arg(imei));
    CartModel second = salesCart(QStringLiteral("st-blair"));
    second.items.insert(cables.id, cables);
    second.paymentMethods.insert(QStringLiteral("Cash"), Number(2 * cable.productBatch->price));
    const ApiResponse next = runTask(postSales(second));
    ASSERT_EQ(next.status, ApiResponseStatus::success) << next.message.toStdString();
    EXPECT_EQ(SalesModelAPI::fromJson(next.data.get()).invoice.number, bundle.invoice.number + 1);
}

} // namespace
} // namespace pos::test
