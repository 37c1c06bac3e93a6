// bench/bench_uncertain.cpp: the uncertainty side of the calculation on the benchmark systems.
// The project is the one of bench_calc.cpp (one process per column of tech*.mtx, one
// environmental flow per row of interv*.mtx, three categories, one alternative demanding the
// product of process n/2 + 1) with a lognormal spread of 10% on every input and every
// intervention. Timed: the derivatives of one characterisation result with respect to every
// coefficient of A (one transposed solve), one Monte Carlo run of all five levels, and one
// perturbed recalculation.
#include "bench/matrixmarket.h"
#include "calc/derivatives.h"
#include "calc/perturbed.h"
#include "calc/projectinput.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "calc/uncertain.h"
#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "numerics/random.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>

namespace {

std::unique_ptr<Tprojectdata> buildproject(std::int64_t n)
{
    installcalculation();
    auto project = std::make_unique<Tprojectdata>();
    const Tnummatrix tech = read_matrix_market(bench_system(n));
    const Tnummatrix interv = read_matrix_market(bench_system(n, "interv"));
    economicflows->setcapacity(static_cast<std::int32_t>(tech.usedrows));
    processes->setcapacity(static_cast<std::int32_t>(tech.usedcolumns));
    environmentalflows->setcapacity(static_cast<std::int32_t>(interv.usedrows));
    for (std::uint32_t e = 1; e <= tech.usedrows; ++e) economicflows->insertitem(static_cast<std::int32_t>(e));
    for (std::uint32_t p = 1; p <= tech.usedcolumns; ++p) processes->insertitem(static_cast<std::int32_t>(p));
    for (std::uint32_t g = 1; g <= interv.usedrows; ++g) environmentalflows->insertitem(static_cast<std::int32_t>(g));
    Tprocessdata& data = *processdata;
    tech.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double v) {
        data.tmatrix.setelement(i, j, v);
        if (i != j) {
            data.tmatrixdistr.setelement(i, j, 4);
            data.tmatrixunc.setelement(i, j, 0.1);
        }
    });
    interv.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double v) {
        data.imatrix.setelement(i, j, v);
        data.imatrixdistr.setelement(i, j, 4);
        data.imatrixunc.setelement(i, j, 0.1);
    });
    alternatives->insertitem(1);
    alternativedata->fmatrix.setelement(static_cast<std::uint32_t>(n / 2 + 1), 1, 1);
    families->insertitem(1);
    familydata->currentfamily = 1;
    for (std::int32_t c = 1; c <= 3; ++c) {
        categories->insertitem(c);
        for (std::uint32_t g = static_cast<std::uint32_t>(c); g <= interv.usedrows; g += 3)
            categorydata->cmatrix.setelement(c, g, 1);
        familydata->categoryselect.setelement(1, c, true);
        familydata->totalmatrix.setelement(1, c, 100);
        familydata->weightmatrix.setelement(1, c, 1);
    }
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
