// The record paths that run on every checkout and every catalogue page: reading a posted document bundle (the
// answer to every checkout), reading a page of products, and writing a cart (the body of every checkout call).
// Inputs are grown from one fixture record each, so nothing large is kept in the repository.

#include "model/cart.h"
#include "model/json_element.h"
#include "model/json_read.h"
#include "model/product/product_model.h"
#include "model/sales_model_api.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>

using namespace pos;

namespace {

Json fixture(const std::string &name)
{
    std::ifstream in(std::string(POS_BENCH_DATA_DIR) + "/" + name);
    if (!in)
        throw std::runtime_error("missing fixture " + name);
    return Json::parse(in);
}

// A posted bundle whose sold-line list holds `lines` copies of the fixture's line, each with its own id.
std::string bundleText(int lines)
{
    Json bundle = fixture("posted_bundle.json");
    const Json line = bundle["sales"][0];
    Json sales = Json::array();
    for (int i = 0; i < lines; ++i) {
        Json copy = line;
        copy["_id"] = "sale-" + std::to_string(i);
        copy["serialNumberSold"] = Json::array({"SN-" + std::to_string(i)});
        sales.push_back(std::move(copy));
    }
    bundle["sales"] = std::move(sales);
    return bundle.dump();
}

// A posted bundle of `lines` lines that are each their own, as a busy store's day of sales is: every line its own
// id, serials, batch, original invoice and customer, each populated in full as the fixtures' records (so nothing one
// line carries is given again by another).
std::string distinctLinesBundleText(int lines)
{
    Json bundle = fixture("posted_bundle.json");
    const Json line = bundle["sales"][0];
    const Json invoice = fixture("invoice.json");
    const Json customer = fixture("customer.json");
    const Json batch = fixture("product_batch.json");
    Json sales = Json::array();
    for (int i = 0; i < lines; ++i) {
        const std::string n = std::to_string(i);
        Json copy = line;
        copy["_id"] = "sale-" + n;
        copy["serialNumberSold"] = Json::array({"SN-" + n});
        copy["serialNumberRemaining"] = Json::array();
        copy["batchId"] = 1000 + i;
        copy["barcode"] = "SKU-" + n;
        copy["customer"] = "cust-" + n;
        copy["invoice"] = "inv-" + n;
        Json ownInvoice = invoice;
        ownInvoice["_id"] = "inv-" + n;
        ownInvoice["number"] = 5000 + i;
        ownInvoice["customer"] = "cust-" + n;
        ownInvoice["createdOn"] = 1714000000000 + 60000 * std::int64_t(i);
        ownInvoice["totalPrice"] = 21 + i % 97;
        copy["originalInvoice"] = std::move(ownInvoice);
        Json ownCustomer = customer;
        ownCustomer["_id"] = "cust-" + n;
        ownCustomer["firstName"] = "customer " + n;
        ownCustomer["email"] = "customer" + n + "@example.com";
        ownCustomer["phone"] = "0770090" + std::to_string(1000 + i);
        copy["customerData"] = std::move(ownCustomer);
        Json ownBatch = batch;
        ownBatch["_id"] = "batch-" + n;
        ownBatch["batchId"] = 1000 + i;
        ownBatch["barcode"] = "SKU-" + n;
        ownBatch["serialNumberIndexes"] = Json::array({"SN-" + n, "SN-" + n + "-b"});
        ownBatch["serialNumberRemaining"] = Json::array({"SN-" + n + "-b"});
        ownBatch["serialNumberAvailable"] = Json::array({"SN-" + n + "-b"});
        copy["productBatchData"] = std::move(ownBatch);
        sales.push_back(std::move(copy));
    }
    bundle["sales"] = std::move(sales);
    return bundle.dump();
}

std::string productPageText(int products)
{
    Json page = fixture("products_page.json");
    const Json product = page["products"][0];
    Json list = Json::array();
    for (int i = 0; i < products; ++i) {
        Json copy = product;
        copy["_id"] = "prod-" + std::to_string(i);
        copy["name"] = "Handset " + std::to_string(i);
        list.push_back(std::move(copy));
    }
    page["products"] = std::move(list);
    page["itemsPerPage"] = products;
    return page.dump();
}

// A sales cart with `lines` lines like the fixture's first line (product and batch populated), as the cart engine
// builds them: keyed by product id, "#" and batch id.
CartModel cart(int lines)
{
    CartModel c = CartModel::fromJson(fixture("cart_sales.json"));
    const CartItemModel line = c.items.entries().first().second;
    c.items.clear();
    c.items.reserve(lines);
    for (int i = 0; i < lines; ++i) {
        CartItemModel copy = line;
        copy.id = QStringLiteral("prod-%1#batch-%1").arg(i);
        c.items.insert(copy.id, std::move(copy));
    }
    return c;
}

// A bundle's text read as the bundle, in place from simdjson's parse, as often as the state asks. The text is held as
// the client holds a reply's body, with room past its end, so it is parsed where it lies.
void readBundleText(benchmark::State &state, std::string text)
{
    text.reserve(text.size() + kJsonTextRoom);
    for (auto _ : state) {
        SalesModelAPI bundle = SalesModelAPI::fromJsonText(text, text.capacity());
        benchmark::DoNotOptimize(bundle);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(text.size()));
    state.counters["lines/s"] =
        benchmark::Counter(double(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

// The reply read as the bundle.
void BM_ReadPostedBundle(benchmark::State &state)
{
    readBundleText(state, bundleText(int(state.range(0))));
}

// The same for a bundle whose lines are each their own.
void BM_ReadPostedBundleDistinctLines(benchmark::State &state)
{
    readBundleText(state, distinctLinesBundleText(int(state.range(0))));
}

void BM_ReadPostedBundleThroughTree(benchmark::State &state)
{
    const std::string text = bundleText(int(state.range(0)));
    for (auto _ : state) {
        SalesModelAPI bundle = SalesModelAPI::fromJson(parseJson(text));
        benchmark::DoNotOptimize(bundle);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(text.size()));
    state.counters["lines/s"] =
        benchmark::Counter(double(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

// The text read alone into the project's JSON value and, for comparison, by the JSON library's own parser.
void BM_ParsePostedBundle(benchmark::State &state)
{
    const std::string text = bundleText(int(state.range(0)));
    for (auto _ : state) {
        Json json = parseJson(text);
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(text.size()));
}

void BM_ParsePostedBundleWithLibrary(benchmark::State &state)
{
    const std::string text = bundleText(int(state.range(0)));
    for (auto _ : state) {
        Json json = Json::parse(text);
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(text.size()));
}

// The anchor: the same texts parsed by simdjson alone, into its own document (what the project's read costs
// beyond a parse that builds nothing).
void parseWithSimdjsonOnly(benchmark::State &state, const std::string &text)
{
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(text);
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(padded).get(root) != simdjson::SUCCESS)
            state.SkipWithError("simdjson refused the text");
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(text.size()));
}

void BM_ParsePostedBundleSimdjsonOnly(benchmark::State &state)
{
    parseWithSimdjsonOnly(state, bundleText(int(state.range(0))));
}

void BM_ParsePostedBundleDistinctLinesSimdjsonOnly(benchmark::State &state)
{
    parseWithSimdjsonOnly(state, distinctLinesBundleText(int(state.range(0))));
}

void BM_ParseProductPageSimdjsonOnly(benchmark::State &state)
{
    parseWithSimdjsonOnly(state, productPageText(int(state.range(0))));
}

// The record read alone, from an already parsed document.
void BM_ReadPostedBundleParsed(benchmark::State &state)
{
    const Json json = Json::parse(bundleText(int(state.range(0))));
    for (auto _ : state) {
        SalesModelAPI bundle = SalesModelAPI::fromJson(json);
        benchmark::DoNotOptimize(bundle);
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

// A page's text read as the page, held as readBundleText holds its text.
void BM_ReadProductPage(benchmark::State &state)
{
    std::string text = productPageText(int(state.range(0)));
    text.reserve(text.size() + kJsonTextRoom);
    for (auto _ : state) {
        ProductsModel page = ProductsModel::fromJsonText(text, text.capacity());
        benchmark::DoNotOptimize(page);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(text.size()));
    state.counters["products/s"] =
        benchmark::Counter(double(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

void BM_ReadProductPageThroughTree(benchmark::State &state)
{
    const std::string text = productPageText(int(state.range(0)));
    for (auto _ : state) {
        ProductsModel page = ProductsModel::fromJson(parseJson(text));
        benchmark::DoNotOptimize(page);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(text.size()));
    state.counters["products/s"] =
        benchmark::Counter(double(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

void BM_ReadProductPageParsed(benchmark::State &state)
{
    const Json json = Json::parse(productPageText(int(state.range(0))));
    for (auto _ : state) {
        ProductsModel page = ProductsModel::fromJson(json);
        benchmark::DoNotOptimize(page);
    }
    state.counters["products/s"] =
        benchmark::Counter(double(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

// The checkout body: the cart's JSON and its text.
void BM_WriteCart(benchmark::State &state)
{
    const CartModel c = cart(int(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string body = c.toJson().dump();
        bytes = body.size();
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(bytes));
    state.counters["lines/s"] =
        benchmark::Counter(double(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

void BM_WriteCartJsonOnly(benchmark::State &state)
{
    const CartModel c = cart(int(state.range(0)));
    for (auto _ : state) {
        Json json = c.toJson();
        benchmark::DoNotOptimize(json);
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_ReadPostedBundle)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPostedBundleDistinctLines)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPostedBundleThroughTree)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPostedBundleParsed)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParsePostedBundle)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParsePostedBundleWithLibrary)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParsePostedBundleSimdjsonOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParsePostedBundleDistinctLinesSimdjsonOnly)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadProductPage)->Arg(500)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadProductPageThroughTree)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadProductPageParsed)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseProductPageSimdjsonOnly)->Arg(500)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCart)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCartJsonOnly)->Arg(200)->Unit(benchmark::kMillisecond);

// Fixed counts, for counting instructions under callgrind (--benchmark_filter=Iterations): each read against
// simdjson's own parse of the same bytes, in the same run. The runs of 1 and 11 (of 1 and 3 for the 10,000 ones)
// differ by 10 (2) reads, the set-up left out.
BENCHMARK(BM_ReadPostedBundle)->Arg(1000)->Iterations(1);
BENCHMARK(BM_ReadPostedBundle)->Arg(1000)->Iterations(11);
BENCHMARK(BM_ParsePostedBundleSimdjsonOnly)->Arg(1000)->Iterations(1);
BENCHMARK(BM_ParsePostedBundleSimdjsonOnly)->Arg(1000)->Iterations(11);
BENCHMARK(BM_ReadPostedBundleDistinctLines)->Arg(1000)->Iterations(1);
BENCHMARK(BM_ReadPostedBundleDistinctLines)->Arg(1000)->Iterations(11);
BENCHMARK(BM_ParsePostedBundleDistinctLinesSimdjsonOnly)->Arg(1000)->Iterations(1);
BENCHMARK(BM_ParsePostedBundleDistinctLinesSimdjsonOnly)->Arg(1000)->Iterations(11);
BENCHMARK(BM_ReadProductPage)->Arg(500)->Iterations(1);
BENCHMARK(BM_ReadProductPage)->Arg(500)->Iterations(11);
BENCHMARK(BM_ParseProductPageSimdjsonOnly)->Arg(500)->Iterations(1);
BENCHMARK(BM_ParseProductPageSimdjsonOnly)->Arg(500)->Iterations(11);
BENCHMARK(BM_ReadPostedBundleThroughTree)->Arg(1000)->Iterations(1);
BENCHMARK(BM_ReadPostedBundleThroughTree)->Arg(1000)->Iterations(11);
BENCHMARK(BM_ReadPostedBundle)->Arg(10000)->Iterations(1);
BENCHMARK(BM_ReadPostedBundle)->Arg(10000)->Iterations(3);
BENCHMARK(BM_ParsePostedBundleSimdjsonOnly)->Arg(10000)->Iterations(1);
BENCHMARK(BM_ParsePostedBundleSimdjsonOnly)->Arg(10000)->Iterations(3);
BENCHMARK(BM_ReadProductPage)->Arg(10000)->Iterations(1);
BENCHMARK(BM_ReadProductPage)->Arg(10000)->Iterations(3);
BENCHMARK(BM_ParseProductPageSimdjsonOnly)->Arg(10000)->Iterations(1);
BENCHMARK(BM_ParseProductPageSimdjsonOnly)->Arg(10000)->Iterations(3);
BENCHMARK(BM_ReadPostedBundleDistinctLines)->Arg(10000)->Iterations(1);
BENCHMARK(BM_ReadPostedBundleDistinctLines)->Arg(10000)->Iterations(2);
BENCHMARK(BM_ParsePostedBundleDistinctLinesSimdjsonOnly)->Arg(10000)->Iterations(1);
BENCHMARK(BM_ParsePostedBundleDistinctLinesSimdjsonOnly)->Arg(10000)->Iterations(2);

BENCHMARK_MAIN();
