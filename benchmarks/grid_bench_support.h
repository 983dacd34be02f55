#pragma once

// What the grid benchmarks share: toasts that show nothing, one screen of a filled grid scrolled and painted
// offscreen per iteration, and the program's start (offscreen, London's time, no logging).

#include "util/toast.h"
#include "widget/grid/paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace pos::bench {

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
