// The product group: product listings and search, the scan of a code, a product's batches in stock, and categories.

#include "model/product_batch_model.h"
#include "sandbox_routes.h"
#include "sandbox_store.h"

namespace pos::sandbox {

namespace {

Reply listProducts(Call &call)
{
    const QString category = call.query("category");
    const bool inStockOnly = call.query("productStatus") == QLatin1String("inStock");
    return Reply::result(storeListing(
        call.store, call.caller, call.query("store"), call.request.query, QStringLiteral("Product"),
        {"name", "eanOrUpc", "barcode", "description"}, "products", [&category, inStockOnly](const Json &product) {
            return (category.isEmpty() || textList(product, "categories").contains(category)) &&
                   (!inStockOnly || product.value("remainingStock", 0.0) > 0);
        }));
}

Reply autocompleteProducts(Call &call)
{
    const Json page = storeListing(call.store, call.caller, call.query("store"), call.request.query,
                                   QStringLiteral("Product"), {"name", "eanOrUpc", "barcode"}, "products");
    return Reply::result(page.value("products", Json::array()));
}

Reply scanProduct(Call &call)
{
    const QString storeId = call.args[0];
    const QString code = call.args[1];
    SandboxStore &store = call.store;
    requireStore(store, call.caller, storeId);
    const QString prefix = qtext(Records{store}
                                     .required(QStringLiteral("Store"), storeId, QStringLiteral("store"))
                                     .value("barcodeSuffix", Json()));
    for (const Json &batchJson : store.all(QStringLiteral("ProductBatch"))) {
        if (qtext(batchJson.value("store", Json())) != storeId || batchJson.value("deleted", false))
            continue;
        const ProductBatchModel batch = ProductBatchModel::fromJson(batchJson);
        std::optional<qsizetype> unit;
        bool matches = batch.barcode.compare(code, Qt::CaseInsensitive) == 0 ||
                       batch.skuCode(prefix).compare(code, Qt::CaseInsensitive) == 0;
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
        scan["product"] = product ? *product : Json();
        scan["productBatch"] = batchJson;
        if (unit) {
            scan["serialNumberSelected"] = text(batch.serialNumberIndexes[*unit]);
            scan["serialNumberIndex"] = int(*unit);
        }
        return Reply::result(scan);
    }
    for (const Json &product : store.all(QStringLiteral("Product"))) {
        if (qtext(product.value("store", Json())) != storeId || product.value("deleted", false))
            continue;
        const QString ean = qtext(product.value("eanOrUpc", Json()));
        const QString barcode = qtext(product.value("barcode", Json()));
        if ((!ean.isEmpty() && ean == code) || (!barcode.isEmpty() && barcode == code)) {
            Json scan{{"barcode", text(code)}, {"resultType", "PRODUCT"}, {"product", product}};
            return Reply::result(scan);
        }
    }
    return Reply::failure(404, QStringLiteral("No product found for %1").arg(code));
}

Reply batchesInStock(Call &call)
{
    const QString productId = call.args[0];
    (void)Records{call.store}.ofCallersStore(call.caller, QStringLiteral("Product"), productId,
                                             QStringLiteral("product"));
    Json batches = Json::array();
    for (const Json &batch : call.store.all(QStringLiteral("ProductBatch"))) {
        if (qtext(batch.value("product", Json())) == productId && !batch.value("deleted", false) &&
            ProductBatchModel::fromJson(batch).getAvailableToSale().toDouble() > 0)
            batches.push_back(batch);
    }
    return Reply::result(batches);
}

Reply trendingCategories(Call &call)
{
    // The store's categories; with filterAvailability only those holding a product in stock.
    const QString storeId = call.query("store");
    const bool availableOnly = call.query("filterAvailability") == QLatin1String("true");
    QStringList stocked;
    for (const Json &product : call.store.all(QStringLiteral("Product"))) {
        if (qtext(product.value("store", Json())) == storeId && !product.value("deleted", false) &&
            product.value("remainingStock", 0.0) > 0)
            stocked.append(textList(product, "categories"));
    }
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

Reply categoryDetail(Call &call)
{
    return Reply::result(Records{call.store}.ofCallersStore(call.caller, QStringLiteral("Category"), call.args[0],
                                                            QStringLiteral("category")));
}

} // namespace

void addProductRoutes(RouteTable &routes)
{
    routes.add("GET", "products", listProducts);
    routes.add("GET", "products/autocomplete", autocompleteProducts);
    routes.add("GET", "products/scan/*/*", scanProduct);
    routes.add("GET", "product/batch/in-stock/*", batchesInStock);
    routes.add("GET", "categories/trending", trendingCategories);
    routes.add("GET", "categories", listCategories);
    routes.add("GET", "categories/*", categoryDetail);
}

} // namespace pos::sandbox
