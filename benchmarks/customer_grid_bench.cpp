// A store with many customers: 10,000 arriving 100 a page into the customer list's grid in the administration
// home (each row with its wallet button, dashboard button and action buttons in view), under the application's
// theme and with the list's own rows (70 high, parted by lines). Measured: one load-more of 100 rows, from the
// reply's bytes read to the rows appended and drawn; 100 of them in a run.

#include "grid_bench_support.h"
#include "screen/customer/customer_screen.h"
#include "util/toast.h"
#include "widget/app_theme.h"
#include "widget/grid/paged_grid_view.h"
#include "widget/party_list/party_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include "model/json.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace pos;
using namespace pos::bench;

namespace {

constexpr int kPageSize = 100;
constexpr int kPages = 101;

Json customerFixture()
{
    QFile file(QStringLiteral(POS_BENCH_DATA_DIR "/customer.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "The record fixture %s cannot be read: %s\n", qPrintable(file.fileName()),
                     qPrintable(file.errorString()));
        std::abort();
    }
    const Json customer = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (!customer.is_object()) {
        std::fprintf(stderr, "The record fixture %s holds no customer\n", qPrintable(file.fileName()));
        std::abort();
    }
    return customer;
}

std::string pageText(int page)
{
    static const Json fixture = customerFixture();
    Json customers = Json::array();
    for (int i = 0; i < kPageSize; ++i) {
        const int n = page * kPageSize + i;
        Json customer = fixture;
        customer["_id"] = "cust-" + std::to_string(n);
        customer["name"] = "customer " + std::to_string(n);
        customer["image"] = nullptr;
        customer["storeWallet"] = Json{{"s1", n % 50}};
        customer["rewardPoints"] = n % 97 + 0.5;
        customer["createdOn"] = 1700000000000 + qint64(n) * 60000;
        customers.push_back(std::move(customer));
    }
    return Json{{"customers", customers}, {"page", page + 1}, {"itemsPerPage", kPageSize}}.dump();
}

// The pages as their replies' bytes arrive.
const std::vector<std::string> &pages()
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> all;
        for (int i = 0; i < kPages; ++i)
            all.push_back(pageText(i));
        return all;
    }();
    return texts;
}

// The grid's real source, its further pages served from memory in place of the backend.
class MemoryCustomersSource : public CustomersDataGridSource
{
public:
    MemoryCustomersSource(PartyListQuery query, QList<CustomerModel> first)
        : CustomersDataGridSource(std::move(first), std::move(query), QStringLiteral("/admin"), nullptr,
                                  ScreenContext(), {})
    {
    }

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override
    {
        ApiResponse reply;
        reply.status = ApiResponseStatus::success;
        reply.message = QStringLiteral("Success");
        // Read as the request core reads a reply.
        reply.data = parseJson(pages().at(page));
        co_return reply;
    }
};

void BM_CustomerLoadMoreOf100Rows(benchmark::State &state)
{
    SilentToasts toasts;
    setToastSink(&toasts);
    applyAppTheme(*qApp);
    PartyListQuery query;
    query.store.id = QStringLiteral("s1");
    query.store.currencySymbol = QStringLiteral("£");
    query.store.decimal = 2;
    auto *source = new MemoryCustomersSource(query, CustomersModel::fromJson(Json::parse(pages().at(0))).customers);
    PagedGridView view(source);
    setPartyGridRows(view.table());
    view.resize(1280, 720);
    view.show();
    QApplication::processEvents();
    std::vector<double> times;
    for (auto _ : state) {
        const int before = source->rowCount();
        QElapsedTimer timer;
        timer.start();
        source->requestMore();
        while (source->isLoadingMore())
            QApplication::processEvents();
        // The new rows drawn at the foot of the grid, below the old last row where the user had scrolled to. (Not
        // scrolled to the very end, which would be the user asking for the next page.)
        view.table()->scrollTo(source->index(before, 0), QAbstractItemView::PositionAtBottom);
        view.table()->viewport()->repaint();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (source->rowCount() != before + kPageSize) {
            state.SkipWithError("a load-more did not append one page");
            break;
        }
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["rows"] = source->rowCount();
    // Each load-more must stay under a frame: the median and the slowest of the run tell more than the mean.
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["median_ms"] = times[times.size() / 2] * 1000;
        state.counters["slowest_ms"] = times.back() * 1000;
        state.counters["over_16ms"] =
            double(std::count_if(times.begin(), times.end(), [](double t) { return t > 0.016; }));
    }
    setToastSink(nullptr);
}
BENCHMARK(BM_CustomerLoadMoreOf100Rows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kPages - 1);

} // namespace

int main(int argc, char **argv)
{
    return runGridBenchmarks(argc, argv);
}
