// bench/bench_merge.cpp: the merges of sub-items on the tech20k project: 20,000 economic flows in
// 2,000 classes that fold into 200 ("group7_3" into "group7"), and the environmental flows spread
// over 100 compartments that fold into 10, every flow with a twin of its name in each
// compartment of its group, emptied into the first. One grouping pass finds the bases and the
// twins through hashes; the merged items go in one batch.
#include "bench/benchproject.h"
#include "model/merge.h"
#include "model/simplelists.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr std::int32_t groups = 200;
constexpr std::int32_t subclasses = 10;
constexpr std::int32_t compartmentgroups = 10;
constexpr std::int32_t subcompartments = 10;

void makesubclasses()
{
    klasses->clear();
    for (std::int32_t k = 0; k < groups * subclasses; ++k)
        klasses->findoradd("group" + std::to_string(k / subclasses) + "_" + std::to_string(k % subclasses));
    for (std::int32_t e = 1; e <= economicflows->count; ++e)
        economicflows->items[static_cast<std::size_t>(e - 1)].klass = 2 + (e - 1) % (groups * subclasses);
}

void makesubcompartments()
{
    compartments->clear();
    const std::int32_t n = compartmentgroups * subcompartments;
    for (std::int32_t k = 0; k < n; ++k)
        compartments->findoradd("air" + std::to_string(k / subcompartments) + "_" + std::to_string(k % subcompartments));
    // Flow g lies in compartment g mod n and is named after g / subcompartments: the flows of one
    // name fill the compartments of one group, twins of each other.
    for (std::int32_t g = 1; g <= environmentalflows->count; ++g) {
        Tenvironmentalflow& flow = environmentalflows->items[static_cast<std::size_t>(g - 1)];
        const std::int32_t k = (g - 1) % n;
        flow.compartment = 2 + k;
        flow.name = "substance " + std::to_string((g - 1) / n) + "/" + std::to_string(k / subcompartments);
    }
}

void BM_MergeSubclasses(benchmark::State& state)
{
    const auto project = buildbenchproject(state.range(0), false);
    std::int32_t merged = 0;
    for (auto _ : state) {
        state.PauseTiming();
        makesubclasses();
        state.ResumeTiming();
        merged = mergesubitems('K', nullptr, {});
    }
    state.counters["flows"] = economicflows->count;
    state.counters["merged"] = merged;
}
BENCHMARK(BM_MergeSubclasses)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_MergeSubcompartments(benchmark::State& state)
{
    std::unique_ptr<Tprojectdata> project;
    std::int32_t merged = 0;
    for (auto _ : state) {
        state.PauseTiming();
        project.reset();
        project = buildbenchproject(state.range(0), true);
        makesubcompartments();
        state.ResumeTiming();
        merged = mergesubitems('M', nullptr, {});
    }
    state.counters["flows"] = environmentalflows->count;
    state.counters["entries"] = processdata->imatrix.countnonzero();
    state.counters["merged"] = merged;
}
BENCHMARK(BM_MergeSubcompartments)->Arg(20000)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
