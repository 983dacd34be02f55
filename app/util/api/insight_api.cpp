/*
 * Asks the backend for figures, mostly over a time range, with GET requests. The figures of a
 * single subject go through storeSubjectInsights or subjectInsights, which differ in whether a
 * store is sent as well; requests with other query values build their own path. Ranges given as
 * QDateTime are turned into milliseconds by millis, while qint64 ranges are sent as given. For a
 * custom range, getStoreInsights first lets resolveCustomFrequency choose the step size. The task
 * of _makeRequest is returned without being awaited.
 */
#include "util/api/insight_api.h"

#include "model/customer.h"
#include "model/product/category_model.h"
#include "model/product/product_model.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/supplier.h"
#include "model/terminal.h"
#include "util/api/api_core.h"
#include "util/time_zone.h"

#include <QDate>

namespace pos::api {

namespace {

// Milliseconds, to match millis(). The type is qint64 because 366 days are 31,622,400,000 ms, more
// than a 32-bit int holds.
constexpr qint64 kSecond = 1000;
constexpr qint64 kDay = 86'400 * kSecond;

// Counts from the UTC epoch, so the same instant gives the same number whatever zone the QDateTime
// carries.
qint64 millis(const QDateTime &moment)
{
    return moment.toMSecsSinceEpoch();
}

// A subject's figures: "<resource><id>?store=<store>&from=<ms>&to=<ms>", the store only where the subject belongs
// to one.
QCoro::Task<ApiResponse> storeSubjectInsights(const QString &resource, const QString &subjectId,
                                              const StoreModel &store, const QDateTime &from, const QDateTime &to)
{
    // `resource` has to end in a slash, since the id is joined straight to it.
    const QString path = QueryBuilder()
                             .add(QStringLiteral("store"), store.id)
                             .add(QStringLiteral("from"), millis(from))
                             .add(QStringLiteral("to"), millis(to))
                             .appendTo(resource + segment(subjectId));
    return _makeRequest(Request::get, path);
}

// For subjects sent without a store query: staff and products, and in getProductTrendInsights the
// store itself, whose id is then the subject.
QCoro::Task<ApiResponse> subjectInsights(const QString &resource, const QString &subjectId, const QDateTime &from,
                                         const QDateTime &to)
{
    const QString path = QueryBuilder()
                             .add(QStringLiteral("from"), millis(from))
                             .add(QStringLiteral("to"), millis(to))
                             .appendTo(resource + segment(subjectId));
    return _makeRequest(Request::get, path);
}

} // namespace

QCoro::Task<ApiResponse> getCategoryNetRevenueInsights(const CategoryModel &category, const QDateTime &from,
                                                       const StoreModel &store, const QDateTime &to)
{
    // The public parameters run from, store, to, while the helper takes store, from, to. `from`
    // and `to` have the same type, so mixing them up compiles and reverses the range.
    return storeSubjectInsights(QStringLiteral("categories/insights/net-revenue/"), category.id, store, from, to);
}

QCoro::Task<ApiResponse> getCategoryProductsInsights(const CategoryModel &category, const QDateTime &from,
                                                     const StoreModel &store, const QDateTime &to)
{
    return storeSubjectInsights(QStringLiteral("categories/insights/products/"), category.id, store, from, to);
}

QCoro::Task<ApiResponse> getCategoryQuickInsights(const CategoryModel &category, const QDateTime &from,
                                                  const StoreModel &store, const QDateTime &to)
{
    return storeSubjectInsights(QStringLiteral("categories/insights/quick/"), category.id, store, from, to);
}

QCoro::Task<ApiResponse> getCategorySalesInsights(const CategoryModel &category, const QDateTime &from,
                                                  const StoreModel &store, const QDateTime &to)
{
    return storeSubjectInsights(QStringLiteral("categories/insights/sales/"), category.id, store, from, to);
}

QCoro::Task<ApiResponse> getCustomerCategoriesInsights(const CustomerModel &customer, const QDateTime &from,
                                                       const StoreModel &store, const QDateTime &to)
{
    return storeSubjectInsights(QStringLiteral("customers/insights/categories/"), customer.id, store, from, to);
}

QCoro::Task<ApiResponse> getCustomerNetRevenueInsights(const CustomerModel &customer, const QDateTime &from,
                                                       const StoreModel &store, const QDateTime &to)
{
    return storeSubjectInsights(QStringLiteral("customers/insights/net-revenue/"), customer.id, store, from, to);
}

QCoro::Task<ApiResponse> getCustomerQuickInsights(const CustomerModel &customer, const QDateTime &from,
                                                  const StoreModel &store, const QDateTime &to)
{
    // The quick figures of customers and suppliers are under "quick-insights/", not under
    // "insights/quick/" as for categories, staff and products.
    return storeSubjectInsights(QStringLiteral("customers/quick-insights/"), customer.id, store, from, to);
}

QCoro::Task<ApiResponse> getCustomerSalesInsights(const CustomerModel &customer, const QDateTime &from,
                                                  const StoreModel &store, const QDateTime &to)
{
    return storeSubjectInsights(QStringLiteral("customers/insights/sales/"), customer.id, store, from, to);
}

QCoro::Task<ApiResponse> getSupplierCategoriesInsights(const SupplierModel &supplier, const QDateTime &from,
                                                       const StoreModel &store, const QDateTime &to)
{
    return storeSubjectInsights(QStringLiteral("suppliers/insights/categories/"), supplier.id, store, from, to);
}

QCoro::Task<ApiResponse> getSupplierNetPurchaseInsights(const SupplierModel &supplier, const QDateTime &from,
                                                        const StoreModel &store, const QDateTime &to)
{
    // For suppliers the paths say "net-purchase" and "purchases" where customers have
    // "net-revenue" and "sales".
    return storeSubjectInsights(QStringLiteral("suppliers/insights/net-purchase/"), supplier.id, store, from, to);
}

QCoro::Task<ApiResponse> getSupplierPurchaseInsights(const SupplierModel &supplier, const QDateTime &from,
                                                     const StoreModel &store, const QDateTime &to)
{
    return storeSubjectInsights(QStringLiteral("suppliers/insights/purchases/"), supplier.id, store, from, to);
}

QCoro::Task<ApiResponse> getSupplierQuickInsights(const SupplierModel &supplier, const QDateTime &from,
                                                  const StoreModel &store, const QDateTime &to)
{
    return storeSubjectInsights(QStringLiteral("suppliers/quick-insights/"), supplier.id, store, from, to);
}

QCoro::Task<ApiResponse> getStaffCategoriesInsights(const QDateTime &from, const StaffModel &staff, const QDateTime &to)
{
    return subjectInsights(QStringLiteral("staffs/insights/categories/"), staff.id, from, to);
}

QCoro::Task<ApiResponse> getStaffNetRevenueInsights(const QDateTime &from, const StaffModel &staff, const QDateTime &to)
{
    return subjectInsights(QStringLiteral("staffs/insights/net-revenue/"), staff.id, from, to);
}

QCoro::Task<ApiResponse> getStaffQuickInsights(const QDateTime &from, const StaffModel &staff, const QDateTime &to)
{
    return subjectInsights(QStringLiteral("staffs/insights/quick/"), staff.id, from, to);
}

QCoro::Task<ApiResponse> getStaffSalesInsights(const QDateTime &from, const StaffModel &staff, const QDateTime &to)
{
    return subjectInsights(QStringLiteral("staffs/insights/sales/"), staff.id, from, to);
}

QCoro::Task<ApiResponse> getProductNetRevenueInsights(const QDateTime &from, const ProductModel &product,
                                                      const QDateTime &to)
{
    return subjectInsights(QStringLiteral("products/insights/net-revenue/"), product.id, from, to);
}

QCoro::Task<ApiResponse> getProductQuickInsights(const QDateTime &from, const QString &productId, const QDateTime &to)
{
    // Takes the bare id, so a caller needs no ProductModel for this one.
    return subjectInsights(QStringLiteral("products/insights/quick/"), productId, from, to);
}

QCoro::Task<ApiResponse> getProductSalesInsights(const QDateTime &from, const ProductModel &product,
                                                 const QDateTime &to)
{
    return subjectInsights(QStringLiteral("products/insights/sales/"), product.id, from, to);
}

QCoro::Task<ApiResponse> getTopSoldProductConditionInsights(const QDateTime &from, const ProductModel &product,
                                                            const QDateTime &to)
{
    return subjectInsights(QStringLiteral("products/insights/top-sold-product-condition/"), product.id, from, to);
}

// Picks the step size of a custom range from its length, then from the local calendar dates of its
// ends. The order of the tests matters, as the later ones rely on the limits already ruled out.
// The extra second in each limit keeps a range that overshoots a full day, week, month or year by
// up to a second in the shorter class.
QString resolveCustomFrequency(const QString &frequency, const QDateTime &from, const QDateTime &to)
{
    // The comparison is exact and case-sensitive; any other name goes back unchanged and the dates
    // are not looked at.
    if (frequency != QLatin1String("custom"))
        return frequency;
    const qint64 length = millis(to) - millis(from);
    // The dates are those of the machine's local zone. One instant can fall on different days in
    // two zones, so leaving out toLocalTime() could change the choice near midnight.
    const QDate first = from.toLocalTime().date();
    const QDate last = to.toLocalTime().date();
    const bool sameYear = first.year() == last.year();
    // Includes the year, as the month number alone would match May of two different years.
    const bool sameMonth = sameYear && first.month() == last.month();
    // With 366 days a whole leap year still passes on to the next test. Beyond 31,622,401,000 ms
    // the calendar dates do not matter.
    if (length > 366 * kDay + kSecond)
        return QStringLiteral("yearly");
    // Over 31 and up to 366 days. 1 February to 31 March of one year gives "monthly"; 15 November
    // to 15 January crosses the year and gives "yearly".
    if (length > 31 * kDay + kSecond)
        return sameYear ? QStringLiteral("monthly") : QStringLiteral("yearly");
    // Over 7 and up to 31 days. 3 May to 20 May gives "daily"; 25 May to 10 June lies in two
    // months and gives "monthly".
    if (length > 7 * kDay + kSecond)
        return sameMonth ? QStringLiteral("daily") : QStringLiteral("monthly");
    // Tested before the week, so that a single day does not come out as "weekly". Midnight to
    // 23:59:59 has one date and gives "hourly"; midnight to the next midnight is 86,400,000 ms,
    // within the limit of 86,401,000, but has two dates and gives "daily".
    if (length <= kDay + kSecond)
        return first == last ? QStringLiteral("hourly") : QStringLiteral("daily");
    // ISO 8601 week numbers: late December in the next year's week 1 counts as week 1, early January in the last
    // year's final week as that week. Within a week's span an equal number means the same week.
    if (first.weekNumber() == last.weekNumber())
        return QStringLiteral("weekly");
    // More than one and up to seven days that touch two ISO weeks, which start on Monday. Saturday
    // the 10th to Tuesday the 13th gives "daily"; Saturday the 30th of a 30-day month to Tuesday
    // the 3rd gives "monthly".
    return sameMonth ? QStringLiteral("daily") : QStringLiteral("monthly");
}

QCoro::Task<ApiResponse> getStoreInsights(const QString &frequency, const QDateTime &from, const StoreModel &store,
                                          const QDateTime &to)
{
    // The resolved name is sent, so the word "custom" does not reach the backend, while `from` and
    // `to` go out without rounding.
    const QString path = QueryBuilder()
                             .add(QStringLiteral("from"), millis(from))
                             .add(QStringLiteral("to"), millis(to))
                             .add(QStringLiteral("frequency"), resolveCustomFrequency(frequency, from, to))
                             .add(QStringLiteral("timezone"), timeZoneNameForBackend())
                             .appendTo(QStringLiteral("insights/") + segment(store.id));
    return _makeRequest(Request::get, path);
}

QCoro::Task<ApiResponse> getCashInsights(const QDateTime &from, const StoreModel &store, const TerminalModel &terminal,
                                         const QDateTime &to)
{
    // The "/cash" part follows the store id, so it has to be joined before appendTo puts the query
    // on the end.
    const QString path = QueryBuilder()
                             .add(QStringLiteral("from"), millis(from))
                             .add(QStringLiteral("to"), millis(to))
                             .add(QStringLiteral("terminal"), terminal.id)
                             .appendTo(QStringLiteral("insights/") + segment(store.id) + QStringLiteral("/cash"));
    return _makeRequest(Request::get, path);
}

QCoro::Task<ApiResponse> getJobInsight(qint64 from, qint64 to, const StaffModel &staff, const StoreModel &store)
{
    const QString path = QueryBuilder()
                             .add(QStringLiteral("from"), from)
                             .add(QStringLiteral("to"), to)
                             .add(QStringLiteral("staff"), staff.id)
                             .appendTo(QStringLiteral("insights/job/") + segment(store.id));
    return _makeRequest(Request::get, path);
}

QCoro::Task<ApiResponse> getJobsSalesVSexpenses(qint64 from, qint64 to, const QString &frequency,
                                                const StoreModel &store, const QString &timezone)
{
    // `frequency` is not resolved here as it is in getStoreInsights, so "custom" would be sent
    // literally; the time zone too is the caller's choice.
    const QString path = QueryBuilder()
                             .add(QStringLiteral("from"), from)
                             .add(QStringLiteral("to"), to)
                             .add(QStringLiteral("frequency"), frequency)
                             .add(QStringLiteral("timezone"), timezone)
                             .add(QStringLiteral("staff"), QString())
                             .appendTo(QStringLiteral("insights/job/sales_vs_expense/") + segment(store.id));
    return _makeRequest(Request::get, path);
}

// Takes four qint64 values, with the comparison range first and `to` after the store id; the
// compiler cannot catch a swapped pair.
QCoro::Task<ApiResponse> getInvoiceInsights(qint64 compareFrom, qint64 compareTo, qint64 from, const QString &storeId,
                                            qint64 to)
{
    const QString path = QueryBuilder()
                             .add(QStringLiteral("from"), from)
                             .add(QStringLiteral("to"), to)
                             .add(QStringLiteral("compareFrom"), compareFrom)
                             .add(QStringLiteral("compareTo"), compareTo)
                             .appendTo(QStringLiteral("invoice/insights/") + segment(storeId));
    return _makeRequest(Request::get, path);
}

QCoro::Task<ApiResponse> getStoreDashboard(const QString &storeId)
{
    return _makeRequest(Request::get, QStringLiteral("stores/dashboard/") + segment(storeId));
}

QCoro::Task<ApiResponse> getProductTrendInsights(const QDateTime &from, const StoreModel &store, const QDateTime &to)
{
    // The store's id is the subject here, so it ends up in the path and not as a "store" query
    // value.
    return subjectInsights(QStringLiteral("products/insights/"), store.id, from, to);
}

QCoro::Task<ApiResponse> getProductQuickInsightsForPurchase(CartType cartType, const QString &condition,
                                                            const QString &productId)
{
    // No time range is sent. The cart type travels as the name that enumName gives for it.
    const QString path = QueryBuilder()
                             .add(QStringLiteral("condition"), condition)
                             .add(QStringLiteral("cartType"), enumName(cartType))
                             .appendTo(QStringLiteral("products/insights/quick/purchase/") + segment(productId));
    return _makeRequest(Request::get, path);
}

} // namespace pos::api
