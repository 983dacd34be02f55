/*
 * Reads the backend's answer to a scanned code into a ProductScanModel, and a shared-catalogue
 * article into a GlobalInventoryModel. Each of the two readers is a template over the JSON source,
 * so a record's fromJson and fromElement run the same field list and differ in the source type
 * alone. The article can also be written back as JSON, or turned into a new store product with
 * toNewProduct; the scan answer has no writer.
 */
#include "model/product/product_scan_model.h"

#include "model/json_read.h"

namespace pos {

namespace {

// The field reads rest on the object check being first. name, store and the three flags are
// required, while the remaining fields may be absent.
template<read::JsonSource V>
GlobalInventoryModel readArticle(const V &json)
{
    read::requireObject(json, "GlobalInventoryModel");
    GlobalInventoryModel g;
    // An article without an id still reads and keeps an empty id; the other absent texts stay
    // unset optionals instead.
    g.id = read::orDefault<QString>(json, "id", QString());
    g.name = read::required<QString>(json, "name");
    g.description = read::optional<QString>(json, "description");
    g.eanOrUpc = read::optional<QString>(json, "eanOrUpc");
    g.store = read::required<QString>(json, "store");
    g.image = read::optional<QString>(json, "image");
    g.deleted = read::required<bool>(json, "deleted");
    g.blocked = read::required<bool>(json, "blocked");
    g.synced = read::required<bool>(json, "synced");
    g.serverId = read::optional<QString>(json, "serverId");
    g.serverTimestamp = read::optional<qint64>(json, "serverTimestamp");
    g.createdOn = read::optional<qint64>(json, "createdOn");
    g.createdBy = read::optional<QString>(json, "createdBy");
    return g;
}

template<read::JsonSource V>
ProductScanModel readScan(const V &json)
{
    read::requireObject(json, "ProductScanModel");
    ProductScanModel s;
    s.barcode = read::required<QString>(json, "barcode");
    // Compared exactly; a name the till does not know is taken as a batch code.
    s.resultType = read::enumByName<ProductScanResultType>(json, "resultType", ProductScanResultType::SKU);
    // The three records are read independently of resultType and nothing here compares them with
    // it, so a caller must test the optional it needs even after switching on resultType.
    s.product = read::optionalRecord<ProductModel>(json, "product");
    s.productBatch = read::optionalRecord<ProductBatchModel>(json, "productBatch");
    s.globalInventory = read::optionalRecord<GlobalInventoryModel>(json, "globalInventory");
    s.serialNumberSelected = read::optional<QString>(json, "serialNumberSelected");
    s.serialNumberIndex = read::optional<int>(json, "serialNumberIndex");
    return s;
}

} // namespace

GlobalInventoryModel GlobalInventoryModel::fromJson(const Json &json)
{
    return readArticle(json);
}

GlobalInventoryModel GlobalInventoryModel::fromElement(const JsonElement &json)
{
    return readArticle(json);
}

// Uses the same keys as readArticle, so a field added to one belongs in the other as well or it is
// lost on a round trip.
Json GlobalInventoryModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "id", id);
    write::always(json, "name", name);
    write::always(json, "description", description);
    write::always(json, "eanOrUpc", eanOrUpc);
    write::always(json, "store", store);
    write::always(json, "image", image);
    write::always(json, "deleted", deleted);
    write::always(json, "blocked", blocked);
    write::always(json, "synced", synced);
    write::always(json, "serverId", serverId);
    write::always(json, "serverTimestamp", serverTimestamp);
    write::always(json, "createdOn", createdOn);
    write::always(json, "createdBy", createdBy);
    return json;
}

// Whatever is not set here keeps ProductModel's default: id and store stay empty, and the
// article's own store, flags and timestamps are not carried over. The caller has to supply the
// store.
ProductModel GlobalInventoryModel::toNewProduct() const
{
    ProductModel p;
    p.name = name;
    p.description = description.value_or(QString());
    p.eanOrUpc = eanOrUpc.value_or(QString());
    // Copies the field just set, so this line must stay below it; an article without a code gives
    // an empty barcode too.
    p.barcode = p.eanOrUpc;
    p.image = image.value_or(QString());
    p.condition = QStringLiteral("New");
    p.type = QStringLiteral("product");
    p.enableStock = true;
    p.enableSerialNumber = false;
    p.costPrice = 0;
    p.price = 0;
    // These two are optionals, and setting them makes them present with the value 0 instead of
    // absent.
    p.costPriceFrom = 0.0;
    p.priceFrom = 0.0;
    p.vat = p.gst = p.utgst = p.igst = p.cgst = p.sgst = 0;
    return p;
}

ProductScanModel ProductScanModel::fromJson(const Json &json)
{
    return readScan(json);
}

ProductScanModel ProductScanModel::fromElement(const JsonElement &json)
{
    return readScan(json);
}

ProductScanModel ProductScanModel::fromValue(const JsonValue &value)
{
    return readValue<ProductScanModel>(value);
}

} // namespace pos
