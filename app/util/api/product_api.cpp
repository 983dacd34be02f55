/*
 * Turns each product, batch and category operation into one HTTP call: the path, query string or
 * JSON body is built from the arguments and given to the request core, whose task is returned
 * without being awaited. None of these functions is a coroutine, so the models, filters and
 * strings passed by reference are read before the function returns and need not outlive the call.
 * Adding a co_await to one of them would change that. Reads go through get(), while writes name
 * their verb themselves. No reply is looked at here, so success and refusal both reach the caller
 * as they came.
 */
#include "util/api/product_api.h"

#include "model/json_read.h"
#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "util/api/api_core.h"

#include "model/json.h"

namespace pos::api {

namespace {

// Since it sends a GET, a call made through here is tied to the AbortScope standing when it starts
// and can be stopped by it. The writes in this file call the request core directly with their own
// verb and are not stopped that way.
QCoro::Task<ApiResponse> get(const QString &path)
{
    return _makeRequest(Request::get, path);
}

} // namespace

// Sends every field of the filter, also those left at their defaults: a default ProductFilter asks
// for status, type and both stock conditions "all", ordered by "name", "asc". The discount filter
// can't be set by the caller and is always "all".
QCoro::Task<ApiResponse> getProduct(int page, const QString &query, const QString &storeId, const ProductFilter &filter)
{
    // Of the chosen category only the id is sent. With no category the item's value is an empty
    // string, and the check also keeps the empty optional from being dereferenced.
    const QString path = QueryBuilder()
                             .add(QStringLiteral("query"), query)
                             .add(QStringLiteral("page"), page)
                             .add(QStringLiteral("discountActive"), "all")
                             .add(QStringLiteral("category"), filter.category ? filter.category->id : QString())
                             .add(QStringLiteral("productStatus"), filter.productStatus)
                             .add(QStringLiteral("type"), filter.type)
                             .add(QStringLiteral("store"), storeId)
                             .add(QStringLiteral("orderBy"), filter.orderBy)
                             .add(QStringLiteral("sortBy"), filter.sortBy)
                             .add(QStringLiteral("remainingStockCondition"), filter.remainingStockCondition)
                             .add(QStringLiteral("outOfStockCondition"), filter.outOfStockCondition)
                             .appendTo(QStringLiteral("products"));
    return get(path);
}

QCoro::Task<ApiResponse> getAutocompleteProduct(const QString &query, const QString &storeId)
{
    return get(QueryBuilder()
                   .add(QStringLiteral("query"), query)
                   .add(QStringLiteral("store"), storeId)
                   .appendTo(QStringLiteral("products/autocomplete")));
}

QCoro::Task<ApiResponse> postProduct(const ProductModel &product)
{
    Json body = product.toJson();
    // The create call goes out without "_id", whatever the model holds. Erasing a key that isn't
    // there does nothing, and the product itself stays as it was because body is a separate value.
    body.erase("_id");
    return _makeRequest(Request::post, QStringLiteral("products"), body);
}

// Sends the whole record, not just the changed fields, so the caller must hand over a fully filled
// model. Unlike postProduct(), nothing is taken out of the body; the record to change is named by
// product.id in the path.
QCoro::Task<ApiResponse> putProduct(const ProductModel &product)
{
    return _makeRequest(Request::put, QStringLiteral("products/") + segment(product.id), product.toJson());
}

QCoro::Task<ApiResponse> deleteProduct(const QString &productId)
{
    return _makeRequest(Request::delete_, QStringLiteral("products/") + segment(productId));
}

QCoro::Task<ApiResponse> troubleShootProduct(const QString &productId)
{
    // The empty braces stand in the body's place so that the last argument can be given; that true
    // is what directs the call to the dedicated server.
    return _makeRequest(Request::patch, QStringLiteral("products/troubleshoot/") + segment(productId), {}, true);
}

// The path takes the store first and the code second, the reverse of the parameters. Each goes
// through segment() on its own and the slash is added between the results, so it stays a
// separator.
QCoro::Task<ApiResponse> getScannedProduct(const QString &code, const QString &storeId)
{
    return get(QStringLiteral("products/scan/") + segment(storeId) + QLatin1Char('/') + segment(code));
}

// Asks the same resource as getProductBatchInStock(), product/batch/ and the store, but with the
// text and page alone and none of the category, status, type or order items.
QCoro::Task<ApiResponse> getProductBatch(int page, const QString &query, const QString &storeId)
{
    return get(QueryBuilder()
                   .add(QStringLiteral("query"), query)
                   .add(QStringLiteral("page"), page)
                   .appendTo(QStringLiteral("product/batch/") + segment(storeId)));
}

// Seven of the eight parameters are strings in an order unlike that of the query, so two swapped
// arguments still compile. Check a call against the names here, not against the order of the items
// below.
QCoro::Task<ApiResponse> getProductBatchInStock(const QString &category, const QString &orderBy, int page,
                                                const QString &productStatus, const QString &type, const QString &query,
                                                const QString &sortBy, const QString &storeId)
{
    return get(QueryBuilder()
                   .add(QStringLiteral("query"), query)
                   .add(QStringLiteral("page"), page)
                   .add(QStringLiteral("category"), category)
                   .add(QStringLiteral("productStatus"), productStatus)
                   .add(QStringLiteral("type"), type)
                   .add(QStringLiteral("orderBy"), orderBy)
                   .add(QStringLiteral("sortBy"), sortBy)
                   .appendTo(QStringLiteral("product/batch/") + segment(storeId)));
}

// The page is fixed at 0, so later pages can't be reached through this function; a narrower query
// is the way to a batch that the first page doesn't show.
QCoro::Task<ApiResponse> getProductBatchesFilteredByProduct(const ProductModel &product, const QString &query,
                                                            const QString &storeId)
{
    return get(QueryBuilder()
                   .add(QStringLiteral("query"), query)
                   .add(QStringLiteral("page"), 0)
                   .appendTo(QStringLiteral("product/batch/") + segment(storeId) + QStringLiteral("/filter/product/") +
                             segment(product.id)));
}

QCoro::Task<ApiResponse> getProductBatchLostStock(int page, const QString &query, const QString &searchField,
                                                  const QString &storeId)
{
    return get(QueryBuilder()
                   .add(QStringLiteral("page"), page)
                   .add(QStringLiteral("searchField"), searchField)
                   .add(QStringLiteral("query"), query)
                   .appendTo(QStringLiteral("product/batch/lost/stock/") + segment(storeId)));
}

// No store is sent, unlike in the paged batch lists above, so this call can't narrow its list to
// one store. The same holds for the reserve and remaining-stock lists that follow.
QCoro::Task<ApiResponse> getProductBatchesInStock(const QString &productId)
{
    return get(QStringLiteral("product/batch/in-stock/") + segment(productId));
}

QCoro::Task<ApiResponse> getProductBatchesInReserve(const ProductModel &product)
{
    return get(QStringLiteral("product/batch/in-reserve/") + segment(product.id));
}

QCoro::Task<ApiResponse> getProductBatchesWithRemainingStock(const QString &productId)
{
    return get(QStringLiteral("product/batch/remaining-stock/") + segment(productId));
}

// Both values are part of the path, condition first and product second, as in the parameters; both
// are strings, so a swap would compile and ask for something else.
QCoro::Task<ApiResponse> getProductBatchByCondition(const QString &condition, const QString &productId)
{
    return get(QStringLiteral("product/batch/product-batch-by-condition/") + segment(condition) + QLatin1Char('/') +
               segment(productId));
}

QCoro::Task<ApiResponse> getProductAvailabilityByCondition(const ProductModel &product)
{
    return get(QStringLiteral("product/batch/product-availability-by-conditions/") + segment(product.id));
}

// Looks a batch up by its number, while the calls below that take a batchRecordId want the
// record's own id. Both are plain strings, so the compiler doesn't catch one passed for the other.
QCoro::Task<ApiResponse> getProductBatchByBatchId(const QString &batchId, const QString &storeId)
{
    return get(QueryBuilder()
                   .add(QStringLiteral("store"), storeId)
                   .appendTo(QStringLiteral("product/batch/by_batchId/") + segment(batchId)));
}

QCoro::Task<ApiResponse> postProductBatch(const ProductBatchModel &batch)
{
    Json body = batch.toJson();
    // Both spellings of the id are removed, so that neither reaches the backend with a new batch;
    // a spelling the record doesn't have is simply skipped.
    body.erase("_id");
    body.erase("id");
    return _makeRequest(Request::post, QStringLiteral("product/batch"), body);
}

// Builds the body in three steps whose order matters: the whole record, then nulls over the named
// keys, then the condition id. The batch to change is named by batch.id in the path.
QCoro::Task<ApiResponse> putProductBatch(const ProductBatchModel &batch, const std::optional<QString> &conditionId,
                                         const QStringList &nullKeys)
{
    Json body = batch.toJson();
    // Replaces values only under keys the record already has and never adds one. With nullKeys "a"
    // and "b" and a body holding just "a", "a" goes out as null and "b" stays absent.
    for (const QString &key : nullKeys) {
        const auto found = body.find(key.toStdString());
        if (found != body.end())
            *found = nullptr;
    }
    // Comes after the nulls, so that a "conditionId" listed in nullKeys can't wipe out the one
    // given here. An unset and an empty condition id are treated alike: the body stays as the
    // steps above left it.
    if (conditionId && !conditionId->isEmpty())
        write::always(body, "conditionId", *conditionId);
    // The masked form is logged, not the body itself. The replace handler matters because dump()
    // otherwise throws on text that isn't valid UTF-8, and a log line would then stop the save.
    // With the category's debug output off, the macro skips the masking and dumping altogether.
    qCDebug(lcApi).noquote() << QString::fromStdString(
        maskedForLog(body).dump(-1, ' ', false, Json::error_handler_t::replace));
    return _makeRequest(Request::put, QStringLiteral("product/batch/") + segment(batch.id), body);
}

// Quantity and serial numbers are sent side by side as given; neither is worked out from the
// other, so the caller has to make them agree.
QCoro::Task<ApiResponse> markAsFoundOnProductBatchLostItems(const QString &batchRecordId, int quantityToMark,
                                                            const QStringList &serialNumbers)
{
    Json body = Json::object();
    write::always(body, "serialNumbers", serialNumbers);
    write::always(body, "quantityToMark", quantityToMark);
    return _makeRequest(Request::put, QStringLiteral("product/batch/mark-as-found/") + segment(batchRecordId), body);
}

QCoro::Task<ApiResponse> postProductBatchLogNotes(const std::optional<QString> &image, const QString &notes,
                                                  const QString &batchRecordId, const std::optional<QString> &staffId)
{
    Json body = Json::object();
    write::always(body, "notes", notes);
    write::always(body, "image", image);
    // Notes written through this call never name serial numbers: the key is sent all the same,
    // with an empty list.
    body["serialNumbersAffected"] = Json::array();
    write::always(body, "staff", staffId);
    return _makeRequest(Request::post, QStringLiteral("product/batch/notes/") + segment(batchRecordId), body);
}

QCoro::Task<ApiResponse> getProductBatchHistory(const QString &batchRecordId)
{
    return get(QStringLiteral("product/batch/history/") + segment(batchRecordId));
}

QCoro::Task<ApiResponse> getProductBatchSalesHistory(const QString &batchRecordId)
{
    return get(QStringLiteral("product/batch/sales-history/") + segment(batchRecordId));
}

QCoro::Task<ApiResponse> getProductBatchAverageDaysToSell(const QString &batchRecordId)
{
    return get(QStringLiteral("product/batch/average-days-to-sell/") + segment(batchRecordId));
}

// The figure for a product in one condition, across its batches, under products/ with the
// condition as a query item; the batch figures above are asked for by record id in the path.
QCoro::Task<ApiResponse> getProductConditionWiseAverageDaysToSell(const QString &productId, const QString &condition)
{
    return get(QueryBuilder()
                   .add(QStringLiteral("condition"), condition)
                   .appendTo(QStringLiteral("products/average-days-to-sell/") + segment(productId)));
}

QCoro::Task<ApiResponse> getProductConditionSalesHistory(const QString &productId, const QString &condition)
{
    return get(QueryBuilder()
                   .add(QStringLiteral("condition"), condition)
                   .appendTo(QStringLiteral("products/sales-history/") + segment(productId)));
}

// The path speaks of reserve, but the item reserved = false turns the search to the lines that are
// not in reserve. Without it the call would no longer say which of the two is wanted.
QCoro::Task<ApiResponse> getSalesInReserve(const QString &productId, const QString &storeId)
{
    return get(QueryBuilder()
                   .add(QStringLiteral("page"), 0)
                   .add(QStringLiteral("product"), productId)
                   .add(QStringLiteral("reserved"), false)
                   .appendTo(QStringLiteral("sales/in_reserve/by_product/") + segment(storeId)));
}

// Both switches of the filter are sent also when false, so a default CategoryFilter states them
// explicitly instead of leaving them to the backend.
QCoro::Task<ApiResponse> getCategory(int page, const QString &query, const QString &storeId,
                                     const CategoryFilter &filter)
{
    return get(QueryBuilder()
                   .add(QStringLiteral("query"), query)
                   .add(QStringLiteral("page"), page)
                   .add(QStringLiteral("store"), storeId)
                   .add(QStringLiteral("orderBy"), filter.orderBy)
                   .add(QStringLiteral("sortBy"), filter.sortBy)
                   .add(QStringLiteral("disableFuzzy"), filter.disableFuzzy)
                   .add(QStringLiteral("filterAvailability"), filter.filterAvailability)
                   .appendTo(QStringLiteral("categories")));
}

QCoro::Task<ApiResponse> getCategoryAutoComplete(const QString &query, const QString &storeId)
{
    return get(QueryBuilder()
                   .add(QStringLiteral("query"), query)
                   .add(QStringLiteral("store"), storeId)
                   .appendTo(QStringLiteral("categories/autocomplete")));
}

QCoro::Task<ApiResponse> getTrendingCategory(const QString &storeId)
{
    // The backend has always been sent this form, with an empty first item.
    const QString query =
        QueryBuilder().add(QStringLiteral("store"), storeId).add(QStringLiteral("filterAvailability"), true).toString();
    // The question mark is written by hand here, which is why the query is taken with toString()
    // and not joined with appendTo(): the result begins "categories/trending?&store=".
    return get(QStringLiteral("categories/trending?&") + query);
}

QCoro::Task<ApiResponse> getCategoryByID(const QString &categoryId)
{
    return get(QStringLiteral("categories/") + segment(categoryId));
}

QCoro::Task<ApiResponse> postCategory(const CategoryModel &category)
{
    Json body = category.toJson();
    // Categories drop "id" where products drop "_id"; the key has to match the one the model's
    // toJson() writes, or the erase does nothing and the id is sent.
    body.erase("id");
    return _makeRequest(Request::post, QStringLiteral("categories"), body);
}

QCoro::Task<ApiResponse> putCategory(const CategoryModel &category)
{
    return _makeRequest(Request::put, QStringLiteral("categories/") + segment(category.id), category.toJson());
}

QCoro::Task<ApiResponse> deleteCategory(const QString &categoryId)
{
    return _makeRequest(Request::delete_, QStringLiteral("categories/") + segment(categoryId));
}

// Sets one store's availability without sending the category record. The wanted state is sent, not
// a toggle, so repeating the call asks for the same state again.
QCoro::Task<ApiResponse> putStoreCategoryAvailability(const QString &categoryId, const QString &storeId, bool available)
{
    Json body = Json::object();
    write::always(body, "store", storeId);
    write::always(body, "available", available);
    return _makeRequest(Request::put, QStringLiteral("categories/store-availability/") + segment(categoryId), body);
}

} // namespace pos::api
