/*
 * Keeps the viewer's choice as plain state and turns stock records into text rows, so both work
 * without a window. The selection methods change one shared BatchViewerSelection, in which a batch
 * and a buyback line displace each other. The functions after them hold no state: availability and
 * batches go in, and groups, rows and labels come out. The label builders for a batch and for a
 * buyback line share the serial state texts and the batch label, and the last functions turn times
 * into day counts.
 */
#include "widget/batch_selector_alert_dialog_for_print_barcode/batch_viewer_model.h"

#include "model/condition_names.h"

#include "model/whole_number.h"
#include "util/string_extensions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pos {

// Lowering autoSelected lets the next non-empty result choose its first batch. The old selection
// stays until then.
void BatchViewerSelection::searchChanged(const QString &text)
{
    searchText = text;
    autoSelected = false;
}

bool BatchViewerSelection::searchResultArrived(const QList<ProductBatchModel> &batches)
{
    // An empty result leaves autoSelected down, so a later reply for the same text can still
    // choose. Once a choice is made, further replies return false and do not override a row the
    // user tapped.
    if (autoSelected || batches.isEmpty())
        return false;
    selectedBatch = batches.first();
    selectedBuyBackLine.reset();
    selectedRowIndex = 0;
    autoSelected = true;
    return true;
}

void BatchViewerSelection::searchRowTapped(const ProductBatchModel &batch, int row)
{
    selectedBatch = batch;
    // The line must go, because editBatchId prefers a line over a batch and would otherwise name
    // the earlier choice.
    selectedBuyBackLine.reset();
    selectedRowIndex = row;
}

void BatchViewerSelection::lostRowTapped(const ProductBatchModel &batch, int row)
{
    searchRowTapped(batch, row);
    noteCleared = true;
}

void BatchViewerSelection::conditionRowTapped(const ProductBatchByConditionModel &entry)
{
    // An entry with a purchase stands for a buyback line, so the batch is dropped and the line
    // takes its place. selectedRowIndex stays as it was, since it belongs to the search and Lost
    // lists.
    if (entry.purchaseModel) {
        selectedBuyBackLine = entry.purchaseModel;
        selectedBatch.reset();
    } else {
        selectedBatch = entry.productBatch;
        selectedBuyBackLine.reset();
    }
    showConditionInsights = true;
}

void BatchViewerSelection::soldLineFetched(const ProductBatchModel &batch)
{
    selectedBatch = batch;
    selectedBuyBackLine.reset();
    // -1 matches no list position, so no row counts as highlighted.
    selectedRowIndex = -1;
}

void BatchViewerSelection::noteSaved()
{
    noteCleared = true;
}

std::optional<QString> BatchViewerSelection::editBatchId() const
{
    // The line holds its batch number as text already, while the batch's number has to be
    // converted.
    if (selectedBuyBackLine)
        return selectedBuyBackLine->batchId;
    if (selectedBatch)
        return QString::number(selectedBatch->batchId);
    return std::nullopt;
}

QList<BatchViewerTab> batchViewerTabs(bool terminalMode)
{
    // The keys are what conditionGroups compares against. Change a key here and that tab falls
    // through to the in-stock figures there.
    QList<BatchViewerTab> tabs{{QStringLiteral("inStock"), QStringLiteral("In Stock")},
                               {QStringLiteral("reserve"), QStringLiteral("Reserved")},
                               {QStringLiteral("buyback"), QStringLiteral("BuyBack")}};
    if (!terminalMode)
        tabs << BatchViewerTab{QStringLiteral("sold"), QStringLiteral("Sold")}
             << BatchViewerTab{QStringLiteral("lost"), QStringLiteral("Lost")};
    return tabs;
}

// The list is taken by value, so the caller's order is untouched, and entries with equal names
// keep their order.
QList<ProductAvailabilityByConditionModel> sortedAvailability(QList<ProductAvailabilityByConditionModel> list)
{
    // Character codes, so every capital comes before any small letter.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto &left, const auto &right) { return left.condition < right.condition; });
    return list;
}

QList<ConditionGroup> conditionGroups(const QList<ProductAvailabilityByConditionModel> &availability,
                                      const QMap<QString, QList<ProductBatchByConditionModel>> &batchesByCondition,
                                      const QString &tabKey, const StoreModel &store)
{
    QList<ConditionGroup> groups;
    const QString suffix = store.barcodeSuffix.toUpper();
    for (const ProductAvailabilityByConditionModel &condition : availability) {
        // A condition missing from the map gives an empty list here and gets the message group.
        // This comes before the count check, so the message appears even when the condition's
        // count is 0.
        const QList<ProductBatchByConditionModel> batches = batchesByCondition.value(condition.condition);
        if (batches.isEmpty()) {
            ConditionGroup group;
            group.message = QStringLiteral("No batches found for the given condition !");
            groups.append(group);
            continue;
        }
        // The count comes from the condition's totals, not from the rows. One batch with 3 in
        // stock gives a title ending in "(3)" over a single row.
        int count = 0;
        const auto kept = [&tabKey](const ProductBatchByConditionModel &entry) {
            if (tabKey == QStringLiteral("reserve"))
                return entry.itemsInReserve > 0;
            if (tabKey == QStringLiteral("buyback"))
                return entry.itemsInBuyBack > 0;
            // Any key other than "reserve" and "buyback" is treated as in stock, both here and in
            // the count below.
            return entry.itemInStock > 0;
        };
        if (tabKey == QStringLiteral("reserve"))
            count = condition.totalReserve;
        else if (tabKey == QStringLiteral("buyback"))
            count = condition.totalBuyBack;
        else
            count = condition.totalAvailableStock;
        if (count < 1)
            continue;
        ConditionGroup group;
        group.title =
            conditionName(condition.condition) + QStringLiteral(" (") + QString::number(count) + QStringLiteral(")");
        for (const ProductBatchByConditionModel &entry : batches) {
            if (!kept(entry))
                continue;
            // entries and rows grow together, so the entry at an index is the one its row
            // describes. Keep both appends in step.
            group.entries.append(entry);
            group.rows.append({suffix + QString::number(entry.batchId),
                               QString::number(entry.itemInStock) + QStringLiteral(" in stock, ") +
                                   QString::number(entry.itemsInReserve) + QStringLiteral(" reserve, ") +
                                   QString::number(entry.itemsInBuyBack) + QStringLiteral(" buyback and ") +
                                   QString::number(entry.lostTotal) + QStringLiteral(" lost")});
        }
        groups.append(group);
    }
    return groups;
}

BatchViewerRow batchRow(const ProductBatchModel &batch, const StoreModel &store)
{
    return {batch.skuCode(store.barcodeSuffix).toUpper(),
            conditionName(batch.condition) + QStringLiteral(" (") +
                QString::number(roundedOf(batch.availableStock.toDouble())) + QStringLiteral(" Available)")};
}

BatchViewerRow soldRow(const SaleModel &line, const StoreModel &store)
{
    // The line's batch number is text and is joined as it stands; capitals are applied to the
    // suffix alone.
    return {store.barcodeSuffix.toUpper() + line.batchId,
            wholeNumberText(line.quantitySold) + QStringLiteral(" Sold, ") + wholeNumberText(line.quantityReturned) +
                QStringLiteral(" Returned")};
}

QString serialStatusText(const ProductBatchModel &batch, const QString &serialNumber)
{
    // The three lost states share one text. The switch has no default, so a compiler that warns
    // about unhandled enumerators can point here when a state is added.
    switch (batch.serialUnitState(serialNumber)) {
    case SerialUnitState::lost:
    case SerialUnitState::lostFromReserve:
    case SerialUnitState::lostFromBuyBack:
        return QStringLiteral("Lost Stock");
    case SerialUnitState::inStockBeingTransferred:
        return QStringLiteral("In Stock Transferring");
    case SerialUnitState::transferred:
        return QStringLiteral("Stock Transferred");
    case SerialUnitState::inStock:
        return QStringLiteral("In Stock");
    case SerialUnitState::outOfStock:
        break;
    }
    return QStringLiteral("Out of Stock");
}

SerialTone serialStatusTone(const ProductBatchModel &batch, const QString &serialNumber)
{
    switch (batch.serialUnitState(serialNumber)) {
    case SerialUnitState::lost:
    case SerialUnitState::lostFromReserve:
    case SerialUnitState::lostFromBuyBack:
        return SerialTone::purple;
    case SerialUnitState::outOfStock:
        return SerialTone::red;
    // Covers units in stock, being transferred and already transferred.
    default:
        return SerialTone::blue;
    }
}

namespace {

LabelRow batchLabel(const ProductBatchModel &batch, const StoreModel &store)
{
    LabelRow row;
    row.sku = QStringLiteral("*") + batch.skuCode(store.barcodeSuffix) + QStringLiteral("*");
    return row;
}

} // namespace

LabelRows batchLabelRows(const ProductBatchModel &batch, const StoreModel &store, bool productHasSerials,
                         bool terminalMode)
{
    LabelRows result;
    // Without serial numbers there is either one label for the whole batch or, for a serial
    // product, the hint and no rows.
    if (batch.serialNumberIndexes.isEmpty()) {
        if (productHasSerials)
            result.hint = QStringLiteral("For BuyBack Reprint Label from BuyBack Invoice Detail Screen or from "
                                         "Inventory -> Products -> View / Actions -> BuyBack");
        else
            result.rows.append(batchLabel(batch, store));
        return result;
    }
    for (qsizetype position = 0; position < batch.serialNumberIndexes.size(); ++position) {
        const QString &serial = batch.serialNumberIndexes.at(position);
        const bool lost = batch.serialNumberLost.contains(serial);
        if (terminalMode && lost)
            continue;
        LabelRow row;
        // The position is the index in the full serial list, not among the rows shown, because
        // unitSkuCode is asked with the same index. With three serials and the second one lost, a
        // terminal gets rows at positions 0 and 2.
        row.position = int(position);
        row.serialNumber = serial;
        row.sku = QStringLiteral("*") + batch.unitSkuCode(store.barcodeSuffix, position) + QStringLiteral("* ");
        row.status = QStringLiteral("(") + serialStatusText(batch, serial) + QStringLiteral(")");
        row.tone = serialStatusTone(batch, serial);
        if (batch.serialNumberLostBuyBack.contains(serial))
            row.markers << QStringLiteral(" (Lost BuyBack)");
        if (batch.serialNumberLostReserve.contains(serial))
            row.markers << QStringLiteral(" (Lost Reserve)");
        // True in administration alone, since on a terminal lost serials were skipped above.
        row.markAsFound = lost;
        result.rows.append(row);
    }
    return result;
}

LabelRows buyBackLabelRows(const PurchaseModel &line, const ProductBatchModel &batch, const StoreModel &store,
                           bool terminalMode)
{
    LabelRows result;
    // Serial rows need both lists filled; if either is empty, the line gets the plain batch label.
    if (line.buyBackSerialNumberRemaining.isEmpty() || line.buyBackSerialNumberSold.isEmpty()) {
        result.rows.append(batchLabel(batch, store));
        return result;
    }
    for (qsizetype position = 0; position < line.buyBackSerialNumberSold.size(); ++position) {
        const QString &serial = line.buyBackSerialNumberSold.at(position);
        const bool lost = batch.serialNumberLost.contains(serial);
        if (terminalMode && lost)
            continue;
        // The batch's own unit at the same place decides the markers and the colour of a cancelled unit.
        const QString own = batch.serialNumberIndexes.value(position);
        // value() gives an empty string when the batch has fewer serials than the line, which is
        // why the uses of own below test for empty first.
        LabelRow row;
        row.position = int(position);
        row.serialNumber = serial;
        row.sku = QStringLiteral("*") + batch.unitSkuCode(store.barcodeSuffix, position) + QStringLiteral("* ");
        QString status;
        // A unit that is not cancelled takes its state from the line: still in the remaining list
        // it is "In BuyBack" in purple, otherwise "Sold Back" in blue. A cancelled unit takes its
        // text from the batch.
        if (!line.buyBackSerialNumberCancelled.contains(serial)) {
            const bool pledged = line.buyBackSerialNumberRemaining.contains(serial);
            status = pledged ? QStringLiteral("In BuyBack") : QStringLiteral("Sold Back");
            row.tone = pledged ? SerialTone::purple : SerialTone::blue;
        } else {
            status = serialStatusText(batch, serial);
            // Compares with the exact text serialStatusText returns, so a new wording there has to
            // be repeated here.
            if (status == QStringLiteral("Lost Stock"))
                status = QStringLiteral("Lost");
            if (!batch.serialNumberRemaining.contains(serial))
                row.tone = SerialTone::red;
            else
                row.tone =
                    !own.isEmpty() && batch.serialNumberLost.contains(own) ? SerialTone::purple : SerialTone::blue;
        }
        row.status = QStringLiteral("(") + status + QStringLiteral(")");
        if (!own.isEmpty() && batch.serialNumberLostBuyBack.contains(own))
            row.markers << QStringLiteral("(Lost BuyBack)");
        if (!own.isEmpty() && batch.serialNumberLostReserve.contains(own))
            row.markers << QStringLiteral("(Lost Reserve)");
        row.markAsFound = lost;
        result.rows.append(row);
    }
    return result;
}

QString averageDaysText(std::optional<double> days)
{
    // Infinity and NaN, as a division by zero sales would give, read the same as no value.
    if (!days || !std::isfinite(*days))
        return QStringLiteral("No Sales So Far");
    return wholeNumberText(*days) + QStringLiteral(" Days");
}

int stockAgeDays(std::optional<qint64> createdOn, qint64 nowMs)
{
    // A batch stamped ahead of this computer's clock is new, not of a negative age.
    if (!createdOn || *createdOn > nowMs)
        return 0;
    // A creation stamp anywhere in the integer range: an age past what the figures hold counts as the longest.
    qint64 ageMs = 0;
    // The future case has returned already, so the difference can leave the range only upwards,
    // with a creation stamp far below zero.
    if (__builtin_sub_overflow(nowMs, *createdOn, &ageMs))
        return std::numeric_limits<int>::max();
    // Division drops the part day: an age of 172,799,999 ms, one short of two days, gives 1. The
    // cap is applied before the cast, so the int cannot wrap.
    return int(std::min<qint64>(ageMs / 86'400'000, std::numeric_limits<int>::max()));
}

bool isOldStock(int days)
{
    // 30 days is not old and 31 is. As part days are dropped, a batch turns old once 31 full days
    // have passed.
    return days > 30;
}

} // namespace pos
