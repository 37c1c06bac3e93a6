// bench/bench_flowdialogs.cpp: the flow chooser's list per filter change (built, filtered and
// sorted by name), the cut-off window's refresh (the automatic cut-off, every producer in one
// pass, the counts) and the deletion of 5,000 missing flows, on the tech20k project.
#include "bench/benchproject.h"
#include "editors/cutoff.h"
#include "editors/selectflow.h"
#include "toolkit/progress.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Names of mixed letter case that sort differently from the list's order.
void namedflows()
{
    for (std::int32_t i = 1; i <= economicflows->count; ++i) {
        const std::uint32_t h = static_cast<std::uint32_t>(i) * 2654435761U;
        std::string name = (h & 1U) != 0 ? "Steel " : "steel ";
        name += std::to_string(h % 100000U);
        economicflows->items[static_cast<std::size_t>(i - 1)].name = name;
    }
}

// Every fourth flow loses its producer: 5,000 missing flows of 20,000.
void losefourthproducers()
{
    for (std::int32_t e = 4; e <= economicflows->count; e += 4)
        processdata->tmatrix.setelement(static_cast<std::uint32_t>(e), static_cast<std::uint32_t>(e), 0);
}

void BM_ChooserListSortedByName(benchmark::State& state)
{
    const auto project = buildbenchproject(state.range(0), false);
    namedflows();
    FlowFilter filter;
    filter.cutoffflows = false;   // with the automatic cut-off recomputed first
    std::size_t rows = 0;
    for (auto _ : state) {
        std::vector<FlowRow> list = buildflowrows(filter);
        sortflowrows(list, 1, false);
        rows = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["flows"] = economicflows->count;
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ChooserListSortedByName)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CutOffRefresh(benchmark::State& state)
{
    const auto project = buildbenchproject(state.range(0), false);
    losefourthproducers();
    CutOffCounts counts;
    for (auto _ : state) {
        autocutoffforview();
        const std::vector<char> producers = findproducers();
        counts = countcutoff(producers);
        for (std::int32_t row = 1; row <= 40; ++row)   // the rows in view
            for (int col = 0; col < 4; ++col) benchmark::DoNotOptimize(cutoffcell(col, row, true));
    }
    state.counters["flows"] = counts.flows;
    state.counters["missing"] = counts.missing;
    state.counters["entries"] = processdata->tmatrix.countnonzero();
}
BENCHMARK(BM_CutOffRefresh)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_DeleteMissingFlows(benchmark::State& state)
{
    std::size_t deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto project = buildbenchproject(state.range(0), false);
        losefourthproducers();
        const std::vector<std::int32_t> doomed = missingflows(findproducers());
        ProgressReporter progress;
        progress.startsteps(static_cast<std::uint32_t>(doomed.size()));
        state.ResumeTiming();
        deleted = static_cast<std::size_t>(deleteflows(doomed, progress));
        state.PauseTiming();
        project.reset();
        state.ResumeTiming();
    }
    state.counters["deleted"] = static_cast<double>(deleted);
}
BENCHMARK(BM_DeleteMissingFlows)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
