#pragma once

// The figures of the dashboards and insight screens: per category, customer, supplier, staff member and product,
// and for the store as a whole. The backend computes every figure; each operation names the subject and the period,
// sends one GET through the request core and hands the reply on unread to the screen that draws it.

#include "util/api/api_response.h"
#include "util/enum/enums.h"

#include <QDateTime>
#include <QString>

#include <QCoroTask>

namespace pos {
class CategoryModel;
class CustomerModel;
class ProductModel;
class StaffModel;
class StoreModel;
class SupplierModel;
class TerminalModel;
} // namespace pos

namespace pos::api {

// Periods go out as milliseconds since 1970 UTC, as given. Categories, customers and suppliers are narrowed to the
// store; staff members and products are not.
QCoro::Task<ApiResponse> getCategoryNetRevenueInsights(const CategoryModel &category, const QDateTime &from,
                                                       const StoreModel &store, const QDateTime &to);
QCoro::Task<ApiResponse> getCategoryProductsInsights(const CategoryModel &category, const QDateTime &from,
                                                     const StoreModel &store, const QDateTime &to);
QCoro::Task<ApiResponse> getCategoryQuickInsights(const CategoryModel &category, const QDateTime &from,
                                                  const StoreModel &store, const QDateTime &to);
QCoro::Task<ApiResponse> getCategorySalesInsights(const CategoryModel &category, const QDateTime &from,
                                                  const StoreModel &store, const QDateTime &to);

QCoro::Task<ApiResponse> getCustomerCategoriesInsights(const CustomerModel &customer, const QDateTime &from,
                                                       const StoreModel &store, const QDateTime &to);
QCoro::Task<ApiResponse> getCustomerNetRevenueInsights(const CustomerModel &customer, const QDateTime &from,
                                                       const StoreModel &store, const QDateTime &to);
QCoro::Task<ApiResponse> getCustomerQuickInsights(const CustomerModel &customer, const QDateTime &from,
                                                  const StoreModel &store, const QDateTime &to);
QCoro::Task<ApiResponse> getCustomerSalesInsights(const CustomerModel &customer, const QDateTime &from,
                                                  const StoreModel &store, const QDateTime &to);

QCoro::Task<ApiResponse> getSupplierCategoriesInsights(const SupplierModel &supplier, const QDateTime &from,
                                                       const StoreModel &store, const QDateTime &to);
QCoro::Task<ApiResponse> getSupplierNetPurchaseInsights(const SupplierModel &supplier, const QDateTime &from,
                                                        const StoreModel &store, const QDateTime &to);
QCoro::Task<ApiResponse> getSupplierPurchaseInsights(const SupplierModel &supplier, const QDateTime &from,
                                                     const StoreModel &store, const QDateTime &to);
QCoro::Task<ApiResponse> getSupplierQuickInsights(const SupplierModel &supplier, const QDateTime &from,
                                                  const StoreModel &store, const QDateTime &to);

QCoro::Task<ApiResponse> getStaffCategoriesInsights(const QDateTime &from, const StaffModel &staff,
                                                    const QDateTime &to);
QCoro::Task<ApiResponse> getStaffNetRevenueInsights(const QDateTime &from, const StaffModel &staff,
                                                    const QDateTime &to);
QCoro::Task<ApiResponse> getStaffQuickInsights(const QDateTime &from, const StaffModel &staff, const QDateTime &to);
QCoro::Task<ApiResponse> getStaffSalesInsights(const QDateTime &from, const StaffModel &staff, const QDateTime &to);

QCoro::Task<ApiResponse> getProductNetRevenueInsights(const QDateTime &from, const ProductModel &product,
                                                      const QDateTime &to);
QCoro::Task<ApiResponse> getProductQuickInsights(const QDateTime &from, const QString &productId, const QDateTime &to);
QCoro::Task<ApiResponse> getProductSalesInsights(const QDateTime &from, const ProductModel &product,
                                                 const QDateTime &to);
QCoro::Task<ApiResponse> getTopSoldProductConditionInsights(const QDateTime &from, const ProductModel &product,
                                                            const QDateTime &to);

// The store's figures over a period. `frequency` is "hourly", "daily", "weekly", "monthly", "yearly" or "custom";
// "custom" is resolved from the period first (resolveCustomFrequency). The zone is the one the backend buckets
// times in (timeZoneNameForBackend: the system's own zone, else the listed name of its offset).
QCoro::Task<ApiResponse> getStoreInsights(const QString &frequency, const QDateTime &from, const StoreModel &store,
                                          const QDateTime &to);
// The frequency "custom" stands for, by the period's length and its local calendar dates; any other frequency as
// it is.
QString resolveCustomFrequency(const QString &frequency, const QDateTime &from, const QDateTime &to);

QCoro::Task<ApiResponse> getCashInsights(const QDateTime &from, const StoreModel &store, const TerminalModel &terminal,
                                         const QDateTime &to);
// A technician's own job figures; from and to in ms.
QCoro::Task<ApiResponse> getJobInsight(qint64 from, qint64 to, const StaffModel &staff, const StoreModel &store);
// `timezone` is looked up by the caller; every staff member's jobs count.
QCoro::Task<ApiResponse> getJobsSalesVSexpenses(qint64 from, qint64 to, const QString &frequency,
                                                const StoreModel &store, const QString &timezone);
QCoro::Task<ApiResponse> getInvoiceInsights(qint64 compareFrom, qint64 compareTo, qint64 from, const QString &storeId,
                                            qint64 to);
QCoro::Task<ApiResponse> getStoreDashboard(const QString &storeId);
// Data: one JSON list (ProductTrendsListModel).
QCoro::Task<ApiResponse> getProductTrendInsights(const QDateTime &from, const StoreModel &store, const QDateTime &to);
// The figures that prefill a new batch's buying price. Data: ProductQuickInsightModel.
QCoro::Task<ApiResponse> getProductQuickInsightsForPurchase(CartType cartType, const QString &condition,
                                                            const QString &productId);

} // namespace pos::api
