// The insight group: the figures of a category, customer, supplier, staff member or product over a period, worked
// out from the stored invoices and their lines every time they are asked for (never fixed numbers).

#include "sandbox_query.h"
#include "sandbox_routes.h"
#include "sandbox_store.h"

#include <QHash>
#include <QRegularExpression>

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

// What the figures are worked out from: the subject's invoices and lines of the period.
struct Figures
{
    QList<Json> invoices;  // invoices and returns
    QList<Json> sales;     // sold lines
    QList<Json> purchases; // bought lines
};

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
    for (const Json &line : call.store.all(QStringLiteral("Sale"))) {
        if (inScope(line) && !flag(line, "returned") && lineIsSubjects(line, subject, id)) {
            figures.sales.append(line);
            invoiceIds.insert(idAt(line, "invoice"));
        }
    }
    for (const Json &line : call.store.all(QStringLiteral("Purchase"))) {
        if (inScope(line) && lineIsSubjects(line, subject, id)) {
            figures.purchases.append(line);
            invoiceIds.insert(idAt(line, "invoice"));
        }
    }
    const bool byLines = subject == Subject::category || subject == Subject::product;
    for (const QString &collectionName : {QStringLiteral("Invoice"), QStringLiteral("InvoiceReturn")}) {
        for (const Json &invoice : call.store.all(collectionName)) {
            const QString invoiceId = qtext(invoice.value("_id", Json()));
            const bool ofSubject = byLines
                                       ? invoiceIds.contains(invoiceId) || invoiceIds.contains(idAt(invoice, "invoice"))
                                       : lineIsSubjects(invoice, subject, id);
            if (inScope(invoice) && ofSubject)
                figures.invoices.append(invoice);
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
                {"totalBuyBackExtensions", qint64(0)},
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
        reply["lastSales"] = figures.sales.first();
        reply["highestValuedSales"] =
            *std::max_element(figures.sales.begin(), figures.sales.end(),
                              [&](const Json &a, const Json &b) { return value(a) < value(b); });
        reply["lowestValuedSales"] =
            *std::min_element(figures.sales.begin(), figures.sales.end(),
                              [&](const Json &a, const Json &b) { return value(a) < value(b); });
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

Json recent(const QList<Json> &lines)
{
    Json list = Json::array();
    for (qsizetype i = 0; i < lines.size() && i < 10; ++i)
        list.push_back(lines[i]);
    return list;
}

Reply salesByStaff(Call &call, Subject subject)
{
    const Figures figures = figuresOf(call, subject);
    return Reply::result(
        Json{{"recentSales", recent(figures.sales)},
             {"mostSoldStaffs", mostOf(call.store, figures.sales, "staff", QStringLiteral("Staff"), "staff")}});
}

Reply salesByProduct(Call &call, Subject subject)
{
    const Figures figures = figuresOf(call, subject);
    return Reply::result(
        Json{{"recentSales", recent(figures.sales)},
             {"mostSoldProducts", mostOf(call.store, figures.sales, "product", QStringLiteral("Product"), "product")}});
}

Reply purchases(Call &call, Subject subject)
{
    const Figures figures = figuresOf(call, subject);
    return Reply::result(Json{{"recentPurchases", recent(figures.purchases)},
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
}

} // namespace pos::sandbox
