#pragma once

// Products, their stock batches and the category list: listing, searching, scanning, creating, changing,
// repairing and deleting, the batches' history and sales figures. Each operation sends one call through the request
// core and hands its result on unread; the callers read `data` and show `message` on failure.

#include "model/product/category_model.h"
#include "util/api/api_response.h"

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

namespace pos {
class ProductModel;
class ProductBatchModel;
} // namespace pos

namespace pos::api {

// The optional filters of a product listing.
struct ProductFilter
{
    // None lists every category.
    std::optional<CategoryModel> category;
    QString orderBy = QStringLiteral("name"); // "name" or "itemsSold"
    QString sortBy = QStringLiteral("asc");   // "asc" or "desc"
    QString productStatus = QStringLiteral("all");
    QString type = QStringLiteral("all");
    QString remainingStockCondition = QStringLiteral("all");
    QString outOfStockCondition = QStringLiteral("all");
};

// Products. Data: ProductsModel.
QCoro::Task<ApiResponse> getProduct(int page, const QString &query, const QString &storeId,
                                    const ProductFilter &filter = {});
// Data: a list of suggestions, each with a "name".
QCoro::Task<ApiResponse> getAutocompleteProduct(const QString &query, const QString &storeId);
QCoro::Task<ApiResponse> postProduct(const ProductModel &product);
QCoro::Task<ApiResponse> putProduct(const ProductModel &product);
QCoro::Task<ApiResponse> deleteProduct(const QString &productId);
// On the dedicated server.
QCoro::Task<ApiResponse> troubleShootProduct(const QString &productId);
// Data: ProductScanModel.
QCoro::Task<ApiResponse> getScannedProduct(const QString &code, const QString &storeId);

// Product batches. The pages hold their batches under "productBatches".
QCoro::Task<ApiResponse> getProductBatch(int page, const QString &query, const QString &storeId);
// `category` a category id or empty for all.
QCoro::Task<ApiResponse> getProductBatchInStock(const QString &category, const QString &orderBy, int page,
                                                const QString &productStatus, const QString &type, const QString &query,
                                                const QString &sortBy, const QString &storeId);
// The first page of the product's batches that match the query.
QCoro::Task<ApiResponse> getProductBatchesFilteredByProduct(const ProductModel &product, const QString &query,
                                                            const QString &storeId);
QCoro::Task<ApiResponse> getProductBatchLostStock(int page, const QString &query, const QString &searchField,
                                                  const QString &storeId);
// Data: a list of batches.
QCoro::Task<ApiResponse> getProductBatchesInStock(const QString &productId);
QCoro::Task<ApiResponse> getProductBatchesInReserve(const ProductModel &product);
QCoro::Task<ApiResponse> getProductBatchesWithRemainingStock(const QString &productId);
// Data: a list of ProductBatchByConditionModel.
QCoro::Task<ApiResponse> getProductBatchByCondition(const QString &condition, const QString &productId);
// Data: a list of ProductAvailabilityByConditionModel.
QCoro::Task<ApiResponse> getProductAvailabilityByCondition(const ProductModel &product);
// `batchId` the batch's number as text. Data: ProductBatchModel.
QCoro::Task<ApiResponse> getProductBatchByBatchId(const QString &batchId, const QString &storeId);
// Data: the created batch.
QCoro::Task<ApiResponse> postProductBatch(const ProductBatchModel &batch);
// `conditionId` (when not empty) is sent after the record's keys; the record's keys named in `nullKeys` are sent as
// null (so the backend keeps what it holds under them). Data: the changed batch.
QCoro::Task<ApiResponse> putProductBatch(const ProductBatchModel &batch,
                                         const std::optional<QString> &conditionId = std::nullopt,
                                         const QStringList &nullKeys = {});
QCoro::Task<ApiResponse> markAsFoundOnProductBatchLostItems(const QString &batchRecordId, int quantityToMark,
                                                            const QStringList &serialNumbers);
QCoro::Task<ApiResponse> postProductBatchLogNotes(const std::optional<QString> &image, const QString &notes,
                                                  const QString &batchRecordId, const std::optional<QString> &staffId);

// Batch history and sales figures.
// Data: ProductBatchTimeLineHistoryModel.
QCoro::Task<ApiResponse> getProductBatchHistory(const QString &batchRecordId);
// Data: the five-period map of ProductBatchSalesAndPurchaseInfoModel.
QCoro::Task<ApiResponse> getProductBatchSalesHistory(const QString &batchRecordId);
// Data: a number of days, or null when nothing of the batch has sold.
QCoro::Task<ApiResponse> getProductBatchAverageDaysToSell(const QString &batchRecordId);
// Data: ProductAverageDaysToSellModel.
QCoro::Task<ApiResponse> getProductConditionWiseAverageDaysToSell(const QString &productId, const QString &condition);
QCoro::Task<ApiResponse> getProductConditionSalesHistory(const QString &productId, const QString &condition);
// The first page of the product's sold lines not in reserve. Data: "sales" (SaleModel each).
QCoro::Task<ApiResponse> getSalesInReserve(const QString &productId, const QString &storeId);

// Categories.
struct CategoryFilter
{
    QString orderBy = QStringLiteral("name");
    QString sortBy = QStringLiteral("asc");
    bool disableFuzzy = false;
    bool filterAvailability = false;
};
// Data: CategoriesModel.
QCoro::Task<ApiResponse> getCategory(int page, const QString &query, const QString &storeId,
                                     const CategoryFilter &filter = {});
QCoro::Task<ApiResponse> getCategoryAutoComplete(const QString &query, const QString &storeId);
// The categories available in the store. Data: CategoriesModel.
QCoro::Task<ApiResponse> getTrendingCategory(const QString &storeId);
// Data: CategoryModel.
QCoro::Task<ApiResponse> getCategoryByID(const QString &categoryId);
QCoro::Task<ApiResponse> postCategory(const CategoryModel &category);
QCoro::Task<ApiResponse> putCategory(const CategoryModel &category);
QCoro::Task<ApiResponse> deleteCategory(const QString &categoryId);
QCoro::Task<ApiResponse> putStoreCategoryAvailability(const QString &categoryId, const QString &storeId,
                                                      bool available);

} // namespace pos::api
