// bench/bench_comparison.cpp: the comparative construction of a level and the eco-efficiency
// calculation on the analysis project (bench/analysisproject.h, ten alternatives). The engine's
// first solve comes first, outside the timed loop; each iteration then solves every alternative
// again as the windows do, on the engine's kept factorisation, and fills the table.
#include "analysis/comparison.h"
#include "analysis/ecoefficiency.h"
#include "bench/analysisproject.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "toolkit/progress.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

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

// Construction and tabulation of one level for every alternative, against the smallest value.
void BM_ComparisonLevel(benchmark::State& state)
{
    project();
    const int level = static_cast<int>(state.range(0));
    const std::vector<ComparisonItem> items = comparisonitems(level, projectitemfacts);
    const std::vector<ComparisonAlternative> alternatives = comparisonalternatives();
    std::vector<float> costs(alternatives.size(), 1.0F);
    ComparisonChoice choice;
    choice.reference = static_cast<int>(alternatives.size()) + 1;
    choice.mode = comparisonmode::relativechange;
    ComparisonStore store;
    for (auto _ : state) {
        store.comparisonlevel = 0;   // construct again, as Calculate on another tab does
        ProgressReporter progress;
        const ConstructionResult built = constructcomparison(store, level, static_cast<std::uint32_t>(items.size()), costs,
                                                             false, solveactivealternative, progress);
        GridData grid = comparisonheaders(items, alternatives, choice, "EUR");
        tabulatecomparison(grid, store, choice);
        benchmark::DoNotOptimize(built.complete);
        benchmark::DoNotOptimize(grid.RowCount());
    }
    state.counters["processes"] = trans->columns;
    state.counters["items"] = static_cast<double>(items.size());
    state.counters["alternatives"] = static_cast<double>(alternatives.size());
}

// Calculate of the eco-efficiency window: the reference and every alternative solved.
void BM_EcoEfficiencyCalculate(benchmark::State& state)
{
    project();
    const int level = static_cast<int>(state.range(0));
    const std::vector<EcoEfficiencyRow> rows = ecoefficiencyrows(projectitemfacts);
    for (auto _ : state) {
        GridData grid = ecoefficiencyheadings(rows, ecotabulate::both, ecoefficiencyunit(level, 1), "EUR");
        ProgressReporter progress;
        const ConstructionResult done =
            calculateecoefficiency(grid, rows, 1, ecotabulate::both, level, 1, solveactivealternative, progress);
        benchmark::DoNotOptimize(done.complete);
    }
    state.counters["processes"] = trans->columns;
    state.counters["alternatives"] = static_cast<double>(rows.size());
}

}  // namespace

BENCHMARK(BM_ComparisonLevel)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EcoEfficiencyCalculate)->Arg(1)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
