// The stock-take's road through the sandbox, called and read back as the stock-take screens do: the stock-take in
// progress is counted (a box of a batch short, a cable more than the records hold, a phone by its unit code), the
// cable is moved to found once a manager's PIN confirms it (a wrong PIN is refused and changes nothing), and the
// stock-take is finished; each batch then holds the stock counted, what was not found is lost stock, and the task
// report names the manager. The lost report, its corrections and undoing a scan keep the stock in step too.

#include "model/product/product_scan_model.h"
#include "model/product_batch_model.h"
#include "model/reconciliation/reconciliation_item_model.h"
#include "model/reconciliation/reconciliation_model.h"
#include "model/reconciliation/reconciliation_scan_history_model.h"
#include "model/reconciliation/reconciliation_task_model.h"
#include "model/store.h"
#include "sandbox/road/road_fixture.h"
#include "sandbox_store.h"
#include "util/api/product_api.h"
#include "util/api/stock_api.h"

#include <QDateTime>

#include "model/json.h"

#include <functional>

namespace pos::test {
namespace {

using pos::Json;
using namespace pos::api;

const QString kCashier = QStringLiteral("st-blair");
const QString kCashierPin = QStringLiteral("2222");
const QString kManager = QStringLiteral("st-alex");
const QString kManagerPin = QStringLiteral("1111");

class SandboxStockTakeAuthEmulator : public SandboxRoadTest
{
protected:
    void SetUp() override
    {
        SandboxRoadTest::SetUp();
        if (HasFatalFailure())
            return;
        setUpAndLogIn(kCashier, kCashierPin);
        store = StoreModel::fromJson(*server->store().get(QStringLiteral("Store"), sandbox::kStoreId));
    }

    // The store's stock-takes in the status, as the list screen asks for them.
    QList<ReconciliationModel> takes(const QString &status)
    {
        const ApiResponse reply =
            runTask(getReconciliations(QDateTime(QDate(2022, 1, 1), QTime(0, 0)), 0, QString(), QStringLiteral("notes"),
                                       store, QDateTime::currentDateTime(), status));
        EXPECT_EQ(reply.status, ApiResponseStatus::success) << reply.message.toStdString();
        return ReconciliationsModel::fromJson(reply.data.get()).reconciliations;
    }

    ReconciliationModel takeInProgress()
    {
        const QList<ReconciliationModel> open = takes(QStringLiteral("IN PROGRESS"));
        EXPECT_EQ(open.size(), 1);
        return open.value(0);
    }

    QList<ReconciliationItemModel> lines(const ReconciliationModel &take)
    {
        QList<ReconciliationItemModel> all;
        for (int page = 0;; ++page) {
            const ApiResponse reply = runTask(getReconciliationItems(page, take));
            EXPECT_EQ(reply.status, ApiResponseStatus::success) << reply.message.toStdString();
            const ReconciliationItemsModel items = ReconciliationItemsModel::fromJson(reply.data.get());
            all.append(items.reconciliationItems);
            if (!reply.isSuccess() || items.page.value_or(page) == page)
                return all;
        }
    }

    ReconciliationItemModel line(const ReconciliationModel &take,
                                 const std::function<bool(const ReconciliationItemModel &)> &keep)
    {
        for (const ReconciliationItemModel &item : lines(take)) {
            if (keep(item))
                return item;
        }
        ADD_FAILURE() << "no such line";
        return {};
    }

    ReconciliationItemModel lineWithSku(const ReconciliationModel &take, const QString &sku)
    {
        return line(take, [&](const ReconciliationItemModel &item) { return item.sku == sku; });
    }

    // The batch as the till's scan reads it.
    ProductBatchModel batch(const QString &sku)
    {
        const ApiResponse reply = runTask(getScannedProduct(sku, sandbox::kStoreId));
        EXPECT_EQ(reply.status, ApiResponseStatus::success) << sku.toStdString() << ": " << reply.message.toStdString();
        const ProductScanModel scanned = ProductScanModel::fromJson(reply.data.get());
        return scanned.productBatch.value_or(ProductBatchModel());
    }

    // The store's batches with lost units, as the lost stock screen reads them.
    QList<ProductBatchModel> lostStock()
    {
        const ApiResponse reply = runTask(getProductBatchLostStock(0, QString(), QString(), sandbox::kStoreId));
        EXPECT_EQ(reply.status, ApiResponseStatus::success) << reply.message.toStdString();
        return ProductBatchModel::listFromPage(reply.data.get());
    }

    QList<ReconciliationTaskModel> tasks()
    {
        const ApiResponse reply = runTask(getReconciliationTasks(QDateTime(QDate(2022, 1, 1), QTime(0, 0)), 0,
                                                                 QString(), QStringLiteral("reconciliationId"), store,
                                                                 QDateTime::currentDateTime(), QStringLiteral("all")));
        EXPECT_EQ(reply.status, ApiResponseStatus::success) << reply.message.toStdString();
        return ReconciliationTasksModel::fromJson(reply.data.get()).reconciliationTasks;
    }

    void expectRefused(const ApiResponse &reply, const QString &message)
    {
        EXPECT_EQ(reply.status, ApiResponseStatus::failure);
        EXPECT_TRUE(reply.message.contains(message, Qt::CaseInsensitive))
            << "\"" << reply.message.toStdString() << "\" does not hold \"" << message.toStdString() << "\"";
    }

    StoreModel store;
};

TEST_F(SandboxStockTakeAuthEmulator, AStockTakeIsCountedCorrectedWithAStaffPinAndFinishedAndTheBatchesHoldTheCount)
{
    const ReconciliationModel take = takeInProgress();
    ASSERT_FALSE(take.id.isEmpty());

    // A batch of several boxes, counted one short: typed as a scanner may send it, in lower case with spaces.
    const ReconciliationItemModel boxes = line(take, [](const ReconciliationItemModel &item) {
        return !item.enableSerialNumber && item.status == QLatin1String("not scanned") && item.quantityInStock >= 2;
    });
    ASSERT_FALSE(boxes.id.isEmpty());
    const int held = boxes.quantityInStock;
    const double stockBefore = batch(boxes.sku).remainingStock;
    const ApiResponse counted = runTask(scanSkuForReconciliation(
        take, QStringLiteral(" ") + boxes.sku.toLower() + QStringLiteral(" "), double(held - 1)));
    ASSERT_EQ(counted.status, ApiResponseStatus::success) << counted.message.toStdString();
    const ApiResponse counts = runTask(getReconciliationItemStatus(take.id, boxes.sku));
    ASSERT_EQ(counts.status, ApiResponseStatus::success) << counts.message.toStdString();
    EXPECT_EQ(counts.data.get().value("totalQuantityScanned", -1), held - 1);
    EXPECT_EQ(counts.data.get().value("totalQuantityAvailableInStore", -1), held);
    const ReconciliationItemModel boxesCounted = lineWithSku(take, boxes.sku);
    EXPECT_EQ(boxesCounted.quantityScanned, held - 1);
    ASSERT_TRUE(boxesCounted.shownCounts().has_value());
    EXPECT_EQ(boxesCounted.shownCounts()->found, held - 1);
    EXPECT_EQ(boxesCounted.shownCounts()->lost, 1);

    // A phone counted by its unit's code; counting it twice is refused and the unit stays counted once.
    const ReconciliationItemModel phone = line(take, [](const ReconciliationItemModel &item) {
        return item.enableSerialNumber && item.status == QLatin1String("not scanned");
    });
    ASSERT_FALSE(phone.id.isEmpty());
    EXPECT_FALSE(runTask(getReconciliationItemStatusInfo(take.id, phone.sku)).isSuccess());
    ASSERT_TRUE(runTask(scanSkuForReconciliation(take, phone.sku, 1.0)).isSuccess());
    EXPECT_TRUE(runTask(getReconciliationItemStatusInfo(take.id, phone.sku)).isSuccess());
    expectRefused(runTask(scanSkuForReconciliation(take, phone.sku, 1.0)), QStringLiteral("already scanned"));
    EXPECT_EQ(lineWithSku(take, phone.sku).quantityScanned, 1);
    EXPECT_EQ(lineWithSku(take, phone.sku).status, QStringLiteral("found"));

    // The cable counted beyond the records: moved to found only with the PIN of the staff member chosen.
    const ReconciliationItemModel cable =
        line(take, [](const ReconciliationItemModel &item) { return item.status == QLatin1String("not found"); });
    ASSERT_FALSE(cable.id.isEmpty());
    const int extra = cable.quantityScanned - cable.quantityInStock;
    ASSERT_GT(extra, 0);
    const double cablesBefore = batch(cable.sku).remainingStock;
    const int tasksBefore = int(tasks().size());
    expectRefused(runTask(moveReconciliationItemToFound(1, cable, kManager, QStringLiteral("9999"))),
                  QStringLiteral("Incorrect PIN"));
    expectRefused(runTask(moveReconciliationItemToFound(extra + 1, cable, kManager, kManagerPin)),
                  QStringLiteral("can be moved to found"));
    EXPECT_EQ(batch(cable.sku).remainingStock, cablesBefore);
    EXPECT_EQ(lineWithSku(take, cable.sku), cable);
    EXPECT_EQ(tasks().size(), tasksBefore);
    const ApiResponse moved = runTask(moveReconciliationItemToFound(extra, cable, kManager, kManagerPin));
    ASSERT_EQ(moved.status, ApiResponseStatus::success) << moved.message.toStdString();
    const ReconciliationItemModel movedLine = ReconciliationItemModel::fromJson(moved.data.get());
    EXPECT_EQ(movedLine.status, QStringLiteral("moved to found"));
    EXPECT_EQ(movedLine.quantityInStock, cable.quantityScanned);
    EXPECT_EQ(batch(cable.sku).remainingStock, cablesBefore + extra);

    // Finished with the manager's PIN (a wrong one changes nothing).
    expectRefused(runTask(completeReconciliation(kManager, QStringLiteral("Counted"), take, QStringLiteral("1112"))),
                  QStringLiteral("Incorrect PIN"));
    EXPECT_EQ(takeInProgress().id, take.id);
    EXPECT_EQ(batch(boxes.sku).remainingStock, stockBefore);
    const ApiResponse done =
        runTask(completeReconciliation(kManager, QStringLiteral("Shop floor counted"), take, kManagerPin));
    ASSERT_EQ(done.status, ApiResponseStatus::success) << done.message.toStdString();

    // The list shows it completed, with its note and time.
    EXPECT_TRUE(takes(QStringLiteral("IN PROGRESS")).isEmpty());
    bool listed = false;
    for (const ReconciliationModel &closed : takes(QStringLiteral("COMPLETED"))) {
        if (closed.id == take.id) {
            listed = true;
            EXPECT_EQ(closed.completionNote.value_or(QString()), QStringLiteral("Shop floor counted"));
            EXPECT_TRUE(closed.completedOn.has_value());
        }
    }
    EXPECT_TRUE(listed);

    // Each batch holds what was counted: the box not found is lost stock, the cable found is on sale.
    const ProductBatchModel boxesAfter = batch(boxes.sku);
    EXPECT_EQ(boxesAfter.remainingStock, stockBefore - 1);
    EXPECT_EQ(boxesAfter.getAvailableToSale().toDouble(), double(held - 1));
    EXPECT_EQ(batch(cable.sku).remainingStock, cablesBefore + extra);
    bool boxesLost = false;
    for (const ProductBatchModel &lost : lostStock())
        boxesLost = boxesLost || (lost.id == boxesAfter.id && lost.lostStock.value_or(0) >= 1);
    EXPECT_TRUE(boxesLost);
    EXPECT_EQ(lineWithSku(take, boxes.sku).status, QStringLiteral("lost"));

    // The phones not counted are lost by their serial numbers; the one counted is not.
    QStringList lostSerials;
    for (const ProductBatchModel &lost : lostStock())
        lostSerials += lost.serialNumberLost;
    EXPECT_FALSE(lostSerials.contains(phone.serialNumber.value_or(QString())));
    const ReconciliationItemModel otherPhone = line(take, [&](const ReconciliationItemModel &item) {
        return item.enableSerialNumber && item.id != phone.id && item.status == QLatin1String("lost");
    });
    EXPECT_TRUE(lostSerials.contains(otherPhone.serialNumber.value_or(QString())));

    // The report names the manager who moved the cable; a closed stock-take takes no more scans.
    const QList<ReconciliationTaskModel> report = tasks();
    ASSERT_EQ(report.size(), tasksBefore + 1);
    EXPECT_EQ(report.first().action, QStringLiteral("moved to found"));
    EXPECT_EQ(report.first().sku, cable.sku);
    EXPECT_EQ(report.first().quantityAffectedDuringAction, extra);
    EXPECT_EQ(report.first().staffData.name.toLower(), QStringLiteral("alex manager"));
    EXPECT_TRUE(report.first().staffData.password.isEmpty());
    expectRefused(runTask(scanSkuForReconciliation(take, boxes.sku, 1.0)), QStringLiteral("completed"));
}

TEST_F(SandboxStockTakeAuthEmulator, TheLostReportItsCorrectionsAndAnUndoneScanKeepTheStockInStep)
{
    const ReconciliationModel take = takeInProgress();
    const ReconciliationItemModel boxes = line(take, [](const ReconciliationItemModel &item) {
        return !item.enableSerialNumber && item.status == QLatin1String("not scanned") && item.quantityInStock >= 2;
    });
    ASSERT_FALSE(boxes.id.isEmpty());
    const int held = boxes.quantityInStock;
    const double stockBefore = batch(boxes.sku).remainingStock;

    // Two scans, the second undone: the count and the scan history follow.
    ASSERT_TRUE(runTask(scanSkuForReconciliation(take, boxes.sku, 1.0)).isSuccess());
    ASSERT_TRUE(runTask(scanSkuForReconciliation(take, boxes.sku, 1.0)).isSuccess());
    ASSERT_TRUE(runTask(undoScanSkuForReconciliation(boxes)).isSuccess());
    EXPECT_EQ(lineWithSku(take, boxes.sku).quantityScanned, 1);
    const ApiResponse history = runTask(getReconciliationScanHistory(0, boxes));
    ASSERT_TRUE(history.isSuccess()) << history.message.toStdString();
    EXPECT_EQ(ReconciliationScanHistoriesModel::fromJson(history.data.get()).reconciliationScanHistories.size(), 1);

    // The lost report: what was not counted leaves the stock for sale and is lost stock.
    ASSERT_TRUE(runTask(generateLostReconciliationReport(take)).isSuccess());
    ReconciliationItemModel lost = lineWithSku(take, boxes.sku);
    EXPECT_EQ(lost.status, QStringLiteral("lost"));
    EXPECT_EQ(lost.lost, held - 1);
    EXPECT_EQ(batch(boxes.sku).remainingStock, stockBefore - (held - 1));
    expectRefused(runTask(scanSkuForReconciliation(take, boxes.sku, 1.0)), QStringLiteral("counted lost"));
    expectRefused(runTask(undoScanSkuForReconciliation(lost)), QStringLiteral("counted lost"));

    // One box found after all (a wrong PIN first: refused, nothing moves), the rest written off.
    expectRefused(runTask(moveReconciliationItemFromLostToFound(1, lost, kManager, kCashierPin)),
                  QStringLiteral("Incorrect PIN"));
    EXPECT_EQ(batch(boxes.sku).remainingStock, stockBefore - (held - 1));
    ASSERT_TRUE(runTask(moveReconciliationItemFromLostToFound(1, lost, kManager, kManagerPin)).isSuccess());
    EXPECT_EQ(batch(boxes.sku).remainingStock, stockBefore - (held - 2));
    lost = lineWithSku(take, boxes.sku);
    EXPECT_EQ(lost.lost, held - 2);
    ASSERT_TRUE(runTask(markReconciliationItemPermanentlyLost(lost, kManager, kManagerPin)).isSuccess());
    const ReconciliationItemModel writtenOff = lineWithSku(take, boxes.sku);
    EXPECT_TRUE(writtenOff.markedAsLost);
    EXPECT_EQ(writtenOff.productStatus, QStringLiteral("lost"));
    expectRefused(runTask(markReconciliationItemPermanentlyLost(writtenOff, kManager, kManagerPin)),
                  QStringLiteral("not counted lost"));
    const ProductBatchModel after = batch(boxes.sku);
    EXPECT_EQ(after.remainingStock, stockBefore - (held - 2));
    EXPECT_EQ(after.lostStock.value_or(0), batch(boxes.sku).lostStock.value_or(0));
    for (const ProductBatchModel &listed : lostStock())
        EXPECT_NE(listed.id, after.id) << "a batch written off is still listed as lost";

    // Cancelled with a PIN, the stock-take keeps its reason and takes no more corrections.
    expectRefused(runTask(cancelReconciliation(QString(), kManager, take, kManagerPin)),
                  QStringLiteral("cancel reason"));
    ASSERT_TRUE(
        runTask(cancelReconciliation(QStringLiteral("Recount next week"), kManager, take, kManagerPin)).isSuccess());
    const QList<ReconciliationModel> cancelled = takes(QStringLiteral("CANCELLED"));
    ASSERT_EQ(cancelled.size(), 1);
    EXPECT_EQ(cancelled.first().cancelReason.value_or(QString()), QStringLiteral("Recount next week"));
    expectRefused(runTask(completeReconciliation(kManager, QStringLiteral("Late"), take, kManagerPin)),
                  QStringLiteral("cancelled"));
}

} // namespace
} // namespace pos::test
