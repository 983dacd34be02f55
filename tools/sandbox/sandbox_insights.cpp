// The insight group: the figures of a category, customer, supplier, staff member or product over a period, and the
// store's own (its insights, the main dashboard, the technician's jobs, a till's cash, product trends), worked out
// from the stored invoices, their lines and jobs every time they are asked for (never fixed numbers).

#include "model/insight/customer_insights.h"
#include "model/insight/job_insights.h"
#include "model/insights/invoice_insights.h"
#include "model/insights/staff_insights.h"
#include "model/insights/store_insights.h"
#include "model/invoice_line.h"
#include "model/product/category_model.h"
#include "model/product/product_model.h"
#include "model/product_insight.h"
#include "model/staff.h"
#include "sandbox_query.h"
#include "sandbox_routes.h"
#include "sandbox_store.h"
#include "sandbox_store_reports.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pos::sandbox {

namespace {

// The route table fixes one of these for each subject route through the SUBJECT macro. The value
// picks the collection the record is looked up in, the key that names it on lines and invoices,
// and whether its documents are found through their lines. A new subject needs a choice in
// subjectKey and in both conditions of subjectScopeOf.
enum class Subject { category, customer, supplier, staff, product };

// A reference may be stored as a bare id or as an embedded record with its own "_id". Both come
// down to the same id text here, so callers can compare references without knowing which form a
// document holds.
QString idAt(const Json &record, const char *key)
{
    const Json value = record.value(key, Json());
    return value.is_object() ? qtext(value.value("_id", Json())) : qtext(value);
}

// An absent or empty parameter takes the fallback. Text that is no whole number is refused with
// 422.
qint64 msBound(const Call &call, const char *key, qint64 fallback)
{
    const QString value = call.query(key);
    if (value.isEmpty())
        return fallback;
    bool ok = false;
    // toLongLong gives 0 for text it can't read, which is also a valid instant, so the ok flag
    // alone tells the two apart.
    const qint64 ms = value.toLongLong(&ok);
    if (!ok)
        refuse(422, QStringLiteral("\"%1\" must be milliseconds since 1970").arg(QLatin1String(key)));
    return ms;
}

// Rounds to two decimals, halves away from zero: 10.126 becomes 1012.6, then 1013, then 10.13.
// Callers add up the raw amounts first and round the finished sum, so that small fractions don't
// get lost along the way.
double money(double value)
{
    return std::round(value * 100) / 100;
}

// Where a subject's figures are read from: the subject and the store asked for (categories, customers and
// suppliers are narrowed to the store asked for; staff and products to their own), and the period.
struct SubjectScope
{
    QString storeId;
    qint64 from = 0;
    qint64 to = 0;
    ReportSubject subject;
    // A category's and a product's documents are those of their lines.
    bool throughLines = false;
};

// The key of a line or invoice that names the subject.
const char *subjectKey(Subject subject)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point
    // here when a Subject is added. The return after the switch covers a value outside the
    // enumeration.
    switch (subject) {
    case Subject::category:
        // Plural, unlike the "category" key by which the categories handler groups the same lines.
        return "categories";
    case Subject::customer:
        return "customer";
    case Subject::supplier:
        return "supplier";
    case Subject::staff:
        return "staff";
    case Subject::product:
        return "product";
    }
    return "product";
}

// The common start of the subject handlers. It finds the record, settles the store, checks the
// caller against that store and only then reads the period, so a handler that holds a scope can go
// straight to its figures.
SubjectScope subjectScopeOf(Call &call, Subject subject)
{
    const QString id = call.args[0];
    const QString collection = subject == Subject::category   ? QStringLiteral("Category")
                               : subject == Subject::customer ? QStringLiteral("Customer")
                               : subject == Subject::supplier ? QStringLiteral("Supplier")
                               : subject == Subject::staff    ? QStringLiteral("Staff")
                                                              : QStringLiteral("Product");
    // An id without a record ends the call here, before the record's own store is needed as the
    // fallback below.
    const Json record = Records{call.store}.required(collection, id, QStringLiteral("record"));
    SubjectScope scope;
    scope.storeId = call.query("store");
    if (scope.storeId.isEmpty())
        scope.storeId = idAt(record, "store");
    // Runs on the store finally chosen, so the one taken from the record passes the same check as
    // one named in the query.
    requireStore(call.store, call.caller, scope.storeId);
    // Without bounds the period runs from 0 to the largest qint64, which takes in everything
    // stored since 1970.
    scope.from = msBound(call, "from", 0);
    scope.to = msBound(call, "to", std::numeric_limits<qint64>::max());
    scope.subject = ReportSubject{subjectKey(subject), id};
    // Passed to reportTypeTotals to say how the subject's documents are found, and read by
    // extensionsOf, which answers 0 at once when it is set.
    scope.throughLines = subject == Subject::category || subject == Subject::product;
    return scope;
}

// Holds the collection, store and period only. The subject is not part of it, so callers hand
// scope.subject to the report functions as a separate argument.
ReportScope subjectLines(const SubjectScope &scope, const char *collection)
{
    return ReportScope{QString::fromLatin1(collection), scope.storeId, scope.from, scope.to};
}

// The subject's documents of the period (invoices and returns) by type.
struct DocumentTotals
{
    QHash<QString, TypeTotals> byType;
    // Adds up the documents of all types returned, including those that none of the named counts
    // ask for, so it can be larger than the counts shown beside it.
    qint64 documents = 0;
    qint64 owing = 0;

    // A type without documents has no entry in the hash. value() then gives a default TypeTotals
    // and, unlike operator[], inserts nothing, which lets this method stay const.
    qint64 count(std::initializer_list<const char *> types) const
    {
        qint64 count = 0;
        for (const char *type : types)
            count += byType.value(QLatin1String(type)).count;
        return count;
    }
    // Adds the unrounded totals and rounds once. Two types at 1.004 each give 2.008 and so 2.01,
    // where rounding each first would give 2.00.
    double total(std::initializer_list<const char *> types) const
    {
        double total = 0;
        for (const char *type : types)
            total += byType.value(QLatin1String(type)).total;
        return money(total);
    }
};

DocumentTotals documentTotalsOf(SandboxStore &store, const SubjectScope &scope)
{
    DocumentTotals totals;
    for (const TypeTotals &type :
         reportTypeTotals(store, scope.storeId, scope.from, scope.to, scope.subject, scope.throughLines)) {
        // insert replaces an earlier entry of the same type, while the two sums below go on
        // adding. The figures agree as long as the report gives one row for each type.
        totals.byType.insert(type.type, type);
        totals.documents += type.count;
        totals.owing += type.owing;
    }
    return totals;
}

// Pledges extended: the ledger's entries, as an extension makes no invoice (a category's or product's have none).
qint64 extensionsOf(SandboxStore &store, const SubjectScope &scope)
{
    if (scope.throughLines)
        return 0;
    qint64 extensions = 0;
    for (const Json &entry : store.ofStorePeriodNaming(QStringLiteral("Ledger"), scope.storeId, scope.from, scope.to,
                                                       scope.subject.key, scope.subject.id)) {
        // The store, period and subject were already part of the query, but they are tested again
        // here along with the deleted flag and the entry type. The count therefore stays exact
        // even if the query hands back more entries than strictly match.
        if (idAt(entry, "store") == scope.storeId && !flag(entry, "deleted") &&
            inPeriod(entry, "createdOn", scope.from, scope.to) && idAt(entry, scope.subject.key) == scope.subject.id &&
            entry.value("type", std::string()) == "BuyBackExtension")
            ++extensions;
    }
    return extensions;
}

// totalTransactions counts documents, so extensions, which come from the ledger, stay outside it.
// With 3 Sales, 1 SalesReturn, 2 Purchase, 1 PurchaseCustomer and 2 extensions it is 7, totalSales
// is 3, totalPurchases is 3 and totalBuyBackExtensions is 2. totalPendingReserves is the sum of
// what the types report as owing, not a count of one type.
Json quickCounts(const DocumentTotals &totals, qint64 extensions)
{
    return Json{{"totalTransactions", totals.documents},
                {"totalSales", totals.count({"Sales"})},
                {"totalSalesReturns", totals.count({"SalesReturn"})},
                {"totalPurchases", totals.count({"Purchase", "PurchaseCustomer"})},
                {"totalPurchaseReturns", totals.count({"PurchaseReturn", "PurchaseCustomerReturn"})},
                {"totalPurchasesInReserves", totals.count({"PurchaseReserve"})},
                {"totalBuyBacks", totals.count({"BuyBackPurchase"})},
                {"totalBuyBackExtensions", extensions},
                {"totalSaleBacks", totals.count({"BuyBackSales"})},
                {"totalPendingReserves", totals.owing},
                {"totalServices", totals.count({"Service"})}};
}

// The whole line of the subject's sold lines that comes first in `order`, if any.
std::optional<Json> firstLine(SandboxStore &store, const SubjectScope &scope, LineOrder order)
{
    // The limit of 1 leaves the ranking to the report, and the final true keeps to sold lines.
    // Only the id comes back from it, so the whole line is then read from the store, which may
    // also answer with nothing.
    const QStringList ids = reportLineIds(store, subjectLines(scope, "Sale"), scope.subject, order, 1, true);
    return ids.isEmpty() ? std::nullopt : store.get(QStringLiteral("Sale"), ids.first());
}

Reply quick(Call &call, Subject subject)
{
    const SubjectScope scope = subjectScopeOf(call, subject);
    Json reply = quickCounts(documentTotalsOf(call.store, scope), extensionsOf(call.store, scope));
    // The newest line doubles as the test for whether there are sold lines at all. Without one,
    // the three line keys are left out of the reply rather than sent as null.
    if (std::optional<Json> last = firstLine(call.store, scope, LineOrder::newest)) {
        reply["lastSales"] = *last;
        // A separate ranking and a separate read, so a line that isn't found becomes null here
        // instead of failing the call.
        reply["highestValuedSales"] = firstLine(call.store, scope, LineOrder::highestValue).value_or(Json());
        reply["lowestValuedSales"] = firstLine(call.store, scope, LineOrder::lowestValue).value_or(Json());
    }
    return Reply::result(reply);
}

// With sales of 500, sales returns of 50, purchases of 300 and purchase returns of 20, netSales is
// 450, netPurchase is 280 and netRevenue is 500 - 50 - 300 + 20 = 170.
Reply net(Call &call, Subject subject)
{
    const DocumentTotals totals = documentTotalsOf(call.store, subjectScopeOf(call, subject));
    // Services and sale backs count as sales, and buy backs as purchases below. A PurchaseReserve
    // belongs to none of the four sums, though it is still counted in totalTransactions.
    const double sales = totals.total({"Sales", "Service", "BuyBackSales"});
    const double salesReturn = totals.total({"SalesReturn"});
    const double purchase = totals.total({"Purchase", "PurchaseCustomer", "BuyBackPurchase"});
    const double purchaseReturn = totals.total({"PurchaseReturn", "PurchaseCustomerReturn"});
    return Reply::result(Json{{"totalTransactions", totals.documents},
                              {"sales", sales},
                              {"salesReturn", salesReturn},
                              {"netSales", money(sales - salesReturn)},
                              {"purchase", purchase},
                              {"purchaseReturn", purchaseReturn},
                              {"netPurchase", money(purchase - purchaseReturn)},
                              {"netRevenue", money(sales - salesReturn - purchase + purchaseReturn)}});
}

// The ten records most sold (or bought) of the groups (most first), read from `collection`.
Json mostOf(SandboxStore &store, const QList<GroupQuantity> &groups, const QString &collection, const char *as)
{
    // The groups must arrive ranked, as the list keeps their order. A group whose record is gone
    // is skipped without using up a place: of twelve groups with the second one's record missing,
    // the reply holds the first and the third to the eleventh. That is why callers pass all groups
    // rather than the top ten.
    Json list = Json::array();
    for (const GroupQuantity &group : groups) {
        std::optional<Json> record = store.get(collection, group.key);
        if (!record)
            continue;
        // The whole record goes into the reply, so the staff member's password is blanked. This
        // changes the local copy only, not what is stored.
        if (collection == QLatin1String("Staff"))
            (*record)["password"] = "";
        // Quantities are summed as doubles but sent as whole numbers, halves rounded away from
        // zero: 2.5 goes out as 3. The record is filed under the name given in `as`, while the
        // count is called "quantitySold" for purchases too.
        list.push_back(
            Json{{"_id", text(group.key)}, {"quantitySold", qint64(std::llround(group.quantity))}, {as, *record}});
        if (list.size() == 10)
            break;
    }
    return list;
}

// The subject's lines of `collection` (sold ones only of sales) grouped by `groupBy`, most first.
QList<GroupQuantity> groupsOf(SandboxStore &store, const SubjectScope &scope, const char *collection,
                              const char *groupBy, bool quantityOrOne = true)
{
    // The last argument is derived from the collection name, so that sales are narrowed to sold
    // lines while purchase lines are not. quantityOrOne is passed through unchanged; the
    // conditions handler is the one that turns it off.
    return reportLineGroups(store, subjectLines(scope, collection), scope.subject, groupBy, quantityOrOne,
                            qstrcmp(collection, "Sale") == 0);
}

// The ten newest of the subject's lines, whole.
Json recent(SandboxStore &store, const SubjectScope &scope, const char *collection)
{
    Json list = Json::array();
    // The report ranks and limits the ids, and the lines are fetched in that order, so the list
    // needs no sorting. A line that can no longer be read is left out and not replaced, which can
    // make the list shorter than ten.
    for (const QString &id : reportLineIds(store, subjectLines(scope, collection), scope.subject, LineOrder::newest, 10,
                                           qstrcmp(collection, "Sale") == 0)) {
        if (std::optional<Json> line = store.get(QString::fromLatin1(collection), id))
            list.push_back(std::move(*line));
    }
    return list;
}

// Serves categories and products, for which the question is who sold them. The scope is worked out
// once and shared by both lists, so they cover the same store and period.
Reply salesByStaff(Call &call, Subject subject)
{
    const SubjectScope scope = subjectScopeOf(call, subject);
    return Reply::result(Json{{"recentSales", recent(call.store, scope, "Sale")},
                              {"mostSoldStaffs", mostOf(call.store, groupsOf(call.store, scope, "Sale", "staff"),
                                                        QStringLiteral("Staff"), "staff")}});
}

// The counterpart of salesByStaff for customers and staff members: the same newest lines, but
// ranked by product.
Reply salesByProduct(Call &call, Subject subject)
{
    const SubjectScope scope = subjectScopeOf(call, subject);
    return Reply::result(Json{{"recentSales", recent(call.store, scope, "Sale")},
                              {"mostSoldProducts", mostOf(call.store, groupsOf(call.store, scope, "Sale", "product"),
                                                          QStringLiteral("Product"), "product")}});
}

Reply purchases(Call &call, Subject subject)
{
    const SubjectScope scope = subjectScopeOf(call, subject);
    return Reply::result(
        Json{{"recentPurchases", recent(call.store, scope, "Purchase")},
             {"mostPurchasedProducts", mostOf(call.store, groupsOf(call.store, scope, "Purchase", "product"),
                                              QStringLiteral("Product"), "product")}});
}

Reply categories(Call &call, Subject subject)
{
    const SubjectScope scope = subjectScopeOf(call, subject);
    // A supplier is named on the lines bought in, so its categories are ranked from purchases.
    // Customers and staff members are ranked from sales.
    const char *lines = subject == Subject::supplier ? "Purchase" : "Sale";
    return Reply::result(
        mostOf(call.store, groupsOf(call.store, scope, lines, "category"), QStringLiteral("Category"), "category"));
}

Reply products(Call &call, Subject subject)
{
    const SubjectScope scope = subjectScopeOf(call, subject);
    return Reply::result(
        mostOf(call.store, groupsOf(call.store, scope, "Sale", "product"), QStringLiteral("Product"), "product"));
}

// A condition is plain text on the line and not a record of its own, so there is nothing to look
// up. mostOf is bypassed, and with it the limit of ten: each condition found gets an entry.
Reply conditions(Call &call, Subject subject)
{
    const SubjectScope scope = subjectScopeOf(call, subject);
    Json list = Json::array();
    for (const GroupQuantity &group : groupsOf(call.store, scope, "Sale", "condition", false))
        list.push_back(Json{{"condition", text(group.key)}, {"quantitySold", qint64(std::llround(group.quantity))}});
    return Reply::result(list);
}

// ---- The store's own figures: the insights screens, the main dashboard, the technician's and the till's. ----

const QStringList kSalesTypes = {QStringLiteral("Sales"), QStringLiteral("Service"), QStringLiteral("BuyBackSales")};
// The invoice types that pay money out. cashInsights gives them the direction -1, and
// invoiceInsights adds them up as purchases; a new type missing here would be booked as money
// coming in by the first and ignored by the second.
const QStringList kPurchaseTypes = {QStringLiteral("Purchase"), QStringLiteral("PurchaseCustomer"),
                                    QStringLiteral("BuyBackPurchase")};
// A job in one of these states is never overdue, and its advance is no longer listed as held.
// "cancelled" is among them, so code that counts cancelled jobs separately has to test for it
// before looking in this list.
const QStringList kClosedJobStatuses = {QStringLiteral("completed"), QStringLiteral("collected"),
                                        QStringLiteral("jobCompleted"), QStringLiteral("cancelled")};

QString typeOf(const Json &record)
{
    return qtext(record.value("type", Json()));
}

// A missing, null or non-numeric value counts as 0, so one incomplete record can't stop a whole
// report. Text is not converted: "12" in quotes also counts as 0.
double amountAt(const Json &record, const char *key)
{
    const Json value = record.value(key, Json());
    return value.is_number() ? value.get<double>() : 0.0;
}

// The store's live records of `collection` created in the request's period (oldest first). The store is the
// route's first "*"; the caller must be allowed to use it.
struct Period
{
    QString storeId;
    qint64 from = 0;
    qint64 to = 0;
};

// The common start of the store handlers that work over a period. The store must exist and the
// caller must be allowed to use it before the bounds are read. Equal bounds are accepted; only a
// period that runs backwards is refused.
Period periodOf(Call &call, const QString &storeId)
{
    Records{call.store}.required(QStringLiteral("Store"), storeId, QStringLiteral("store"));
    requireStore(call.store, call.caller, storeId);
    const qint64 from = msBound(call, "from", 0);
    const qint64 to = msBound(call, "to", std::numeric_limits<qint64>::max());
    if (from > to)
        refuse(422, QStringLiteral("The period ends before it starts"));
    return Period{storeId, from, to};
}

// Takes the bounds separately from the period, so that a caller can keep the store but read
// another span, as the comparison figures and the list of job advances do. Deleted records are
// dropped after the read.
QList<Json> live(SandboxStore &store, const QString &collection, const Period &period, qint64 from, qint64 to)
{
    QList<Json> records = store.ofStorePeriod(collection, period.storeId, from, to);
    records.removeIf([](const Json &record) { return flag(record, "deleted"); });
    return records;
}

QList<Json> live(SandboxStore &store, const QString &collection, const Period &period)
{
    return live(store, collection, period, period.from, period.to);
}

// The fields the figures need of the store's live documents of the period (always with "_id", "createdOn" and
// "deleted"), picked out by the database.
QList<Json> slim(SandboxStore &store, const QString &collection, const Period &period, qint64 from, qint64 to,
                 std::initializer_list<const char *> fields)
{
    // A field that isn't asked for looks the same as one that was never stored: amountAt gives 0
    // for it. Code that starts reading another field must therefore add it to the list it passes
    // in.
    QList<Json> records = store.fieldsOfStorePeriod(collection, period.storeId, from, to, fields);
    records.removeIf([](const Json &record) { return flag(record, "deleted"); });
    return records;
}

// The fields that cashInsights can read of an invoice. At namespace scope the array behind an
// initializer_list lives as long as the list itself; returned from a function, it would be left
// dangling.
const std::initializer_list<const char *> kInvoiceFields = {
    "_id",      "deleted",    "createdOn",      "type",           "staff",
    "terminal", "totalPrice", "totalCostPrice", "paymentMethods", "totalPriceBeforeAdjustments"};
QString frequencyOf(const Call &call)
{
    QString frequency = call.query("frequency");
    if (frequency.isEmpty())
        frequency = QStringLiteral("daily");
    // Matched exactly, case included, as bucketOf later compares against the same spellings and
    // would treat an unknown one as daily.
    static const QStringList known = {QStringLiteral("hourly"), QStringLiteral("weekly"), QStringLiteral("daily"),
                                      QStringLiteral("monthly"), QStringLiteral("yearly")};
    if (!known.contains(frequency))
        refuse(422, QStringLiteral("\"frequency\" must be hourly, weekly, daily, monthly or yearly"));
    return frequency;
}

// The chart bucket of an instant: the year always, then what the frequency needs (weekly buckets are days, named by
// the weekday, 1 for Sunday). The key orders the buckets in time.
struct Bucket
{
    DateId id;
    qint64 key = 0;
};

// The key appends two digits for each finer unit. An instant at 15:20 on 14 March 2025 gives 2025
// yearly, 202503 monthly, 20250314 daily and weekly, and 2025031415 hourly. Keys compare correctly
// only within one frequency. Hourly keys would outgrow a 32-bit int from the year 2148.
Bucket bucketOf(qint64 ms, const QString &frequency, const QTimeZone &zone)
{
    // The date and hour are those of the given zone, so a sale shortly after local midnight falls
    // on the local day. When clocks go back, the two passes through the repeated hour share one
    // hourly bucket.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms, zone);
    const QDate date = at.date();
    Bucket bucket;
    bucket.id.year = date.year();
    qint64 key = date.year();
    if (frequency != QLatin1String("yearly")) {
        bucket.id.month = date.month();
        key = key * 100 + date.month();
        if (frequency != QLatin1String("monthly")) {
            bucket.id.day = date.day();
            key = key * 100 + date.day();
            // Qt numbers the weekdays from Monday 1 to Sunday 7. The remainder turns Sunday into 0
            // and the added 1 shifts them all, so Sunday becomes 1, Monday 2 and Saturday 7.
            // Friday 14 March 2025 goes from 5 to 6.
            if (frequency == QLatin1String("weekly"))
                bucket.id.week = date.dayOfWeek() % 7 + 1;
            if (frequency == QLatin1String("hourly")) {
                bucket.id.hour = at.time().hour();
                key = key * 100 + at.time().hour();
            }
        }
    }
    bucket.key = key;
    return bucket;
}

// A staff record as the insights carry it: never the PIN's digest.
std::optional<Json> staffRecord(SandboxStore &store, const QString &id)
{
    std::optional<Json> staff = store.get(QStringLiteral("Staff"), id);
    // An id without a record passes through as nothing, and it is up to the caller to leave that
    // staff member out.
    if (staff)
        (*staff)["password"] = "";
    return staff;
}

// The store's returns of the period, oldest first, on the fields the figures read of them.
QList<Json> returnsOf(SandboxStore &store, const Period &period)
{
    // Shared by the store insights and both job reports, so the list is the union of what they
    // read. A figure that needs another field must add it here, or it will be read as missing.
    return reportRows(
        store, ReportScope{QStringLiteral("InvoiceReturn"), period.storeId, period.from, period.to}, std::nullopt,
        {QStringLiteral("_id"), QStringLiteral("createdOn"), QStringLiteral("type"), QStringLiteral("invoice"),
         QStringLiteral("staff"), QStringLiteral("totalPrice"), QStringLiteral("totalPriceBeforeAdjustments")});
}

// Staff rows are filled from two sources, first the summed invoices and then the returns, and are
// matched with their records only at the end. The store's totals are added up in the same passes,
// so they also include amounts whose staff row is later dropped.
Reply storeInsights(Call &call)
{
    const Period period = periodOf(call, call.args[0]);
    const QString frequency = frequencyOf(call);
    const QTimeZone zone = zoneOf(call);
    const QList<Json> returns = returnsOf(call.store, period);

    StoreDailyInsightModel insight;
    insight.frequency = frequency;
    QHash<QString, MostStaffSalesInvoicesModel> byStaff;
    // A QMap keeps its entries in key order, and bucket keys grow with time, so the chart comes
    // out chronologically without a sort. Buckets without sales get no entry.
    QMap<qint64, SalesInvoiceDataForBarChartModel> chart;
    // Summed by the database, each staff member's invoices by type (in the order of kStaffTotalTypes).
    for (const StaffTotals &totals : reportStaffTotals(call.store, period.storeId, period.from, period.to)) {
        // operator[] creates the row on first use. The amounts are added to it rather than
        // assigned, because the returns further down add to the same rows.
        MostStaffSalesInvoicesModel &staff = byStaff[totals.staff];
        staff.totalTransactions += totals.count;
        // The positions carry the meaning: 0 and 1 are sales and services, 2 sale backs, 3 buy
        // backs, 4 and 5 the two kinds of purchase. A change in the order of kStaffTotalTypes
        // would move amounts to the wrong figures without any error.
        insight.salesTotalPrice += totals.totals[0];
        insight.servicesTotalPrice += totals.totals[1];
        // The store keeps sales and services apart, while a staff member's row joins them. Four
        // sales for 200 and one service for 50 add 200 and 50 to the store's two totals, but 5
        // transactions and 250 to the row.
        staff.salesTransactions += totals.counts[0] + totals.counts[1];
        staff.totalSales += totals.totals[0] + totals.totals[1];
        insight.saleBackTotalPrice += totals.totals[2];
        staff.saleBackTransactions += totals.counts[2];
        staff.totalSaleBacks += totals.totals[2];
        insight.buyBackTotalCostPrice += totals.totals[3];
        staff.buyBackTransactions += totals.counts[3];
        staff.totalBuyBacks += totals.totals[3];
        insight.purchaseTotalCostPrice += totals.totals[4] + totals.totals[5];
        staff.purchaseTransactions += totals.counts[4] + totals.counts[5];
        staff.totalPurchases += totals.totals[4] + totals.totals[5];
    }
    // The sales by quarter hour, each in the bucket of its start (a quarter never straddles two).
    for (const QuarterTotals &quarter :
         reportQuarterTotals(call.store, period.storeId, period.from, period.to, kSalesTypes)) {
        // Several quarters fall into the same bucket, up to 96 on an ordinary day for a daily
        // chart, so the total and count are added. Returns are not taken off these points.
        const Bucket bucket = bucketOf(quarter.start, frequency, zone);
        SalesInvoiceDataForBarChartModel &point = chart[bucket.key];
        point.id = bucket.id;
        point.totalPrice += quarter.total;
        point.count += quarter.count;
    }
    for (const Json &document : returns) {
        const double total = amountAt(document, "totalPrice");
        // The row belongs to the staff member named on the return itself, who need not be the one
        // who made the sale. Someone with returns but no invoices in the period gets a row here.
        MostStaffSalesInvoicesModel &staff = byStaff[idAt(document, "staff")];
        staff.totalTransactions += 1;
        // Anything that isn't a SalesReturn is taken as a purchase return, so a further return
        // type would end up among those.
        if (typeOf(document) == QLatin1String("SalesReturn")) {
            insight.salesReturnTotalPrice += total;
            staff.salesReturnTransactions += 1;
            staff.totalSalesReturn += total;
        } else {
            insight.purchaseReturnTotalCostPrice += total;
            staff.purchaseReturnTransactions += 1;
            staff.totalPurchaseReturn += total;
        }
    }
    for (double *total : {&insight.salesTotalPrice, &insight.servicesTotalPrice, &insight.salesReturnTotalPrice,
                          &insight.buyBackTotalCostPrice, &insight.saleBackTotalPrice, &insight.purchaseTotalCostPrice,
                          &insight.purchaseReturnTotalCostPrice})
        *total = money(*total);

    const ReportScope soldLines{QStringLiteral("Sale"), period.storeId, period.from, period.to};
    // No subject is given, so the lines of the whole store qualify. Unlike the subject insights,
    // this ranks by latestStored and passes false for the flag that keeps to sold lines.
    for (const QString &id : reportLineIds(call.store, soldLines, std::nullopt, LineOrder::latestStored, 10, false)) {
        if (const std::optional<Json> line = call.store.get(QStringLiteral("Sale"), id))
            insight.recentSales.append(SaleModel::fromJson(*line));
    }
    for (const QString &id :
         reportLineIds(call.store, ReportScope{QStringLiteral("SaleReturn"), period.storeId, period.from, period.to},
                       std::nullopt, LineOrder::latestStored, 10, false)) {
        if (const std::optional<Json> line = call.store.get(QStringLiteral("SaleReturn"), id))
            insight.recentSalesReturn.append(SaleModel::fromJson(*line));
    }
    for (auto it = byStaff.begin(); it != byStaff.end(); ++it) {
        // An empty id marks amounts that name no staff member, and it is not looked up. Rows
        // without a record are skipped, as the list shows the record with its figures.
        const std::optional<Json> staff = it.key().isEmpty() ? std::nullopt : staffRecord(call.store, it.key());
        if (!staff)
            continue;
        it->id = it.key();
        it->staff = StaffModel::fromJson(*staff);
        it->totalSales = money(it->totalSales);
        insight.mostStaffSalesInvoices.append(*it);
    }
    // QHash gives its entries in no fixed order. The id settles ties, so that staff members with
    // equal transactions keep the same order from one request to the next.
    std::sort(insight.mostStaffSalesInvoices.begin(), insight.mostStaffSalesInvoices.end(),
              [](const MostStaffSalesInvoicesModel &a, const MostStaffSalesInvoicesModel &b) {
                  return a.totalTransactions != b.totalTransactions ? a.totalTransactions > b.totalTransactions
                                                                    : a.id < b.id;
              });
    // Best sellers, as the subject insights rank them.
    for (const Json &entry :
         mostOf(call.store, reportLineGroups(call.store, soldLines, std::nullopt, "product", true, false),
                QStringLiteral("Product"), "product"))
        insight.mostSoldProducts.append(MostSoldProductsModel::fromJson(entry));
    QHash<QString, TopSellingCategories> byCategory;
    for (const CategorySales &sales : reportCategorySales(call.store, period.storeId, period.from, period.to)) {
        TopSellingCategories &figures = byCategory[sales.category];
        // Assigned and not added, which relies on the report giving one row for each category.
        figures.quantitySold = sales.quantitySold;
        figures.quantityReturned = sales.quantityReturned;
        figures.netSales = sales.netSales;
    }
    // Categories without a record are dropped before the sort and the cut below, so they can't
    // take one of the ten places.
    for (auto it = byCategory.begin(); it != byCategory.end(); ++it) {
        const std::optional<Json> category = call.store.get(QStringLiteral("Category"), it.key());
        if (!category)
            continue;
        it->id = it.key();
        it->netSales = money(it->netSales);
        it->category = CategoryModel::fromJson(*category);
        insight.topSellingCategories.append(*it);
    }
    std::sort(insight.topSellingCategories.begin(), insight.topSellingCategories.end(),
              [](const TopSellingCategories &a, const TopSellingCategories &b) {
                  return a.quantitySold != b.quantitySold ? a.quantitySold > b.quantitySold : a.id < b.id;
              });
    // Has to follow the sort, or the ten kept would be arbitrary ones. The size test also matters,
    // because resize would pad a shorter list with empty entries.
    if (insight.topSellingCategories.size() > 10)
        insight.topSellingCategories.resize(10);
    for (SalesInvoiceDataForBarChartModel &point : chart) {
        point.totalPrice = money(point.totalPrice);
        insight.salesInvoiceDataForBarChart.append(point);
    }
    Json reply = insight.toJson();
    // A category's writer names its id "id", its reader "_id": the stored record goes out as it is kept.
    for (Json &entry : reply["topSellingCategories"]) {
        if (const std::optional<Json> category = call.store.get(QStringLiteral("Category"), qtext(entry["_id"])))
            entry["category"] = *category;
    }
    return Reply::result(reply);
}

// The cash position of one of the store's tills over the period: what each payment method took in, paid out and
// refunded on the terminal's documents, and the cash in the drawer now.
Reply cashInsights(Call &call)
{
    const Period period = periodOf(call, call.args[0]);
    const QString terminalId = call.query("terminal");
    if (terminalId.isEmpty())
        refuse(422, QStringLiteral("Choose a terminal"));
    const Json terminal =
        Records{call.store}.required(QStringLiteral("Terminal"), terminalId, QStringLiteral("terminal"));
    // The caller was checked against the store in the route, not against the terminal's. This ties
    // the two together, and a till of another store is answered with 404, just as if it weren't
    // there.
    if (idAt(terminal, "store") != period.storeId)
        refuse(404, QStringLiteral("The terminal is not one of this store's"));

    struct Method
    {
        // Kept unrounded while the documents are read. Rounding happens once when the entry for
        // the reply is built.
        double totalIn = 0, totalOut = 0, totalRefund = 0;
        qint64 inCount = 0, outCount = 0, refundCount = 0;
    };
    QMap<QString, Method> methods;
    double lastCashIn = 0;
    double lastCashOut = 0;
    // The direction is 1 for money taken in, -1 for money paid out and 0 for a refund. Sales and
    // purchase returns come in, purchases go out, and sales returns are refunds. Each payment
    // method of the document is booked separately in that direction.
    const auto add = [&](const Json &document, int direction) {
        const Json payments = document.value("paymentMethods", Json::object());
        if (!payments.is_object())
            return;
        // The change handed back from a sale paid over its total never stayed in the till: the cash taken is what
        // was tendered less the change.
        double change = 0;
        // Change is worked out only for invoices that bring money in. A purchase return also has
        // direction 1, but its type ends in "Return", and without a stored total there is nothing
        // to compare with what was tendered.
        if (direction > 0 && !typeOf(document).endsWith(QLatin1String("Return")) && document.contains("totalPrice")) {
            double tendered = 0;
            for (auto it = payments.begin(); it != payments.end(); ++it)
                tendered += it.value().is_number() ? it.value().get<double>() : 0.0;
            // For a total of 80 paid with 50 by card and 50 in cash, 100 was tendered and the
            // change is 20. An invoice paid in part gives a negative difference, which counts as
            // no change.
            change = std::max(0.0, tendered - document.value("totalPrice", 0.0));
        }
        for (auto it = payments.begin(); it != payments.end(); ++it) {
            if (!it.value().is_number())
                continue;
            double amount = it.value().get<double>();
            // Change is handed out in cash, so only the cash amount is reduced: in the example
            // above from 50 to 30, with the card left at 50. The inner min stops at the cash
            // tendered, so the amount can reach 0 but never go below it.
            if (change > 0 && QString::fromStdString(it.key()).compare(QLatin1String("Cash"), Qt::CaseInsensitive) == 0)
                amount = money(amount - std::min(amount, change));
            // A method that moved no money is neither counted nor listed, and it doesn't replace
            // the last cash movement with 0.
            if (amount == 0)
                continue;
            Method &method = methods[QString::fromStdString(it.key())];
            const bool cash = QString::fromStdString(it.key()).compare(QLatin1String("Cash"), Qt::CaseInsensitive) == 0;
            if (direction > 0) {
                method.totalIn += amount;
                method.inCount += 1;
                // Overwritten by each later document, so what remains is the latest movement. This
                // depends on add being called in time order.
                if (cash)
                    lastCashIn = amount;
            } else if (direction < 0) {
                method.totalOut += amount;
                method.outCount += 1;
                if (cash)
                    lastCashOut = amount;
            } else {
                // Refunds keep their own total and count, but refunded cash leaves the drawer, so
                // it also becomes the last cash paid out.
                method.totalRefund += amount;
                method.refundCount += 1;
                if (cash)
                    lastCashOut = amount;
            }
        }
    };
    // In time order, so the last cash movements are the latest.
    QList<QPair<qint64, std::pair<Json, int>>> documents;
    // The documents are gathered first with their time and direction and booked afterwards,
    // because invoices and returns come from two reads that are ordered only within themselves.
    for (const Json &invoice :
         slim(call.store, QStringLiteral("Invoice"), period, period.from, period.to, kInvoiceFields)) {
        if (idAt(invoice, "terminal") == terminalId)
            documents.append(
                {invoice.value("createdOn", qint64(0)), {invoice, kPurchaseTypes.contains(typeOf(invoice)) ? -1 : 1}});
    }
    for (const Json &document : live(call.store, QStringLiteral("InvoiceReturn"), period)) {
        if (idAt(document, "terminal") == terminalId)
            documents.append({document.value("createdOn", qint64(0)),
                              {document, typeOf(document) == QLatin1String("SalesReturn") ? 0 : 1}});
    }
    // The sort is stable, so at the same instant invoices stay ahead of returns, in the order in
    // which they were gathered.
    std::stable_sort(documents.begin(), documents.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[at, document] : documents)
        add(document.first, document.second);

    Json info = Json::array();
    double totalCashIn = 0;
    double totalCashOut = 0;
    for (auto it = methods.cbegin(); it != methods.cend(); ++it) {
        const Method &m = it.value();
        NetPaymentMethodInfo entry;
        entry.id = it.key();
        // With 300 in, 100 out and 20 refunded the method's total is 180. The count beside it adds
        // up all three kinds of movement.
        entry.total = money(m.totalIn - m.totalOut - m.totalRefund);
        entry.count = m.inCount + m.outCount + m.refundCount;
        entry.inCount = m.inCount;
        entry.outCount = m.outCount;
        entry.refundCount = m.refundCount;
        entry.totalIn = money(m.totalIn);
        entry.totalOut = money(m.totalOut);
        entry.totalRefund = money(m.totalRefund);
        info.push_back(entry.toJson());
        // The cash totals are taken from the unrounded sums and treat refunds as paid out, so
        // their balance agrees with the total of the cash entry.
        if (it.key().compare(QLatin1String("Cash"), Qt::CaseInsensitive) == 0) {
            totalCashIn = m.totalIn;
            totalCashOut = m.totalOut + m.totalRefund;
        }
    }
    Json advances = Json::array();
    // Reads jobs of all times and not just the period's, since an advance stays in the store until
    // its job is closed, however long ago that job was taken in.
    for (const Json &job : live(call.store, QStringLiteral("Job"), period, 0, std::numeric_limits<qint64>::max())) {
        if (amountAt(job, "advance") > 0 && !kClosedJobStatuses.contains(qtext(job.value("status", Json()))))
            advances.push_back(Json{{"_id", job.value("_id", Json())},
                                    {"jobId", job.value("jobId", Json())},
                                    {"advance", amountAt(job, "advance")},
                                    {"advancePaymentMethod", job.value("advancePaymentMethod", Json())}});
    }
    // The cash insights have no writer: the keys are those its reader takes.
    return Reply::result(Json{{"cashInTill", money(amountAt(terminal, "cashInTill"))},
                              {"lastCashIn", money(lastCashIn)},
                              {"lastCashOut", money(lastCashOut)},
                              {"lastCashInCashOutBalance", money(lastCashIn - lastCashOut)},
                              {"totalCashIn", money(totalCashIn)},
                              {"totalCashOut", money(totalCashOut)},
                              {"totalCashInCashOutBalance", money(totalCashIn - totalCashOut)},
                              {"netPaymentMethodInfo", info},
                              {"currentAdvanceCollectedByJobInStore", advances}});
}

// The store's repair invoices of the period, oldest first, on the fields the job figures read.
QList<Json> serviceInvoicesOf(SandboxStore &store, const Period &period)
{
    return reportRows(
        store, ReportScope{QStringLiteral("Invoice"), period.storeId, period.from, period.to}, std::nullopt,
        {QStringLiteral("_id"), QStringLiteral("createdOn"), QStringLiteral("type"), QStringLiteral("staff"),
         QStringLiteral("totalPrice"), QStringLiteral("totalCostPrice"), QStringLiteral("totalPriceBeforeAdjustments")},
        {QStringLiteral("Service")});
}

// Without a staff id each job matches. Otherwise it matches the people assigned to it and the one
// who created it, so the same job can count for several technicians, and their figures can't be
// added up to the store's.
bool assignedTo(const Json &job, const QString &staffId)
{
    return staffId.isEmpty() || textList(job, "jobAssignedTo").contains(staffId) ||
           qtext(job.value("jobCreatedBy", Json())) == staffId;
}

// A technician's repair jobs of the period (everyone's without a staff member) and the service invoices they led to.
Reply jobInsight(Call &call)
{
    const Period period = periodOf(call, call.args[0]);
    const QString staffId = call.query("staff");
    JobInsightsInStoreModel insight;
    // The invoices named by the jobs that were counted. With them, a service invoice booked by a
    // colleague still counts for the technician whose job led to it.
    QSet<QString> jobInvoices;
    // Taken once before the loop, so that all jobs are measured against the same moment.
    const qint64 now = nowMs();
    for (const Json &job : live(call.store, QStringLiteral("Job"), period)) {
        if (!assignedTo(job, staffId))
            continue;
        const QString status = qtext(job.value("status", Json()));
        insight.jobCount += 1;
        // The order of the tests matters: "cancelled" is also one of the closed statuses and would
        // be counted as completed if that test came first. A status that matches none of them,
        // including an empty one, counts as pending.
        if (status == QLatin1String("onHold"))
            insight.jobOnHoldCount += 1;
        else if (status == QLatin1String("inProgress"))
            insight.jobInProgressCount += 1;
        else if (status == QLatin1String("cancelled"))
            insight.jobCancelledCount += 1;
        else if (kClosedJobStatuses.contains(status))
            insight.jobCompletedCount += 1;
        else
            insight.jobPendingCount += 1;
        const qint64 due = job.value("estimatedDateOfCompletion", qint64(0));
        // A due date of 0 means that none is stored, and such a job is never overdue. Overdue jobs
        // are also part of one of the counts above, so this figure overlaps with them.
        if (!kClosedJobStatuses.contains(status) && due > 0 && due < now)
            insight.jobOverDueCount += 1;
        insight.jobTotalCostPrice += amountAt(job, "estimatedCostForService");
        if (const QString invoice = idAt(job, "invoice"); !invoice.isEmpty())
            jobInvoices.insert(invoice);
    }
    // Filled by the invoice loop and read by the loop over the returns, so the two can't change
    // places. A return whose invoice lies outside the period is not counted.
    QSet<QString> serviceInvoices;
    for (const Json &invoice : serviceInvoicesOf(call.store, period)) {
        const QString id = qtext(invoice.value("_id", Json()));
        if (typeOf(invoice) != QLatin1String("Service") ||
            !(staffId.isEmpty() || idAt(invoice, "staff") == staffId || jobInvoices.contains(id)))
            continue;
        serviceInvoices.insert(id);
        insight.salesTransactions += 1;
        insight.totalSales += amountAt(invoice, "totalPrice");
        // The discount is what the adjustments took off: 120 before and 100 after gives 20. Where
        // they raised the price, or the earlier price isn't stored, the difference is negative and
        // counts as 0.
        insight.totalSalesDiscount +=
            std::max(0.0, amountAt(invoice, "totalPriceBeforeAdjustments") - amountAt(invoice, "totalPrice"));
    }
    for (const Json &document : returnsOf(call.store, period)) {
        if (!serviceInvoices.contains(idAt(document, "invoice")))
            continue;
        insight.salesReturnTransactions += 1;
        insight.totalSalesReturn += amountAt(document, "totalPrice");
        insight.totalSalesReturnDiscount +=
            std::max(0.0, amountAt(document, "totalPriceBeforeAdjustments") - amountAt(document, "totalPrice"));
    }
    for (double *total : {&insight.totalSales, &insight.totalSalesDiscount, &insight.totalSalesReturn,
                          &insight.totalSalesReturnDiscount, &insight.jobTotalCostPrice})
        *total = money(*total);
    return Reply::result(insight.toJson());
}

// The repair side over time: jobs taken in per bucket, with what their service invoices made and cost.
Reply jobsSalesVsExpense(Call &call)
{
    const Period period = periodOf(call, call.args[0]);
    const QString frequency = frequencyOf(call);
    const QTimeZone zone = zoneOf(call);
    const QString staffId = call.query("staff");
    QMap<qint64, SalesVsExpenseEntry> buckets;
    // Finds or creates the bucket of an instant and labels it, so that jobs, invoices and returns
    // all land in the same entries. The returned reference is used at once, before the next call
    // can add to the map.
    const auto entryAt = [&](qint64 ms) -> SalesVsExpenseEntry & {
        const Bucket bucket = bucketOf(ms, frequency, zone);
        SalesVsExpenseEntry &entry = buckets[bucket.key];
        entry.id = bucket.id;
        return entry;
    };
    for (const Json &job : live(call.store, QStringLiteral("Job"), period)) {
        // Each record is placed by its own date. A job taken in during March and invoiced in April
        // adds to March's count and to April's sales.
        if (assignedTo(job, staffId))
            entryAt(job.value("createdOn", qint64(0))).count += 1;
    }
    QSet<QString> serviceInvoices;
    for (const Json &invoice : serviceInvoicesOf(call.store, period)) {
        // Matches only the staff member on the invoice itself, whereas jobInsight also takes in
        // the invoices that the technician's jobs name.
        if (typeOf(invoice) != QLatin1String("Service") || !(staffId.isEmpty() || idAt(invoice, "staff") == staffId))
            continue;
        serviceInvoices.insert(qtext(invoice.value("_id", Json())));
        SalesVsExpenseEntry &entry = entryAt(invoice.value("createdOn", qint64(0)));
        entry.totalSales += amountAt(invoice, "totalPrice");
        entry.totalExpense += amountAt(invoice, "totalCostPrice");
    }
    for (const Json &document : returnsOf(call.store, period)) {
        if (serviceInvoices.contains(idAt(document, "invoice")))
            entryAt(document.value("createdOn", qint64(0))).totalSalesReturn += amountAt(document, "totalPrice");
    }
    SalesVsExpenseBarChartModel chart;
    chart.frequency = frequency;
    for (SalesVsExpenseEntry &entry : buckets) {
        entry.totalSales = money(entry.totalSales);
        entry.totalSalesReturn = money(entry.totalSalesReturn);
        // Income is sales less returns: 300 and 40 give 260. The expense is sent beside it and is
        // not subtracted.
        entry.totalIncome = money(entry.totalSales - entry.totalSalesReturn);
        entry.totalExpense = money(entry.totalExpense);
        chart.salesVsExpenseBarChartData.append(entry);
    }
    return Reply::result(chart.toJson());
}

// The main dashboard: a period's sales and purchases beside a comparison period's, with the payment methods of each.
Reply invoiceInsights(Call &call)
{
    const Period period = periodOf(call, call.args[0]);
    // An omitted comparison period becomes 0 to 0, not all time as for the main period. It passes
    // the check below because the bounds are equal, but a positive compareFrom without a compareTo
    // is refused.
    const qint64 compareFrom = msBound(call, "compareFrom", 0);
    const qint64 compareTo = msBound(call, "compareTo", 0);
    if (compareFrom > compareTo)
        refuse(422, QStringLiteral("The comparison period ends before it starts"));
    struct Totals
    {
        qint64 salesCount = 0, purchaseCount = 0;
        double sales = 0, salesReturn = 0, purchase = 0, purchaseReturn = 0;
        QList<Payment> payments;
    };
    // Both periods go through this one function, so their figures follow the same rules and can be
    // compared.
    const auto totalsOf = [&](qint64 from, qint64 to) {
        Totals totals;
        QMap<QString, Payment> payments;
        // Counted and summed by the database: the invoices by type, the sales' payments by method.
        for (const TypeTotals &type :
             reportTypeTotalsOf(call.store, ReportScope{QStringLiteral("Invoice"), period.storeId, from, to})) {
            // A type found in neither list, such as PurchaseReserve, adds to no figure of the
            // dashboard.
            if (kSalesTypes.contains(type.type)) {
                totals.salesCount += type.count;
                totals.sales += type.total;
            } else if (kPurchaseTypes.contains(type.type)) {
                totals.purchaseCount += type.count;
                totals.purchase += type.total;
            }
        }
        // Narrowed to the sales types, so money paid for purchases doesn't appear among the
        // payment methods.
        for (const MethodTotals &method : reportPaymentTotals(call.store, period.storeId, from, to, kSalesTypes)) {
            Payment &payment = payments[method.method];
            payment.id = method.method;
            payment.count += method.count;
            payment.total += method.total;
        }
        for (const Json &document : live(call.store, QStringLiteral("InvoiceReturn"), period, from, to))
            (typeOf(document) == QLatin1String("SalesReturn") ? totals.salesReturn : totals.purchaseReturn) +=
                amountAt(document, "totalPrice");
        for (Payment &payment : payments) {
            payment.total = money(payment.total);
            totals.payments.append(payment);
        }
        return totals;
    };
    const Totals now = totalsOf(period.from, period.to);
    const Totals before = totalsOf(compareFrom, compareTo);
    InvoiceInsightsModel insight;
    insight.salesCount = now.salesCount;
    insight.sales = money(now.sales);
    insight.salesReturn = money(now.salesReturn);
    // Worked out from the unrounded sums, not from the two rounded figures above, so it can differ
    // from their difference by a cent.
    insight.netSales = money(now.sales - now.salesReturn);
    insight.purchaseCount = now.purchaseCount;
    insight.purchase = money(now.purchase);
    insight.purchaseReturn = money(now.purchaseReturn);
    insight.netPurchase = money(now.purchase - now.purchaseReturn);
    insight.salesCountCompare = before.salesCount;
    insight.salesCompare = money(before.sales);
    insight.salesReturnCompare = money(before.salesReturn);
    insight.netSalesCompare = money(before.sales - before.salesReturn);
    insight.purchaseCountCompare = before.purchaseCount;
    insight.purchaseCompare = money(before.purchase);
    insight.purchaseReturnCompare = money(before.purchaseReturn);
    insight.netPurchaseCompare = money(before.purchase - before.purchaseReturn);
    insight.from = period.from;
    insight.to = period.to;
    insight.compareFrom = compareFrom;
    insight.compareTo = compareTo;
    Json reply = insight.toJson();
    // The writer leaves the payment methods out.
    const auto methods = [](const QList<Payment> &payments) {
        Json list = Json::array();
        for (const Payment &payment : payments)
            list.push_back(payment.toJson());
        return list;
    };
    reply["paymentMethods"] = methods(now.payments);
    reply["paymentMethodsCompare"] = methods(before.payments);
    return Reply::result(reply);
}

// The counts of the store's records on the main dashboard.
Reply storeDashboard(Call &call)
{
    // There is no period here, so periodOf isn't used and its two checks on the store are made
    // directly, in the same order.
    const QString storeId = call.args[0];
    Records{call.store}.required(QStringLiteral("Store"), storeId, QStringLiteral("store"));
    requireStore(call.store, call.caller, storeId);
    StoreInsightsModel counts;
    counts.categories = reportCountOfStore(call.store, QStringLiteral("Category"), storeId);
    counts.products = reportCountOfStore(call.store, QStringLiteral("Product"), storeId);
    counts.staffs = reportCountOfStore(call.store, QStringLiteral("Staff"), storeId);
    counts.suppliers = reportCountOfStore(call.store, QStringLiteral("Supplier"), storeId);
    counts.customers = reportCountOfStore(call.store, QStringLiteral("Customer"), storeId);
    return Reply::result(counts.toJson());
}

// Each product sold in the period: in how many sales, how many units, and how many came back.
Reply productTrends(Call &call)
{
    const Period period = periodOf(call, call.args[0]);
    struct Trend
    {
        qint64 invoices = 0;
        double sold = 0;
        double returned = 0;
    };
    QHash<QString, Trend> trends;
    // Counted by the database: each product's invoices and units sold.
    for (const ProductSales &sales : reportProductSales(call.store, period.storeId, period.from, period.to)) {
        Trend &trend = trends[sales.product];
        trend.invoices = sales.invoices;
        trend.sold = sales.quantitySold;
    }
    for (const Json &line : live(call.store, QStringLiteral("SaleReturn"), period)) {
        // find is used so that a product with returns but no sales in the period gets no row. The
        // units returned may belong to earlier sales and can exceed those sold. A line without
        // "quantityReturned" counts its "quantitySold" instead.
        const auto it = trends.find(idAt(line, "product"));
        if (it != trends.end())
            it->returned +=
                line.contains("quantityReturned") ? amountAt(line, "quantityReturned") : amountAt(line, "quantitySold");
    }
    QList<ProductTrendsModel> list;
    for (auto it = trends.cbegin(); it != trends.cend(); ++it) {
        const std::optional<Json> product = call.store.get(QStringLiteral("Product"), it.key());
        if (!product)
            continue;
        ProductTrendsModel trend;
        trend.id = it.key();
        trend.salesTransactions = double(it->invoices);
        trend.totalQuantitySold = it->sold;
        trend.totalQuantityReturned = it->returned;
        trend.product = ProductModel::fromJson(*product);
        list.append(trend);
    }
    // The id decides between products with equal units, since the hash they come from has no fixed
    // order.
    std::sort(list.begin(), list.end(), [](const ProductTrendsModel &a, const ProductTrendsModel &b) {
        return a.totalQuantitySold != b.totalQuantitySold ? a.totalQuantitySold > b.totalQuantitySold : a.id < b.id;
    });
    Json reply = Json::array();
    for (const ProductTrendsModel &trend : list)
        reply.push_back(trend.toJson());
    return Reply::result(reply);
}

// How many units a purchase line bought in: its lines count them as a sale line does.
constexpr const char *kBoughtQuantity = "quantitySold";

// The figures that prefill a new batch's buying price: what the product (in the condition chosen) was bought and
// sold for, lately and over the last 7, 30, 60 and 90 days, and its oldest batch that still holds stock.
Reply productQuickForPurchase(Call &call)
{
    // Sales, purchases and batches are each read once, filtered by condition and then reused for
    // all figures, so the averages, windows and history describe the same lines.
    const QString productId = call.args[0];
    const Json product = Records{call.store}.required(QStringLiteral("Product"), productId, QStringLiteral("product"));
    // The route names only the product, so the caller is checked against the store that the
    // product belongs to.
    requireStore(call.store, call.caller, idAt(product, "store"));
    const QString condition = call.query("condition");
    // With no condition chosen, the lines and batches of all conditions pass; deleted ones never
    // do.
    const auto ofCondition = [&](const Json &record) {
        return !flag(record, "deleted") &&
               (condition.isEmpty() || qtext(record.value("condition", Json())) == condition);
    };
    // The order is relied on below: the first line gives the latest price, and the first hundred
    // are the most recent. Batches are not sorted, so their oldest and newest are searched for.
    const auto newestFirst = [](QList<Json> &records) {
        std::stable_sort(records.begin(), records.end(), [](const Json &a, const Json &b) {
            return a.value("createdOn", qint64(0)) > b.value("createdOn", qint64(0));
        });
    };
    QList<Json> sales = reportRecordsOfProduct(call.store, QStringLiteral("Sale"), productId);
    sales.removeIf([&](const Json &line) { return !ofCondition(line); });
    newestFirst(sales);
    QList<Json> bought = reportRecordsOfProduct(call.store, QStringLiteral("Purchase"), productId);
    bought.removeIf([&](const Json &line) { return !ofCondition(line); });
    newestFirst(bought);
    QList<Json> batches = reportRecordsOfProduct(call.store, QStringLiteral("ProductBatch"), productId);
    batches.removeIf([&](const Json &batch) { return !ofCondition(batch); });

    // Weighted by quantity: 2 units at 10 and 8 units at 5 give 60 / 10 = 6, where a plain mean of
    // the prices would give 7.5. Without any units the result is 0, which also avoids a division
    // by zero.
    const auto average = [](const QList<Json> &lines, const char *priceKey, const char *quantityKey) {
        double quantity = 0;
        double value = 0;
        for (const Json &line : lines) {
            const double q = amountAt(line, quantityKey);
            quantity += q;
            value += q * amountAt(line, priceKey);
        }
        return quantity > 0 ? money(value / quantity) : 0.0;
    };
    const qint64 now = nowMs();
    const auto window = [&](int days) {
        // The window reaches back from this moment in whole 24-hour steps, not from midnight. The
        // cast comes before the multiplication because 30 days are already 2,592,000,000 ms, more
        // than a 32-bit int can hold.
        const qint64 since = now - qint64(days) * 86400000;
        const auto recent = [&](const QList<Json> &lines) {
            QList<Json> kept;
            for (const Json &line : lines) {
                if (line.value("createdOn", qint64(0)) >= since)
                    kept.append(line);
            }
            return kept;
        };
        const QList<Json> sold = recent(sales);
        const QList<Json> purchased = recent(bought);
        double quantitySold = 0;
        for (const Json &line : sold)
            quantitySold += amountAt(line, "quantitySold");
        double quantityBought = 0;
        for (const Json &line : purchased)
            quantityBought += amountAt(line, kBoughtQuantity);
        ProductBatchSalesAndPurchaseInfoModel info;
        info.quantitySold = quantitySold;
        info.quantityBought = quantityBought;
        info.averageBuyingPrice = average(purchased, "costPrice", kBoughtQuantity);
        info.averageSellingPrice = average(sold, "soldValue", "quantitySold");
        return info.toJson();
    };
    // Days from a batch's arrival to the sale of its units, over the last 100 sales.
    QHash<QString, qint64> arrivals;
    // Only batches that passed the filter are known here, so a sale from a deleted batch, or one
    // of another condition, finds no arrival time and is left out of the average.
    for (const Json &batch : batches)
        arrivals.insert(qtext(batch.value("_id", Json())), batch.value("createdOn", qint64(0)));
    double days = 0;
    int timed = 0;
    for (qsizetype i = 0; i < sales.size() && i < 100; ++i) {
        const auto arrived = arrivals.constFind(idAt(sales[i], "productBatch"));
        if (arrived != arrivals.constEnd() && *arrived > 0) {
            // Counts part days and gives each sale line the same weight, whatever its quantity. A
            // line sold 36 hours after its batch arrived adds 1.5.
            days += double(sales[i].value("createdOn", qint64(0)) - *arrived) / 86400000.0;
            ++timed;
        }
    }
    // What a batch has for sale now: its available stock, else (an older record) what remains of it.
    const auto available = [](const Json &batch) {
        // The test is whether the field is there and numeric, not whether it is above 0. A batch
        // with an available stock of 0 stays at 0 and doesn't fall back to what remains.
        return batch.contains("availableStock") && batch["availableStock"].is_number()
                   ? amountAt(batch, "availableStock")
                   : amountAt(batch, "remainingStock");
    };
    std::optional<Json> oldest;
    double inStock = 0;
    double remaining = 0;
    for (const Json &batch : batches) {
        inStock += available(batch);
        remaining += amountAt(batch, "remainingStock");
        // The comparison is strict, so of two batches that arrived at the same instant the first
        // one found is kept.
        if (available(batch) > 0 &&
            (!oldest || batch.value("createdOn", qint64(0)) < oldest->value("createdOn", qint64(0))))
            oldest = batch;
    }
    // The purchase history, newest first, each line with its batch, invoice and the party it was bought from.
    Json last100 = Json::array();
    // The limit applies to the lines accepted, so one skipped below doesn't use up a place and an
    // older purchase moves up.
    for (qsizetype i = 0; i < bought.size() && last100.size() < 100; ++i) {
        // A copy, because the added keys belong in the reply only, and `bought` is used again for
        // the averages afterwards.
        Json line = bought[i];
        if (const std::optional<Json> batch =
                call.store.get(QStringLiteral("ProductBatch"), idAt(line, "productBatch")))
            line["productBatchData"] = *batch;
        if (const std::optional<Json> invoice = call.store.get(QStringLiteral("Invoice"), idAt(line, "invoice"))) {
            // The invoice's own lists of lines are taken off the copy, as the reply repeats the
            // header for each line. The party's id is still read from the untouched invoice.
            Json header = *invoice;
            header.erase("sales");
            header.erase("purchases");
            line["invoiceData"] = header;
            for (const auto &[key, collection] :
                 {std::pair{"customer", "Customer"}, std::pair{"supplier", "Supplier"}}) {
                if (const std::optional<Json> party =
                        call.store.get(QString::fromLatin1(collection), idAt(*invoice, key)))
                    line[std::string(key) + "Data"] = *party;
            }
        }
        // The result is thrown away; only whether the line can be parsed matters. One that can't
        // is skipped, so it doesn't fail the whole reply.
        try {
            (void)SaleModel::fromJson(line);
        } catch (const std::exception &) {
            continue; // a line the history could not show
        }
        last100.push_back(line);
    }
    // Bought in by purchases; a product only ever booked in as batches (the seed's) was bought at their cost.
    double buying = average(bought, "costPrice", kBoughtQuantity);
    double lastBuying = bought.isEmpty() ? 0.0 : amountAt(bought.first(), "costPrice");
    // Applies only when no purchase line passed the filter. The batches then stand in for
    // purchases, each weighted by the stock it has available.
    if (bought.isEmpty() && !batches.isEmpty()) {
        double units = 0;
        double cost = 0;
        for (const Json &batch : batches) {
            // Each batch counts as at least one unit, so a sold-out one still has a say and the
            // divisor can't be 0. With 4 units at 10 and a sold-out batch at 20 the average is (40
            // + 20) / 5 = 12.
            const double held = std::max(1.0, available(batch));
            units += held;
            cost += held * amountAt(batch, "costPrice");
        }
        buying = units > 0 ? money(cost / units) : 0.0;
        // The cost of the batch that arrived last. max_element may be dereferenced here because
        // the list was found not to be empty above.
        lastBuying =
            amountAt(*std::max_element(batches.begin(), batches.end(),
                                       [](const Json &a, const Json &b) {
                                           return a.value("createdOn", qint64(0)) < b.value("createdOn", qint64(0));
                                       }),
                     "costPrice");
    }

    Json reply = Json::object();
    reply["productStockInfo"] =
        Json{{"availableStock", inStock}, {"remainingStock", remaining}, {"batches", qint64(batches.size())}};
    reply["averageBuyingPrice"] = buying;
    reply["averageSellingPrice"] = average(sales, "soldValue", "quantitySold");
    reply["lastBuyingPrice"] = lastBuying;
    reply["lastSellingPrice"] = sales.isEmpty() ? 0.0 : amountAt(sales.first(), "soldValue");
    reply["last100Purchases"] = last100;
    // Null when no sale could be matched to a batch, which keeps "not known" apart from a real
    // average of 0 days.
    reply["averageNoOfDaysNeedForSalesForLast100Sales"] = timed > 0 ? Json(money(days / timed)) : Json();
    // The four windows overlap: a sale of yesterday is counted in each of them.
    reply["productBatchSalesAndPurchaseInfoFromLastSevenDays"] = window(7);
    reply["productBatchSalesAndPurchaseInfoFromThirtyDays"] = window(30);
    reply["productBatchSalesAndPurchaseInfoFromSixtyDays"] = window(60);
    reply["productBatchSalesAndPurchaseInfoFromNinetyDays"] = window(90);
    reply["oldestBatchInStock"] = oldest ? *oldest : Json();
    return Reply::result(reply);
}

// Wraps a handler and a fixed subject in a lambda without captures, so it takes a Call & and
// returns a Reply just like the store handlers that are registered by name.
#define SUBJECT(handler, subject) [](Call &call) { return handler(call, Subject::subject); }

} // namespace

// One handler serves several subjects under differing paths. The supplier's net-purchase, for
// instance, gives the same set of figures as the net-revenue of the others. The subject comes from
// the registration, not from the path, so the two have to be kept in step on each line.
void addInsightRoutes(RouteTable &routes)
{
    routes.add("GET", "categories/insights/net-revenue/*", SUBJECT(net, category));
    routes.add("GET", "categories/insights/products/*", SUBJECT(products, category));
    routes.add("GET", "categories/insights/quick/*", SUBJECT(quick, category));
    routes.add("GET", "categories/insights/sales/*", SUBJECT(salesByStaff, category));
    routes.add("GET", "customers/insights/categories/*", SUBJECT(categories, customer));
    routes.add("GET", "customers/insights/net-revenue/*", SUBJECT(net, customer));
    routes.add("GET", "customers/quick-insights/*", SUBJECT(quick, customer));
    routes.add("GET", "customers/insights/sales/*", SUBJECT(salesByProduct, customer));
    routes.add("GET", "suppliers/insights/categories/*", SUBJECT(categories, supplier));
    routes.add("GET", "suppliers/insights/net-purchase/*", SUBJECT(net, supplier));
    routes.add("GET", "suppliers/insights/purchases/*", SUBJECT(purchases, supplier));
    routes.add("GET", "suppliers/quick-insights/*", SUBJECT(quick, supplier));
    routes.add("GET", "staffs/insights/categories/*", SUBJECT(categories, staff));
    routes.add("GET", "staffs/insights/net-revenue/*", SUBJECT(net, staff));
    routes.add("GET", "staffs/insights/quick/*", SUBJECT(quick, staff));
    routes.add("GET", "staffs/insights/sales/*", SUBJECT(salesByProduct, staff));
    routes.add("GET", "products/insights/net-revenue/*", SUBJECT(net, product));
    routes.add("GET", "products/insights/quick/*", SUBJECT(quick, product));
    routes.add("GET", "products/insights/sales/*", SUBJECT(salesByStaff, product));
    routes.add("GET", "products/insights/top-sold-product-condition/*", SUBJECT(conditions, product));
    routes.add("GET", "insights/*", storeInsights);
    routes.add("GET", "insights/*/cash", cashInsights);
    routes.add("GET", "insights/job/*", jobInsight);
    routes.add("GET", "insights/job/sales_vs_expense/*", jobsSalesVsExpense);
    routes.add("GET", "invoice/insights/*", invoiceInsights);
    routes.add("GET", "stores/dashboard/*", storeDashboard);
    routes.add("GET", "products/insights/*", productTrends);
    routes.add("GET", "products/insights/quick/purchase/*", productQuickForPurchase);
}

} // namespace pos::sandbox
