// bench/bench_contribution.cpp: the contribution decomposition on the analysis project
// (bench/analysisproject.h): every grouping of the characterisation tab, for one alternative
// and for all ten. The engine's solve comes first, outside the timed loop; an all-alternatives
// run solves each alternative's levels itself, as the window does.
#include "analysis/contribution.h"
#include "bench/analysisproject.h"
#include "calc/results.h"
#include "calc/trans.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The eleven tables of the characterisation tab: E economic flows, P processes, S stages,
// V environmental flows.
const char* const groupings[] = {"V", "P", "S", "E", "PV", "SV", "EP", "ES", "EV", "EPV", "ESV"};

Tprojectdata& project()
{
    static const std::unique_ptr<Tprojectdata> built = [] {
        std::unique_ptr<Tprojectdata> p = buildanalysisproject();
        p->completeness = false;
        results->solve(1);
        return p;
    }();
    return *built;
}

void BM_ContributionCharacterisation(benchmark::State& state)
{
    project();
    const char* grouping = groupings[state.range(0)];
    ContributionChoice choice;
    choice.level = 3;
    choice.item = 1;
    choice.alternative = static_cast<std::uint32_t>(state.range(1));
    choice.groupings = groupingsof(grouping);
    ContributionNames names = projectcontributionnames();
    int rows = 0;
    for (auto _ : state) {
        if (choice.alternative != 0) results->solve(choice.alternative);   // as the window's refresh: no work when it stands
        const ContributionTable table = decomposecontribution(choice, names, "kg");
        rows = table.datarows;
        benchmark::DoNotOptimize(rows);
    }
    state.SetLabel(std::string(grouping) + (choice.alternative == 0 ? " all alternatives" : " one alternative"));
    state.counters["processes"] = trans->columns;
    state.counters["envflows"] = trans->input.environmentalflows;
    state.counters["categories"] = trans->categories;
    state.counters["alternatives"] = trans->activealternatives;
    state.counters["rows"] = rows;
}

void groupingargs(benchmark::internal::Benchmark* b)
{
    for (int alternative : {1, 0})
        for (int g = 0; g < static_cast<int>(std::size(groupings)); ++g) b->Args({g, alternative});
}

}  // namespace

BENCHMARK(BM_ContributionCharacterisation)->Apply(groupingargs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
