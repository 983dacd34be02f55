// The product group: product listings and search, the scan of a code, a product's batches in stock, and categories.

#include "model/product/category_model.h"
#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "model/product_insight.h"
#include "sandbox_invoicing.h"
#include "sandbox_query.h"
#include "sandbox_routes.h"
#include "sandbox_seed.h"
#include "sandbox_store.h"
#include "sandbox_store_lookups.h"
#include "sandbox_store_reports.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace pos::sandbox {

namespace {

// Lists a store's products, optionally narrowed to a category and to those in stock. The filter
// goes to storeListing rather than being applied to its result, since a page that was cut first
// would lose rows.
Reply listProducts(Call &call)
{
    const QString category = call.query("category");
    const bool inStockOnly = call.query("productStatus") == QLatin1String("inStock");
    // Without a filter the call passes no predicate, so storeListing has no product to test beyond
    // its own search.
    if (category.isEmpty() && !inStockOnly)
        return Reply::result(storeListing(call.store, call.caller, call.query("store"), call.request.query,
                                          QStringLiteral("Product"), {"name", "eanOrUpc", "barcode", "description"},
                                          "products"));
    return Reply::result(
        storeListing(call.store, call.caller, call.query("store"), call.request.query, QStringLiteral("Product"),
                     {"name", "eanOrUpc", "barcode", "description"}, "products",
                     [&category, inStockOnly](const Json &product) {
                         // An unused filter lets the product through, and when both are given both
                         // must hold. A product without a stock figure counts as having none.
                         return (category.isEmpty() || textList(product, "categories").contains(category)) &&
                                (!inStockOnly || product.value("remainingStock", 0.0) > 0);
                     },
                     {"categories", "remainingStock"}));
}

// Runs an ordinary listing and returns the bare array without the page around it. Unlike
// listProducts it does not search the description.
Reply autocompleteProducts(Call &call)
{
    const Json page = storeListing(call.store, call.caller, call.query("store"), call.request.query,
                                   QStringLiteral("Product"), {"name", "eanOrUpc", "barcode"}, "products");
    return Reply::result(page.value("products", Json::array()));
}

// The batch number a stock code (the store's prefix, the number, and for a unit "SN" and its index) may carry:
// the digits after the prefix. Case is ignored as the codes are compared.
std::optional<qint64> numberInStockCode(const QString &code, const QString &prefix)
{
    // The prefix is compared without regard to case, as scanProduct compares the whole code.
    if (!code.startsWith(prefix, Qt::CaseInsensitive))
        return std::nullopt;
    const QString rest = code.mid(prefix.size());
    // A leading minus is stepped over so that a negative number is read whole. With prefix "AB",
    // the code "AB1001SN2" leaves "1001SN2"; the loop stops at the S with end at 4, and the result
    // is 1001.
    qsizetype end = rest.startsWith(QLatin1Char('-')) ? 1 : 0;
    while (end < rest.size() && rest[end] >= QLatin1Char('0') && rest[end] <= QLatin1Char('9'))
        ++end;
    bool ok = false;
    const qint64 number = rest.left(end).toLongLong(&ok);
    // No digits after the prefix, or more than 64 bits can hold, both fail to convert and give no
    // number instead of a wrong one.
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// The batches a scanned code may name, in id order: by barcode, by the batch number of a stock code, by a unit's
// serial number. Each is still tested as a read of every batch would test it.
QList<Json> batchesACodeMayName(SandboxStore &store, const QString &storeId, const QString &code, const QString &prefix)
{
    // The three lookups only narrow the field. Their results may overlap or include batches of
    // other stores, which is why scanProduct checks store, deletion and code again.
    const StoreLookups lookups(store);
    QList<Json> candidates = lookups.batchesWithBarcode(code);
    if (const std::optional<qint64> number = numberInStockCode(code, prefix))
        candidates += lookups.batchesNumbered(*number);
    candidates += lookups.batchesWithSerial(storeId, code);
    const auto idOf = [](const Json &batch) { return batch.value("_id", std::string()); };
    // Sorting by id puts copies of one batch side by side, which std::unique needs, and fixes
    // which batch comes first when several carry the code. Ids are compared as text, so "pb-1002"
    // comes before "pb-999".
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const Json &a, const Json &b) { return idOf(a) < idOf(b); });
    const auto repeated = std::unique(candidates.begin(), candidates.end(),
                                      [&](const Json &a, const Json &b) { return idOf(a) == idOf(b); });
    // std::unique only moves the kept batches to the front; the leftovers behind them must still
    // be erased.
    candidates.erase(repeated, candidates.end());
    return candidates;
}

// Resolves a scanned code, trying batches before products: a batch hit answers "SKU" with the
// batch and its product, a product hit answers "PRODUCT". A barcode shared by a product and one of
// its batches therefore yields the batch. The first match ends the search.
Reply scanProduct(Call &call)
{
    const QString storeId = call.args[0];
    const QString code = call.args[1];
    SandboxStore &store = call.store;
    requireStore(store, call.caller, storeId);
    const QString prefix = qtext(Records{store}
                                     .required(QStringLiteral("Store"), storeId, QStringLiteral("store"))
                                     .value("barcodeSuffix", Json()));
    // Candidates come in id order, so of several matching batches the one with the lowest id in
    // text order is returned.
    for (const Json &batchJson : batchesACodeMayName(store, storeId, code, prefix)) {
        if (qtext(batchJson.value("store", Json())) != storeId || flag(batchJson, "deleted"))
            continue;
        const ProductBatchModel batch = ProductBatchModel::fromJson(batchJson);
        // Stays empty when the code names the batch as a whole, and holds the unit's position when
        // it names a single unit.
        std::optional<qsizetype> unit;
        bool matches = batch.barcode.compare(code, Qt::CaseInsensitive) == 0 ||
                       batch.skuCode(prefix).compare(code, Qt::CaseInsensitive) == 0;
        // Units are looked at only if the batch's own codes did not match, and the loop ends at
        // the first hit. A serial number must match exactly, while a unit's stock code ignores
        // case.
        for (qsizetype i = 0; !matches && i < batch.serialNumberIndexes.size(); ++i) {
            if (batch.serialNumberIndexes[i] == code ||
                batch.unitSkuCode(prefix, i).compare(code, Qt::CaseInsensitive) == 0) {
                matches = true;
                unit = i;
            }
        }
        if (!matches)
            continue;
        const std::optional<Json> product = store.get(QStringLiteral("Product"), batch.product.value_or(QString()));
        Json scan = Json::object();
        scan["barcode"] = text(code);
        scan["resultType"] = "SKU";
        // A batch whose product record is gone is still returned, with a null product.
        scan["product"] = product ? *product : Json();
        scan["productBatch"] = batchJson;
        // Both the serial number and its position in serialNumberIndexes are sent, so the reader
        // can pick out the unit without searching for it.
        if (unit) {
            scan["serialNumberSelected"] = text(batch.serialNumberIndexes[*unit]);
            scan["serialNumberIndex"] = int(*unit);
        }
        return Reply::result(scan);
    }
    for (const Json &product : StoreLookups(store).productsWithCode(code)) {
        if (qtext(product.value("store", Json())) != storeId || flag(product, "deleted"))
            continue;
        const QString ean = qtext(product.value("eanOrUpc", Json()));
        const QString barcode = qtext(product.value("barcode", Json()));
        // Product codes must match exactly, case included. The tests for empty keep a product
        // without a code from matching.
        if ((!ean.isEmpty() && ean == code) || (!barcode.isEmpty() && barcode == code)) {
            Json scan{{"barcode", text(code)}, {"resultType", "PRODUCT"}, {"product", product}};
            return Reply::result(scan);
        }
    }
    return Reply::failure(404, QStringLiteral("No product found for %1").arg(code));
}

// Returns the batches of one product that can still be sold. The product is looked up first for
// its access check alone; its record is not used.
Reply batchesInStock(Call &call)
{
    const QString productId = call.args[0];
    (void)Records{call.store}.ofCallersStore(call.caller, QStringLiteral("Product"), productId,
                                             QStringLiteral("product"));
    Json batches = Json::array();
    // The product's batches through the product index.
    for (const Json &batch : call.store.withValue(QStringLiteral("ProductBatch"), "product", productId)) {
        // What counts is the amount available to sale, not the remaining stock, so a batch whose
        // whole stock is reserved is left out.
        if (!flag(batch, "deleted") && ProductBatchModel::fromJson(batch).getAvailableToSale().toDouble() > 0)
            batches.push_back(batch);
    }
    return Reply::result(batches);
}

Reply trendingCategories(Call &call)
{
    // The store's categories; with filterAvailability only those holding a product in stock.
    const QString storeId = call.query("store");
    // Only the exact text "true" switches the filter on.
    const bool availableOnly = call.query("filterAvailability") == QLatin1String("true");
    // Sifted by the database, and only when asked for: a big store's every product is not parsed.
    const QStringList stocked = availableOnly ? reportStockedCategories(call.store, storeId) : QStringList();
    // The lambda captures by reference, which works because storeListing is called within this
    // statement, while the locals still exist.
    return Reply::result(storeListing(call.store, call.caller, storeId, call.request.query, QStringLiteral("Category"),
                                      {"name"}, "categories", [&](const Json &category) {
                                          return !availableOnly ||
                                                 stocked.contains(qtext(category.value("_id", Json())));
                                      }));
}

Reply listCategories(Call &call)
{
    return Reply::result(storeListing(call.store, call.caller, call.query("store"), call.request.query,
                                      QStringLiteral("Category"), {"name"}, "categories"));
}

// The lookup that fetches the category also checks that the caller may use its store, so no
// separate store check is needed.
Reply categoryDetail(Call &call)
{
    return Reply::result(Records{call.store}.ofCallersStore(call.caller, QStringLiteral("Category"), call.args[0],
                                                            QStringLiteral("category")));
}

// What follows is the catalogue's administration: products, batches and categories created, changed and deleted,
// and the figures of a batch's and a product's sales.

const QString kProduct = QStringLiteral("Product");
// The same name serves for reads, writes and the product index, so a batch is found wherever it
// was written.
const QString kBatch = QStringLiteral("ProductBatch");
const QString kCategory = QStringLiteral("Category");

// Guards the handlers that look keys up in the body. The code after it relies on refuse not coming
// back, as elsewhere in this group. The returned reference points into the call, so it must not
// outlive it.
const Json &bodyObject(const Call &call)
{
    if (!call.body().is_object())
        refuse(400, QStringLiteral("The body is not a JSON object"));
    return call.body();
}

// A body may leave its id out or send null; an id that is sent must be a text equal to the one in
// the path. This stops an edit of one record from being saved over another.
void requireSameId(const Json &body, const QString &id)
{
    auto it = body.find("_id");
    if (it != body.end() && !it->is_null() && !(it->is_string() && qtext(*it) == id))
        refuse(422, QStringLiteral("The record's id does not match the address"));
}

// Deletion here is a flag on a stored record, so lookups have to leave such records out
// themselves, and this is the test they use.
bool live(const Json &record)
{
    return !flag(record, "deleted");
}

// Goes through the product index, so the cost grows with the product's batches and not with the
// store's.
QList<Json> batchesOfProduct(SandboxStore &store, const QString &productId)
{
    QList<Json> out;
    for (const Json &batch : store.withValue(kBatch, "product", productId)) {
        if (live(batch))
            out.append(batch);
    }
    return out;
}

// The order of the list is kept, and no records give an empty array rather than null.
Json jsonList(const QList<Json> &records)
{
    Json list = Json::array();
    for (const Json &record : records)
        list.push_back(record);
    return list;
}

// Shared by creating and changing. The id is set from the argument before the model is read, so an
// id in the body has no effect on the result. Name and prices are checked here; store and EAN are
// the caller's job, since they need the store.
ProductModel readProduct(const Json &body, const QString &id)
{
    Json data = body;
    data["_id"] = text(id);
    ProductModel product = ProductModel::fromJson(data);
    if (product.name.trimmed().isEmpty())
        refuse(422, QStringLiteral("The product needs a name"));
    // NaN passes a "below 0" test, so finiteness is asked for separately.
    if (!std::isfinite(product.price) || product.price < 0 || !std::isfinite(product.costPrice) ||
        product.costPrice < 0)
        refuse(422, QStringLiteral("Prices can't be below 0"));
    return product;
}

// An EAN may be used once among a store's live products; other stores and deleted products do not
// count. Products without one are let through at once. The check reads every product record.
void requireUniqueEan(SandboxStore &store, const ProductModel &product)
{
    if (product.eanOrUpc.trimmed().isEmpty())
        return;
    for (const Json &other : store.all(kProduct)) {
        if (live(other) && qtext(other.value("store", Json())) == product.store &&
            qtext(other.value("_id", Json())) != product.id &&
            qtext(other.value("eanOrUpc", Json())) == product.eanOrUpc)
            refuse(422, QStringLiteral("%1 already has the EAN/UPC %2")
                            .arg(qtext(other.value("name", Json())), product.eanOrUpc));
    }
}

// Creates a product. The store is known only once the body has been read, so access is checked
// after readProduct and before anything is written.
Reply postProduct(Call &call)
{
    const QString id = QStringLiteral("p-%1").arg(call.store.next(QStringLiteral("product"), 1));
    ProductModel product = readProduct(bodyObject(call), id);
    requireStore(call.store, call.caller, product.store);
    requireUniqueEan(call.store, product);
    product.createdOn = nowMs();
    // Copied from the created time instead of asking the clock again, so a new product's times are
    // equal.
    product.updatedOn = product.createdOn;
    product.serverTimestamp = product.createdOn;
    product.deleted = false;
    Json json = product.toJson();
    totalProduct(call.store, json); // a new product has no stock until a batch brings some
    call.store.put(kProduct, id, json);
    return Reply::result(nullptr);
}

// Replaces a product with the one sent, except for what the server owns: its id, store, creation
// details and stock totals. Fields missing from the body are not filled in from the stored record,
// apart from the keys copied below.
Reply putProduct(Call &call)
{
    const QString id = call.args[0];
    const Json stored = Records{call.store}.ofCallersStore(call.caller, kProduct, id, QStringLiteral("product"));
    requireSameId(bodyObject(call), id);
    ProductModel product = readProduct(call.body(), id);
    // Taken from the stored record, so an edit can't move a product to another store. It is set
    // before the EAN check, which compares within product.store.
    product.store = qtext(stored.value("store", Json()));
    requireUniqueEan(call.store, product);
    // With stock on hand, the batches were created under the old setting: createBatch counts units
    // by serial number when it is on and takes a plain quantity when it is off. Switching would
    // leave batches that do not fit the product.
    if (product.enableSerialNumber != flag(stored, "enableSerialNumber") && stored.value("remainingStock", 0.0) > 0)
        refuse(422, QStringLiteral("Serial numbers can't be switched on or off while the product has stock"));
    Json json = product.toJson();
    // Copied as JSON from the old record, and only when present, so a product stored without one
    // of these keys keeps the value from the model.
    for (const char *key : {"createdOn", "createdBy", "serverTimestamp"}) {
        if (stored.contains(key))
            json[key] = stored[key];
    }
    json["updatedOn"] = nowMs();
    // Run on the new JSON before the put, so stock figures sent by the caller are not what decides
    // the product's totals.
    totalProduct(call.store, json);
    call.store.put(kProduct, id, json);
    return Reply::result(nullptr);
}

Reply deleteProduct(Call &call)
{
    const QString id = call.args[0];
    Json product = Records{call.store}.ofCallersStore(call.caller, kProduct, id, QStringLiteral("product"));
    // Totals are worked out afresh before the test, so the decision rests on the batches and not
    // on a figure saved earlier.
    totalProduct(call.store, product);
    if (product.value("remainingStock", 0.0) > 0)
        refuse(422, QStringLiteral("%1 still has stock: sell, return or mark it lost first")
                        .arg(qtext(product.value("name", Json()))));
    // The record stays in the store with a flag, so sale lines and batches that name it can still
    // find it.
    product["deleted"] = true;
    product["updatedOn"] = nowMs();
    call.store.put(kProduct, id, product);
    return Reply::result(nullptr);
}

// Recalculates a product's totals from the store and saves them, for a record whose figures have
// drifted. Nothing else is edited, and the update time stays as it was.
Reply troubleshootProduct(Call &call)
{
    const QString id = call.args[0];
    Json product = Records{call.store}.ofCallersStore(call.caller, kProduct, id, QStringLiteral("product"));
    totalProduct(call.store, product);
    call.store.put(kProduct, id, product);
    return Reply::result(nullptr);
}

// The same measure batchesInStock applies, so the "inStock" and "outOfStock" filters of
// listBatches split batches along that line.
bool batchInStock(const Json &batch)
{
    return ProductBatchModel::fromJson(batch).getAvailableToSale().toDouble() > 0;
}

// Used by both ways listBatches can go, batchPage and storeListing, so a search covers the same
// fields with or without an order.
const std::initializer_list<const char *> kBatchSearchKeys = {"name", "barcode", "eanOrUpc", "condition",
                                                              "serialNumberIndexes"};

// One page of the store's live batches that pass `keep` and the search, in id order, as storeListing pages them
// when no order is asked for: read only as far as the page needs, and only the product's batches when one is named.
Json batchPage(Call &call, const QUrlQuery &query, const QString &product,
               const std::function<bool(const Json &)> &keep)
{
    const QString storeId = call.args[0];
    requireStore(call.store, call.caller, storeId);
    const QString search = queryValue(query, "query");
    const QString searchField = queryValue(query, "searchField");
    const int page = pageOf(query);
    // Enough for the pages from 0 up to the requested one, plus one record that shows more follow.
    // At 20 a page, page 2 would stop at 61. The reading can stop there because records already
    // arrive in the order wanted.
    const qsizetype enough = qsizetype(page + 1) * kItemsPerPage + 1;
    QList<Json> found;
    // Returns whether to go on reading. The cheap store and deletion tests come before keep, which
    // may build a whole batch model for each record.
    const auto visit = [&](const Json &batch) {
        if (qtext(batch.value("store", Json())) == storeId && !isTrue(batch, "deleted") && keep(batch) &&
            matchesSearch(batch, search, searchField, kBatchSearchKeys))
            found.append(batch);
        return found.size() < enough;
    };
    if (product.isEmpty()) {
        StoreLookups(call.store).eachOfStore(kBatch, storeId, visit);
    } else {
        // With a product named, the product index supplies the batches, and this loop does the
        // stopping itself when visit says so.
        for (const Json &batch : call.store.withValue(kBatch, "product", product)) {
            if (!visit(batch))
                break;
        }
    }
    return pageOfRecords(found, page, "productBatches");
}

// Serves two routes: a store's batches, and those of one product in the store. It first finds out
// whether the search text is a batch's stock code, then builds one filter and runs it through
// batchPage, or through storeListing when an order is asked for.
Reply listBatches(Call &call)
{
    const QString category = call.query("category");
    const QString status = call.query("productStatus");
    const QString type = call.query("type");
    // The second argument exists only on the route that filters by product, so its presence has to
    // be tested.
    const QString product = call.args.size() > 1 ? call.args[1] : QString();
    if (!product.isEmpty())
        (void)Records{call.store}.ofCallersStore(call.caller, kProduct, product, QStringLiteral("product"));
    // A batch's stock code (the store's prefix and the batch number, as its label prints it) finds that batch, also
    // one bought in under the product's own barcode.
    const QString search = call.query("query");
    const std::optional<Json> storeRecord = call.store.get(QStringLiteral("Store"), call.args[0]);
    // A missing store record gives no prefix here and raises no error; access to the store is
    // checked later, in batchPage or storeListing.
    const QString prefix = storeRecord ? qtext(storeRecord->value("barcodeSuffix", Json())) : QString();
    const auto skuOf = [&prefix](const Json &batch) { return ProductBatchModel::fromJson(batch).skuCode(prefix); };
    bool bySku = false;
    // Only the batches numbered as the search's stock code may have it.
    if (const std::optional<qint64> number = search.isEmpty() ? std::nullopt : numberInStockCode(search, prefix)) {
        for (const Json &batch : StoreLookups(call.store).batchesNumbered(*number))
            bySku = bySku || (qtext(batch.value("store", Json())) == call.args[0] &&
                              skuOf(batch).compare(search, Qt::CaseInsensitive) == 0);
    }
    QUrlQuery query = call.request.query;
    // The search text is dropped because keep now looks for the exact stock code. Left in, the
    // ordinary search would reject the very batch meant, as the code is put together from prefix
    // and number and is not one of the searched fields.
    if (bySku)
        query.removeAllQueryItems(QStringLiteral("query"));
    const auto keep = [&](const Json &batch) {
        // Conditions that were not asked for pass. An unknown productStatus restricts nothing, as
        // it differs from both "inStock" and "outOfStock".
        return (!bySku || skuOf(batch).compare(search, Qt::CaseInsensitive) == 0) &&
               (product.isEmpty() || qtext(batch.value("product", Json())) == product) &&
               (category.isEmpty() || textList(batch, "categories").contains(category)) &&
               (type.isEmpty() || type == QLatin1String("all") || qtext(batch.value("type", Json())) == type) &&
               (status != QLatin1String("inStock") || batchInStock(batch)) &&
               (status != QLatin1String("outOfStock") || !batchInStock(batch));
    };
    // batchPage reads in id order and can stop early; another order needs the whole set sorted
    // first, which is left to storeListing.
    if (queryValue(query, "orderBy").isEmpty())
        return Reply::result(batchPage(call, query, product, keep));
    return Reply::result(
        storeListing(call.store, call.caller, call.args[0], query, kBatch, kBatchSearchKeys, "productBatches", keep));
}

// The product's live batches that pass `keep`, once the caller may see the product.
Reply productBatches(Call &call, const std::function<bool(const ProductBatchModel &)> &keep)
{
    (void)Records{call.store}.ofCallersStore(call.caller, kProduct, call.args.last(), QStringLiteral("product"));
    QList<Json> found;
    // The last argument is the product on the routes that come here, which have a single wildcard.
    for (const Json &batch : batchesOfProduct(call.store, call.args.last())) {
        if (keep(ProductBatchModel::fromJson(batch)))
            found.append(batch);
    }
    return Reply::result(jsonList(found));
}

// What is on hand but can't be sold: 10 remaining with 7 available gives 3. The floor at 0 covers
// a batch whose available figure is higher than its remaining one.
double reserved(const ProductBatchModel &batch)
{
    return std::max(0.0, batch.remainingStock - batch.getAvailableToSale().toDouble());
}

// Needs at least some stock held back. Such a batch may also appear among those in stock, since
// part of it can still be available.
Reply batchesInReserve(Call &call)
{
    return productBatches(call, [](const ProductBatchModel &batch) { return reserved(batch) > 0; });
}

// Counts reserved stock as well, so this list can include batches that batchesInStock leaves out.
Reply batchesWithRemainingStock(Call &call)
{
    return productBatches(call, [](const ProductBatchModel &batch) { return batch.remainingStock > 0; });
}

// Rounds to the nearest whole number, halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int whole(double value)
{
    return int(std::lround(value));
}

// Lists a product's batches of one condition with their purchase and stock counts. The path gives
// the condition first and the product second.
Reply batchesByCondition(Call &call)
{
    const QString condition = call.args[0];
    (void)Records{call.store}.ofCallersStore(call.caller, kProduct, call.args[1], QStringLiteral("product"));
    Json list = Json::array();
    for (const Json &json : batchesOfProduct(call.store, call.args[1])) {
        const ProductBatchModel batch = ProductBatchModel::fromJson(json);
        if (batch.condition.value_or(QString()) != condition)
            continue;
        // The loop runs to the end, so with several purchase lines the last one is reported; a
        // batch with none gets null.
        std::optional<Json> purchase;
        for (const Json &line : StoreLookups(call.store).purchasesOfBatch(batch.id))
            purchase = line;
        list.push_back(Json{{"batchId", batch.batchId},
                            {"productBatch", json},
                            {"purchaseModel", purchase ? *purchase : Json()},
                            {"itemInStock", whole(batch.getAvailableToSale().toDouble())},
                            {"itemsInReserve", whole(reserved(batch))},
                            {"itemsInBuyBack", 0},
                            {"lostTotal", whole(batch.lostTotal.value_or(0))}});
    }
    return Reply::result(list);
}

// Adds a product's batches up into one row per condition. A row is created when its condition
// first turns up, so conditions without a batch do not appear.
Reply availabilityByCondition(Call &call)
{
    (void)Records{call.store}.ofCallersStore(call.caller, kProduct, call.args[0], QStringLiteral("product"));
    Json byCondition = Json::object();
    for (const Json &json : batchesOfProduct(call.store, call.args[0])) {
        const ProductBatchModel batch = ProductBatchModel::fromJson(json);
        // Batches that carry no condition are counted under "new".
        const std::string condition = text(batch.condition.value_or(QStringLiteral("new")));
        // Indexing creates a null entry for a condition not yet seen, which the test below uses to
        // fill in the zeros. The reference stays good because no other key is added while it is in
        // use.
        Json &entry = byCondition[condition];
        if (entry.is_null())
            entry = Json{{"_id", condition},           {"condition", condition},      {"totalRemainingStock", 0},
                         {"totalAvailableStock", 0},   {"totalLostStock", 0},         {"totalLost", 0},
                         {"totalTransferredStock", 0}, {"totalTransferringStock", 0}, {"totalItemsSold", 0},
                         {"totalReserve", 0},          {"totalBuyBack", 0},           {"batchCount", 0}};
        // Each figure is rounded before it is added, so fractions do not build up across batches:
        // 0.5 and 0.5 give 2, not 1. The totals start as integers and are read back as integers.
        const auto add = [&entry](const char *key, double value) { entry[key] = entry[key].get<int>() + whole(value); };
        add("totalRemainingStock", batch.remainingStock);
        add("totalAvailableStock", batch.getAvailableToSale().toDouble());
        add("totalLostStock", batch.lostStock.value_or(0));
        add("totalLost", batch.lostTotal.value_or(0));
        add("totalTransferredStock", batch.transferredStock.value_or(0));
        add("totalTransferringStock", batch.transferringStock.value_or(0));
        add("totalItemsSold", batch.itemsSold.value_or(0));
        add("totalReserve", reserved(batch));
        add("batchCount", 1);
    }
    Json list = Json::array();
    for (auto it = byCondition.begin(); it != byCondition.end(); ++it)
        list.push_back(it.value());
    return Reply::result(list);
}

// Finds a live batch of one store by its printed number. The store comes from the query and must
// be open to the caller before any batch is looked at.
Reply batchByNumber(Call &call)
{
    const QString storeId = call.query("store");
    requireStore(call.store, call.caller, storeId);
    bool ok = false;
    const qint64 number = call.args[0].toLongLong(&ok);
    // Refused here rather than treated as 0, the value a failed conversion returns.
    if (!ok)
        refuse(422, QStringLiteral("A batch number is a whole number"));
    // The lookup is not limited to the store, so the store, the deletion flag and the number are
    // all tested on the record itself.
    for (const Json &batch : StoreLookups(call.store).batchesNumbered(number)) {
        if (live(batch) && qtext(batch.value("store", Json())) == storeId &&
            batch.value("batchId", qint64(-1)) == number)
            return Reply::result(batch);
    }
    // The function has no return after this, so it depends on refuse leaving by another way than
    // returning.
    refuse(404, QStringLiteral("No batch %1 in this store").arg(number));
}

// The batch counterpart of readProduct, used for new and changed batches. It puts the given id in
// place of the body's and checks the two prices; quantities and serial numbers are checked in
// createBatch.
ProductBatchModel readBatch(const Json &body, const QString &id)
{
    Json data = body;
    data["_id"] = text(id);
    // Counters that are absent or null become 0, so the model and later sums meet numbers. Values
    // that were sent are left alone, and it is up to the callers to override them.
    for (const char *counter : {"transferringStock", "transferredStock", "lostStock", "lostReserve", "lostBuyBack",
                                "lostTransferring", "lostTotal", "itemsSold"}) {
        if (!data.contains(counter) || data[counter].is_null())
            data[counter] = 0.0;
    }
    ProductBatchModel batch = ProductBatchModel::fromJson(data);
    if (!std::isfinite(batch.price) || batch.price < 0 || !std::isfinite(batch.costPrice) || batch.costPrice < 0)
        refuse(422, QStringLiteral("Prices can't be below 0"));
    return batch;
}

// Writes one entry of a batch's log, which batchHistory reads back. The quantities are fixed at 0,
// because the actions logged from this group are about creation, prices and notes. Empty staff is
// stored as null, as are absent notes.
void logBatchChange(SandboxStore &store, const QString &batchId, const QString &action, double priceBefore,
                    double priceAfter, const std::optional<QString> &notes, const Json &image, const QString &staff,
                    qint64 now)
{
    const QString id = QStringLiteral("pbl-%1").arg(store.next(QStringLiteral("batchLog"), 1));
    Json log{{"_id", text(id)},
             {"productBatch", text(batchId)},
             {"action", text(action)},
             {"priceBeforeAction", priceBefore},
             {"priceAfterAction", priceAfter},
             {"quantityBeforeAction", 0},
             {"quantityAffectedDuringAction", 0},
             {"quantityAfterAction", 0},
             {"notes", notes ? Json(text(*notes)) : Json()},
             {"image", image},
             {"staff", staff.isEmpty() ? Json() : Json(text(staff))},
             {"createdOn", now}};
    store.put(QStringLiteral("ProductBatchLog"), id, log);
}

// Empty when the caller is not a staff member, which logBatchChange turns into null.
QString actingStaff(const Call &call)
{
    return call.caller.kind == Caller::Kind::staff ? call.caller.staff : QString();
}

} // namespace

// Creates a batch for a product and is open to other groups as well, so it takes the store and
// time instead of a call, and makes no access check: callers must do that. It settles number,
// store, stock and counters itself, stores the batch, refreshes the product's totals and logs the
// creation. The returned batch is the one stored.
ProductBatchModel createBatch(SandboxStore &store, ProductBatchModel batch, const QString &staff, qint64 now)
{
    const qint64 number = store.next(QStringLiteral("batchId"), 1001);
    // The batch number is also part of the id and of the fallback barcode: 1007 gives "pb-1007"
    // and "SKU1007".
    batch.id = QStringLiteral("pb-%1").arg(number);
    Json productJson = Records{store}.required(kProduct, batch.product.value_or(QString()), QStringLiteral("product"));
    const ProductModel product = ProductModel::fromJson(productJson);
    // Taken from the product, whatever the batch said, so a batch and its product are in the same
    // store.
    batch.store = product.store;
    batch.batchId = number;
    if (batch.barcode.trimmed().isEmpty())
        batch.barcode = QStringLiteral("SKU%1").arg(number);
    // For products with serial numbers, the units decide the stock. A quantity that was sent is
    // ignored: three serial numbers make a stock of 3, and none make 0.
    if (product.enableSerialNumber) {
        QStringList distinct;
        for (const QString &serial : std::as_const(batch.serialNumberIndexes)) {
            // The list built so far doubles as the test for repeats, so the second of two equal
            // serial numbers is refused. Serial numbers are compared as sent, case and blanks
            // included.
            if (serial.trimmed().isEmpty() || distinct.contains(serial))
                refuse(422, QStringLiteral("Each unit needs its own serial number"));
            distinct.append(serial);
        }
        // Compared with what other live batches of the store still hold. A serial number that has
        // left serialNumberRemaining may come in again, as when a sold unit is bought back.
        for (const Json &other : store.all(kBatch)) {
            if (!live(other) || qtext(other.value("store", Json())) != batch.store)
                continue;
            for (const QString &serial : textList(other, "serialNumberRemaining")) {
                if (distinct.contains(serial))
                    refuse(422, QStringLiteral("Serial number %1 is already in stock").arg(serial));
            }
        }
        // Stock, remaining units and available units are all set from the same list, so they agree
        // from the start.
        batch.remainingStock = double(distinct.size());
        batch.serialNumberRemaining = distinct;
        batch.serialNumberAvailable = distinct;
        batch.availableStock = Number(qint64(distinct.size()));
    } else {
        // NaN and infinity are caught by the finite test; above 1e9 a quantity counts as a
        // mistake.
        if (!std::isfinite(batch.remainingStock) || batch.remainingStock < 0 || batch.remainingStock > 1e9)
            refuse(422, QStringLiteral("The quantity is not valid"));
        // Nothing is reserved on a new batch, so the whole quantity is available.
        batch.availableStock = Number(batch.remainingStock);
    }
    // A new batch has no past, so counters sent with it are cleared. Pointers let one loop reset
    // the fields themselves rather than copies.
    for (std::optional<double> *counter :
         {&batch.transferringStock, &batch.transferredStock, &batch.lostStock, &batch.lostReserve, &batch.lostBuyBack,
          &batch.lostTransferring, &batch.lostTotal, &batch.itemsSold})
        *counter = 0;
    // Name and categories are copied from the product, which lets batch searches and category
    // filters work on the batch record alone.
    batch.name = product.name;
    batch.categories = product.categories;
    batch.deleted = false;
    batch.createdOn = now;
    batch.updatedOn = now;
    batch.serverTimestamp = now;
    // The batch goes in before the totals are taken, so that the product's new figures include it;
    // the other way round they would lag one batch behind.
    store.put(kBatch, batch.id, batch.toJson());
    totalProduct(store, productJson);
    store.put(kProduct, product.id, productJson);
    // Logged as a price going from 0 to the batch's price, as there was none before.
    logBatchChange(store, batch.id, QStringLiteral("created"), 0, batch.price, std::nullopt, Json(), staff, now);
    return batch;
}

namespace {

// Checks the body and the caller's access to the product, then leaves the rest to createBatch. The
// access check must happen here because createBatch makes none.
Reply postBatch(Call &call)
{
    // "new" stands in until createBatch draws the number and sets the real id.
    const ProductBatchModel batch = readBatch(bodyObject(call), QStringLiteral("new"));
    (void)Records{call.store}.ofCallersStore(call.caller, kProduct, batch.product.value_or(QString()),
                                             QStringLiteral("product"));
    return Reply::result(createBatch(call.store, batch, actingStaff(call), nowMs()).toJson());
}

// Changes a batch's descriptive fields and price while its stock, units and origin stay as stored.
// The body is merged over the stored record, read through the model, saved, and followed by new
// product totals and a log entry with both prices.
Reply putBatch(Call &call)
{
    const QString id = call.args[0];
    const Json stored = Records{call.store}.ofCallersStore(call.caller, kBatch, id, QStringLiteral("batch"));
    // A copy, since the merge below removes and overwrites keys.
    Json body = bodyObject(call);
    requireSameId(body, id);
    // A body without a price would otherwise get the stored one in the merge and pass as a
    // complete record.
    if (!body.contains("price") || !body["price"].is_number())
        refuse(422, QStringLiteral("The batch is sent as its whole record, with its price"));
    // Keys sent as null are the backend's to keep; so is everything about the batch's stock and units.
    for (auto it = body.begin(); it != body.end();) {
        if (it->is_null())
            it = body.erase(it);
        else
            ++it;
    }
    // When both are sent, "conditionId" wins over "condition". The key is then removed, so it does
    // not reach the stored batch.
    if (body.contains("conditionId") && body["conditionId"].is_string())
        body["condition"] = body["conditionId"];
    body.erase("conditionId");
    // Goes through the stored keys and puts the old value back if the key is protected or was not
    // sent. With a stored remainingStock of 5 and price of 10, a body sending 50 and 12 ends with
    // 5 and 12.
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const std::string &key = it.key();
        // rfind with position 0 tests for a prefix, so "serialNumber" covers the index, remaining
        // and available lists, and "transferr" covers both transferringStock and transferredStock.
        // A new stock field outside these patterns would have to be added here.
        const bool stock = key == "remainingStock" || key == "availableStock" || key.rfind("serialNumber", 0) == 0 ||
                           key.rfind("lost", 0) == 0 || key.rfind("transferr", 0) == 0 || key == "itemsSold" ||
                           key == "batchId" || key == "product" || key == "store" || key == "createdOn";
        if (stock || !body.contains(key))
            body[key] = it.value();
    }
    const ProductBatchModel batch = readBatch(body, id);
    Json json = batch.toJson();
    json["updatedOn"] = nowMs();
    // Saved before the product's totals are worked out, for the same reason as in createBatch.
    call.store.put(kBatch, id, json);
    // If the product record can't be found, the batch change still stands and the totals are
    // skipped.
    if (std::optional<Json> product = call.store.get(kProduct, batch.product.value_or(QString()))) {
        totalProduct(call.store, *product);
        call.store.put(kProduct, batch.product.value_or(QString()), *product);
    }
    logBatchChange(call.store, id, QStringLiteral("updated"), stored.value("price", 0.0), batch.price, std::nullopt,
                   Json(), actingStaff(call), nowMs());
    return Reply::result(json);
}

// Adds a note, with an optional image, to a batch's log. The batch record itself is not changed.
Reply batchNotes(Call &call)
{
    const QString id = call.args[0];
    (void)Records{call.store}.ofCallersStore(call.caller, kBatch, id, QStringLiteral("batch"));
    const Json &body = bodyObject(call);
    // Trimmed before the test, so blanks alone are no note.
    const QString notes = requiredText(body, "notes").trimmed();
    if (notes.isEmpty())
        refuse(422, QStringLiteral("The note is empty"));
    const Json image = body.value("image", Json());
    if (!image.is_null() && !image.is_string())
        refuse(422, QStringLiteral("\"image\" must be a text"));
    const Json staff = body.value("staff", Json());
    // A note does not alter the price, so the current one is logged as both before and after.
    const double price = Records{call.store}.required(kBatch, id, QStringLiteral("batch")).value("price", 0.0);
    logBatchChange(call.store, id, QStringLiteral("notes"), price, price, notes, image,
                   staff.is_string() ? qtext(staff) : actingStaff(call), nowMs());
    return Reply::result(nullptr);
}

// The records of `collection` that name the batch. Invoice and return lines also name the batch's product, so they
// are read through the product index, never the store's every line.
QList<Json> linesOfBatch(SandboxStore &store, const QString &collection, const QString &batchId)
{
    // The collections whose lines carry a "product" and can go through its index. Another one
    // passed to this function is read in full and sifted below, as the batch log and the
    // reconciliation tasks are.
    static const QStringList lineCollections = {QStringLiteral("Sale"), QStringLiteral("SaleReturn"),
                                                QStringLiteral("Purchase"), QStringLiteral("PurchaseReturn")};
    QList<Json> candidates;
    if (lineCollections.contains(collection)) {
        const std::optional<Json> batch = store.get(kBatch, batchId);
        // Without the batch there is no product to look under, so the result is empty rather than
        // an error.
        if (!batch)
            return {};
        candidates = store.withValue(collection, "product", qtext(batch->value("product", Json())));
    } else {
        candidates = store.all(collection);
    }
    QList<Json> out;
    // The index gives the lines of all the product's batches, so each is still tested for this
    // one. Matches are moved out, as the candidates are dropped afterwards.
    for (Json &line : candidates) {
        if (qtext(line.value("productBatch", Json())) == batchId)
            out.append(std::move(line));
    }
    return out;
}

// A batch's lines with the document each belongs to, as the timeline reads them: the invoice (or return) under
// `dataKey`, with its staff member, terminal and party records, so an entry names who and links its document.
QList<Json> linesWithDocuments(SandboxStore &store, const QString &collection, const QString &batchId,
                               const char *idKey, const QString &documents, const char *dataKey)
{
    QList<Json> lines = linesOfBatch(store, collection, batchId);
    for (Json &line : lines) {
        // A line whose document can't be found stays in the result, without the data key.
        std::optional<Json> document = store.get(documents, qtext(line.value(idKey, Json())));
        if (!document)
            continue;
        // Looks up the record a document names under `key` and embeds it under `into`; when there
        // is no such record the document stays as it is. A password is blanked before embedding,
        // so it does not travel with the history.
        const auto populate = [&](const char *key, const QString &records, const char *into) {
            if (std::optional<Json> record = store.get(records, qtext(document->value(key, Json())))) {
                if (record->contains("password"))
                    (*record)["password"] = "";
                (*document)[into] = std::move(*record);
            }
        };
        // The same four lookups run for sales and purchases alike; a document with just a customer
        // or just a supplier gets only the part it names.
        populate("staff", QStringLiteral("Staff"), "staffData");
        populate("terminal", QStringLiteral("Terminal"), "terminalData");
        populate("customer", QStringLiteral("Customer"), "customerData");
        populate("supplier", QStringLiteral("Supplier"), "supplierData");
        // The document is moved into the line, so it must not be used after this.
        line[dataKey] = std::move(*document);
    }
    return lines;
}

// Gathers what has happened to a batch: purchases, sales and both kinds of return with their
// documents, then reconciliation tasks, transfers and the log. Sections with nothing in them are
// sent as empty arrays.
Reply batchHistory(Call &call)
{
    const QString id = call.args[0];
    (void)Records{call.store}.ofCallersStore(call.caller, kBatch, id, QStringLiteral("batch"));
    const QString invoices = QStringLiteral("Invoice");
    const QString returns = QStringLiteral("InvoiceReturn");
    Json history = Json::object();
    history["purchases"] =
        jsonList(linesWithDocuments(call.store, QStringLiteral("Purchase"), id, "invoice", invoices, "invoiceData"));
    history["purchaseReturns"] = jsonList(linesWithDocuments(call.store, QStringLiteral("PurchaseReturn"), id,
                                                             "invoiceReturn", returns, "invoiceReturnData"));
    history["sales"] =
        jsonList(linesWithDocuments(call.store, QStringLiteral("Sale"), id, "invoice", invoices, "invoiceData"));
    history["salesReturns"] = jsonList(linesWithDocuments(call.store, QStringLiteral("SaleReturn"), id, "invoiceReturn",
                                                          returns, "invoiceReturnData"));
    history["reconciliationTasks"] = jsonList(linesOfBatch(call.store, QStringLiteral("ReconciliationTask"), id));
    QList<Json> sent;
    QList<Json> received;
    // One pass over the transfer items fills both lists. A batch can have been sent under either
    // of two keys, while the batch made at the receiving end has a key of its own.
    for (const Json &item : call.store.all(QStringLiteral("StockTransferItem"))) {
        if (qtext(item.value("productBatch", Json())) == id || qtext(item.value("productBatchId", Json())) == id)
            sent.append(item);
        if (qtext(item.value("receivedProductBatch", Json())) == id)
            received.append(item);
    }
    history["stockTransferItemsSend"] = jsonList(sent);
    history["stockTransferItemsReceived"] = jsonList(received);
    QList<Json> logs = linesOfBatch(call.store, QStringLiteral("ProductBatchLog"), id);
    for (Json &log : logs) {
        // Entries without a known staff member stay in the log, just without "staffData".
        if (const std::optional<Json> staff =
                call.store.get(QStringLiteral("Staff"), qtext(log.value("staff", Json())))) {
            Json member = *staff;
            // Blanked on the copy, so the stored staff record keeps its value.
            member["password"] = "";
            log["staffData"] = member;
        }
    }
    history["productBatchUpdateLogs"] = jsonList(logs);
    return Reply::result(history);
}

// The product's sold lines that pass `keep` (a batch's, a condition's), returned ones left out; read through the
// product index.
QList<Json> soldLines(SandboxStore &store, const QString &productId, const std::function<bool(const Json &)> &keep)
{
    QList<Json> out;
    // The query's result is a temporary that lives as long as the loop, so its lines can be moved
    // out instead of copied.
    for (Json &line : store.withValue(QStringLiteral("Sale"), "product", productId)) {
        if (!flag(line, "returned") && keep(line))
            out.append(std::move(line));
    }
    return out;
}

// An unknown batch gives an empty id rather than an error.
QString productOfBatch(SandboxStore &store, const QString &batchId)
{
    const std::optional<Json> batch = store.get(kBatch, batchId);
    return batch ? qtext(batch->value("product", Json())) : QString();
}

// Sales and buying figures of today, this week (from Monday), this month, this year and all time, local time.
Json fivePeriods(const QList<Json> &sales, const QList<Json> &purchases)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Taken from one reading of the clock, so the five periods agree even if midnight passes
    // during the call.
    const QDate today = now.date();
    const struct
    {
        const char *key;
        QDate from;
    } periods[] = {{"productBatchSalesAndPurchaseInfoFromToday", today},
                   {"productBatchSalesAndPurchaseInfoFromThisWeek", today.addDays(1 - today.dayOfWeek())},
                   {"productBatchSalesAndPurchaseInfoFromThisMonth", QDate(today.year(), today.month(), 1)},
                   {"productBatchSalesAndPurchaseInfoFromThisYear", QDate(today.year(), 1, 1)},
                   {"productBatchSalesAndPurchaseInfoFromAllTime", QDate(1970, 1, 1)}};
    Json out = Json::object();
    for (const auto &period : periods) {
        // Periods have a start but no end, and they overlap: a line dated today is counted in all
        // five.
        const qint64 from = period.from.startOfDay().toMSecsSinceEpoch();
        double sold = 0, soldValue = 0, bought = 0, boughtValue = 0;
        for (const Json &line : sales) {
            if (line.value("createdOn", qint64(0)) < from)
                continue;
            const double quantity = line.value("quantitySold", 0.0);
            sold += quantity;
            // soldValue is treated as a price per unit, so it is multiplied by the quantity; a
            // line of 3 at 20 adds 60.
            soldValue += line.value("soldValue", 0.0) * quantity;
        }
        for (const Json &line : purchases) {
            if (line.value("createdOn", qint64(0)) < from)
                continue;
            // A purchase line may give its amount as "quantity" or as "quantitySold"; with neither
            // it counts as 1, and smaller amounts are raised to 1.
            const double quantity = std::max(1.0, line.value("quantity", line.value("quantitySold", 1.0)));
            bought += quantity;
            boughtValue += line.value("costPrice", 0.0) * quantity;
        }
        // Weighted by quantity and rounded to cents: 100 spent on 3 units gives 33.33. A period
        // with no units gives 0 instead of dividing by zero.
        const auto average = [](double value, double count) {
            return count > 0 ? std::round(value / count * 100) / 100 : 0.0;
        };
        ProductBatchSalesAndPurchaseInfoModel window;
        window.quantitySold = sold;
        window.quantityBought = bought;
        window.averageBuyingPrice = average(boughtValue, bought);
        window.averageSellingPrice = average(soldValue, sold);
        out[period.key] = window.toJson();
    }
    return out;
}

// The figures of one batch over the five periods. Sales are read through the batch's product and
// leave returned lines out; purchases are the batch's own lines.
Reply batchSalesHistory(Call &call)
{
    const QString id = call.args[0];
    (void)Records{call.store}.ofCallersStore(call.caller, kBatch, id, QStringLiteral("batch"));
    const auto ofBatch = [&id](const Json &line) { return qtext(line.value("productBatch", Json())) == id; };
    return Reply::result(fivePeriods(soldLines(call.store, productOfBatch(call.store, id), ofBatch),
                                     linesOfBatch(call.store, QStringLiteral("Purchase"), id)));
}

// The product's batches of the condition, and their ids.
QStringList conditionBatches(Call &call, const QString &productId, const QString &condition)
{
    (void)Records{call.store}.ofCallersStore(call.caller, kProduct, productId, QStringLiteral("product"));
    // An empty condition means all the product's live batches, so the calls that use this also
    // work for the product as a whole.
    QStringList ids;
    for (const Json &batch : batchesOfProduct(call.store, productId)) {
        if (condition.isEmpty() || qtext(batch.value("condition", Json())) == condition)
            ids.append(qtext(batch.value("_id", Json())));
    }
    return ids;
}

// The same figures as batchSalesHistory, but over a product's batches of one condition, or over
// all its live batches when no condition is given.
Reply conditionSalesHistory(Call &call)
{
    const QStringList ids = conditionBatches(call, call.args[0], call.query("condition"));
    const auto ofBatches = [&ids](const Json &line) { return ids.contains(qtext(line.value("productBatch", Json()))); };
    QList<Json> purchases;
    // One read of the product's purchases sifted by batch, instead of a read for each batch.
    for (const Json &line : call.store.withValue(QStringLiteral("Purchase"), "product", call.args[0])) {
        if (ofBatches(line))
            purchases.append(line);
    }
    return Reply::result(fivePeriods(soldLines(call.store, call.args[0], ofBatches), purchases));
}

// Days from a batch's arrival to each sale of it, on average; none without sales.
std::optional<double> averageDaysToSell(SandboxStore &store, const QStringList &batchIds)
{
    double days = 0;
    int count = 0;
    for (const QString &id : batchIds) {
        // A batch that can't be found is passed over and does not affect the average.
        const std::optional<Json> batch = store.get(kBatch, id);
        if (!batch)
            continue;
        const qint64 arrived = batch->value("createdOn", qint64(0));
        const QString product = qtext(batch->value("product", Json()));
        for (const Json &line :
             soldLines(store, product, [&id](const Json &l) { return qtext(l.value("productBatch", Json())) == id; })) {
            // Sales dated before the batch count as 0 days, and so do lines without a date, which
            // fall back to the arrival time.
            days += double(std::max<qint64>(0, line.value("createdOn", arrived) - arrived)) / 86400000.0;
            // Counts sale lines, not units, so a line of ten weighs the same as a line of one.
            ++count;
        }
    }
    if (count == 0)
        return std::nullopt;
    // Rounded to one decimal: sales after 1 day and after 2.5 days average 1.75, which becomes
    // 1.8.
    return std::round(days / count * 10) / 10;
}

// Answers null when the batch has no sales, which sets it apart from an average of 0 days.
Reply batchAverageDaysToSell(Call &call)
{
    (void)Records{call.store}.ofCallersStore(call.caller, kBatch, call.args[0], QStringLiteral("batch"));
    const std::optional<double> days = averageDaysToSell(call.store, {call.args[0]});
    return Reply::result(days ? Json(*days) : Json());
}

// Gives the average over a product's batches of one condition, together with the oldest of them
// that still has stock.
Reply conditionAverageDaysToSell(Call &call)
{
    const QStringList ids = conditionBatches(call, call.args[0], call.query("condition"));
    const std::optional<double> days = averageDaysToSell(call.store, ids);
    std::optional<Json> oldest;
    for (const QString &id : ids) {
        // The ids were just collected from stored batches, which is why the result is dereferenced
        // without a test.
        const Json batch = *call.store.get(kBatch, id);
        // The strict comparison keeps the earlier one in the list when two batches have the same
        // creation time.
        if (batch.value("remainingStock", 0.0) > 0 &&
            (!oldest || batch.value("createdOn", qint64(0)) < oldest->value("createdOn", qint64(0))))
            oldest = batch;
    }
    return Reply::result(Json{{"averageNoOfDaysNeedForSales", days ? Json(*days) : Json()},
                              {"oldestBatchInStock", oldest ? *oldest : Json()}});
}

// Lists a product's sale lines in one store that are not waiting for payment. Returned lines are
// already left out by soldLines.
Reply salesNotInReserve(Call &call)
{
    const QString storeId = call.args[0];
    requireStore(call.store, call.caller, storeId);
    const QString product = call.query("product");
    QList<Json> found;
    for (const Json &line : soldLines(
             call.store, product, [&](const Json &line) { return qtext(line.value("store", Json())) == storeId; })) {
        const std::optional<Json> invoice =
            call.store.get(QStringLiteral("Invoice"), qtext(line.value("invoice", Json())));
        // A line counts as settled when its invoice owes nothing more, and also when its invoice
        // can't be found. An invoice with a balance above 0 keeps its lines out.
        if (!invoice || invoice->value("totalBalance", 0.0) <= 0)
            found.append(line);
    }
    // Sorted before paging, so that page boundaries follow the newest-first order.
    sortRecords(found, QStringLiteral("createdOn"), QStringLiteral("desc"));
    return Reply::result(pageOfRecords(found, pageOf(call.request.query), "sales"));
}

// The category counterpart of autocompleteProducts: the listing's records without the page around
// them.
Reply autocompleteCategories(Call &call)
{
    const Json page = storeListing(call.store, call.caller, call.query("store"), call.request.query, kCategory,
                                   {"name"}, "categories");
    return Reply::result(page.value("categories", Json::array()));
}

// Reads a category under the given id and insists on a name. Both id keys are overwritten, so
// whichever one the model reads, it gets the path's or the newly drawn id.
CategoryModel readCategory(const Json &body, const QString &id)
{
    Json data = body;
    data["_id"] = text(id);
    data["id"] = text(id);
    CategoryModel category = CategoryModel::fromJson(data);
    if (category.name.trimmed().isEmpty())
        refuse(422, QStringLiteral("The category needs a name"));
    return category;
}

// A name may be used once among a store's live categories, compared without regard to case:
// "Phones" and "phones" clash. The category's own id is left out so that it can be saved under its
// present name.
void requireUniqueCategory(SandboxStore &store, const CategoryModel &category)
{
    for (const Json &other : store.all(kCategory)) {
        if (live(other) && qtext(other.value("store", Json())) == category.store &&
            qtext(other.value("_id", Json())) != category.id &&
            qtext(other.value("name", Json())).compare(category.name.trimmed(), Qt::CaseInsensitive) == 0)
            refuse(422, QStringLiteral("There is already a category %1").arg(category.name.trimmed()));
    }
}

// Stored categories go through this, so creating and changing write the same shape.
Json categoryJson(const CategoryModel &category)
{
    Json json = category.toJson();
    // Listings carry the backend's "_id"; the writer's "id" is for the create and change calls.
    json["_id"] = text(category.id);
    return json;
}

// Creates a category. As with products, the store is known only after the body has been read, so
// the access check follows it.
Reply postCategory(Call &call)
{
    const QString id = QStringLiteral("c-%1").arg(call.store.next(QStringLiteral("category"), 1));
    CategoryModel category = readCategory(bodyObject(call), id);
    requireStore(call.store, call.caller, category.store);
    requireUniqueCategory(call.store, category);
    category.id = id;
    // Unless told otherwise, a new category is available in its own store; a list that was sent is
    // kept as it is, even when empty.
    if (!category.availableStores)
        category.availableStores = QStringList{category.store};
    category.createdOn = nowMs();
    category.updatedOn = category.createdOn;
    call.store.put(kCategory, id, categoryJson(category));
    return Reply::result(nullptr);
}

// Saves an edited category. Its store is taken from the stored record before the name check, which
// compares names within that store.
Reply putCategory(Call &call)
{
    const QString id = call.args[0];
    const Json stored = Records{call.store}.ofCallersStore(call.caller, kCategory, id, QStringLiteral("category"));
    CategoryModel category = readCategory(bodyObject(call), id);
    category.store = qtext(stored.value("store", Json()));
    requireUniqueCategory(call.store, category);
    category.updatedOn = nowMs();
    call.store.put(kCategory, id, categoryJson(category));
    return Reply::result(nullptr);
}

// Marks a category as deleted once no live product names it. The first product found is named in
// the refusal.
Reply deleteCategory(Call &call)
{
    const QString id = call.args[0];
    Json category = Records{call.store}.ofCallersStore(call.caller, kCategory, id, QStringLiteral("category"));
    // Deleted products are passed over, so they do not hold a category back.
    for (const Json &product : call.store.all(kProduct)) {
        if (live(product) && textList(product, "categories").contains(id))
            refuse(422, QStringLiteral("%1 is still in this category").arg(qtext(product.value("name", Json()))));
    }
    category["deleted"] = true;
    call.store.put(kCategory, id, category);
    return Reply::result(nullptr);
}

// Switches a category on or off for one store. The caller needs access to the category's own store
// and to the store being switched, which may be two different ones.
Reply categoryAvailability(Call &call)
{
    const QString id = call.args[0];
    Json category = Records{call.store}.ofCallersStore(call.caller, kCategory, id, QStringLiteral("category"));
    const Json &body = bodyObject(call);
    const QString storeId = requiredText(body, "store");
    requireStore(call.store, call.caller, storeId);
    if (!body.contains("available") || !body["available"].is_boolean())
        refuse(422, QStringLiteral("\"available\" must be true or false"));
    QStringList stores = textList(category, "availableStores");
    // Removing first and then adding if wanted makes repeated calls harmless: the store ends up in
    // the list once or not at all. A store switched on again moves to the end.
    stores.removeAll(storeId);
    if (body["available"].get<bool>())
        stores.append(storeId);
    // Rebuilt from an empty array, so that nothing of the old list remains and an empty result is
    // stored as a list rather than null.
    category["availableStores"] = Json::array();
    for (const QString &store : std::as_const(stores))
        category["availableStores"].push_back(text(store));
    call.store.put(kCategory, id, category);
    return Reply::result(nullptr);
}

} // namespace

// Ties paths to the handlers above. As in the job group, wildcards become call.args from left to
// right, so a handler and its pattern must change together.
void addProductRoutes(RouteTable &routes)
{
    routes.add("GET", "products", listProducts);
    routes.add("GET", "products/autocomplete", autocompleteProducts);
    routes.add("GET", "products/scan/*/*", scanProduct);
    routes.add("GET", "product/batch/in-stock/*", batchesInStock);
    routes.add("GET", "categories/trending", trendingCategories);
    routes.add("GET", "categories", listCategories);
    routes.add("GET", "categories/*", categoryDetail);
    routes.add("POST", "products", postProduct);
    routes.add("PUT", "products/*", putProduct);
    routes.add("DELETE", "products/*", deleteProduct);
    routes.add("PATCH", "products/troubleshoot/*", troubleshootProduct);
    // listBatches is registered twice and tells the two routes apart by the number of arguments:
    // the store alone, or the store and a product.
    routes.add("GET", "product/batch/*", listBatches);
    routes.add("GET", "product/batch/*/filter/product/*", listBatches);
    routes.add("GET", "product/batch/in-reserve/*", batchesInReserve);
    routes.add("GET", "product/batch/remaining-stock/*", batchesWithRemainingStock);
    // The condition is the first wildcard and the product the second, the order batchesByCondition
    // reads them in.
    routes.add("GET", "product/batch/product-batch-by-condition/*/*", batchesByCondition);
    routes.add("GET", "product/batch/product-availability-by-conditions/*", availabilityByCondition);
    routes.add("GET", "product/batch/by_batchId/*", batchByNumber);
    routes.add("POST", "product/batch", postBatch);
    routes.add("PUT", "product/batch/*", putBatch);
    routes.add("POST", "product/batch/notes/*", batchNotes);
    routes.add("GET", "product/batch/history/*", batchHistory);
    routes.add("GET", "product/batch/sales-history/*", batchSalesHistory);
    routes.add("GET", "product/batch/average-days-to-sell/*", batchAverageDaysToSell);
    routes.add("GET", "products/average-days-to-sell/*", conditionAverageDaysToSell);
    routes.add("GET", "products/sales-history/*", conditionSalesHistory);
    routes.add("GET", "sales/in_reserve/by_product/*", salesNotInReserve);
    routes.add("GET", "categories/autocomplete", autocompleteCategories);
    routes.add("POST", "categories", postCategory);
    routes.add("PUT", "categories/*", putCategory);
    routes.add("DELETE", "categories/*", deleteCategory);
    routes.add("PUT", "categories/store-availability/*", categoryAvailability);
}

} // namespace pos::sandbox
