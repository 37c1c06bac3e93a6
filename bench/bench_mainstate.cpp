// bench/bench_mainstate.cpp: the main window's state on the benchmark project (one process per
// column of the technology matrix, with uncertainty on every entry): the facts read from the
// project (one pass over the technology matrix, uncertainty found at its first entry) and the
// rules applied to them.
#include "bench/benchproject.h"
#include "shell/mainstate.h"

#include <benchmark/benchmark.h>

static void BM_MainWindowState(benchmark::State& state)
{
    const auto project = buildbenchproject(state.range(0), true);
    for (auto _ : state) {
        const MainState s = computemainstate(gathermainfacts(MainFacts::allavailable()));
        benchmark::DoNotOptimize(s.statustexts);
    }
    state.counters["processes"] = processes->count;
}
BENCHMARK(BM_MainWindowState)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
