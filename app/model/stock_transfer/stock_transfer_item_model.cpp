/*
 * Reads the lines of stock transfers, and pages of them, from JSON. The reader is stricter than
 * the model: many values are checked and then dropped, so a line can fail because of a key that no
 * member holds. Nested records go through their own models' readers, and staff through the
 * embedded form. Even the transfer nested in a line is parsed in full and discarded, so a bad
 * date-time inside it fails the whole line.
 */
#include "model/stock_transfer/stock_transfer_item_model.h"

#include "model/json_read.h"
#include "model/product_batch_model.h"
#include "model/stock_transfer/stock_transfer_model.h"

namespace pos {

namespace {

// An id and its populated record, both required.
template<typename R>
R idAndRecord(const Json &json, std::string_view idKey, std::string_view recordKey)
{
    // Only the type of the id is checked; the caller gets the record alone, and the two ids are
    // not compared.
    read::check<QString>(json, idKey);
    return read::record<R>(json, recordKey);
}

// The same for a staff member, who may come without their PIN-password.
StaffModel idAndStaff(const Json &json, std::string_view idKey, std::string_view recordKey)
{
    read::check<QString>(json, idKey);
    // Tested before the read because the result is dereferenced below, which an empty optional
    // would make undefined. This relies on read::fail not returning.
    if (read::isMissing(json, recordKey))
        read::fail(recordKey, QStringLiteral("is required"));
    return *read::optionalRecordWith(json, recordKey, &StaffModel::fromEmbeddedJson);
}

} // namespace

StockTransferItemModel StockTransferItemModel::fromJson(const Json &json)
{
    read::requireObject(json, "StockTransferItemModel");
    StockTransferItemModel i;
    i.id = read::required<QString>(json, "_id");
    // A check without an assignment still decides which input is accepted; removing one as unused
    // would loosen the reader.
    read::check<QStringList>(json, "categories");
    read::check<double>(json, "cess");
    i.name = read::required<QString>(json, "name");
    read::check<QString>(json, "description");
    (void)read::orDefault<QString>(json, "eanOrUpc", QString());
    (void)read::orDefault<QString>(json, "imeiOrSn", QString());
    i.condition = read::required<QString>(json, "condition");
    i.image = read::required<QString>(json, "image");
    i.type = read::required<QString>(json, "type");
    (void)read::optional<qint64>(json, "expireOn");
    i.costPrice = read::required<double>(json, "costPrice");
    i.transferId = read::optional<Number>(json, "transferId");
    read::check<double>(json, "price");
    // All six tax keys are held to the same rule, whichever of them applies to the line: a number
    // under "vat" does not excuse a text under "igst".
    for (const char *tax : {"vat", "gst", "sgst", "cgst", "igst", "utgst"})
        read::check<double>(json, tax);
    read::check<QString>(json, "barcode");
    i.quantityToTransfer = read::required<int>(json, "quantityToTransfer");
    i.status = read::required<QString>(json, "status");
    i.fromSku = read::required<QString>(json, "fromSku");
    i.toSku = read::optional<QString>(json, "toSku");
    i.serialNumber = read::optional<QString>(json, "serialNumber");
    (void)idAndRecord<ProductModel>(json, "fromProductId", "fromProduct");
    i.toProduct = read::optionalRecord<ProductModel>(json, "toProduct");
    (void)idAndRecord<ProductBatchModel>(json, "fromProductBatchId", "fromProductBatch");
    (void)read::optionalRecord<ProductBatchModel>(json, "toProductBatch");
    i.fromInChargeStaff = idAndStaff(json, "fromInChargeStaffId", "fromInChargeStaff");
    // Unlike the sending side, the receiving member may be absent and no id key is checked for
    // them. The receiving store below is still required.
    i.toInChargeStaff = read::optionalRecordWith(json, "toInChargeStaff", &StaffModel::fromEmbeddedJson);
    i.fromStore = idAndRecord<StoreModel>(json, "fromStoreId", "fromStore");
    i.toStore = idAndRecord<StoreModel>(json, "toStoreId", "toStore");
    read::check<QString>(json, "businessId");
    (void)read::optionalRecord<StockTransferModel>(json, "stockTransfer");
    read::check<QString>(json, "createdById");
    read::check<QString>(json, "updatedById");
    read::check<bool>(json, "deleted");
    read::check<bool>(json, "blocked");
    i.updated = read::required<qint64>(json, "updated");
    i.created = read::required<qint64>(json, "created");
    read::check<QString>(json, "createdAt");
    read::check<QString>(json, "updatedAt");
    return i;
}

StockTransferItemsModel StockTransferItemsModel::fromJson(const Json &json)
{
    read::requireObject(json, "StockTransferItemsModel");
    StockTransferItemsModel page;
    // Null entries are left out, so an array of two lines and a null gives two items.
    page.stockTransferItems = read::recordListSkippingNulls<StockTransferItemModel>(json, "stockTransferItems");
    page.page = read::optional<int>(json, "page");
    return page;
}

} // namespace pos
