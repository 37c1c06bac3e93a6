// bench/bench_special.cpp: the Special menu's bulk operations on the tech20k project: System
// expansion of 10 alternatives (100 processes with a surplus by-product), Aggregate process data
// (the intensity matrix of every environmental flow by transposed solves) with the memory it
// took, Standardize technology matrix, and its diagonalizing permutation. Each runs once on a fresh
// project: it rewrites it.
#include "bench/benchproject.h"
#include "model/allocationdata.h"
#include "shell/specialfunctions.h"
#include "toolkit/progress.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Kilobytes of a line of /proc/self/status ("VmRSS", "VmHWM").
double statuskb(const std::string& key)
{
    std::ifstream in("/proc/self/status");
    std::string word;
    while (in >> word)
        if (word == key + ":") {
            double kb = 0;
            in >> kb;
            return kb;
        }
    return 0;
}

void BM_SystemExpansion(benchmark::State& state)
{
    const auto project = buildbenchproject(state.range(0), false);
    const auto n = static_cast<std::int32_t>(state.range(0));
    for (std::int32_t a = 2; a <= 10; ++a) {
        alternatives->insertitem(a);
        alternativedata->fmatrix.setelement(static_cast<std::uint32_t>(a * n / 11), static_cast<std::uint32_t>(a), 1);
    }
    // A by-product of every 200th process, dropped as a surplus.
    for (std::int32_t p = 200; p <= n; p += 200) {
        const std::int32_t e = economicflows->count + 1;
        economicflows->insertitem(e);
        processdata->tmatrix.setelement(static_cast<std::uint32_t>(e), static_cast<std::uint32_t>(p), 0.1F);
        processes->item(p).allocationmethod = 2;
        allocationdata->truncate.setelement(static_cast<std::uint32_t>(e), static_cast<std::uint32_t>(p), 1);
    }
    resetcalculation();
    ProgressReporter progress;
    ExpansionResult expansion;
    for (auto _ : state) expansion = systemexpansion(progress);
    state.counters["processes"] = processes->count;
    state.counters["alternatives"] = alternatives->count;
    state.counters["solved"] = expansion.solved ? 1 : 0;
    state.counters["reportlines"] = static_cast<double>(expansion.lines.size());
}
BENCHMARK(BM_SystemExpansion)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AggregateProcessData(benchmark::State& state)
{
    const auto project = buildbenchproject(state.range(0), false);
    resetcalculation();
    const double before = statuskb("VmRSS");
    ProgressReporter progress;
    AggregateEnd end = AggregateEnd::refused;
    for (auto _ : state) end = aggregateprocessdata(progress);
    state.counters["processes"] = processes->count;
    state.counters["environmentalflows"] = environmentalflows->count;
    state.counters["done"] = end == AggregateEnd::done ? 1 : 0;
    state.counters["entries"] = static_cast<double>(processdata->imatrix.countnonzero());
    state.counters["peakMB"] = statuskb("VmHWM") / 1024;
    state.counters["addedMB"] = (statuskb("VmHWM") - before) / 1024;
}
BENCHMARK(BM_AggregateProcessData)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StandardizeTechnologyMatrix(benchmark::State& state)
{
    const auto project = buildbenchproject(state.range(0), false);
    // Every 10th flow a waste that its process treats and the others put out: the conversion
    // has work to do, and the system stays the same.
    Tnummatrix& t = processdata->tmatrix;
    for (std::int32_t e = 10; e <= economicflows->count; e += 10) {
        economicflows->item(e).kind = 1;
        const auto u = static_cast<std::uint32_t>(e);
        std::vector<std::pair<std::uint32_t, long double>> row;
        t.forEachInRow(u, [&row](std::uint32_t, std::uint32_t p, long double v) { row.emplace_back(p, v); });
        for (const auto& [p, v] : row) t.setelement(u, p, -v);
    }
    ProgressReporter progress;
    std::string refusal;
    for (auto _ : state) refusal = standardizetechnologymatrix(progress);
    state.counters["processes"] = processes->count;
    state.counters["done"] = refusal.empty() ? 1 : 0;
    if (!refusal.empty()) state.SetLabel(refusal);
}
BENCHMARK(BM_StandardizeTechnologyMatrix)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The diagonalizing step alone: the flows in reverse order (stride 0), or every stride-th flow
// swapped with the next. It moves flows through the list one at a time, two moves for each flow
// out of place.
void BM_PermuteEconomicFlows(benchmark::State& state)
{
    const auto project = buildbenchproject(state.range(0), false);
    const auto stride = static_cast<std::size_t>(state.range(1));
    std::vector<std::int32_t> order(static_cast<std::size_t>(economicflows->count));
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = stride == 0 ? economicflows->count - static_cast<std::int32_t>(k) : static_cast<std::int32_t>(k) + 1;
    for (std::size_t k = stride; stride != 0 && k < order.size(); k += stride) std::swap(order[k - 1], order[k]);
    for (auto _ : state) permuteeconomicflows(order);
    state.counters["flows"] = economicflows->count;
}
BENCHMARK(BM_PermuteEconomicFlows)->Args({2000, 0})->Args({20000, 100})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
