// The till history of a busy store: 10,000 records arriving 50 a page (200 pages) into the administration home's
// grid, each with its terminal and staff member as the backend sends them, every tenth with a note of two lines.
// Measured: one further page (the reply's bytes) read and appended to the source's rows, the same with the grid
// showing them, and one screen of the full grid scrolled and painted offscreen.

#include "grid_bench_support.h"
#include "model/terminal_history.h"
#include "screen/terminal/till_report_sources.h"
#include "util/toast.h"
#include "widget/grid/paged_grid_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QScrollBar>

#include "model/json.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace pos;
using namespace pos::bench;

namespace {

constexpr int kPageSize = 50;
constexpr int kPages = 200;

Json fixture(const char *name)
{
    QFile file(QStringLiteral(POS_BENCH_DATA_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "The record fixture %s cannot be read: %s\n", qPrintable(file.fileName()),
                     qPrintable(file.errorString()));
        std::abort();
    }
    return Json::parse(file.readAll().toStdString());
}

Json recordFixture()
{
    Json record = fixture("terminal_history.json");
    record["terminalData"] = fixture("terminal.json");
    record["staffData"] = fixture("staff.json");
    return record;
}

Json buildPage(int page)
{
    static const Json fixture = recordFixture();
    static const char *const types[] = {"open", "close", "setup", "safe-to-till", "till-to-safe", "unlink"};
    Json records = Json::array();
    for (int i = 0; i < kPageSize; ++i) {
        const int n = page * kPageSize + i;
        Json record = fixture;
        record["_id"] = "hist-" + std::to_string(n);
        record["type"] = types[n % 6];
        record["createdOn"] = 1700000000000 + qint64(n) * 60000;
        record["cashInTill"] = 100 + n % 37;
        if (n % 10 == 0)
            record["notes"] = "Counted at close\nTwo coins short";
        records.push_back(std::move(record));
    }
    return Json{{"terminalHistories", records}, {"page", page + 1}};
}

// A page as its reply's bytes arrive; read as the request core reads a reply.
Json pageOf(int page)
{
    static const std::vector<std::string> pages = [] {
        std::vector<std::string> texts;
        for (int i = 0; i < kPages; ++i)
            texts.push_back(buildPage(i).dump());
        return texts;
    }();
    return parseJson(pages.at(page));
}

// The history's real source, its pages served from memory in place of the backend.
class MemoryHistorySource : public TerminalHistoryDetailedDataGridSource
{
public:
    MemoryHistorySource(TillReportQuery query, QList<TerminalHistory> first)
        : TerminalHistoryDetailedDataGridSource(std::move(query), false, std::move(first), nullptr)
    {
    }

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override
    {
        ApiResponse reply;
        reply.status = ApiResponseStatus::success;
        reply.message = QStringLiteral("Success");
        reply.data = pageOf(page);
        co_return reply;
    }
};

TillReportQuery query()
{
    TillReportQuery q;
    q.store.id = QStringLiteral("s1");
    q.store.currencySymbol = QStringLiteral("£");
    q.store.decimal = 2;
    return q;
}

std::unique_ptr<MemoryHistorySource> firstPageSource()
{
    return std::make_unique<MemoryHistorySource>(query(), readTillReportPage(pageOf(0)).terminalHistories);
}

// One further page, and what the grid does with it before the user sees it (its layout and paint, which it posts).
void appendPage(MemoryHistorySource &source)
{
    source.requestMore();
    do {
        QApplication::processEvents();
    } while (source.isLoadingMore());
}

void BM_HistoryPageAppended(benchmark::State &state)
{
    SilentToasts toasts;
    setToastSink(&toasts);
    std::unique_ptr<MemoryHistorySource> source = firstPageSource();
    for (auto _ : state) {
        if (source->nextPage() >= kPages) {
            state.PauseTiming();
            source = firstPageSource();
            state.ResumeTiming();
        }
        appendPage(*source);
    }
    setToastSink(nullptr);
}
BENCHMARK(BM_HistoryPageAppended)->Unit(benchmark::kMillisecond)->Iterations(kPages - 1);

// The same with the administration home's grid showing the rows (its widths follow the rows in view).
void BM_HistoryPageAppendedToTheGrid(benchmark::State &state)
{
    SilentToasts toasts;
    setToastSink(&toasts);
    auto *source = firstPageSource().release();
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
BENCHMARK(BM_HistoryPageAppendedToTheGrid)->Unit(benchmark::kMillisecond)->Iterations(kPages - 1);

void BM_HistoryScreenScrolled(benchmark::State &state)
{
    SilentToasts toasts;
    setToastSink(&toasts);
    std::unique_ptr<MemoryHistorySource> loaded = firstPageSource();
    while (loaded->nextPage() < kPages)
        appendPage(*loaded);
    scrollScreens(state, loaded.release());
    setToastSink(nullptr);
}
BENCHMARK(BM_HistoryScreenScrolled)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

int main(int argc, char **argv)
{
    return runGridBenchmarks(argc, argv);
}
