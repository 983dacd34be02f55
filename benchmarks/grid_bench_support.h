#pragma once

// What the grid benchmarks share: a record fixture read once, a grid source whose pages come from memory in place
// of the backend, toasts that show nothing, one screen of a filled grid scrolled and painted offscreen per
// iteration, and the program's start (offscreen, London's time, no logging).

#include "util/api/api_response.h"
#include "util/toast.h"
#include "widget/grid/paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QScrollBar>

#include "model/json.h"

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace pos::bench {

// The record fixture at `path` parsed, when `holds` accepts it; the program stops with the reason otherwise.
inline Json readBenchFixture(const QString &path, const std::function<bool(const Json &)> &holds, const char *what)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "The record fixture %s cannot be read: %s\n", qPrintable(file.fileName()),
                     qPrintable(file.errorString()));
        std::abort();
    }
    const Json json = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (json.is_discarded() || !holds(json)) {
        std::fprintf(stderr, "The record fixture %s holds no %s\n", qPrintable(file.fileName()), what);
        std::abort();
    }
    return json;
}

// A grid's real source with its pages served by `pageOf` from memory in place of the backend.
template<typename Source>
class MemoryPagesSource : public Source
{
public:
    template<typename... Args>
    explicit MemoryPagesSource(std::function<Json(int)> pageOf, Args &&...args)
        : Source(std::forward<Args>(args)...)
        , m_pageOf(std::move(pageOf))
    {
    }

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override
    {
        ApiResponse reply;
        reply.status = ApiResponseStatus::success;
        reply.message = QStringLiteral("Success");
        reply.data = m_pageOf(page);
        co_return reply;
    }

private:
    std::function<Json(int)> m_pageOf;
};

class SilentToasts : public ToastSink
{
public:
    void showToast(const CustomToast &, std::chrono::milliseconds) override {}
};

// Shows `source` (the view takes it) in a 1280 by 720 grid and times one page-step of scrolling with its paint per
// iteration, back to the top at the end.
inline void scrollScreens(benchmark::State &state, PagedGridSource *source)
{
    PagedGridView view(source);
    view.resize(1280, 720);
    view.show();
    QApplication::processEvents();
    QScrollBar *bar = view.table()->verticalScrollBar();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        int next = bar->value() + bar->pageStep();
        if (next >= bar->maximum())
            next = 0;
        bar->setValue(next);
        view.table()->viewport()->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["rows"] = source->rowCount();
}

// Each timed step must fit a frame (`limitMs`): the median and the slowest of the run, and how many went over,
// tell more than the mean.
inline void reportStepTimes(benchmark::State &state, std::vector<double> seconds, double limitMs)
{
    if (seconds.empty())
        return;
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000;
    state.counters["slowest_ms"] = seconds.back() * 1000;
    state.counters["over_limit"] =
        double(std::count_if(seconds.begin(), seconds.end(), [limitMs](double t) { return t * 1000 > limitMs; }));
}

inline int runGridBenchmarks(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "Europe/London");
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace pos::bench
