// bench/bench_itemcommands.cpp: the item commands on the tech20k project: Check all items of the
// economic flows (duplicates by code and region among 20,000 flows) and of the processes, and
// copying and deleting one process with its entries and allocation.
#include "bench/benchproject.h"
#include "model/itemoperations.h"
#include "shell/itemcommands.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Codes shared by pairs of flows in one region, and many flows of one code spread over regions:
// the worst case of a search that looks at every flow of a code.
void codedflows()
{
    regions->insertitem(2);
    for (std::int32_t e = 1; e <= economicflows->count; ++e) {
        Teconomicflow& flow = economicflows->items[static_cast<std::size_t>(e - 1)];
        flow.code = e % 4 == 0 ? "7732-18-5" : "C" + std::to_string(e / 2);
        flow.region = e % 4 == 0 && e % 8 == 0 ? 2 : 1;
    }
}

void BM_CheckAllItems(benchmark::State& state, ItemKind kind)
{
    const auto project = buildbenchproject(state.range(0), false);
    codedflows();
    std::vector<std::string> lines;
    for (auto _ : state) {
        lines = checkitems(kind);
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["items"] = itemcount(kind);
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK_CAPTURE(BM_CheckAllItems, economicflows, ItemKind::economicflows)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CheckAllItems, processes, ItemKind::processes)->Arg(20000)->Unit(benchmark::kMillisecond);

std::int32_t countcolumn(std::int32_t p)
{
    std::int32_t n = 0;
    processdata->tmatrix.forEachInColumn(static_cast<std::uint32_t>(p), [&n](std::uint32_t, std::uint32_t, long double) { ++n; });
    return n;
}

void BM_CopyProcess(benchmark::State& state)
{
    const auto project = buildbenchproject(state.range(0), true);
    const std::int32_t source = processes->count / 2 + 1;
    const CopyItemOptions options = copyitempreset('P', source);
    for (auto _ : state) {
        const std::int32_t copy = copymainitem('P', source, options);
        state.PauseTiming();
        deletemainitem('P', copy);
        state.ResumeTiming();
    }
    state.counters["processes"] = processes->count;
    state.counters["entries"] = countcolumn(source);
}
BENCHMARK(BM_CopyProcess)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_DeleteProcess(benchmark::State& state, bool middle)
{
    const auto project = buildbenchproject(state.range(0), true);
    const std::int32_t source = processes->count / 2 + 1;
    const CopyItemOptions options = copyitempreset('P', source);
    for (auto _ : state) {
        state.PauseTiming();
        const std::int32_t copy = copymainitem('P', source, options);
        // The middle case moves the copy to the middle of the list first.
        if (middle) processes->moveitem(copy, source);
        const std::int32_t doomed = middle ? source : copy;
        state.ResumeTiming();
        deletemainitem('P', doomed);
    }
    state.counters["processes"] = processes->count;
    state.counters["entries"] = countcolumn(source);
}
BENCHMARK_CAPTURE(BM_DeleteProcess, last, false)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeleteProcess, middle, true)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
