// The catalogue of a large store: 10,000 products arriving 50 a page (200 pages) into the product list's grid, in
// the administration home (each row with its action buttons). Measured: one further page (the reply's bytes) read
// and appended with the grid showing the rows, and one screen of the full grid scrolled and painted offscreen.

#include "grid_bench_support.h"
#include "screen/product/product_inventory_datagrid_table.h"

#include <string>
#include <vector>

using namespace pos;
using namespace pos::bench;

namespace {

constexpr int kPageSize = 50;
constexpr int kPages = 200;

Json productFixture()
{
    const Json page = readBenchFixture(
        QStringLiteral(POS_BENCH_DATA_DIR "/products_page.json"),
        [](const Json &json) {
            return json.is_object() && json.contains("products") && json["products"].is_array() &&
                   !json["products"].empty();
        },
        "product");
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

// The grid's real source, its pages served from memory.
using MemoryProductsSource = MemoryPagesSource<ProductsDataGridSource>;

MemoryProductsSource *firstPageSource()
{
    ProductListQuery query;
    query.store.id = QStringLiteral("s1");
    query.store.currencySymbol = QStringLiteral("£");
    query.store.decimal = 2;
    return new MemoryProductsSource([](int page) { return pageOf(page); }, ProductsModel::fromJson(pageOf(0)).products,
                                    query, nullptr, ScreenContext(), std::function<void()>());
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
