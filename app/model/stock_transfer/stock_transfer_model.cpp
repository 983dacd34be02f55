/*
 * Reads whole stock transfers and pages of them from JSON, and writes a single transfer back. Most
 * values pass through unchanged, but the two date-times are parsed into QDateTime on reading and
 * formatted again on writing. The creating member goes through the embedded staff form in both
 * directions, which keeps the PIN-password out of the output and lets such output be read again.
 */
#include "model/stock_transfer/stock_transfer_model.h"

#include "model/json_read.h"

namespace pos {

namespace {

// A required ISO 8601 date-time text; a text that is not one fails the read.
QDateTime isoDateTime(const Json &json, std::string_view key)
{
    const QString text = read::required<QString>(json, key);
    // An unparsable text gives an invalid QDateTime, not an error, so validity has to be tested
    // before the value is used.
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        read::fail(key, QStringLiteral("\"%1\" is not a date-time").arg(text));
    // A stamp with a zone is held in UTC, one without as local time, and each written back in that form.
    if (moment.timeSpec() != Qt::LocalTime)
        moment = moment.toUTC();
    // A time of 12:00:00.000+02:00 becomes 10:00:00.000Z: the same moment, but the original offset
    // is gone. A time of 12:00:00.000 without a zone stays as it is, and which moment it means
    // depends on the machine's time zone.
    return moment;
}

// The suffix follows from the time spec set in isoDateTime: UTC values end in "Z", local ones have
// none. Milliseconds are always written, so 12:00:00Z comes back as 12:00:00.000Z.
QString transferIsoText(const QDateTime &moment)
{
    return moment.toString(Qt::ISODateWithMs);
}

} // namespace

StockTransferModel StockTransferModel::fromJson(const Json &json)
{
    read::requireObject(json, "StockTransferModel");
    StockTransferModel t;
    t.id = read::required<QString>(json, "_id");
    t.status = read::required<QString>(json, "status");
    t.createdStaffId = read::required<QString>(json, "createdStaffId");
    t.fromStoreId = read::required<QString>(json, "fromStoreId");
    t.toStoreId = read::required<QString>(json, "toStoreId");
    t.businessId = read::required<QString>(json, "businessId");
    t.createdById = read::required<QString>(json, "createdById");
    t.updatedById = read::required<QString>(json, "updatedById");
    t.deleted = read::required<bool>(json, "deleted");
    t.blocked = read::required<bool>(json, "blocked");
    t.updated = read::required<qint64>(json, "updated");
    t.created = read::required<qint64>(json, "created");
    // Read independently of the integer `created` above; neither is derived from the other or
    // compared with it.
    t.createdAt = isoDateTime(json, "createdAt");
    t.updatedAt = isoDateTime(json, "updatedAt");
    // Must be present and an int here, whereas a transfer line holds its transferId as an optional
    // Number.
    t.transferId = read::required<int>(json, "transferId");
    // Written without the PIN-password, so read so too.
    t.createdStaff = read::optionalRecordWith(json, "createdStaff", &StaffModel::fromEmbeddedJson);
    t.fromStore = read::optionalRecord<StoreModel>(json, "fromStore");
    t.toStore = read::optionalRecord<StoreModel>(json, "toStore");
    // The five totals may be left out and then hold a default Number, so a missing total cannot be
    // told from one sent with that value.
    t.totalQuantityToTransfer = read::orDefault<Number>(json, "totalQuantityToTransfer", Number());
    t.totalQuantity = read::orDefault<Number>(json, "totalQuantity", Number());
    t.totalQuantityCancelled = read::orDefault<Number>(json, "totalQuantityCancelled", Number());
    t.totalPrice = read::orDefault<Number>(json, "totalPrice", Number());
    t.totalCostPrice = read::orDefault<Number>(json, "totalCostPrice", Number());
    return t;
}

Json StockTransferModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "_id", id);
    write::always(json, "status", status);
    write::always(json, "createdStaffId", createdStaffId);
    write::always(json, "fromStoreId", fromStoreId);
    write::always(json, "toStoreId", toStoreId);
    write::always(json, "businessId", businessId);
    write::always(json, "createdById", createdById);
    write::always(json, "updatedById", updatedById);
    write::always(json, "deleted", deleted);
    write::always(json, "blocked", blocked);
    write::always(json, "updated", updated);
    write::always(json, "created", created);
    write::always(json, "createdAt", transferIsoText(createdAt));
    write::always(json, "updatedAt", transferIsoText(updatedAt));
    write::always(json, "transferId", transferId);
    // Converted here through toEmbeddedJson, because passing createdStaff itself to write::always
    // would leave the choice of staff form, and so of the PIN-password, to that function. Without
    // a creating member the optional stays empty and is still passed on.
    std::optional<JsonValue> staff;
    if (createdStaff)
        staff = JsonValue(createdStaff->toEmbeddedJson());
    write::always(json, "createdStaff", staff);
    write::always(json, "fromStore", fromStore);
    write::always(json, "toStore", toStore);
    write::always(json, "totalQuantityToTransfer", totalQuantityToTransfer);
    write::always(json, "totalQuantity", totalQuantity);
    write::always(json, "totalQuantityCancelled", totalQuantityCancelled);
    write::always(json, "totalPrice", totalPrice);
    // With totalCostPrice left out, a transfer read back from this JSON holds the default value
    // for it.
    return json;
}

StockTransfersModel StockTransfersModel::fromJson(const Json &json)
{
    read::requireObject(json, "StockTransfersModel");
    StockTransfersModel page;
    // Null entries are skipped, so the list may be shorter than the array sent.
    page.stockTransfers = read::recordListSkippingNulls<StockTransferModel>(json, "stockTransfers");
    page.page = read::optional<int>(json, "page");
    return page;
}

} // namespace pos
