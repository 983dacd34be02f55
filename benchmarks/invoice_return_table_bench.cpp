// The lists a return starts from, on a busy store: 50 further pages of 100 invoices each loaded into the invoice
// return table's grid while it shows (each page read from parsed JSON, its repeats dropped, its rows built and the
// grid told). Every page repeats ten invoices of the page before, as a list that changes while it is paged does.

#include "grid_bench_support.h"
#include "screen/invoice_return_table/invoice_return_table.h"

#include <string>
#include <vector>

using namespace pos;
using namespace pos::bench;

namespace {

constexpr int kPageSize = 100;
constexpr int kPages = 51;

Json invoiceFixture()
{
    return readBenchFixture(
        QStringLiteral(POS_BENCH_DATA_DIR "/invoice.json"), [](const Json &json) { return json.is_object(); },
        "invoice");
}

Json buildPage(int page)
{
    static const Json fixture = invoiceFixture();
    Json invoices = Json::array();
    for (int i = 0; i < kPageSize; ++i) {
        // The first ten of each further page were on the page before.
        const int n = page * (kPageSize - 10) + i;
        Json invoice = fixture;
        invoice["_id"] = "inv-" + std::to_string(n);
        invoice["number"] = 1000 + n;
        invoice["type"] = "Sales";
        invoice["totalPaid"] = n % 3 == 0 ? 0 : 50;
        invoice["totalBalance"] = n % 4 == 0 ? 25 : 0;
        invoice["createdOn"] = 1700000000000 + qint64(n) * 60000;
        invoices.push_back(std::move(invoice));
    }
    return Json{{"invoices", invoices}, {"page", page + 1}, {"itemsPerPage", kPageSize}};
}

const Json &pageOf(int page)
{
    static const std::vector<Json> pages = [] {
        std::vector<Json> parsed;
        for (int i = 0; i < kPages; ++i)
            parsed.push_back(buildPage(i));
        return parsed;
    }();
    return pages.at(page);
}

// The table's real source, its pages served from memory.
using MemoryInvoicesSource = MemoryPagesSource<invoice_return_table::InvoiceReportsLogsDataGridSource>;

void BM_InvoicePageLoadedIntoTheReturnTable(benchmark::State &state)
{
    SilentToasts toasts;
    setToastSink(&toasts);
    InvoiceReturnTableFilters filters;
    filters.store.id = QStringLiteral("s1");
    filters.store.currencySymbol = QStringLiteral("£");
    filters.store.decimal = 2;
    auto *source = new MemoryInvoicesSource([](int page) { return pageOf(page); }, filters,
                                            InvoicesModel::fromJson(pageOf(0)).invoices, ScreenContext());
    PagedGridView view(source);
    view.resize(1280, 720);
    view.show();
    QApplication::processEvents();
    for (auto _ : state) {
        source->requestMore();
        while (source->isLoadingMore())
            QApplication::processEvents();
    }
    state.counters["rows"] = source->rowCount();
    setToastSink(nullptr);
}
BENCHMARK(BM_InvoicePageLoadedIntoTheReturnTable)->Unit(benchmark::kMillisecond)->Iterations(kPages - 1);

} // namespace

int main(int argc, char **argv)
{
    return runGridBenchmarks(argc, argv);
}
