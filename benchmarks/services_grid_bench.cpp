// The repair jobs grid of a customer's Repairs screen: 10,000 jobs in the grid, one keystroke of the search text
// re-filtering them and the screen painted again (offscreen widgets).

#include "grid_bench_support.h"

#include "model/json_value.h"
#include "screen/services/services_data_grid.h"

#include <QTableView>

namespace pos::bench {
namespace {

// Builds the jobs from one fixture, each with its own id, number, task text and completion date.
QList<JobModel> manyJobs(int count)
{
    const Json fixture = readBenchFixture(
        QStringLiteral(POS_BENCH_DATA_DIR "/job.json"), [](const Json &json) { return json.is_object(); }, "job");
    // Two of the five contain "screen", one at the start and one at the end, in different letter
    // case.
    const QStringList tasks = {QStringLiteral("Cracked screen"), QStringLiteral("Battery swap"),
                               QStringLiteral("Water damage"), QStringLiteral("Charging port"),
                               QStringLiteral("Screen protector")};
    QList<JobModel> jobs;
    jobs.reserve(count);
    for (int i = 0; i < count; ++i) {
        Json job = fixture;
        job["_id"] = "job-" + std::to_string(i);
        job["jobId"] = 1000 + i;
        // The tasks repeat every five jobs: job 7 takes index 2 and becomes "Water damage 7".
        job["job"] = tasks.at(i % tasks.size()).toStdString() + " " + std::to_string(i);
        // Spreads the dates from 20 days before to 19 days after the fixed time that is also
        // handed to the grid's source: job 0 gets -20, job 20 gets 0, job 39 gets +19.
        job["estimatedDateOfCompletion"] = 1765800000000LL + qint64(i % 40 - 20) * 86400000LL;
        jobs.append(JobModel::fromJson(job));
    }
    return jobs;
}

void BM_ServicesGridFilterKeystroke(benchmark::State &state)
{
    SilentToasts silent;
    // Only a pointer is handed over, so the sink is reset at the end, before the local object
    // goes.
    setToastSink(&silent);
    ServicesGridRequest request;
    request.removePagination = true;
    request.searchField = QStringLiteral("customer");
    StoreModel store;
    store.currencySymbol = QStringLiteral("£");
    store.decimal = 2;
    auto *source =
        new ServicesJobsSource(store, StaffModel(), TerminalModel(), request, ScreenContext(), {}, 1765800000000LL);
    source->setFirstJobs(manyJobs(int(state.range(0))));
    PagedGridView view(source);
    view.resize(1280, 720);
    view.show();
    // Lets the first showing of the window happen before the timing starts.
    QApplication::processEvents();
    // The keystrokes of typing "SCREEN" and taking it back again.
    const QStringList texts = {QStringLiteral("S"),     QStringLiteral("SC"),    QStringLiteral("SCR"),
                               QStringLiteral("SCRE"),  QStringLiteral("SCREE"), QStringLiteral("SCREEN"),
                               QStringLiteral("SCREE"), QStringLiteral("SCRE"),  QStringLiteral("SCR"),
                               QStringLiteral("SC"),    QStringLiteral("S"),     QString()};
    qsizetype next = 0;
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        source->setFilterText(texts.at(next));
        next = (next + 1) % texts.size();
        // repaint() paints at once, inside the timed span; update() would only queue the painting.
        view.table()->viewport()->repaint();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    // Rows left by the last text applied, not an average over the keystrokes.
    state.counters["rows"] = source->rowCount();
    reportStepTimes(state, std::move(times), 16);
    setToastSink(nullptr);
}
BENCHMARK(BM_ServicesGridFilterKeystroke)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pos::bench

int main(int argc, char **argv)
{
    return pos::bench::runGridBenchmarks(argc, argv);
}
