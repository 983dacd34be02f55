/*
 * Reads and writes product batches, builds and parses the SKU codes printed for them, and answers
 * questions about single serial-numbered units. Both JSON sources pass through readProductBatch,
 * which also fills in the available stock and the available serial numbers when the backend left
 * them out. The later queries work on those stored fields and compute no stock themselves. A
 * unit's SKU code carries its position in serialNumberIndexes, so the order of that list is part
 * of the code's meaning.
 */
#include "model/product_batch_model.h"

#include "model/json_read.h"

#include <QRegularExpression>

namespace pos {

// Lenient about the page and strict about the batches: a page that is no object, or has no
// productBatches array, gives an empty list, while a batch that is present must satisfy fromJson.
QList<ProductBatchModel> ProductBatchModel::listFromPage(const Json &json)
{
    QList<ProductBatchModel> batches;
    // The order of the tests matters: a const JSON value may be indexed by a key only once the key
    // is known to exist, and contains comes first to establish that.
    if (json.is_object() && json.contains("productBatches") && json["productBatches"].is_array()) {
        for (const Json &batch : json["productBatches"]) {
            // Null elements are skipped, so a page of null, A, null, B gives the list A, B;
            // positions in the result need not match those in the page.
            if (!batch.is_null())
                batches << ProductBatchModel::fromJson(batch);
        }
    }
    return batches;
}

namespace {

// Shared by fromJson and fromElement. The order of the reads matters in two places: remainingStock
// and serialNumberRemaining must be filled before the available figures that fall back on them
// near the end.
template<read::JsonSource V>
ProductBatchModel readProductBatch(const V &json)
{
    read::requireObject(json, "ProductBatchModel");
    ProductBatchModel b;
    b.categories = read::required<QStringList>(json, "categories");
    // The stock and loss figures name 0.0 as their fallback; itemsSold, the prices and the tax
    // rates below are read without one.
    b.remainingStock = read::parsed(json, "remainingStock", 0.0);
    b.transferringStock = read::parsed(json, "transferringStock", 0.0);
    b.transferredStock = read::parsed(json, "transferredStock", 0.0);
    b.lostStock = read::parsed(json, "lostStock", 0.0);
    b.lostReserve = read::parsed(json, "lostReserve", 0.0);
    b.lostBuyBack = read::parsed(json, "lostBuyBack", 0.0);
    b.lostTransferring = read::parsed(json, "lostTransferring", 0.0);
    b.lostTotal = read::parsed(json, "lostTotal", 0.0);
    b.itemsSold = read::parsed(json, "itemsSold");
    b.customFields = read::mapOrEmpty(json, "customFields");
    b.enablePartialQuantity = read::orDefault<bool>(json, "enablePartialQuantity", false);
    b.deleted = read::required<bool>(json, "deleted");
    b.blocked = read::required<bool>(json, "blocked");
    b.archive = read::optional<bool>(json, "archive");
    b.draft = read::optional<bool>(json, "draft");
    b.synced = read::optional<bool>(json, "synced");
    b.id = read::required<QString>(json, "_id");
    b.product = read::optional<QString>(json, "product");
    b.name = read::requiredTextForm(json, "name");
    b.description = read::optional<QString>(json, "description");
    b.eanOrUpc = read::optional<QString>(json, "eanOrUpc");
    b.imeiOrSn = read::optional<QString>(json, "imeiOrSn");
    b.condition = read::optional<QString>(json, "condition");
    b.image = read::optional<QString>(json, "image");
    b.type = read::optional<QString>(json, "type");
    b.staff = read::optional<QString>(json, "staff");
    b.costPrice = read::parsed(json, "costPrice");
    b.price = read::parsed(json, "price");
    b.vat = read::parsed(json, "vat");
    b.gst = read::parsed(json, "gst");
    b.utgst = read::parsed(json, "utgst");
    b.igst = read::parsed(json, "igst");
    b.cgst = read::parsed(json, "cgst");
    b.sgst = read::parsed(json, "sgst");
    b.barcode = read::required<QString>(json, "barcode");
    b.oldBarcode = read::optional<QString>(json, "oldBarcode");
    b.store = read::required<QString>(json, "store");
    b.serverTimestamp = read::optional<qint64>(json, "serverTimestamp");
    b.createdOn = read::optional<qint64>(json, "createdOn");
    b.updatedOn = read::optional<qint64>(json, "updatedOn");
    b.createdBy = read::optional<QString>(json, "createdBy");
    b.syncedOn = read::optional<qint64>(json, "syncedOn");
    b.env = read::optional<QString>(json, "env");
    b.createdAt = read::optional<QString>(json, "createdAt");
    b.updatedAt = read::optional<QString>(json, "updatedAt");
    b.batchId = read::required<qint64>(json, "batchId");
    b.v = read::optional<qint64>(json, "__v");
    b.expireOn = read::optional<qint64>(json, "expireOn");
    // Keep this list in the order received: unitSkuCode writes a unit's position in it into the
    // SKU code, so sorting or removing entries would make existing codes point at other units.
    b.serialNumberIndexes = read::orDefault<QStringList>(json, "serialNumberIndexes", {});
    b.serialNumberRemaining = read::orDefault<QStringList>(json, "serialNumberRemaining", {});
    b.serialNumberLost = read::orDefault<QStringList>(json, "serialNumberLost", {});
    b.serialNumberLostReserve = read::orDefault<QStringList>(json, "serialNumberLostReserve", {});
    b.serialNumberLostBuyBack = read::orDefault<QStringList>(json, "serialNumberLostBuyBack", {});
    b.serialNumberLostTransferring = read::orDefault<QStringList>(json, "serialNumberLostTransferring", {});
    b.serialNumberLostTotal = read::orDefault<QStringList>(json, "serialNumberLostTotal", {});
    // Without the backend's own figures, what remains is what may be sold.
    b.availableStock = read::isMissing(json, "availableStock") ? Number(b.remainingStock)
                                                               : read::required<Number>(json, "availableStock");
    b.serialNumberTransferring = read::orDefault<QStringList>(json, "serialNumberTransferring", {});
    b.serialNumberTransferred = read::orDefault<QStringList>(json, "serialNumberTransferred", {});
    // This fallback and the one for availableStock test their own keys separately. A reply with
    // remainingStock 5, no availableStock and a serialNumberAvailable list gets 5 as its figure
    // and keeps the backend's list.
    b.serialNumberAvailable = read::isMissing(json, "serialNumberAvailable")
                                  ? b.serialNumberRemaining
                                  : read::required<QStringList>(json, "serialNumberAvailable");
    return b;
}

} // namespace

ProductBatchModel ProductBatchModel::fromJson(const Json &json)
{
    return readProductBatch(json);
}

ProductBatchModel ProductBatchModel::fromElement(const JsonElement &json)
{
    return readProductBatch(json);
}

// Uses the keys that readProductBatch reads; a new field needs a line in both.
Json ProductBatchModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "categories", categories);
    write::always(json, "remainingStock", remainingStock);
    write::always(json, "transferringStock", transferringStock);
    write::always(json, "transferredStock", transferredStock);
    write::always(json, "lostStock", lostStock);
    write::always(json, "lostReserve", lostReserve);
    write::always(json, "lostBuyBack", lostBuyBack);
    write::always(json, "lostTransferring", lostTransferring);
    write::always(json, "lostTotal", lostTotal);
    write::always(json, "itemsSold", itemsSold);
    write::always(json, "customFields", customFields);
    write::always(json, "enablePartialQuantity", enablePartialQuantity);
    write::always(json, "deleted", deleted);
    write::always(json, "blocked", blocked);
    write::always(json, "archive", archive);
    write::always(json, "draft", draft);
    write::always(json, "synced", synced);
    // The batch's id travels as "_id", the key the reader requires.
    write::always(json, "_id", id);
    write::always(json, "product", product);
    write::always(json, "name", name);
    write::always(json, "description", description);
    write::always(json, "eanOrUpc", eanOrUpc);
    write::always(json, "imeiOrSn", imeiOrSn);
    write::always(json, "condition", condition);
    write::always(json, "image", image);
    write::always(json, "type", type);
    write::always(json, "staff", staff);
    write::always(json, "costPrice", costPrice);
    write::always(json, "price", price);
    write::always(json, "vat", vat);
    write::always(json, "gst", gst);
    write::always(json, "utgst", utgst);
    write::always(json, "igst", igst);
    write::always(json, "cgst", cgst);
    write::always(json, "sgst", sgst);
    write::always(json, "barcode", barcode);
    write::always(json, "oldBarcode", oldBarcode);
    write::always(json, "store", store);
    write::always(json, "serverTimestamp", serverTimestamp);
    write::always(json, "createdOn", createdOn);
    write::always(json, "updatedOn", updatedOn);
    write::always(json, "createdBy", createdBy);
    write::always(json, "syncedOn", syncedOn);
    write::always(json, "env", env);
    write::always(json, "createdAt", createdAt);
    write::always(json, "updatedAt", updatedAt);
    write::always(json, "batchId", batchId);
    write::always(json, "__v", v);
    write::always(json, "expireOn", expireOn);
    write::always(json, "serialNumberIndexes", serialNumberIndexes);
    write::always(json, "serialNumberRemaining", serialNumberRemaining);
    write::always(json, "serialNumberLost", serialNumberLost);
    write::always(json, "serialNumberLostReserve", serialNumberLostReserve);
    write::always(json, "serialNumberLostBuyBack", serialNumberLostBuyBack);
    write::always(json, "serialNumberLostTransferring", serialNumberLostTransferring);
    write::always(json, "serialNumberLostTotal", serialNumberLostTotal);
    // For a batch read without this key, the value written is the one the reader took from
    // remainingStock, so the output can hold a figure the input did not. The same goes for
    // serialNumberAvailable.
    write::always(json, "availableStock", availableStock);
    write::always(json, "serialNumberTransferring", serialNumberTransferring);
    write::always(json, "serialNumberTransferred", serialNumberTransferred);
    write::always(json, "serialNumberAvailable", serialNumberAvailable);
    return json;
}

// Returns the figure settled when the batch was read. Changing remainingStock or a loss figure on
// the model afterwards does not move it.
Number ProductBatchModel::getAvailableToSale() const
{
    return availableStock;
}

// The reverse of skuCode and unitSkuCode. With the barcodeSuffix "AB", "AB12" gives batch 12 and
// no unit, "ab12sn3" gives batch 12 and unit index 3, and "AB12SN" gives nothing because the
// digits after SN are missing.
std::optional<BatchSkuParts> readBatchSku(const QString &sku, const QString &barcodeSuffix)
{
    // Despite its name, barcodeSuffix stands at the front of the code, as skuCode writes it.
    if (!sku.startsWith(barcodeSuffix, Qt::CaseInsensitive))
        return std::nullopt;
    // Static, so the pattern is built once and reused by later calls. The anchors refuse codes
    // with other text around the digits, and the optional group 2 holds SN together with its
    // index, which leaves the bare index in group 3.
    static const QRegularExpression layout(QStringLiteral("^([0-9]+)(SN([0-9]+))?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = layout.match(sku.mid(barcodeSuffix.size()));
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern guarantees digits but not their number, so a batch number too long for 64 bits
    // is caught through ok and the code is refused.
    bool ok = false;
    BatchSkuParts parts;
    parts.batchId = match.captured(1).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // Group 3 takes no part in the match for a plain batch code. Without this test the conversion
    // of its empty text would fail, and every code without a unit would be refused.
    if (match.hasCaptured(3)) {
        // An index beyond the range of int refuses the whole code; it does not fall back to the
        // batch alone.
        const int index = match.captured(3).toInt(&ok);
        if (!ok)
            return std::nullopt;
        parts.unitIndex = index;
    }
    return parts;
}

// Batch 12 with the barcodeSuffix "AB" becomes "AB12", which readBatchSku takes apart again given
// the same barcodeSuffix.
QString ProductBatchModel::skuCode(const QString &barcodeSuffix) const
{
    return barcodeSuffix + QString::number(batchId);
}

// The index counts from 0, so the first unit of batch 12 ends in "12SN0". It is written as given,
// without a check against serialNumberIndexes; the caller must pass a valid position.
QString ProductBatchModel::unitSkuCode(const QString &barcodeSuffix, qsizetype serialNumberIndex) const
{
    return skuCode(barcodeSuffix) + QStringLiteral("SN") + QString::number(serialNumberIndex);
}

// Finds the unit by exact, case-sensitive comparison and uses the first position if the serial
// number is listed twice. A serial number that is not listed has no code, hence the optional.
std::optional<QString> ProductBatchModel::unitSkuCode(const QString &barcodeSuffix, const QString &serialNumber) const
{
    const qsizetype index = serialNumberIndexes.indexOf(serialNumber);
    if (index < 0)
        return std::nullopt;
    // The index is a qsizetype, which selects the overload above and not this method again.
    return unitSkuCode(barcodeSuffix, index);
}

// A serial number can stand in several lists at once, and the order of the tests decides which
// state wins: out of stock, then lost, then being transferred, then transferred. Reordering them
// changes the answer for such units.
SerialUnitState ProductBatchModel::serialUnitState(const QString &serialNumber) const
{
    // This comes before the rest, so a unit missing from the remaining list counts as out of stock
    // even when a lost or transfer list still names it.
    if (!serialNumberRemaining.contains(serialNumber))
        return SerialUnitState::outOfStock;
    // The reserve and buyback lists only refine a loss: they are consulted once serialNumberLost
    // names the unit. A unit in both reads as lost from reserve, and one in neither as plainly
    // lost.
    if (serialNumberLost.contains(serialNumber)) {
        if (serialNumberLostReserve.contains(serialNumber))
            return SerialUnitState::lostFromReserve;
        if (serialNumberLostBuyBack.contains(serialNumber))
            return SerialUnitState::lostFromBuyBack;
        return SerialUnitState::lost;
    }
    if (serialNumberTransferring.contains(serialNumber))
        return SerialUnitState::inStockBeingTransferred;
    // Reached only for units still in the remaining list, so a transferred unit that has left that
    // list reads as out of stock instead.
    if (serialNumberTransferred.contains(serialNumber))
        return SerialUnitState::transferred;
    return SerialUnitState::inStock;
}

// Looks at the available list alone and does not consult serialUnitState, so the two answers come
// from different lists and one should not be derived from the other.
bool ProductBatchModel::isSerialNumberSellable(const QString &serialNumber) const
{
    return serialNumberAvailable.contains(serialNumber);
}

} // namespace pos
