// The stock-takes' first records: last month's count, completed, with the one unit it found; this week's, in
// progress and partly scanned (a phone found, a cable box with one cable more than the records hold, and the units
// counted lost waiting to be found or written off); and the second store's, just opened.

#include "model/reconciliation/reconciliation_item_model.h"
#include "model/reconciliation/reconciliation_model.h"
#include "model/reconciliation/reconciliation_task_model.h"
#include "sandbox_seed.h"
#include "sandbox_seed_office.h"
#include "sandbox_stock_takes.h"
#include "sandbox_store.h"

#include <QDateTime>

#include "model/json.h"

namespace pos::sandbox {

namespace {

constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;

QList<ReconciliationItemModel> linesOf(SandboxStore &store, const QString &takeId)
{
    QList<ReconciliationItemModel> lines;
    for (const Json &json : store.all(QStringLiteral("ReconciliationItem"))) {
        if (json.value("reconciliation", std::string()) == takeId.toStdString())
            lines.append(ReconciliationItemModel::fromJson(json));
    }
    return lines;
}

// Last month's count: every line counted as the records held it, one cable found beyond them and moved to found.
void seedCompletedTake(SandboxStore &store, qint64 at, const QString &manager)
{
    const QString id = openStockTake(store, kStoreId, QStringLiteral("Monthly count"), manager, at);
    std::optional<ReconciliationItemModel> cable;
    for (const ReconciliationItemModel &line : linesOf(store, id)) {
        scanStockTake(store, id, line.sku, line.quantityInStock, manager, at + 60 * 60 * 1000);
        if (!line.enableSerialNumber && line.name.contains(QLatin1String("Cable")))
            cable = ReconciliationItemModel::fromJson(*store.get(QStringLiteral("ReconciliationItem"), line.id));
    }
    Json take = *store.get(QStringLiteral("Reconciliation"), id);
    const qint64 done = at + 3 * 60 * 60 * 1000;
    take["status"] = "COMPLETED";
    take["completionNote"] = "All shelves counted; one cable found in the stock room";
    take["completedBy"] = manager.toStdString();
    take["completedOn"] = done;
    take["updatedOn"] = done;
    store.put(QStringLiteral("Reconciliation"), id, take);
    if (!cable)
        return;
    ReconciliationTaskModel task;
    task.id = QStringLiteral("rt-%1").arg(store.next(QStringLiteral("reconciliationTask")));
    task.quantityInStock = Number(qint64(cable->quantityInStock));
    task.quantityScanned = Number(qint64(cable->quantityScanned));
    task.quantityBeforeAction = cable->quantityInStock - 1;
    task.quantityAffectedDuringAction = 1;
    task.quantityAfterAction = cable->quantityInStock;
    task.name = cable->name;
    task.image = cable->image;
    task.sku = cable->sku;
    task.action = QStringLiteral("moved to found");
    task.productStatusBeforeAction = QStringLiteral("not found");
    task.productStatusAfterAction = QStringLiteral("found");
    task.reconciliation = id;
    task.reconciliationId = take.value("reconciliationId", 0);
    task.reconciliationItem = cable->id;
    task.staff = manager;
    task.store = kStoreId;
    task.productBatch = QStringLiteral("pb-") + cable->sku.mid(3);
    task.createdOn = done - 30 * 60 * 1000;
    task.updatedOn = task.createdOn;
    task.createdBy = manager;
    task.updatedBy = manager;
    task.createdAt = QDateTime::fromMSecsSinceEpoch(task.createdOn, Qt::UTC).toString(Qt::ISODateWithMs);
    task.updatedAt = task.createdAt;
    store.put(QStringLiteral("ReconciliationTask"), task.id, task.toJson());
}

// This week's count, in progress.
void seedOpenTake(SandboxStore &store, qint64 at, const QString &manager)
{
    const QString id = openStockTake(store, kStoreId, QStringLiteral("Weekly count of the shop floor"), manager, at);
    bool phoneScanned = false;
    for (const ReconciliationItemModel &line : linesOf(store, id)) {
        if (line.enableSerialNumber && !phoneScanned) {
            scanStockTake(store, id, line.sku, 1, manager, at + 20 * 60 * 1000);
            phoneScanned = true;
        } else if (!line.enableSerialNumber && line.name.contains(QLatin1String("Cable"))) {
            // One more on the shelf than the records hold.
            scanStockTake(store, id, line.sku, line.quantityInStock + 1, manager, at + 30 * 60 * 1000);
        } else if (!line.enableSerialNumber && line.lostStock > 0) {
            scanStockTake(store, id, line.sku, line.quantityInStock, manager, at + 40 * 60 * 1000);
        }
    }
    adoptLostStock(store, id, manager, at + 50 * 60 * 1000);
}

} // namespace

void seedStockTakes(SandboxStore &store, qint64 nowMs)
{
    const QString manager = demoStaff().first().id;
    seedCompletedTake(store, nowMs - 20 * kDayMs, manager);
    seedOpenTake(store, nowMs - 2 * kDayMs, manager);
    openStockTake(store, kSecondStoreId, QStringLiteral("First count of the North Store"), kSecondStoreManager.id,
                  nowMs - kDayMs);
}

} // namespace pos::sandbox
