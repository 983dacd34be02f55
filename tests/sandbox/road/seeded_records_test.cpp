// The first state read back as the screens read it: the seeded pledge in the customer's buybacks, the buyback
// reports and the customer's ledger, with the store's commission and its expiry; sold back, its saleback row in the
// reports carries the commission; and the stock-take in progress holds what its batches hold, so a count finishes
// at what was counted.

#include "bloc/cart_bloc.h"
#include "model/buyback_pledge.h"
#include "model/cart.h"
#include "model/invoice.h"
#include "model/invoice_line.h"
#include "model/ledger_model.h"
#include "model/product/product_model.h"
#include "model/product/product_scan_model.h"
#include "model/product_batch_model.h"
#include "model/reconciliation/reconciliation_item_model.h"
#include "model/reconciliation/reconciliation_model.h"
#include "model/sales_model_api.h"
#include "model/store.h"
#include "sandbox/road/road_fixture.h"
#include "sandbox_store.h"
#include "screen/buyback_purchase_reports/buyback_report_tables.h"
#include "util/api/checkout_api.h"
#include "util/api/customer_api.h"
#include "util/api/invoice_api.h"
#include "util/api/product_api.h"
#include "util/api/stock_api.h"

#include <QDateTime>
#include <QMap>

#include "model/json.h"

namespace pos::test {
namespace {

using pos::Json;
using namespace pos::api;

const QString kSeedManager = QStringLiteral("st-alex");
const QString kSeedManagerPin = QStringLiteral("1111");
const QString kSeedPledger = QStringLiteral("cu-robin");
constexpr qint64 kSeedDayMs = 86400000;

class SandboxSeededRecordsAuthEmulator : public SandboxRoadTest
{
protected:
    void SetUp() override
    {
        SandboxRoadTest::SetUp();
        if (HasFatalFailure())
            return;
        setUpAndLogIn(kSeedManager, kSeedManagerPin);
        store = StoreModel::fromJson(*server->store().get(QStringLiteral("Store"), sandbox::kStoreId));
    }

    // The customer's active pledges, as their buyback list asks for them.
    QList<InvoiceModel> activePledges()
    {
        const ApiResponse reply = runTask(getActiveBuybackByCustomerId(kSeedPledger, store));
        EXPECT_EQ(reply.status, ApiResponseStatus::success) << reply.message.toStdString();
        QList<InvoiceModel> pledges;
        if (reply.isSuccess() && reply.data.get().is_array()) {
            for (const Json &entry : reply.data.get())
                pledges.append(InvoiceModel::fromJson(entry));
        }
        return pledges;
    }

    // A report of the buyback reports dashboard, its request and its rows as the table builds them, each row as
    // its cells by column heading.
    QList<QMap<QString, QString>> reportRows(BuybackReportKind kind, QList<SaleModel> *lines = nullptr)
    {
        BuybackReportFilters filters;
        filters.store = store;
        filters.from = QDateTime::currentDateTime().addDays(-60);
        filters.to = QDateTime::currentDateTime().addSecs(60);
        const ApiResponse reply = runTask(BuybackReportSource::request(kind, filters, 0));
        EXPECT_EQ(reply.status, ApiResponseStatus::success) << reply.message.toStdString();
        if (!reply.isSuccess())
            return {};
        const QList<SaleModel> read = BuybackReportSource::readLines(kind, reply.data);
        if (lines)
            *lines = read;
        const ScreenContext context;
        QList<GridRow> rows;
        if (kind == BuybackReportKind::saleback)
            rows = SaleBackTransactionLogsDataGridSource(filters, context, read).buildPaginatedDataGridRows(read);
        else
            rows = BuyBackTransactionLogsDataGridSource(kind, filters, context, read).buildPaginatedDataGridRows(read);
        // Without a session the sources draw no "Action" column.
        const QList<GridColumn> columns = BuybackReportSource::columnsFor(kind, false);
        QList<QMap<QString, QString>> shown;
        for (const GridRow &row : rows) {
            QMap<QString, QString> cells;
            for (qsizetype i = 0; i < columns.size() && i < row.cells.size(); ++i)
                cells.insert(columns[i].title, row.cells[i]);
            shown.append(cells);
        }
        return shown;
    }

    // An amount as the reports write it.
    QString money(double amount) const { return CartBloc::getPriceWithCurrencySymbolAndFloatDigit(amount, store); }

    // How the product's stock summary differs from what its batches in the store hold (empty when it does not):
    // the total, the total per condition and the batches holding stock.
    QString summaryAgainstBatches(const QString &productId) const
    {
        const std::optional<Json> stored = server->store().get(QStringLiteral("Product"), productId);
        if (!stored)
            return QStringLiteral("no product ") + productId;
        const ProductModel product = ProductModel::fromJson(*stored);
        double total = 0;
        QMap<QString, double> byCondition;
        QStringList holding;
        for (const Json &json : server->store().withValue(QStringLiteral("ProductBatch"), "product", productId)) {
            const ProductBatchModel batch = ProductBatchModel::fromJson(json);
            if (batch.store != product.store || batch.deleted)
                continue;
            total += batch.remainingStock;
            byCondition[batch.condition.value_or(QStringLiteral("new"))] += batch.remainingStock;
            if (batch.remainingStock > 0)
                holding.append(batch.id);
        }
        QStringList differences;
        if (product.remainingStock != total)
            differences.append(
                QStringLiteral("remainingStock %1, the batches %2").arg(product.remainingStock).arg(total));
        const Json &summary = product.remainingStockByCondition.get();
        for (auto it = byCondition.cbegin(); it != byCondition.cend(); ++it) {
            const double summed = summary.value(it.key().toStdString(), -1.0);
            if (summed != it.value())
                differences.append(QStringLiteral("%1: %2, the batches %3").arg(it.key()).arg(summed).arg(it.value()));
        }
        QStringList listed;
        for (const JsonValue &id : product.remainingBatches)
            listed.append(QString::fromStdString(id.get().is_string() ? id.get().get<std::string>() : id.get().dump()));
        listed.sort();
        holding.sort();
        if (listed != holding)
            differences.append(QStringLiteral("remainingBatches %1, holding %2")
                                   .arg(listed.join(QLatin1Char(',')), holding.join(QLatin1Char(','))));
        return differences.join(QStringLiteral("; "));
    }

    StoreModel store;
};

TEST_F(SandboxSeededRecordsAuthEmulator, TheSeededPledgeIsActiveWithTheStoresCommissionInTheBuybacksReportsAndLedger)
{
    ASSERT_GT(store.buyBackCommissionRate, 0);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();

    // The customer's buyback list: the pledge with its phone, the store's terms, and an expiry weeks ahead.
    const QList<InvoiceModel> pledges = activePledges();
    ASSERT_EQ(pledges.size(), 1);
    const InvoiceModel &pledge = pledges.first();
    EXPECT_EQ(pledge.type, QStringLiteral("BuyBackPurchase"));
    EXPECT_DOUBLE_EQ(pledge.buyBackCommissionRate.value_or(0), store.buyBackCommissionRate);
    EXPECT_DOUBLE_EQ(pledge.buyBackDuration.value_or(0), store.buyBackDuration);
    EXPECT_DOUBLE_EQ(pledge.extensionCommissionRate.value_or(0), store.extensionCommissionRate);
    EXPECT_LT(pledge.createdOn, now - kSeedDayMs) << "taken on an earlier day";
    ASSERT_EQ(pledge.purchases.size(), 1);
    const PurchaseModel &line = pledge.purchases.first();
    EXPECT_EQ(line.buyBackSerialNumberRemaining.size(), 1);
    EXPECT_DOUBLE_EQ(line.buyBackQuantityRemaining, 1);
    EXPECT_EQ(line.buyBackExpireOn.value_or(0), pledge.createdOn + qint64(store.buyBackDuration * kSeedDayMs));
    EXPECT_GT(line.buyBackExpireOn.value_or(0), now + qint64(kBuybackExpiringInDays) * kSeedDayMs)
        << "active, not running out";
    EXPECT_EQ(pledgeStatus(pledge, now), BuybackStatus::Active);
    ASSERT_TRUE(pledge.staffData && pledge.terminalData);
    EXPECT_EQ(pledge.terminalData->id, sandbox::kTerminalId);

    // Held for the customer in its batch, not for sale.
    const ApiResponse scanned = runTask(getScannedProduct(line.barcode.value_or(QString()), sandbox::kStoreId));
    ASSERT_EQ(scanned.status, ApiResponseStatus::success) << scanned.message.toStdString();
    const ProductBatchModel batch = *ProductScanModel::fromJson(scanned.data.get()).productBatch;
    EXPECT_EQ(batch.id, line.productBatch.value_or(QString()));
    EXPECT_DOUBLE_EQ(batch.remainingStock, 1);
    EXPECT_FALSE(batch.isSerialNumberSellable(line.buyBackSerialNumberRemaining.value(0)));

    // The buyback reports' active pledges: the row with its buyback price, fee and saleback price.
    QList<SaleModel> reported;
    const QList<QMap<QString, QString>> active = reportRows(BuybackReportKind::active, &reported);
    ASSERT_EQ(active.size(), 1);
    const double cost = line.costPrice;
    EXPECT_EQ(active[0].value(QStringLiteral("Invoice")), QString::number(pledge.number));
    EXPECT_EQ(active[0].value(QStringLiteral("Buyback")), money(cost));
    EXPECT_EQ(active[0].value(QStringLiteral("Fee")), money(cost * store.buyBackCommissionRate / 100));
    EXPECT_EQ(active[0].value(QStringLiteral("Saleback")), money(cost * (1 + store.buyBackCommissionRate / 100)));
    EXPECT_TRUE(active[0].value(QStringLiteral("Expires")).endsWith(QStringLiteral("days from now")))
        << active[0].value(QStringLiteral("Expires")).toStdString();
    EXPECT_EQ(active[0].value(QStringLiteral("Status")), QStringLiteral("ACTIVE"));
    EXPECT_TRUE(reportRows(BuybackReportKind::expiring).isEmpty());
    EXPECT_TRUE(reportRows(BuybackReportKind::expired).isEmpty());

    // The customer's ledger: the pledge paid out in full.
    const ApiResponse ledger = runTask(getCustomerLedger(kSeedPledger, 0, store));
    ASSERT_EQ(ledger.status, ApiResponseStatus::success) << ledger.message.toStdString();
    bool entered = false;
    for (const LedgerModel &entry : LedgersModel::fromJson(ledger.data.get()).ledgers) {
        if (entry.invoice == pledge.id) {
            entered = true;
            EXPECT_EQ(entry.type.value_or(QString()), QStringLiteral("BuyBackPurchase"));
            EXPECT_DOUBLE_EQ(entry.debit, cost);
            EXPECT_DOUBLE_EQ(entry.credit, cost);
        }
    }
    EXPECT_TRUE(entered) << ledger.data.get().dump();
}

TEST_F(SandboxSeededRecordsAuthEmulator, TheSeededPledgeSoldBackShowsItsCommissionInTheSalebackReportAndInvoice)
{
    const QList<InvoiceModel> pledges = activePledges();
    ASSERT_EQ(pledges.size(), 1);
    const ApiResponse detail = runTask(getInvoiceByNumber(pledges.first().number, sandbox::kStoreId));
    ASSERT_EQ(detail.status, ApiResponseStatus::success) << detail.message.toStdString();
    const SalesModelAPI pledge = SalesModelAPI::fromJson(detail.data.get());
    ASSERT_EQ(pledge.purchases.size(), 1);
    const PurchaseModel &line = pledge.purchases.first();
    const double rate = pledge.invoice.buyBackCommissionRate.value_or(0);
    ASSERT_GT(rate, 0);
    const double cost = line.costPrice;

    // Bought back at the till: the saleback cart holds the pledge and its unit, paid at cost and commission.
    CartModel back;
    back.store = sandbox::kStoreId;
    back.terminal = sandbox::kTerminalId;
    back.staff = kSeedManager;
    back.type = QStringLiteral("BuyBackSales");
    back.customer = kSeedPledger;
    back.invoice = pledge;
    back.createdOn = 1;
    CartItemModel item;
    item.id = line.id.value_or(QString());
    item.purchase = line;
    item.quantity = Number(1);
    item.sn = line.buyBackSerialNumberRemaining;
    back.items.insert(item.id, item);
    back.paymentMethods.insert(QStringLiteral("Cash"), Number(cost * (1 + rate / 100)));
    const QString productId = line.product.value_or(QString());
    const double heldBefore = server->store().get(QStringLiteral("Product"), productId)->value("remainingStock", 0.0);
    const ApiResponse soldBack = runTask(postBuyBackSaleV2(back));
    ASSERT_EQ(soldBack.status, ApiResponseStatus::success) << soldBack.message.toStdString();
    // The unit has left the store: the product's summary drops with its batch.
    EXPECT_EQ(summaryAgainstBatches(productId), QString());
    EXPECT_EQ(server->store().get(QStringLiteral("Product"), productId)->value("remainingStock", 0.0), heldBefore - 1);
    const SalesModelAPI saleback = SalesModelAPI::fromJson(soldBack.data.get());

    // The saleback report's row: bought for the cost, the commission as its fee.
    const QList<QMap<QString, QString>> rows = reportRows(BuybackReportKind::saleback);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("Invoice")), QString::number(saleback.invoice.number));
    EXPECT_EQ(rows[0].value(QStringLiteral("Buyback")), money(cost));
    EXPECT_EQ(rows[0].value(QStringLiteral("Fee")), money(cost * rate / 100));
    EXPECT_EQ(rows[0].value(QStringLiteral("Saleback")), money(cost * (1 + rate / 100)));
    EXPECT_EQ(rows[0].value(QStringLiteral("Status")), QStringLiteral("COLLECTED"));
    EXPECT_TRUE(activePledges().isEmpty());

    // The saleback's own invoice, as its detail view reads it, carries the pledge's terms.
    const ApiResponse stored = runTask(getInvoiceByNumber(saleback.invoice.number, sandbox::kStoreId));
    ASSERT_EQ(stored.status, ApiResponseStatus::success) << stored.message.toStdString();
    const InvoiceModel invoice = SalesModelAPI::fromJson(stored.data.get()).invoice;
    EXPECT_EQ(invoice.type, QStringLiteral("BuyBackSales"));
    EXPECT_EQ(invoice.buyBackCommissionRate, pledge.invoice.buyBackCommissionRate);
    EXPECT_EQ(invoice.buyBackDuration, pledge.invoice.buyBackDuration);
    EXPECT_EQ(invoice.extensionCommissionRate, pledge.invoice.extensionCommissionRate);
    EXPECT_EQ(invoice.extensionDuration, pledge.invoice.extensionDuration);
    EXPECT_DOUBLE_EQ(invoice.totalCostPrice, cost);
}

TEST_F(SandboxSeededRecordsAuthEmulator, TheStockTakeInProgressHoldsWhatItsBatchesHoldSoACountEndsAtTheCount)
{
    const ApiResponse listed =
        runTask(getReconciliations(QDateTime(QDate(2022, 1, 1), QTime(0, 0)), 0, QString(), QStringLiteral("notes"),
                                   store, QDateTime::currentDateTime(), QStringLiteral("IN PROGRESS")));
    ASSERT_EQ(listed.status, ApiResponseStatus::success) << listed.message.toStdString();
    const QList<ReconciliationModel> open = ReconciliationsModel::fromJson(listed.data.get()).reconciliations;
    ASSERT_EQ(open.size(), 1);
    const ReconciliationModel take = open.first();
    QList<ReconciliationItemModel> lines;
    for (int page = 0;; ++page) {
        const ApiResponse reply = runTask(getReconciliationItems(page, take));
        ASSERT_EQ(reply.status, ApiResponseStatus::success) << reply.message.toStdString();
        const ReconciliationItemsModel items = ReconciliationItemsModel::fromJson(reply.data.get());
        lines.append(items.reconciliationItems);
        if (items.page.value_or(page) == page)
            break;
    }
    const auto batchOf = [&](const QString &sku) {
        const ApiResponse reply = runTask(getScannedProduct(sku, sandbox::kStoreId));
        EXPECT_EQ(reply.status, ApiResponseStatus::success) << sku.toStdString() << ": " << reply.message.toStdString();
        return ProductScanModel::fromJson(reply.data.get()).productBatch.value_or(ProductBatchModel());
    };

    // Every line not yet settled lost holds what its batch has for sale (a unit: 1 while it is for sale).
    std::optional<ReconciliationItemModel> cable;
    for (const ReconciliationItemModel &line : lines) {
        if (line.status == QLatin1String("lost"))
            continue;
        const ProductBatchModel batch = batchOf(line.sku);
        const double held = line.enableSerialNumber
                                ? (batch.isSerialNumberSellable(line.serialNumber.value_or(QString())) ? 1.0 : 0.0)
                                : batch.getAvailableToSale().toDouble();
        EXPECT_EQ(double(line.quantityInStock), held) << line.sku.toStdString() << " " << line.name.toStdString();
        if (line.name.contains(QLatin1String("Cable")))
            cable = line;
    }

    // The cable box counted up to 50 and the stock-take finished: the batch holds the 50.
    ASSERT_TRUE(cable.has_value());
    ASSERT_LT(cable->quantityScanned, 50);
    const ApiResponse counted =
        runTask(scanSkuForReconciliation(take, cable->sku, double(50 - cable->quantityScanned)));
    ASSERT_EQ(counted.status, ApiResponseStatus::success) << counted.message.toStdString();
    const ApiResponse done =
        runTask(completeReconciliation(kSeedManager, QStringLiteral("Shelves counted"), take, kSeedManagerPin));
    ASSERT_EQ(done.status, ApiResponseStatus::success) << done.message.toStdString();
    EXPECT_EQ(batchOf(cable->sku).getAvailableToSale().toDouble(), 50.0);
}

// The products' stock summaries (kept by the backend, carried unchanged by the records) are what their batches hold
// after every move the seed made through the routes' own code: the transfer sent, the units a stock-take lost and
// the pledge taken in.
TEST_F(SandboxSeededRecordsAuthEmulator, EachProductsStockSummaryIsWhatItsBatchesHoldAfterTheSeedsMoves)
{
    bool transferred = false;
    bool lost = false;
    bool pledged = false;
    int products = 0;
    for (const Json &json : server->store().all(QStringLiteral("Product"))) {
        const ProductModel product = ProductModel::fromJson(json);
        if (product.store != sandbox::kStoreId)
            continue;
        ++products;
        EXPECT_EQ(summaryAgainstBatches(product.id), QString()) << product.name.toStdString();
        for (const Json &batch : server->store().withValue(QStringLiteral("ProductBatch"), "product", product.id)) {
            transferred = transferred || batch.value("transferringStock", 0.0) > 0;
            lost = lost || batch.value("lostStock", 0.0) > 0;
        }
    }
    for (const InvoiceModel &pledge : activePledges()) {
        for (const PurchaseModel &line : pledge.purchases) {
            pledged = true;
            EXPECT_EQ(summaryAgainstBatches(line.product.value_or(QString())), QString()) << line.name.toStdString();
        }
    }
    EXPECT_GT(products, 3);
    EXPECT_TRUE(transferred && lost && pledged) << "the seed no longer moves stock in all three ways";
}

} // namespace
} // namespace pos::test
