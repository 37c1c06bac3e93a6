// bench/bench_projectwindows.cpp: the project windows' work on the benchmark project: the flows
// a Save special selection keeps (one pass over the entries of the chosen items), Cleanup
// unused items when every item is in use (the test of use through the stored entries), and
// the Select alternatives grid of 20,000 alternatives sorted by their amounts.
#include "bench/benchproject.h"
#include "model/projectwriter.h"
#include "shell/alternativeselection.h"
#include "shell/manageproject.h"

#include <benchmark/benchmark.h>

static void BM_SaveSpecialIncludedFlows(benchmark::State& state)
{
    const auto project = buildbenchproject(state.range(0), false);
    Tsaveselection chosen;
    chosen.alternatives.assign(static_cast<std::size_t>(alternatives->count), true);
    // Every other process, all categories.
    for (std::int32_t p = 1; p <= processes->count; ++p) chosen.processes.push_back(p % 2 == 0);
    chosen.categories.assign(static_cast<std::size_t>(categories->count), true);
    std::size_t kept = 0;
    for (auto _ : state) {
        const std::vector<bool> economic = includedeconomicflows(chosen);
        const std::vector<bool> environmental = includedenvironmentalflows(chosen);
        kept = static_cast<std::size_t>(std::count(economic.begin(), economic.end(), true) +
                                        std::count(environmental.begin(), environmental.end(), true));
        benchmark::DoNotOptimize(kept);
    }
    state.counters["processes"] = processes->count;
    state.counters["entries"] = static_cast<double>(processdata->tmatrix.countnonzero() + processdata->imatrix.countnonzero());
    state.counters["kept"] = static_cast<double>(kept);
}
BENCHMARK(BM_SaveSpecialIncludedFlows)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

static void BM_CleanupUnusedItems(benchmark::State& state)
{
    const auto project = buildbenchproject(state.range(0), false);
    cleanupunuseditems();   // what nothing uses goes once; the loop times the test of use
    for (auto _ : state) cleanupunuseditems();
    state.counters["processes"] = processes->count;
    state.counters["flows"] = economicflows->count + environmentalflows->count;
}
BENCHMARK(BM_CleanupUnusedItems)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

static void BM_SelectionGridSortedByAmount(benchmark::State& state)
{
    const auto project = buildbenchproject(2000, false);
    const auto n = static_cast<std::int32_t>(state.range(0));
    alternatives->setcapacity(n);
    for (std::int32_t a = alternatives->count + 1; a <= n; ++a) {
        alternatives->insertitem(a);
        alternativedata->fmatrix.setelement(static_cast<std::uint32_t>(a % economicflows->count + 1),
                                            static_cast<std::uint32_t>(a), static_cast<float>(a % 97));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(countactivealternatives());
        const std::vector<std::int32_t> order = selectionorder(2);
        // One screen of rows, as the grid draws them.
        for (std::size_t r = 0; r < 40; ++r)
            for (int col = 0; col < selectioncolumns; ++col) benchmark::DoNotOptimize(selectioncell(order[r], col));
    }
    state.counters["alternatives"] = alternatives->count;
}
BENCHMARK(BM_SelectionGridSortedByAmount)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
