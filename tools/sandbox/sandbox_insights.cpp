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

enum class Subject { category, customer, supplier, staff, product };

QString idAt(const Json &record, const char *key)
{
    const Json value = record.value(key, Json());
    return value.is_object() ? qtext(value.value("_id", Json())) : qtext(value);
}

qint64 msBound(const Call &call, const char *key, qint64 fallback)
{
    const QString value = call.query(key);
    if (value.isEmpty())
        return fallback;
    bool ok = false;
    const qint64 ms = value.toLongLong(&ok);
    if (!ok)
        refuse(422, QStringLiteral("\"%1\" must be milliseconds since 1970").arg(QLatin1String(key)));
    return ms;
}

double money(double value)
{
    return std::round(value * 100) / 100;
}

// What the figures are worked out from: the subject's invoices and lines of the period, the lines cut down by the
// database to the fields the figures read (a busy subject's month is thousands of lines, parsed whole only for the
// few a reply sends).
struct Figures
{
    QList<Json> invoices;  // invoices and returns
    QList<Json> sales;     // sold lines, newest first
    QList<Json> purchases; // bought lines, newest first
    qint64 extensions = 0; // pledges extended: the ledger's entries, as an extension makes no invoice
};

const std::initializer_list<const char *> kSubjectLineFields = {
    "_id",      "deleted", "createdOn", "store",        "invoice",  "product",        "categories", "customer",
    "supplier", "staff",   "condition", "quantitySold", "quantity", "totalSoldValue", "returned"};
const std::initializer_list<const char *> kSubjectInvoiceFields = {"_id",      "deleted",  "createdOn",  "store",
                                                                   "invoice",  "type",     "totalPrice", "totalBalance",
                                                                   "customer", "supplier", "staff"};

// A cut-down record without the fields it lacks (the database gives them as null), so each reads as it would in
// the whole record.
Json &dropNulls(Json &record)
{
    for (auto it = record.begin(); it != record.end();) {
        if (it->is_null())
            it = record.erase(it);
        else
            ++it;
    }
    return record;
}

// A cut-down line read whole, as a reply sends it.
Json wholeLine(SandboxStore &store, const QString &collection, const Json &slimLine)
{
    std::optional<Json> record = store.get(collection, qtext(slimLine.value("_id", Json())));
    return record ? *record : slimLine;
}

bool lineIsSubjects(const Json &line, Subject subject, const QString &id)
{
    switch (subject) {
    case Subject::category:
        return textList(line, "categories").contains(id);
    case Subject::customer:
        return idAt(line, "customer") == id;
    case Subject::supplier:
        return idAt(line, "supplier") == id;
    case Subject::staff:
        return idAt(line, "staff") == id;
    case Subject::product:
        return idAt(line, "product") == id;
    }
    return false;
}

// The key of a line or invoice that names the subject.
const char *subjectKey(Subject subject)
{
    switch (subject) {
    case Subject::category:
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

Figures figuresOf(Call &call, Subject subject)
{
    const QString id = call.args[0];
    const QString collection = subject == Subject::category   ? QStringLiteral("Category")
                               : subject == Subject::customer ? QStringLiteral("Customer")
                               : subject == Subject::supplier ? QStringLiteral("Supplier")
                               : subject == Subject::staff    ? QStringLiteral("Staff")
                                                              : QStringLiteral("Product");
    const Json record = Records{call.store}.required(collection, id, QStringLiteral("record"));
    // Categories, customers and suppliers are narrowed to the store asked for; staff and products to their own.
    QString storeId = call.query("store");
    if (storeId.isEmpty())
        storeId = idAt(record, "store");
    requireStore(call.store, call.caller, storeId);
    const qint64 from = msBound(call, "from", 0);
    const qint64 to = msBound(call, "to", std::numeric_limits<qint64>::max());
    Figures figures;
    QSet<QString> invoiceIds;
    const auto inScope = [&](const Json &record) {
        return idAt(record, "store") == storeId && !flag(record, "deleted") && inPeriod(record, "createdOn", from, to);
    };
    // Read through the store-and-date index, the subject sifted by the database: only the subject's lines of the
    // period are parsed.
    const char *key = subjectKey(subject);
    for (Json &line :
         call.store.ofStorePeriodNaming(QStringLiteral("Sale"), storeId, from, to, key, id, kSubjectLineFields)) {
        if (inScope(dropNulls(line)) && !flag(line, "returned") && lineIsSubjects(line, subject, id)) {
            figures.sales.append(line);
            invoiceIds.insert(idAt(line, "invoice"));
        }
    }
    for (Json &line :
         call.store.ofStorePeriodNaming(QStringLiteral("Purchase"), storeId, from, to, key, id, kSubjectLineFields)) {
        if (inScope(dropNulls(line)) && lineIsSubjects(line, subject, id)) {
            figures.purchases.append(line);
            invoiceIds.insert(idAt(line, "invoice"));
        }
    }
    const bool byLines = subject == Subject::category || subject == Subject::product;
    if (!byLines) {
        for (const Json &entry : call.store.ofStorePeriodNaming(QStringLiteral("Ledger"), storeId, from, to, key, id)) {
            if (inScope(entry) && lineIsSubjects(entry, subject, id) &&
                entry.value("type", std::string()) == "BuyBackExtension")
                ++figures.extensions;
        }
    }
    for (const QString &collectionName : {QStringLiteral("Invoice"), QStringLiteral("InvoiceReturn")}) {
        if (!byLines) {
            for (Json &invoice :
                 call.store.ofStorePeriodNaming(collectionName, storeId, from, to, key, id, kSubjectInvoiceFields)) {
                if (inScope(dropNulls(invoice)) && lineIsSubjects(invoice, subject, id))
                    figures.invoices.append(invoice);
            }
            continue;
        }
        // An invoice of the subject's lines (or a return of one): found on its id alone (the month's every invoice
        // is sifted, so on the fewest fields), then read whole.
        for (const Json &slim : call.store.fieldsOfStorePeriod(collectionName, storeId, from, to, {"_id", "invoice"})) {
            const QString invoiceId = qtext(slim.value("_id", Json()));
            if (!invoiceIds.contains(invoiceId) && !invoiceIds.contains(idAt(slim, "invoice")))
                continue;
            if (const std::optional<Json> invoice = call.store.get(collectionName, invoiceId);
                invoice && inScope(*invoice))
                figures.invoices.append(*invoice);
        }
    }
    sortRecords(figures.sales, QStringLiteral("createdOn"), QStringLiteral("desc"));
    sortRecords(figures.purchases, QStringLiteral("createdOn"), QStringLiteral("desc"));
    return figures;
}

qint64 countOf(const Figures &figures, std::initializer_list<const char *> types)
{
    qint64 count = 0;
    for (const Json &invoice : figures.invoices) {
        for (const char *type : types)
            count += invoice.value("type", std::string()) == type ? 1 : 0;
    }
    return count;
}

double totalOf(const Figures &figures, std::initializer_list<const char *> types)
{
    double total = 0;
    for (const Json &invoice : figures.invoices) {
        for (const char *type : types) {
            if (invoice.value("type", std::string()) == type)
                total += invoice.value("totalPrice", 0.0);
        }
    }
    return money(total);
}

Json quickCounts(const Figures &figures)
{
    qint64 pending = 0;
    for (const Json &invoice : figures.invoices)
        pending += invoice.value("totalBalance", 0.0) > 0.005 ? 1 : 0;
    return Json{{"totalTransactions", qint64(figures.invoices.size())},
                {"totalSales", countOf(figures, {"Sales"})},
                {"totalSalesReturns", countOf(figures, {"SalesReturn"})},
                {"totalPurchases", countOf(figures, {"Purchase", "PurchaseCustomer"})},
                {"totalPurchaseReturns", countOf(figures, {"PurchaseReturn", "PurchaseCustomerReturn"})},
                {"totalPurchasesInReserves", countOf(figures, {"PurchaseReserve"})},
                {"totalBuyBacks", countOf(figures, {"BuyBackPurchase"})},
                {"totalBuyBackExtensions", figures.extensions},
                {"totalSaleBacks", countOf(figures, {"BuyBackSales"})},
                {"totalPendingReserves", pending},
                {"totalServices", countOf(figures, {"Service"})}};
}

Reply quick(Call &call, Subject subject)
{
    const Figures figures = figuresOf(call, subject);
    Json reply = quickCounts(figures);
    if (!figures.sales.isEmpty()) {
        const auto value = [](const Json &line) { return line.value("totalSoldValue", 0.0); };
        const QString sold = QStringLiteral("Sale");
        reply["lastSales"] = wholeLine(call.store, sold, figures.sales.first());
        reply["highestValuedSales"] =
            wholeLine(call.store, sold,
                      *std::max_element(figures.sales.begin(), figures.sales.end(),
                                        [&](const Json &a, const Json &b) { return value(a) < value(b); }));
        reply["lowestValuedSales"] =
            wholeLine(call.store, sold,
                      *std::min_element(figures.sales.begin(), figures.sales.end(),
                                        [&](const Json &a, const Json &b) { return value(a) < value(b); }));
    }
    return Reply::result(reply);
}

Json netRevenue(const Figures &figures)
{
    const double sales = totalOf(figures, {"Sales", "Service", "BuyBackSales"});
    const double salesReturn = totalOf(figures, {"SalesReturn"});
    const double purchase = totalOf(figures, {"Purchase", "PurchaseCustomer", "BuyBackPurchase"});
    const double purchaseReturn = totalOf(figures, {"PurchaseReturn", "PurchaseCustomerReturn"});
    return Json{{"totalTransactions", qint64(figures.invoices.size())},
                {"sales", sales},
                {"salesReturn", salesReturn},
                {"netSales", money(sales - salesReturn)},
                {"purchase", purchase},
                {"purchaseReturn", purchaseReturn},
                {"netPurchase", money(purchase - purchaseReturn)},
                {"netRevenue", money(sales - salesReturn - purchase + purchaseReturn)}};
}

Reply net(Call &call, Subject subject)
{
    return Reply::result(netRevenue(figuresOf(call, subject)));
}

// The records most sold (or bought) on `lines`, grouped by `key` and read from `collection`, most first.
Json mostOf(SandboxStore &store, const QList<Json> &lines, const char *key, const QString &collection, const char *as,
            const char *quantityKey = "quantitySold")
{
    QHash<QString, double> quantities;
    for (const Json &line : lines)
        quantities[idAt(line, key)] += line.value(quantityKey, line.value("quantity", 1.0));
    QList<QPair<QString, double>> ranked;
    for (auto it = quantities.cbegin(); it != quantities.cend(); ++it)
        ranked.append({it.key(), it.value()});
    std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    Json list = Json::array();
    for (const auto &[id, quantity] : ranked) {
        std::optional<Json> record = store.get(collection, id);
        if (!record)
            continue;
        if (collection == QLatin1String("Staff"))
            (*record)["password"] = "";
        list.push_back(Json{{"_id", text(id)}, {"quantitySold", qint64(std::llround(quantity))}, {as, *record}});
        if (list.size() == 10)
            break;
    }
    return list;
}

// The ten newest of the cut-down lines, read whole.
Json recent(SandboxStore &store, const QString &collection, const QList<Json> &lines)
{
    Json list = Json::array();
    for (qsizetype i = 0; i < lines.size() && i < 10; ++i)
        list.push_back(wholeLine(store, collection, lines[i]));
    return list;
}

Reply salesByStaff(Call &call, Subject subject)
{
    const Figures figures = figuresOf(call, subject);
    return Reply::result(
        Json{{"recentSales", recent(call.store, QStringLiteral("Sale"), figures.sales)},
             {"mostSoldStaffs", mostOf(call.store, figures.sales, "staff", QStringLiteral("Staff"), "staff")}});
}

Reply salesByProduct(Call &call, Subject subject)
{
    const Figures figures = figuresOf(call, subject);
    return Reply::result(
        Json{{"recentSales", recent(call.store, QStringLiteral("Sale"), figures.sales)},
             {"mostSoldProducts", mostOf(call.store, figures.sales, "product", QStringLiteral("Product"), "product")}});
}

Reply purchases(Call &call, Subject subject)
{
    const Figures figures = figuresOf(call, subject);
    return Reply::result(Json{{"recentPurchases", recent(call.store, QStringLiteral("Purchase"), figures.purchases)},
                              {"mostPurchasedProducts", mostOf(call.store, figures.purchases, "product",
                                                               QStringLiteral("Product"), "product")}});
}

Reply categories(Call &call, Subject subject)
{
    const Figures figures = figuresOf(call, subject);
    const QList<Json> &lines = subject == Subject::supplier ? figures.purchases : figures.sales;
    QList<Json> perCategory;
    for (const Json &line : lines) {
        for (const QString &category : textList(line, "categories")) {
            Json one = line;
            one["category"] = text(category);
            perCategory.append(one);
        }
    }
    return Reply::result(mostOf(call.store, perCategory, "category", QStringLiteral("Category"), "category"));
}

Reply products(Call &call, Subject subject)
{
    const Figures figures = figuresOf(call, subject);
    return Reply::result(mostOf(call.store, figures.sales, "product", QStringLiteral("Product"), "product"));
}

Reply conditions(Call &call, Subject subject)
{
    const Figures figures = figuresOf(call, subject);
    QHash<QString, double> sold;
    for (const Json &line : figures.sales)
        sold[qtext(line.value("condition", Json("new")))] += line.value("quantitySold", 0.0);
    Json list = Json::array();
    for (auto it = sold.cbegin(); it != sold.cend(); ++it)
        list.push_back(Json{{"condition", text(it.key())}, {"quantitySold", qint64(std::llround(it.value()))}});
    return Reply::result(list);
}

// ---- The store's own figures: the insights screens, the main dashboard, the technician's and the till's. ----

const QStringList kSalesTypes = {QStringLiteral("Sales"), QStringLiteral("Service"), QStringLiteral("BuyBackSales")};
const QStringList kPurchaseTypes = {QStringLiteral("Purchase"), QStringLiteral("PurchaseCustomer"),
                                    QStringLiteral("BuyBackPurchase")};
const QStringList kClosedJobStatuses = {QStringLiteral("completed"), QStringLiteral("collected"),
                                        QStringLiteral("jobCompleted"), QStringLiteral("cancelled")};

QString typeOf(const Json &record)
{
    return qtext(record.value("type", Json()));
}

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
    QList<Json> records = store.fieldsOfStorePeriod(collection, period.storeId, from, to, fields);
    records.removeIf([](const Json &record) { return flag(record, "deleted"); });
    return records;
}

const std::initializer_list<const char *> kInvoiceFields = {
    "_id",      "deleted",    "createdOn",      "type",           "staff",
    "terminal", "totalPrice", "totalCostPrice", "paymentMethods", "totalPriceBeforeAdjustments"};
const std::initializer_list<const char *> kLineFields = {"_id",          "deleted",          "createdOn",
                                                         "invoice",      "product",          "categories",
                                                         "quantitySold", "quantityReturned", "totalSoldValue"};

// The whole records of the newest `count` slim ones.
QList<Json> latestWhole(SandboxStore &store, const QString &collection, const QList<Json> &slimRecords, int count)
{
    QList<Json> records;
    for (qsizetype i = slimRecords.size() - 1; i >= 0 && records.size() < count; --i) {
        if (std::optional<Json> record = store.get(collection, qtext(slimRecords[i].value("_id", Json()))))
            records.append(*record);
    }
    return records;
}

QString frequencyOf(const Call &call)
{
    QString frequency = call.query("frequency");
    if (frequency.isEmpty())
        frequency = QStringLiteral("daily");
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

Bucket bucketOf(qint64 ms, const QString &frequency, const QTimeZone &zone)
{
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
    if (staff)
        (*staff)["password"] = "";
    return staff;
}

QList<Json> latest(QList<Json> records, int count)
{
    std::reverse(records.begin(), records.end());
    if (records.size() > count)
        records.resize(count);
    return records;
}

Reply storeInsights(Call &call)
{
    const Period period = periodOf(call, call.args[0]);
    const QString frequency = frequencyOf(call);
    const QTimeZone zone = zoneOf(call);
    const QList<Json> invoices =
        slim(call.store, QStringLiteral("Invoice"), period, period.from, period.to, kInvoiceFields);
    const QList<Json> returns = live(call.store, QStringLiteral("InvoiceReturn"), period);
    const QList<Json> sold = slim(call.store, QStringLiteral("Sale"), period, period.from, period.to, kLineFields);
    const QList<Json> returnedLines = live(call.store, QStringLiteral("SaleReturn"), period);

    StoreDailyInsightModel insight;
    insight.frequency = frequency;
    QHash<QString, MostStaffSalesInvoicesModel> byStaff;
    QMap<qint64, SalesInvoiceDataForBarChartModel> chart;
    for (const Json &invoice : invoices) {
        const QString type = typeOf(invoice);
        const double total = amountAt(invoice, "totalPrice");
        MostStaffSalesInvoicesModel &staff = byStaff[idAt(invoice, "staff")];
        staff.totalTransactions += 1;
        if (type == QLatin1String("Sales") || type == QLatin1String("Service")) {
            (type == QLatin1String("Sales") ? insight.salesTotalPrice : insight.servicesTotalPrice) += total;
            staff.salesTransactions += 1;
            staff.totalSales += total;
        } else if (type == QLatin1String("BuyBackSales")) {
            insight.saleBackTotalPrice += total;
            staff.saleBackTransactions += 1;
            staff.totalSaleBacks += total;
        } else if (type == QLatin1String("BuyBackPurchase")) {
            insight.buyBackTotalCostPrice += total;
            staff.buyBackTransactions += 1;
            staff.totalBuyBacks += total;
        } else if (kPurchaseTypes.contains(type)) {
            insight.purchaseTotalCostPrice += total;
            staff.purchaseTransactions += 1;
            staff.totalPurchases += total;
        }
        if (kSalesTypes.contains(type)) {
            const Bucket bucket = bucketOf(invoice.value("createdOn", qint64(0)), frequency, zone);
            SalesInvoiceDataForBarChartModel &point = chart[bucket.key];
            point.id = bucket.id;
            point.totalPrice += total;
            point.count += 1;
        }
    }
    for (const Json &document : returns) {
        const double total = amountAt(document, "totalPrice");
        MostStaffSalesInvoicesModel &staff = byStaff[idAt(document, "staff")];
        staff.totalTransactions += 1;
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

    for (const Json &line : latestWhole(call.store, QStringLiteral("Sale"), sold, 10))
        insight.recentSales.append(SaleModel::fromJson(line));
    for (const Json &line : latest(returnedLines, 10))
        insight.recentSalesReturn.append(SaleModel::fromJson(line));
    for (auto it = byStaff.begin(); it != byStaff.end(); ++it) {
        const std::optional<Json> staff = it.key().isEmpty() ? std::nullopt : staffRecord(call.store, it.key());
        if (!staff)
            continue;
        it->id = it.key();
        it->staff = StaffModel::fromJson(*staff);
        it->totalSales = money(it->totalSales);
        insight.mostStaffSalesInvoices.append(*it);
    }
    std::sort(insight.mostStaffSalesInvoices.begin(), insight.mostStaffSalesInvoices.end(),
              [](const MostStaffSalesInvoicesModel &a, const MostStaffSalesInvoicesModel &b) {
                  return a.totalTransactions != b.totalTransactions ? a.totalTransactions > b.totalTransactions
                                                                    : a.id < b.id;
              });
    // Best sellers, newest first as the subject insights give them.
    QList<Json> newestFirst = sold;
    std::reverse(newestFirst.begin(), newestFirst.end());
    for (const Json &entry : mostOf(call.store, newestFirst, "product", QStringLiteral("Product"), "product"))
        insight.mostSoldProducts.append(MostSoldProductsModel::fromJson(entry));
    QHash<QString, TopSellingCategories> byCategory;
    for (const Json &line : sold) {
        const double quantity = amountAt(line, "quantitySold");
        const double returned = amountAt(line, "quantityReturned");
        const double value = amountAt(line, "totalSoldValue");
        for (const QString &category : textList(line, "categories")) {
            TopSellingCategories &figures = byCategory[category];
            figures.quantitySold += quantity;
            figures.quantityReturned += returned;
            figures.netSales += quantity > 0 ? value * (quantity - returned) / quantity : 0;
        }
    }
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
    if (idAt(terminal, "store") != period.storeId)
        refuse(404, QStringLiteral("The terminal is not one of this store's"));

    struct Method
    {
        double totalIn = 0, totalOut = 0, totalRefund = 0;
        qint64 inCount = 0, outCount = 0, refundCount = 0;
    };
    QMap<QString, Method> methods;
    double lastCashIn = 0;
    double lastCashOut = 0;
    const auto add = [&](const Json &document, int direction) {
        const Json payments = document.value("paymentMethods", Json::object());
        if (!payments.is_object())
            return;
        // The change handed back from a sale paid over its total never stayed in the till: the cash taken is what
        // was tendered less the change.
        double change = 0;
        if (direction > 0 && !typeOf(document).endsWith(QLatin1String("Return")) && document.contains("totalPrice")) {
            double tendered = 0;
            for (auto it = payments.begin(); it != payments.end(); ++it)
                tendered += it.value().is_number() ? it.value().get<double>() : 0.0;
            change = std::max(0.0, tendered - document.value("totalPrice", 0.0));
        }
        for (auto it = payments.begin(); it != payments.end(); ++it) {
            if (!it.value().is_number())
                continue;
            double amount = it.value().get<double>();
            if (change > 0 && QString::fromStdString(it.key()).compare(QLatin1String("Cash"), Qt::CaseInsensitive) == 0)
                amount = money(amount - std::min(amount, change));
            if (amount == 0)
                continue;
            Method &method = methods[QString::fromStdString(it.key())];
            const bool cash = QString::fromStdString(it.key()).compare(QLatin1String("Cash"), Qt::CaseInsensitive) == 0;
            if (direction > 0) {
                method.totalIn += amount;
                method.inCount += 1;
                if (cash)
                    lastCashIn = amount;
            } else if (direction < 0) {
                method.totalOut += amount;
                method.outCount += 1;
                if (cash)
                    lastCashOut = amount;
            } else {
                method.totalRefund += amount;
                method.refundCount += 1;
                if (cash)
                    lastCashOut = amount;
            }
        }
    };
    // In time order, so the last cash movements are the latest.
    QList<QPair<qint64, std::pair<Json, int>>> documents;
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
        entry.total = money(m.totalIn - m.totalOut - m.totalRefund);
        entry.count = m.inCount + m.outCount + m.refundCount;
        entry.inCount = m.inCount;
        entry.outCount = m.outCount;
        entry.refundCount = m.refundCount;
        entry.totalIn = money(m.totalIn);
        entry.totalOut = money(m.totalOut);
        entry.totalRefund = money(m.totalRefund);
        info.push_back(entry.toJson());
        if (it.key().compare(QLatin1String("Cash"), Qt::CaseInsensitive) == 0) {
            totalCashIn = m.totalIn;
            totalCashOut = m.totalOut + m.totalRefund;
        }
    }
    Json advances = Json::array();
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
    QSet<QString> jobInvoices;
    const qint64 now = nowMs();
    for (const Json &job : live(call.store, QStringLiteral("Job"), period)) {
        if (!assignedTo(job, staffId))
            continue;
        const QString status = qtext(job.value("status", Json()));
        insight.jobCount += 1;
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
        if (!kClosedJobStatuses.contains(status) && due > 0 && due < now)
            insight.jobOverDueCount += 1;
        insight.jobTotalCostPrice += amountAt(job, "estimatedCostForService");
        if (const QString invoice = idAt(job, "invoice"); !invoice.isEmpty())
            jobInvoices.insert(invoice);
    }
    QSet<QString> serviceInvoices;
    for (const Json &invoice :
         slim(call.store, QStringLiteral("Invoice"), period, period.from, period.to, kInvoiceFields)) {
        const QString id = qtext(invoice.value("_id", Json()));
        if (typeOf(invoice) != QLatin1String("Service") ||
            !(staffId.isEmpty() || idAt(invoice, "staff") == staffId || jobInvoices.contains(id)))
            continue;
        serviceInvoices.insert(id);
        insight.salesTransactions += 1;
        insight.totalSales += amountAt(invoice, "totalPrice");
        insight.totalSalesDiscount +=
            std::max(0.0, amountAt(invoice, "totalPriceBeforeAdjustments") - amountAt(invoice, "totalPrice"));
    }
    for (const Json &document : live(call.store, QStringLiteral("InvoiceReturn"), period)) {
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
    const auto entryAt = [&](qint64 ms) -> SalesVsExpenseEntry & {
        const Bucket bucket = bucketOf(ms, frequency, zone);
        SalesVsExpenseEntry &entry = buckets[bucket.key];
        entry.id = bucket.id;
        return entry;
    };
    for (const Json &job : live(call.store, QStringLiteral("Job"), period)) {
        if (assignedTo(job, staffId))
            entryAt(job.value("createdOn", qint64(0))).count += 1;
    }
    QSet<QString> serviceInvoices;
    for (const Json &invoice :
         slim(call.store, QStringLiteral("Invoice"), period, period.from, period.to, kInvoiceFields)) {
        if (typeOf(invoice) != QLatin1String("Service") || !(staffId.isEmpty() || idAt(invoice, "staff") == staffId))
            continue;
        serviceInvoices.insert(qtext(invoice.value("_id", Json())));
        SalesVsExpenseEntry &entry = entryAt(invoice.value("createdOn", qint64(0)));
        entry.totalSales += amountAt(invoice, "totalPrice");
        entry.totalExpense += amountAt(invoice, "totalCostPrice");
    }
    for (const Json &document : live(call.store, QStringLiteral("InvoiceReturn"), period)) {
        if (serviceInvoices.contains(idAt(document, "invoice")))
            entryAt(document.value("createdOn", qint64(0))).totalSalesReturn += amountAt(document, "totalPrice");
    }
    SalesVsExpenseBarChartModel chart;
    chart.frequency = frequency;
    for (SalesVsExpenseEntry &entry : buckets) {
        entry.totalSales = money(entry.totalSales);
        entry.totalSalesReturn = money(entry.totalSalesReturn);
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
    const auto totalsOf = [&](qint64 from, qint64 to) {
        Totals totals;
        QMap<QString, Payment> payments;
        for (const Json &invoice : slim(call.store, QStringLiteral("Invoice"), period, from, to, kInvoiceFields)) {
            const QString type = typeOf(invoice);
            if (kSalesTypes.contains(type)) {
                totals.salesCount += 1;
                totals.sales += amountAt(invoice, "totalPrice");
                const Json paid = invoice.value("paymentMethods", Json::object());
                for (auto it = paid.begin(); paid.is_object() && it != paid.end(); ++it) {
                    if (!it.value().is_number() || it.value().get<double>() == 0)
                        continue;
                    Payment &payment = payments[QString::fromStdString(it.key())];
                    payment.id = QString::fromStdString(it.key());
                    payment.count += 1;
                    payment.total += it.value().get<double>();
                }
            } else if (kPurchaseTypes.contains(type)) {
                totals.purchaseCount += 1;
                totals.purchase += amountAt(invoice, "totalPrice");
            }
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
    const QString storeId = call.args[0];
    Records{call.store}.required(QStringLiteral("Store"), storeId, QStringLiteral("store"));
    requireStore(call.store, call.caller, storeId);
    StoreInsightsModel counts;
    counts.categories = call.store.countOfStore(QStringLiteral("Category"), storeId);
    counts.products = call.store.countOfStore(QStringLiteral("Product"), storeId);
    counts.staffs = call.store.countOfStore(QStringLiteral("Staff"), storeId);
    counts.suppliers = call.store.countOfStore(QStringLiteral("Supplier"), storeId);
    counts.customers = call.store.countOfStore(QStringLiteral("Customer"), storeId);
    return Reply::result(counts.toJson());
}

// Each product sold in the period: in how many sales, how many units, and how many came back.
Reply productTrends(Call &call)
{
    const Period period = periodOf(call, call.args[0]);
    struct Trend
    {
        QSet<QString> invoices;
        double sold = 0;
        double returned = 0;
    };
    QHash<QString, Trend> trends;
    for (const Json &line : slim(call.store, QStringLiteral("Sale"), period, period.from, period.to, kLineFields)) {
        const QString product = idAt(line, "product");
        if (product.isEmpty())
            continue;
        Trend &trend = trends[product];
        trend.invoices.insert(idAt(line, "invoice"));
        trend.sold += amountAt(line, "quantitySold");
    }
    for (const Json &line : live(call.store, QStringLiteral("SaleReturn"), period)) {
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
        trend.salesTransactions = double(it->invoices.size());
        trend.totalQuantitySold = it->sold;
        trend.totalQuantityReturned = it->returned;
        trend.product = ProductModel::fromJson(*product);
        list.append(trend);
    }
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
    const QString productId = call.args[0];
    const Json product = Records{call.store}.required(QStringLiteral("Product"), productId, QStringLiteral("product"));
    requireStore(call.store, call.caller, idAt(product, "store"));
    const QString condition = call.query("condition");
    const auto ofCondition = [&](const Json &record) {
        return !flag(record, "deleted") &&
               (condition.isEmpty() || qtext(record.value("condition", Json())) == condition);
    };
    const auto newestFirst = [](QList<Json> &records) {
        std::stable_sort(records.begin(), records.end(), [](const Json &a, const Json &b) {
            return a.value("createdOn", qint64(0)) > b.value("createdOn", qint64(0));
        });
    };
    QList<Json> sales = call.store.withValue(QStringLiteral("Sale"), "product", productId);
    sales.removeIf([&](const Json &line) { return !ofCondition(line); });
    newestFirst(sales);
    QList<Json> bought = call.store.withValue(QStringLiteral("Purchase"), "product", productId);
    bought.removeIf([&](const Json &line) { return !ofCondition(line); });
    newestFirst(bought);
    QList<Json> batches = call.store.withValue(QStringLiteral("ProductBatch"), "product", productId);
    batches.removeIf([&](const Json &batch) { return !ofCondition(batch); });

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
    for (const Json &batch : batches)
        arrivals.insert(qtext(batch.value("_id", Json())), batch.value("createdOn", qint64(0)));
    double days = 0;
    int timed = 0;
    for (qsizetype i = 0; i < sales.size() && i < 100; ++i) {
        const auto arrived = arrivals.constFind(idAt(sales[i], "productBatch"));
        if (arrived != arrivals.constEnd() && *arrived > 0) {
            days += double(sales[i].value("createdOn", qint64(0)) - *arrived) / 86400000.0;
            ++timed;
        }
    }
    // What a batch has for sale now: its available stock, else (an older record) what remains of it.
    const auto available = [](const Json &batch) {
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
        if (available(batch) > 0 &&
            (!oldest || batch.value("createdOn", qint64(0)) < oldest->value("createdOn", qint64(0))))
            oldest = batch;
    }
    // The purchase history, newest first, each line with its batch, invoice and the party it was bought from.
    Json last100 = Json::array();
    for (qsizetype i = 0; i < bought.size() && last100.size() < 100; ++i) {
        Json line = bought[i];
        if (const std::optional<Json> batch =
                call.store.get(QStringLiteral("ProductBatch"), idAt(line, "productBatch")))
            line["productBatchData"] = *batch;
        if (const std::optional<Json> invoice = call.store.get(QStringLiteral("Invoice"), idAt(line, "invoice"))) {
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
    if (bought.isEmpty() && !batches.isEmpty()) {
        double units = 0;
        double cost = 0;
        for (const Json &batch : batches) {
            const double held = std::max(1.0, available(batch));
            units += held;
            cost += held * amountAt(batch, "costPrice");
        }
        buying = units > 0 ? money(cost / units) : 0.0;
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
    reply["averageNoOfDaysNeedForSalesForLast100Sales"] = timed > 0 ? Json(money(days / timed)) : Json();
    reply["productBatchSalesAndPurchaseInfoFromLastSevenDays"] = window(7);
    reply["productBatchSalesAndPurchaseInfoFromThirtyDays"] = window(30);
    reply["productBatchSalesAndPurchaseInfoFromSixtyDays"] = window(60);
    reply["productBatchSalesAndPurchaseInfoFromNinetyDays"] = window(90);
    reply["oldestBatchInStock"] = oldest ? *oldest : Json();
    return Reply::result(reply);
}

#define SUBJECT(handler, subject) [](Call &call) { return handler(call, Subject::subject); }

} // namespace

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
