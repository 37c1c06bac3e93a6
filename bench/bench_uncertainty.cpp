// bench/bench_uncertainty.cpp: the uncertainty window's calculations on the analysis project
// (bench/analysisproject.h, tech20k with a 5 % normal spread on A and B): Monte Carlo runs of
// the inventory tab storing every flow, for one alternative and for all ten; first order for one
// flow of every alternative and for every flow of one alternative; the Matrices tab's mean and
// variance of the technology matrix. The engine's solve comes first, outside the timed loop, as
// the window's refresh does it. Each timed call includes its own set-up (the sampled system),
// as one Calculate does.
#include "bench/analysisproject.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "numerics/random.h"
#include "uncertainty/propagation.h"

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

UncertaintyView inventoryview(std::uint32_t alternative, std::uint32_t flow, std::uint32_t runs)
{
    UncertaintyView v;
    v.level = 2;
    v.alternative = alternative;
    v.items = {0, flow, 0, 0, 1};
    v.runs = runs;
    return v;
}

void sizes(benchmark::State& state)
{
    state.counters["processes"] = trans->columns;
    state.counters["envflows"] = trans->input.environmentalflows;
    state.counters["alternatives"] = trans->activealternatives;
}

// Arguments: alternative (0 all ten), runs per Calculate.
void BM_MonteCarloInventory(benchmark::State& state)
{
    project();
    const auto alternative = static_cast<std::uint32_t>(state.range(0));
    const auto runs = static_cast<std::uint32_t>(state.range(1));
    seedrandom(1);
    RunStore store;
    for (auto _ : state) {
        if (drawruns(inventoryview(alternative, alternative == 0 ? 1 : 0, runs), store) != PropagationEnd::done)
            state.SkipWithError("not done");
        benchmark::DoNotOptimize(store.runs());
    }
    sizes(state);
    state.counters["runs"] = runs;
    state.counters["stored_columns"] = store.columns();
    state.counters["runs_per_s"] =
        benchmark::Counter(static_cast<double>(runs) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu_s_per_run"] = results->montecarlotime;
}
BENCHMARK(BM_MonteCarloInventory)->Args({1, 50})->Args({0, 20})->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Arguments: alternative (0 all ten) and flow (0 every flow).
void BM_FirstOrderInventory(benchmark::State& state)
{
    project();
    const auto alternative = static_cast<std::uint32_t>(state.range(0));
    const auto flow = static_cast<std::uint32_t>(state.range(1));
    FirstOrderResult result;
    for (auto _ : state) {
        if (firstorder(inventoryview(alternative, flow, 0), result) != PropagationEnd::done)
            state.SkipWithError("not done");
        benchmark::DoNotOptimize(result.variance.data());
    }
    results->solve(1);   // the all-alternatives run leaves the last one solved
    sizes(state);
    state.counters["columns"] = static_cast<double>(result.variance.size());
}
BENCHMARK(BM_FirstOrderInventory)->Args({0, 1})->Args({1, 0})->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_TechnologyMatrixStatistics(benchmark::State& state)
{
    project();
    const auto runs = static_cast<std::uint32_t>(state.range(0));
    InputMatrixStatistics statistics;
    for (auto _ : state) {
        if (inputmatrixstatistics(InputMatrix::technology, true, runs, statistics) != PropagationEnd::done)
            state.SkipWithError("not done");
        benchmark::DoNotOptimize(statistics.mean.usedrows);
    }
    sizes(state);
    state.counters["runs"] = runs;
    state.counters["entries"] = trans->technologymatrix.countnonzero();
    state.counters["stored_means"] = statistics.mean.countnonzero();
}
BENCHMARK(BM_TechnologyMatrixStatistics)->Arg(20)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
