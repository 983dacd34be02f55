// The catalogue of a large store: 10,000 products arriving 50 a page (200 pages) into the product list's grid, in
// the administration home (each row with its action buttons). Measured: one further page (the reply's bytes) read
// and appended with the grid showing the rows, and one screen of the full grid scrolled and painted offscreen.

#include "grid_bench_support.h"
#include "screen/product/product_inventory_datagrid_table.h"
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

Json productFixture()
{
    QFile file(QStringLiteral(POS_BENCH_DATA_DIR "/products_page.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "The record fixture %s cannot be read: %s\n", qPrintable(file.fileName()),
                     qPrintable(file.errorString()));
        std::abort();
    }
    const Json page = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (!page.is_object() || !page.contains("products") || !page["products"].is_array() || page["products"].empty()) {
        std::fprintf(stderr, "The record fixture %s holds no product\n", qPrintable(file.fileName()));
        std::abort();
    }
    return page["products"][0];
}

Json buildPage(int page)
{
    static const Json fixture = productFixture();
    Json products = Json::array();
    for (int i = 0; i < kPageSize; ++i) {
        const int n = page * kPageSize + i;
        Json product = fixture;
        product["_id"] = "prod-" + std::to_string(n);
        product["name"] = "Handset " + std::to_string(n);
        product["enableStock"] = n % 7 != 0;
        product["remainingStock"] = n % 5;
        product["priceFrom"] = 100 + n % 300;
        product["createdOn"] = 1700000000000 + qint64(n) * 60000;
        products.push_back(std::move(product));
    }
    return Json{{"products", products}, {"page", page + 1}, {"itemsPerPage", kPageSize}};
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
    return Json::parse(pages.at(page));
}

// The grid's real source, its pages served from memory in place of the backend.
class MemoryProductsSource : public ProductsDataGridSource
{
public:
    MemoryProductsSource(ProductListQuery query, QList<ProductModel> first)
        : ProductsDataGridSource(std::move(first), std::move(query), nullptr, ScreenContext(), {})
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

MemoryProductsSource *firstPageSource()
{
    ProductListQuery query;
    query.store.id = QStringLiteral("s1");
    query.store.currencySymbol = QStringLiteral("£");
    query.store.decimal = 2;
    return new MemoryProductsSource(query, ProductsModel::fromJson(pageOf(0)).products);
}

void appendPage(MemoryProductsSource &source)
{
    source.requestMore();
    while (source.isLoadingMore())
        QApplication::processEvents();
}

void BM_ProductPageAppendedToTheGrid(benchmark::State &state)
{
    SilentToasts toasts;
    setToastSink(&toasts);
    MemoryProductsSource *source = firstPageSource();
    PagedGridView view(source);
    view.resize(1280, 720);
    view.show();
    QApplication::processEvents();
    for (auto _ : state)
        appendPage(*source);
    state.counters["rows"] = source->rowCount();
    setToastSink(nullptr);
}
BENCHMARK(BM_ProductPageAppendedToTheGrid)->Unit(benchmark::kMillisecond)->Iterations(kPages - 1);

void BM_ProductScreenScrolled(benchmark::State &state)
{
    SilentToasts toasts;
    setToastSink(&toasts);
    MemoryProductsSource *source = firstPageSource();
    while (source->nextPage() < kPages)
        appendPage(*source);
    scrollScreens(state, source);
    setToastSink(nullptr);
}
BENCHMARK(BM_ProductScreenScrolled)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

int main(int argc, char **argv)
{
    return runGridBenchmarks(argc, argv);
}
