/*
 * Turns the two kinds of invoice line, sold and purchased, from JSON into records and back, and
 * tells where one serial number of a purchase line stands in its buyback. Each kind has one
 * template reader behind both of its entry points, and the two readers share the handling of the
 * unit type. A line can carry its invoice or return, whose reader may read lines again. The
 * writers send a line's own fields and leave out those populated records. The two kinds have many
 * keys in common but do not read all of them the same way, so a change to one reader does not
 * carry over to the other.
 */
#include "model/invoice_line.h"

#include "model/cart_item_model.h"
#include "model/json_read.h"
#include "util/enum/enum_traits.h"

namespace pos {

namespace {

// Missing or null is `unit` without the parse; anything else must be a text.
template<read::JsonSource V>
ProductUnitType readUnitType(const V &json)
{
    // The optional keeps a missing unit apart from an empty text: an empty text did come, so it
    // goes to the parser instead of becoming unit here.
    const std::optional<QString> text = read::optional<QString>(json, "productUnitType");
    return text ? CartItemModel::_parseProductUnitType(*text) : ProductUnitType::unit;
}

// Both writers go through this, so sales and purchases name a unit alike.
// CartItemModel::_parseProductUnitType reads the same key back, so a change to the form written
// here has to be matched there.
Json qualifiedUnitType(ProductUnitType unit)
{
    return enumQualified(unit).toStdString();
}

} // namespace

namespace {

// Serves both SaleModel::fromJson and SaleModel::fromElement. Keys are read from top to bottom and
// the first failure ends the read, so the order decides which error a line with several faults
// reports.
template<read::JsonSource V>
SaleModel readSale(const V &json)
{
    read::requireObject(json, "SaleModel");
    SaleModel s;
    s.productUnitType = readUnitType(json);
    // The categories and the name are the two keys a sold line must have. A line without one of
    // them fails, and so does the invoice whose list it is in.
    s.categories = read::required<QStringList>(json, "categories");
    // The quantities of a sale go by whether the key is present, while readPurchase reads the same
    // two keys with plain parsed. Pick the helper by the record and field, not by the key's name
    // alone.
    s.quantitySold = read::parsedIfPresent(json, "quantitySold", 0.0);
    s.quantityReturned = read::parsedIfPresent(json, "quantityReturned", 0.0);
    s.returned = read::optional<bool>(json, "returned");
    // The field is a plain text, so a line that came without a reason looks the same as one whose
    // reason is empty.
    s.returnReason = read::orDefault<QString>(json, "returnReason", QString());
    s.reverseTax = read::optional<bool>(json, "reverseTax");
    s.productDiscount = read::optionalRecord<ProductDiscountModel>(json, "productDiscount");
    s.deleted = read::optional<bool>(json, "deleted");
    s.blocked = read::optional<bool>(json, "blocked");
    s.synced = read::optional<bool>(json, "synced");
    // Optional on a line, unlike the id of an invoice, so code that looks lines up by id has to
    // allow for one that has none.
    s.id = read::optional<QString>(json, "_id");
    s.name = read::required<QString>(json, "name");
    s.description = read::optional<QString>(json, "description");
    s.image = read::optional<QString>(json, "image");
    s.invoice = read::optional<QString>(json, "invoice");
    s.invoiceReturn = read::optional<QString>(json, "invoiceReturn");
    s.oldBarcode = read::optional<QString>(json, "oldBarcode");
    s.store = read::optional<QString>(json, "store");
    s.eanOrUpc = read::optional<QString>(json, "eanOrUpc");
    s.imeiOrSn = read::optional<QString>(json, "imeiOrSn");
    s.condition = read::optional<QString>(json, "condition");
    // Lines of some documents come without a batch number; such a line has none rather than failing the document.
    s.batchId = read::optionalTextForm(json, "batchId").value_or(QString());
    // The cost, the price and the taxes name no fallback, while the discounts and sold values
    // between them count as 0.0 when they did not come.
    s.costPrice = read::parsed(json, "costPrice");
    s.totalCostPrice = read::parsed(json, "totalCostPrice");
    s.price = read::parsed(json, "price");
    s.discount = read::parsed(json, "discount", 0.0);
    s.soldValue = read::parsed(json, "soldValue", 0.0);
    s.totalSoldValue = read::parsed(json, "totalSoldValue", 0.0);
    s.totalDiscount = read::parsed(json, "totalDiscount", 0.0);
    s.vat = read::parsed(json, "vat");
    s.gst = read::parsed(json, "gst");
    s.sgst = read::parsed(json, "sgst");
    s.cgst = read::parsed(json, "cgst");
    s.igst = read::parsed(json, "igst");
    s.utgst = read::parsed(json, "utgst");
    s.barcode = read::optional<QString>(json, "barcode");
    s.product = read::optional<QString>(json, "product");
    // The key may hold the batch's id or the whole batch. Only the id is kept in either case; the
    // batch as a record comes from productBatchData below.
    s.productBatch = read::idOfIdOrRecord(json, "productBatch");
    s.staff = read::optional<QString>(json, "staff");
    s.terminal = read::optional<QString>(json, "terminal");
    s.customer = read::optional<QString>(json, "customer");
    s.buyBackExpireOn = read::optional<qint64>(json, "buyBackExpireOn");
    s.createdOn = read::optional<qint64>(json, "createdOn");
    s.updatedOn = read::optional<qint64>(json, "updatedOn");
    s.createdBy = read::optional<QString>(json, "createdBy");
    s.syncedOn = read::optional<qint64>(json, "syncedOn");
    s.env = read::optional<QString>(json, "env");
    s.createdAt = read::optional<QString>(json, "createdAt");
    s.updatedAt = read::optional<QString>(json, "updatedAt");
    // A missing list of serial numbers becomes an empty one, so callers can search and loop
    // without a test. They cannot tell from it whether the line came without the key.
    s.serialNumberReturned = read::orDefault<QStringList>(json, "serialNumberReturned", {});
    s.serialNumberSold = read::orDefault<QStringList>(json, "serialNumberSold", {});
    s.serialNumberRemaining = read::orDefault<QStringList>(json, "serialNumberRemaining", {});
    // A plain flag with false for missing, unlike returned, deleted, blocked and synced, which
    // keep the absent state.
    s.enablePartialQuantity = read::orDefault<bool>(json, "enablePartialQuantity", false);
    s.metadata = read::mapIfMap(json, "metadata");
    s.exchangeItem = read::orDefault<bool>(json, "exchangeItem", false);
    // From this key to the end of the reader, nothing has a counterpart in SaleModel::toJson.
    // These values are there for code that received the line and are gone once it has been written
    // and read again.
    s.buyBackQuantitySold = read::parsedIfPresent(json, "buyBackQuantitySold", 0.0);
    s.buyBackQuantityReturned = read::parsedIfPresent(json, "buyBackQuantityReturned", 0.0);
    s.buyBackQuantityRemaining = read::parsedIfPresent(json, "buyBackQuantityRemaining", 0.0);
    s.buyBackQuantityCancelled = read::parsedIfPresent(json, "buyBackQuantityCancelled", 0.0);
    // The original invoice wins; the other key is then not read at all.
    s.invoiceData = read::sharedRecord<InvoiceModel>(
        json, read::isMissing(json, "originalInvoice") ? "invoiceData" : "originalInvoice");
    s.productBatchData = read::sharedRecord<ProductBatchModel>(json, "productBatchData");
    // The same choice as for the invoice. When both keys came, only originalInvoiceReturn is read,
    // so a malformed invoiceReturnData beside it cannot fail the line. When neither came, the
    // other key is tried, is missing as well, and the line has no return.
    s.invoiceReturnData = read::sharedRecord<InvoiceReturnModel>(
        json, read::isMissing(json, "originalInvoiceReturn") ? "invoiceReturnData" : "originalInvoiceReturn");
    // Kept on a sold line, while readPurchase checks the same key and throws the result away.
    s.categoriesData = read::optionalRecordList<CategoryModel>(json, "categoriesData");
    s.customerData = read::sharedRecord<CustomerModel>(json, "customerData");
    s.supplierData = read::sharedRecord<SupplierModel>(json, "supplierData");
    s.isReconciliationItem = read::orDefault<bool>(json, "isReconciliationItem", false);
    s.buyBackSerialNumberSold = read::orDefault<QStringList>(json, "buyBackSerialNumberSold", {});
    s.buyBackSerialNumberCancelled = read::orDefault<QStringList>(json, "buyBackSerialNumberCancelled", {});
    s.buyBackSerialNumberRemaining = read::orDefault<QStringList>(json, "buyBackSerialNumberRemaining", {});
    return s;
}

} // namespace

SaleModel SaleModel::fromJson(const Json &json)
{
    return readSale(json);
}

// Differs from fromJson only in the source type handed to the template, so both accept and refuse
// the same lines.
SaleModel SaleModel::fromElement(const JsonElement &json)
{
    return readSale(json);
}

// Defaulted here and not in the class because a line holds an invoice and an invoice holds lines:
// the comparison needs both types complete. Members are compared in the order of their
// declaration, up to the first difference.
bool SaleModel::operator==(const SaleModel &) const = default;

// Writes the line itself without the records populated into it. A new field has to be added both
// here and in readSale if it is to survive being written and read back.
Json SaleModel::toJson() const
{
    Json json = Json::object();
    // Set directly because qualifiedUnitType already gives a finished JSON value. The unit is
    // written even if the line came without one, as unit.
    json["productUnitType"] = qualifiedUnitType(productUnitType);
    write::always(json, "categories", categories);
    write::always(json, "quantitySold", quantitySold);
    write::always(json, "quantityReturned", quantityReturned);
    write::always(json, "returned", returned);
    write::always(json, "returnReason", returnReason);
    write::always(json, "reverseTax", reverseTax);
    write::always(json, "productDiscount", productDiscount);
    write::always(json, "deleted", deleted);
    write::always(json, "blocked", blocked);
    write::always(json, "synced", synced);
    write::always(json, "_id", id);
    write::always(json, "name", name);
    write::always(json, "description", description);
    write::always(json, "image", image);
    write::always(json, "invoice", invoice);
    write::always(json, "invoiceReturn", invoiceReturn);
    write::always(json, "oldBarcode", oldBarcode);
    write::always(json, "store", store);
    write::always(json, "eanOrUpc", eanOrUpc);
    write::always(json, "imeiOrSn", imeiOrSn);
    write::always(json, "condition", condition);
    write::always(json, "batchId", batchId);
    write::always(json, "costPrice", costPrice);
    write::always(json, "totalCostPrice", totalCostPrice);
    write::always(json, "price", price);
    write::always(json, "discount", discount);
    write::always(json, "soldValue", soldValue);
    write::always(json, "totalSoldValue", totalSoldValue);
    write::always(json, "totalDiscount", totalDiscount);
    write::always(json, "vat", vat);
    write::always(json, "gst", gst);
    write::always(json, "sgst", sgst);
    write::always(json, "cgst", cgst);
    write::always(json, "igst", igst);
    write::always(json, "utgst", utgst);
    write::always(json, "barcode", barcode);
    write::always(json, "product", product);
    // Goes out as the id alone, even when the line came with the whole batch under this key.
    write::always(json, "productBatch", productBatch);
    write::always(json, "staff", staff);
    write::always(json, "terminal", terminal);
    write::always(json, "customer", customer);
    write::always(json, "buyBackExpireOn", buyBackExpireOn);
    write::always(json, "createdOn", createdOn);
    write::always(json, "updatedOn", updatedOn);
    write::always(json, "createdBy", createdBy);
    write::always(json, "syncedOn", syncedOn);
    write::always(json, "env", env);
    write::always(json, "createdAt", createdAt);
    write::always(json, "updatedAt", updatedAt);
    write::always(json, "serialNumberReturned", serialNumberReturned);
    write::always(json, "serialNumberSold", serialNumberSold);
    write::always(json, "serialNumberRemaining", serialNumberRemaining);
    write::always(json, "enablePartialQuantity", enablePartialQuantity);
    // The only key of a sold line that can be missing from the output; the others are written
    // whatever they hold.
    write::omittedWhenNull(json, "metadata", metadata);
    write::always(json, "exchangeItem", exchangeItem);
    return json;
}

namespace {

// Follows readSale for the keys they share, but a purchase line names a supplier where a sale
// names a customer, has notes, and has no discounts, sold values or metadata. As there, the first
// failure ends the read.
template<read::JsonSource V>
PurchaseModel readPurchase(const V &json)
{
    read::requireObject(json, "PurchaseModel");
    PurchaseModel p;
    p.productUnitType = readUnitType(json);
    // Required together with the name, as on a sold line; the remaining texts, dates and lists may
    // be missing.
    p.categories = read::required<QStringList>(json, "categories");
    p.quantitySold = read::parsed(json, "quantitySold", 0.0);
    p.quantityReturned = read::parsed(json, "quantityReturned", 0.0);
    p.returned = read::optional<bool>(json, "returned");
    p.returnReason = read::orDefault<QString>(json, "returnReason", QString());
    p.notes = read::orDefault<QString>(json, "notes", QString());
    p.deleted = read::optional<bool>(json, "deleted");
    p.blocked = read::optional<bool>(json, "blocked");
    p.synced = read::optional<bool>(json, "synced");
    p.id = read::optional<QString>(json, "_id");
    p.name = read::required<QString>(json, "name");
    p.description = read::optional<QString>(json, "description");
    p.image = read::optional<QString>(json, "image");
    p.invoice = read::optional<QString>(json, "invoice");
    p.store = read::optional<QString>(json, "store");
    p.eanOrUpc = read::optional<QString>(json, "eanOrUpc");
    p.imeiOrSn = read::optional<QString>(json, "imeiOrSn");
    p.condition = read::optional<QString>(json, "condition");
    // No fallback is named for the costs, the price or the taxes. The quantities above and the
    // buyback quantities below pass 0.0.
    p.costPrice = read::parsed(json, "costPrice");
    p.totalCostPrice = read::parsed(json, "totalCostPrice");
    p.price = read::parsed(json, "price");
    p.vat = read::parsed(json, "vat");
    p.gst = read::parsed(json, "gst");
    p.sgst = read::parsed(json, "sgst");
    p.cgst = read::parsed(json, "cgst");
    p.igst = read::parsed(json, "igst");
    p.utgst = read::parsed(json, "utgst");
    p.barcode = read::optional<QString>(json, "barcode");
    p.product = read::optional<QString>(json, "product");
    // Takes a text only, while readSale accepts a whole batch under the same key and keeps its id.
    p.productBatch = read::optional<QString>(json, "productBatch");
    p.staff = read::optional<QString>(json, "staff");
    p.terminal = read::optional<QString>(json, "terminal");
    p.supplier = read::optional<QString>(json, "supplier");
    p.buyBackExpireOn = read::optional<qint64>(json, "buyBackExpireOn");
    p.createdOn = read::optional<qint64>(json, "createdOn");
    p.updatedOn = read::optional<qint64>(json, "updatedOn");
    p.createdBy = read::optional<QString>(json, "createdBy");
    p.syncedOn = read::optional<qint64>(json, "syncedOn");
    p.env = read::optional<QString>(json, "env");
    p.createdAt = read::optional<QString>(json, "createdAt");
    p.updatedAt = read::optional<QString>(json, "updatedAt");
    p.v = read::optional<qint64>(json, "__v");
    // Read as a plain text with an empty fallback. A sold line reads its batch number through
    // optionalTextForm instead, so the two are not interchangeable.
    p.batchId = read::orDefault<QString>(json, "batchId", QString());
    p.serialNumberReturned = read::orDefault<QStringList>(json, "serialNumberReturned", {});
    p.serialNumberSold = read::orDefault<QStringList>(json, "serialNumberSold", {});
    p.serialNumberRemaining = read::orDefault<QStringList>(json, "serialNumberRemaining", {});
    // This list and buyBackSerialNumberCancelled below are the two that buyBackSerialState looks
    // at. If both are missing they are empty, and every serial number asked about then counts as
    // sold back.
    p.buyBackSerialNumberRemaining = read::orDefault<QStringList>(json, "buyBackSerialNumberRemaining", {});
    p.buyBackQuantityReturned = read::parsedIfPresent(json, "buyBackQuantityReturned", 0.0);
    p.buyBackQuantitySold = read::parsedIfPresent(json, "buyBackQuantitySold", 0.0);
    p.buyBackSerialNumberSold = read::orDefault<QStringList>(json, "buyBackSerialNumberSold", {});
    p.buyBackQuantityCancelled = read::parsedIfPresent(json, "buyBackQuantityCancelled", 0.0);
    p.buyBackQuantityRemaining = read::parsed(json, "buyBackQuantityRemaining", 0.0);
    p.buyBackSerialNumberCancelled = read::orDefault<QStringList>(json, "buyBackSerialNumberCancelled", {});
    // Checked, not kept: a malformed category or batch still fails the line.
    (void)read::optionalRecordList<CategoryModel>(json, "categoriesData");
    (void)read::optionalRecord<ProductBatchModel>(json, "productBatchData");
    // The invoice and the return each have one key here; the preference for an original document
    // that readSale applies is not made for purchases. The invoice is read in full, with any lines
    // of its own.
    p.invoiceData = read::optionalRecord<InvoiceModel>(json, "invoiceData");
    p.invoiceReturnData = read::optionalRecord<InvoiceReturnModel>(json, "invoiceReturnData");
    return p;
}

} // namespace

PurchaseModel PurchaseModel::fromJson(const Json &json)
{
    return readPurchase(json);
}

// Shares readPurchase with fromJson, so the required keys and fallbacks are the same for parsed
// reply text.
PurchaseModel PurchaseModel::fromElement(const JsonElement &json)
{
    return readPurchase(json);
}

// Defaulted here for the same reason as the comparison of sold lines: a purchase line and its
// invoice hold each other's types.
bool PurchaseModel::operator==(const PurchaseModel &) const = default;

// No key depends on its value, so every purchase line goes out with the same set of keys. The
// invoice and the return it may carry are not among them.
Json PurchaseModel::toJson() const
{
    Json json = Json::object();
    json["productUnitType"] = qualifiedUnitType(productUnitType);
    write::always(json, "categories", categories);
    write::always(json, "quantitySold", quantitySold);
    write::always(json, "quantityReturned", quantityReturned);
    write::always(json, "returned", returned);
    write::always(json, "returnReason", returnReason);
    write::always(json, "notes", notes);
    write::always(json, "deleted", deleted);
    write::always(json, "blocked", blocked);
    write::always(json, "synced", synced);
    write::always(json, "_id", id);
    write::always(json, "name", name);
    write::always(json, "description", description);
    write::always(json, "image", image);
    write::always(json, "invoice", invoice);
    write::always(json, "store", store);
    write::always(json, "eanOrUpc", eanOrUpc);
    write::always(json, "imeiOrSn", imeiOrSn);
    write::always(json, "condition", condition);
    write::always(json, "costPrice", costPrice);
    write::always(json, "totalCostPrice", totalCostPrice);
    write::always(json, "price", price);
    write::always(json, "vat", vat);
    write::always(json, "gst", gst);
    write::always(json, "sgst", sgst);
    write::always(json, "cgst", cgst);
    write::always(json, "igst", igst);
    write::always(json, "utgst", utgst);
    write::always(json, "barcode", barcode);
    write::always(json, "product", product);
    write::always(json, "productBatch", productBatch);
    write::always(json, "staff", staff);
    write::always(json, "terminal", terminal);
    write::always(json, "supplier", supplier);
    write::always(json, "buyBackExpireOn", buyBackExpireOn);
    write::always(json, "createdOn", createdOn);
    write::always(json, "updatedOn", updatedOn);
    write::always(json, "createdBy", createdBy);
    write::always(json, "syncedOn", syncedOn);
    write::always(json, "env", env);
    write::always(json, "createdAt", createdAt);
    write::always(json, "updatedAt", updatedAt);
    write::always(json, "__v", v);
    write::always(json, "batchId", batchId);
    write::always(json, "serialNumberReturned", serialNumberReturned);
    write::always(json, "serialNumberSold", serialNumberSold);
    write::always(json, "serialNumberRemaining", serialNumberRemaining);
    // A purchase line sends buyback serial numbers and quantities from here on, while
    // SaleModel::toJson writes none of those a sold line holds.
    write::always(json, "buyBackSerialNumberRemaining", buyBackSerialNumberRemaining);
    write::always(json, "buyBackQuantityReturned", buyBackQuantityReturned);
    write::always(json, "buyBackQuantitySold", buyBackQuantitySold);
    write::always(json, "buyBackSerialNumberSold", buyBackSerialNumberSold);
    write::always(json, "buyBackQuantityCancelled", buyBackQuantityCancelled);
    return json;
}

// Looks the serial number up in two lists, and the order matters because the first match wins.
// With A1 remaining and both A1 and B2 cancelled, A1 gives inBuyBack, B2 gives cancelled and C3,
// found in neither, gives soldBack. The match is exact, upper and lower case included.
BuyBackSerialState PurchaseModel::buyBackSerialState(const QString &serialNumber) const
{
    if (buyBackSerialNumberRemaining.contains(serialNumber))
        return BuyBackSerialState::inBuyBack;
    // Reached only when the serial number is no longer remaining, so one that stands in both lists
    // never counts as cancelled.
    if (buyBackSerialNumberCancelled.contains(serialNumber))
        return BuyBackSerialState::cancelled;
    // What is left over, not a match in buyBackSerialNumberSold, which is not consulted. A serial
    // number that was never on this line ends here too, so callers have to pass one that belongs
    // to it.
    return BuyBackSerialState::soldBack;
}

} // namespace pos
