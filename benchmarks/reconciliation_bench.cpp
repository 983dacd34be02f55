// A large stock-take: 10,500 lines arriving 500 a page (the first page and 20 load-more pages) into the lines grid
// of its working screen, each row with its picture, coloured counters and action buttons. Measured: one further
// page (the reply's bytes) read and appended with the grid showing the rows, and one screen of the full grid
// scrolled and painted offscreen.

#include "grid_bench_support.h"
#include "screen/reconciliation/reconciliation_item_datagrid.h"

#include <string>
#include <vector>

using namespace pos;
using namespace pos::bench;

namespace {

constexpr int kPageSize = 500;
constexpr int kPages = 21;

Json lineFixture()
{
    return readBenchFixture(
        QStringLiteral(POS_BENCH_DATA_DIR "/reconciliation_item.json"),
        [](const Json &json) { return json.is_object() && json.contains("_id"); }, "stock-take line");
}

// Takes a zero-based page but writes a one-based number into the reply. The row number n runs on
// across pages, which keeps ids and SKUs unique: page 2, i = 3 gives n = 1003, "line-1003" and
// "ab2003".
Json buildPage(int page)
{
    static const Json fixture = lineFixture();
    static const char *statuses[] = {"not found", "lost", "moved to found", "found", "invalid"};
    Json lines = Json::array();
    for (int i = 0; i < kPageSize; ++i) {
        const int n = page * kPageSize + i;
        Json line = fixture;
        line["_id"] = "line-" + std::to_string(n);
        line["sku"] = "ab" + std::to_string(1000 + n);
        line["name"] = "Handset " + std::to_string(n);
        line["image"] = "";
        // The status and the counters repeat with different periods, so neighbouring rows show
        // different content. Row 1003 is "found" with 4 in stock, 1 in reserve and 2 scanned.
        line["status"] = statuses[n % 5];
        line["quantityInStock"] = n % 9;
        line["quantityInReserve"] = n % 3;
        line["quantityScanned"] = n % 11;
        line["enableSerialNumber"] = n % 4 == 0;
        // Rows are one minute apart in milliseconds. The widening to qint64 keeps the product from
        // overflowing a 32-bit int, which would happen from n = 35,792 if the page constants were
        // raised.
        line["updatedOn"] = 1700000000000 + qint64(n) * 60000;
        lines.push_back(std::move(line));
    }
    return Json{{"reconciliationItems", lines}, {"page", page + 1}};
}

// All pages are serialised on the first call and kept as text, so later calls pay only for the
// parse. Valid pages are 0 to kPages - 1; at() throws for anything else.
Json pageOf(int page)
{
    static const std::vector<std::string> pages = [] {
        std::vector<std::string> texts;
        for (int i = 0; i < kPages; ++i)
            texts.push_back(buildPage(i).dump());
        return texts;
    }();
    return Json::parse(pages.at(page));
}

using MemoryLinesSource = MemoryPagesSource<ReconciliationItemDataGridDataGridSource>;

// Page 0 is parsed here and handed over as the initial rows; the callback supplies the later pages
// by index.
MemoryLinesSource *firstPageSource()
{
    ReconciliationModel reconciliation;
    reconciliation.id = QStringLiteral("rec-1");
    reconciliation.status = QStringLiteral("IN PROGRESS");
    StoreModel store;
    store.id = QStringLiteral("s1");
    store.barcodeSuffix = QStringLiteral("AB");
    return new MemoryLinesSource([](int page) { return pageOf(page); }, reconciliation, store, ScreenContext(),
                                 ReconciliationItemsModel::fromJson(pageOf(0)).reconciliationItems,
                                 std::function<void()>());
}

// Starts one load and runs the event loop until the source stops reporting it, so on return the
// page has been dealt with and the next request can be made.
void appendPage(MemoryLinesSource &source)
{
    source.requestMore();
    while (source.isLoadingMore())
        QApplication::processEvents();
}

// Every iteration appends a different page to the same grid, so the steps are not alike: the first
// adds to 500 rows, the last to 10,000. The individual times are therefore kept as well as being
// passed to the library.
void BM_StockTakePageAppendedToTheGrid(benchmark::State &state)
{
    SilentToasts toasts;
    setToastSink(&toasts);
    MemoryLinesSource *source = firstPageSource();
    PagedGridView view(source);
    ReconciliationItemDataGridScreen::styleTable(view.table());
    view.resize(1280, 720);
    view.show();
    QApplication::processEvents();
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        appendPage(*source);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["rows"] = source->rowCount();
    reportStepTimes(state, std::move(times), 20);
    setToastSink(nullptr);
}
// The count is fixed because page 0 is already loaded, leaving exactly 20 pages to append.
BENCHMARK(BM_StockTakePageAppendedToTheGrid)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kPages - 1);

// The reading alone: a page's bytes parsed and its lines read, as the append does before it touches the grid.
void BM_StockTakePageRead(benchmark::State &state)
{
    int page = 1;
    for (auto _ : state) {
        const auto lines = ReconciliationItemsModel::fromJson(pageOf(page)).reconciliationItems;
        benchmark::DoNotOptimize(lines.size());
        // Cycles through pages 1 to 20 and skips page 0: 19 leads to 20, and 20 % 20 + 1 leads
        // back to 1.
        page = page % (kPages - 1) + 1;
    }
}
BENCHMARK(BM_StockTakePageRead)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StockTakeScreenScrolled(benchmark::State &state)
{
    SilentToasts toasts;
    setToastSink(&toasts);
    MemoryLinesSource *source = firstPageSource();
    // Fills the grid before any timing starts, so every measured scroll works on the full set of
    // rows.
    while (source->nextPage() < kPages)
        appendPage(*source);
    PagedGridView view(source);
    ReconciliationItemDataGridScreen::styleTable(view.table());
    view.resize(1280, 720);
    view.show();
    QApplication::processEvents();
    QScrollBar *bar = view.table()->verticalScrollBar();
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        int next = bar->value() + bar->pageStep();
        // A step that would reach or pass the end returns to the top. Otherwise the bar would stay
        // at its maximum and the remaining iterations would repaint an unmoved view.
        if (next >= bar->maximum())
            next = 0;
        bar->setValue(next);
        // Paints the viewport immediately, so the drawing of the new rows falls before the clock
        // is read.
        view.table()->viewport()->repaint();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["rows"] = source->rowCount();
    reportStepTimes(state, std::move(times), 16);
    setToastSink(nullptr);
}
BENCHMARK(BM_StockTakeScreenScrolled)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

int main(int argc, char **argv)
{
    return runGridBenchmarks(argc, argv);
}
