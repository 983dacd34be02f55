// The sandbox's list, report and insight replies at a big store's scale: the --large seed (10,000 products, 50,000
// invoices of the last month), then each reply asked for as the till asks (a staff member's token, loopback HTTP)
// and timed from the request to the last byte, in milliseconds. Every read (GET) route of the sandbox's table is
// timed: the run stops before timing when one is missing. The seed's own build is timed once, too.
//
// With --concurrent, each reply is asked for 10 times by 8 clients at once instead (each on a thread and a connection
// of its own, taking the next call while any is left) and the run prints a table of each route's median and worst
// over its 10 calls, the medians over 200 ms marked. --routes="<name>|<name>|..." times only the routes so named (as
// the table names them), to compare a few before and after a change.

#include "sandbox_routes.h"
#include "sandbox_seed.h"
#include "sandbox_server.h"
#include "sandbox_store.h"

#include "model/json.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using pos::Json;
namespace sandbox = pos::sandbox;

// What send() brings back. A status of 0 means no HTTP status arrived at all, as with a dropped
// connection, so a test for 200 covers transport failures too.
struct Answer
{
    int status = 0;
    QByteArray body;
};

// Both point at objects on the stack of runSandboxBenchmarks(), which sets them before the first
// send(). Nothing here owns or frees them, so every request has to be made before that function
// returns.
QNetworkAccessManager *network = nullptr;
sandbox::SandboxServer *server = nullptr;
// Empty until the manager has logged in and written once, before any client thread starts, so the
// threads of timeConcurrently() read it without a lock.
QByteArray staffToken;

// Makes one request and waits for its reply in a local event loop. The sandbox answers on this
// same thread, so the loop also drives the server's side of the exchange; a blocking wait here
// would leave the request unanswered.
Answer send(const QByteArray &method, const QString &path, const QByteArray &body = {})
{
    QNetworkRequest request(QUrl(server->apiUrl() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // The login call itself goes out before there is a token, so the two headers are left off
    // while it is empty.
    if (!staffToken.isEmpty()) {
        request.setRawHeader("Authorization", staffToken);
        request.setRawHeader("AuthorizationMode", "jwt");
    }
    // The network manager leaves the deletion of a reply to its caller, hence the unique_ptr. The
    // loop is declared later and so is destroyed first.
    std::unique_ptr<QNetworkReply> reply(network->sendCustomRequest(request, method, body));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply already finished has sent its signal before anyone listened; entering the loop then
    // would wait for a quit() that never comes.
    if (!reply->isFinished())
        loop.exec();
    // With no status attribute the variant is invalid and toInt() gives 0.
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

// One row of the table. The name points at a string literal, so rows copy freely; the path is
// relative to the server's API address and carries its query string.
struct Asked
{
    const char *name;
    QString path;
};

// The id of the first record of a small collection that passes `keep`.
QString firstId(const QString &collection, const std::function<bool(const Json &)> &keep)
{
    // The records are walked one by one until the first match, which suits a small collection
    // only. Ids are built before any timing starts, so the walk costs the results nothing.
    for (const Json &record : server->store().all(collection)) {
        if (keep(record))
            return QString::fromStdString(record.value("_id", std::string()));
    }
    // A stand-alone word rather than an empty string keeps the path's segment filled, so the route
    // is still matched and the reply itself tells that the record is absent.
    return QStringLiteral("none");
}

// Most callers keep the store's id under "store", while notifications keep it under "storeId". A
// record without the key reads as an empty string instead of throwing.
bool ofDemoStore(const Json &record, const char *key = "store")
{
    return record.value(key, std::string()) == sandbox::kStoreId.toStdString();
}

// Builds every path to be timed. It has to run after the login, as the token is written into the
// download and print links, and after the seed, as several ids are looked up in the store. The
// paths are fixed from then on, so each repetition asks for exactly the same thing.
QList<Asked> replies()
{
    // Read once, so all the month ranges below share the same two ends and their replies can be
    // compared with each other.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QDateTime midnight(QDate::currentDate(), QTime(0, 0));
    // From local midnight to one millisecond short of 24 hours later: a day is 86,400,000 ms, so
    // the last one counted is midnight + 86,399,999.
    const QString today =
        QStringLiteral("from=%1&to=%2").arg(midnight.toMSecsSinceEpoch()).arg(midnight.toMSecsSinceEpoch() + 86399999);
    // 31 days are 2,678,400,000 ms, more than a 32-bit int holds (2,147,483,647); the LL suffix
    // makes the multiplication 64-bit.
    const QString month = QStringLiteral("from=%1&to=%2").arg(now - 31LL * 86400000).arg(now);
    const QString s = QStringLiteral("s-demo");
    // The report downloads are browser links: the staff member's credential rides in the address.
    const QString credential =
        QStringLiteral("authorization=%1&authorizationMode=jwt").arg(QString::fromLatin1(staffToken));
    // Records of the seed the detail routes name.
    sandbox::SandboxStore &store = server->store();
    // The number is passed as qint64, the type the other numbers are read with here. The lookup
    // gives a list, and the first hit supplies the id for the detail and print routes.
    const QList<Json> invoice = store.withValue(QStringLiteral("Invoice"), "number", qint64(1500));
    const QString invoiceId =
        invoice.isEmpty() ? QStringLiteral("none") : QString::fromStdString(invoice.first().value("_id", ""));
    // The return routes ask by id and by number. The id is fixed, while the number is read from
    // the record, with 0 when the record is absent.
    const std::optional<Json> salesReturn = store.get(QStringLiteral("InvoiceReturn"), QStringLiteral("ret-large-1"));
    const qint64 returnNumber = salesReturn ? salesReturn->value("returnNumber", qint64(0)) : 0;
    const QString job = firstId(QStringLiteral("Job"), [](const Json &r) { return ofDemoStore(r); });
    const QString notification =
        firstId(QStringLiteral("StoreNotification"), [](const Json &r) { return ofDemoStore(r, "storeId"); });
    // The line's id, its take and its SKU are all read from this one record, because the scan
    // routes combine them: a take paired with the SKU of another take's line would ask about
    // something that does not exist.
    std::optional<Json> takeLine;
    for (const Json &line : store.all(QStringLiteral("ReconciliationItem"))) {
        if (ofDemoStore(line)) {
            takeLine = line;
            break;
        }
    }
    const QString lineId = takeLine ? QString::fromStdString(takeLine->value("_id", "")) : QStringLiteral("none");
    const QString takeId =
        takeLine ? QString::fromStdString(takeLine->value("reconciliation", "")) : QStringLiteral("none");
    const QString takeSku = takeLine ? QString::fromStdString(takeLine->value("sku", "")) : QStringLiteral("none");
    // The lost report is made of a take still open.
    const QString openTake = firstId(QStringLiteral("Reconciliation"), [](const Json &r) {
        // Both tests are needed: the take must belong to the demo store and still be in progress,
        // otherwise the lost report's path gets "none".
        return ofDemoStore(r) && r.value("status", std::string()) == "IN PROGRESS";
    });
    // Each name is printed in the results and matched by --routes, so it must be unique and free
    // of the '|' that separates names there. The "%20" in two paths also looks like a place marker
    // to arg(), and survives because one arg() call fills only the lowest-numbered marker, %1; a
    // second call on those strings would overwrite it. Several rows may ask the same route with
    // other parameters, as the two transaction log pages do.
    return {
        // Insights and dashboards.
        {"insights today hourly", QStringLiteral("insights/%1?%2&frequency=hourly&timezone=UTC").arg(s, today)},
        {"insights month daily", QStringLiteral("insights/%1?%2&frequency=daily&timezone=UTC").arg(s, month)},
        {"cash insights today", QStringLiteral("insights/%1/cash?%2&terminal=t-demo").arg(s, today)},
        {"job insight month", QStringLiteral("insights/job/%1?%2&staff=st-casey").arg(s, month)},
        {"jobs sales vs expense month",
         QStringLiteral("insights/job/sales_vs_expense/%1?%2&frequency=daily&timezone=UTC&staff=").arg(s, month)},
        {"invoice insights today vs yesterday", QStringLiteral("invoice/insights/%1?%2&compareFrom=%3&compareTo=%4")
                                                    .arg(s, today)
                                                    .arg(now - 2 * 86400000LL)
                                                    .arg(now - 86400000LL)},
        {"invoice insights month", QStringLiteral("invoice/insights/%1?%2&compareFrom=0&compareTo=1").arg(s, month)},
        {"store dashboard counts", QStringLiteral("stores/dashboard/%1").arg(s)},
        {"product trends month", QStringLiteral("products/insights/%1?%2").arg(s, month)},
        {"product quick insight for purchase",
         QStringLiteral("products/insights/quick/purchase/p-large-00001?condition=new&cartType=purchase")},
        {"staff day status", QStringLiteral("staffs/status/st-alex?%1").arg(today)},
        {"category net revenue month", QStringLiteral("categories/insights/net-revenue/c-accessories?%1").arg(month)},
        {"product quick insights month", QStringLiteral("products/insights/quick/p-large-00001?%1").arg(month)},
        {"staff quick insights month", QStringLiteral("staffs/insights/quick/st-alex?%1").arg(month)},
        {"staff net revenue month", QStringLiteral("staffs/insights/net-revenue/st-alex?%1").arg(month)},
        {"staff sales month", QStringLiteral("staffs/insights/sales/st-alex?%1").arg(month)},
        {"staff categories month", QStringLiteral("staffs/insights/categories/st-alex?%1").arg(month)},
        {"category products month", QStringLiteral("categories/insights/products/c-accessories?%1").arg(month)},
        {"category sales month", QStringLiteral("categories/insights/sales/c-accessories?%1").arg(month)},
        {"category quick insights month", QStringLiteral("categories/insights/quick/c-accessories?%1").arg(month)},
        {"trending categories", QStringLiteral("categories/trending?store=%1&%2").arg(s, month)},
        {"customer net revenue month",
         QStringLiteral("customers/insights/net-revenue/cu-sam?store=%1&%2").arg(s, month)},
        {"customer sales month", QStringLiteral("customers/insights/sales/cu-sam?store=%1&%2").arg(s, month)},
        {"customer categories month", QStringLiteral("customers/insights/categories/cu-sam?store=%1&%2").arg(s, month)},
        {"customer quick insights month", QStringLiteral("customers/quick-insights/cu-sam?store=%1&%2").arg(s, month)},
        {"supplier net purchase month",
         QStringLiteral("suppliers/insights/net-purchase/su-northgate?store=%1&%2").arg(s, month)},
        {"supplier purchases month",
         QStringLiteral("suppliers/insights/purchases/su-northgate?store=%1&%2").arg(s, month)},
        {"supplier quick insights month",
         QStringLiteral("suppliers/quick-insights/su-northgate?store=%1&%2").arg(s, month)},
        {"product net revenue month", QStringLiteral("products/insights/net-revenue/p-large-00001?%1").arg(month)},
        {"product sales month", QStringLiteral("products/insights/sales/p-large-00001?%1").arg(month)},
        {"product conditions sold month",
         QStringLiteral("products/insights/top-sold-product-condition/p-large-00001?%1").arg(month)},
        {"product days to sell", QStringLiteral("products/average-days-to-sell/p-large-00001?condition=new")},
        {"product sales history", QStringLiteral("products/sales-history/p-large-00001?condition=new")},
        // Reports and logs.
        {"transaction log month page 1", QStringLiteral("transactions/%1?page=0&type=all&%2").arg(s, month)},
        {"transaction log month page 50", QStringLiteral("transactions/%1?page=50&type=all&%2").arg(s, month)},
        {"invoice list month", QStringLiteral("invoice/%1?page=0&type=all&%2").arg(s, month)},
        {"invoice list search", QStringLiteral("invoice/%1?page=0&type=all&query=1500&%2").arg(s, month)},
        {"return list month", QStringLiteral("invoice/return/%1?page=0&type=all&%2").arg(s, month)},
        {"reserve list month", QStringLiteral("invoice/reserve/%1?page=0&type=all&%2").arg(s, month)},
        {"sales log month", QStringLiteral("sales/v2/%1?page=0&%2").arg(s, month)},
        {"sales return log month", QStringLiteral("sales/return/v2/%1?page=0&%2").arg(s, month)},
        {"purchase log month", QStringLiteral("purchase/v2/%1?page=0&buyBack=false&%2").arg(s, month)},
        {"invoice by number", QStringLiteral("invoice/detail/1500?store=%1").arg(s)},
        {"till history month", QStringLiteral("terminals/%1/history?page=0&terminal=t-demo&%2").arg(s, month)},
        {"till discrepancies", QStringLiteral("terminals/%1/discrepancy?page=0&terminal=t-demo&%2").arg(s, month)},
        {"purchase return log month", QStringLiteral("purchase/return/v2/%1?page=0&%2").arg(s, month)},
        {"buyback active report",
         QStringLiteral("purchase/v2/%1?page=0&buyBack=true&buyBackActive=true&%2").arg(s, month)},
        {"saleback report", QStringLiteral("sales/v2/%1?page=0&buyBack=true&%2").arg(s, month)},
        {"customer's active pledges", QStringLiteral("invoice/buyback/active/store/%1/customer/cu-robin").arg(s)},
        {"transactions report download",
         QStringLiteral("reports/transactions/%1?%2&timezone=UTC&%3").arg(s, month, credential)},
        {"detailed report download",
         QStringLiteral("reports/detailed/%1?timezone=UTC&%3&%2").arg(s, month, credential)},
        {"inventory report download", QStringLiteral("reports/inventory/%1?timezone=UTC&%2").arg(s, credential)},
        {"lost stock report download",
         QStringLiteral("reports/inventory/lost/stock/%1?&query=&searchField=name&timezone=UTC&%2").arg(s, credential)},
        // Lists.
        {"product list", QStringLiteral("products?store=%1&page=0").arg(s)},
        {"product search", QStringLiteral("products?store=%1&page=0&query=Aurora%20Case").arg(s)},
        {"product autocomplete", QStringLiteral("products/autocomplete?store=%1&query=Nimbus").arg(s)},
        {"product scan", QStringLiteral("products/scan/%1/SKU1001").arg(s)},
        {"batch list", QStringLiteral("product/batch/%1?page=0").arg(s)},
        {"customer list", QStringLiteral("customers?store=%1&page=0").arg(s)},
        {"supplier list", QStringLiteral("suppliers?store=%1&page=0").arg(s)},
        {"category list", QStringLiteral("categories?store=%1&page=0").arg(s)},
        {"staff list", QStringLiteral("staffs?store=%1").arg(s)},
        {"terminal list", QStringLiteral("terminals?store=%1").arg(s)},
        {"job list", QStringLiteral("jobs/%1?page=0").arg(s)},
        {"transfer list", QStringLiteral("stock/transfer/%1?page=0").arg(s)},
        {"stock-take list", QStringLiteral("reconciliation/%1?page=0").arg(s)},
        {"lost stock", QStringLiteral("product/batch/lost/stock/%1?page=0").arg(s)},
        {"customer ledger", QStringLiteral("customers/ledger/cu-jamie?page=0&store=%1").arg(s)},
        {"supplier ledger", QStringLiteral("suppliers/ledger/su-parts?page=0&store=%1").arg(s)},
        {"batch history", QStringLiteral("product/batch/history/pb-1001?page=0")},
        {"batches in stock of a product", QStringLiteral("product/batch/in-stock/p-large-00001?store=%1").arg(s)},
        {"stock-take lines", QStringLiteral("reconciliation/items/rc-2?page=0")},
        {"stock-take tasks", QStringLiteral("reconciliation/task/%1?page=0&type=all").arg(s)},
        {"transfer items sent", QStringLiteral("stock/transfer/items/%1?page=0&type=send").arg(s)},
        {"jobs of the technicians month", QStringLiteral("jobs/staff/%1?%2&status=all").arg(s, month)},
        {"stores of the business", QStringLiteral("business/stores/%1").arg(sandbox::kBusinessId)},
        {"staff member", QStringLiteral("staffs/detail/st-alex")},
        {"store notification", QStringLiteral("store-notifications/detail/%1").arg(notification)},
        {"offers available", QStringLiteral("products/offer/available/%1").arg(s)},
        {"paused carts", QStringLiteral("cart/%1?page=0&type=Sales&searchField=&query=").arg(s)},
        {"address suggestions", QStringLiteral("customers/address_lookup/autocomplete/High%20Street?store=%1").arg(s)},
        {"address by id", QStringLiteral("customers/address_lookup/by_id/addr-1?store=%1").arg(s)},
        {"customer", QStringLiteral("customers/detail/cu-sam")},
        {"customer autocomplete", QStringLiteral("customers/autocomplete?query=Sam&store=%1").arg(s)},
        {"supplier autocomplete", QStringLiteral("suppliers/autocomplete?query=North&store=%1").arg(s)},
        {"supplier", QStringLiteral("suppliers/detail/su-northgate")},
        {"supplier categories month",
         QStringLiteral("suppliers/insights/categories/su-northgate?store=%1&%2").arg(s, month)},
        {"invoice by id", QStringLiteral("invoice/detail/byId/%1").arg(invoiceId)},
        {"return by number", QStringLiteral("invoice/return/detail/%1?store=%2").arg(returnNumber).arg(s)},
        {"return by id", QStringLiteral("invoice/return/detail/byId/ret-large-1")},
        {"invoice print", QStringLiteral("invoice/print/byId/%1?%2").arg(invoiceId, credential)},
        {"return print", QStringLiteral("invoice/print/return/byId/ret-large-1?%1").arg(credential)},
        {"buyback extension print",
         QStringLiteral("invoice/print/buyback-extension/byId/%1?%2").arg(invoiceId, credential)},
        {"job quote print", QStringLiteral("invoice/print/job/byId/%1?%2").arg(job, credential)},
        {"job cart", QStringLiteral("jobs/cart/%1").arg(job)},
        {"category", QStringLiteral("categories/c-accessories")},
        {"category autocomplete", QStringLiteral("categories/autocomplete?query=Acc&store=%1").arg(s)},
        {"batches of a product", QStringLiteral("product/batch/%1/filter/product/p-large-00001?page=0").arg(s)},
        {"batches in reserve of a product", QStringLiteral("product/batch/in-reserve/p-large-00001")},
        {"batches with stock of a product", QStringLiteral("product/batch/remaining-stock/p-large-00001")},
        {"batches of a condition", QStringLiteral("product/batch/product-batch-by-condition/new/p-large-00001")},
        {"availability by condition", QStringLiteral("product/batch/product-availability-by-conditions/p-large-00001")},
        {"batch by number", QStringLiteral("product/batch/by_batchId/1001?store=%1").arg(s)},
        {"batch sales history", QStringLiteral("product/batch/sales-history/pb-1001")},
        {"batch days to sell", QStringLiteral("product/batch/average-days-to-sell/pb-1001")},
        {"sales of a product not in reserve",
         QStringLiteral("sales/in_reserve/by_product/%1?page=0&product=p-large-00001&reserved=false").arg(s)},
        {"stock-take scan history", QStringLiteral("reconciliation/scan/history/%1?page=0").arg(lineId)},
        {"stock-take code counts", QStringLiteral("reconciliation/items/status/%1/%2").arg(takeId, takeSku)},
        {"stock-take unit scanned", QStringLiteral("reconciliation/items/info/%1/%2").arg(takeId, takeSku)},
        {"stock-take lost report", QStringLiteral("reconciliation/report/generate/lost/%1").arg(openTake)},
        {"stock-take report download",
         QStringLiteral("reconciliation/report/download/%1?&timezone=UTC&%2").arg(takeId, credential)},
        {"transfer autocomplete", QStringLiteral("stock/transfer/autocomplete/%1?query=Cable").arg(s)},
        {"terminal", QStringLiteral("terminals/detail/t-demo")},
    };
}

// The administrator's own account calls: no store records behind them, and the benchmark has no sign-in emulator.
const QStringList kNotTimed = {QStringLiteral("users/custom-auth-token"), QStringLiteral("users/search")};

// The read routes of the table that no asked path reaches.
QStringList untimedRoutes(const QList<Asked> &asked)
{
    // Routes are told apart by address, which counts on find() and routes() handing out the same
    // stored entries. Rows that reach the same route merge into one member of the set.
    QSet<const sandbox::RouteTable::Route *> reached;
    for (const Asked &one : asked) {
        QStringList args;
        // Only the part before the first '?' is matched. "staffs/status/st-alex?from=1" becomes
        // the three segments staffs, status and st-alex.
        const QStringList segments = one.path.section(QLatin1Char('?'), 0, 0).split(QLatin1Char('/'));
        // The server's own lookup decides which route a path reaches, so a path caught by another
        // pattern than the one meant for it leaves the intended route in the missing list. The
        // captured arguments are not needed here.
        if (const sandbox::RouteTable::Route *route = server->routes().find(QStringLiteral("GET"), segments, args))
            reached.insert(route);
    }
    QStringList missing;
    for (const sandbox::RouteTable::Route &route : server->routes().routes()) {
        const QString pattern = route.pattern.join(QLatin1Char('/'));
        // The exemptions are compared with the pattern's segments joined by '/', so an entry of
        // kNotTimed has to be spelled exactly as the table's pattern. Routes of other methods are
        // passed over.
        if (route.method == QLatin1String("GET") && !reached.contains(&route) && !kNotTimed.contains(pattern))
            missing.append(pattern);
    }
    return missing;
}

// Body of one registered benchmark. It is registered with a single iteration, so each repetition
// is one request, and the time reported is the one measured here by hand.
void timeReply(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const Answer answer = send("GET", path);
        // The library expects seconds: 25,000,000 ns become 0.025, shown as 25 ms. The timer is
        // read after send() has returned, so the whole body has been received and copied by then.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // A refused call must not pass for a quick one. The error drops the measurement and the
        // loop has to be left by hand, as SkipWithError() does not end it; the body is cut to 200
        // bytes to keep the message readable.
        if (answer.status != 200) {
            state.SkipWithError(
                ("answered " + std::to_string(answer.status) + ": " + answer.body.left(200).toStdString()).c_str());
            break;
        }
        // Set again on every pass, so the counter holds the size of the last reply, in units of
        // 1,024 bytes.
        state.counters["reply KB"] = double(answer.body.size()) / 1024;
    }
}

// The path asked for `calls` times by `clients` clients at once: every call's time in milliseconds, or the first
// refusal's text.
struct Timed
{
    // One entry for each call, in the order the calls ended, refused ones included; the caller
    // sorts them.
    std::vector<double> ms;
    // Empty when every call answered 200. Otherwise the times are not to be used.
    QString failure;
};

// Must be called on the thread the server lives on: the clients wait on their own threads while
// this one keeps handling events to answer them. All calls are done and all threads joined on
// return.
Timed timeConcurrently(const QString &path, int clients, int calls)
{
    Timed timed;
    std::mutex lock;
    // Counts the clients still at work. Joining them straight away would block the very thread
    // that answers them, and neither side would ever finish.
    std::atomic<int> running{clients};
    // Shared tickets for the calls. fetch_sub() gives the value before the subtraction, so with 10
    // calls the tickets 10 down to 1 are served and 0 or less sends a client home. Eight clients
    // end it at -8, having made exactly 10 calls whatever their pace.
    std::atomic<int> left{calls};
    // Put together here, so the client threads only copy a finished URL and never call into the
    // server object.
    const QUrl url(server->apiUrl() + path);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        // Everything is captured by reference. That holds because the threads are joined before
        // these locals go out of scope.
        threads.emplace_back([&] {
            {
                // A network manager belongs to the thread that creates it, so each client makes
                // its own. The enclosing braces destroy it before the client reports itself done,
                // while the server's thread is still handling events.
                QNetworkAccessManager own;
                while (left.fetch_sub(1) > 0) {
                    QNetworkRequest request(url);
                    request.setRawHeader("Authorization", staffToken);
                    request.setRawHeader("AuthorizationMode", "jwt");
                    // Started before the request is issued. Each client is new for every route, so
                    // its first call also includes opening the connection.
                    QElapsedTimer timer;
                    timer.start();
                    std::unique_ptr<QNetworkReply> reply(own.get(request));
                    QEventLoop loop;
                    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
                    // Same guard as in send(): without it a reply finished early would leave this
                    // client waiting for good.
                    if (!reply->isFinished())
                        loop.exec();
                    // Taken before the lock below, so waiting for another client to store its
                    // result is not counted as reply time.
                    const double ms = double(timer.nsecsElapsed()) / 1e6;
                    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                    // Guards both members of the shared result and is held to the end of the pass.
                    const std::lock_guard<std::mutex> guard(lock);
                    // Only the first refusal is kept. The remaining calls still run, so the load
                    // on the server stays the same until the tickets run out.
                    if (status != 200 && timed.failure.isEmpty())
                        timed.failure = QStringLiteral("answered %1: %2")
                                            .arg(status)
                                            .arg(QString::fromUtf8(reply->readAll().left(200)));
                    timed.ms.push_back(ms);
                }
            }
            // The client's last step. Once the count reaches 0, no thread needs the server any
            // more and the loop below may stop handling events.
            running.fetch_sub(1);
        });
    }
    // The server answers on this thread meanwhile.
    while (running.load() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // By now each thread has nothing left but to return, so the joins are brief. They cannot be
    // left out: destroying a std::thread that was not joined terminates the program.
    for (std::thread &thread : threads)
        thread.join();
    return timed;
}

// Takes the routes one after another, so each is measured under the load of its own calls only,
// and prints a Markdown table. The result is 0 even with slow or refused routes; the closing line
// gives their number.
int concurrentTable(const QList<Asked> &all)
{
    constexpr int kClients = 8;
    // Kept even, as the median below is the mean of the two middle times.
    constexpr int kCalls = 10;
    std::printf("| Route | median ms | worst ms |\n|---|---:|---:|\n");
    int slow = 0;
    for (const Asked &asked : all) {
        Timed timed = timeConcurrently(asked.path, kClients, kCalls);
        // A refused route shows its reason in place of the median, leaves the worst time blank and
        // counts among the slow ones.
        if (!timed.failure.isEmpty()) {
            std::printf("| %s | %s | |\n", asked.name, timed.failure.toUtf8().constData());
            ++slow;
            continue;
        }
        std::sort(timed.ms.begin(), timed.ms.end());
        // Of 10 sorted times these are the ones at index 4 and 5: 180 and 230 ms give 205, which
        // gets the mark. The formula needs an even count of at least 2.
        const double median = (timed.ms[timed.ms.size() / 2 - 1] + timed.ms[timed.ms.size() / 2]) / 2;
        const double worst = timed.ms.back();
        // Strictly over the limit: a median of exactly 200 ms is neither counted nor marked.
        slow += median > 200 ? 1 : 0;
        std::printf("| %s | %.1f%s | %.1f |\n", asked.name, median, median > 200 ? " (over 200)" : "", worst);
        // Shows each row as soon as it is ready, also when the output goes to a pipe or file,
        // where it would otherwise sit in the buffer.
        std::fflush(stdout);
    }
    std::printf("\n%lld routes, %d calls each by %d clients at once; %d with a median over 200 ms or refused\n",
                qint64(all.size()), kCalls, kClients, slow);
    return 0;
}

// The order of the steps matters: own options out of the arguments, server up, till set up,
// manager logged in, paths built, coverage checked, and only then the names narrowed and the
// timing begun. Returns the process's exit code, 1 for each setup step that fails.
int runSandboxBenchmarks(int argc, char **argv)
{
    // Has to exist before the network classes and event loops used below.
    QCoreApplication app(argc, argv);
    bool concurrent = false;
    QStringList only;
    // The index moves on only past arguments that are left in place. After a removal the next
    // argument has slid into the same slot and is examined in the following pass.
    for (int i = 1; i < argc;) {
        // 9 is the length of "--routes=", so the names begin at argv[i] + 9 below.
        const bool routes = std::strncmp(argv[i], "--routes=", 9) == 0;
        if (std::strcmp(argv[i], "--concurrent") != 0 && !routes) {
            ++i;
            continue;
        }
        // Empty names are dropped, so "--routes=" alone leaves the list empty and all routes are
        // timed. A second --routes replaces the first.
        if (routes)
            only = QString::fromUtf8(argv[i] + 9).split(QLatin1Char('|'), Qt::SkipEmptyParts);
        else
            concurrent = true;
        // Closes the gap: with {bench, --concurrent, x} the x moves from slot 2 to slot 1 and argc
        // drops from 3 to 2.
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
    }
    // Called after this program's own options are gone, so the library sees only what is left.
    benchmark::Initialize(&argc, argv);
    // Deletes its folder when destroyed. It is declared before the server, so the server is
    // destroyed first and the database file is not removed from under it.
    QTemporaryDir dir;
    sandbox::SandboxOptions options;
    options.databaseFile = dir.filePath(QStringLiteral("sandbox.sqlite"));
    options.printerOutputDir = dir.filePath(QStringLiteral("printed"));
    // The paths in replies() name records such as p-large-00001 and ret-large-1, so they depend on
    // this seed.
    options.large = true;
    QNetworkAccessManager manager;
    network = &manager;
    sandbox::SandboxServer sandboxServer(options);
    server = &sandboxServer;
    QElapsedTimer seeding;
    seeding.start();
    // start() is a coroutine; waitFor() runs the event loop until it is done and throws its
    // exception here.
    try {
        QCoro::waitFor(sandboxServer.start());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "The sandbox did not start: %s\n", error.what());
        return 1;
    }
    std::printf("The large seed was built and the sandbox started in %lld ms\n", qint64(seeding.elapsed()));

    // The demo till set up as its administrator would, and a manager logged in with the PIN.
    Json terminal = *sandboxServer.store().get(QStringLiteral("Terminal"), sandbox::kTerminalId);
    // put() is given a whole record, so the change is made to a copy of the stored one and the
    // other fields are kept.
    terminal["setup"] = true;
    sandboxServer.store().put(QStringLiteral("Terminal"), sandbox::kTerminalId, terminal);
    const sandbox::DemoStaff &managerStaff = sandbox::demoStaff().first();
    // Goes out without credentials, as staffToken is still empty.
    const Answer login = send(
        "PUT", QStringLiteral("login/terminal/") + sandbox::kTerminalId,
        QByteArray::fromStdString(
            Json{{"inUseBy", managerStaff.id.toStdString()}, {"password", managerStaff.pin.toStdString()}}.dump()));
    if (login.status != 200) {
        std::fprintf(stderr, "The manager could not log in: %s\n", login.body.constData());
        return 1;
    }
    // From here on send() adds the credentials. A body that is not JSON, or has no token string,
    // throws and ends the run in main().
    staffToken = QByteArray::fromStdString(Json::parse(login.body.toStdString())["result"]["token"].get<std::string>());

    QList<Asked> all = replies();
    // Checked on the full table, before --routes narrows it; done afterwards, a run of a few named
    // routes would always report the others as missing.
    if (const QStringList missing = untimedRoutes(all); !missing.isEmpty()) {
        std::fprintf(stderr, "Read routes not timed: %s\n", missing.join(QStringLiteral(", ")).toUtf8().constData());
        return 1;
    }
    if (!only.isEmpty()) {
        all.removeIf([&](const Asked &asked) { return !only.contains(QString::fromUtf8(asked.name)); });
        // Names must match exactly. With three names of which one is misspelt, two rows remain and
        // the run stops rather than quietly timing less than asked; naming a route twice stops it
        // as well.
        if (all.size() != only.size()) {
            std::fprintf(stderr, "Only %lld of the %lld routes named are in the table\n", qint64(all.size()),
                         qint64(only.size()));
            return 1;
        }
    }
    // This mode does its own timing and printing, so the library's options have no effect on it.
    if (concurrent)
        return concurrentTable(all);
    for (const Asked &asked : all) {
        // The path is copied into the function because that runs later, in
        // RunSpecifiedBenchmarks(). Five repetitions of one request each are summed up, with the
        // fastest added to the library's own statistics; the single runs are not listed.
        benchmark::RegisterBenchmark(asked.name,
                                     [path = asked.path](benchmark::State &state) { timeReply(state, path); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(5)
            ->ComputeStatistics("min",
                                [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); })
            ->ReportAggregatesOnly(true);
    }
    // The benchmarks run inside this call, while the server and network manager that send()
    // reaches through the globals are still alive.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // A reply the table can't read (a route that answers other than the seed promises) ends the run with its reason.
    try {
        return runSandboxBenchmarks(argc, argv);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "The benchmark stopped: %s\n", error.what());
        return 1;
    }
}
