#pragma once

// What the insights, logs and reports read of a big store's documents, kept by the database beside the records:
// one narrow row per invoice, return and line (its store, moment, type, parties and figures as typed columns), one
// per category a line names, one per payment method of an invoice, and the store of each counted record. Triggers on
// the records table keep them in the same transaction as every write, so they can never disagree with the records;
// a month of a busy store is then summed by the database over an index instead of parsed record by record.

#include <QList>
#include <QString>
#include <QStringList>

#include "model/json_fwd.h"

#include <initializer_list>
#include <optional>

namespace pos::sandbox {

class SandboxStore;

// Creates the tables, their indexes and triggers on the connection (and fills them from the records the first time);
// the store's constructor calls it.
void installReportTables(const QString &connection);

// While a bulk of records is put (a big seed), the triggers stand aside; the report tables are then made again from
// all the records at once, in the same transaction (which, rolled back, leaves them as they were).
void suspendReportRows(const QString &connection);
void refillReportRows(const QString &connection);

// A store's documents or lines of a period: `collection` ("Invoice", "InvoiceReturn", "Sale", "SaleReturn",
// "Purchase"), live
// ones only, createdOn in [from, to].
struct ReportScope
{
    QString collection;
    QString storeId;
    qint64 from = 0;
    qint64 to = 0;
};

// The one a subject's figures are of: `key` is "categories" (a line or document naming the category among its
// categories), "customer", "supplier", "staff" or "product" (naming the id, or a populated record of it).
struct ReportSubject
{
    const char *key = nullptr;
    QString id;
};

// The slim records of the scope (and subject, when given), each with `fields` of the kept columns (absent ones left
// out, as in the whole record), oldest first, ties by id. `fields` are among: "_id", "createdOn", "type", "invoice",
// "product", "customer", "supplier", "staff", "terminal", "condition", "categories", "quantitySold", "quantity",
// "quantityReturned", "totalSoldValue", "totalPrice", "totalBalance", "totalCostPrice",
// "totalPriceBeforeAdjustments". With `types`, only documents of those types. Lines sold and returned are
// left out when `soldOnly`.
QList<pos::Json> reportRows(SandboxStore &store, const ReportScope &scope, const std::optional<ReportSubject> &subject,
                            const QStringList &fields, const QStringList &types = {}, bool soldOnly = false);

// The ids of the scope's lines (and subject's) ordered as asked: the newest (ties by id), the newest with ties by
// id from the last, or the highest or lowest "totalSoldValue" (absent as 0; ties the newest first, then by id). At
// most `limit`.
enum class LineOrder { newest, latestStored, highestValue, lowestValue };
QStringList reportLineIds(SandboxStore &store, const ReportScope &scope, const std::optional<ReportSubject> &subject,
                          LineOrder order, int limit, bool soldOnly);

// Each document type of the scope: its count, its "totalPrice" summed (absent as 0) and how many still owe (a
// "totalBalance" over 0.005). For a subject known by its lines (`throughLines`), the documents are those of the
// subject's sold lines and purchase lines of the same store and period, or returns of them; otherwise those naming
// the subject.
struct TypeTotals
{
    QString type;
    qint64 count = 0;
    double total = 0;
    qint64 owing = 0;
};
QList<TypeTotals> reportTypeTotals(SandboxStore &store, const QString &storeId, qint64 from, qint64 to,
                                   const ReportSubject &subject, bool throughLines);

// The scope's lines (and subject's) grouped by `groupBy` ("product", "staff", "condition" with a missing one as
// "new", or "category": once for each category a line names), each group's quantity summed: "quantitySold", else
// "quantity", else 1 a line (`quantityOrOne`), or "quantitySold" alone (absent as 0). Most first, ties by the key.
struct GroupQuantity
{
    QString key;
    double quantity = 0;
};
QList<GroupQuantity> reportLineGroups(SandboxStore &store, const ReportScope &scope,
                                      const std::optional<ReportSubject> &subject, const char *groupBy,
                                      bool quantityOrOne, bool soldOnly);

// The store's sold lines of the period by category: units sold, units returned and the net sales (a line's value
// less its returned share), most sold first, ties by the category's id.
struct CategorySales
{
    QString category;
    double quantitySold = 0;
    double quantityReturned = 0;
    double netSales = 0;
};
QList<CategorySales> reportCategorySales(SandboxStore &store, const QString &storeId, qint64 from, qint64 to);

// The store's sold lines of the period by product: in how many invoices and how many units ("quantitySold",
// absent as 0).
struct ProductSales
{
    QString product;
    qint64 invoices = 0;
    double quantitySold = 0;
};
QList<ProductSales> reportProductSales(SandboxStore &store, const QString &storeId, qint64 from, qint64 to);

// The store's invoices of the period by staff member (a missing one as ""): how many, and the count and
// "totalPrice" sum (absent as 0) of each of kStaffTotalTypes.
inline constexpr const char *kStaffTotalTypes[] = {"Sales",           "Service",  "BuyBackSales",
                                                   "BuyBackPurchase", "Purchase", "PurchaseCustomer"};
inline constexpr int kStaffTotalTypeCount = 6;
struct StaffTotals
{
    QString staff;
    qint64 count = 0;
    qint64 counts[kStaffTotalTypeCount] = {};
    double totals[kStaffTotalTypeCount] = {};
};
QList<StaffTotals> reportStaffTotals(SandboxStore &store, const QString &storeId, qint64 from, qint64 to);

// The scope's documents by type (a missing one as ""): how many and their "totalPrice" sum (absent as 0).
QList<TypeTotals> reportTypeTotalsOf(SandboxStore &store, const ReportScope &scope);

// The invoices of the period of `types` by quarter hour (ms since 1970 of the quarter's start): their count and
// "totalPrice" sum. Every time zone's offset is a whole number of quarter hours, so a quarter lies in one bucket of
// any chart.
struct QuarterTotals
{
    qint64 start = 0;
    qint64 count = 0;
    double total = 0;
};
QList<QuarterTotals> reportQuarterTotals(SandboxStore &store, const QString &storeId, qint64 from, qint64 to,
                                         const QStringList &types);

// The payment methods of the invoices of the period of `types`: how many paid a non-zero amount with each and the
// amounts summed, by the method's name.
struct MethodTotals
{
    QString method;
    qint64 count = 0;
    double total = 0;
};
QList<MethodTotals> reportPaymentTotals(SandboxStore &store, const QString &storeId, qint64 from, qint64 to,
                                        const QStringList &types);

// One page of the scope's lines (or documents), newest first with ties by id: their ids from `offset`, at most
// `limit`, and how many there are in all. With `invoiceType`, only lines whose invoice, of the same store and period,
// is of that type.
struct IdPage
{
    QStringList ids;
    QList<qint64> createdOn; // each one's
    qint64 total = 0;
};
IdPage reportPage(SandboxStore &store, const ReportScope &scope, const QString &invoiceType, qint64 offset,
                  qint64 limit);

// The records of `collection` whose "product" is `productId`, in id order, read through the product index (as
// SandboxStore::withValue gives them).
QList<pos::Json> reportRecordsOfProduct(SandboxStore &store, const QString &collection, const QString &productId);

// The categories the live products of `storeId` with stock remaining name.
QStringList reportStockedCategories(SandboxStore &store, const QString &storeId);

// The live invoices ("Invoice") or batches ("ProductBatch") of the store created in [from, to], oldest first
// (ties by id), each with only what a report download lists of it: "name", "type", "number", "batchId",
// "totalPrice" and "remainingStock", those it holds.
QList<pos::Json> reportLabels(SandboxStore &store, const QString &collection, const QString &storeId, qint64 from,
                              qint64 to);

// How many live records of `collection` belong to `storeId` (as SandboxStore::countOfStore counts them), for the
// collections a dashboard counts: "Category", "Product", "Staff", "Supplier", "Customer".
qint64 reportCountOfStore(SandboxStore &store, const QString &collection, const QString &storeId);

} // namespace pos::sandbox
