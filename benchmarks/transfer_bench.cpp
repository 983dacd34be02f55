// Ticking in bulk: the batch picker's "Select all" over 2,000 unit rows into the transfer bloc, and the lost stock
// grid's select-all over 10,000 lost serial rows with the selection kept and the batch map built from it. The
// sources are the real ones, their first pages built from memory; both grids are shown offscreen so the ticks go
// through what is on screen.

#include "grid_bench_support.h"
#include "screen/product_batch/lost_stock.h"
#include "screen/product_batch/lost_stock_data_grid_screen.h"
#include "screen/transfer_stock/create/transfer_stock_bloc.h"
#include "screen/transfer_stock/create/transfer_stock_home_screen.h"

#include <string>

using namespace pos;
using namespace pos::bench;

namespace {

Json batchFixture()
{
    return readBenchFixture(
        QStringLiteral(POS_BENCH_DATA_DIR "/product_batch.json"),
        [](const Json &json) { return json.is_object() && json.contains("_id"); }, "product batch");
}

// `batches` batches of `units` serial numbers each; `lost` puts them among the lost units, else the available.
QList<ProductBatchModel> serialBatches(int batches, int units, bool lost)
{
    static const Json fixture = batchFixture();
    QList<ProductBatchModel> list;
    for (int b = 0; b < batches; ++b) {
        Json batch = fixture;
        batch["_id"] = "batch-" + std::to_string(b);
        batch["batchId"] = 1000 + b;
        batch["image"] = "";
        Json serials = Json::array();
        for (int u = 0; u < units; ++u)
            serials.push_back("SN-" + std::to_string(b) + "-" + std::to_string(u));
        batch["serialNumberIndexes"] = serials;
        batch[lost ? "serialNumberLost" : "serialNumberAvailable"] = serials;
        batch["availableStock"] = units;
        list.append(ProductBatchModel::fromJson(batch));
    }
    return list;
}

StoreModel benchStore()
{
    StoreModel store;
    store.id = QStringLiteral("s1");
    store.barcodeSuffix = QStringLiteral("ab");
    return store;
}

void BM_PickerSelectAll2000(benchmark::State &state)
{
    SilentToasts toasts;
    setToastSink(&toasts);
    ProductBatchQuery query;
    query.store = benchStore();
    const QList<ProductBatchModel> batches = serialBatches(40, 50, false);
    qsizetype ticked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto bloc = std::make_unique<TransferStockBloc>();
        // The picker's own grid place, shown offscreen, so the ticks reach the tick boxes on screen.
        ProductBatchListingTable table{*bloc};
        table.load(
            [] {
                return []() -> QCoro::Task<ApiResponse> {
                    ApiResponse reply;
                    reply.status = ApiResponseStatus::success;
                    co_return reply;
                }();
            },
            [&](const JsonValue &) -> PagedGridSource * { return new create::Source(query, *bloc, batches); });
        table.resize(1280, 720);
        table.show();
        while (!table.source())
            QApplication::processEvents();
        // Laid out and painted once, its tick boxes placed, before the timing starts.
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
        state.ResumeTiming();
        table.source()->toggleAll();
        ticked = bloc->selectedProductBatchList().value().size();
        benchmark::DoNotOptimize(ticked);
    }
    state.counters["rows"] = static_cast<double>(ticked);
    setToastSink(nullptr);
}
BENCHMARK(BM_PickerSelectAll2000)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LostStockSelectAllAndBatchMap10000(benchmark::State &state)
{
    SilentToasts toasts;
    setToastSink(&toasts);
    LostStockQuery query;
    query.store = benchStore();
    const QList<ProductBatchModel> batches = serialBatches(100, 100, true);
    qsizetype serialNumbers = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ProductBatchLostStockDataGridScreen grid{ScreenContext()};
        LostStockSelection selection;
        grid.setSelectRows([&selection](const QList<LostStockSelectionEntry> &ticked, const QStringList &unticked) {
            selection.apply(ticked, unticked);
        });
        grid.load(
            [] {
                return []() -> QCoro::Task<ApiResponse> {
                    ApiResponse reply;
                    reply.status = ApiResponseStatus::success;
                    co_return reply;
                }();
            },
            [&](const JsonValue &) -> PagedGridSource * {
                return new ProductBatchLostStockDataGridSource(ScreenContext(), {}, batches, query, nullptr);
            });
        grid.resize(1280, 720);
        grid.show();
        while (!grid.grid())
            QApplication::processEvents();
        state.ResumeTiming();
        grid.toggleAll();
        const LostBatchMap map = selection.createProductBatchMap();
        serialNumbers = 0;
        for (const auto &[id, entry] : map)
            serialNumbers += entry.serialNumbers.size();
        benchmark::DoNotOptimize(serialNumbers);
    }
    state.counters["rows"] = static_cast<double>(serialNumbers);
    setToastSink(nullptr);
}
BENCHMARK(BM_LostStockSelectAllAndBatchMap10000)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return runGridBenchmarks(argc, argv);
}
