// bench/bench_rearrange.cpp: rearranging on the tech20k project: Sort alphabetically of the
// economic flows and of the processes (every flow and process named out of order, so that the
// sort moves nearly all of them with their rows and columns), and removing 5,000 cut-off
// economic flows from the 20,000.
#include "bench/benchproject.h"
#include "model/rearrange.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Names whose order has nothing to do with the numbers.
template <class List>
void scramble(List& list)
{
    for (std::int32_t k = 1; k <= list.count; ++k)
        list.items[static_cast<std::size_t>(k - 1)].name = "item " + std::to_string((k * 7919L) % 100003);
}

template <class List>
void BM_Sort(benchmark::State& state, List*& global)
{
    const auto project = buildbenchproject(state.range(0), true);
    List& list = *global;
    for (auto _ : state) {
        state.PauseTiming();
        scramble(list);
        state.ResumeTiming();
        benchmark::DoNotOptimize(sortitems(list, true, nullptr));
    }
    state.counters["items"] = list.count;
}
void BM_SortEconomicFlows(benchmark::State& state) { BM_Sort(state, economicflows); }
void BM_SortProcesses(benchmark::State& state) { BM_Sort(state, processes); }
BENCHMARK(BM_SortEconomicFlows)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortProcesses)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_RemoveCutoff(benchmark::State& state)
{
    std::int32_t removed = 0, left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto project = buildbenchproject(state.range(0), true);
        for (std::int32_t e = 1; e <= economicflows->count; e += 4) economicflows->item(e).cutoff = e % 8 == 1 ? 0 : 2;
        state.ResumeTiming();
        removed = removeflows(cutoffflows(), nullptr);
        state.PauseTiming();
        left = economicflows->count;
        state.ResumeTiming();
    }
    state.counters["removed"] = removed;
    state.counters["left"] = left;
}
BENCHMARK(BM_RemoveCutoff)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
