// bench/bench_listwindows.cpp: opening the process list on the benchmark project: the window
// made, its rows handed to the grid's model and the columns measured, and shown offscreen.
#include "bench/benchproject.h"
#include "shell/listforms.h"

#include <QApplication>

#include <benchmark/benchmark.h>

static void BM_OpenProcessList(benchmark::State& state)
{
    const auto project = buildbenchproject(state.range(0), false);
    for (auto _ : state) {
        TProcessListForm form;
        form.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(form.Grid);
    }
    state.counters["processes"] = processes->count;
}
BENCHMARK(BM_OpenProcessList)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
