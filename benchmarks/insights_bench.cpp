// The store insights and product trends pages with a busy store's figures (offscreen widgets). Measured: a store
// insights reply of 366 daily buckets, 1,000 recent sales and 200 staff rows read from its bytes and drawn; and the
// product trends grid of 5,000 products sorted by a quantity column and painted.

#include "grid_bench_support.h"
#include "screen/insights/insights_screen.h"
#include "screen/product_trends/product_trends_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include "model/json.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

using namespace pos;
using namespace pos::bench;

namespace {

// The processor time of this thread: less disturbed than the wall clock by the other work of a shared machine.
double threadCpuSeconds()
{
    // Time this thread spends asleep or waiting for a core is not counted, so a result well under
    // the wall time means the thread was held up, not busy.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The wall-clock median, the slowest and the mean processor time of the iterations, in milliseconds.
void reportIterations(benchmark::State &state, std::vector<double> wall, double cpuTotal)
{
    // With no samples, back() would have no element to read and the mean would divide by zero.
    if (wall.empty())
        return;
    std::sort(wall.begin(), wall.end());
    // An even count takes the upper of the two middle values: 20 samples give index 10, the
    // eleventh smallest.
    state.counters["median_ms"] = wall[wall.size() / 2] * 1000;
    state.counters["slowest_ms"] = wall.back() * 1000;
    // Unlike the two wall figures, this is a mean: only the sum of the processor times is passed
    // in.
    state.counters["cpu_ms"] = cpuTotal / double(wall.size()) * 1000;
}

Json fixture(const char *file)
{
    return readBenchFixture(
        QStringLiteral(POS_BENCH_DATA_DIR "/") + QLatin1String(file), [](const Json &json) { return json.is_object(); },
        file);
}

// Builds the reply on the first call and keeps its text, so both insights benchmarks read the same
// bytes.
const std::string &insightsReply()
{
    static const std::string text = [] {
        Json buckets = Json::array();
        const QDate first(2025, 1, 1);
        // 2025 has 365 days, so the last bucket (d = 365) is 1 January 2026: the first bucket's
        // day and month again, told apart only by the year.
        for (int d = 0; d < 366; ++d) {
            const QDate day = first.addDays(d);
            buckets.push_back({{"_id", {{"day", day.day()}, {"month", day.month()}, {"year", day.year()}}},
                               {"totalPrice", 100.125 + d},
                               {"count", d % 7}});
        }
        const Json line = fixture("posted_bundle.json")["sales"][0];
        const Json invoice = fixture("invoice.json");
        Json sales = Json::array();
        for (int i = 0; i < 1000; ++i) {
            Json sale = line;
            // Appended, not "x" + std::to_string(i): GCC 12 at -O2 takes that insert for an overlapping copy
            // (-Wrestrict).
            sale["_id"] = std::string("l").append(std::to_string(i));
            sale["name"] = "Handset " + std::to_string(i);
            sale["batchId"] = i;
            sale["price"] = 99.5 + i;
            // Each sale carries one full invoice, under invoiceData and with its own id, instead
            // of the fixture line's originalInvoice.
            sale.erase("originalInvoice");
            sale["invoiceData"] = invoice;
            sale["invoiceData"]["_id"] = std::string("i").append(std::to_string(i));
            sales.push_back(std::move(sale));
        }
        const Json member = fixture("staff.json");
        Json staff = Json::array();
        // The total agrees with its parts: row 5 has 5 sales, 1 return and 2 purchases, so i + 3 =
        // 8. totalPurchases is text while totalSales is a number, so the read meets both forms.
        for (int i = 0; i < 200; ++i)
            staff.push_back({{"_id", std::string("x").append(std::to_string(i))},
                             {"salesTransactions", i},
                             {"totalSales", i * 10.5},
                             {"salesReturnTransactions", 1},
                             {"purchaseTransactions", 2},
                             {"totalPurchases", "7"},
                             {"purchaseReturnTransactions", 0},
                             {"buyBackTransactions", 0},
                             {"saleBackTransactions", 0},
                             {"totalTransactions", i + 3},
                             {"staff", member}});
        Json category = fixture("category.json");
        category["_id"] = category["id"];
        Json categories = Json::array();
        // The ten rows have their own ids and category names, but the nested category keeps the
        // same id in all of them.
        for (int i = 0; i < 10; ++i) {
            category["name"] = "Category " + std::to_string(i);
            categories.push_back({{"_id", std::string("c").append(std::to_string(i))},
                                  {"quantitySold", i},
                                  {"netSales", i * 3},
                                  {"category", category}});
        }
        Json reply = {{"frequency", "daily"},
                      {"salesTotalPrice", 123456.5},
                      {"recentSales", sales},
                      {"recentSalesReturn", Json::array()},
                      {"mostStaffSalesInvoices", staff},
                      {"mostSoldProducts", Json::array()},
                      {"topSellingCategories", categories},
                      {"salesInvoiceDataForBarChart", buckets}};
        // Kept as text, not as a tree, so that parsing is part of what the benchmarks time.
        return reply.dump();
    }();
    return text;
}

StoreModel benchStore()
{
    StoreModel store;
    store.id = QStringLiteral("s1");
    store.currencySymbol = QStringLiteral("£");
    store.currencyCode = QStringLiteral("GBP");
    store.decimal = 2;
    store.barcodeSuffix = QStringLiteral("SKU");
    return store;
}

// Times each iteration by hand, from the reply's text to the painted page, and hands the wall time
// to the library.
void BM_InsightsReplyReadAndDrawn(benchmark::State &state)
{
    SilentToasts toasts;
    setToastSink(&toasts);
    // The screen's own first request goes nowhere that answers; the reply under test is drawn directly.
    qputenv("POS_API_BASE_URL", "http://127.0.0.1:1/");
    InsightsScreen screen(benchStore(), ScreenContext());
    screen.resize(1280, 720);
    screen.show();
    // Works off the events of the first showing, so that they do not fall into the first timed
    // iteration.
    QApplication::processEvents();
    std::vector<double> wall;
    double cpu = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuSeconds();
        const StoreDailyInsightModel insights = StoreDailyInsightModel::fromJson(parseJson(insightsReply()));
        screen.showFigures(insights);
        // repaint() paints before it returns; update() would only queue the painting, which would
        // then run after the clock is read.
        screen.repaint();
        cpu += threadCpuSeconds() - cpuStart;
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        wall.push_back(seconds);
        // UseManualTime takes the iteration's time from this call, so every pass through the loop
        // must make it.
        state.SetIterationTime(seconds);
        // The replaced page goes between iterations, as it would between replies.
        QApplication::processEvents();
    }
    reportIterations(state, std::move(wall), cpu);
    // The sink points at a local object, so it is cleared before that object goes out of scope.
    setToastSink(nullptr);
}
BENCHMARK(BM_InsightsReplyReadAndDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The reading alone, to tell it from the drawing.
void BM_InsightsReplyRead(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(StoreDailyInsightModel::fromJson(parseJson(insightsReply())));
}
BENCHMARK(BM_InsightsReplyRead)->Unit(benchmark::kMillisecond)->Iterations(10);

// Times sorting and painting together, on a grid filled once before the loop.
void BM_ProductTrendsSortOf5000(benchmark::State &state)
{
    SilentToasts toasts;
    setToastSink(&toasts);
    qputenv("POS_API_BASE_URL", "http://127.0.0.1:1/");
    QList<ProductTrendsModel> records;
    for (int i = 0; i < 5000; ++i) {
        ProductTrendsModel record;
        record.id = QString::number(i);
        // 7919 and 5000 share no factor, so the 5,000 quantities are all different and out of
        // order: rows 0, 1 and 2 get 0.5, 2919.5 and 838.5.
        record.totalQuantitySold = (i * 7919) % 5000 + 0.5;
        // Only 13 different values over 5,000 rows, so sorting by this quantity meets long runs of
        // ties.
        record.totalQuantityReturned = i % 13;
        // 31 shares no factor with 5000 either, so no name repeats, and the names follow neither
        // row nor quantity order.
        record.product.name = QStringLiteral("Product %1").arg((i * 31) % 5000);
        // Starting at 1000000 keeps every barcode at seven digits, so text order and number order
        // agree.
        record.product.barcode = QString::number(1000000 + i);
        records.append(record);
    }
    ProductTrendsHomeScreen screen(benchStore(), ScreenContext());
    screen.resize(1280, 720);
    screen.show();
    screen.showRecords(records);
    QApplication::processEvents();
    std::vector<double> wall;
    double cpu = 0;
    int column = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuSeconds();
        screen.sortByHeader(column);
        // A table view draws its cells on its viewport, so that is the widget to repaint, again at
        // once and inside the timed span.
        screen.grid()->viewport()->repaint();
        cpu += threadCpuSeconds() - cpuStart;
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        wall.push_back(seconds);
        state.SetIterationTime(seconds);
        // Moves through columns 0 to 3, so no sort repeats the column of the one before.
        column = (column + 1) % 4;
    }
    reportIterations(state, std::move(wall), cpu);
    setToastSink(nullptr);
}
// 40 iterations over four columns sort each column ten times, so the figures weigh them equally.
BENCHMARK(BM_ProductTrendsSortOf5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char **argv)
{
    return runGridBenchmarks(argc, argv);
}
