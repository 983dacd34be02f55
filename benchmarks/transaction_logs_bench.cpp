// The Sales item log of a busy store: 10,000 sold lines, each with its invoice populated (customer, staff member,
// terminal) and two categories as the backend sends them. Measured: the grid rows made from the 10,000 lines; one
// further page of 50 lines appended at 10,000 rows, from the reply's bytes on, without and with the grid showing
// them (with, it includes the grid's next paint); the rows of a read page going into the showing grid; and one
// screen of the full grid scrolled and painted offscreen.

#include "grid_bench_support.h"
#include "model/invoice_line.h"
#include "screen/transaction_logs/transaction_logs.h"

#include <QApplication>
#include <QElapsedTimer>

#include "model/json.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace pos;
using namespace pos::bench;

namespace {

constexpr int kLines = 10000;
constexpr int kPageSize = 50;
constexpr int kAppends = 100;

Json fixture(const char *name)
{
    return readBenchFixture(
        QStringLiteral(POS_BENCH_DATA_DIR "/") + QLatin1String(name), [](const Json &json) { return json.is_object(); },
        name);
}

Json lineFixture()
{
    Json sale = fixture("sale.json");
    sale.erase("invoiceData");
    sale["price"] = 10;
    sale["quantitySold"] = 2;
    sale["totalCostPrice"] = 12;
    Json phones = fixture("category.json");
    phones["_id"] = "cat-1";
    phones["name"] = "Phones";
    Json used = phones;
    used["_id"] = "cat-2";
    used["name"] = "Used";
    sale["categoriesData"] = Json::array({phones, used});
    Json invoice = sale["originalInvoice"];
    invoice["customerData"] = fixture("customer.json");
    invoice["staffData"] = fixture("staff.json");
    invoice["terminalData"] = fixture("terminal.json");
    sale["originalInvoice"] = invoice;
    return sale;
}

Json lineJson(int n)
{
    static const Json line = lineFixture();
    Json copy = line;
    copy["_id"] = "line-" + std::to_string(n);
    copy["originalInvoice"]["createdOn"] = 1700000000000 + qint64(n) * 60000;
    return copy;
}

const QList<SaleModel> &tenThousandLines()
{
    static const QList<SaleModel> lines = [] {
        QList<SaleModel> read;
        read.reserve(kLines);
        for (int i = 0; i < kLines; ++i)
            read.append(SaleModel::fromJson(lineJson(i)));
        return read;
    }();
    return lines;
}

// A further page as its reply's bytes arrive, read as the request core reads a reply.
Json pageOf(int page)
{
    static const std::vector<std::string> pages = [] {
        std::vector<std::string> texts;
        for (int p = 0; p <= kAppends + 1; ++p) {
            Json lines = Json::array();
            for (int i = 0; i < kPageSize; ++i)
                lines.push_back(lineJson(kLines + p * kPageSize + i));
            texts.push_back(Json{{"sales", lines}, {"page", p + 2}}.dump());
        }
        return texts;
    }();
    return parseJson(pages.at(std::min<std::size_t>(std::size_t(std::max(page - 1, 0)), pages.size() - 1)));
}

TransactionLogFilters filters()
{
    TransactionLogFilters f;
    f.store.id = QStringLiteral("s1");
    f.store.currencySymbol = QStringLiteral("£");
    f.store.decimal = 2;
    return f;
}

using MemorySalesSource = MemoryPagesSource<SalesTransactionLogsDataGridSource>;

std::unique_ptr<MemorySalesSource> loadedSource()
{
    // The further pages' bytes are made before anything is timed.
    pageOf(1);
    return std::make_unique<MemorySalesSource>(&pageOf, filters(), tenThousandLines(), ScreenContext());
}

// One further page, and what the grid does with it before the user sees it (its layout and paint, which it posts).
void appendPage(PagedGridSource &source)
{
    source.requestMore();
    do {
        QApplication::processEvents();
    } while (source.isLoadingMore());
}

void BM_SalesRowsFor10000Lines(benchmark::State &state)
{
    const QList<SaleModel> &lines = tenThousandLines();
    const TransactionLogFilters f = filters();
    for (auto _ : state) {
        QList<GridRow> rows =
            TransactionLogsDataGridSource::buildPaginatedDataGridRows(TransactionLogKind::sales, f, lines);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_SalesRowsFor10000Lines)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_SalesPageAppendedAt10000Rows(benchmark::State &state)
{
    SilentToasts toasts;
    setToastSink(&toasts);
    std::unique_ptr<MemorySalesSource> source = loadedSource();
    for (auto _ : state) {
        appendPage(*source);
    }
    state.counters["rows"] = source->rowCount();
    setToastSink(nullptr);
}
BENCHMARK(BM_SalesPageAppendedAt10000Rows)->Unit(benchmark::kMillisecond)->Iterations(kAppends);

// The same with the grid showing the rows.
void BM_SalesPageAppendedToTheGrid(benchmark::State &state)
{
    SilentToasts toasts;
    setToastSink(&toasts);
    auto *source = loadedSource().release();
    PagedGridView view(source);
    view.resize(1280, 720);
    view.show();
    QApplication::processEvents();
    for (auto _ : state) {
        appendPage(*source);
    }
    state.counters["rows"] = source->rowCount();
    setToastSink(nullptr);
}
BENCHMARK(BM_SalesPageAppendedToTheGrid)->Unit(benchmark::kMillisecond)->Iterations(kAppends);

// The append alone, once the reply has been read: the rows go in and the showing grid takes them (its own handlers
// of the insertion run before this one's, which was connected after them).
void BM_SalesRowsInsertedIntoTheGrid(benchmark::State &state)
{
    SilentToasts toasts;
    setToastSink(&toasts);
    auto *source = loadedSource().release();
    PagedGridView view(source);
    view.resize(1280, 720);
    view.show();
    QApplication::processEvents();
    QElapsedTimer timer;
    double insertedSeconds = 0;
    QObject::connect(source, &QAbstractItemModel::rowsAboutToBeInserted, source, [&] { timer.start(); });
    QObject::connect(source, &QAbstractItemModel::rowsInserted, source,
                     [&] { insertedSeconds = double(timer.nsecsElapsed()) / 1e9; });
    for (auto _ : state) {
        appendPage(*source);
        state.SetIterationTime(insertedSeconds);
    }
    state.counters["rows"] = source->rowCount();
    setToastSink(nullptr);
}
BENCHMARK(BM_SalesRowsInsertedIntoTheGrid)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kAppends);

void BM_SalesScreenScrolled(benchmark::State &state)
{
    SilentToasts toasts;
    setToastSink(&toasts);
    scrollScreens(state, loadedSource().release());
    setToastSink(nullptr);
}
BENCHMARK(BM_SalesScreenScrolled)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

int main(int argc, char **argv)
{
    return runGridBenchmarks(argc, argv);
}
