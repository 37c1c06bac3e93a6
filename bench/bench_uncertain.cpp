// bench/bench_uncertain.cpp: the uncertainty side of the calculation on the benchmark systems.
// The project is the one of bench/benchproject.h with a lognormal spread of 10% on every
// input and every intervention. Timed: the derivatives of one characterisation result with
// respect to every coefficient of A (one transposed solve), one Monte Carlo run of all five
// levels, and one perturbed recalculation.
#include "bench/benchproject.h"
#include "bench/measure.h"
#include "bench/plainreference.h"
#include "calc/derivatives.h"
#include "calc/perturbed.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "calc/uncertain.h"
#include "numerics/random.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<Tprojectdata> buildproject(std::int64_t n)
{
    std::unique_ptr<Tprojectdata> project = buildbenchproject(n, true);
    project->completeness = false;   // the demanded columns only: the factors are kept
    results->solve(1);
    return project;
}

void BM_TechnologyDerivativesByAdjoint(benchmark::State& state)
{
    const std::unique_ptr<Tprojectdata> project = buildproject(state.range(0));
    if (results->solved == 0) state.SkipWithError("not solved");
    Tnummatrix derivatives;
    derivatives.setstorageform(2);
    for (auto _ : state) {
        technologyderivatives({3, 1}, derivatives);
        benchmark::DoNotOptimize(derivatives.usedrows);
    }
    state.counters["processes"] = static_cast<double>(trans->columns);
    state.counters["entries"] = static_cast<double>(trans->technologymatrix.countnonzero());
    state.counters["derivatives"] = static_cast<double>(derivatives.countnonzero());
}
BENCHMARK(BM_TechnologyDerivativesByAdjoint)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_MonteCarloRun(benchmark::State& state)
{
    const std::unique_ptr<Tprojectdata> project = buildproject(state.range(0));
    seedrandom(1);
    const auto start = std::chrono::steady_clock::now();
    const OwnedGlobal<Tuncertaintrans> uncertaintransobject(uncertaintrans);
    const double setup = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Tuncertainresults run;
    for (auto _ : state) {
        if (!run.montecarlorun(5)) state.SkipWithError("a run failed");
        benchmark::DoNotOptimize(run.weightedindex);
    }
    state.counters["processes"] = static_cast<double>(trans->columns);
    state.counters["entries"] = static_cast<double>(trans->technologymatrix.countnonzero() +
                                                    trans->interventionmatrix.countnonzero());
    state.counters["setup_s"] = setup;
    state.counters["runs_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MonteCarloRun)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// One run of the project against the same algorithm written plainly (bench/plainreference.h),
// interleaved; medians and their ratio.
void BM_MonteCarloAgainstPlain(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const std::int64_t n = state.range(0);
    plain::MonteCarlo reference(plain::readsystem(n));
    const std::unique_ptr<Tprojectdata> project = buildproject(n);
    seedrandom(1);
    const OwnedGlobal<Tuncertaintrans> uncertaintransobject(uncertaintrans);
    Tuncertainresults run;
    run.montecarlorun(5);   // the first run makes the draws ready
    std::vector<double> plaintimes, projecttimes;
    for (auto _ : state) {
        Clock::time_point t = Clock::now();
        benchmark::DoNotOptimize(reference.run());
        plaintimes.push_back(std::chrono::duration<double>(Clock::now() - t).count());
        t = Clock::now();
        if (!run.montecarlorun(5)) state.SkipWithError("a run failed");
        projecttimes.push_back(std::chrono::duration<double>(Clock::now() - t).count());
    }
    state.counters["processes"] = static_cast<double>(trans->columns);
    state.counters["plain_s"] = median(plaintimes);
    state.counters["project_s"] = median(projecttimes);
    state.counters["ratio"] = median(projecttimes) / median(plaintimes);
}
BENCHMARK(BM_MonteCarloAgainstPlain)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_PerturbedRecompute(benchmark::State& state)
{
    const std::unique_ptr<Tprojectdata> project = buildproject(state.range(0));
    const OwnedGlobal<Tperturbedtrans> perturbedtransobject(perturbedtrans);
    Tperturbedresults perturbed;
    const auto column = static_cast<std::uint32_t>(state.range(0) / 2 + 1);
    for (auto _ : state) {
        if (!perturbed.recompute(1, column, column, 3)) state.SkipWithError("not solved");
        benchmark::DoNotOptimize(perturbed.characterised.length);
    }
    state.counters["processes"] = static_cast<double>(trans->columns);
}
BENCHMARK(BM_PerturbedRecompute)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
