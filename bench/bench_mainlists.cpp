// bench/bench_mainlists.cpp: growing the main lists item by item, as an import or the project
// reader does, with every data matrix following. Adding n processes with 12 entries each
// must stay near linear in n: the matrices grow their declared size geometrically and store
// only their entries.
#include "model/projectdata.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr std::int32_t entriesperprocess = 12;

// A project with n economic flows and n / 10 environmental flows, and no processes yet.
std::unique_ptr<Tprojectdata> flowproject(std::int32_t n)
{
    auto project = std::make_unique<Tprojectdata>();
    project->newproject();
    for (std::int32_t k = 1; k <= n; ++k) economicflows->insertitem(k);
    for (std::int32_t k = 1; k <= n / 10; ++k) environmentalflows->insertitem(k);
    return project;
}

// Process p: one output, eight inputs spread over the flow list, three emissions.
void fillprocess(std::int32_t p, std::int32_t flows)
{
    const auto column = static_cast<std::uint32_t>(p);
    processdata->tmatrix.setelement(static_cast<std::uint32_t>(1 + (p - 1) % flows), column, 1);
    for (std::int32_t k = 1; k <= 8; ++k)
        processdata->tmatrix.setelement(static_cast<std::uint32_t>(1 + (p * 7919 + k * 104729) % flows), column,
                                        -0.1 * k);
    const std::int32_t emissions = environmentalflows->count;
    for (std::int32_t k = 1; k <= entriesperprocess - 9; ++k)
        processdata->imatrix.setelement(static_cast<std::uint32_t>(1 + (p * 31 + k * 577) % emissions), column,
                                        0.01 * k);
}

void BM_AddProcessesWithTwelveEntries(benchmark::State& state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Tprojectdata> project = flowproject(n);
        state.ResumeTiming();
        for (std::int32_t p = 1; p <= n; ++p) {
            processes->insertitem(p);
            fillprocess(p, n);
        }
        benchmark::DoNotOptimize(processdata->tmatrix.entrycount);
        state.counters["processes"] = processes->count;
        state.counters["flows"] = economicflows->count + environmentalflows->count;
        state.counters["entries"] = processdata->tmatrix.entrycount + processdata->imatrix.entrycount;
        state.PauseTiming();
        project.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddProcessesWithTwelveEntries)->Arg(2000)->Arg(6000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

// One more flow in a full project: every data matrix indexed by flows gets a row.
void BM_InsertFlowNearTheFront(benchmark::State& state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    std::unique_ptr<Tprojectdata> project = flowproject(n);
    for (std::int32_t p = 1; p <= n; ++p) {
        processes->insertitem(p);
        fillprocess(p, n);
    }
    for (auto _ : state) {
        economicflows->insertitem(2);
        economicflows->deleteitem(2);
    }
    state.counters["processes"] = processes->count;
    state.counters["flows"] = economicflows->count;
}
BENCHMARK(BM_InsertFlowNearTheFront)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
