// bench/bench_itemlist.cpp: insert, delete and move in a unit list of n items whose n
// attributes refer to them, so every operation renumbers n references as well as moving
// n records. Linear work per operation shows as time growing tenfold from 2,000 to 20,000.
#include "model/projectdata.h"

#include <benchmark/benchmark.h>

namespace {

struct Project {
    Tprojectdata project;
    explicit Project(std::int32_t n)
    {
        project.newproject();
        units->setcapacity(n);
        attributes->setcapacity(n);
        for (std::int32_t k = 2; k <= n; ++k) units->findoradd("unit " + std::to_string(k));
        for (std::int32_t k = 1; k <= n; ++k) {
            attributes->insertitem(k);
            attributes->items[k - 1].unit = 1 + (k * 7919) % n;   // spread over the whole list
        }
    }
};

void counters(benchmark::State& state)
{
    state.counters["items"] = units->count;
    state.counters["references"] = attributes->count;
}

void BM_InsertAndDeleteNearTheFront(benchmark::State& state)
{
    Project p(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        units->insertitem(2);
        units->deleteitem(2, 0);   // nothing refers to the new item: no cascade
    }
    counters(state);
}
BENCHMARK(BM_InsertAndDeleteNearTheFront)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_DeleteWithReplacement(benchmark::State& state)
{
    Project p(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        units->insertitem(2);
        state.ResumeTiming();
        units->deleteitem(2, 3);
    }
    counters(state);
}
BENCHMARK(BM_DeleteWithReplacement)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_MoveFirstToLast(benchmark::State& state)
{
    Project p(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        units->moveitem(2, units->count);
        units->moveitem(units->count, 2);
    }
    counters(state);
}
BENCHMARK(BM_MoveFirstToLast)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
