// Stock transfers between the stores of a business: units sent from one store leave its stock for sale and wait
// "in transfer" in their batch; the receiving store accepts them into a batch of its own (made from the sending
// one), or the transfer is cancelled and they go back on sale where they were.

#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "model/sales_model_api.h"
#include "model/staff.h"
#include "model/stock_transfer/stock_transfer_item_model.h"
#include "model/stock_transfer/stock_transfer_model.h"
#include "model/store.h"
#include "sandbox_invoicing.h"
#include "sandbox_routes.h"
#include "sandbox_seed.h"
#include "sandbox_store.h"
#include "sandbox_store_lookups.h"

#include <QDateTime>

#include <cmath>

namespace pos::sandbox {

// Moves units between the stock counts of batches as a transfer is sent, accepted or cancelled,
// and lists the outcome. sendFrom takes the units out of the sending batch and stores one item per
// entry, then the transfer. acceptTransfer and cancelTransfer work on single items, in whole or in
// part, and leave it to updateTransferStatus to derive the transfer's status once the items are
// stored. All state is kept in the SandboxStore, where batches, products and items are read,
// changed and written back. Items are matched to their transfer through the form of their ids, so
// that form must not change.
Reply sendFrom(SandboxStore &db, const QString &fromId, const Json &body, qint64 now);

namespace {

const QString kTransfers = QStringLiteral("StockTransfer");
// An item's "stockTransfer" field stays null; what ties it to its record in kTransfers is its
// "_id", which is the transfer's id, a dash and a line number.
const QString kItems = QStringLiteral("StockTransferItem");

// Goes from the caller's terminal to the store that terminal belongs to. The result is empty for a
// caller who is not staff and for a terminal without a record.
QString storeIdOfCaller(SandboxStore &db, const Caller &caller)
{
    if (caller.kind != Caller::Kind::staff)
        return QString();
    const std::optional<Json> terminal = db.get(QStringLiteral("Terminal"), caller.terminal);
    return terminal ? qtext(terminal->value("store", Json())) : QString();
}

// The staff record in its embedded form, or null when the id has no record, so the callers can put
// the result straight into an item.
Json staffRecord(SandboxStore &db, const QString &id)
{
    const std::optional<Json> staff = db.get(QStringLiteral("Staff"), id);
    return staff ? StaffModel::fromJson(*staff).toEmbeddedJson() : Json();
}

// Accepts JSON integers from 1 to 1000000 only: 2 passes, while 2.0, "2", 0 and a missing key are
// refused. The upper bound also keeps the cast to int from overflowing. refuse must not return,
// because the line after it reads the entry through the iterator.
int whole(const Json &entry, const char *key)
{
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_number_integer() || it->get<qint64>() <= 0 || it->get<qint64>() > 1000000)
        refuse(422, QStringLiteral("\"%1\" must be a whole number from 1").arg(QLatin1String(key)));
    return int(it->get<qint64>());
}

Reply sendTransfer(Call &call)
{
    SandboxStore &db = call.store;
    const QString fromId = call.args[0];
    // The checks on who is calling are made here and not in sendFrom, which the seed calls without
    // a caller. Any new use of sendFrom has to settle access itself.
    requireStore(db, call.caller, fromId);
    const Json &body = call.body();
    const QString toId = requiredText(body, "to");
    const QString staffId = requiredText(body, "staff");
    // A staff caller can send in their own name only; other kinds of caller may name any staff
    // member that sendFrom finds on record.
    if (call.caller.kind == Caller::Kind::staff && staffId != call.caller.staff)
        return Reply::failure(403, QStringLiteral("The transfer names another staff member"));
    return sendFrom(db, fromId, body, nowMs());
}

} // namespace

// Sends the body's items from the store `fromId`: they leave its stock for sale and wait in transfer.
Reply sendFrom(SandboxStore &db, const QString &fromId, const Json &body, qint64 now)
{
    const QString toId = requiredText(body, "to");
    const QString staffId = requiredText(body, "staff");
    Records records{db};
    const Json fromStore = records.required(QStringLiteral("Store"), fromId, QStringLiteral("store"));
    const Json toStore = records.required(QStringLiteral("Store"), toId, QStringLiteral("store"));
    if (toId == fromId)
        return Reply::failure(422, QStringLiteral("Stock is transferred to another store"));
    // Both stores must name the same business, because the transfer carries a single businessId,
    // taken from the sending store.
    if (qtext(fromStore.value("business", Json())) != qtext(toStore.value("business", Json())))
        return Reply::failure(422, QStringLiteral("Stock is transferred within the business only"));
    (void)records.required(QStringLiteral("Staff"), staffId, QStringLiteral("staff member"));
    const auto items = body.find("items");
    if (items == body.end() || !items->is_array() || items->empty())
        return Reply::failure(422, QStringLiteral("\"items\" must list what is sent"));
    // The number appears in three places: 7 gives the transfer id "tr-7", its transferId 7, and
    // the item ids "tr-7-1", "tr-7-2" and so on.
    const int number = int(db.next(QStringLiteral("transferNumber"), 1));
    StockTransferModel transfer;
    transfer.id = QStringLiteral("tr-%1").arg(number);
    transfer.transferId = number;
    transfer.status = QStringLiteral("pending");
    transfer.createdStaffId = staffId;
    transfer.fromStoreId = fromId;
    transfer.toStoreId = toId;
    transfer.businessId = qtext(fromStore.value("business", Json()));
    transfer.createdById = staffId;
    transfer.updatedById = staffId;
    transfer.created = now;
    transfer.updated = now;
    transfer.createdAt = QDateTime::fromMSecsSinceEpoch(now, Qt::UTC);
    transfer.updatedAt = transfer.createdAt;
    // Running totals over the items. The value is at the selling price, not at cost: 2 units at 15
    // and 1 at 40 give 3 units and a value of 70.
    double units = 0;
    double value = 0;
    int line = 0;
    for (const Json &entry : *items) {
        if (!entry.is_object())
            return Reply::failure(422, QStringLiteral("Each item must be a map"));
        const QString batchId = requiredText(entry, "productBatchId");
        const int quantity = whole(entry, "quantityToTransfer");
        // Each batch is changed and saved within its own pass of the loop, before the next entry
        // is looked at.
        ProductBatchModel batch = ProductBatchModel::fromJson(
            records.required(QStringLiteral("ProductBatch"), batchId, QStringLiteral("batch")));
        if (batch.store != fromId)
            return Reply::failure(422, QStringLiteral("%1 is not stocked in this store").arg(batch.name));
        const Json product =
            records.required(QStringLiteral("Product"), batch.product.value_or(QString()), QStringLiteral("product"));
        const Json serialJson = entry.value("serialNumber", Json());
        if (!serialJson.is_null() && !serialJson.is_string())
            return Reply::failure(422, QStringLiteral("\"serialNumber\" must be a text"));
        const QString serial = qtext(serialJson);
        // Units with serial numbers are tracked one by one, so three of them take three entries of
        // quantity 1. This lets accept and cancel move the serial number along with the count,
        // without ever having to split an item.
        if (isTrue(product, "enableSerialNumber")) {
            if (serial.isEmpty() || quantity != 1)
                return Reply::failure(422, QStringLiteral("%1 is sent one serial number at a time").arg(batch.name));
            if (!batch.isSerialNumberSellable(serial))
                return Reply::failure(422, QStringLiteral("Serial number %1 is not available").arg(serial));
        } else if (!serial.isEmpty()) {
            // A serial number on a batch that keeps none is refused and not ignored, as it would
            // otherwise end up in the batch's transferring list with no unit behind it.
            return Reply::failure(422, QStringLiteral("%1 has no serial numbers").arg(batch.name));
        }
        // Stock is held as a double, so the small margin lets a count of 2.9999999999 still cover
        // 3 units.
        if (batch.getAvailableToSale().toDouble() + 1e-9 < quantity)
            return Reply::failure(422, QStringLiteral("Not enough stock of %1").arg(batch.name));
        // In transfer: out of the stock for sale, kept in the batch's transferring counts.
        batch.availableStock = Number(batch.getAvailableToSale().toDouble() - quantity);
        // The units leave the remaining stock as well as the stock for sale: with 10 in both,
        // sending 4 leaves 6 in both and 4 in transferringStock. Accepting later lowers only the
        // transferring count, while cancelling has to raise both of the others again.
        batch.remainingStock -= quantity;
        batch.transferringStock = batch.transferringStock.value_or(0) + quantity;
        // The serial number follows the counts from one list to the other. serialNumberIndexes is
        // left alone, so the sending batch goes on listing the unit there.
        if (!serial.isEmpty()) {
            batch.serialNumberRemaining.removeAll(serial);
            batch.serialNumberAvailable.removeAll(serial);
            batch.serialNumberTransferring.append(serial);
        }
        batch.updatedOn = now;
        db.put(QStringLiteral("ProductBatch"), batch.id, batch.toJson());
        retotalProduct(db, batch.product, now);

        // The line number is raised before use, so items count from 1. The part before the last
        // dash must be exactly the transfer's id, since transferOfItem cuts it off there.
        const QString itemId = QStringLiteral("%1-%2").arg(transfer.id).arg(++line);
        Json item = Json::object();
        item["_id"] = text(itemId);
        item["categories"] = product.value("categories", Json::array());
        item["cess"] = 0.0;
        item["name"] = text(batch.name);
        item["description"] = text(batch.description.value_or(QString()));
        item["eanOrUpc"] = text(batch.eanOrUpc.value_or(QString()));
        item["imeiOrSn"] = text(batch.imeiOrSn.value_or(QString()));
        item["condition"] = text(batch.condition.value_or(QString()));
        item["image"] = text(batch.image.value_or(QString()));
        item["type"] = text(batch.type.value_or(QStringLiteral("product")));
        item["expireOn"] = batch.expireOn ? Json(*batch.expireOn) : Json();
        // Prices and tax rates are copied at the time of sending, so the item keeps them when the
        // batch changes later. The cost on the transfer lists is worked out from this costPrice.
        item["costPrice"] = batch.costPrice;
        item["transferId"] = number;
        item["price"] = batch.price;
        item["vat"] = batch.vat;
        item["gst"] = batch.gst;
        item["sgst"] = batch.sgst;
        item["cgst"] = batch.cgst;
        item["igst"] = batch.igst;
        item["utgst"] = batch.utgst;
        item["barcode"] = text(batch.barcode);
        // Despite its name this holds what is still waiting, not what was sent. Accept and cancel
        // move units from here into one of the next two counts, so the three always add up to the
        // quantity sent: 5, 0, 0 may become 2, 2, 1.
        item["quantityToTransfer"] = quantity;
        item["quantityTransferred"] = 0;
        item["quantityCancelled"] = 0;
        item["status"] = "pending";
        // The code given by the sender wins and the batch's barcode stands in for it. The const
        // lookup entry["sku"] is reached only when the text is not empty, which means that the key
        // exists; on a missing key it would be undefined behaviour.
        item["fromSku"] = text(qtext(entry.value("sku", Json())).isEmpty() ? batch.barcode : qtext(entry["sku"]));
        item["toSku"] = nullptr;
        item["serialNumber"] = serial.isEmpty() ? Json() : Json(text(serial));
        item["fromProductId"] = product.value("_id", Json());
        // This product was read before the stock was taken out, so its totals are those from
        // before the sending, while the batch copy below already has the units removed.
        // receivingProduct makes the other store's product from this copy.
        item["fromProduct"] = product;
        item["toProduct"] = nullptr;
        item["fromProductBatchId"] = text(batch.id);
        item["fromProductBatch"] = batch.toJson();
        item["toProductBatch"] = nullptr;
        item["fromInChargeStaffId"] = text(staffId);
        item["fromInChargeStaff"] = staffRecord(db, staffId);
        item["toInChargeStaff"] = nullptr;
        item["fromStoreId"] = text(fromId);
        item["fromStore"] = fromStore;
        item["toStoreId"] = text(toId);
        item["toStore"] = toStore;
        item["businessId"] = text(transfer.businessId);
        item["stockTransfer"] = nullptr;
        item["createdById"] = text(staffId);
        item["updatedById"] = text(staffId);
        item["deleted"] = false;
        item["blocked"] = false;
        item["updated"] = now;
        item["created"] = now;
        item["createdAt"] = text(transfer.createdAt.toString(Qt::ISODateWithMs));
        // Both times are the same text on a new item. The parse that follows throws its result
        // away, so it matters only if it fails, which keeps the item from being stored.
        item["updatedAt"] = item["createdAt"];
        (void)StockTransferItemModel::fromJson(item);
        db.put(kItems, itemId, item);
        units += quantity;
        value += batch.price * quantity;
    }
    transfer.totalQuantityToTransfer = Number(qint64(units));
    // Stays at the number of units sent. totalQuantityToTransfer starts out equal to it, but
    // updateTransferStatus rewrites that one as units arrive or are cancelled.
    transfer.totalQuantity = Number(qint64(units));
    transfer.totalQuantityCancelled = Number(qint64(0));
    transfer.totalPrice = Number(value);
    if (const std::optional<Json> staff = db.get(QStringLiteral("Staff"), staffId))
        transfer.createdStaff = StaffModel::fromJson(*staff);
    // Stored after its items, because the totals are known only at the end of the loop.
    db.put(kTransfers, transfer.id, transfer.toJson());
    return Reply::result(nullptr);
}

namespace {

// The transfer's own status from its lines: pending while any line waits, else transferred or cancelled.
void updateTransferStatus(SandboxStore &db, const QString &transferId, const QString &staffId, qint64 now)
{
    std::optional<Json> transfer = db.get(kTransfers, transferId);
    // Items whose transfer has no record are left as they are; there is nothing to sum up.
    if (!transfer)
        return;
    bool pending = false;
    bool anyTransferred = false;
    qint64 left = 0;
    qint64 cancelled = 0;
    for (const Json &item : db.all(kItems)) {
        // The dash belongs to the prefix: without it "tr-1" would also take in the items of
        // "tr-10", such as "tr-10-1".
        if (!qtext(item.value("_id", Json())).startsWith(transferId + QLatin1Char('-')))
            continue;
        // The sums are built afresh from all the lines on each call and not adjusted by a
        // difference, so calling this twice gives the same record.
        left += item.value("quantityToTransfer", 0);
        cancelled += item.value("quantityCancelled", 0);
        pending = pending || item.value("quantityToTransfer", 0) > 0;
        // One accepted unit is enough for "transferred" once nothing waits. Of 5 units, 3 accepted
        // and 2 waiting is pending; when the last 2 are cancelled the transfer becomes
        // transferred, with 2 in its cancelled total.
        anyTransferred = anyTransferred || item.value("quantityTransferred", 0) > 0;
    }
    (*transfer)["status"] = pending ? "pending" : anyTransferred ? "transferred" : "cancelled";
    (*transfer)["totalQuantityToTransfer"] = left;
    (*transfer)["totalQuantityCancelled"] = cancelled;
    (*transfer)["updated"] = now;
    (*transfer)["updatedById"] = text(staffId);
    (*transfer)["updatedAt"] = text(QDateTime::fromMSecsSinceEpoch(now, Qt::UTC).toString(Qt::ISODateWithMs));
    db.put(kTransfers, transferId, *transfer);
}

QString transferOfItem(const Json &item)
{
    // Cuts at the last dash because the transfer's id has one of its own: "tr-7-2" gives "tr-7".
    const QString id = qtext(item.value("_id", Json()));
    return id.left(id.lastIndexOf(QLatin1Char('-')));
}

// The receiving store's own product for a sent one: its product with the same EAN/UPC, else the one an earlier
// acceptance made from it, else a copy made now (an id of its own; its stock is what its batches will hold).
QString receivingProduct(SandboxStore &db, const Json &sent, const QString &toId, qint64 now)
{
    const QString sentId = qtext(sent.value("_id", Json()));
    // Marks a copy with where it came from and for which store, so that the same product sent to
    // two stores gives two separate copies.
    const std::string madeKey = QStringLiteral("%1>%2").arg(sentId, toId).toStdString();
    const QString ean = qtext(sent.value("eanOrUpc", Json())).trimmed();
    for (const Json &product : db.all(QStringLiteral("Product"))) {
        if (qtext(product.value("store", Json())) != toId || isTrue(product, "deleted"))
            continue;
        // Whichever record passes either test first is taken, in the order the store lists them.
        // The EAN/UPC counts only when it is not empty, or any two products without one would be
        // taken for the same.
        if ((!ean.isEmpty() && qtext(product.value("eanOrUpc", Json())).trimmed() == ean) ||
            product.value("transferredFrom", std::string()) == madeKey)
            return qtext(product.value("_id", Json()));
    }
    // Starts from the sent product, so every field not set below, such as name and categories, is
    // carried over as it was at sending.
    Json made = sent;
    const QString id = QStringLiteral("%1-%2").arg(sentId, toId);
    made["_id"] = text(id);
    made["store"] = text(toId);
    made["transferredFrom"] = madeKey;
    made["createdOn"] = now;
    made["updatedOn"] = now;
    made["serverTimestamp"] = now;
    // Works on the copy before it is stored, so the sending store's totals do not go in with it.
    // The new batch does not exist yet at this point; acceptTransfer totals the product again once
    // it does.
    totalProduct(db, made);
    db.put(QStringLiteral("Product"), id, made);
    return id;
}

// The receiving store takes the units into a batch of its own (the one made from the same sending batch on an
// earlier acceptance, else a new one) of a product of its own.
Reply acceptTransfer(Call &call)
{
    SandboxStore &db = call.store;
    const Json &body = call.body();
    const QString staffId = requiredText(body, "staffInCharge");
    if (call.caller.kind == Caller::Kind::staff && staffId != call.caller.staff)
        return Reply::failure(403, QStringLiteral("The acceptance names another staff member"));
    const auto items = body.find("items");
    if (items == body.end() || !items->is_array() || items->empty())
        return Reply::failure(422, QStringLiteral("\"items\" must list what is accepted"));
    Records records{db};
    const qint64 now = nowMs();
    SalesModelAPI bundle;
    // Kept beside bundle.productBatches because a batch holds its whole stock, not what this
    // acceptance added. The three lists get one entry each per accepted item and are read by the
    // same index further down.
    QList<double> received;             // the units of each received batch, in its order
    QList<QStringList> receivedSerials; // and their serial numbers
    QStringList transfers;
    for (const Json &entry : *items) {
        if (!entry.is_object())
            return Reply::failure(422, QStringLiteral("Each item must be a map"));
        const QString itemId = requiredText(entry, "stockTransferItemId");
        const int quantity = whole(entry, "quantityToAccept");
        Json item = records.required(kItems, itemId, QStringLiteral("transfer item"));
        const QString toId = qtext(item.value("toStoreId", Json()));
        // Only someone with access to the receiving store can accept. It is checked for each item,
        // since the request itself names no store.
        requireStore(db, call.caller, toId);
        // Part of an item can be accepted now and the rest later or never, so the limit is what
        // still waits: of 5 sent with 3 already accepted, at most 2 pass.
        if (item.value("quantityToTransfer", 0) < quantity)
            return Reply::failure(422, QStringLiteral("Only %1 of %2 is still on its way")
                                           .arg(item.value("quantityToTransfer", 0))
                                           .arg(qtext(item.value("name", Json()))));
        ProductBatchModel from = ProductBatchModel::fromJson(records.required(
            QStringLiteral("ProductBatch"), qtext(item.value("fromProductBatchId", Json())), QStringLiteral("batch")));
        const QString serial = qtext(item.value("serialNumber", Json()));
        // The sending batch only trades transferring for transferred, and the count cannot fall
        // below zero. Its stock for sale is untouched, because sendFrom took the units out
        // already, so its product needs no new total here.
        from.transferringStock = std::max(0.0, from.transferringStock.value_or(0) - quantity);
        from.transferredStock = from.transferredStock.value_or(0) + quantity;
        if (!serial.isEmpty()) {
            from.serialNumberTransferring.removeAll(serial);
            from.serialNumberTransferred.append(serial);
        }
        from.updatedOn = now;
        db.put(QStringLiteral("ProductBatch"), from.id, from.toJson());

        // One receiving batch per sending batch and store: units of "pb-1005" accepted in two
        // parts by the same store end up together, those accepted by another store do not.
        const QString madeKey = QStringLiteral("%1>%2").arg(from.id, toId);
        std::optional<Json> made;
        // Runs through to the end without stopping, so the last batch with the key would be the
        // one used.
        for (const Json &batch : db.all(QStringLiteral("ProductBatch"))) {
            if (batch.value("transferredFrom", std::string()) == madeKey.toStdString())
                made = batch;
        }
        ProductBatchModel to;
        if (made) {
            to = ProductBatchModel::fromJson(*made);
        } else {
            // Copies everything, name, prices and tax included, then clears what belongs to the
            // sending batch. Each count and serial list of the model has to be reset below; one
            // left out would start with the sending store's figures. That goes for fields added to
            // the model later, too.
            to = from;
            const qint64 batchId = db.next(QStringLiteral("batchId"), 1001);
            to.id = QStringLiteral("pb-%1").arg(batchId);
            to.batchId = batchId;
            // The store's barcodeSuffix is put in front of the number here: a suffix of 77 and
            // batch 1042 give 771042.
            to.barcode = QStringLiteral("%1%2")
                             .arg(qtext(records.required(QStringLiteral("Store"), toId, QStringLiteral("store"))
                                            .value("barcodeSuffix", Json())))
                             .arg(batchId);
            to.store = toId;
            to.product = receivingProduct(db, item.value("fromProduct", Json()), toId, now);
            to.remainingStock = 0;
            to.availableStock = Number(0.0);
            to.itemsSold = 0;
            to.transferringStock = 0;
            to.transferredStock = 0;
            to.lostStock = 0;
            to.lostTotal = 0;
            to.serialNumberIndexes.clear();
            to.serialNumberRemaining.clear();
            to.serialNumberAvailable.clear();
            to.serialNumberTransferring.clear();
            to.serialNumberTransferred.clear();
            to.serialNumberLost.clear();
            to.serialNumberLostTotal.clear();
            to.createdOn = now;
        }
        // Adds to a new batch and an earlier one alike: 3 units make 3 in a batch just made, or 8
        // in one that held 5.
        to.remainingStock += quantity;
        to.availableStock = Number(to.getAvailableToSale().toDouble() + quantity);
        if (!serial.isEmpty()) {
            to.serialNumberIndexes.append(serial);
            to.serialNumberRemaining.append(serial);
            to.serialNumberAvailable.append(serial);
        }
        to.updatedOn = now;
        Json toJson = to.toJson();
        // The key is no field set on the model, so it is written into the JSON at every save made
        // here. The search above relies on it to find this batch at the next acceptance.
        toJson["transferredFrom"] = text(madeKey);
        db.put(QStringLiteral("ProductBatch"), to.id, toJson);
        retotalProduct(db, to.product, now);
        // A snapshot as of this item. Two items that go into the same batch give two entries, and
        // so two lines on the document.
        bundle.productBatches.append(to);
        received.append(quantity);
        receivedSerials.append(serial.isEmpty() ? QStringList() : QStringList{serial});

        item["quantityToTransfer"] = item.value("quantityToTransfer", 0) - quantity;
        item["quantityTransferred"] = item.value("quantityTransferred", 0) + quantity;
        // Stays pending while any unit of the item waits. The two counts above must already be
        // updated, since the test reads the new value.
        item["status"] = item["quantityToTransfer"] == 0 ? "transferred" : "pending";
        item["toSku"] = text(to.barcode);
        item["toProductBatch"] = to.toJson();
        // Within the rest of the loop body this name hides the list of quantities declared before
        // the loop, so that list has to be appended to above this line.
        const std::optional<Json> received = db.get(QStringLiteral("Product"), to.product.value_or(QString()));
        item["toProduct"] = received ? *received : item.value("fromProduct", Json());
        item["toInChargeStaff"] = staffRecord(db, staffId);
        item["updated"] = now;
        item["updatedById"] = text(staffId);
        (void)StockTransferItemModel::fromJson(item);
        db.put(kItems, itemId, item);
        const QString transferId = transferOfItem(item);
        // Each transfer is noted once, however many of its items are accepted, and its status is
        // worked out after the loop, when all of them are stored.
        if (!transfers.contains(transferId))
            transfers.append(transferId);
    }
    for (const QString &transferId : std::as_const(transfers))
        updateTransferStatus(db, transferId, staffId, now);
    // The acceptance as a purchase document of the receiving store, so its invoice and labels can be printed: the
    // terminal and staff member that took the units in, and one line per batch received.
    const QString terminalId =
        call.caller.kind == Caller::Kind::staff ? call.caller.terminal : qtext(body.value("terminalInUse", Json()));
    const std::optional<Json> terminal = db.get(QStringLiteral("Terminal"), terminalId);
    const QString toStoreId =
        bundle.productBatches.isEmpty() ? storeIdOfCaller(db, call.caller) : bundle.productBatches.constFirst().store;
    InvoiceModel &invoice = bundle.invoice;
    // The document takes the id of the first transfer touched and the next lines its number. The
    // loop above leaves at least one, as items cannot be empty and every entry either adds its
    // transfer or ends the request.
    invoice.id = transfers.value(0);
    invoice.type = QStringLiteral("StockTransfer");
    invoice.number = int(db.get(kTransfers, invoice.id).value_or(Json::object()).value("transferId", 0));
    invoice.createdOn = now;
    invoice.updatedOn = now;
    invoice.store = toStoreId;
    invoice.staff = staffId;
    // A terminal is optional for callers who are not staff; without a record for it the document
    // and its lines name none.
    if (terminal)
        invoice.terminal = terminalId;
    invoice.createdBy = staffId;
    invoice.env = QStringLiteral("productionRelease");
    for (qsizetype i = 0; i < bundle.productBatches.size(); ++i) {
        const ProductBatchModel &batch = bundle.productBatches[i];
        PurchaseModel line;
        // The "-in-" keeps the ids of these lines apart from those of the transfer's items:
        // "tr-7-in-1" beside "tr-7-1".
        line.id = QStringLiteral("%1-in-%2").arg(invoice.id).arg(i + 1);
        line.name = batch.name;
        line.invoice = invoice.id;
        line.store = batch.store;
        line.eanOrUpc = batch.eanOrUpc;
        line.condition = batch.condition;
        line.batchId = QString::number(batch.batchId);
        line.categories = batch.categories;
        line.quantitySold = received.value(i);
        line.costPrice = batch.costPrice;
        // The document is valued at cost: 3 units that cost 4 add 12 to each of the invoice's
        // three totals below, whatever the selling price in line.price.
        line.totalCostPrice = batch.costPrice * line.quantitySold;
        line.price = batch.price;
        line.vat = batch.vat;
        line.barcode = batch.barcode;
        line.product = batch.product;
        line.productBatch = batch.id;
        line.staff = staffId;
        if (terminal)
            line.terminal = terminalId;
        line.serialNumberSold = receivedSerials.value(i);
        line.createdOn = now;
        invoice.totalCostPrice += line.totalCostPrice;
        invoice.totalBasePrice += line.totalCostPrice;
        invoice.totalPrice += line.totalCostPrice;
        bundle.purchases.append(line);
    }
    // Nothing is owed between the stores of one business.
    invoice.totalPaid = invoice.totalPrice;
    // Has to come after the loop, like the paid amount, because the total is complete only then.
    invoice.totalBalance = 0;
    invoice.totalPriceBeforeAdjustments = invoice.totalPrice;
    if (const std::optional<Json> staff = db.get(QStringLiteral("Staff"), staffId))
        bundle.staff = StaffModel::fromJson(*staff);
    if (terminal)
        bundle.terminal = TerminalModel::fromJson(*terminal);
    Json reply = bundle.toJson();
    Json batches = Json::array();
    for (const ProductBatchModel &batch : std::as_const(bundle.productBatches))
        batches.push_back(batch.toJson());
    // Replaces what the bundle wrote under this key with each batch's own full JSON, in the same
    // order.
    reply["productBatches"] = batches;
    return Reply::result(reply);
}

// Units still on their way go back on sale in the sending batch.
Reply cancelTransfer(Call &call)
{
    SandboxStore &db = call.store;
    const Json &body = call.body();
    const QString staffId = requiredText(body, "staffInCharge");
    if (call.caller.kind == Caller::Kind::staff && staffId != call.caller.staff)
        return Reply::failure(403, QStringLiteral("The cancellation names another staff member"));
    if (requiredText(body, "cancelReason").trimmed().isEmpty())
        return Reply::failure(422, QStringLiteral("Give a reason for the cancellation"));
    const auto items = body.find("items");
    if (items == body.end() || !items->is_array() || items->empty())
        return Reply::failure(422, QStringLiteral("\"items\" must list what is cancelled"));
    Records records{db};
    const qint64 now = nowMs();
    QStringList transfers;
    for (const Json &entry : *items) {
        if (!entry.is_object())
            return Reply::failure(422, QStringLiteral("Each item must be a map"));
        // The value is the id of a transfer item, such as "tr-7-2", although the key speaks of the
        // transfer.
        const QString itemId = requiredText(entry, "stockTransferId");
        const int quantity = whole(entry, "quantityToCancel");
        Json item = records.required(kItems, itemId, QStringLiteral("transfer item"));
        // Either side can cancel: access to the sending or to the receiving store is enough,
        // whereas accepting needs the receiving one.
        if (!mayUseStore(db, call.caller, qtext(item.value("fromStoreId", Json()))) &&
            !mayUseStore(db, call.caller, qtext(item.value("toStoreId", Json()))))
            return Reply::failure(403, QStringLiteral("You have no access to this store"));
        if (item.value("quantityToTransfer", 0) < quantity)
            return Reply::failure(422, QStringLiteral("Only %1 of %2 is still on its way")
                                           .arg(item.value("quantityToTransfer", 0))
                                           .arg(qtext(item.value("name", Json()))));
        ProductBatchModel from = ProductBatchModel::fromJson(records.required(
            QStringLiteral("ProductBatch"), qtext(item.value("fromProductBatchId", Json())), QStringLiteral("batch")));
        const QString serial = qtext(item.value("serialNumber", Json()));
        from.transferringStock = std::max(0.0, from.transferringStock.value_or(0) - quantity);
        // Undoes what sendFrom did to the batch: 4 units sent from 10 left 6 remaining and 6 for
        // sale, and cancelling them brings both back to 10. A serial number returns to the same
        // two lists it was taken from.
        from.remainingStock += quantity;
        from.availableStock = Number(from.getAvailableToSale().toDouble() + quantity);
        if (!serial.isEmpty()) {
            from.serialNumberTransferring.removeAll(serial);
            from.serialNumberRemaining.append(serial);
            from.serialNumberAvailable.append(serial);
        }
        from.updatedOn = now;
        db.put(QStringLiteral("ProductBatch"), from.id, from.toJson());
        // Needed here, unlike for the sending batch in acceptTransfer, because the stock for sale
        // changes.
        retotalProduct(db, from.product, now);
        item["quantityToTransfer"] = item.value("quantityToTransfer", 0) - quantity;
        item["quantityCancelled"] = item.value("quantityCancelled", 0) + quantity;
        // Until nothing waits the item keeps its status. Of 5 units with 3 accepted, cancelling
        // the other 2 makes it "transferred". The word for an item is "cancel", while
        // updateTransferStatus writes "cancelled" on the transfer.
        if (item["quantityToTransfer"] == 0)
            item["status"] = item.value("quantityTransferred", 0) > 0 ? "transferred" : "cancel";
        // A later cancellation of the same item overwrites the reason given earlier.
        item["cancelReason"] = body["cancelReason"];
        item["updated"] = now;
        item["updatedById"] = text(staffId);
        db.put(kItems, itemId, item);
        const QString transferId = transferOfItem(item);
        if (!transfers.contains(transferId))
            transfers.append(transferId);
    }
    for (const QString &transferId : std::as_const(transfers))
        updateTransferStatus(db, transferId, staffId, now);
    return Reply::result(nullptr);
}

// A filter left empty lets every record through; when both stores are given, both have to match.
bool matchesParties(const Json &record, const Call &call, const char *fromKey, const char *toKey)
{
    const QString fromStore = call.query("fromStore");
    const QString toStore = call.query("toStore");
    return (fromStore.isEmpty() || qtext(record.value(fromKey, Json())) == fromStore) &&
           (toStore.isEmpty() || qtext(record.value(toKey, Json())) == toStore);
}

bool matchesTransferId(const Json &record, const QString &wanted, const char *idKey)
{
    if (wanted.isEmpty())
        return true;
    // Takes the number with or without its letters: "TR7", "tr 7" and "7" all find transferId 7. A
    // full id such as "tr-7" matches only as the exact text under idKey, since cutting two letters
    // off it leaves "-7".
    QString number = wanted;
    if (number.startsWith(QLatin1String("TR"), Qt::CaseInsensitive))
        number = number.mid(2);
    return qtext(record.value(idKey, Json())) == wanted ||
           QString::number(record.value("transferId", 0)) == number.trimmed();
}

// A transfer as the lists show it: with its two stores and the cost of every unit sent (waiting, accepted or
// cancelled), which the stored record leaves out.
Json listedTransfer(SandboxStore &db, Json transfer)
{
    // Fills in the stores as they are now, or null for one without a record. The transfer came in
    // by value, so none of this reaches the stored record.
    for (const auto &[idKey, recordKey] : {std::pair{"fromStoreId", "fromStore"}, std::pair{"toStoreId", "toStore"}}) {
        const std::optional<Json> store = db.get(QStringLiteral("Store"), qtext(transfer.value(idKey, Json())));
        transfer[recordKey] = store ? *store : Json();
    }
    // The staff member who sent it ("Created" on the transfer lists).
    transfer["createdStaff"] = staffRecord(db, qtext(transfer.value("createdStaffId", Json())));
    const QString id = qtext(transfer.value("_id", Json()));
    double cost = 0;
    for (const Json &item : db.all(kItems)) {
        if (transferOfItem(item) != id)
            continue;
        // For an item of 5 units at a cost of 8, with 2 waiting, 2 accepted and 1 cancelled, this
        // gives 5 units and adds 40.
        const double units = item.value("quantityToTransfer", 0.0) + item.value("quantityTransferred", 0.0) +
                             item.value("quantityCancelled", 0.0);
        cost += item.value("costPrice", 0.0) * units;
    }
    transfer["totalCostPrice"] = cost;
    return transfer;
}

// The transfers the store sent or received, newest first.
Reply listTransfers(Call &call)
{
    const QString storeId = call.args[0];
    requireStore(call.store, call.caller, storeId);
    const QString wanted = call.query("transferId");
    // Prepending turns the order of the stored records round, which is what puts the newest on
    // top. The whole list is built before the page is cut from it, so costs are worked out for
    // transfers on other pages too.
    QList<Json> found;
    for (const Json &transfer : call.store.all(kTransfers)) {
        const bool ours = qtext(transfer.value("fromStoreId", Json())) == storeId ||
                          qtext(transfer.value("toStoreId", Json())) == storeId;
        if (ours && matchesParties(transfer, call, "fromStoreId", "toStoreId") &&
            matchesTransferId(transfer, wanted, "_id"))
            found.prepend(listedTransfer(call.store, transfer));
    }
    return Reply::result(pageOfRecords(found, pageOf(call.request.query), "stockTransfers"));
}

Reply listTransferItems(Call &call)
{
    const QString storeId = call.args[0];
    requireStore(call.store, call.caller, storeId);
    const QString wanted = call.query("transferId");
    const QString query = call.query("query");
    QList<Json> found;
    for (const Json &item : call.store.all(kItems)) {
        const bool ours =
            qtext(item.value("fromStoreId", Json())) == storeId || qtext(item.value("toStoreId", Json())) == storeId;
        if (!ours || !matchesParties(item, call, "fromStoreId", "toStoreId"))
            continue;
        // The filter may be the transfer's id, its number in any form matchesTransferId takes, or
        // the id of a single item.
        if (!wanted.isEmpty() && transferOfItem(item) != wanted && !matchesTransferId(item, wanted, "_id"))
            continue;
        // When both parameters hold the same text, the test above has already dealt with it;
        // looking for "TR7" in names and codes as well would drop the very items it found.
        if (!query.isEmpty() && query != wanted &&
            !qtext(item.value("name", Json())).contains(query, Qt::CaseInsensitive) &&
            !qtext(item.value("fromSku", Json())).contains(query, Qt::CaseInsensitive))
            continue;
        found.append(item);
    }
    return Reply::result(pageOfRecords(found, pageOf(call.request.query), "stockTransferItems"));
}

// What the store could send: its batches whose name or code holds the typed text.
Reply autocomplete(Call &call)
{
    const QString storeId = call.args[0];
    requireStore(call.store, call.caller, storeId);
    const QString query = call.query("query");
    Json list = Json::array();
    // The store's batches in id order, read until the list is full.
    StoreLookups(call.store).eachOfStore(QStringLiteral("ProductBatch"), storeId, [&](const Json &batch) {
        // In this callback true means go on to the next batch, so a batch that does not fit is
        // skipped and the reading continues.
        if (qtext(batch.value("store", Json())) != storeId || isTrue(batch, "deleted"))
            return true;
        const QString name = qtext(batch.value("name", Json()));
        if (!query.isEmpty() && !name.contains(query, Qt::CaseInsensitive) &&
            !qtext(batch.value("barcode", Json())).contains(query, Qt::CaseInsensitive))
            return true;
        list.push_back(Json{{"name", text(name)}, {"sku", batch.value("barcode", Json())}, {"_id", batch["_id"]}});
        // False after the twentieth entry ends the reading.
        return list.size() < 20;
    });
    return Reply::result(list);
}

} // namespace

// Sends through sendFrom, so the seeded transfer gets the same items and batch counts as one sent
// over the route. It makes a single transfer and returns; if no batch qualifies it makes none.
void seedStockTransfers(SandboxStore &store, qint64 nowMs)
{
    // Two cases of an accessory on their way from the demo store to the north one, sent by its manager three days
    // ago (before this week's stock-take opened).
    for (const Json &batch : store.all(QStringLiteral("ProductBatch"))) {
        // Asks for at least 4 on sale so that sending 2 leaves at least 2 in the demo store.
        if (qtext(batch.value("store", Json())) != kStoreId || batch.value("availableStock", 0.0) < 4)
            continue;
        const std::optional<Json> product = store.get(QStringLiteral("Product"), qtext(batch.value("product", Json())));
        // A serialised batch would need one entry per serial number, and the entry below sends 2
        // units without any.
        if (!product || isTrue(*product, "enableSerialNumber"))
            continue;
        Json items = Json::array();
        items.push_back(Json{{"sku", batch.value("barcode", Json())},
                             {"productBatchId", batch.value("_id", Json())},
                             {"quantityToTransfer", 2},
                             {"serialNumber", nullptr}});
        // The stores have no administrator until the first sign-in: the copies the transfer's lines carry name the
        // seed as their creator, and the stores themselves are left as they were.
        QList<Json> stores;
        for (const QString &id : {kStoreId, kSecondStoreId}) {
            const std::optional<Json> record = store.get(QStringLiteral("Store"), id);
            if (!record)
                return;
            // The record is kept as it was before the name goes in, to be put back after the
            // sending.
            stores.append(*record);
            Json named = *record;
            if (qtext(named.value("creatorUid", Json())).isEmpty())
                named["creatorUid"] = "sandbox-seed";
            // sendFrom reads the stores from the database itself, so the changed records have to
            // be stored before it is called.
            store.put(QStringLiteral("Store"), id, named);
        }
        const Reply sent =
            sendFrom(store, kStoreId,
                     Json{{"to", text(kSecondStoreId)}, {"staff", text(demoStaff().first().id)}, {"items", items}},
                     nowMs - 3 * 86400000LL);
        // Restored before the reply is looked at, so a refusal that comes back as a reply leaves
        // the stores as they were, too.
        for (const Json &record : stores)
            store.put(QStringLiteral("Store"), qtext(record.value("_id", Json())), record);
        if (sent.status >= 400)
            throw StoreError("The seed's transfer was refused: " + sent.body.toStdString());
        return;
    }
}

void addStockTransferRoutes(RouteTable &routes)
{
    // The star is the id of the store, which the handlers read as call.args[0]. Accept and cancel
    // have none in their path and take the stores from each item instead.
    routes.add("POST", "stock/transfer/*", sendTransfer);
    routes.add("PUT", "stock/transfer/accept", acceptTransfer);
    routes.add("PUT", "stock/transfer/cancel", cancelTransfer);
    routes.add("GET", "stock/transfer/*", listTransfers);
    routes.add("GET", "stock/transfer/items/*", listTransferItems);
    routes.add("GET", "stock/transfer/autocomplete/*", autocomplete);
}

} // namespace pos::sandbox
