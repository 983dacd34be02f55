// The kiosk's side of one assistant answer: a reply of 1,000 records (800 products, 200 categories) parsed,
// its step output chosen, the records recognised and read, and the tile row built (at most 50 tiles of each kind),
// pictures left out (they come from the image cache later).

#include "screen/self_checkout/ai_assistant/assistant_html.h"
#include "screen/self_checkout/ai_assistant/assistant_reply_reader.h"
#include "screen/self_checkout/ai_assistant/self_checkout_ai_panel.h"

#include <QApplication>
#include <QFile>
#include <QLoggingCategory>

#include "model/json.h"
#include <benchmark/benchmark.h>

using namespace pos;

namespace {

Json fixture(const char *name)
{
    QFile file(QStringLiteral(POS_BENCH_DATA_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture");
    return Json::parse(file.readAll().toStdString());
}

std::string replyOf1000Records()
{
    const Json product = fixture("products_page.json")["products"][0];
    Json category = fixture("category.json");
    category.erase("id");
    Json records = Json::array();
    for (int i = 0; i < 1000; ++i) {
        Json record = i % 5 < 4 ? product : category;
        // Appended, not "x" + std::to_string(i): GCC 12 at -O2 takes that insert for an overlapping copy (-Wrestrict).
        record["_id"] = std::string("r").append(std::to_string(i));
        records.push_back(record);
    }
    const Json reply = {{"response", "Here you are"},
                        {"plan", {{"steps", Json::array({{{"name", "search"}}})}}},
                        {"stepOutputs", {{"search", {{"data", {{"result", records}}}}}}}};
    return Json({{"result", reply}}).dump();
}

void BM_AssistantReplyToTiles(benchmark::State &state)
{
    const std::string body = replyOf1000Records();
    for (auto _ : state) {
        const Json envelope = Json::parse(body);
        const Json &reply = envelope["result"];
        AssistantResults results;
        if (const Json *output = selectStepOutput(reply))
            readAssistantPayload(extractDataPayload(*output), results);
        QWidget *row = buildAssistantResultRow(results, {}, false);
        benchmark::DoNotOptimize(row);
        delete row;
        if (results.products.size() + results.batches.size() + results.categories.size() != 1000)
            state.SkipWithError("not every record was read");
    }
}
BENCHMARK(BM_AssistantReplyToTiles)->Unit(benchmark::kMillisecond);

// An answer of nested spans filtered for the chat: the time must grow in step with the nesting, both while the
// answer is parsed and past the point where it is shown as text.
void BM_SanitizeNestedAnswer(benchmark::State &state)
{
    const int depth = int(state.range(0));
    const QString html = QStringLiteral("<p>") + QStringLiteral("<span>").repeated(depth) + QStringLiteral("x");
    for (auto _ : state)
        benchmark::DoNotOptimize(sanitizeHtml(html));
    state.SetComplexityN(depth);
}
BENCHMARK(BM_SanitizeNestedAnswer)->RangeMultiplier(2)->Range(500, 4000)->Complexity(benchmark::oN);
BENCHMARK(BM_SanitizeNestedAnswer)->RangeMultiplier(2)->Range(8000, 64000)->Complexity(benchmark::oN);

// The reading alone, for comparison.
void BM_AssistantReplyRead(benchmark::State &state)
{
    const std::string body = replyOf1000Records();
    for (auto _ : state) {
        const Json envelope = Json::parse(body);
        AssistantResults results;
        if (const Json *output = selectStepOutput(envelope["result"]))
            readAssistantPayload(extractDataPayload(*output), results);
        benchmark::DoNotOptimize(results);
    }
}
BENCHMARK(BM_AssistantReplyRead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
