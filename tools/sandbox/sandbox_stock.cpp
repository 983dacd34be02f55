// Lost stock and its finding: the batches of a store with units counted lost, and units marked found, which go
// back on sale. (A unit is counted lost when a stock-take marks it so: it leaves the stock for sale and is kept
// under the batch's lost counts and serials.)

#include "model/product_batch_model.h"
#include "sandbox_invoicing.h"
#include "sandbox_routes.h"
#include "sandbox_store.h"
#include "sandbox_store_lookups.h"

#include <QSet>

#include <cmath>

namespace pos::sandbox {

namespace {

// A missing count is read as 0 and so is not lost. The type is tested first because reading a null
// or a text as a number would throw, and one such record would then fail the whole list.
bool hasLostStock(const Json &batch)
{
    return batch.value("lostStock", Json(0.0)).is_number() && batch.value("lostStock", 0.0) > 0;
}

} // namespace

// How the query is read depends on the field: "product" compares it with the batch's whole product
// value, while anything else, an empty field included, searches the batch's texts. An empty query
// lets every batch with lost units through either way.
QList<Json> lostBatches(SandboxStore &store, const QString &storeId, const QString &query, const QString &field)
{
    QList<Json> found;
    // Only the batches with lost units, through their own index.
    for (const Json &batch : StoreLookups(store).batchesWithLostStock(storeId)) {
        if (qtext(batch.value("store", Json())) != storeId || isTrue(batch, "deleted") || !hasLostStock(batch))
            continue;
        if (field == QLatin1String("product")) {
            if (!query.isEmpty() && qtext(batch.value("product", Json())) != query)
                continue;
        } else {
            // The spaces between the parts keep a word from matching across two fields: a name
            // ending in "12" before a barcode starting with "34" is not found by "1234".
            const QString haystack = qtext(batch.value("name", Json())) + QLatin1Char(' ') +
                                     qtext(batch.value("barcode", Json())) + QLatin1Char(' ') +
                                     qtext(batch.value("eanOrUpc", Json())) + QLatin1Char(' ') +
                                     textList(batch, "serialNumberLost").join(QLatin1Char(' '));
            // Each word must occur somewhere, in any order and any case, so "red 123" finds a
            // batch named "Red cup" with barcode 91234.
            bool all = true;
            for (const QString &word : query.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                all = all && haystack.contains(word, Qt::CaseInsensitive);
            if (!all)
                continue;
        }
        found.append(batch);
    }
    return found;
}

namespace {

// The store's live batches with lost units, as the lost-stock list and its report show them.
Reply lostStock(Call &call)
{
    const QString storeId = call.args[0];
    requireStore(call.store, call.caller, storeId);
    return Reply::result(pageOfRecords(lostBatches(call.store, storeId, call.query("query"), call.query("searchField")),
                                       pageOf(call.request.query), "productBatches"));
}

// Every check comes before the first change, so a refused call leaves the batch as it was. With 3
// lost and 7 remaining, marking 2 leaves 1 lost and 9 remaining.
Reply markAsFound(Call &call)
{
    Json json = Records{call.store}.ofCallersStore(call.caller, QStringLiteral("ProductBatch"), call.args[0],
                                                   QStringLiteral("batch"));
    ProductBatchModel batch = ProductBatchModel::fromJson(json);
    const Json &body = call.body();
    const auto list = body.find("serialNumbers");
    const auto count = body.find("quantityToMark");
    if (list == body.end() || !list->is_array())
        return Reply::failure(422, QStringLiteral("\"serialNumbers\" must be a list"));
    // A number written as 2.0 is refused too, as JSON parsing keeps it as a floating-point value.
    if (count == body.end() || !count->is_number_integer())
        return Reply::failure(422, QStringLiteral("\"quantityToMark\" must be a whole number"));
    QStringList serials;
    for (const Json &serial : *list) {
        if (!serial.is_string())
            return Reply::failure(422, QStringLiteral("A serial number must be a text"));
        serials.append(qtext(serial));
    }
    const qint64 quantity = count->get<qint64>();
    const double lost = batch.lostStock.value_or(0);
    if (quantity <= 0)
        return Reply::failure(422, QStringLiteral("Mark at least one unit as found"));
    // The small tolerance allows for rounding in a count held as a double: a lost count of
    // 2.9999999999 still lets 3 be marked.
    if (double(quantity) > lost + 1e-9)
        return Reply::failure(422, QStringLiteral("Only %1 of %2 is lost").arg(lost).arg(batch.name));
    const QSet<QString> distinct(serials.cbegin(), serials.cend());
    // Only a batch without lost serials may be marked by quantity alone. The set catches repeats:
    // "A" sent twice with quantity 2 would pass the lookup below, yet leave the lost list once and
    // join the remaining list twice.
    if (!batch.serialNumberLost.isEmpty() || !serials.isEmpty()) {
        if (distinct.size() != serials.size() || qint64(serials.size()) != quantity)
            return Reply::failure(422, QStringLiteral("Pick one lost serial number per unit of %1").arg(batch.name));
        for (const QString &serial : serials) {
            if (!batch.serialNumberLost.contains(serial))
                return Reply::failure(422, QStringLiteral("Serial number %1 is not lost").arg(serial));
        }
    }
    // Found units are back on sale.
    batch.lostStock = lost - double(quantity);
    // A batch without a total starts from its lost count, and the total stops at zero where it is
    // smaller than the quantity found.
    batch.lostTotal = std::max(0.0, batch.lostTotal.value_or(lost) - double(quantity));
    batch.remainingStock += double(quantity);
    batch.availableStock = Number(batch.getAvailableToSale().toDouble() + double(quantity));
    for (const QString &serial : serials) {
        batch.serialNumberLost.removeAll(serial);
        batch.serialNumberLostTotal.removeAll(serial);
        batch.serialNumberRemaining.append(serial);
        batch.serialNumberAvailable.append(serial);
    }
    batch.updatedOn = nowMs();
    // The batch is stored before the product is retotalled, since that call gets only the store
    // and the product, not the changed batch.
    call.store.put(QStringLiteral("ProductBatch"), batch.id, batch.toJson());
    retotalProduct(call.store, batch.product, batch.updatedOn.value_or(nowMs()));
    return Reply::result(nullptr);
}

} // namespace

void addStockRoutes(RouteTable &routes)
{
    // The part of the path matched by the star reaches the handler as its first argument: a
    // store's id here, a batch's id below.
    routes.add("GET", "product/batch/lost/stock/*", lostStock);
    routes.add("PUT", "product/batch/mark-as-found/*", markAsFound);
}

// Units a stock-take could not find, as the seed has them: out of the stock for sale, under the lost counts.
void markLost(SandboxStore &store, const QString &batchId, double quantity, const QStringList &serials)
{
    // An unknown batch id is passed over without an error.
    std::optional<Json> json = store.get(QStringLiteral("ProductBatch"), batchId);
    if (!json)
        return;
    ProductBatchModel batch = ProductBatchModel::fromJson(*json);
    // The reverse of markAsFound, but without its checks: the caller must keep the quantity within
    // what remains and pass each serial once, matching the quantity where the batch has serials.
    // Losing 3 of 10 leaves 7 remaining.
    batch.remainingStock -= quantity;
    batch.availableStock = Number(batch.getAvailableToSale().toDouble() - quantity);
    batch.lostStock = batch.lostStock.value_or(0) + quantity;
    batch.lostTotal = batch.lostTotal.value_or(0) + quantity;
    for (const QString &serial : serials) {
        batch.serialNumberRemaining.removeAll(serial);
        batch.serialNumberAvailable.removeAll(serial);
        batch.serialNumberLost.append(serial);
        batch.serialNumberLostTotal.append(serial);
    }
    store.put(QStringLiteral("ProductBatch"), batchId, batch.toJson());
    // The batch keeps its own update time here, and the current time serves only when it has none.
    retotalProduct(store, batch.product, batch.updatedOn.value_or(nowMs()));
}

} // namespace pos::sandbox
