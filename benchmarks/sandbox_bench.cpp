// The sandbox's list, report and insight replies at a big store's scale: the --large seed (10,000 products, 50,000
// invoices of the last month), then each reply asked for as the till asks (a staff member's token, loopback HTTP)
// and timed from the request to the last byte, in milliseconds. The seed's own build is timed once, too.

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
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using pos::Json;
namespace sandbox = pos::sandbox;

struct Answer
{
    int status = 0;
    QByteArray body;
};

QNetworkAccessManager *network = nullptr;
sandbox::SandboxServer *server = nullptr;
QByteArray staffToken;

Answer send(const QByteArray &method, const QString &path, const QByteArray &body = {})
{
    QNetworkRequest request(QUrl(server->apiUrl() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!staffToken.isEmpty()) {
        request.setRawHeader("Authorization", staffToken);
        request.setRawHeader("AuthorizationMode", "jwt");
    }
    std::unique_ptr<QNetworkReply> reply(network->sendCustomRequest(request, method, body));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

struct Asked
{
    const char *name;
    QString path;
};

QList<Asked> replies()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QDateTime midnight(QDate::currentDate(), QTime(0, 0));
    const QString today =
        QStringLiteral("from=%1&to=%2").arg(midnight.toMSecsSinceEpoch()).arg(midnight.toMSecsSinceEpoch() + 86399999);
    const QString month = QStringLiteral("from=%1&to=%2").arg(now - 31LL * 86400000).arg(now);
    const QString s = QStringLiteral("s-demo");
    // The report downloads are browser links: the staff member's credential rides in the address.
    const QString credential =
        QStringLiteral("authorization=%1&authorizationMode=jwt").arg(QString::fromLatin1(staffToken));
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
        {"jobs of a technician", QStringLiteral("jobs/staff/st-casey?store=%1&page=0").arg(s)},
    };
}

void timeReply(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const Answer answer = send("GET", path);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (answer.status != 200) {
            state.SkipWithError(
                ("answered " + std::to_string(answer.status) + ": " + answer.body.left(200).toStdString()).c_str());
            break;
        }
        state.counters["reply KB"] = double(answer.body.size()) / 1024;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    sandbox::SandboxOptions options;
    options.databaseFile = dir.filePath(QStringLiteral("sandbox.sqlite"));
    options.printerOutputDir = dir.filePath(QStringLiteral("printed"));
    options.large = true;
    QNetworkAccessManager manager;
    network = &manager;
    sandbox::SandboxServer sandboxServer(options);
    server = &sandboxServer;
    QElapsedTimer seeding;
    seeding.start();
    try {
        QCoro::waitFor(sandboxServer.start());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "The sandbox did not start: %s\n", error.what());
        return 1;
    }
    std::printf("The large seed was built and the sandbox started in %lld ms\n", qint64(seeding.elapsed()));

    // The demo till set up as its administrator would, and a manager logged in with the PIN.
    Json terminal = *sandboxServer.store().get(QStringLiteral("Terminal"), sandbox::kTerminalId);
    terminal["setup"] = true;
    sandboxServer.store().put(QStringLiteral("Terminal"), sandbox::kTerminalId, terminal);
    const sandbox::DemoStaff &managerStaff = sandbox::demoStaff().first();
    const Answer login = send(
        "PUT", QStringLiteral("login/terminal/") + sandbox::kTerminalId,
        QByteArray::fromStdString(
            Json{{"inUseBy", managerStaff.id.toStdString()}, {"password", managerStaff.pin.toStdString()}}.dump()));
    if (login.status != 200) {
        std::fprintf(stderr, "The manager could not log in: %s\n", login.body.constData());
        return 1;
    }
    staffToken = QByteArray::fromStdString(Json::parse(login.body.toStdString())["result"]["token"].get<std::string>());

    for (const Asked &asked : replies()) {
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
