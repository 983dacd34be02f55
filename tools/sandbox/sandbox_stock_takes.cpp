// The stock-takes: their lists, lines, scans and tasks; scanning and undoing a scan; the corrections a staff member
// confirms with their PIN (moving units to found, from lost to found, writing them off); the lost report; cancelling,
// repairing and completing; and the report download.
//
// How a line reads its counts: `quantityInStock` is what the records hold for it (the batch's units for sale, or 1
// for a serialised unit in stock) and follows the stock-take's own corrections; `quantityScanned` is what was
// counted. Fewer counted than held is "not scanned" until the lost report or the completion counts the rest lost;
// more counted than held is "not found" (units on the shelf the records do not hold) until moved to found.

#include "sandbox_stock_takes.h"

#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "model/reconciliation/reconciliation_item_model.h"
#include "model/reconciliation/reconciliation_model.h"
#include "model/reconciliation/reconciliation_scan_history_model.h"
#include "model/reconciliation/reconciliation_task_model.h"
#include "sandbox_invoicing.h"
#include "sandbox_routes.h"
#include "sandbox_seed.h"
#include "sandbox_server.h"
#include "sandbox_store.h"
#include "sandbox_store_lookups.h"

#include <QDateTime>

#include "model/json.h"

#include <algorithm>
#include <cmath>

namespace pos::sandbox {

namespace {

// The names the records are stored under. They are the first argument of the store's get, put and
// all, so other code reading these records has to use the same strings.
const QString kTakes = QStringLiteral("Reconciliation");
const QString kLines = QStringLiteral("ReconciliationItem");
const QString kScans = QStringLiteral("ReconciliationScanHistory");
const QString kTasks = QStringLiteral("ReconciliationTask");
const QString kBatches = QStringLiteral("ProductBatch");
const QString kProducts = QStringLiteral("Product");

// The states of a stock-take. requireInProgress lets through the first alone, so completing and
// cancelling both close the take to scans and corrections. listTakes compares its type filter with
// these exact strings.
const QString kInProgress = QStringLiteral("IN PROGRESS");
const QString kCompleted = QStringLiteral("COMPLETED");
const QString kCancelled = QStringLiteral("CANCELLED");

// The states of a line. "not scanned", "found" and "not found" follow from the counts through
// statusFromCounts; "lost" and "moved to found" are set when units are counted lost or corrected.
const QString kNotScanned = QStringLiteral("not scanned");
const QString kFound = QStringLiteral("found");
const QString kNotFound = QStringLiteral("not found");
const QString kLost = QStringLiteral("lost");
const QString kMovedToFound = QStringLiteral("moved to found");
// Used as the action of a task, not as the status of a line: a line written off keeps the status
// "lost" and has markedAsLost set.
const QString kMarkAsLost = QStringLiteral("mark as lost");

// Formats epoch milliseconds as UTC text, so 0 gives 1970-01-01T00:00:00.000Z. It fills the
// createdAt and updatedAt texts that stand beside the millisecond fields.
QString isoTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// A stock-take as its reader takes it: the writer's keys with the "_id", the number and the closing keys, which the
// writer leaves out.
Json takeJson(const ReconciliationModel &take, const Json &stored)
{
    Json json = take.toJson();
    json["_id"] = text(take.id);
    json["reconciliationId"] = take.reconciliationId;
    if (take.cancelReason)
        json["cancelReason"] = text(*take.cancelReason);
    if (take.completionNote)
        json["completionNote"] = text(*take.completionNote);
    if (take.completedOn)
        json["completedOn"] = *take.completedOn;
    // These keys come from the stored record, not from the model, so saving a changed take again
    // does not drop who closed it. The contains check is needed because reading a missing key of a
    // const Json is undefined.
    for (const char *key : {"cancelledBy", "cancelledOn", "completedBy"}) {
        if (stored.is_object() && stored.contains(key))
            json[key] = stored[key];
    }
    return json;
}

// Looks the take up by id alone, with no caller to check. The request handlers that get here have
// first passed the take or its line through ofCallersStore.
ReconciliationModel requiredTake(SandboxStore &store, const QString &id)
{
    return ReconciliationModel::fromJson(Records{store}.required(kTakes, id, QStringLiteral("stock take")));
}

// The last argument completes the message: take 7, once completed, with "scanned" gives "Stock
// take 7 is completed: it can no longer be scanned". Callers carry on as if the status were
// checked, so they rely on refuse not returning.
void requireInProgress(const ReconciliationModel &take, const QString &doing)
{
    if (take.status != kInProgress)
        refuse(422, QStringLiteral("Stock take %1 is %2: it can no longer be %3")
                        .arg(take.reconciliationId)
                        .arg(take.status.toLower(), doing));
}

// Reads the stored record before overwriting it, so that takeJson can carry over the keys the
// model does not write. A take saved for the first time has no record yet and starts from an empty
// object.
void putTake(SandboxStore &store, const ReconciliationModel &take)
{
    const std::optional<Json> stored = store.get(kTakes, take.id);
    store.put(kTakes, take.id, takeJson(take, stored.value_or(Json::object())));
}

// As above, with further keys merged in last, so they win over those carried from the stored
// record. Cancelling and completing pass the staff member who closed the take this way.
void putTake(SandboxStore &store, const ReconciliationModel &take, const Json &closing)
{
    Json json = takeJson(take, store.get(kTakes, take.id).value_or(Json::object()));
    for (auto it = closing.begin(); it != closing.end(); ++it)
        json[it.key()] = it.value();
    store.put(kTakes, take.id, json);
}

// Writes the whole line under its id. The functions here work on copies of lines, so a change is
// lost unless it ends in this call.
void putLine(SandboxStore &store, const ReconciliationItemModel &line)
{
    store.put(kLines, line.id, line.toJson());
}

// Returns copies of the take's lines. The take's id and the deleted flag are checked here as well,
// whatever the lookup hands back, so lines removed by undoing a scan do not reappear.
QList<ReconciliationItemModel> linesOf(SandboxStore &store, const QString &takeId)
{
    QList<ReconciliationItemModel> lines;
    for (const Json &json : StoreLookups(store).linesOfTake(takeId)) {
        if (qtext(json.value("reconciliation", Json())) == takeId && !isTrue(json, "deleted"))
            lines.append(ReconciliationItemModel::fromJson(json));
    }
    // In the order the lines were made ("ri-" and a counter).
    std::stable_sort(lines.begin(), lines.end(), [](const auto &a, const auto &b) {
        // Lines made when the take is opened share one createdOn, so the counter in the id settles
        // their order. It is compared as a number, which puts ri-9 before ri-10; as text it would
        // be the other way round.
        return std::pair(a.createdOn, a.id.mid(3).toLongLong()) < std::pair(b.createdOn, b.id.mid(3).toLongLong());
    });
    return lines;
}

// What a code names: the batch and, for a serialised unit, the unit.
struct Code
{
    ProductBatchModel batch;
    // Empty when the batch names no product or its record is not in the store. serialised() is
    // then false and the batch is counted as a whole.
    std::optional<ProductModel> product;
    // A position in batch.serialNumberIndexes, not the serial itself. Empty means the code names
    // the whole batch.
    std::optional<qsizetype> unit;
    QString sku; // upper-cased, without spaces around it
    // Gives an empty string for a whole batch, and also for a position outside the list, because
    // value() does not fail there.
    QString serial() const { return unit ? batch.serialNumberIndexes.value(*unit) : QString(); }
    bool serialised() const { return product && product->enableSerialNumber; }
};

// Upper-cased to match the upper-cased code in codeFor. Despite the name it stands at the front of
// a SKU. It is empty when the store has no record or no such value, and codeFor then accepts no
// code for that store.
QString barcodeSuffixOf(SandboxStore &store, const QString &storeId)
{
    const std::optional<Json> record = store.get(QStringLiteral("Store"), storeId);
    return record ? qtext(record->value("barcodeSuffix", Json())).toUpper() : QString();
}

// Resolves a typed code to stock of this store, or refuses. With the suffix AB, " ab12sn3" becomes
// AB12SN3, then 12SN3: the part after SN is position 3 and the part before it is batch number 12.
// The batch must then list at least four serials, because positions start at 0.
Code codeFor(SandboxStore &store, const QString &storeId, const QString &typed)
{
    Code code;
    code.sku = typed.trimmed().toUpper();
    const QString suffix = barcodeSuffixOf(store, storeId);
    // One answer for every code that leads to no stock. The code after each call uses the values
    // just checked, so it depends on refuse not returning.
    const auto unknown = [&] { refuse(404, QStringLiteral("No stock of this store has the SKU %1").arg(code.sku)); };
    if (code.sku.isEmpty())
        refuse(422, QStringLiteral("Please provide an sku to scan !"));
    // The empty suffix needs its own test, since every string starts with an empty one and any
    // number would otherwise pass.
    if (suffix.isEmpty() || !code.sku.startsWith(suffix))
        unknown();
    QString number = code.sku.mid(suffix.size());
    std::optional<qsizetype> unit;
    if (const qsizetype marker = number.indexOf(QLatin1String("SN")); marker >= 0) {
        bool ok = false;
        const int index = number.mid(marker + 2).toInt(&ok);
        // Comparing with the number written back accepts a single spelling: SN3 passes while SN03
        // and SN+3 are refused. Lines are found by their SKU text, so a second spelling of one
        // unit would get a line of its own.
        if (!ok || index < 0 || number.mid(marker + 2) != QString::number(index))
            unknown();
        unit = index;
        number = number.left(marker);
    }
    bool ok = false;
    const qint64 batchId = number.toLongLong(&ok);
    // The batch number is held to one spelling in the same way: 12 passes, 012 and 0 do not.
    if (!ok || batchId <= 0 || number != QString::number(batchId))
        unknown();
    bool found = false;
    for (const Json &json : StoreLookups(store).batchesNumbered(batchId)) {
        // The number alone does not decide: the batch must belong to this store and not be
        // deleted. The first that fits is taken.
        if (json.value("batchId", Json()) == Json(batchId) && qtext(json.value("store", Json())) == storeId &&
            !isTrue(json, "deleted")) {
            code.batch = ProductBatchModel::fromJson(json);
            found = true;
            break;
        }
    }
    if (!found)
        unknown();
    if (const std::optional<Json> product = store.get(kProducts, code.batch.product.value_or(QString())))
        code.product = ProductModel::fromJson(*product);
    // A unit code is valid just for a serialised product and a position inside the batch's list.
    // Without the size check serial() would return an empty string and the unit would pass for one
    // without a serial.
    if (unit && (!code.serialised() || *unit >= code.batch.serialNumberIndexes.size()))
        unknown();
    // A serialised batch has no line of its own, because openStockTake makes one for each unit.
    // Its batch code is therefore refused rather than counted.
    if (!unit && code.serialised())
        refuse(422, QStringLiteral("%1 is a batch of serialised units: scan each unit by its own SKU").arg(code.sku));
    code.unit = unit;
    return code;
}

// What the records hold for the code now.
int heldInStock(const Code &code)
{
    // A unit counts as held while its serial is in the available list, so one that has left that
    // list, by being lost for example, gives 0.
    if (code.unit)
        return code.batch.serialNumberAvailable.contains(code.serial()) ? 1 : 0;
    // The small addition keeps a decimal that lands just under a whole number from losing a unit:
    // 2.9999999999 gives 3, while 2.5 still gives 2. A negative stock counts as 0.
    return std::max(0, int(std::floor(code.batch.getAvailableToSale().toDouble() + 1e-9)));
}

// Builds a line with the stock held at this moment and nothing scanned, and uses up one id. It
// does not store the line: the caller does that with putLine, after making its own changes.
ReconciliationItemModel newLine(SandboxStore &store, const ReconciliationModel &take, const Code &code,
                                const QString &by, qint64 now)
{
    ReconciliationItemModel line;
    line.id = QStringLiteral("ri-%1").arg(store.next(QStringLiteral("reconciliationItem")));
    // The batch's own name comes first. The product's name is used when the batch has none and the
    // product is known.
    line.name = code.batch.name.isEmpty() && code.product ? code.product->name : code.batch.name;
    line.image = code.product ? code.product->image : QString();
    line.quantityInStock = heldInStock(code);
    // What the batch already had lost when the line was made, 0 or 1 for a unit. It is separate
    // from line.lost, which holds the units counted lost on this stock-take.
    line.lostStock = code.unit ? (code.batch.serialNumberLost.contains(code.serial()) ? 1 : 0)
                               : int(std::lround(code.batch.lostStock.value_or(0)));
    line.status = kNotScanned;
    // Left empty when the records hold nothing, as happens when a scan brings in units the records
    // do not have.
    line.productStatus = line.quantityInStock > 0 ? QStringLiteral("instock") : QString();
    line.enableSerialNumber = code.serialised();
    line.sku = code.sku;
    if (code.unit)
        line.serialNumber = code.serial();
    line.reconciliation = take.id;
    line.store = take.store;
    line.createdOn = now;
    line.updatedOn = now;
    line.createdBy = by;
    line.updatedBy = by;
    line.createdAt = isoTime(now);
    line.updatedAt = line.createdAt;
    return line;
}

// The line's status from its counts, once nothing has settled it.
QString statusFromCounts(const ReconciliationItemModel &line)
{
    // With 5 held, a count of 7 gives "not found", 5 gives "found" and 3 gives "not scanned". It
    // does not look at whether the line was counted lost, so callers rule that out first.
    if (line.quantityScanned > line.quantityInStock)
        return kNotFound;
    // The test for a positive count keeps a line with 0 held and 0 counted out of "found". A line
    // already moved to found keeps that status while its counts agree, so repairing the take does
    // not erase the correction.
    if (line.quantityScanned == line.quantityInStock && line.quantityScanned > 0)
        return line.status == kMovedToFound ? kMovedToFound : kFound;
    // A partly counted line ends here too, not just one without any scan.
    return kNotScanned;
}

// Covers both stages of loss. A line with the status "lost" can still go back through lostToFound;
// once markedAsLost is set it cannot. In either case its status must not be worked out from the
// counts again.
bool isSettledLost(const ReconciliationItemModel &line)
{
    return line.markedAsLost || line.status == kLost;
}

// Finds the take's line for a SKU, the earliest made if there are several. Deleted lines are not
// seen, so scanning a code again after its line was removed by an undo makes a new line.
std::optional<ReconciliationItemModel> lineWithSku(SandboxStore &store, const QString &takeId, const QString &sku)
{
    for (const ReconciliationItemModel &line : linesOf(store, takeId)) {
        if (line.sku.compare(sku, Qt::CaseInsensitive) == 0)
            return line;
    }
    return std::nullopt;
}

// Resolves the line's SKU again, so the batch is read as it stands now. It refuses like any scan
// if the code no longer leads to stock of the store, and so has to run before anything is changed.
ProductBatchModel batchOfLine(SandboxStore &store, const ReconciliationItemModel &line)
{
    return codeFor(store, line.store, line.sku).batch;
}

// Units found on the shelf enter the stock for sale (a serial once lost leaves the lost lists).
void putIntoStock(SandboxStore &store, const QString &batchId, int quantity, const QString &serial, qint64 now)
{
    // The record is read afresh and must exist. Callers pass the id of a batch they have just
    // resolved from a line.
    ProductBatchModel batch = ProductBatchModel::fromJson(*store.get(kBatches, batchId));
    // A serial already for sale is left alone, so the same unit cannot raise the stock twice.
    if (!serial.isEmpty() && batch.serialNumberAvailable.contains(serial))
        return;
    // A serial on the lost list was already counted lost, so its one unit leaves both lost counts
    // before it enters the stock below. Otherwise it would be counted as lost and for sale at
    // once. The counts stop at 0.
    if (!serial.isEmpty() && batch.serialNumberLost.contains(serial)) {
        batch.serialNumberLost.removeAll(serial);
        batch.serialNumberLostTotal.removeAll(serial);
        batch.lostStock = std::max(0.0, batch.lostStock.value_or(0) - 1);
        batch.lostTotal = std::max(0.0, batch.lostTotal.value_or(0) - 1);
    }
    // Remaining and available stock rise by the same amount. For a serial the quantity has to be 1
    // to stay in step with the lists, which gain one entry.
    batch.remainingStock += quantity;
    batch.availableStock = Number(batch.getAvailableToSale().toDouble() + quantity);
    if (!serial.isEmpty()) {
        // A serial can be among the remaining ones without being available, so this list is
        // checked first. The available list needs no check after the early return above.
        if (!batch.serialNumberRemaining.contains(serial))
            batch.serialNumberRemaining.append(serial);
        batch.serialNumberAvailable.append(serial);
    }
    batch.updatedOn = now;
    store.put(kBatches, batch.id, batch.toJson());
    retotalProduct(store, batch.product, now);
}

// Units counted lost come back from the lost counts into the stock for sale.
void takeFromLost(SandboxStore &store, const QString &batchId, int quantity, const QString &serial, qint64 now)
{
    // Differs from putIntoStock in that the whole quantity leaves the lost counts, with or without
    // a serial. With 5 lost and 2 found again, 3 stay lost and both the remaining and the
    // available stock rise by 2.
    ProductBatchModel batch = ProductBatchModel::fromJson(*store.get(kBatches, batchId));
    batch.lostStock = std::max(0.0, batch.lostStock.value_or(0) - quantity);
    batch.lostTotal = std::max(0.0, batch.lostTotal.value_or(0) - quantity);
    batch.remainingStock += quantity;
    batch.availableStock = Number(batch.getAvailableToSale().toDouble() + quantity);
    // The serial is added to both stock lists without a look at what they hold, so it must be one
    // that was taken out of them when it was counted lost.
    if (!serial.isEmpty()) {
        batch.serialNumberLost.removeAll(serial);
        batch.serialNumberLostTotal.removeAll(serial);
        batch.serialNumberRemaining.append(serial);
        batch.serialNumberAvailable.append(serial);
    }
    batch.updatedOn = now;
    store.put(kBatches, batch.id, batch.toJson());
    retotalProduct(store, batch.product, now);
}

// Lost units written off: they leave the lost stock waiting to be found, and stay in the batch's lost total.
void writeOff(SandboxStore &store, const QString &batchId, int quantity, const QString &serial, qint64 now)
{
    ProductBatchModel batch = ProductBatchModel::fromJson(*store.get(kBatches, batchId));
    // With 3 lost and 3 written off, lostStock becomes 0 while lostTotal stays 3. The stock for
    // sale does not move, so the product's totals are not worked out again.
    batch.lostStock = std::max(0.0, batch.lostStock.value_or(0) - quantity);
    if (!serial.isEmpty())
        batch.serialNumberLost.removeAll(serial);
    batch.updatedOn = now;
    store.put(kBatches, batch.id, batch.toJson());
}

// The units of the line not counted become lost stock, as far as the records still hold them for sale.
void countLineLost(SandboxStore &store, ReconciliationItemModel &line, const QString &by, qint64 now)
{
    // Settled lines are passed over, so running the lost report twice, or completing the take
    // after it, does not count the same units lost again. A line counted in full or beyond has
    // nothing missing.
    if (isSettledLost(line) || line.quantityScanned >= line.quantityInStock)
        return;
    const Code code = codeFor(store, line.store, line.sku);
    // The batch may have changed since the line was made. With 5 on the line and 2 counted, 3 are
    // missing, but if the records now hold 1 unit then 1 is counted lost.
    const int lost = std::min(line.quantityInStock - line.quantityScanned, heldInStock(code));
    if (lost <= 0)
        return;
    markLost(store, code.batch.id, lost, code.unit ? QStringList{code.serial()} : QStringList());
    line.logItem = true;
    // Freezes the outcome on the line: the units counted are the found ones, and none can be
    // beyond the records, because the early return let through short counts alone.
    line.found = line.quantityScanned;
    line.lost = lost;
    line.notFound = 0;
    // With 5 held, 2 counted and 3 lost, the line now holds 2, the same as its count. The line
    // goes on following the batch, which has just given up the same units.
    line.quantityInStock -= lost;
    line.status = kLost;
    line.updatedOn = now;
    line.updatedBy = by;
    line.updatedAt = isoTime(now);
    putLine(store, line);
}

// Who confirms a change: a staff member of the stock-take's store, with their PIN.
QString confirmingStaff(SandboxStore &store, const Json &body, const char *key, const QString &storeId)
{
    // The field naming the staff member differs by request (staffId, cancelledBy or completedBy),
    // while the PIN is read from staffPin each time. The id returned is what gets recorded as the
    // author of the change, rather than the signed-in caller.
    const QString staffId = requiredText(body, key);
    const QString pin = requiredText(body, "staffPin");
    if (staffId.isEmpty())
        refuse(422, QStringLiteral("Please select a staff !"));
    if (pin.isEmpty())
        refuse(422, QStringLiteral("Please provide staff password !"));
    const std::optional<Json> staff = store.get(QStringLiteral("Staff"), staffId);
    // An unknown, a deleted and another store's staff member get the same answer, and the PIN is
    // not compared for them.
    if (!staff || isTrue(*staff, "deleted") || qtext(staff->value("store", Json())) != storeId)
        refuse(403, QStringLiteral("The staff member is not staff of this store"));
    if (!secretMatches(pin, qtext(staff->value("password", Json()))))
        refuse(403, QStringLiteral("Incorrect PIN"));
    return staffId;
}

// Accepts a JSON integer alone: 2.0 and "2" are refused. The upper limit depends on the line, so
// each caller compares the result with the units it can move.
int quantityToMove(const Json &body)
{
    const auto it = body.find("quantityToMove");
    if (it == body.end() || !it->is_number_integer())
        refuse(422, QStringLiteral("\"quantityToMove\" must be a whole number"));
    const qint64 quantity = it->get<qint64>();
    if (quantity <= 0)
        refuse(422, QStringLiteral("Move at least one unit"));
    // Capped before narrowing, because a larger number would not fit an int and could turn into a
    // small or negative one. A capped number is still compared with the line's units by the
    // caller.
    return int(std::min<qint64>(quantity, 1000000000));
}

// The line named by the body, on a stock-take in progress of a store the caller may use.
std::pair<ReconciliationItemModel, ReconciliationModel> lineToCorrect(Call &call)
{
    // Access is settled by the line's own store before the take is read. Both come back as copies,
    // so the caller has to store the line after changing it.
    const QString lineId = requiredText(call.body(), "reconciliationItemId");
    ReconciliationItemModel line = ReconciliationItemModel::fromJson(
        Records{call.store}.ofCallersStore(call.caller, kLines, lineId, QStringLiteral("stock take line")));
    if (line.deleted)
        refuse(404, QStringLiteral("No stock take line %1").arg(lineId));
    ReconciliationModel take = requiredTake(call.store, line.reconciliation);
    requireInProgress(take, QStringLiteral("corrected"));
    return {line, take};
}

// Keeps the trace of one confirmed correction. Call it after the line is updated, since it copies
// the line's counts as they then stand. The three figures are passed in because their meaning
// varies: moveToFound gives the stock held (3, 2 moved, 5), lostToFound the units lost (4, 3
// moved, 1).
void recordTask(SandboxStore &store, const ReconciliationModel &take, const ReconciliationItemModel &line,
                const QString &batchId, const QString &action, int before, int affected, int after,
                const QString &statusBefore, const QString &statusAfter, const QString &staffId, qint64 now)
{
    ReconciliationTaskModel task;
    task.id = QStringLiteral("rt-%1").arg(store.next(QStringLiteral("reconciliationTask")));
    task.quantityInStock = Number(qint64(line.quantityInStock));
    task.quantityScanned = Number(qint64(line.quantityScanned));
    task.lostStock = Number(qint64(line.lost));
    task.quantityBeforeAction = before;
    task.quantityAffectedDuringAction = affected;
    task.quantityAfterAction = after;
    task.enableSerialNumber = line.enableSerialNumber;
    task.name = line.name;
    task.image = line.image;
    task.sku = line.sku;
    task.newSku = line.newSku;
    task.serialNumber = line.serialNumber;
    task.action = action;
    task.productStatusBeforeAction = statusBefore;
    task.productStatusAfterAction = statusAfter;
    task.reconciliation = take.id;
    task.reconciliationId = take.reconciliationId;
    task.reconciliationItem = line.id;
    task.staff = staffId;
    task.store = take.store;
    task.productBatch = batchId;
    task.createdOn = now;
    task.updatedOn = now;
    task.createdBy = staffId;
    task.updatedBy = staffId;
    task.createdAt = isoTime(now);
    task.updatedAt = task.createdAt;
    store.put(kTasks, task.id, task.toJson());
}

void touch(ReconciliationItemModel &line, const QString &by, qint64 now)
{
    line.updatedOn = now;
    line.updatedBy = by;
    line.updatedAt = isoTime(now);
}

// The name kept with scans, undone scans and the lost report: the staff id for staff, the uid for
// others. Changes confirmed with a PIN record the confirming staff member instead.
QString callerName(const Caller &caller)
{
    return caller.kind == Caller::Kind::staff ? caller.staff : caller.uid;
}

// Without the parameter there is no bound. Text that is not a number is refused rather than
// ignored, which would silently list everything.
std::optional<qint64> timeBound(const Call &call, const char *key)
{
    const QString value = call.query(key);
    if (value.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 ms = value.toLongLong(&ok);
    if (!ok)
        refuse(422, QStringLiteral("\"%1\" must be a time in milliseconds").arg(QLatin1String(key)));
    return ms;
}

// Both bounds are inclusive, and either may be left out.
bool withinTimes(const Call &call, qint64 createdOn)
{
    const std::optional<qint64> from = timeBound(call, "from");
    const std::optional<qint64> to = timeBound(call, "to");
    return (!from || createdOn >= *from) && (!to || createdOn <= *to);
}

// The words may stand in any order and inside longer words: "red cab" matches "Cable, red". A
// query without words matches everything.
bool hasEveryWord(const QString &haystack, const QString &query)
{
    for (const QString &word : query.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!haystack.contains(word, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// Records without a createdOn count as 0 and go last. Those made in the same millisecond keep the
// order in which they were read.
void newestFirst(QList<Json> &records)
{
    std::stable_sort(records.begin(), records.end(), [](const Json &a, const Json &b) {
        return a.value("createdOn", qint64(0)) > b.value("createdOn", qint64(0));
    });
}

// --- Reads ---

Reply listTakes(Call &call)
{
    const QString storeId = call.args[0];
    requireStore(call.store, call.caller, storeId);
    const QString type = call.query("type");
    const QString field = call.query("searchField");
    const QString query = call.query("query").trimmed();
    QList<Json> found;
    for (const Json &json : call.store.all(kTakes)) {
        if (qtext(json.value("store", Json())) != storeId || isTrue(json, "deleted"))
            continue;
        // An empty type and "all" both mean no filter. Otherwise the status must match exactly,
        // capitals included.
        if (!type.isEmpty() && type != QLatin1String("all") && qtext(json.value("status", Json())) != type)
            continue;
        if (!withinTimes(call, json.value("createdOn", qint64(0))))
            continue;
        if (!query.isEmpty()) {
            const QString number = QString::number(json.value("reconciliationId", 0));
            // A search by number needs the whole number, so 1 does not find stock-take 12. With
            // another field the words are looked for in the notes.
            if (field == QLatin1String("reconciliationId") ? number != query
                                                           : !hasEveryWord(qtext(json.value("notes", Json())), query))
                continue;
        }
        found.append(json);
    }
    newestFirst(found);
    // Sorting comes before cutting the page, otherwise each page would be ordered just within
    // itself.
    return Reply::result(pageOfRecords(found, pageOf(call.request.query), "reconciliations"));
}

Reply listTasks(Call &call)
{
    const QString storeId = call.args[0];
    requireStore(call.store, call.caller, storeId);
    const QString type = call.query("type");
    const QString field = call.query("searchField");
    const QString query = call.query("query").trimmed();
    QList<Json> found;
    for (const Json &json : call.store.all(kTasks)) {
        if (qtext(json.value("store", Json())) != storeId || isTrue(json, "deleted"))
            continue;
        if (!type.isEmpty() && type != QLatin1String("all") && qtext(json.value("action", Json())) != type)
            continue;
        if (!withinTimes(call, json.value("createdOn", qint64(0))))
            continue;
        if (!query.isEmpty()) {
            if (field == QLatin1String("product")) {
                // Name, SKU and serial are joined with spaces, so one query can mix words from all
                // three without a match running across two fields.
                const QString haystack = qtext(json.value("name", Json())) + QLatin1Char(' ') +
                                         qtext(json.value("sku", Json())) + QLatin1Char(' ') +
                                         qtext(json.value("serialNumber", Json()));
                if (!hasEveryWord(haystack, query))
                    continue;
            } else if (QString::number(json.value("reconciliationId", 0)) != query) {
                continue;
            }
        }
        // Works on a copy: the staff data is joined for the reply and does not enter the stored
        // task.
        Json task = json;
        // The staff member who confirmed it, as the API sends staff: never their PIN's digest.
        Json staff =
            call.store.get(QStringLiteral("Staff"), qtext(json.value("staff", Json()))).value_or(Json::object());
        // When no staff record is left, the task still gets an object, with the id it was stored
        // with and the name "Former staff", so a reader need not handle a missing one.
        if (staff.is_object() && !staff.empty())
            staff["password"] = "";
        else
            staff = Json{{"_id", json.value("staff", Json(""))}, {"name", "Former staff"}, {"role", "staff"}};
        task["staffData"] = staff;
        found.append(task);
    }
    newestFirst(found);
    return Reply::result(pageOfRecords(found, pageOf(call.request.query), "reconciliationTasks"));
}

Reply listLines(Call &call)
{
    const ReconciliationModel take = ReconciliationModel::fromJson(
        Records{call.store}.ofCallersStore(call.caller, kTakes, call.args[0], QStringLiteral("stock take")));
    QList<Json> lines;
    // Lines stay in the order they were made, unlike the other lists, which put the newest first.
    for (const ReconciliationItemModel &line : linesOf(call.store, take.id))
        lines.append(line.toJson());
    return Reply::result(pageOfRecords(lines, pageOf(call.request.query), "reconciliationItems"));
}

Reply listScans(Call &call)
{
    const ReconciliationItemModel line = ReconciliationItemModel::fromJson(
        Records{call.store}.ofCallersStore(call.caller, kLines, call.args[0], QStringLiteral("stock take line")));
    QList<Json> scans;
    for (const Json &json : call.store.all(kScans)) {
        // Scans that were undone are marked deleted and so drop out of the history.
        if (qtext(json.value("reconciliationItem", Json())) == line.id && !isTrue(json, "deleted"))
            scans.append(json);
    }
    newestFirst(scans);
    return Reply::result(pageOfRecords(scans, pageOf(call.request.query), "reconciliationScanHistories"));
}

Reply codeCounts(Call &call)
{
    const ReconciliationModel take = ReconciliationModel::fromJson(
        Records{call.store}.ofCallersStore(call.caller, kTakes, call.args[0], QStringLiteral("stock take")));
    const Code code = codeFor(call.store, take.store, call.args[1]);
    const std::optional<ReconciliationItemModel> line = lineWithSku(call.store, take.id, code.sku);
    Json counts = Json::object();
    counts["totalQuantityScanned"] = line ? line->quantityScanned : 0;
    // Takes the stock held now, not the figure kept on the line, so it can differ from the line
    // when the batch has changed since.
    counts["totalQuantityAvailableInStore"] = heldInStock(code);
    return Reply::result(counts);
}

Reply unitScanned(Call &call)
{
    const ReconciliationModel take = ReconciliationModel::fromJson(
        Records{call.store}.ofCallersStore(call.caller, kTakes, call.args[0], QStringLiteral("stock take")));
    const Code code = codeFor(call.store, take.store, call.args[1]);
    const std::optional<ReconciliationItemModel> line = lineWithSku(call.store, take.id, code.sku);
    // A line exists for held stock from the moment the take is opened, so finding one does not
    // prove a scan. The count has to be above 0.
    if (!line || line->quantityScanned <= 0)
        return Reply::failure(404, QStringLiteral("%1 is not scanned").arg(code.sku));
    return Reply::result(Json{{"sku", text(code.sku)}, {"quantityScanned", line->quantityScanned}});
}

// --- Writes ---

Reply scan(Call &call)
{
    const QString takeId = requiredText(call.body(), "reconciliation");
    const QString sku = requiredText(call.body(), "sku");
    const auto quantity = call.body().find("quantity");
    // Checks just the type. Which numbers are allowed depends on whether the code names a unit or
    // a batch, and scanStockTake decides that once it has resolved the code.
    if (quantity == call.body().end() || !quantity->is_number())
        refuse(422, QStringLiteral("\"quantity\" must be a number"));
    const ReconciliationModel take = ReconciliationModel::fromJson(
        Records{call.store}.ofCallersStore(call.caller, kTakes, takeId, QStringLiteral("stock take")));
    scanStockTake(call.store, take.id, sku, quantity->get<double>(), callerName(call.caller), nowMs());
    return Reply::result(nullptr);
}

// Takes back the line's latest scan.
Reply undoScan(Call &call)
{
    ReconciliationItemModel line = ReconciliationItemModel::fromJson(
        Records{call.store}.ofCallersStore(call.caller, kLines, call.args[0], QStringLiteral("stock take line")));
    const ReconciliationModel take = requiredTake(call.store, line.reconciliation);
    requireInProgress(take, QStringLiteral("changed"));
    // Counting lost has already lowered the line's held stock and the batch's, so taking scans
    // away afterwards would leave counts that no longer match.
    if (isSettledLost(line))
        refuse(422, QStringLiteral("%1 was counted lost: its scans can no longer be undone").arg(line.sku));
    std::optional<Json> latest;
    for (const Json &json : call.store.all(kScans)) {
        // With >= the later one read wins among scans of the same millisecond. Deleted scans are
        // skipped, so undoing repeatedly walks back one scan at a time.
        if (qtext(json.value("reconciliationItem", Json())) == line.id && !isTrue(json, "deleted") &&
            (!latest || json.value("createdOn", qint64(0)) >= latest->value("createdOn", qint64(0))))
            latest = json;
    }
    if (!latest)
        refuse(422, QStringLiteral("%1 has no scan to undo").arg(line.sku));
    ReconciliationScanHistoryModel undone = ReconciliationScanHistoryModel::fromJson(*latest);
    // The record is kept and marked, not removed. That mark stops the next undo from taking the
    // same scan back twice.
    undone.deleted = true;
    call.store.put(kScans, undone.id, undone.toJson());
    // Subtracts what that one scan added: a count of 5 whose last scan was 3 becomes 2. The status
    // is then worked out from the lowered count.
    line.quantityScanned = std::max(0, line.quantityScanned - undone.quantityScanned);
    line.status = statusFromCounts(line);
    touch(line, callerName(call.caller), nowMs());
    // A line only a scan brought in goes with its last scan.
    if (line.quantityScanned == 0 && line.quantityInStock == 0)
        line.deleted = true;
    putLine(call.store, line);
    return Reply::result(nullptr);
}

// Units counted beyond the records ("not found") are taken into the stock.
Reply moveToFound(Call &call)
{
    auto [line, take] = lineToCorrect(call);
    const QString staffId = confirmingStaff(call.store, call.body(), "staffId", take.store);
    const int quantity = quantityToMove(call.body());
    if (line.status != kNotFound || line.markedAsLost)
        refuse(422, QStringLiteral("%1 has no units to move to found").arg(line.sku));
    // With 5 held and 7 counted, 2 units are extra. Moving 1 makes the held stock 6 and the line
    // stays "not found"; moving the other makes it 7 and the line becomes "moved to found".
    const int extra = line.quantityScanned - line.quantityInStock;
    if (quantity > extra)
        refuse(422, QStringLiteral("Only %1 of %2 can be moved to found").arg(extra).arg(line.sku));
    const qint64 now = nowMs();
    const ProductBatchModel batch = batchOfLine(call.store, line);
    // The batch and the line must rise by the same quantity. Raising just the line would hide the
    // difference, and completing the take would then not add the units to the stock.
    putIntoStock(call.store, batch.id, quantity, line.serialNumber.value_or(QString()), now);
    const int before = line.quantityInStock;
    line.quantityInStock += quantity;
    line.status = line.quantityScanned == line.quantityInStock ? kMovedToFound : kNotFound;
    line.productStatus = QStringLiteral("instock");
    touch(line, staffId, now);
    putLine(call.store, line);
    // The statuses given describe the units moved, so the task says "not found" to "found" even
    // when the line itself still has extra units left.
    recordTask(call.store, take, line, batch.id, kMovedToFound, before, quantity, line.quantityInStock, kNotFound,
               kFound, staffId, now);
    return Reply::result(line.toJson());
}

// Units the lost report counted lost, found after all.
Reply lostToFound(Call &call)
{
    auto [line, take] = lineToCorrect(call);
    const QString staffId = confirmingStaff(call.store, call.body(), "staffId", take.store);
    const int quantity = quantityToMove(call.body());
    if (line.status != kLost || line.markedAsLost)
        refuse(422, QStringLiteral("%1 is not counted lost").arg(line.sku));
    // The limit is what this line counted lost, not what the batch has lost in all.
    if (quantity > line.lost)
        refuse(422, QStringLiteral("Only %1 of %2 is lost").arg(line.lost).arg(line.sku));
    const qint64 now = nowMs();
    const ProductBatchModel batch = batchOfLine(call.store, line);
    takeFromLost(call.store, batch.id, quantity, line.serialNumber.value_or(QString()), now);
    const int before = line.lost;
    line.lost -= quantity;
    line.found += quantity;
    // Count and held stock rise together, so the line stays in balance. After 2 counted and 3
    // lost, moving 1 gives 3 and 3 with 2 still lost.
    line.quantityScanned += quantity;
    line.quantityInStock += quantity;
    // The line stays "lost" until its last lost unit is moved, which allows the rest to be moved
    // or written off later.
    if (line.lost == 0)
        line.status = kMovedToFound;
    touch(line, staffId, now);
    putLine(call.store, line);
    recordTask(call.store, take, line, batch.id, kMovedToFound, before, quantity, line.lost, kLost, kFound, staffId,
               now);
    return Reply::result(nullptr);
}

// Lost units given up for good: written off, and the line takes no more corrections.
Reply markPermanentlyLost(Call &call)
{
    auto [line, take] = lineToCorrect(call);
    const QString staffId = confirmingStaff(call.store, call.body(), "staffId", take.store);
    if (line.status != kLost || line.markedAsLost || line.lost <= 0)
        refuse(422, QStringLiteral("%1 is not counted lost").arg(line.sku));
    const qint64 now = nowMs();
    const ProductBatchModel batch = batchOfLine(call.store, line);
    // Takes no quantity: whatever the line still has lost is written off at once. Units to be kept
    // have to go through lostToFound first.
    writeOff(call.store, batch.id, line.lost, line.serialNumber.value_or(QString()), now);
    const int lost = line.lost;
    // This flag is what closes the line to scans, undoing and both moves. line.lost and the status
    // stay as they were, so the lost units still show on it.
    line.markedAsLost = true;
    line.productStatus = kLost;
    touch(line, staffId, now);
    putLine(call.store, line);
    recordTask(call.store, take, line, batch.id, kMarkAsLost, lost, lost, 0, kLost, kLost, staffId, now);
    return Reply::result(nullptr);
}

// Changes records although it is routed as a GET: units not counted so far leave the stock for
// sale. Calling it again affects just the lines that are not yet counted lost.
Reply lostReport(Call &call)
{
    const ReconciliationModel take = ReconciliationModel::fromJson(
        Records{call.store}.ofCallersStore(call.caller, kTakes, call.args[0], QStringLiteral("stock take")));
    countStockTakeLost(call.store, take.id, callerName(call.caller), nowMs());
    return Reply::result(nullptr);
}

QString requiredNote(const Json &body, const char *key, const QString &missing)
{
    const QString note = requiredText(body, key);
    if (note.isEmpty())
        refuse(422, missing);
    return note;
}

Reply cancelTake(Call &call)
{
    ReconciliationModel take = ReconciliationModel::fromJson(
        Records{call.store}.ofCallersStore(call.caller, kTakes, call.args[0], QStringLiteral("stock take")));
    const QString reason = requiredNote(call.body(), "cancelReason", QStringLiteral("Please provide cancel reason !"));
    const QString staffId = confirmingStaff(call.store, call.body(), "cancelledBy", take.store);
    requireInProgress(take, QStringLiteral("cancelled"));
    const qint64 now = nowMs();
    take.status = kCancelled;
    take.cancelReason = reason;
    take.updatedOn = now;
    take.updatedAt = isoTime(now);
    // Closes the take alone. Its lines and batches are not touched, so corrections confirmed
    // before the cancellation stay in the stock.
    putTake(call.store, take, Json{{"cancelledBy", text(staffId)}, {"cancelledOn", now}});
    return Reply::result(nullptr);
}

// Sets every batch of the stock-take to the stock counted: what was not found is lost, what was found beyond the
// records enters the stock.
Reply completeTake(Call &call)
{
    ReconciliationModel take = ReconciliationModel::fromJson(
        Records{call.store}.ofCallersStore(call.caller, kTakes, call.args[0], QStringLiteral("stock take")));
    const QString note =
        requiredNote(call.body(), "completionNote", QStringLiteral("Please provide completion note !"));
    const QString staffId = confirmingStaff(call.store, call.body(), "completedBy", take.store);
    requireInProgress(take, QStringLiteral("completed"));
    const qint64 now = nowMs();
    // Has to run while the take is still in progress, because countStockTakeLost refuses a closed
    // one. This is why the new status is set after the lines are done.
    countStockTakeLost(call.store, take.id, staffId, now);
    // The lines are read again after the shortages were written, so the loop sees the statuses and
    // held stock just stored.
    for (ReconciliationItemModel &line : linesOf(call.store, take.id)) {
        if (isSettledLost(line) || line.quantityScanned <= line.quantityInStock)
            continue;
        const ProductBatchModel batch = batchOfLine(call.store, line);
        // With 5 held and 7 counted, 2 units enter the batch and the line's held stock becomes 7.
        // Lines whose count and held stock agree were skipped above.
        putIntoStock(call.store, batch.id, line.quantityScanned - line.quantityInStock,
                     line.serialNumber.value_or(QString()), now);
        line.quantityInStock = line.quantityScanned;
        line.status = kMovedToFound;
        line.productStatus = QStringLiteral("instock");
        touch(line, staffId, now);
        putLine(call.store, line);
    }
    take.status = kCompleted;
    take.completionNote = note;
    take.completedOn = now;
    take.updatedOn = now;
    take.updatedAt = isoTime(now);
    putTake(call.store, take, Json{{"completedBy", text(staffId)}});
    return Reply::result(nullptr);
}

// Repairs the open lines' statuses from their counts, and keeps the note.
Reply troubleshootTake(Call &call)
{
    ReconciliationModel take = ReconciliationModel::fromJson(
        Records{call.store}.ofCallersStore(call.caller, kTakes, call.args[0], QStringLiteral("stock take")));
    const QString note =
        requiredNote(call.body(), "completionNote", QStringLiteral("Please provide troubleshoot note !"));
    const QString staffId = confirmingStaff(call.store, call.body(), "completedBy", take.store);
    requireInProgress(take, QStringLiteral("troubleshot"));
    const qint64 now = nowMs();
    for (ReconciliationItemModel &line : linesOf(call.store, take.id)) {
        if (isSettledLost(line))
            continue;
        const QString status = statusFromCounts(line);
        // Lines already right are not written, so their time and author of change stay as they
        // were.
        if (status != line.status) {
            line.status = status;
            touch(line, staffId, now);
            putLine(call.store, line);
        }
    }
    // Kept in the same field as the completion note, so completing the take later replaces it.
    take.completionNote = note;
    take.updatedOn = now;
    take.updatedAt = isoTime(now);
    putTake(call.store, take);
    return Reply::result(nullptr);
}

// Quotes a field just when a comma, a quote or a line feed would break the row, and doubles the
// quotes inside: 5" pipe, red becomes "5"" pipe, red".
QString csvField(const QString &value)
{
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n')))
        return value;
    return QLatin1Char('"') + QString(value).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

// A browser link: the credential comes in the address, as the report links carry it.
QCoro::Task<Reply> downloadReport(Call &call)
{
    // The route is open to anyone, so this function settles access by itself: first who is asking,
    // then whether the take exists, then whether they may use its store. It can pause at the token
    // check, so the call it refers to must outlive the whole task.
    const QString token = call.query("authorization");
    const QString mode = call.query("authorizationMode");
    Caller caller;
    if (!token.isEmpty() && mode == QLatin1String("id_token")) {
        const QString uid = co_await call.server.verifyIdToken(token);
        // An empty uid means the token was not accepted. The caller then stays nobody, as with an
        // unknown mode, and gets the 401 below.
        if (!uid.isEmpty()) {
            caller.kind = Caller::Kind::administrator;
            caller.uid = uid;
        }
    } else if (!token.isEmpty() && mode == QLatin1String("jwt")) {
        if (const std::optional<IssuedToken> issued = call.store.token(token)) {
            caller.kind = Caller::Kind::staff;
            caller.staff = issued->staff;
            caller.terminal = issued->terminal;
        }
    }
    if (caller.kind == Caller::Kind::nobody)
        co_return Reply::failure(401, QStringLiteral("Please sign in to download the report"));
    const std::optional<Json> stored = call.store.get(kTakes, call.args[0]);
    if (!stored || isTrue(*stored, "deleted"))
        co_return Reply::failure(404, QStringLiteral("No stock take %1").arg(call.args[0]));
    const ReconciliationModel take = ReconciliationModel::fromJson(*stored);
    if (!mayUseStore(call.store, caller, take.store))
        co_return Reply::failure(403, QStringLiteral("You have no access to this store"));
    QString csv = QStringLiteral("Stock Take ID,Status,SKU,Product Name,IMEI / SN,Items in Stock,Items Scanned,Found,"
                                 "Lost,Not Found,Line Status\n");
    for (const ReconciliationItemModel &line : linesOf(call.store, take.id)) {
        // A line may have no counts to show yet. Each column then gets 1 or 0 from the scanned
        // count and the status, which marks the state and is not a number of units.
        const ReconciliationItemModel::Counts counts = line.shownCounts().value_or(ReconciliationItemModel::Counts{
            line.quantityScanned > 0 ? 1 : 0, line.status == kLost ? 1 : 0, line.status == kNotFound ? 1 : 0});
        // The values follow the order of the header above, so a column added to one has to be
        // added to the other. SKU, name and serial can hold any text and go through csvField.
        csv += QStringList{QString::number(take.reconciliationId),
                           take.status,
                           csvField(line.sku),
                           csvField(line.name),
                           csvField(line.serialNumber.value_or(QString())),
                           QString::number(line.quantityInStock),
                           QString::number(line.quantityScanned),
                           QString::number(counts.found),
                           QString::number(counts.lost),
                           QString::number(counts.notFound),
                           line.status}
                   .join(QLatin1Char(',')) +
               QLatin1Char('\n');
    }
    co_return Reply{200, csv.toUtf8(), "text/csv; charset=utf-8"};
}

} // namespace

QString openStockTake(SandboxStore &store, const QString &storeId, const QString &notes, const QString &by,
                      qint64 nowMs)
{
    ReconciliationModel take;
    // One counter gives both the number people see and the id: number 7 has the id rc-7.
    take.reconciliationId = int(store.next(QStringLiteral("reconciliationId")));
    take.id = QStringLiteral("rc-%1").arg(take.reconciliationId);
    take.notes = notes;
    take.status = kInProgress;
    take.store = storeId;
    take.serverTimestamp = nowMs;
    take.createdOn = nowMs;
    take.updatedOn = nowMs;
    take.createdBy = by;
    take.serverId = take.id;
    take.createdAt = isoTime(nowMs);
    take.updatedAt = take.createdAt;
    putTake(store, take);
    const QString suffix = barcodeSuffixOf(store, storeId);
    for (const Json &json : store.all(kBatches)) {
        if (qtext(json.value("store", Json())) != storeId || isTrue(json, "deleted"))
            continue;
        Code code;
        code.batch = ProductBatchModel::fromJson(json);
        if (const std::optional<Json> product = store.get(kProducts, code.batch.product.value_or(QString())))
            code.product = ProductModel::fromJson(*product);
        if (!code.serialised()) {
            // Built here without codeFor but upper-cased like its result, so that a later scan of
            // the same code finds this line.
            code.sku = code.batch.skuCode(suffix).toUpper();
            // Stock the records hold none of gets no line. If it turns up on the shelf, its scan
            // makes one with 0 held, which then reads "not found".
            if (heldInStock(code) > 0)
                putLine(store, newLine(store, take, code, by, nowMs));
            continue;
        }
        // Serialised batches get one line for each unit held. The position i goes into the SKU,
        // and codeFor reads it back from there.
        for (qsizetype i = 0; i < code.batch.serialNumberIndexes.size(); ++i) {
            Code unit = code;
            unit.unit = i;
            unit.sku = code.batch.unitSkuCode(suffix, i).toUpper();
            if (heldInStock(unit) > 0)
                putLine(store, newLine(store, take, unit, by, nowMs));
        }
    }
    return take.id;
}

void scanStockTake(SandboxStore &store, const QString &takeId, const QString &sku, double quantity, const QString &by,
                   qint64 nowMs)
{
    const ReconciliationModel take = requiredTake(store, takeId);
    requireInProgress(take, QStringLiteral("scanned"));
    const Code code = codeFor(store, take.store, sku);
    // Ruled out before the checks below, because NaN compares false with everything and would slip
    // past a test such as quantity <= 0.
    if (!std::isfinite(quantity))
        refuse(422, QStringLiteral("\"quantity\" must be a number"));
    int counted = 0;
    if (code.unit) {
        // A unit counts once, whatever the quantity field held (an empty one sends 0).
        if (quantity != 0 && quantity != 1)
            refuse(422, QStringLiteral("%1 is one unit: scan it with the quantity 1").arg(code.sku));
        counted = 1;
    } else {
        if (quantity <= 0)
            refuse(422, QStringLiteral("Please provide the quantity counted for %1").arg(code.sku));
        // The limit is for one scan, not for the line's total, and it makes the conversion to int
        // below exact.
        if (quantity != std::floor(quantity) || quantity > 1000000)
            refuse(422, QStringLiteral("The quantity counted must be a whole number"));
        counted = int(quantity);
    }
    std::optional<ReconciliationItemModel> found = lineWithSku(store, take.id, code.sku);
    // Stock that had no line when the take was opened gets one now, holding what the records have
    // at this moment.
    ReconciliationItemModel line = found ? *found : newLine(store, take, code, by, nowMs);
    if (line.markedAsLost)
        refuse(422, QStringLiteral("%1 was written off as lost").arg(code.sku));
    // Adding to a line counted lost would upset the balance set when its missing units were taken
    // off. They come back through lostToFound, which corrects the batch too.
    if (line.status == kLost)
        refuse(422, QStringLiteral("%1 was counted lost: change its status to move it to found").arg(code.sku));
    // A batch may be scanned in several goes, but a second scan of one unit would make its count
    // 2.
    if (code.unit && line.quantityScanned > 0)
        refuse(422, QStringLiteral("%1 is already scanned").arg(code.sku));
    // Scans add up: 3 and then 4 give 7.
    line.quantityScanned += counted;
    line.status = statusFromCounts(line);
    touch(line, by, nowMs);
    putLine(store, line);

    ReconciliationScanHistoryModel scan;
    scan.id = QStringLiteral("rs-%1").arg(store.next(QStringLiteral("reconciliationScan")));
    scan.secondId = scan.id;
    // What this scan alone added, which is the amount undoScan takes back. The figures below
    // describe the whole line after it.
    scan.quantityScanned = counted;
    scan.quantityInStock = line.quantityInStock;
    // With 5 held, a first scan of 3 records 3 found, 2 lost and 0 not found; a second of 4 brings
    // the count to 7 and records 5, 0 and 2. "Lost" here is just what is missing so far, and no
    // stock moves.
    scan.found = std::min(line.quantityScanned, line.quantityInStock);
    scan.lost = std::max(0, line.quantityInStock - line.quantityScanned);
    scan.notFound = std::max(0, line.quantityScanned - line.quantityInStock);
    scan.enableSerialNumber = line.enableSerialNumber;
    scan.name = line.name;
    scan.image = line.image;
    scan.sku = line.sku;
    scan.serialNumber = line.serialNumber.value_or(QString());
    scan.reconciliation = take.id;
    scan.reconciliationId = take.reconciliationId;
    scan.reconciliationItem = line.id;
    scan.store = take.store;
    scan.productBatch = code.batch.id;
    scan.createdOn = nowMs;
    scan.updatedOn = nowMs;
    scan.createdBy = by;
    scan.createdAt = isoTime(nowMs);
    scan.updatedAt = scan.createdAt;
    store.put(kScans, scan.id, scan.toJson());
}

// Shared by the lost report and the completion. Each line is stored by countLineLost as it goes,
// and lines that are settled or fully counted are left as they are.
void countStockTakeLost(SandboxStore &store, const QString &takeId, const QString &by, qint64 nowMs)
{
    const ReconciliationModel take = requiredTake(store, takeId);
    requireInProgress(take, QStringLiteral("counted"));
    for (ReconciliationItemModel &line : linesOf(store, take.id))
        countLineLost(store, line, by, nowMs);
}

// Gives stock that the batches already have lost a line on this take, so that it can be moved to
// found or written off there. It changes lines alone, since the batches have counted the loss
// before.
void adoptLostStock(SandboxStore &store, const QString &takeId, const QString &by, qint64 nowMs)
{
    const ReconciliationModel take = requiredTake(store, takeId);
    const QString suffix = barcodeSuffixOf(store, take.store);
    for (const Json &json : store.all(kBatches)) {
        if (qtext(json.value("store", Json())) != take.store || isTrue(json, "deleted"))
            continue;
        const ProductBatchModel batch = ProductBatchModel::fromJson(json);
        const int lost = int(std::lround(batch.lostStock.value_or(0)));
        if (lost <= 0)
            continue;
        QStringList codes;
        // Four lost units without serials make one line with 4 lost. Three lost serials make three
        // lines with 1 each, because each serial has a SKU of its own.
        if (batch.serialNumberLost.isEmpty()) {
            codes.append(batch.skuCode(suffix));
        } else {
            // A serial that yields no code becomes an empty SKU, which codeFor refuses.
            for (const QString &serial : batch.serialNumberLost)
                codes.append(batch.unitSkuCode(suffix, serial).value_or(QString()));
        }
        for (const QString &sku : codes) {
            const Code code = codeFor(store, take.store, sku);
            std::optional<ReconciliationItemModel> found = lineWithSku(store, take.id, code.sku);
            // A line already on the take is reused, so calling this again does not add a second
            // line for the same SKU.
            ReconciliationItemModel line = found ? *found : newLine(store, take, code, by, nowMs);
            line.logItem = true;
            line.lost = code.unit ? 1 : lost;
            // The units scanned before stay as the found ones. The line is then "lost", so its
            // status is no longer worked out from its counts.
            line.found = line.quantityScanned;
            line.notFound = 0;
            line.status = kLost;
            line.productStatus = QStringLiteral("instock");
            touch(line, by, nowMs);
            putLine(store, line);
        }
    }
}

void addStockTakeRoutes(RouteTable &routes)
{
    routes.add("GET", "reconciliation/task/*", listTasks);
    routes.add("GET", "reconciliation/items/*", listLines);
    routes.add("GET", "reconciliation/scan/history/*", listScans);
    routes.add("GET", "reconciliation/items/status/*/*", codeCounts);
    routes.add("GET", "reconciliation/items/info/*/*", unitScanned);
    routes.add("GET", "reconciliation/*", listTakes);
    routes.add("POST", "reconciliation/scan", scan);
    routes.add("DELETE", "reconciliation/scan/*", undoScan);
    routes.add("PUT", "reconciliation/task/move/to-found", moveToFound);
    routes.add("PUT", "reconciliation/task/move/lost-to-found", lostToFound);
    routes.add("PUT", "reconciliation/task/mark/to-lost", markPermanentlyLost);
    routes.add("PUT", "reconciliation/cancel/*", cancelTake);
    routes.add("PUT", "reconciliation/complete/*", completeTake);
    routes.add("PATCH", "reconciliation/troubleshoot/*", troubleshootTake);
    routes.add("GET", "reconciliation/report/generate/lost/*", lostReport);
    // Open to anyone because a plain link carries no sign-in of its own. downloadReport reads the
    // credential from the address and checks it.
    routes.add("GET", "reconciliation/report/download/*", downloadReport, Access::anyone);
}

} // namespace pos::sandbox
